// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDoubleSpinBox>

#include <optional>

// The editor of float rows. It reads a decimal point and a decimal comma alike, whatever
// the language, and exponent forms ("1e3"). A typed text that is no number in range stays
// as typed and is marked as refused with the range; when typing ends on it, the editor
// shows its value again instead of handing anything over.
class FloatSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit FloatSpinBox(QWidget *parent = nullptr);

    // The number a text stands for, in range or not; nothing for a text that is no number.
    static std::optional<double> parseNumber(const QString &text);

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    // Typed text is never rewritten into some other number (the default drops commas).
    void fixup(QString &input) const override;

private:
    std::optional<double> parse(const QString &text) const;
    void onTextChanged(const QString &text);
    void onTextEdited(const QString &text);
    void onEditingFinished();
};
