// SPDX-License-Identifier: GPL-3.0-or-later
#include "InspectorItems.h"

#include "ValueText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The row's label is taken as Latin-1 bytes of the given length, so it needs no terminating zero.
QString labelOf(const exchange::MaterialRow &row)
{
    return QString::fromLatin1(row.label.data(), static_cast<qsizetype>(row.label.size()));
}

// Groups that only tie the file together: what an input is linked to, where a node sits.
bool isBookkeepingGroup(const QString &label)
{
    // addRows passes this test down its recursion, so every row under such a group, however deep,
    // is marked bookkeeping too.
    return label == u"Token" || label == u"EditorLayout" || label.startsWith(u"Alignment[");
}

} // namespace

// Each child of a top-level "Properties[…]" group becomes a property through addProperty, and the
// rows under "ClassData" become ordinary settings. All other top-level rows are collected and
// added only after the loop, so the object's header items always come after its properties and
// settings.
InspectorObject::InspectorObject(vxDummyClass::WrittenClassBase &object) : m_rows(object)
{
    std::vector<int> others;
    for (const int top : m_rows.topLevel()) {
        const exchange::MaterialRow &row = m_rows.rows()[static_cast<std::size_t>(top)];
        const QString label = labelOf(row);
        if (row.kind == vxRowKind::Group && label.startsWith(u"Properties[")) {
            for (const int property : row.children) {
                addProperty(property);
            }
        } else if (row.kind == vxRowKind::Group && label == u"ClassData") {
            addRows(row.children, QString(), InspectorItem::Section::Setting, false);
        } else {
            others.push_back(top);
        }
    }
    // The object's own header: versions, class name, sizes and counts.
    addRows(others, QString(), InspectorItem::Section::Setting, true);
}

// A linear search that returns the first item of the same name, shape and kind whose enumNames is
// the very same pointer. Equal lists at different addresses do not match. The result points into
// this object's own item list.
const InspectorItem *InspectorObject::matching(const InspectorItem &like) const
{
    for (const InspectorItem &item : m_items) {
        if (item.sameKindAs(like)) {
            return &item;
        }
    }
    return nullptr;
}

// Each group adds its label and a slash to the prefix, except "Inherited", which passes the prefix
// on unchanged. Once a group marks its rows as bookkeeping, that mark stays for everything below
// it.
void InspectorObject::addRows(std::span<const int> rows, const QString &prefix,
                              InspectorItem::Section section, bool bookkeeping)
{
    for (const int index : rows) {
        const exchange::MaterialRow &row = m_rows.rows()[static_cast<std::size_t>(index)];
        const QString label = labelOf(row);
        if (row.kind == vxRowKind::Group) {
            // An inherited part adds nothing to a setting's name.
            const QString below = label == u"Inherited" ? prefix : prefix + label + u'/';
            addRows(row.children, below, section, bookkeeping || isBookkeepingGroup(label));
            continue;
        }
        InspectorItem item;
        // A leaf named "Value" takes its group's name: prefix "Emissive/" gives "Emissive". With
        // an empty prefix it stays "Value".
        item.name = label == u"Value" && prefix.endsWith(u'/') ? prefix.chopped(1) : prefix + label;
        item.section = section;
        item.kind = row.kind;
        item.enumNames = row.enumNames;
        item.editable = row.editable && row.kind != vxRowKind::DateTime;
        item.bookkeeping = bookkeeping || !item.editable || label.startsWith(u"Unknown") ||
                           label == u"__vftbl";
        item.rows = {index};
        m_items.push_back(std::move(item));
    }
}

// The display name is the last String row inside the "Name" group, or the property group's own
// label when there is none. Only the "Data" group's rows become ordinary items. The Name group and
// every other child are listed under the name as bookkeeping, and a property without a Data group
// has only those.
void InspectorObject::addProperty(int property)
{
    const exchange::MaterialRow &group = m_rows.rows()[static_cast<std::size_t>(property)];
    QString name;
    int data = -1;
    std::vector<int> others;
    for (const int child : group.children) {
        const exchange::MaterialRow &row = m_rows.rows()[static_cast<std::size_t>(child)];
        const QString label = labelOf(row);
        if (label == u"Name" && row.kind == vxRowKind::Group) {
            for (const int value : row.children) {
                const exchange::MaterialRow &text = m_rows.rows()[static_cast<std::size_t>(value)];
                if (text.kind == vxRowKind::String) {
                    name = QString::fromStdString(exchange::latin1ToUtf8(
                        *static_cast<const std::string *>(text.member)));
                }
            }
        }
        if (label == u"Data" && row.kind == vxRowKind::Group) {
            data = child;
        } else {
            others.push_back(child);
        }
    }
    if (name.isEmpty()) {
        name = labelOf(group);
    }
    if (data >= 0) {
        const exchange::MaterialRow &dataRow = m_rows.rows()[static_cast<std::size_t>(data)];
        // Red, green and blue floats side by side are one colour.
        int channels[3] = {-1, -1, -1};
        std::vector<int> rest;
        for (const int child : dataRow.children) {
            const exchange::MaterialRow &row = m_rows.rows()[static_cast<std::size_t>(child)];
            const QString label = labelOf(row);
            const int channel = label == u"R" ? 0 : label == u"G" ? 1 : label == u"B" ? 2 : -1;
            if (channel >= 0 && row.kind == vxRowKind::Float && row.editable) {
                channels[channel] = child;
            } else {
                rest.push_back(child);
            }
        }
        // A colour is made only when all three of R, G and B are editable Float rows. It keeps
        // their rows in red, green, blue order; otherwise R, G and B stay separate items.
        if (channels[0] >= 0 && channels[1] >= 0 && channels[2] >= 0) {
            InspectorItem color;
            color.name = name;
            color.shape = InspectorItem::Shape::Color;
            color.kind = vxRowKind::Float;
            color.rows = {channels[0], channels[1], channels[2]};
            m_items.push_back(std::move(color));
            addRows(rest, name + u'/', InspectorItem::Section::Property, false);
        } else {
            addRows(dataRow.children, name + u'/', InspectorItem::Section::Property, false);
        }
    }
    // The property's name, type and version are the file's business.
    addRows(others, name + u'/', InspectorItem::Section::Property, true);
}

// Names are converted from Latin-1, then cut after the last underscore of the prefix shared by all
// non-empty names. For "eEShaderMaterialBlendMode_AlphaBlend" and "…_Additive" the shared prefix
// is "eEShaderMaterialBlendMode_A", whose last '_' is at index 25, so cut is 26 and the results
// are "AlphaBlend" and "Additive".
std::vector<QString> shortEnumNames(const std::vector<std::string> &names)
{
    std::vector<QString> full;
    full.reserve(names.size());
    for (const std::string &name : names) {
        full.push_back(QString::fromStdString(exchange::latin1ToUtf8(name)));
    }
    QString common;
    bool first = true;
    qsizetype shortest = 0;
    for (const QString &name : full) {
        if (name.isEmpty()) {
            continue;
        }
        if (first) {
            common = name;
            shortest = name.size();
            first = false;
            continue;
        }
        qsizetype same = 0;
        while (same < common.size() && same < name.size() && common[same] == name[same]) {
            ++same;
        }
        common.truncate(same);
        shortest = std::min(shortest, name.size());
    }
    // A name all prefix (a lone one) keeps its last part.
    if (common.size() >= shortest) {
        common.truncate(shortest - 1);
    }
    const qsizetype cut = common.lastIndexOf(u'_') + 1;
    std::vector<QString> result;
    result.reserve(full.size());
    for (const QString &name : full) {
        // A name no longer than the cut, an empty one for example, is kept whole.
        result.push_back(name.size() > cut ? name.mid(cut) : name);
    }
    return result;
}

bool parseColorText(const QString &text, float rgb[3])
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'#')) {
        bool ok = false;
        const uint value = trimmed.mid(1).toUInt(&ok, 16);
        // The size check requires exactly six hex digits after '#'. "#FF8000" then gives 1,
        // 128/255 and 0.
        if (!ok || trimmed.size() != 7) {
            return false;
        }
        rgb[0] = static_cast<float>((value >> 16) & 0xFF) / 255.0f;
        rgb[1] = static_cast<float>((value >> 8) & 0xFF) / 255.0f;
        rgb[2] = static_cast<float>(value & 0xFF) / 255.0f;
        return true;
    }
    const QStringList parts = trimmed.split(u',');
    if (parts.size() != 3) {
        return false;
    }
    // Each part is parsed in turn, so on a failure the earlier channels of rgb may already be
    // overwritten.
    for (int i = 0; i < 3; ++i) {
        std::string reason;
        if (!exchange::parseFloat(parts[i].trimmed().toStdString(), rgb[i], reason, true)) {
            return false;
        }
    }
    return true;
}

// This writes the comma form that parseColorText accepts, each channel formatted by
// exchange::floatText.
QString colorText(const float rgb[3])
{
    return QStringLiteral("%1, %2, %3")
        .arg(QString::fromStdString(exchange::floatText(rgb[0])),
             QString::fromStdString(exchange::floatText(rgb[1])),
             QString::fromStdString(exchange::floatText(rgb[2])));
}
