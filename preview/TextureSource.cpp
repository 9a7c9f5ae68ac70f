// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextureSource.h"

#include "DecodedImageStore.h"
#include "ImageDecoder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <algorithm>
#include <memory>

namespace {

// Decoded textures by file. Beyond this many bytes of pixels the oldest go first: a material
// that names a hundred large textures does not keep them all.
class DecodedTextures
{
public:
    explicit DecodedTextures(int side) : m_side(side) {}

    QImage image(const QString &file, QString *reason)
    {
        const assets::DecodedImageStore::Stamp stamp = assets::DecodedImageStore::stampOf(file);
        const assets::DecodedImage *kept = m_images.find(file, stamp);
        if (!kept) {
            assets::DecodedImage decoded = assets::decodeImageFile(file, m_side);
            if (!decoded.ok()) {
                // A picture under another format's name (a PNG called .dds) was shown before
                // the decoder took the name's word for it; it still is.
                decoded.image = readByContent(file);
            }
            m_images.insert(file, stamp, std::move(decoded));
            kept = m_images.find(file, stamp);
        }
        *reason = kept->ok() ? QString() : QStringLiteral("%1: %2").arg(file, kept->error);
        return kept->image;
    }

private:
    QImage readByContent(const QString &file) const
    {
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > assets::MaxImageSide ||
            size.height() > assets::MaxImageSide) {
            return QImage();
        }
        QImage image = reader.read();
        if (!image.isNull() && m_side > 0 && std::max(size.width(), size.height()) > m_side) {
            image = image.scaled(m_side, m_side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        return image;
    }

    static constexpr qsizetype LargestCache = qsizetype(192) << 20;
    int m_side;
    assets::DecodedImageStore m_images{0, LargestCache};
};

} // namespace

TextureSource resolvedTextureSource(TextureResolver resolve, int largestSide)
{
    auto decoded = std::make_shared<DecodedTextures>(largestSide);
    return [resolve = std::move(resolve), decoded](const QString &materialPath, QString *reason) {
        const assets::Resolution resolution = resolve(materialPath);
        if (!resolution.found()) {
            *reason = QStringLiteral("%1: %2").arg(materialPath, resolution.reason);
            return QImage();
        }
        return decoded->image(resolution.file, reason);
    };
}

TextureSource indexTextureSource(const QStringList &folders, int largestSide)
{
    auto index = std::make_shared<const assets::AssetIndex>(assets::AssetIndex::build(folders));
    return resolvedTextureSource(
        [index](const QString &materialPath) { return index->resolve(materialPath); },
        largestSide);
}

TextureSource folderTextureSource(const QStringList &folders, int largestSide)
{
    auto index = std::make_shared<const assets::AssetIndex>(assets::AssetIndex::lookingUp(folders));
    return resolvedTextureSource(
        [index](const QString &materialPath) { return index->resolve(materialPath); },
        largestSide);
}

QStringList materialFolders(const QString &materialPath)
{
    QStringList folders;
    QDir folder = QFileInfo(materialPath).absoluteDir();
    for (int depth = 0; depth < 4; ++depth) {
        folders.append(folder.absolutePath());
        if (!folder.cdUp()) {
            break;
        }
    }
    return folders;
}

QImage missingTextureImage()
{
    // One image for every missing texture, so that a renderer that keeps what it uploaded by
    // the image's cache key uploads it once.
    static const QImage check = [] {
        QImage image(64, 64, QImage::Format_RGBA8888);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
                image.setPixelColor(x, y, magenta ? QColor(255, 0, 255) : QColor(0, 0, 0));
            }
        }
        return image;
    }();
    return check;
}
