// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractSpinBox>

#include <optional>

// The editor of integer rows. 64-bit values, so that one editor takes every 32-bit field,
// unsigned ones up to 4294967295 too. A typed text that is no whole number in range stays
// as typed and is marked as refused with the range; when typing ends on it, the editor
// shows its value again instead of handing anything over.
class IntegerSpinBox : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit IntegerSpinBox(QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    qint64 minimum() const { return m_minimum; }
    qint64 maximum() const { return m_maximum; }
    qint64 singleStep() const { return m_singleStep; }

    void setRange(qint64 minimum, qint64 maximum);
    void setSingleStep(qint64 step);

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    // Typed text is never rewritten into some other number.
    void fixup(QString &input) const override;
    QSize sizeHint() const override;

public Q_SLOTS:
    // Clamps into the range.
    void setValue(qint64 value);

Q_SIGNALS:
    void valueChanged(qint64 value);

protected:
    StepEnabled stepEnabled() const override;

private:
    std::optional<qint64> parse(const QString &text) const;
    void showValue();
    void onTextChanged();
    void onTextEdited();
    void onEditingFinished();

    qint64 m_value = 0;
    qint64 m_minimum = 0;
    qint64 m_maximum = 99;
    qint64 m_singleStep = 1;
};
