// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the inspector lists for one object (the material's property object or an element's):
// its rows as the model gives them (the same rows get and set read), named after the
// property or setting they show. A colour's red, green and blue become one item.

#include "MaterialRows.h"

#include <QString>

#include <memory>
#include <vector>

namespace vxDummyClass {
class WrittenClassBase;
}

struct InspectorItem
{
    enum class Section { Property, Setting };
    enum class Shape { Value, Color };

    QString name; // "SpecularIntensity", "TexCoord/VertexTexCoord"
    Section section = Section::Property;
    Shape shape = Shape::Value;
    vxRowKind kind = vxRowKind::Group;
    const std::vector<std::string> *enumNames = nullptr;
    bool editable = true;
    // Versions, reserved fields, sizes, counts, class names, tokens and layouts.
    bool bookkeeping = false;
    // Into the object's rows: one row, or red, green and blue for a colour.
    std::vector<int> rows;

    bool sameKindAs(const InspectorItem &other) const
    {
        return name == other.name && shape == other.shape && kind == other.kind &&
               enumNames == other.enumNames;
    }
};

class InspectorObject
{
public:
    // Throws what the model throws when the object cannot show its rows.
    explicit InspectorObject(vxDummyClass::WrittenClassBase &object);

    const exchange::MaterialRows &rows() const { return m_rows; }
    const std::vector<InspectorItem> &items() const { return m_items; }
    // The item named `name` of the same kind as `like`, or null.
    const InspectorItem *matching(const InspectorItem &like) const;

private:
    void addRows(std::span<const int> rows, const QString &prefix, InspectorItem::Section section,
                 bool bookkeeping);
    void addProperty(int property);

    exchange::MaterialRows m_rows;
    std::vector<InspectorItem> m_items;
};

// "AlphaBlend" for "eEShaderMaterialBlendMode_AlphaBlend": each name without what all of
// the enumeration's names begin with, up to an underscore.
std::vector<QString> shortEnumNames(const std::vector<std::string> &names);

// A colour typed as "#RRGGBB" or "r, g, b" (numbers as stored, 1 for full); false when it is
// neither.
bool parseColorText(const QString &text, float rgb[3]);
QString colorText(const float rgb[3]);
