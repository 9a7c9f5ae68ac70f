/*
 * Implements the value managers behind property rows: each typed manager keeps a hash from
 * QtProperty pointer to its per-row data, filled by initializeProperty and emptied by
 * uninitializeProperty. Setters first look the row up and do nothing for a property the manager
 * does not hold, then normalise the input by clamping, swapping or rejecting it, return early when
 * nothing would change, and only then store the value and emit signals. Range setters clamp the
 * stored value and report a value change only when the clamp moved it. The QVariant accessors give
 * an invalid QVariant for unknown rows and send writes through the typed setValue, so every rule
 * of that setter still applies.
 */
#include "qtpropertymanager.h"
#include "QtGuidPropertyManager.h"

#include <QLocale>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// QtGroupPropertyManager

QtGroupPropertyManager::QtGroupPropertyManager(QObject *parent) : QtAbstractPropertyManager(parent)
{
}

QtGroupPropertyManager::~QtGroupPropertyManager()
{
    // Called here rather than left to the base destructor, so any virtual uninitializeProperty
    // call that clear makes still reaches this class while it is alive.
    clear();
}

bool QtGroupPropertyManager::hasValue(const QtProperty *) const
{
    // Group rows keep no per-row data, which is why the two hooks below are empty.
    return false;
}

void QtGroupPropertyManager::initializeProperty(QtProperty *) {}

void QtGroupPropertyManager::uninitializeProperty(QtProperty *) {}

// ---------------------------------------------------------------------------------------------
// QtIntPropertyManager

QtIntPropertyManager::QtIntPropertyManager(QObject *parent) : QtAbstractPropertyManager(parent) {}

QtIntPropertyManager::~QtIntPropertyManager()
{
    clear();
}

int QtIntPropertyManager::value(const QtProperty *property) const
{
    // QHash::value returns a default-constructed Data for an unknown row, so these getters give
    // Data's defaults instead of failing.
    return m_values.value(property).value;
}

int QtIntPropertyManager::minimum(const QtProperty *property) const
{
    return m_values.value(property).minimum;
}

int QtIntPropertyManager::maximum(const QtProperty *property) const
{
    return m_values.value(property).maximum;
}

int QtIntPropertyManager::singleStep(const QtProperty *property) const
{
    return m_values.value(property).singleStep;
}

QString QtIntPropertyManager::valueText(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    // An unknown row gives empty text rather than the text of a default number.
    return it == m_values.cend() ? QString() : QString::number(it->value);
}

QVariant QtIntPropertyManager::variantValue(const QtProperty *property) const
{
    // The invalid QVariant tells a caller this manager does not hold the row.
    return m_values.contains(property) ? QVariant(value(property)) : QVariant();
}

void QtIntPropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    // A variant that does not convert yields 0, which setValue then clamps: with range 5..10, a
    // non-numeric variant becomes 0 and is stored as 5.
    setValue(property, value.toInt());
}

void QtIntPropertyManager::setValue(QtProperty *property, int value)
{
    const auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    // Clamping comes before the equality test, so input that clamps to the current value emits
    // nothing: value 10 in range 0..10, setValue(15) clamps to 10 and returns. std::clamp needs
    // minimum <= maximum, which setRange keeps.
    value = std::clamp(value, it->minimum, it->maximum);
    if (it->value == value) {
        return;
    }
    it->value = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtIntPropertyManager::setMinimum(QtProperty *property, int minimum)
{
    const auto it = m_values.constFind(property);
    if (it != m_values.cend()) {
        // Raises the maximum when needed: with 0..10, setMinimum(20) becomes setRange(20, 20).
        setRange(property, minimum, std::max(minimum, it->maximum));
    }
}

void QtIntPropertyManager::setMaximum(QtProperty *property, int maximum)
{
    const auto it = m_values.constFind(property);
    if (it != m_values.cend()) {
        // Lowers the minimum when needed: with 5..10, setMaximum(3) becomes setRange(3, 3).
        setRange(property, std::min(maximum, it->minimum), maximum);
    }
}

void QtIntPropertyManager::setRange(QtProperty *property, int minimum, int maximum)
{
    const auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    // Reversed bounds are swapped instead of rejected, so setRange(p, 10, 0) sets 0..10.
    if (maximum < minimum) {
        std::swap(minimum, maximum);
    }
    if (it->minimum == minimum && it->maximum == maximum) {
        return;
    }
    // The old value is kept so value signals fire only when the new bounds moved it: value 7 and
    // setRange(0, 5) store 5, then emit rangeChanged, propertyChanged and valueChanged(5).
    // rangeChanged goes first, so listeners have the new bounds before the new value.
    const int oldValue = it->value;
    it->minimum = minimum;
    it->maximum = maximum;
    it->value = std::clamp(it->value, minimum, maximum);
    emit rangeChanged(property, minimum, maximum);
    if (it->value != oldValue) {
        // Read into a local before emitting, since slots run inside emit and could alter or remove
        // the hash entry the iterator points at.
        const int value = it->value;
        emit propertyChanged(property);
        emit valueChanged(property, value);
    }
}

void QtIntPropertyManager::setSingleStep(QtProperty *property, int step)
{
    const auto it = m_values.find(property);
    // Only positive steps are accepted; zero or negative steps are ignored.
    if (it == m_values.end() || step <= 0 || it->singleStep == step) {
        return;
    }
    it->singleStep = step;
    emit singleStepChanged(property, step);
}

void QtIntPropertyManager::initializeProperty(QtProperty *property)
{
    // QHash::insert replaces an existing entry, so initializing a row again resets its data to the
    // defaults.
    m_values.insert(property, Data());
}

void QtIntPropertyManager::uninitializeProperty(QtProperty *property)
{
    m_values.remove(property);
}

// ---------------------------------------------------------------------------------------------
// QtBoolPropertyManager

QtBoolPropertyManager::QtBoolPropertyManager(QObject *parent) : QtAbstractPropertyManager(parent) {}

QtBoolPropertyManager::~QtBoolPropertyManager()
{
    clear();
}

bool QtBoolPropertyManager::value(const QtProperty *property) const
{
    // An unknown row reads as false, the same as a new row.
    return m_values.value(property, false);
}

QString QtBoolPropertyManager::valueText(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.cend()) {
        return QString();
    }
    // The text is a fixed pair of English words, independent of locale.
    return *it ? QStringLiteral("True") : QStringLiteral("False");
}

QVariant QtBoolPropertyManager::variantValue(const QtProperty *property) const
{
    return m_values.contains(property) ? QVariant(value(property)) : QVariant();
}

void QtBoolPropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toBool());
}

void QtBoolPropertyManager::setValue(QtProperty *property, bool value)
{
    const auto it = m_values.find(property);
    if (it == m_values.end() || *it == value) {
        return;
    }
    *it = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtBoolPropertyManager::initializeProperty(QtProperty *property)
{
    m_values.insert(property, false);
}

void QtBoolPropertyManager::uninitializeProperty(QtProperty *property)
{
    m_values.remove(property);
}

// ---------------------------------------------------------------------------------------------
// QtDoublePropertyManager

QtDoublePropertyManager::QtDoublePropertyManager(QObject *parent)
    : QtAbstractPropertyManager(parent)
{
}

QtDoublePropertyManager::~QtDoublePropertyManager()
{
    clear();
}

double QtDoublePropertyManager::value(const QtProperty *property) const
{
    return m_values.value(property).value;
}

double QtDoublePropertyManager::minimum(const QtProperty *property) const
{
    return m_values.value(property).minimum;
}

double QtDoublePropertyManager::maximum(const QtProperty *property) const
{
    return m_values.value(property).maximum;
}

double QtDoublePropertyManager::singleStep(const QtProperty *property) const
{
    return m_values.value(property).singleStep;
}

int QtDoublePropertyManager::decimals(const QtProperty *property) const
{
    return m_values.value(property).decimals;
}

QString QtDoublePropertyManager::valueText(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.cend()) {
        return QString();
    }
    // Fixed notation in the C locale, so the text does not depend on the system.
    return QString::number(it->value, 'f', it->decimals);
}

QVariant QtDoublePropertyManager::variantValue(const QtProperty *property) const
{
    return m_values.contains(property) ? QVariant(value(property)) : QVariant();
}

void QtDoublePropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toDouble());
}

void QtDoublePropertyManager::setValue(QtProperty *property, double value)
{
    const auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    if (value != value) {
        return; // NaN has no place in a range
    }
    // Infinities pass the NaN test above and are clamped to the nearest bound.
    value = std::clamp(value, it->minimum, it->maximum);
    if (it->value == value) {
        return;
    }
    it->value = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtDoublePropertyManager::setMinimum(QtProperty *property, double minimum)
{
    const auto it = m_values.constFind(property);
    if (it != m_values.cend()) {
        setRange(property, minimum, std::max(minimum, it->maximum));
    }
}

void QtDoublePropertyManager::setMaximum(QtProperty *property, double maximum)
{
    const auto it = m_values.constFind(property);
    if (it != m_values.cend()) {
        setRange(property, std::min(maximum, it->minimum), maximum);
    }
}

void QtDoublePropertyManager::setRange(QtProperty *property, double minimum, double maximum)
{
    const auto it = m_values.find(property);
    // NaN bounds are refused, since they would break the ordering that std::clamp and the
    // comparisons below rely on.
    if (it == m_values.end() || minimum != minimum || maximum != maximum) {
        return;
    }
    if (maximum < minimum) {
        std::swap(minimum, maximum);
    }
    if (it->minimum == minimum && it->maximum == maximum) {
        return;
    }
    const double oldValue = it->value;
    it->minimum = minimum;
    it->maximum = maximum;
    it->value = std::clamp(it->value, minimum, maximum);
    emit rangeChanged(property, minimum, maximum);
    if (it->value != oldValue) {
        const double value = it->value;
        emit propertyChanged(property);
        emit valueChanged(property, value);
    }
}

void QtDoublePropertyManager::setSingleStep(QtProperty *property, double step)
{
    const auto it = m_values.find(property);
    // Written as !(step > 0) so that NaN is rejected along with zero and negative steps.
    if (it == m_values.end() || !(step > 0) || it->singleStep == step) {
        return;
    }
    it->singleStep = step;
    emit singleStepChanged(property, step);
}

void QtDoublePropertyManager::setDecimals(QtProperty *property, int decimals)
{
    const auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    // Out-of-range counts are clamped, not refused: setDecimals(20) stores 13 and setDecimals(-1)
    // stores 0.
    decimals = std::clamp(decimals, 0, 13);
    if (it->decimals == decimals) {
        return;
    }
    it->decimals = decimals;
    // No valueChanged because the number is unchanged; propertyChanged still fires because
    // valueText depends on decimals.
    emit decimalsChanged(property, decimals);
    emit propertyChanged(property);
}

void QtDoublePropertyManager::initializeProperty(QtProperty *property)
{
    m_values.insert(property, Data());
}

void QtDoublePropertyManager::uninitializeProperty(QtProperty *property)
{
    m_values.remove(property);
}

// ---------------------------------------------------------------------------------------------
// QtStringPropertyManager

QtStringPropertyManager::QtStringPropertyManager(QObject *parent)
    : QtAbstractPropertyManager(parent)
{
}

QtStringPropertyManager::~QtStringPropertyManager()
{
    clear();
}

QString QtStringPropertyManager::value(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    // An unknown row gives a null string.
    return it == m_values.cend() ? QString() : it->value;
}

QRegularExpression QtStringPropertyManager::regExp(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    return it == m_values.cend() ? QRegularExpression() : it->regExp;
}

int QtStringPropertyManager::maxLength(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    // An unknown row reports no length limit.
    return it == m_values.cend() ? NoMaxLength : it->maxLength;
}

QString QtStringPropertyManager::valueText(const QtProperty *property) const
{
    // The display text is the stored string itself.
    return value(property);
}

QVariant QtStringPropertyManager::variantValue(const QtProperty *property) const
{
    return m_values.contains(property) ? QVariant(value(property)) : QVariant();
}

void QtStringPropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toString());
}

void QtStringPropertyManager::setValue(QtProperty *property, const QString &value)
{
    const auto it = m_values.find(property);
    // The equality test comes first, so setting the current value emits nothing even if it would
    // fail the current limits.
    if (it == m_values.end() || it->value == value) {
        return;
    }
    // Overlong strings are refused, not truncated: with maxLength 3, "abcd" leaves the value as it
    // was.
    if (it->maxLength != NoMaxLength && value.size() > it->maxLength) {
        return;
    }
    // An empty or invalid pattern puts no restriction on the value.
    if (!it->regExp.pattern().isEmpty() && it->regExp.isValid()) {
        // anchoredPattern makes the whole string match rather than any substring, and the pattern
        // options are kept: with "[0-9]+", "123" is accepted and "12a" refused.
        const QRegularExpression whole(QRegularExpression::anchoredPattern(it->regExp.pattern()),
                                       it->regExp.patternOptions());
        if (!whole.match(value).hasMatch()) {
            return;
        }
    }
    it->value = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtStringPropertyManager::setRegExp(QtProperty *property, const QRegularExpression &regExp)
{
    const auto it = m_values.find(property);
    if (it == m_values.end() || it->regExp == regExp) {
        return;
    }
    // The stored value is not checked against the new pattern; only later setValue calls are.
    it->regExp = regExp;
    emit regExpChanged(property, regExp);
}

void QtStringPropertyManager::setMaxLength(QtProperty *property, int maxLength)
{
    const auto it = m_values.find(property);
    if (it == m_values.end()) {
        return;
    }
    // Any negative length means no limit, so every negative input is stored as the same
    // NoMaxLength.
    if (maxLength < 0) {
        maxLength = NoMaxLength;
    }
    if (it->maxLength == maxLength) {
        return;
    }
    it->maxLength = maxLength;
    emit maxLengthChanged(property, maxLength);
}

void QtStringPropertyManager::initializeProperty(QtProperty *property)
{
    m_values.insert(property, Data());
}

void QtStringPropertyManager::uninitializeProperty(QtProperty *property)
{
    m_values.remove(property);
}

// ---------------------------------------------------------------------------------------------
// QtGuidPropertyManager

QtGuidPropertyManager::QtGuidPropertyManager(QObject *parent) : QtStringPropertyManager(parent) {}

// Defaulted: the string manager's destructor does the clearing.
QtGuidPropertyManager::~QtGuidPropertyManager() = default;

// ---------------------------------------------------------------------------------------------
// QtDateTimePropertyManager

QtDateTimePropertyManager::QtDateTimePropertyManager(QObject *parent)
    : QtAbstractPropertyManager(parent)
{
}

QtDateTimePropertyManager::~QtDateTimePropertyManager()
{
    clear();
}

QDateTime QtDateTimePropertyManager::value(const QtProperty *property) const
{
    return m_values.value(property);
}

QString QtDateTimePropertyManager::valueText(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    // New rows hold an invalid QDateTime, so they show empty text.
    if (it == m_values.cend() || !it->isValid()) {
        return QString();
    }
    // Shown in local time with a fixed 24-hour pattern that does not depend on the locale.
    return it->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant QtDateTimePropertyManager::variantValue(const QtProperty *property) const
{
    return m_values.contains(property) ? QVariant(value(property)) : QVariant();
}

void QtDateTimePropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toDateTime());
}

void QtDateTimePropertyManager::setValue(QtProperty *property, const QDateTime &value)
{
    const auto it = m_values.find(property);
    // QDateTime equality compares instants, so the same moment given in another time zone counts
    // as unchanged and emits nothing.
    if (it == m_values.end() || *it == value) {
        return;
    }
    *it = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtDateTimePropertyManager::initializeProperty(QtProperty *property)
{
    m_values.insert(property, QDateTime());
}

void QtDateTimePropertyManager::uninitializeProperty(QtProperty *property)
{
    m_values.remove(property);
}

// ---------------------------------------------------------------------------------------------
// QtEnumPropertyManager

QtEnumPropertyManager::QtEnumPropertyManager(QObject *parent) : QtAbstractPropertyManager(parent) {}

QtEnumPropertyManager::~QtEnumPropertyManager()
{
    clear();
}

int QtEnumPropertyManager::value(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    // -1 means no selection; it is also the answer for a row this manager does not hold.
    return it == m_values.cend() ? -1 : it->value;
}

QStringList QtEnumPropertyManager::enumNames(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    return it == m_values.cend() ? QStringList() : it->names;
}

QString QtEnumPropertyManager::valueText(const QtProperty *property) const
{
    const auto it = m_values.constFind(property);
    // An index outside the name list gives empty text instead of an out-of-range access.
    if (it == m_values.cend() || it->value < 0 || it->value >= it->names.size()) {
        return QString();
    }
    return it->names.at(it->value);
}

QVariant QtEnumPropertyManager::variantValue(const QtProperty *property) const
{
    return m_values.contains(property) ? QVariant(value(property)) : QVariant();
}

void QtEnumPropertyManager::setVariantValue(QtProperty *property, const QVariant &value)
{
    setValue(property, value.toInt());
}

void QtEnumPropertyManager::setValue(QtProperty *property, int value)
{
    const auto it = m_values.find(property);
    // Only indexes 0..names.size()-1 are accepted, so -1 cannot be set here and nothing can be set
    // while the list is empty.
    if (it == m_values.end() || value < 0 || value >= it->names.size() || it->value == value) {
        return;
    }
    it->value = value;
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtEnumPropertyManager::setEnumNames(QtProperty *property, const QStringList &names)
{
    const auto it = m_values.find(property);
    if (it == m_values.end() || it->names == names) {
        return;
    }
    it->names = names;
    // New names reset the selection to the first entry, or to -1 for an empty list: names a, b
    // with index 1, then three new names, give index 0. valueChanged is emitted even when the
    // index was already 0.
    it->value = names.isEmpty() ? -1 : 0;
    const int value = it->value;
    // enumNamesChanged goes first, so listeners rebuild their list before the reset index arrives.
    emit enumNamesChanged(property, names);
    emit propertyChanged(property);
    emit valueChanged(property, value);
}

void QtEnumPropertyManager::initializeProperty(QtProperty *property)
{
    m_values.insert(property, Data());
}

void QtEnumPropertyManager::uninitializeProperty(QtProperty *property)
{
    m_values.remove(property);
}
