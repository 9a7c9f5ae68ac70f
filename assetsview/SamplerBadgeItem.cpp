// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerBadgeItem.h"

#include <QPainter>
#include <QPainterPath>

// A child of the node, so it moves with the node, and its position is in the node's own
// coordinates.
SamplerBadgeItem::SamplerBadgeItem(QGraphicsItem *node) : QGraphicsItem(node)
{
    // Beside the node's top right corner, so the title and the ports stay readable.
    setPos(node->boundingRect().topRight() + QPointF(4, 0));
    // Drawn above siblings left at the default z value of 0.
    setZValue(1);
}

QRectF SamplerBadgeItem::boundingRect() const
{
    // A square of Side, with its origin at the position set in the constructor.
    return QRectF(0, 0, Side, Side);
}

void SamplerBadgeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // A half-pixel inset keeps the 1-pixel frame on pixel centres, inside the bounding rectangle.
    const QRectF box = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
    if (!m_thumbnail.isNull()) {
        // A checker behind shows where the texture is transparent.
        painter->fillRect(box, QBrush(QColor(200, 200, 200), Qt::Dense4Pattern));
        QSizeF size = m_thumbnail.size();
        // The image is scaled to fit and centred. In a 20 by 20 box, a 64 by 32 image becomes 20
        // by 10 and is placed 5 down from the top.
        size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter->drawImage(target, m_thumbnail);
    } else {
        painter->fillRect(box, QColor(225, 225, 225));
    }
    painter->setPen(QPen(QColor(90, 90, 90), 1));
    painter->drawRect(box);
    if (m_missing) {
        // A warning triangle over the box.
        QPainterPath triangle;
        // The triangle sits 6 pixels inside the frame on each side.
        const QRectF mark = box.adjusted(6, 6, -6, -6);
        triangle.moveTo(mark.center().x(), mark.top());
        triangle.lineTo(mark.bottomRight());
        triangle.lineTo(mark.bottomLeft());
        triangle.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(triangle, QColor(230, 170, 0));
        painter->setPen(QPen(QColor(60, 40, 0), 1.5));
        painter->drawPath(triangle);
        QFont font = painter->font();
        font.setBold(true);
        font.setPixelSize(int(mark.height() * 0.6));
        painter->setFont(font);
        // The glyph is 60% of the triangle's height, and its rectangle starts a quarter of the way
        // down, so the "!" sits in the wider lower part of the triangle.
        painter->drawText(mark.adjusted(0, mark.height() * 0.25, 0, 0), Qt::AlignCenter,
                          QStringLiteral("!"));
    }
}

void SamplerBadgeItem::setState(bool missing, const QImage &thumbnail, const QString &toolTip)
{
    m_missing = missing;
    m_thumbnail = thumbnail;
    setToolTip(toolTip);
    // Schedules a repaint so the new state shows.
    update();
}
