// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsItem>
#include <QImage>

// A node's own output drawn below its bottom left corner, or the note why it is not shown.
class NodeSwatchItem : public QGraphicsItem
{
public:
    static constexpr int Type = UserType + 22;
    static constexpr int Side = 32;

    explicit NodeSwatchItem(QGraphicsItem *node);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setSwatch(const QImage &image, const QString &note);
    const QImage &image() const { return m_image; }
    const QString &note() const { return m_note; }

private:
    QImage m_image;
    QString m_note;
    QRectF m_noteRect;
};
