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
        f.member("Name", Name, ReadOnly);
        f.member("Type", Type, ReadOnly);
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

    bCString Name;
    bCString Type;
    std::uint16_t Version = 0;
    Owned<WrittenClassBase> Data;
};

} // namespace vxDummyClass
