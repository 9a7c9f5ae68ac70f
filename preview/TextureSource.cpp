// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextureSource.h"

#include "ImageDecoder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <algorithm>
#include <memory>

namespace {

// `relative` below `folder`, each part matched without regard to case when the exact name
// is not there.
QString findBelow(const QString &folder, const QString &relative)
{
    QString path = folder;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("..")) {
            return QString();
        }
        const QString exact = path + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QString found;
        for (const QString &entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        if (found.isEmpty()) {
            return QString();
        }
        path += QLatin1Char('/') + found;
    }
    return QFileInfo(path).isFile() ? path : QString();
}

// Decoded textures by file. Beyond this many bytes of pixels the oldest go first: a material
// that names a hundred large textures does not keep them all.
class DecodedTextures
{
public:
    explicit DecodedTextures(int side) : m_side(side) {}

    QImage image(const QString &file, QString *reason)
    {
        const QFileInfo info(file);
        const Stamp stamp{info.size(), info.lastModified()};
        const auto found = m_entries.constFind(file);
        if (found != m_entries.constEnd() && found->stamp == stamp) {
            *reason = found->error;
            return found->image;
        }
        assets::DecodedImage decoded = assets::decodeImageFile(file, m_side);
        if (!decoded.ok()) {
            // A picture under another format's name (a PNG called .dds) was shown before the
            // decoder took the name's word for it; it still is.
            decoded.image = readByContent(file);
        }
        Entry entry{stamp, decoded.image, QString()};
        if (entry.image.isNull()) {
            entry.error = QStringLiteral("%1: %2").arg(file, decoded.error);
        }
        remove(file);
        m_bytes += entry.image.sizeInBytes();
        while (m_bytes > LargestCache && !m_order.isEmpty()) {
            remove(m_order.first());
        }
        m_entries.insert(file, entry);
        m_order.append(file);
        *reason = entry.error;
        return entry.image;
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
    struct Stamp
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };
    struct Entry
    {
        Stamp stamp;
        QImage image;
        QString error;
    };
    void remove(const QString &file)
    {
        const auto found = m_entries.constFind(file);
        if (found == m_entries.constEnd()) {
            return;
        }
        m_bytes -= found->image.sizeInBytes();
        m_entries.erase(found);
        m_order.removeOne(file);
    }

    int m_side;
    QHash<QString, Entry> m_entries;
    QStringList m_order; // oldest first
    qsizetype m_bytes = 0;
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
    return resolvedTextureSource([folders](const QString &materialPath) {
        assets::Resolution resolution;
        QString relative = materialPath;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (relative.trimmed().isEmpty()) {
            resolution.reason = QStringLiteral("the sampler names no texture");
            return resolution;
        }
        for (const QString &folder : folders) {
            const QString path = findBelow(folder, relative);
            if (!path.isEmpty()) {
                resolution.state = assets::Resolution::State::Found;
                resolution.file = path;
                return resolution;
            }
        }
        resolution.reason = folders.isEmpty() ? QStringLiteral("no data folder is set")
                                              : QStringLiteral("in none of the data folders");
        return resolution;
    }, largestSide);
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
