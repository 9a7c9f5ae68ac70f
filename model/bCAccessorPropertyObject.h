// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldList.h"
#include "ValueClasses.h"
#include "bCAccessorProperty.h"

#include <algorithm>
#include <vector>

namespace vxDummyClass {

// A serialized engine object: class name, property list and the class's own data.
class bCAccessorPropertyObject : public WrittenClassBase
{
    VX_BLOCK_CLASS(bCAccessorPropertyObject)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.boolean("GEBool", "HasPropertyObject", HasPropertyObject, ReadOnly);
        if (!HasPropertyObject) {
            return;
        }
        f.u16("GEU16", "Reserved1", Reserved1, ReadOnly);
        f.boolean("GEBool", "Reserved2", Reserved2, ReadOnly);
        readOnlyString(f, "ClassName", ClassName);
        f.u16("GEU16", "Reserved3", Reserved3, ReadOnly);
        f.boolean("GEBool", "Reserved4", Reserved4, ReadOnly);
        f.u16("GEU16", "ClassVersion", ClassVersion, ReadOnly);
        f.u16("GEU16", "Reserved5", Reserved5, ReadOnly);
        // Shown as stored; written as the bytes that follow it.
        if constexpr (F::writing) {
            const std::uint32_t classNameSize =
                2 +
                static_cast<std::uint32_t>(std::min<std::size_t>(ClassName.Value.size(), 0xFFFF));
            std::uint32_t dataSize = getWriteSize() - classNameSize - 17;
            f.u32("GEU32", "DataSize", dataSize, ReadOnly);
        } else {
            f.u32("GEU32", "DataSize", DataSize, ReadOnly);
        }
        f.block("<unknown type> Data", [&] {
            f.block("<unknown type> PropertyData", [&] {
                f.u16("GEU16", "Version", PropertyData.Version, ReadOnly);
                f.u32("GEU32", "Count", Count, ReadOnly);
                f.list(ListText{"bCAccessorProperty <Properties>[", true, "<Properties>[",
                                "Properties"},
                       Properties, Count);
            });
            if constexpr (F::reading) {
                ClassData.reset(createClass(ClassName.Value, NoSize));
            }
            f.owned("ClassData", ClassData, Editable);
        });
    }

    std::uint16_t Version = 0;
    bool HasPropertyObject = false;
    std::uint16_t Reserved1 = 0;
    bool Reserved2 = false;
    ReadOnlyString ClassName;
    std::uint16_t Reserved3 = 0;
    bool Reserved4 = false;
    std::uint16_t ClassVersion = 0;
    std::uint16_t Reserved5 = 0;
    std::uint32_t DataSize = 0;
    struct
    {
        std::uint16_t Version = 0;
    } PropertyData;
    std::uint32_t Count = 0;
    // Each property on its own, so one added or removed leaves the others where they are.
    std::vector<Owned<bCAccessorProperty>> Properties;
    Owned<WrittenClassBase> ClassData;
    // The file writes the size of a whole object before it and of each object inside it.
    WriteSizeMemo writeSizeMemo;
};

} // namespace vxDummyClass
