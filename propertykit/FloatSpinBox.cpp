// SPDX-License-Identifier: GPL-3.0-or-later
#include "FloatSpinBox.h"

#include "InputFeedback.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>
#include <limits>

FloatSpinBox::FloatSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textChanged, this, &FloatSpinBox::onTextChanged);
    connect(lineEdit(), &QLineEdit::textEdited, this, &FloatSpinBox::onTextEdited);
    connect(this, &QAbstractSpinBox::editingFinished, this, &FloatSpinBox::onEditingFinished);
}

std::optional<double> FloatSpinBox::parseNumber(const QString &text)
{
    QString number = text.trimmed();
    number.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QValidator::State FloatSpinBox::validate(QString &input, int &) const
{
    // Intermediate rather than Invalid: what is typed stays visible, marked as refused.
    return parse(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

double FloatSpinBox::valueFromText(const QString &text) const
{
    return parse(text).value_or(value());
}

void FloatSpinBox::fixup(QString &) const {}

std::optional<double> FloatSpinBox::parse(const QString &text) const
{
    const std::optional<double> number = parseNumber(text);
    if (!number || *number < minimum() || *number > maximum()) {
        return std::nullopt;
    }
    return number;
}

void FloatSpinBox::onTextChanged(const QString &text)
{
    if (parse(text)) {
        InputFeedback::accept(this, false);
        return;
    }
    const QString range = InputFeedback::rangeText(InputFeedback::numberText(minimum()),
                                                   InputFeedback::numberText(maximum()));
    // An empty text is on its way to a number; anything else that is none says so first.
    const bool number = parseNumber(text) || text.trimmed().isEmpty();
    const bool anyFloat = minimum() <= -std::numeric_limits<float>::max() &&
                          maximum() >= std::numeric_limits<float>::max();
    InputFeedback::refuse(this, number    ? range
                                : anyFloat ? InputFeedback::notANumberText()
                                           : InputFeedback::notANumberText(range));
}

void FloatSpinBox::onTextEdited(const QString &text)
{
    if (parse(text)) {
        InputFeedback::accept(this);
    }
}

void FloatSpinBox::onEditingFinished()
{
    // Typing ended on a refused text: the value stays, and the status bar still says why.
    if (!parse(lineEdit()->text())) {
        lineEdit()->setText(textFromValue(value()));
    }
}
