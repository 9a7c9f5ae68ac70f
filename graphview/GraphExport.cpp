// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphExport.h"

#include "SafeFileWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cmath>

namespace {

// Keeps a picture of a huge graph within a sane amount of memory.
constexpr qreal MostPixels = 40e6;

bool renderPicture(QGraphicsScene &scene, const QString &suffix, const QRectF &source,
                   QByteArray &bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(source.size().toSize());
        generator.setViewBox(QRectF(QPointF(0, 0), source.size()));
        generator.setTitle(QStringLiteral("Shader graph"));
        QPainter painter(&generator);
        scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source);
        return painter.end();
    }
    qreal scale = 2;
    const qreal pixels = source.width() * source.height() * scale * scale;
    if (pixels > MostPixels) {
        scale *= std::sqrt(MostPixels / pixels);
    }
    const QSize size(std::max(1, int(std::ceil(source.width() * scale))),
                     std::max(1, int(std::ceil(source.height() * scale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return false;
    }
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), source);
    }
    return image.save(&buffer, "PNG");
}

} // namespace

bool exportScenePicture(QGraphicsScene &scene, const FilePath &path, QString *error)
{
    const QString suffix = QFileInfo(path.text()).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png")) {
        *error = QCoreApplication::translate("GraphScene",
                                             "Unknown picture type \"%1\": use .svg or .png.")
                     .arg(suffix);
        return false;
    }
    // The picture shows the graph, not what happens to be selected.
    const QList<QGraphicsItem *> selected = scene.selectedItems();
    scene.clearSelection();
    // Cached items would land in the picture as bitmaps; drawn afresh they stay shapes and
    // text (and sharp at any scale).
    QList<std::pair<QGraphicsItem *, QGraphicsItem::CacheMode>> cached;
    const QList<QGraphicsItem *> items = scene.items();
    for (QGraphicsItem *item : items) {
        if (item->cacheMode() != QGraphicsItem::NoCache) {
            cached.append({item, item->cacheMode()});
            item->setCacheMode(QGraphicsItem::NoCache);
        }
    }
    // Items that hold others may claim more room than their children take: the children
    // say where the drawing is.
    QRectF source;
    for (const QGraphicsItem *item : items) {
        if (!(item->flags() & QGraphicsItem::ItemContainsChildrenInShape)) {
            source |= item->sceneBoundingRect();
        }
    }
    source.adjust(-20, -20, 20, 20);
    QByteArray bytes;
    const bool drawn = renderPicture(scene, suffix, source, bytes);
    for (const auto &[item, mode] : cached) {
        item->setCacheMode(mode);
    }
    for (QGraphicsItem *item : selected) {
        item->setSelected(true);
    }
    if (!drawn) {
        *error = QCoreApplication::translate("GraphScene", "The picture could not be drawn.");
        return false;
    }
    return SafeFileWriter::replace(
        path, std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}
