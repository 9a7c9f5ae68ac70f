// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GraphLayout.h"

#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QVector>

#include <array>

class GraphEdgeItem;
class GraphScene;
struct GraphNode;

// What other tools hang on a node: one place each, filled or emptied by the tool that owns it.
enum class NodeDecoration { Swatch, TextureMark };

// One node: title (the class), what identifies it, inputs on the left, the output on the
// right. Movable; a finished drag is announced to the scene.
class GraphNodeItem : public QGraphicsItem
{
public:
    GraphNodeItem(GraphScene *scene, int node, const QSizeF &size);

    int node() const { return m_node; }
    // The node this item shows is now `node` of the scene's graph (elements came or went
    // before it, or what it shows changed).
    void setNode(int node);
    // The node's class, token and details; made when asked for (the scene shows it), so
    // that a big shader keeps no text per node.
    QString toolTipText() const;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // Scene positions of the ports.
    QPointF inputPoint(int input) const;
    QPointF outputPoint() const;
    void addEdge(GraphEdgeItem *edge) { m_edges.append(edge); }
    void removeEdge(GraphEdgeItem *edge) { m_edges.removeOne(edge); }
    void setSize(const QSizeF &size);
    const QSizeF &layoutSize() const { return m_layoutSize; }
    // The input whose port (or, unless `portOnly`, whose row) holds the local point, or -1.
    int inputAt(const QPointF &local, bool portOnly) const;
    bool onOutput(const QPointF &local) const;
    // The item in `slot`, or null. Setting one takes it as a child and deletes the one
    // that was there; null empties the slot.
    QGraphicsItem *decoration(NodeDecoration slot) const
    {
        return m_decorations[std::size_t(slot)];
    }
    void setDecoration(NodeDecoration slot, QGraphicsItem *item);

    static constexpr qreal TitleHeight = graphmetrics::TitleHeight;
    static constexpr qreal DetailHeight = graphmetrics::DetailHeight;
    static constexpr qreal PortSpacing = graphmetrics::PortSpacing;
    // How far from a port's centre a press or a drop still counts as on the port.
    static constexpr qreal PortReach = 8;
    // Zoomed out, names are drawn this many pixels high on screen, where they fit.
    static constexpr qreal ReadablePixels = 10;
    // "Sampler" for eCColorSrcSampler; a texture's file name, a setting's value.
    static QString shortClassName(const GraphNode &node);
    static QString shortDetail(const GraphNode &node);
    // The size a node needs when nothing says how large it is.
    static QSizeF naturalSize(const GraphNode &node);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    const GraphNode &data() const;
    qreal portsTop() const;
    qreal portSpacing() const;
    qreal w() const { return m_size.width(); }
    void paintPorts(QPainter *painter, const GraphNode &node, bool withNames);
    void paintCompact(QPainter *painter, const GraphNode &node, qreal zoom);

    GraphScene *m_scene;
    int m_node;
    QSizeF m_size;       // as drawn
    QSizeF m_layoutSize; // as the layout rectangle says
    QPointF m_pressPos;
    QVector<GraphEdgeItem *> m_edges;
    bool m_draggingLink = false;
    std::array<QGraphicsItem *, 2> m_decorations{};
};

// The items of one layer (one z value) in one cell of a coarse grid. A frame looks into the
// tiles in view only: with every item at the top, each frame visited all of a big shader's
// items, and the first one gave each its own record of where it was drawn. Its rectangle
// holds its children's and never shrinks: a child's updates are clipped to it, and one that
// moved out of a rectangle that shrank would leave its old picture behind.
class GraphTileItem : public QGraphicsItem
{
public:
    static constexpr int Type = UserType + 23;
    GraphTileItem();
    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    mutable QRectF m_rect;
};

// The label of an edge, drawn above the nodes so they never hide it.
class GraphEdgeLabelItem : public QGraphicsItem
{
public:
    GraphEdgeLabelItem(GraphEdgeItem *edge, const QString &text, bool warning);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    GraphEdgeItem *m_edge;
    QString m_text;
    bool m_warning;
    QRectF m_rect;
};

// A curve from an element's output to an input of another node, with the proxy's label;
// without a source it is a short stub of a dangling input.
class GraphEdgeItem : public QGraphicsPathItem
{
public:
    GraphEdgeItem(GraphScene *scene, GraphNodeItem *from, GraphNodeItem *to, int input,
                  const QString &label, bool warning, const QString &toolTip);
    void updatePath();
    // Leaves its nodes, before it is deleted.
    void detach();
    int input() const { return m_input; }
    GraphNodeItem *source() const { return m_from; }
    GraphNodeItem *target() const { return m_to; }
    // Added to the scene by whoever adds the edge.
    GraphEdgeLabelItem *labelItem() const { return m_label; }
    void activate();
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    GraphScene *m_scene;
    GraphNodeItem *m_from;
    GraphNodeItem *m_to;
    int m_input;
    GraphEdgeLabelItem *m_label;
    // Runs beneath the nodes, at m_below, from a source right of its input.
    bool m_backward = false;
    qreal m_below = 0;
    static constexpr qreal PortSpacingOut = 16;
};
