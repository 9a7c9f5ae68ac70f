// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtpropertymanager.h"
#include "QtGuidPropertyManager.h"

#include <QLocale>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// QtGroupPropertyManager

QtGroupPropertyManager::QtGroupPropertyManager(QObject *parent) : QtAbstractPropertyManager(parent)
{
}

// Clears the manager's rows while this class's overrides still apply, so uninitializeProperty
// reached during teardown is still this class's empty one.
QtGroupPropertyManager::~QtGroupPropertyManager()
{
    clear();
}

// A group row shows no value of its own. Browsers learn this through QtProperty::hasValue(), which
// asks the manager.
bool QtGroupPropertyManager::hasValue(const QtProperty *) const
{
    return false;
}

// A group row keeps no data of its own, so there is nothing to set up when a row is made and
// nothing to drop when it ends.
void QtGroupPropertyManager::initializeProperty(QtProperty *) {}

void QtGroupPropertyManager::uninitializeProperty(QtProperty *) {}

// ---------------------------------------------------------------------------------------------
// QtIntPropertyManager

QtIntPropertyManager::QtIntPropertyManager(QObject *parent) : QtValuePropertyManager(parent) {}

// Reads through data(), unlike valueText, which goes through findData and copes with a row of
// another manager by returning empty text.
qint64 QtIntPropertyManager::value(const QtProperty *property) const
{
    return data(property).value;
}

qint64 QtIntPropertyManager::minimum(const QtProperty *property) const
{
    return data(property).minimum;
}

qint64 QtIntPropertyManager::maximum(const QtProperty *property) const
{
    return data(property).maximum;
}

qint64 QtIntPropertyManager::singleStep(const QtProperty *property) const
{
    return data(property).singleStep;
}

QString QtIntPropertyManager::valueText(const QtProperty *property) const
{
    const QtIntPropertyData *row = findData(property);
    // Plain decimal digits of the 64-bit value, so -42 shows as "-42". A row this manager does not
    // hold gives an empty string.
    return row == nullptr ? QString() : QString::number(row->value);
}

void QtIntPropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    // A variant that cannot be read as a number converts to 0, which setValue then clamps into the
    // row's range like any other value.
    setValue(property, value.toLongLong());
}

void QtIntPropertyManager::setValue(QtProperty *property, qint64 value)
{
    const QtIntPropertyData *row = findData(property);
    if (row != nullptr) {
        // The value is forced into the row's range before it is stored. With a range of 0..10, 15
        // is stored as 10 and -3 as 0.
        value = std::clamp(value, row->minimum, row->maximum);
        // valueChanged is emitted only when storeValue reports true; otherwise no signal is sent.
        if (storeValue(property, value)) {
            emit valueChanged(property, value);
        }
    }
}

void QtIntPropertyManager::setMinimum(QtProperty *property, qint64 minimum)
{
    if (const QtIntPropertyData *row = findData(property)) {
        // Keeps the range ordered by raising the maximum when needed. With a maximum of 10,
        // setMinimum(20) gives a range of 20..20.
        setRange(property, minimum, std::max(minimum, row->maximum));
    }
}

void QtIntPropertyManager::setMaximum(QtProperty *property, qint64 maximum)
{
    if (const QtIntPropertyData *row = findData(property)) {
        // The mirror of setMinimum. With a minimum of 5, setMaximum(3) gives a range of 3..3.
        setRange(property, std::min(maximum, row->minimum), maximum);
    }
}

void QtIntPropertyManager::setRange(QtProperty *property, qint64 minimum, qint64 maximum)
{
    // storeRange is given both the range signal and the value signal, so that it can announce
    // either one for this manager's type.
    storeRange(property, minimum, maximum, &QtIntPropertyManager::rangeChanged,
               &QtIntPropertyManager::valueChanged);
}

void QtIntPropertyManager::setSingleStep(QtProperty *property, qint64 step)
{
    QtIntPropertyData *row = findData(property);
    // Zero and negative steps are ignored. Setting the step it already has sends no signal.
    if (row == nullptr || step <= 0 || row->singleStep == step) {
        return;
    }
    row->singleStep = step;
    emit singleStepChanged(property, step);
}

// ---------------------------------------------------------------------------------------------
// QtBoolPropertyManager

QtBoolPropertyManager::QtBoolPropertyManager(QObject *parent) : QtValuePropertyManager(parent) {}

bool QtBoolPropertyManager::value(const QtProperty *property) const
{
    return data(property).value;
}

QString QtBoolPropertyManager::valueText(const QtProperty *property) const
{
    const QtBoolPropertyData *row = findData(property);
    if (row == nullptr) {
        return QString();
    }
    // Fixed English words are used, not translated or locale text.
    return row->value ? QStringLiteral("True") : QStringLiteral("False");
}

void QtBoolPropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toBool());
}

void QtBoolPropertyManager::setValue(QtProperty *property, bool value)
{
    // There is no range to clamp to, so any bool goes straight to storeValue. The signal follows
    // only when storeValue reports true.
    if (storeValue(property, value)) {
        emit valueChanged(property, value);
    }
}

// ---------------------------------------------------------------------------------------------
// QtDoublePropertyManager

QtDoublePropertyManager::QtDoublePropertyManager(QObject *parent) : QtValuePropertyManager(parent)
{
}

double QtDoublePropertyManager::value(const QtProperty *property) const
{
    return data(property).value;
}

double QtDoublePropertyManager::minimum(const QtProperty *property) const
{
    return data(property).minimum;
}

double QtDoublePropertyManager::maximum(const QtProperty *property) const
{
    return data(property).maximum;
}

double QtDoublePropertyManager::singleStep(const QtProperty *property) const
{
    return data(property).singleStep;
}

int QtDoublePropertyManager::decimals(const QtProperty *property) const
{
    return data(property).decimals;
}

QString QtDoublePropertyManager::valueText(const QtProperty *property) const
{
    const QtDoublePropertyData *row = findData(property);
    if (row == nullptr) {
        return QString();
    }
    // Fixed notation in the C locale, so the text does not depend on the system.
    return QString::number(row->value, 'f', row->decimals);
}

void QtDoublePropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toDouble());
}

void QtDoublePropertyManager::setValue(QtProperty *property, double value)
{
    const QtDoublePropertyData *row = findData(property);
    // A NaN is the only double that compares unequal to itself. It is refused here before
    // std::clamp sees it.
    if (row == nullptr || value != value) {
        return; // NaN has no place in a range
    }
    // With a range of 0.0..1.0, a value of 2.5 is stored as 1.0.
    value = std::clamp(value, row->minimum, row->maximum);
    if (storeValue(property, value)) {
        emit valueChanged(property, value);
    }
}

void QtDoublePropertyManager::setMinimum(QtProperty *property, double minimum)
{
    if (const QtDoublePropertyData *row = findData(property)) {
        setRange(property, minimum, std::max(minimum, row->maximum));
    }
}

void QtDoublePropertyManager::setMaximum(QtProperty *property, double maximum)
{
    if (const QtDoublePropertyData *row = findData(property)) {
        setRange(property, std::min(maximum, row->minimum), maximum);
    }
}

void QtDoublePropertyManager::setRange(QtProperty *property, double minimum, double maximum)
{
    // The NaN test is applied to both ends, so that a NaN never becomes a bound used by std::clamp
    // in setValue.
    if (minimum != minimum || maximum != maximum) {
        return;
    }
    storeRange(property, minimum, maximum, &QtDoublePropertyManager::rangeChanged,
               &QtDoublePropertyManager::valueChanged);
}

void QtDoublePropertyManager::setSingleStep(QtProperty *property, double step)
{
    QtDoublePropertyData *row = findData(property);
    // The negated comparison rejects zero, negative and NaN steps in one test, since any
    // comparison with NaN is false.
    if (row == nullptr || !(step > 0) || row->singleStep == step) {
        return;
    }
    row->singleStep = step;
    emit singleStepChanged(property, step);
}

void QtDoublePropertyManager::setDecimals(QtProperty *property, int decimals)
{
    QtDoublePropertyData *row = findData(property);
    if (row == nullptr) {
        return;
    }
    // Out-of-range counts are pulled into 0..13 rather than refused, so 20 becomes 13 and -1
    // becomes 0.
    decimals = std::clamp(decimals, 0, 13);
    if (row->decimals == decimals) {
        return;
    }
    row->decimals = decimals;
    emit decimalsChanged(property, decimals);
    // propertyChanged follows because valueText prints the value with this many decimals, so the
    // row's shown text changes even though the value does not.
    emit propertyChanged(property);
}

// ---------------------------------------------------------------------------------------------
// QtStringPropertyManager

QtStringPropertyManager::QtStringPropertyManager(QObject *parent) : QtValuePropertyManager(parent)
{
}

QString QtStringPropertyManager::value(const QtProperty *property) const
{
    return data(property).value;
}

QRegularExpression QtStringPropertyManager::regExp(const QtProperty *property) const
{
    std::uint32_t slot = 0;
    // hasRegExp lets rows that never got a pattern skip the lookup in m_regExps, which is keyed by
    // the row's storage slot.
    if (!data(property).hasRegExp || !findSlot(property, &slot)) {
        return QRegularExpression();
    }
    return m_regExps.value(slot);
}

void QtStringPropertyManager::uninitializeProperty(QtProperty *property)
{
    std::uint32_t slot = 0;
    // A slot is given to a new row once this one ends, so the pattern must leave m_regExps now.
    // Otherwise the next row in this slot would inherit it. hasRegExp is read before the call is
    // handed on to the base class.
    if (data(property).hasRegExp && findSlot(property, &slot)) {
        m_regExps.remove(slot);
    }
    QtValuePropertyManager::uninitializeProperty(property);
}

int QtStringPropertyManager::maxLength(const QtProperty *property) const
{
    return data(property).maxLength;
}

QString QtStringPropertyManager::valueText(const QtProperty *property) const
{
    return value(property);
}

void QtStringPropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toString());
}

void QtStringPropertyManager::setValue(QtProperty *property, const QString &value)
{
    const QtStringPropertyData *row = findData(property);
    if (row == nullptr) {
        return;
    }
    // A string longer than maxLength is refused whole, not cut down to length.
    if (row->maxLength != NoMaxLength && value.size() > row->maxLength) {
        return;
    }
    // Any character above 0xFF, that is, outside Latin-1, makes the whole value be refused.
    if (std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() > 0xFF; })) {
        return;
    }
    // An empty or invalid pattern places no rule on the value.
    const QRegularExpression pattern = regExp(property);
    if (!pattern.pattern().isEmpty() && pattern.isValid()) {
        // The pattern is anchored so that it must match the whole string. With "[0-9]+", "12" is
        // accepted but "12a" is refused, though an unanchored search would find "12" in it.
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()),
                                       pattern.patternOptions());
        if (!whole.match(value).hasMatch()) {
            return;
        }
    }
    if (storeValue(property, value)) {
        emit valueChanged(property, value);
    }
}

void QtStringPropertyManager::setRegExp(QtProperty *property, const QRegularExpression &regExp)
{
    QtStringPropertyData *row = findData(property);
    std::uint32_t slot = 0;
    // findSlot fails for a row of another manager, so nothing is stored for it. Setting the
    // pattern the row already reports sends no signal.
    if (row == nullptr || !findSlot(property, &slot) || this->regExp(property) == regExp) {
        return;
    }
    row->hasRegExp = true;
    // The pattern lives beside the row data, keyed by slot. hasRegExp marks that there is an entry
    // to look up.
    m_regExps.insert(slot, regExp);
    emit regExpChanged(property, regExp);
}

void QtStringPropertyManager::setMaxLength(QtProperty *property, int maxLength)
{
    QtStringPropertyData *row = findData(property);
    if (row == nullptr) {
        return;
    }
    // Any negative length means no limit; -5 is stored as NoMaxLength. A value already longer than
    // a new limit is left as it is.
    if (maxLength < 0) {
        maxLength = NoMaxLength;
    }
    if (row->maxLength == maxLength) {
        return;
    }
    row->maxLength = maxLength;
    emit maxLengthChanged(property, maxLength);
}

// ---------------------------------------------------------------------------------------------
// QtGuidPropertyManager

QtGuidPropertyManager::QtGuidPropertyManager(QObject *parent) : QtStringPropertyManager(parent) {}

QtGuidPropertyManager::~QtGuidPropertyManager() = default;

// ---------------------------------------------------------------------------------------------
// QtDateTimePropertyManager

QtDateTimePropertyManager::QtDateTimePropertyManager(QObject *parent)
    : QtValuePropertyManager(parent)
{
}

QDateTime QtDateTimePropertyManager::value(const QtProperty *property) const
{
    return data(property).value;
}

QString QtDateTimePropertyManager::valueText(const QtProperty *property) const
{
    const QtDateTimePropertyData *row = findData(property);
    // An invalid QDateTime, for example from a variant that is not a date-time, shows as empty
    // text.
    if (row == nullptr || !row->value.isValid()) {
        return QString();
    }
    // Shown in local time, to the second, with a 24-hour clock.
    return row->value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void QtDateTimePropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toDateTime());
}

void QtDateTimePropertyManager::setValue(QtProperty *property, const QDateTime &value)
{
    if (storeValue(property, value)) {
        emit valueChanged(property, value);
    }
}

// ---------------------------------------------------------------------------------------------
// QtEnumPropertyManager

QtEnumPropertyManager::QtEnumPropertyManager(QObject *parent) : QtValuePropertyManager(parent) {}

int QtEnumPropertyManager::value(const QtProperty *property) const
{
    return data(property).value;
}

QStringList QtEnumPropertyManager::enumNames(const QtProperty *property) const
{
    return data(property).names;
}

QString QtEnumPropertyManager::valueText(const QtProperty *property) const
{
    const QtEnumPropertyData *row = findData(property);
    // The value is an index into names. Out of range, as with -1 after the names are emptied,
    // shows no text.
    if (row == nullptr || row->value < 0 || row->value >= row->names.size()) {
        return QString();
    }
    return row->names.at(row->value);
}

void QtEnumPropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toInt());
}

void QtEnumPropertyManager::setValue(QtProperty *property, int value)
{
    const QtEnumPropertyData *row = findData(property);
    // Only an index of an existing name is stored. With three names, 3 and -1 are refused.
    if (row == nullptr || value < 0 || value >= row->names.size()) {
        return;
    }
    if (storeValue(property, value)) {
        emit valueChanged(property, value);
    }
}

void QtEnumPropertyManager::setEnumNames(QtProperty *property, const QStringList &names)
{
    QtEnumPropertyData *row = findData(property);
    if (row == nullptr || row->names == names) {
        return;
    }
    row->names = names;
    // New names always reset the choice: to the first name, or to -1 when there are none.
    row->value = names.isEmpty() ? -1 : 0;
    const int value = row->value;
    emit enumNamesChanged(property, names);
    emit propertyChanged(property);
    // valueChanged is sent even when the index was already 0, because the text it stands for may
    // have changed.
    emit valueChanged(property, value);
}
