// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextureSource.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

constexpr int LargestSide = 8192;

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

} // namespace

TextureSource folderTextureSource(const QStringList &folders)
{
    return [folders](const QString &materialPath, QString *reason) {
        QString relative = materialPath;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (relative.trimmed().isEmpty()) {
            *reason = QStringLiteral("the sampler names no texture");
            return QImage();
        }
        for (const QString &folder : folders) {
            const QString path = findBelow(folder, relative);
            if (path.isEmpty()) {
                continue;
            }
            QImageReader reader(path);
            const QSize size = reader.size();
            if (size.width() > LargestSide || size.height() > LargestSide) {
                *reason = QStringLiteral("%1 is %2 × %3 pixels, larger than the preview takes")
                              .arg(path)
                              .arg(size.width())
                              .arg(size.height());
                return QImage();
            }
            QImage image = reader.read();
            if (image.isNull()) {
                *reason = QStringLiteral("%1: %2").arg(path, reader.errorString());
                return QImage();
            }
            return image;
        }
        *reason = folders.isEmpty()
                      ? QStringLiteral("%1: no data folder is set").arg(materialPath)
                      : QStringLiteral("%1 is in none of the data folders").arg(materialPath);
        return QImage();
    };
}

QImage missingTextureImage()
{
    QImage image(64, 64, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            image.setPixelColor(x, y, magenta ? QColor(255, 0, 255) : QColor(0, 0, 0));
        }
    }
    return image;
}
