// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsItem>
#include <QImage>

// The texture of a sampler node, drawn on the node's top right corner: a thumbnail when it
// is found and decoded, a grey box while it is read or cannot be shown, and a warning mark
// when it is not found.
class SamplerBadgeItem : public QGraphicsItem
{
public:
    static constexpr int Type = UserType + 21;
    static constexpr qreal Side = 40;

    explicit SamplerBadgeItem(QGraphicsItem *node);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setState(bool missing, const QImage &thumbnail, const QString &toolTip);
    bool missing() const { return m_missing; }
    const QImage &thumbnail() const { return m_thumbnail; }

private:
    bool m_missing = false;
    QImage m_thumbnail;
};
