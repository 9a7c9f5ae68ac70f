// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <cstdint>

namespace assets {

// A DDS texture's header, read by us (it is 128 bytes, plus 20 for the DX10 extension):
// its size, pixel format, mip chain and where each level's bytes lie. The first face of a
// cube map and the first slice of an array are what is shown.
struct DdsHeader
{
    enum class Encoding {
        Dxt1,
        Dxt3,
        Dxt5,
        Bc4,
        Bc5,
        Masks, // uncompressed pixels described by bit masks
    };

    // The bytes before the first level: the magic, the header and any DX10 extension.
    static constexpr qsizetype MagicAndHeaderSize = 4 + 124;
    static constexpr qsizetype LargestHeaderSize = MagicAndHeaderSize + 20;

    int width = 0;
    int height = 0;
    int mipCount = 1;
    Encoding encoding = Encoding::Masks;
    QString formatName; // "DXT5", "BC4", "A8R8G8B8", ...
    qint64 dataOffset = 0;
    bool cubeMap = false;
    // Masks: the bits per pixel and the channel masks (zero for a missing channel).
    int bitCount = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    bool luminance = false; // the red mask stands for grey

    // Reads the header from the first bytes of a file (at least LargestHeaderSize of them
    // when the file has that many). False and the reason for anything not a DDS file we
    // read, or a size beyond the decoder's limits.
    static bool read(QByteArrayView bytes, DdsHeader &header, QString *error);

    int levelWidth(int level) const { return std::max(1, width >> level); }
    int levelHeight(int level) const { return std::max(1, height >> level); }
    qint64 levelSize(int level) const;
    qint64 levelOffset(int level) const;
    // The smallest level still at least `side` pixels on its longer side (0 for none asked).
    int levelForSide(int side) const;

    // Decodes one level from its bytes (levelSize(level) of them); a null image and the
    // reason when they are too few.
    QImage decodeLevel(int level, QByteArrayView data, QString *error) const;
    // The level at about `side` pixels on its longer side, made from every so many of its
    // blocks (pixels for uncompressed ones) only, each block averaged to one pixel: a
    // thumbnail of a large texture without smaller levels, at a small part of the cost.
    QImage decodeLevelSampled(int level, QByteArrayView data, int side, QString *error) const;
};

} // namespace assets
