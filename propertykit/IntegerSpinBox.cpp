// SPDX-License-Identifier: GPL-3.0-or-later
#include "IntegerSpinBox.h"

#include "InputFeedback.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <limits>

// Three connections share the line edit's text. textChanged fires on every change, including
// setText from showValue, so the refused frame is re-evaluated each time. textEdited fires only
// for user edits. editingFinished either hands the typed value over or puts the shown value back.
IntegerSpinBox::IntegerSpinBox(QWidget *parent) : QAbstractSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textChanged, this, &IntegerSpinBox::onTextChanged);
    connect(lineEdit(), &QLineEdit::textEdited, this, &IntegerSpinBox::onTextEdited);
    connect(this, &QAbstractSpinBox::editingFinished, this, &IntegerSpinBox::onEditingFinished);
    showValue();
}

void IntegerSpinBox::setRange(qint64 minimum, qint64 maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, so setRange(10, 5) gives the range 10 to 10.
    m_maximum = std::max(minimum, maximum);
    // Re-clamps the current value into the new range; this emits valueChanged only if clamping
    // moved it.
    setValue(m_value);
    showValue();
}

void IntegerSpinBox::setSingleStep(qint64 step)
{
    // A zero or negative step is ignored and the previous step stays.
    if (step > 0) {
        m_singleStep = step;
    }
}

void IntegerSpinBox::setValue(qint64 value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    // Compared after clamping, so setting 500 in a 0 to 99 range while the value is already 99
    // emits nothing. The text is shown before the signal, so listeners see text and value agree.
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed) {
        emit valueChanged(value);
    }
}

void IntegerSpinBox::stepBy(int steps)
{
    qint64 base = m_value;
    // The text differs from the value's own text only while typing is pending. Example: value 5
    // with "12" typed, step +1 gives 13.
    if (const QString text = lineEdit()->text(); text != QString::number(m_value)) {
        // Pending typing is where a step starts; refused typing goes nowhere.
        const std::optional<qint64> typed = parse(text);
        if (!typed) {
            return;
        }
        base = *typed;
    }
    // Saturating: a step never wraps around the 64-bit ends.
    qint64 target = 0;
    qint64 step = 0;
    // Example: step 10 and steps 3 give 30. A base of max-5 plus 30 overflows to max, which
    // setValue then clamps to m_maximum.
    if (__builtin_mul_overflow(m_singleStep, qint64(steps), &step) ||
        __builtin_add_overflow(base, step, &target)) {
        target =
            steps > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    // Wrapping applies only past an end: in a range of 0 to 9 at 9, one step up gives 10, which
    // becomes 0.
    if (wrapping() && (target > m_maximum || target < m_minimum)) {
        target = target > m_maximum ? m_minimum : m_maximum;
    }
    setValue(target);
    // The whole text is selected so that the next typed key replaces it.
    selectAll();
}

QValidator::State IntegerSpinBox::validate(QString &input, int &) const
{
    // Intermediate rather than Invalid: what is typed stays visible, marked as refused.
    return parse(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

void IntegerSpinBox::fixup(QString &) const {}

QSize IntegerSpinBox::sizeHint() const
{
    // The width comes from the longer decimal text of the two ends. For -2147483648 to 4294967295
    // that is the 11-character minimum.
    const QString widest = QString::number(m_minimum).size() > QString::number(m_maximum).size()
                               ? QString::number(m_minimum)
                               : QString::number(m_maximum);
    QSize hint = QAbstractSpinBox::sizeHint();
    hint.setWidth(std::max(hint.width(), fontMetrics().horizontalAdvance(widest) + 40));
    return hint;
}

QAbstractSpinBox::StepEnabled IntegerSpinBox::stepEnabled() const
{
    if (isReadOnly()) {
        return StepNone;
    }
    // With wrapping, a step past an end wraps around, so both arrows stay enabled even at the
    // ends.
    if (wrapping()) {
        return StepUpEnabled | StepDownEnabled;
    }
    StepEnabled enabled = StepNone;
    if (m_value < m_maximum) {
        enabled |= StepUpEnabled;
    }
    if (m_value > m_minimum) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

std::optional<qint64> IntegerSpinBox::parse(const QString &text) const
{
    bool ok = false;
    // Base 10 on trimmed text. An empty text, a lone sign, a fraction and anything beyond 64 bits
    // all fail, as does any value outside the range.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < m_minimum || value > m_maximum) {
        return std::nullopt;
    }
    return value;
}

void IntegerSpinBox::showValue()
{
    const QString text = QString::number(m_value);
    // setText runs only on a difference, which avoids an extra textChanged and a cursor reset.
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
    }
}

void IntegerSpinBox::onTextChanged()
{
    const QString text = lineEdit()->text().trimmed();
    if (parse(text)) {
        // Only the frame goes; the status bar keeps its last reason until the user types something
        // acceptable.
        InputFeedback::accept(this, false);
        return;
    }
    const QString range =
        InputFeedback::rangeText(QString::number(m_minimum), QString::number(m_maximum));
    // A number of another kind (too large, a fraction) is told only the range; an empty
    // text or a lone sign is on its way to one.
    bool number = text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+");
    // In a range of 0 to 255, "300" or "1,5" (read as 1.5) is a number and is told only "0 to
    // 255". "abc" gets "Not a number; a number from 0 to 255".
    if (!number) {
        QString decimal = text;
        decimal.replace(u',', u'.');
        QLocale::c().toDouble(decimal, &number);
    }
    InputFeedback::refuse(this, number ? range : InputFeedback::notANumberText(range));
}

void IntegerSpinBox::onTextEdited()
{
    // Unparsable typing is left to onTextChanged's marking. With keyboard tracking off, as the
    // factory sets it, the value waits for editingFinished.
    const std::optional<qint64> typed = parse(lineEdit()->text());
    if (!typed) {
        return;
    }
    InputFeedback::accept(this);
    if (keyboardTracking()) {
        setValue(*typed);
    }
}

void IntegerSpinBox::onEditingFinished()
{
    if (const std::optional<qint64> typed = parse(lineEdit()->text())) {
        // setValue emits only if the typed value differs from the current one.
        setValue(*typed);
        return;
    }
    // Typing ended on a refused text: the value stays, and the status bar still says why.
    showValue();
}
