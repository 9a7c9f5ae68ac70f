// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldList.h"
#include "ValueClasses.h"

namespace vxDummyClass {

// One named, typed property of a property object; its datum is made from the type name.
class bCAccessorProperty : public WrittenClassBase
{
    VX_BLOCK_CLASS(bCAccessorProperty)
    template <class F> void fields(F &f)
    {
        readOnlyString(f, "Name", Name);
        readOnlyString(f, "Type", Type);
        f.u16("GEU16", "Version", Version, ReadOnly);
        // The stored size only matters to an unknown type; it is always recomputed.
        std::uint32_t dataSize = 0;
        if constexpr (F::writing) {
            dataSize = Data ? Data->getWriteSize() : 0;
        }
        f.rawU32(dataSize);
        if constexpr (F::reading) {
            Data.reset(createClass(Type.Value, static_cast<std::int32_t>(dataSize)));
        }
        f.owned("Data", Data, Editable);
    }

    // First, so it fills the space the base leaves after its flags.
    std::uint16_t Version = 0;
    ReadOnlyString Name;
    ReadOnlyString Type;
    Owned<WrittenClassBase> Data;
};

namespace detail {
template <> struct EntryNests<bCAccessorProperty> : std::false_type
{
};
} // namespace detail

} // namespace vxDummyClass
