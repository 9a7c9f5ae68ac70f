// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextureMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <squish.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace texgen {

namespace {

// Pairs each DDS format with the lowercase name used for it on the command line and in lists; the
// table's order is the order ddsFormatNames returns, and lookups stop at the first match.
struct FormatName
{
    DdsFormat format;
    const char *name;
};
constexpr FormatName FormatNames[] = {
    {DdsFormat::Dxt1, "dxt1"},
    {DdsFormat::Dxt3, "dxt3"},
    {DdsFormat::Dxt5, "dxt5"},
    {DdsFormat::Bc4, "bc4"},
    {DdsFormat::Bc5, "bc5"},
    {DdsFormat::A8R8G8B8, "a8r8g8b8"},
    {DdsFormat::X8R8G8B8, "x8r8g8b8"},
    {DdsFormat::R5G6B5, "r5g6b5"},
    {DdsFormat::L8, "l8"},
    {DdsFormat::Dx10Bc5, "dx10-bc5"},
};

// Appends the value least significant byte first, as the DDS header fields are stored; for example
// 124 becomes the bytes 7C 00 00 00.
void putU32(QByteArray &bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
}

// Packs the first character into the lowest byte, so that putU32 writes the four characters back
// in their written order; the text must have at least four characters.
std::uint32_t fourCc(const char *text)
{
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// Copies row by row because a QImage row may be padded past width * 4 bytes; the result is tightly
// packed R, G, B, A bytes, width * height * 4 in all, as squish expects.
std::vector<std::uint8_t> rgbaOf(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> pixels(std::size_t(rgba.width()) * rgba.height() * 4);
    for (int y = 0; y < rgba.height(); ++y) {
        std::memcpy(&pixels[std::size_t(y) * rgba.width() * 4], rgba.constScanLine(y),
                    std::size_t(rgba.width()) * 4);
    }
    return pixels;
}

// BC4 and BC5 blocks are DXT5 alpha blocks: compress the channel as alpha and keep those.
QByteArray alphaBlocks(const QImage &image, int channel)
{
    std::vector<std::uint8_t> pixels = rgbaOf(image);
    // Overwrites each pixel's alpha with the chosen channel (0 red, 1 green), so that the DXT5
    // alpha block encodes that channel.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i + 3] = pixels[i + std::size_t(channel)];
    }
    // Each DXT5 block is 16 bytes, an 8-byte alpha block followed by an 8-byte colour block; the
    // loop below keeps only the first 8 of each.
    const int size = squish::GetStorageRequirements(image.width(), image.height(), squish::kDxt5);
    std::vector<std::uint8_t> dxt5(static_cast<std::size_t>(size));
    squish::CompressImage(pixels.data(), image.width(), image.height(), dxt5.data(), squish::kDxt5);
    QByteArray blocks;
    for (std::size_t i = 0; i < dxt5.size(); i += 16) {
        blocks.append(reinterpret_cast<const char *>(&dxt5[i]), 8);
    }
    return blocks;
}

// Returns one level's data in the given format, blocks or pixels in row order from the top;
// ddsBytes calls it once per level.
QByteArray levelBytes(const QImage &image, DdsFormat format)
{
    switch (format) {
    case DdsFormat::Dxt1:
    case DdsFormat::Dxt3:
    case DdsFormat::Dxt5: {
        const int flags = format == DdsFormat::Dxt1   ? squish::kDxt1
                          : format == DdsFormat::Dxt3 ? squish::kDxt3
                                                      : squish::kDxt5;
        const std::vector<std::uint8_t> pixels = rgbaOf(image);
        QByteArray blocks(squish::GetStorageRequirements(image.width(), image.height(), flags), 0);
        // The range-fit option trades some colour quality for a faster fit.
        squish::CompressImage(pixels.data(), image.width(), image.height(), blocks.data(),
                              flags | squish::kColourRangeFit);
        return blocks;
    }
    case DdsFormat::Bc4:
        return alphaBlocks(image, 0);
    case DdsFormat::Bc5:
    case DdsFormat::Dx10Bc5: {
        // BC5 stores, for each 4x4 block, the red channel's 8 bytes followed by the green
        // channel's 8; both arrays come from the same image and so have the same length.
        const QByteArray red = alphaBlocks(image, 0);
        const QByteArray green = alphaBlocks(image, 1);
        QByteArray blocks;
        for (qsizetype i = 0; i < red.size(); i += 8) {
            blocks.append(red.mid(i, 8));
            blocks.append(green.mid(i, 8));
        }
        return blocks;
    }
    case DdsFormat::A8R8G8B8:
    case DdsFormat::X8R8G8B8:
    case DdsFormat::R5G6B5:
    case DdsFormat::L8: {
        // ARGB32 lets every pixel be read as one QRgb whatever the source format.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QByteArray bytes;
        for (int y = 0; y < argb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = line[x];
                if (format == DdsFormat::L8) {
                    bytes.append(char(qGray(p)));
                } else if (format == DdsFormat::R5G6B5) {
                    // Keeps the top 5, 6 and 5 bits; for example pure red 255 gives 31 << 11 =
                    // 0xF800, stored low byte first as 00 F8.
                    const std::uint16_t v = std::uint16_t((qRed(p) >> 3) << 11 |
                                                          (qGreen(p) >> 2) << 5 | (qBlue(p) >> 3));
                    bytes.append(char(v & 0xFF));
                    bytes.append(char(v >> 8));
                } else {
                    // X8R8G8B8 writes zero in the unused top byte instead of the pixel's alpha.
                    const std::uint32_t alpha = format == DdsFormat::A8R8G8B8 ? qAlpha(p) : 0;
                    putU32(bytes, alpha << 24 | std::uint32_t(qRed(p)) << 16 |
                                      std::uint32_t(qGreen(p)) << 8 | std::uint32_t(qBlue(p)));
                }
            }
        }
        return bytes;
    }
    }
    // Reached only for a value outside the cases above, giving an empty level.
    return QByteArray();
}

} // namespace

QStringList ddsFormatNames()
{
    QStringList names;
    for (const FormatName &entry : FormatNames) {
        names.append(QString::fromLatin1(entry.name));
    }
    return names;
}

// Matches case-insensitively, so "DXT5" finds the dxt5 entry; on no match it returns false and
// leaves format as it was.
bool ddsFormatByName(const QString &name, DdsFormat &format)
{
    for (const FormatName &entry : FormatNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            format = entry.format;
            return true;
        }
    }
    return false;
}

// Builds a picture where red ramps left to right, green top to bottom, blue forms an 8-pixel
// checkerboard and alpha falls from 255 at the centre to 0 toward the corners; a side of 1 gets
// full red or green.
QImage testPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int red = width > 1 ? x * 255 / (width - 1) : 255;
            const int green = height > 1 ? y * 255 / (height - 1) : 255;
            const int blue = ((x / 8 + y / 8) % 2) ? 255 : 0;
            const int dx = 2 * x - width;
            const int dy = 2 * y - height;
            // At the centre dx and dy are about 0, giving alpha 255; at a corner dx*dx + dy*dy
            // equals width*width + height*height, the doubled ratio is 2, clamped to 1, giving
            // alpha 0.
            const double distance =
                std::min(1.0, (dx * dx + dy * dy) / double(width * width + height * height) * 2);
            line[x] = qRgba(red, green, blue, int(255 * (1 - distance)));
        }
    }
    return image;
}

QByteArray ddsBytes(const QImage &image, DdsFormat format, bool mips)
{
    // Counts one level per halving of the longer side down to 1; a 256x128 image halves 8 times,
    // so levels is 9.
    int levels = 1;
    if (mips) {
        for (int side = std::max(image.width(), image.height()); side > 1; side /= 2) {
            ++levels;
        }
    }
    // Compressed formats set only a four-character code and keep the bit count and masks zero;
    // uncompressed ones set the bit count and masks instead.
    std::uint32_t formatFlags = 0;
    std::uint32_t code = 0;
    std::uint32_t bitCount = 0;
    std::array<std::uint32_t, 4> masks = {0, 0, 0, 0};
    switch (format) {
    case DdsFormat::Dxt1:
        formatFlags = 0x4;
        code = fourCc("DXT1");
        break;
    case DdsFormat::Dxt3:
        formatFlags = 0x4;
        code = fourCc("DXT3");
        break;
    case DdsFormat::Dxt5:
        formatFlags = 0x4;
        code = fourCc("DXT5");
        break;
    case DdsFormat::Bc4:
        formatFlags = 0x4;
        code = fourCc("ATI1");
        break;
    case DdsFormat::Bc5:
        formatFlags = 0x4;
        code = fourCc("ATI2");
        break;
    case DdsFormat::Dx10Bc5:
        formatFlags = 0x4;
        code = fourCc("DX10");
        break;
    case DdsFormat::A8R8G8B8:
        formatFlags = 0x41;
        bitCount = 32;
        masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        break;
    case DdsFormat::X8R8G8B8:
        formatFlags = 0x40;
        bitCount = 32;
        masks = {0xFF0000, 0xFF00, 0xFF, 0};
        break;
    case DdsFormat::R5G6B5:
        formatFlags = 0x40;
        bitCount = 16;
        masks = {0xF800, 0x7E0, 0x1F, 0};
        break;
    case DdsFormat::L8:
        formatFlags = 0x20000;
        bitCount = 8;
        masks = {0xFF, 0, 0, 0};
        break;
    }
    // Writes the magic, the header size of 124, then the flags, height, width, two zero fields,
    // the level count and eleven zero fields.
    QByteArray bytes("DDS ");
    putU32(bytes, 124);
    putU32(bytes, 0x1007 | (mips ? 0x20000 : 0)); // caps, height, width, pixel format
    putU32(bytes, std::uint32_t(image.height()));
    putU32(bytes, std::uint32_t(image.width()));
    putU32(bytes, 0);
    putU32(bytes, 0);
    putU32(bytes, std::uint32_t(levels));
    for (int i = 0; i < 11; ++i) {
        putU32(bytes, 0);
    }
    // The pixel format block is 32 bytes: its size, flags, code, bit count and four masks.
    putU32(bytes, 32);
    putU32(bytes, formatFlags);
    putU32(bytes, code);
    putU32(bytes, bitCount);
    for (std::uint32_t mask : masks) {
        putU32(bytes, mask);
    }
    putU32(bytes, 0x1000 | (mips ? 0x400008 : 0));
    for (int i = 0; i < 4; ++i) {
        putU32(bytes, 0);
    }
    // Only the DX10 code is followed by this extra header, placed between the main header and the
    // data.
    if (format == DdsFormat::Dx10Bc5) {
        putU32(bytes, 83); // BC5
        putU32(bytes, 3);  // a 2D texture
        putU32(bytes, 0);
        putU32(bytes, 1);
        putU32(bytes, 0);
    }
    // Each level halves both sides, rounding down but never below 1; the 256x128 example goes
    // 128x64, 64x32 and so on to 2x1 and then 1x1, nine levels in all.
    QImage level = image;
    for (int i = 0; i < levels; ++i) {
        bytes.append(levelBytes(level, format));
        level = level.scaled(std::max(1, level.width() / 2), std::max(1, level.height() / 2),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return bytes;
}

// Builds an 18-byte header with width and height as little-endian 16-bit values, then four bytes
// per pixel in blue, green, red, alpha order.
QByteArray tgaBytes(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes(18, 0);
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = char(argb.width() & 0xFF);
    bytes[13] = char(argb.width() >> 8);
    bytes[14] = char(argb.height() & 0xFF);
    bytes[15] = char(argb.height() >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // eight alpha bits, first row at the top
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            bytes.append(char(qBlue(line[x])));
            bytes.append(char(qGreen(line[x])));
            bytes.append(char(qRed(line[x])));
            bytes.append(char(qAlpha(line[x])));
        }
    }
    return bytes;
}

// Chooses the writer by the path's lowercase suffix after making the containing folder; error must
// point to a string, since every failure writes to it.
bool writeTexture(const QImage &image, const QString &path, DdsFormat format, bool mips,
                  QString *error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    // Qt reads TGA but does not write it.
    if (suffix == QLatin1String("dds") || suffix == QLatin1String("tga")) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was.
        QSaveFile file(path);
        const QByteArray bytes =
            suffix == QLatin1String("tga") ? tgaBytes(image) : ddsBytes(image, format, mips);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
            *error = file.errorString();
            return false;
        }
        return true;
    }
    // Any other suffix is handed to QImageWriter as the format name; format and mips play no part
    // on this path.
    QImageWriter writer(path, suffix.toLatin1());
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

} // namespace texgen
