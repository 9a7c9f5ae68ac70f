// SPDX-License-Identifier: GPL-3.0-or-later
#include "xmatFile.h"

namespace vxDummyClass {

namespace {
// The four bytes as the little-endian number they also are.
std::int32_t revisionNumber(const std::string &bytes)
{
    // Byte i fills bits 8i to 8i+7, so bytes 01 02 00 00 give 513. A shorter text leaves the high
    // bytes zero, and a set top bit makes the result negative.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) {
        value |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}
} // namespace

void xmatFile::describeHeader(vxOutFileStream &stream, DescribeIndent indent)
{
    stream << indent << "GEU32 Revision // " << revisionNumber(Revision) << " (\"" << Revision
           << "\")" << newline;
    stream << indent << "GEU32 DataRevision // " << revisionNumber(DataRevision) << " (\""
           << DataRevision << "\")" << newline;
    const std::uint32_t headerSize = Header.getWriteSize();
    // The shown offsets are the ones a write would produce, not the stored ones: a Header of 100
    // bytes puts the resource data at 140.
    stream << indent << "GEU32 PropertyObjectOffset // " << 40 << newline;
    stream << indent << "GEU32 ResourceDataOffset // " << 40 + headerSize << newline;
    stream << indent << "GEU32 ResourceDataSize // " << Data.getWriteSize() << newline;
    stream << indent << "SFFFileTime RawModificationTime // "
           << detail::fileTimeText(RawModificationTime) << newline;
    // The text is cut at the first NUL; with none, find returns npos and substr keeps the whole
    // text.
    stream << indent << "GEChar RawFileExtension[8] // \""
           << RawFileExtension.substr(0, RawFileExtension.find('\0')) << "\"" << newline;
}

} // namespace vxDummyClass
