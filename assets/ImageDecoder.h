// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace assets {

// Larger images are not decoded: a placeholder and the reason is all they get.
inline constexpr int MaxImageSide = 8192;
inline constexpr qint64 MaxImagePixels = qint64(MaxImageSide) * MaxImageSide;

struct ImageInfo
{
    QSize size;     // of the full image (a DDS texture's first level)
    QString format; // "DXT5", "A8R8G8B8", "PNG", "TGA", ...
    int mipCount = 0;
};

struct DecodedImage
{
    QImage image;   // null when it could not be decoded
    ImageInfo info; // what the header told, even when the pixels could not be read
    QString error;  // why not

    bool ok() const { return !image.isNull(); }
};

// The suffixes decodeImageFile reads: dds, png, jpg, jpeg, bmp, tga, tif, tiff, webp
// (the last four only with Qt's image format plugins installed).
QStringList imageFileSuffixes();
bool isImageFileName(const QString &name);

// Decodes an image file. With `side` above zero the image is made at most that many pixels
// on its longer side (a DDS texture from its smallest level that is large enough), which
// keeps thumbnails of big textures cheap. Never reads more of a file than the image needs;
// a truncated, damaged, unknown or too large image gives a null image and the reason.
// Safe on any thread.
DecodedImage decodeImageFile(const QString &file, int side = 0);
// The same for the bytes of a DDS file held in memory.
DecodedImage decodeDdsBytes(QByteArrayView bytes, int side = 0);

} // namespace assets
