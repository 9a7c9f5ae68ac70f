// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyRowTexts.h"

#include "vxValueKinds.h"

#include "QtGuidPropertyManager.h"
#include "qtpropertybrowser.h"
#include "qtpropertymanager.h"

#include <QCoreApplication>
#include <QStringList>

#include <limits>

namespace {

// The context is "PropertyRowTexts"; count picks a plural form for texts holding %n, and -1 means
// none.
QString translate(const char *text, int count = -1)
{
    return QCoreApplication::translate("PropertyRowTexts", text, nullptr, count);
}

// Only direct children are searched and the first label match wins, so deeper rows are reached by
// chaining calls (wrapper, then "Value").
const QtProperty *childNamed(const QtProperty *property, QLatin1String name)
{
    const QList<QtProperty *> &children = property->subProperties();
    for (const QtProperty *child : children) {
        if (child->propertyName() == name) {
            return child;
        }
    }
    return nullptr;
}

// The value of the "Value" row under `name`, as in ClassName > Value and Name > Value.
QString wrappedValue(const QtProperty *property, QLatin1String name)
{
    // A missing wrapper or missing "Value" child both give an empty string, which the callers
    // treat as "not this kind of row".
    const QtProperty *wrapper = childNamed(property, name);
    if (wrapper == nullptr) {
        return {};
    }
    const QtProperty *value = childNamed(wrapper, QLatin1String("Value"));
    return value != nullptr ? value->valueText() : QString();
}

// "Name[12]" -> base "Name", count 12; false for any other label.
bool splitListLabel(const QString &label, QStringView *base, qsizetype *count)
{
    if (!label.endsWith(QLatin1Char(']'))) {
        return false;
    }
    // open <= 0 rejects both a label without '[' (-1) and one starting with '[' (0), so the base
    // is never empty.
    const qsizetype open = label.lastIndexOf(QLatin1Char('['));
    if (open <= 0) {
        return false;
    }
    bool ok = false;
    // The digits lie between '[' and the last ']': for "Name[12]" (size 8, open 4) this is mid(5,
    // 2), "12"; "Name[]" gives an empty view, which fails to parse. The outputs are written even
    // when false is returned.
    const QStringView digits = QStringView(label).mid(open + 1, label.size() - open - 2);
    *count = digits.toLongLong(&ok);
    *base = QStringView(label).left(open);
    return ok && *count >= 0;
}

bool isListRow(const QtProperty *property, qsizetype *count)
{
    QStringView base;
    if (!splitListLabel(property->propertyName(), &base, count)) {
        return false;
    }
    const QList<QtProperty *> &children = property->subProperties();
    // The number in the label must equal the number of children: "Textures[3]" needs exactly 3.
    if (children.size() != *count) {
        return false;
    }
    // An element of a list is labelled like a list; its rows are not "Base[0]".
    if (children.isEmpty()) {
        // "Name[0]" with no children is a list of zero items.
        return true;
    }
    // The first child must be labelled exactly base plus "[0]": for base "Textures" that is
    // "Textures[0]", 8 + 3 = 11 characters.
    const QString first = children.first()->propertyName();
    return first.size() == base.size() + 3 && first.startsWith(base) &&
           QStringView(first).mid(base.size()) == QLatin1String("[0]");
}

// The value of the named property `name` in the object's property list, if it has one.
QString namedPropertyValue(const QtProperty *object, QLatin1String name)
{
    const QList<QtProperty *> &children = object->subProperties();
    // Only children that pass isListRow under a "Properties[" label are searched; the first entry
    // whose Name > Value equals name decides, even when its Data > Value is missing and an empty
    // string results.
    for (const QtProperty *list : children) {
        qsizetype count = 0;
        if (!list->propertyName().startsWith(QLatin1String("Properties[")) ||
            !isListRow(list, &count)) {
            continue;
        }
        const QList<QtProperty *> &properties = list->subProperties();
        for (const QtProperty *property : properties) {
            if (wrappedValue(property, QLatin1String("Name")) != name) {
                continue;
            }
            const QtProperty *data = childNamed(property, QLatin1String("Data"));
            const QtProperty *value =
                data != nullptr ? childNamed(data, QLatin1String("Value")) : nullptr;
            return value != nullptr ? value->valueText() : QString();
        }
    }
    return {};
}

QString objectHint(const QtProperty *property)
{
    // A row is an object only when its ClassName > Value has text; the ImageFilePath entry, when
    // present, is added in brackets.
    const QString className = wrappedValue(property, QLatin1String("ClassName"));
    if (className.isEmpty()) {
        return {};
    }
    const QString texture = namedPropertyValue(property, QLatin1String("ImageFilePath"));
    return texture.isEmpty() ? className : className + QStringLiteral(" (") + texture + u')';
}

QString namedPropertyHint(const QtProperty *property)
{
    // A named property needs Name text plus Data and Type children; object data gives "Name:
    // ClassName", data with a Value child "Name = value", anything else just the name.
    const QString name = wrappedValue(property, QLatin1String("Name"));
    const QtProperty *data = childNamed(property, QLatin1String("Data"));
    if (name.isEmpty() || data == nullptr ||
        childNamed(property, QLatin1String("Type")) == nullptr) {
        return {};
    }
    const QString className = objectHint(data);
    if (!className.isEmpty()) {
        return name + QStringLiteral(": ") + className;
    }
    if (const QtProperty *value = childNamed(data, QLatin1String("Value"))) {
        return name + QStringLiteral(" = ") + value->valueText();
    }
    return name;
}

bool hasOwnValue(const QtProperty *property)
{
    return property->hasValue();
}

QString bitsText(int bits, bool isSigned, qint64 minimum, qint64 maximum)
{
    // For 8 bits, unsigned, 0 and 255 this gives "8-bit unsigned, 0 to 255".
    const QString kind =
        isSigned ? translate("%1-bit signed, %2 to %3") : translate("%1-bit unsigned, %2 to %3");
    return kind.arg(bits).arg(minimum).arg(maximum);
}

QString integerDescription(qint64 minimum, qint64 maximum)
{
    // When integerKindWithRange returns a kind, its byte count gives the bits (1 byte, 8 bits);
    // otherwise the range is shown as a plain whole number.
    if (const vxValueKind *kind = integerKindWithRange(minimum, maximum)) {
        return bitsText(8 * kind->bytes, kind->isSigned, minimum, maximum);
    }
    return translate("Whole number, %1 to %2").arg(minimum).arg(maximum);
}

// The enumeration's type name is what its value names start with: "eEBlendMode_Masked".
QString enumTypeName(const QStringList &names)
{
    // The first name with an underscore after its first character gives the prefix; if none has
    // one, the generic "Enumeration" is returned.
    for (const QString &name : names) {
        const qsizetype underscore = name.indexOf(QLatin1Char('_'));
        if (underscore > 0) {
            return name.left(underscore);
        }
    }
    return translate("Enumeration");
}

} // namespace

namespace PropertyRowTexts {

QString hint(const QtProperty *property)
{
    // Rows with their own value, and null, get no hint; the list check comes first, then the
    // named-property form, then the object form.
    if (property == nullptr || hasOwnValue(property)) {
        return {};
    }
    qsizetype count = 0;
    if (isListRow(property, &count)) {
        return translate("%n items", int(count));
    }
    const QString named = namedPropertyHint(property);
    return named.isEmpty() ? objectHint(property) : named;
}

QString path(const QtBrowserItem *item)
{
    QStringList labels;
    // Walking up through parents and prepending puts the top row first: rows A > B > C give
    // "A/B/C".
    for (const QtBrowserItem *row = item; row != nullptr; row = row->parent()) {
        labels.prepend(row->property()->propertyName());
    }
    return labels.join(QLatin1Char('/'));
}

QString valueDescription(const QtProperty *property)
{
    if (property == nullptr) {
        return {};
    }
    const QtAbstractPropertyManager *manager = property->propertyManager();
    // The first manager type that matches decides; a manager of none of these types gives an empty
    // description.
    if (const auto *ints = qobject_cast<const QtIntPropertyManager *>(manager)) {
        return integerDescription(ints->minimum(property), ints->maximum(property));
    }
    if (const auto *enums = qobject_cast<const QtEnumPropertyManager *>(manager)) {
        return enumTypeName(enums->enumNames(property));
    }
    if (qobject_cast<const QtDoublePropertyManager *>(manager) != nullptr) {
        return translate("32-bit floating point");
    }
    if (qobject_cast<const QtBoolPropertyManager *>(manager) != nullptr) {
        return translate("True or False");
    }
    if (qobject_cast<const QtDateTimePropertyManager *>(manager) != nullptr) {
        return translate("Date and time");
    }
    if (const auto *strings = qobject_cast<const QtStringPropertyManager *>(manager)) {
        // Checked inside the string branch: a GUID manager that casts to a string manager reports
        // "GUID" rather than "Text".
        if (qobject_cast<const QtGuidPropertyManager *>(strings) != nullptr) {
            return translate("GUID");
        }
        return translate("Text");
    }
    return {};
}

QString copyText(const QtProperty *property)
{
    if (property == nullptr) {
        return {};
    }
    // Same order as the tree's own copy: the value, else the hint, else the label.
    const QString value = property->valueText();
    if (!value.isEmpty()) {
        return value;
    }
    const QString rowHint = hint(property);
    return rowHint.isEmpty() ? property->propertyName() : rowHint;
}

QtProperty *namedPropertyDatum(const QtProperty *property)
{
    // Mirrors namedPropertyHint's test, but also requires the row itself to have no value.
    if (property == nullptr || property->hasValue() ||
        wrappedValue(property, QLatin1String("Name")).isEmpty() ||
        childNamed(property, QLatin1String("Type")) == nullptr) {
        return nullptr;
    }
    const QtProperty *data = childNamed(property, QLatin1String("Data"));
    // Object data is not one value, so it has no value row.
    if (data == nullptr || !objectHint(data).isEmpty()) {
        return nullptr;
    }
    const QtProperty *value = childNamed(data, QLatin1String("Value"));
    // The Value row must carry a value and have no children, so a compound value is not shown as
    // one editable row.
    if (value == nullptr || !value->hasValue() || !value->subProperties().isEmpty()) {
        return nullptr;
    }
    // The rows are the linker's, handed out as they are elsewhere.
    return const_cast<QtProperty *>(value);
}

QString MaterialRowTexts::hint(const QtProperty *property) const
{
    return PropertyRowTexts::hint(property);
}

QString MaterialRowTexts::toolTip(const QtBrowserItem *item, bool editable) const
{
    // The path is always shown; the description is added on a second line only for editable rows
    // and only when there is one.
    QString tip = path(item);
    if (editable) {
        const QString description = valueDescription(item->property());
        if (!description.isEmpty()) {
            tip += QLatin1Char('\n') + description;
        }
    }
    return tip;
}

QString MaterialRowTexts::copyText(const QtProperty *property) const
{
    return PropertyRowTexts::copyText(property);
}

QtProperty *MaterialRowTexts::valueRow(const QtProperty *property) const
{
    return namedPropertyDatum(property);
}

const MaterialRowTexts &browserTexts()
{
    // Created on first call and shared by every caller afterwards.
    static const MaterialRowTexts texts;
    return texts;
}

} // namespace PropertyRowTexts
