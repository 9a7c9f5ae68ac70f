// SPDX-License-Identifier: GPL-3.0-or-later
#include "DdsImage.h"

#include "ImageDecoder.h"

#include <QCoreApplication>

#include <squish.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace assets {

namespace {

// Header flags and pixel format flags, as the format documents them.
constexpr std::uint32_t MipMapCountFlag = 0x20000;
constexpr std::uint32_t AlphaPixelsFlag = 0x1;
constexpr std::uint32_t AlphaOnlyFlag = 0x2;
constexpr std::uint32_t FourCcFlag = 0x4;
constexpr std::uint32_t RgbFlag = 0x40;
constexpr std::uint32_t LuminanceFlag = 0x20000;
constexpr std::uint32_t CubeMapCaps = 0x200;
constexpr std::uint32_t VolumeCaps = 0x200000;

// Packs four characters least significant byte first, the way u32At reads four bytes, so a code
// read from the file compares equal to fourCc of the same text.
constexpr std::uint32_t fourCc(const char (&text)[5])
{
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// Reads a little-endian 32-bit value whatever the host's byte order. It has no bounds check of its
// own; read() checks the buffer's size before each group of offsets.
std::uint32_t u32At(QByteArrayView bytes, qsizetype offset)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data()) + offset;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// "A8R8G8B8", "R5G6B5", "L8": the channels from the highest bits down.
QString maskFormatName(const DdsHeader &header)
{
    struct Channel
    {
        QChar letter;
        std::uint32_t mask;
    };
    std::vector<Channel> channels;
    const QChar red = header.luminance ? QLatin1Char('L') : QLatin1Char('R');
    for (const Channel &channel :
         {Channel{red, header.redMask}, Channel{QLatin1Char('G'), header.greenMask},
          Channel{QLatin1Char('B'), header.blueMask},
          Channel{QLatin1Char('A'), header.alphaMask}}) {
        // For luminance formats only L and A are named, whatever the green and blue masks hold.
        if (channel.mask != 0 && !(header.luminance && channel.letter != QLatin1Char('L') &&
                                   channel.letter != QLatin1Char('A'))) {
            channels.push_back(channel);
        }
    }
    // Channels are ordered by mask value so the highest bits come first: red 0xF800, green 0x07E0
    // and blue 0x001F in 16 bits give R5G6B5.
    std::sort(channels.begin(), channels.end(),
              [](const Channel &a, const Channel &b) { return a.mask > b.mask; });
    QString name;
    const std::uint32_t used =
        header.redMask | header.greenMask | header.blueMask | header.alphaMask;
    // Bits that no mask covers are named as a leading X: a 32-bit format with red 0xFF0000, green
    // 0xFF00, blue 0xFF and no alpha gives X8R8G8B8.
    const int unused = header.bitCount - std::popcount(used);
    if (unused > 0) {
        name += QLatin1Char('X') + QString::number(unused);
    }
    for (const Channel &channel : channels) {
        name += channel.letter + QString::number(std::popcount(channel.mask));
    }
    return name;
}

// One channel of a pixel scaled to 8 bits; 255 for a missing alpha, 0 for a missing colour.
std::uint8_t channelValue(std::uint32_t pixel, std::uint32_t mask, std::uint8_t missing)
{
    if (mask == 0) {
        return missing;
    }
    // The mask's lowest set bit gives the shift, and the mask shifted down gives the channel's
    // largest value; the value is then rescaled to 0..255 with rounding. Example: a five-bit red
    // of 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    return std::uint8_t((std::uint64_t(value) * 255 + maximum / 2) / maximum);
}

// BC4 and BC5 blocks are DXT5 alpha blocks; libsquish decodes those inside a DXT5 block
// (its own BC4/BC5 path gives colour blocks' output), so each is decoded in one.
void decodeAlphaBlocks(QImage &image, const std::uint8_t *blocks, int blockStride, int channel)
{
    const int width = image.width();
    const int height = image.height();
    // Sizes round up to whole 4 x 4 blocks, so a 6 x 6 image has 2 x 2 blocks.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    // Each 8-byte block is copied into the alpha half of a zeroed 16-byte DXT5 block. blockStride
    // is 8 for BC4 and 16 for BC5, whose red and green blocks alternate.
    std::vector<std::uint8_t> dxt5(std::size_t(blocksWide) * blocksHigh * 16, 0);
    for (int i = 0; i < blocksWide * blocksHigh; ++i) {
        std::memcpy(&dxt5[std::size_t(i) * 16], blocks + std::ptrdiff_t(i) * blockStride, 8);
    }
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    squish::DecompressImage(rgba.data(), width, height, dxt5.data(), squish::kDxt5);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Only the decoded alpha byte is kept. Channel -1 writes it as grey; channels 0 and 1
            // overwrite red or green and keep the pixel's other channels, so two passes build a
            // BC5 image.
            const std::uint8_t value = rgba[(std::size_t(y) * width + x) * 4 + 3];
            QRgb &pixel = line[x];
            if (channel < 0) {
                pixel = qRgb(value, value, value);
            } else if (channel == 0) {
                pixel = qRgb(value, qGreen(pixel), qBlue(pixel));
            } else {
                pixel = qRgb(qRed(pixel), value, qBlue(pixel));
            }
        }
    }
}

} // namespace

bool DdsHeader::read(QByteArrayView bytes, DdsHeader &header, QString *error)
{
    // Each failure writes its reason when an error string was given, and returns false.
    auto fail = [error](const QString &reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    // The header is reset first, so a read that fails leaves no fields from an earlier read.
    header = DdsHeader();
    if (bytes.size() < 4 || u32At(bytes, 0) != fourCc("DDS ")) {
        return fail(QCoreApplication::translate("assets", "not a DDS file"));
    }
    if (bytes.size() < MagicAndHeaderSize) {
        return fail(QCoreApplication::translate("assets", "DDS header cut short"));
    }
    // The header's two size fields must hold the fixed values the format gives them, or the
    // offsets read below would not line up.
    if (u32At(bytes, 4) != 124 || u32At(bytes, 76) != 32) {
        return fail(QCoreApplication::translate("assets", "damaged DDS header"));
    }
    const std::uint32_t flags = u32At(bytes, 8);
    const std::uint32_t height = u32At(bytes, 12);
    const std::uint32_t width = u32At(bytes, 16);
    const std::uint32_t mips = u32At(bytes, 28);
    const std::uint32_t formatFlags = u32At(bytes, 80);
    const std::uint32_t code = u32At(bytes, 84);
    const std::uint32_t caps2 = u32At(bytes, 112);
    if (width == 0 || height == 0) {
        return fail(QCoreApplication::translate("assets", "DDS image without pixels"));
    }
    // Sides and area are bounded before anything is allocated. The area is multiplied in 64 bits
    // so that two large sides cannot overflow.
    if (width > std::uint32_t(MaxImageSide) || height > std::uint32_t(MaxImageSide) ||
        qint64(width) * height > MaxImagePixels) {
        return fail(QCoreApplication::translate("assets", "image too large (%1 × %2; at most %3 × %3)")
                        .arg(width)
                        .arg(height)
                        .arg(MaxImageSide));
    }
    if (caps2 & VolumeCaps) {
        return fail(QCoreApplication::translate("assets", "volume textures are not shown"));
    }
    header.width = int(width);
    header.height = int(height);
    header.cubeMap = (caps2 & CubeMapCaps) != 0;
    // The chain can have no more levels than halving the larger side down to one allows: a
    // 1024-wide image gives bit_width 11. A count the flag does not vouch for, or a count of zero,
    // means one level; large counts are capped at 64 before the int conversion.
    const int fullChain = std::bit_width(std::max(width, height));
    header.mipCount = (flags & MipMapCountFlag) && mips > 0
                          ? std::min(int(std::min<std::uint32_t>(mips, 64)), fullChain)
                          : 1;
    header.dataOffset = MagicAndHeaderSize;

    if (formatFlags & FourCcFlag) {
        switch (code) {
        case fourCc("DXT1"):
            header.encoding = Encoding::Dxt1;
            header.formatName = QStringLiteral("DXT1");
            return true;
        case fourCc("DXT2"):
        case fourCc("DXT3"):
            header.encoding = Encoding::Dxt3;
            header.formatName = QStringLiteral("DXT3");
            return true;
        case fourCc("DXT4"):
        case fourCc("DXT5"):
            header.encoding = Encoding::Dxt5;
            header.formatName = QStringLiteral("DXT5");
            return true;
        case fourCc("ATI1"):
        case fourCc("BC4U"):
            header.encoding = Encoding::Bc4;
            header.formatName = QStringLiteral("BC4");
            return true;
        case fourCc("ATI2"):
        case fourCc("BC5U"):
            header.encoding = Encoding::Bc5;
            header.formatName = QStringLiteral("BC5");
            return true;
        // An extended header follows the basic one; its format code decides the encoding, and the
        // pixel data starts after it.
        case fourCc("DX10"):
            break;
        default:
            return fail(QCoreApplication::translate("assets", "DDS pixel format not read: %1")
                            .arg(QString::fromLatin1(QByteArray(bytes.data() + 84, 4).toHex())));
        }
        if (bytes.size() < LargestHeaderSize) {
            return fail(QCoreApplication::translate("assets", "DDS header cut short"));
        }
        header.dataOffset = LargestHeaderSize;
        const std::uint32_t dxgi = u32At(bytes, 128);
        const std::uint32_t dimension = u32At(bytes, 132);
        if (dimension == 4) {
            return fail(QCoreApplication::translate("assets", "volume textures are not shown"));
        }
        // A cube map may be flagged in either header.
        header.cubeMap = header.cubeMap || (u32At(bytes, 136) & 0x4);
        switch (dxgi) {
        case 71: // BC1
        case 72:
            header.encoding = Encoding::Dxt1;
            header.formatName = QStringLiteral("BC1 (DXT1)");
            return true;
        case 74: // BC2
        case 75:
            header.encoding = Encoding::Dxt3;
            header.formatName = QStringLiteral("BC2 (DXT3)");
            return true;
        case 77: // BC3
        case 78:
            header.encoding = Encoding::Dxt5;
            header.formatName = QStringLiteral("BC3 (DXT5)");
            return true;
        case 80: // BC4
            header.encoding = Encoding::Bc4;
            header.formatName = QStringLiteral("BC4");
            return true;
        case 83: // BC5
            header.encoding = Encoding::Bc5;
            header.formatName = QStringLiteral("BC5");
            return true;
        // Uncompressed formats reuse the mask path. R8G8B8A8 stores red in the first byte, which
        // the little-endian pixel read in decodeLevel puts in the lowest bits.
        case 28: // R8G8B8A8
        case 29:
            header.bitCount = 32;
            header.redMask = 0xFF;
            header.greenMask = 0xFF00;
            header.blueMask = 0xFF0000;
            header.alphaMask = 0xFF000000;
            header.formatName = QStringLiteral("R8G8B8A8");
            return true;
        case 87: // B8G8R8A8
        case 91:
        case 88: // B8G8R8X8
        case 93:
            header.bitCount = 32;
            header.redMask = 0xFF0000;
            header.greenMask = 0xFF00;
            header.blueMask = 0xFF;
            header.alphaMask = (dxgi == 87 || dxgi == 91) ? 0xFF000000 : 0;
            header.formatName =
                header.alphaMask ? QStringLiteral("B8G8R8A8") : QStringLiteral("B8G8R8X8");
            return true;
        case 61: // R8
            header.bitCount = 8;
            header.redMask = 0xFF;
            // A single red channel is shown as grey through the luminance flag.
            header.luminance = true;
            header.formatName = QStringLiteral("R8");
            return true;
        case 65: // A8
            header.bitCount = 8;
            header.alphaMask = 0xFF;
            header.formatName = QStringLiteral("A8");
            return true;
        default:
            return fail(QCoreApplication::translate("assets", "DDS pixel format not read: DXGI format %1").arg(dxgi));
        }
    }

    // Without a four-character code, the pixel format must declare colour, luminance or alpha-only
    // data in whole bytes of 8 to 32 bits.
    const std::uint32_t bitCount = u32At(bytes, 88);
    if (!(formatFlags & (RgbFlag | LuminanceFlag | AlphaOnlyFlag)) ||
        (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)) {
        return fail(QCoreApplication::translate("assets", "DDS pixel format not read"));
    }
    header.bitCount = int(bitCount);
    header.luminance = (formatFlags & LuminanceFlag) != 0;
    // Masks are clipped to the pixel's bits. 32 is handled apart because shifting 1u by 32 is
    // undefined; for 16 bits the limit is 0xFFFF.
    const std::uint32_t within = bitCount == 32 ? 0xFFFFFFFFu : ((1u << bitCount) - 1);
    header.redMask = (formatFlags & (RgbFlag | LuminanceFlag)) ? u32At(bytes, 92) & within : 0;
    header.greenMask = (formatFlags & RgbFlag) ? u32At(bytes, 96) & within : 0;
    header.blueMask = (formatFlags & RgbFlag) ? u32At(bytes, 100) & within : 0;
    header.alphaMask =
        (formatFlags & (AlphaPixelsFlag | AlphaOnlyFlag)) ? u32At(bytes, 104) & within : 0;
    // A format whose masks are all empty would decode to nothing, so it is refused.
    if ((header.redMask | header.greenMask | header.blueMask | header.alphaMask) == 0) {
        return fail(QCoreApplication::translate("assets", "DDS pixel format not read"));
    }
    header.encoding = Encoding::Masks;
    header.formatName = maskFormatName(header);
    return true;
}

// Block formats store each 4 x 4 tile in 8 or 16 bytes, rounding each side up: a 256 x 256 DXT1
// level takes 64 * 64 * 8 = 32768 bytes. Mask formats pack rows to whole bytes without further
// padding.
qint64 DdsHeader::levelSize(int level) const
{
    const qint64 w = levelWidth(level);
    const qint64 h = levelHeight(level);
    switch (encoding) {
    case Encoding::Dxt1:
    case Encoding::Bc4:
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case Encoding::Dxt3:
    case Encoding::Dxt5:
    case Encoding::Bc5:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case Encoding::Masks:
        return (w * bitCount + 7) / 8 * h;
    }
    return 0;
}

// Levels are stored one after another from dataOffset, so level n starts after the sizes of levels
// 0 to n - 1 added together.
qint64 DdsHeader::levelOffset(int level) const
{
    qint64 offset = dataOffset;
    for (int i = 0; i < level; ++i) {
        offset += levelSize(i);
    }
    return offset;
}

// Steps down the chain while the next level's larger side still reaches side, so the result is the
// smallest stored level not below the requested size. A side of zero or less, or a single level,
// gives level 0.
int DdsHeader::levelForSide(int side) const
{
    if (side <= 0) {
        return 0;
    }
    int level = 0;
    while (level + 1 < mipCount &&
           std::max(levelWidth(level + 1), levelHeight(level + 1)) >= side) {
        ++level;
    }
    return level;
}

QImage DdsHeader::decodeLevel(int level, QByteArrayView data, QString *error) const
{
    // data is read from its first byte as the level's bytes and must hold at least
    // levelSize(level) of them.
    if (level < 0 || level >= mipCount || data.size() < levelSize(level)) {
        if (error) {
            *error = QCoreApplication::translate("assets", "DDS file cut short");
        }
        return QImage();
    }
    const int w = levelWidth(level);
    const int h = levelHeight(level);
    QImage image(w, h, QImage::Format_ARGB32);
    // A null image here means the allocation failed.
    if (image.isNull()) {
        if (error) {
            *error = QCoreApplication::translate("assets", "not enough memory for the image");
        }
        return QImage();
    }
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.data());
    switch (encoding) {
    case Encoding::Dxt1:
    case Encoding::Dxt3:
    case Encoding::Dxt5: {
        const int flags = encoding == Encoding::Dxt1   ? squish::kDxt1
                          : encoding == Encoding::Dxt3 ? squish::kDxt3
                                                       : squish::kDxt5;
        // libsquish decodes to RGBA bytes, which are repacked into QImage's ARGB words row by row.
        std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
        squish::DecompressImage(rgba.data(), w, h, bytes, flags);
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const std::uint8_t *source = &rgba[std::size_t(y) * w * 4];
            for (int x = 0; x < w; ++x, source += 4) {
                line[x] = qRgba(source[0], source[1], source[2], source[3]);
            }
        }
        break;
    }
    case Encoding::Bc4:
        decodeAlphaBlocks(image, bytes, 8, -1);
        break;
    case Encoding::Bc5:
        // BC5 fills blue with zero. The two passes then write red from the first block of each
        // pair and green from the second, eight bytes later.
        image.fill(qRgb(0, 0, 0));
        decodeAlphaBlocks(image, bytes, 16, 0);
        decodeAlphaBlocks(image, bytes + 8, 16, 1);
        break;
    case Encoding::Masks: {
        // Pixels of 1 to 4 bytes are assembled least significant byte first. Luminance copies its
        // one channel into green and blue, and a missing alpha mask reads as opaque.
        const int pixelBytes = bitCount / 8;
        const qsizetype pitch = (qsizetype(w) * bitCount + 7) / 8;
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const std::uint8_t *source = bytes + pitch * y;
            for (int x = 0; x < w; ++x, source += pixelBytes) {
                std::uint32_t pixel = 0;
                for (int b = 0; b < pixelBytes; ++b) {
                    pixel |= std::uint32_t(source[b]) << (8 * b);
                }
                const std::uint8_t r = channelValue(pixel, redMask, 0);
                const std::uint8_t g = luminance ? r : channelValue(pixel, greenMask, 0);
                const std::uint8_t b = luminance ? r : channelValue(pixel, blueMask, 0);
                line[x] = qRgba(r, g, b, channelValue(pixel, alphaMask, 255));
            }
        }
        break;
    }
    }
    return image;
}

// Instead of decoding a whole large level, this decodes only every step-th block (or pixel, for
// mask formats), with step chosen so the result keeps about side units along its larger side.
QImage DdsHeader::decodeLevelSampled(int level, QByteArrayView data, int side, QString *error) const
{
    if (level < 0 || level >= mipCount || data.size() < levelSize(level) || side <= 0) {
        return decodeLevel(level, data, error);
    }
    const bool blocks = encoding != Encoding::Masks;
    const int unit = blocks ? 4 : 1;
    const int across = (levelWidth(level) + unit - 1) / unit;
    const int down = (levelHeight(level) + unit - 1) / unit;
    // Example: a 2048 x 2048 DXT5 level is 512 blocks across. For side 256, step is 2, so 256 x
    // 256 blocks, a 1024 x 1024 image, are decoded and then scaled down to 256 x 256.
    const int step = std::max(1, std::max(across, down) / side);
    if (step == 1) {
        return decodeLevel(level, data, error);
    }
    // The chosen blocks side by side make a small image of the same format.
    const int sampledAcross = (across + step - 1) / step;
    const int sampledDown = (down + step - 1) / step;
    // The copy describes one level sized in whole units, so the picked bytes are exactly what its
    // decodeLevel(0) expects.
    DdsHeader sampled = *this;
    sampled.width = sampledAcross * unit;
    sampled.height = sampledDown * unit;
    sampled.mipCount = 1;
    const qsizetype unitBytes = encoding == Encoding::Masks ? bitCount / 8
                                : encoding == Encoding::Dxt1 || encoding == Encoding::Bc4 ? 8
                                                                                          : 16;
    QByteArray picked;
    picked.reserve(qsizetype(sampledAcross) * sampledDown * unitBytes);
    // Block rows are whole blocks wide; mask rows use the same byte-packed pitch as decodeLevel.
    const qsizetype rowBytes =
        blocks ? qsizetype(across) * unitBytes : (qsizetype(levelWidth(level)) * bitCount + 7) / 8;
    for (int y = 0; y < down; y += step) {
        for (int x = 0; x < across; x += step) {
            picked.append(data.data() + qsizetype(y) * rowBytes + qsizetype(x) * unitBytes,
                          unitBytes);
        }
    }
    QImage image = sampled.decodeLevel(0, picked, error);
    // Mask formats already have one pixel per sample and are returned as they are.
    if (image.isNull() || !blocks) {
        return image;
    }
    // Each 4 x 4 block stands for its whole neighbourhood: one pixel of its mean colour.
    return image.scaled(sampledAcross, sampledDown, Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

} // namespace assets
