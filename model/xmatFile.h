// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldList.h"
#include "bCAccessorPropertyObject.h"

#include <cstdint>
#include <string>

namespace vxDummyClass {

// A whole material file: the 40-byte header, then the Header and Data objects.
class xmatFile : public WrittenClassBase
{
    VX_BLOCK_CLASS(xmatFile)
    template <class F> void fields(F &f)
    {
        // When describing, describeHeader prints the fixed header with computed values instead of
        // visiting it field by field.
        if constexpr (F::describing) {
            describeHeader(f.stream, f.indent);
        } else {
            f.fixedBytes("GEU32", "Revision", Revision, 4, ReadOnly);
            f.fixedBytes("GEU32", "DataRevision", DataRevision, 4, ReadOnly);
            // Offsets and sizes are shown as stored and written as computed.
            std::uint32_t offset = 40, headerSize = 0, dataOffset = 0, dataSize = 0;
            if constexpr (F::writing) {
                headerSize = Header.getWriteSize();
                dataSize = Data.getWriteSize();
                dataOffset = 40 + headerSize;
            }
            // Both operands of each conditional are std::uint32_t lvalues, so the result is an
            // lvalue: reading and showing bind F to the stored member, while writing binds it to
            // the computed local.
            constexpr bool stored = !F::writing;
            f.u32("GEU32", "PropertyObjectOffset", stored ? PropertyObjectOffset : offset,
                  ReadOnly);
            f.u32("GEU32", "PropertyObjectSize", stored ? PropertyObjectSize : headerSize,
                  ReadOnly);
            f.u32("GEU32", "ResourceDataOffset", stored ? ResourceDataOffset : dataOffset,
                  ReadOnly);
            f.u32("GEU32", "ResourceDataSize", stored ? ResourceDataSize : dataSize, ReadOnly);
            f.fileTime("SFFFileTime", "RawModificationTime", RawModificationTime, ReadOnly);
            f.fixedBytes("GEChar", "RawFileExtension[8]", RawFileExtension, 8, ReadOnly);
        }
        // The two property objects follow the fixed header, Header first, and both are editable.
        f.member("Header", Header, Editable);
        f.member("Data", Data, Editable);
    }

    // First, so the objects below go before their arena.
    ObjectArenaHandle objectArena;
    // Four raw bytes kept as a text; describeHeader also shows them as a little-endian number.
    std::string Revision;
    std::string DataRevision;
    std::uint32_t PropertyObjectOffset = 0;
    std::uint32_t PropertyObjectSize = 0;
    std::uint32_t ResourceDataOffset = 0;
    std::uint32_t ResourceDataSize = 0;
    std::uint64_t RawModificationTime = 0;
    // Eight bytes, possibly padded with NULs; describeHeader shows only the part before the first
    // one.
    std::string RawFileExtension;
    bCAccessorPropertyObject Header;
    bCAccessorPropertyObject Data;

private:
    void describeHeader(vxOutFileStream &stream, DescribeIndent indent);
};

} // namespace vxDummyClass
