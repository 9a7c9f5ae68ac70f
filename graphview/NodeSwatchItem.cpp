// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodeSwatchItem.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// The same font both measures the note in setSwatch and draws it in paint, so the text fits its
// rect exactly.
QFont noteFont()
{
    QFont font;
    font.setPixelSize(10);
    font.setItalic(true);
    return font;
}

} // namespace

// As a child item it moves with the node. Its place comes from the node's size at construction and
// is not updated if the node later resizes.
NodeSwatchItem::NodeSwatchItem(QGraphicsItem *node) : QGraphicsItem(node)
{
    // Below the node, where no port and no link end is.
    setPos(node->boundingRect().bottomLeft() + QPointF(0, 3));
    setZValue(1);
}

QRectF NodeSwatchItem::boundingRect() const
{
    // The square counts only while an image is set. With neither an image nor a note, the bounds
    // are empty and nothing is drawn.
    QRectF rect = m_image.isNull() ? QRectF() : QRectF(0, 0, Side, Side);
    return rect.united(m_noteRect);
}

void NodeSwatchItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_image.isNull()) {
        // Insetting by half a pixel centres the 1-pixel outline on pixel rows inside the 32-unit
        // square.
        const QRectF box(0.5, 0.5, Side - 1, Side - 1);
        painter->drawImage(box, m_image);
        painter->setPen(QPen(QColor(90, 90, 90), 1));
        painter->drawRect(box);
    }
    if (!m_note.isEmpty()) {
        painter->setFont(noteFont());
        painter->setPen(QColor(150, 90, 0));
        painter->drawText(m_noteRect, Qt::AlignLeft | Qt::AlignVCenter, m_note);
    }
}

void NodeSwatchItem::setSwatch(const QImage &image, const QString &note)
{
    // Called before the fields that boundingRect reads are changed, as QGraphicsItem requires.
    prepareGeometryChange();
    m_image = image;
    m_note = note;
    m_noteRect = QRectF();
    if (!note.isEmpty()) {
        const QFontMetricsF metrics(noteFont());
        // The note sits 4 units to the right of the square (from x = 36) when there is an image,
        // and at x = 0 when there is not.
        const qreal left = image.isNull() ? 0 : Side + 4;
        m_noteRect = QRectF(left, 0, metrics.horizontalAdvance(note) + 2, metrics.height());
    }
    setToolTip(note);
    update();
}
