// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldList.h"

#include <concepts>
#include <cstdint>
#include <string>

namespace vxDummyClass {

class EnumValue;
// The drop-down row of an enumeration value, or an integer row when its type is unknown
// or the value is out of range.
void addEnumProperty(vxRowTarget rows, EnumValue &value, const std::string &name, bool editable);

// One enumerated value; its className is the enumeration type name.
class EnumValue : public WrittenClassBase
{
    VX_WRITTEN_CLASS(EnumValue)
    explicit EnumValue(ClassName typeName)
    {
        className = typeName;
        singleLine = true;
    }
    // A type name held elsewhere is kept once (literals take the form above).
    template <class Text>
    requires std::same_as<Text, std::string>
    explicit EnumValue(const Text &typeName) : EnumValue(internClassName(typeName)) {}
    template <class F> void fields(F &f)
    {
        if constexpr (F::describing) {
            f.stream << Value << " = " << valueName();
        } else if constexpr (F::rowing) {
            addEnumProperty(f.target, *this, "Value", Editable);
        } else {
            f.u32("GEU32", "Value", Value, Editable);
        }
    }
    // Shown as one drop-down row under the owner's member name.
    bool assignAsRow(vxRowTarget rows, const std::string &name);
    // The value as drop-downs and graphs show it: its name, or its number where it has none.
    std::string valueText() const;
    // The value's name, or "<unknown representation>" as descriptions put it.
    const char *valueName() const;

    std::uint32_t Value = 0;
};

} // namespace vxDummyClass

// The pointer form (declared in FieldList.h): acts on the EnumValue the member holds now.
void addEnumProperty(vxRowTarget rows, vxDummyClass::WrittenClassBase *const *member,
                     const std::string &name, bool editable);
