// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a DDS texture: the header is read, the level a thumbnail of some size
// would show is decoded, and the whole image too.
//
// Input: one byte choosing the thumbnail side (0 for the full image), then the file's
// bytes. A finding, besides a sanitizer report: a decode that succeeds with another size
// than the header and the side promise, fails without a reason, or gives up on a size
// within the limits that the header read did not refuse.

#include "DdsImage.h"
#include "ImageDecoder.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int side = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    assets::DdsHeader header;
    QString error;
    const bool readable = assets::DdsHeader::read(bytes, header, &error);
    if (!readable && error.isEmpty()) {
        std::abort();
    }
    if (readable && (header.width < 1 || header.height < 1 || header.width > assets::MaxImageSide ||
                     header.height > assets::MaxImageSide || header.mipCount < 1)) {
        std::abort();
    }

    const assets::DecodedImage decoded = assets::decodeDdsBytes(bytes, side);
    if (decoded.ok() != decoded.error.isEmpty()) {
        std::abort();
    }
    if (decoded.ok()) {
        if (!readable || decoded.info.size != QSize(header.width, header.height) ||
            decoded.info.mipCount != header.mipCount) {
            std::abort();
        }
        const int level = header.levelForSide(side);
        const int longest = std::max(header.levelWidth(level), header.levelHeight(level));
        const int shown = std::max(decoded.image.width(), decoded.image.height());
        if (shown != (side > 0 ? std::min(longest, side) : longest)) {
            std::abort();
        }
    } else if (readable && bytes.size() >= header.levelOffset(header.mipCount)) {
        // Everything the header declares is there: nothing may stop the decode.
        std::abort();
    }
    return 0;
}
