// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageDecoder.h"

#include "DdsImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace assets {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("assets", text);
}

QImage scaledToSide(const QImage &image, int side)
{
    if (side <= 0 || (image.width() <= side && image.height() <= side)) {
        return image;
    }
    // A thin image keeps at least one pixel across.
    const QSize target =
        image.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A level much larger than asked for (a texture without smaller levels) is thumbnailed from
// a sample of its blocks; decoding it whole would cost a hundred times as much.
QImage sampledOrWhole(const DdsHeader &header, int level, QByteArrayView data, int side,
                      QString *error)
{
    const int longest = std::max(header.levelWidth(level), header.levelHeight(level));
    if (side > 0 && longest > 2 * side) {
        return header.decodeLevelSampled(level, data, side, error);
    }
    return header.decodeLevel(level, data, error);
}

DecodedImage decodeDdsFile(QFile &file, int side)
{
    DecodedImage result;
    const QByteArray head = file.read(DdsHeader::LargestHeaderSize);
    DdsHeader header;
    if (!DdsHeader::read(head, header, &result.error)) {
        return result;
    }
    result.info.size = QSize(header.width, header.height);
    result.info.format = header.formatName;
    result.info.mipCount = header.mipCount;
    const int level = header.levelForSide(side);
    const qint64 offset = header.levelOffset(level);
    const qint64 size = header.levelSize(level);
    // The size is checked before any buffer is made: a header may promise any amount. A
    // file without all the levels it declares is damaged, whichever level is shown.
    if (file.size() < header.levelOffset(header.mipCount) || !file.seek(offset)) {
        result.error = tr("DDS file cut short");
        return result;
    }
    const QByteArray data = file.read(size);
    if (data.size() != size) {
        result.error = file.errorString().isEmpty() ? tr("DDS file cut short") : file.errorString();
        return result;
    }
    result.image = scaledToSide(sampledOrWhole(header, level, data, side, &result.error), side);
    return result;
}

} // namespace

QStringList imageFileSuffixes()
{
    return {QStringLiteral("dds"),  QStringLiteral("png"),  QStringLiteral("jpg"),
            QStringLiteral("jpeg"), QStringLiteral("bmp"),  QStringLiteral("tga"),
            QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("webp")};
}

bool isImageFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return false;
    }
    const QString suffix = name.mid(dot + 1).toLower();
    static const QStringList suffixes = imageFileSuffixes();
    return suffixes.contains(suffix);
}

DecodedImage decodeDdsBytes(QByteArrayView bytes, int side)
{
    DecodedImage result;
    DdsHeader header;
    if (!DdsHeader::read(bytes.first(std::min(bytes.size(), DdsHeader::LargestHeaderSize)), header,
                         &result.error)) {
        return result;
    }
    result.info.size = QSize(header.width, header.height);
    result.info.format = header.formatName;
    result.info.mipCount = header.mipCount;
    const int level = header.levelForSide(side);
    const qint64 offset = header.levelOffset(level);
    if (bytes.size() < header.levelOffset(header.mipCount)) {
        result.error = tr("DDS file cut short");
        return result;
    }
    result.image = scaledToSide(
        sampledOrWhole(header, level, bytes.sliced(offset), side, &result.error), side);
    return result;
}

DecodedImage decodeImageFile(const QString &fileName, int side)
{
    DecodedImage result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray magic = file.peek(4);
    if (magic == QByteArrayLiteral("DDS ") ||
        QFileInfo(fileName).suffix().compare(QLatin1String("dds"), Qt::CaseInsensitive) == 0) {
        return decodeDdsFile(file, side);
    }
    // Qt's TGA reader takes only files with the TGA 2.0 footer; older files, which games
    // have plenty of, get one added in memory. Their size is known from the header first.
    QBuffer withFooter;
    QIODevice *device = &file;
    if (QFileInfo(fileName).suffix().compare(QLatin1String("tga"), Qt::CaseInsensitive) == 0) {
        const QByteArray head = file.peek(18);
        if (head.size() == 18) {
            const int width = std::uint8_t(head[12]) | std::uint8_t(head[13]) << 8;
            const int height = std::uint8_t(head[14]) | std::uint8_t(head[15]) << 8;
            if (width > MaxImageSide || height > MaxImageSide ||
                qint64(width) * height > MaxImagePixels) {
                result.info.format = QStringLiteral("TGA");
                result.info.size = QSize(width, height);
                result.info.mipCount = 1;
                result.error = tr("image too large (%1 × %2; at most %3 × %3)")
                                   .arg(width)
                                   .arg(height)
                                   .arg(MaxImageSide);
                return result;
            }
            // Pixels at most 4 bytes each, a colour map and the image ID: nothing longer
            // belongs to the picture.
            QByteArray bytes = file.read(18 + 255 + 256 * 4 + qint64(width) * height * 4 + 26);
            static const QByteArray signature("TRUEVISION-XFILE.\0", 18);
            if (!bytes.endsWith(signature)) {
                bytes.append(QByteArray(8, 0));
                bytes.append(signature);
            }
            withFooter.setData(bytes);
            withFooter.open(QIODevice::ReadOnly);
            device = &withFooter;
        }
    }
    QImageReader reader(device);
    // A TGA file has no signature at its start, and the content test of another format
    // (WBMP) takes its first bytes for its own: the name decides.
    if (device == &withFooter) {
        reader.setFormat("tga");
    } else {
        reader.setDecideFormatFromContent(true);
    }
    if (!reader.canRead()) {
        // TGA has no signature; the name tells what the content cannot.
        device->seek(0);
        reader.setDevice(device);
        reader.setFormat(QFileInfo(fileName).suffix().toLower().toLatin1());
        reader.setDecideFormatFromContent(false);
    }
    const QSize size = reader.size();
    result.info.format = QString::fromLatin1(reader.format()).toUpper();
    result.info.size = size;
    result.info.mipCount = 1;
    if (size.isValid() && (size.width() > MaxImageSide || size.height() > MaxImageSide ||
                           qint64(size.width()) * size.height() > MaxImagePixels)) {
        result.error = tr("image too large (%1 × %2; at most %3 × %3)")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(MaxImageSide);
        return result;
    }
    if (side > 0 && size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize) &&
        (size.width() > side || size.height() > side)) {
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = reader.errorString();
        return result;
    }
    if (!result.info.size.isValid()) {
        result.info.size = image.size();
    }
    if (result.info.format.isEmpty()) {
        result.info.format = QFileInfo(fileName).suffix().toUpper();
    }
    result.image = scaledToSide(image, side);
    return result;
}

} // namespace assets
