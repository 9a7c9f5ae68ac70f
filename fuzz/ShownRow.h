// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rows fuzz_rows compares: what a row is, what it shows, and when a row read back
// from the edited file still has the shape the row had before.

#include "QtGuidPropertyManager.h"
#include "qtpropertybrowser.h"
#include "qtpropertymanager.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

namespace fuzzrows {

enum class Kind { Group, Integer, Double, Bool, String, Guid, Enum, Other };

inline Kind kindOf(QtProperty *property)
{
    QtAbstractPropertyManager *manager = property->propertyManager();
    if (qobject_cast<QtGroupPropertyManager *>(manager)) {
        return Kind::Group;
    }
    if (qobject_cast<QtIntPropertyManager *>(manager)) {
        return Kind::Integer;
    }
    if (qobject_cast<QtDoublePropertyManager *>(manager)) {
        return Kind::Double;
    }
    if (qobject_cast<QtBoolPropertyManager *>(manager)) {
        return Kind::Bool;
    }
    if (qobject_cast<QtGuidPropertyManager *>(manager)) {
        return Kind::Guid;
    }
    if (qobject_cast<QtStringPropertyManager *>(manager)) {
        return Kind::String;
    }
    if (qobject_cast<QtEnumPropertyManager *>(manager)) {
        return Kind::Enum;
    }
    return Kind::Other; // date and time rows are shown, never written back
}

// The row's value, exactly: doubles to the last bit, texts as they are.
inline QString valueOf(QtProperty *property, Kind kind)
{
    QtAbstractPropertyManager *manager = property->propertyManager();
    switch (kind) {
    case Kind::Integer:
        return QString::number(static_cast<QtIntPropertyManager *>(manager)->value(property));
    case Kind::Double:
        return QString::number(static_cast<QtDoublePropertyManager *>(manager)->value(property),
                               'g', 17);
    case Kind::Bool:
        return static_cast<QtBoolPropertyManager *>(manager)->value(property) ? "1" : "0";
    case Kind::String:
    case Kind::Guid:
        return static_cast<QtStringPropertyManager *>(manager)->value(property);
    case Kind::Enum:
        return QString::number(static_cast<QtEnumPropertyManager *>(manager)->value(property));
    default:
        return {};
    }
}

struct ShownRow
{
    QtProperty *property;
    int depth;
    bool readOnly;
    Kind kind;
};

// The row and every row below it, depth first, in the order the tree shows them.
inline void collectRows(QtProperty *property, int depth, bool ancestorReadOnly,
                        std::vector<ShownRow> &rows)
{
    const bool readOnly = ancestorReadOnly || !property->isEnabled();
    rows.push_back({property, depth, readOnly, kindOf(property)});
    const QList<QtProperty *> children = property->subProperties();
    for (QtProperty *child : children) {
        collectRows(child, depth + 1, readOnly, rows);
    }
}

inline std::vector<ShownRow> collectRows(const QList<QtProperty *> &topLevel)
{
    std::vector<ShownRow> rows;
    for (QtProperty *property : topLevel) {
        collectRows(property, 0, false, rows);
    }
    return rows;
}

// An enumeration whose value lies outside its table shows as a number row over the
// member's whole 32 bits; no other member has that row.
inline bool isEnumerationNumber(const ShownRow &row)
{
    if (row.kind != Kind::Integer) {
        return false;
    }
    const auto *manager = static_cast<QtIntPropertyManager *>(row.property->propertyManager());
    return manager->minimum(row.property) == 0 &&
           manager->maximum(row.property) == std::numeric_limits<std::uint32_t>::max();
}

inline qint64 integerValue(const ShownRow &row)
{
    return static_cast<QtIntPropertyManager *>(row.property->propertyManager())
        ->value(row.property);
}

inline qint64 choiceCount(const ShownRow &row)
{
    return static_cast<QtEnumPropertyManager *>(row.property->propertyManager())
        ->enumNames(row.property)
        .size();
}

// Whether `is`, the row at the same place once the edited file is read back, has the
// shape `was` had. An enumeration is a drop-down while its value lies in its table and a
// number row otherwise, so an edit may turn the one into the other; the row it becomes
// must be the one its value calls for. Every other change of kind, name, depth or
// editability is another tree.
inline bool keepsShape(const ShownRow &was, const ShownRow &is)
{
    if (was.depth != is.depth || was.readOnly != is.readOnly ||
        was.property->propertyName() != is.property->propertyName()) {
        return false;
    }
    if (was.kind == is.kind) {
        return true;
    }
    if (was.kind == Kind::Integer && is.kind == Kind::Enum) {
        return isEnumerationNumber(was) && integerValue(was) < choiceCount(is);
    }
    if (was.kind == Kind::Enum && is.kind == Kind::Integer) {
        return isEnumerationNumber(is) && integerValue(is) >= choiceCount(was);
    }
    return false;
}

} // namespace fuzzrows
