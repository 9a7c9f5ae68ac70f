// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GraphLayout.h"
#include "ShaderGraph.h"

#include <QGraphicsScene>
#include <QVector>

#include <cstdint>

class GraphNodeItem;
class GraphEdgeItem;

// The shader graph drawn: one item per node at its layout rectangle, one curve per edge,
// and a short red stub for every dangling input. Clicks, double-clicks and drags are
// announced; the scene itself never writes into the model.
class GraphScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit GraphScene(QObject *parent = nullptr);
    ~GraphScene() override;

    // Replaces every item. The graph's pointers must stay valid while it is shown.
    void setGraph(ShaderGraph graph);
    const ShaderGraph &graph() const { return m_graph; }
    bool laidOut() const { return m_placement.laidOut; }
    // Scene units per layout unit: stored rectangles are small beside readable text.
    static constexpr qreal LayoutScale = 2;
    // Below this zoom text would be a few pixels high: nodes are drawn as plain boxes.
    static constexpr qreal FarOutZoom = 0.35;

    // Follows the view's zoom: near, nodes and labels keep a picture of themselves so panning
    // and dragging stay quick; far out, where thousands may be in view, a picture per item
    // cost more than drawing a box, so they are drawn directly.
    void followZoom(qreal zoom);

    QGraphicsItem *nodeItem(int node) const;
    // The curve of edge `edge`, or the stub of a dangling input after the edges.
    QGraphicsItem *edgeItem(int edge) const;

    // Selects node `node` alone (-1: nothing) without announcing it.
    void highlightNode(int node);
    int highlightedNode() const;
    // Moves every node to its stored rectangle again, or to the laid-out place when the
    // stored one is empty (after an undo, say).
    void syncLayouts();

    // Used by the items.
    void announceClick(int node) { emit nodeClicked(node); }
    void announceMove(int node, const QRectF &rect);
    void announceInput(int node, int input) { emit inputActivated(node, input); }

signals:
    void nodeClicked(int node);
    // A drag ended with the node at `rect`: left, top, right, bottom of its new layout.
    void nodeMoved(int node, quint32 left, quint32 top, quint32 right, quint32 bottom);
    // An edge or a dangling stub was double-clicked: input `input` of node `node`.
    void inputActivated(int node, int input);

private:
    QRectF placeOf(int node) const;
    void applyCaching(QGraphicsItem *item) const;
    std::vector<GraphRect> naturalSizes() const;

    ShaderGraph m_graph;
    GraphPlacement m_placement;
    QVector<GraphNodeItem *> m_nodes;
    QVector<GraphEdgeItem *> m_edges;
    bool m_cached = true;
};
