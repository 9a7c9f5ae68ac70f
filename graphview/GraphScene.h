// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GraphItems.h"
#include "GraphLayout.h"
#include "ShaderGraph.h"

#include <QGraphicsScene>
#include <QHash>
#include <QVector>

#include <cstdint>
#include <functional>
#include <vector>

class GraphNodeItem;
class GraphEdgeItem;
class GraphTileItem;
class QGraphicsPathItem;

// The shader graph drawn: one item per node at its layout rectangle, one curve per edge,
// and a short red stub for every dangling input. Clicks, double-clicks, drags of nodes and
// of links are announced; the scene itself never writes into the model.
class GraphScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit GraphScene(QObject *parent = nullptr);
    ~GraphScene() override;

protected:
    // Tooltips as Qt's scene shows them, and for a node its text made just now.
    void helpEvent(QGraphicsSceneHelpEvent *event) override;

public:

    // Replaces every item. The graph's pointers must stay valid while it is shown.
    void setGraph(ShaderGraph graph);
    // Called every few hundred items while setGraph makes them (null: never), so that a
    // window opening a shader of thousands of elements can serve its events meanwhile.
    void setBuildPulse(std::function<void()> pulse) { m_buildPulse = std::move(pulse); }
    // Shows `graph`, a newer graph of the same shader, keeping the items of the nodes that are
    // still there (known by their objects) and of the links that did not change: only what
    // came, went or changed is made, removed or redrawn.
    void updateGraph(ShaderGraph graph);
    const ShaderGraph &graph() const { return m_graph; }
    bool laidOut() const { return m_placement.laidOut; }
    // Scene units per layout unit: stored rectangles are small beside readable text.
    static constexpr qreal LayoutScale = graphmetrics::LayoutScale;
    // Below this zoom text would be a few pixels high: nodes are drawn as plain boxes.
    static constexpr qreal FarOutZoom = 0.35;
    // Below this zoom port names and full paths would be too small to read: nodes show their
    // short class and their texture's file name in larger letters instead.
    static constexpr qreal CompactZoom = 0.75;

    // Follows the view's zoom: near, nodes and labels keep a picture of themselves so panning
    // and dragging stay quick; far out, where thousands may be in view, a picture per item
    // cost more than drawing a box, so they are drawn directly.
    void followZoom(qreal zoom);

    QGraphicsItem *nodeItem(int node) const;
    // What a tool hung on the node in `slot` (null: nothing, or no such node); setting
    // takes the item (null empties the slot).
    QGraphicsItem *nodeDecoration(int node, NodeDecoration slot) const;
    void setNodeDecoration(int node, NodeDecoration slot, QGraphicsItem *item);
    // The curve of edge `edge`, or the stub of a dangling input after the edges.
    QGraphicsItem *edgeItem(int edge) const;
    // The curve or stub into input `input` of node `node`, or null.
    GraphEdgeItem *inputItem(int node, int input) const;

    // The input or output port at a scene point: node and input (-1 for the output), or
    // false when there is none.
    bool inputAt(const QPointF &scenePoint, int *node, int *input) const;

    // The proxy stored at `member` changed (its token, component or modifier): just its curve
    // and its node's port follow. False when no input holds `member`.
    bool followInput(const void *member);

    // Selects node `node` alone (-1: nothing) without announcing it.
    void highlightNode(int node);
    int highlightedNode() const;
    // Moves every node to its stored rectangle again, or to the laid-out place when the
    // stored one is empty (after an undo, say).
    void syncLayouts();

    // Puts `item` in the tile of its z value and place (made if there is none yet), or leaves
    // it in its tile if that is the one. Items added to the scene are put in tiles by it.
    void placeInTile(QGraphicsItem *item);
    // Where the graph's items are, tiles left out (their rectangles may hold places left).
    QRectF itemsRect() const;

    // Whether `rect` overlaps a node; what a label asks before it settles somewhere.
    bool coversNode(const QRectF &rect) const;
    // Node `node` moved: its place in the grid of nodes follows.
    void placeInGrid(int node);

    // Used by the items.
    void announceClick(int node) { emit nodeClicked(node); }
    void announceMove(int node, const QRectF &rect);
    void announceInput(int node, int input) { emit inputActivated(node, input); }
    void announceInputMenu(int node, int input, const QPoint &screenPos)
    {
        emit inputMenuRequested(node, input, screenPos);
    }
    // A link is being dragged from `from`'s output; with `detachedNode`, it is the link into
    // that node's input `detachedInput` whose input end was picked up.
    void beginLinkDrag(int from, int detachedNode = -1, int detachedInput = -1);
    void moveLinkDrag(const QPointF &scenePoint);
    void endLinkDrag(const QPointF &scenePoint, const QPoint &screenPoint);
    bool draggingLink() const { return m_dragLink != nullptr; }

signals:
    void nodeClicked(int node);
    // A drag ended with the node at `rect`: left, top, right, bottom of its new layout.
    void nodeMoved(int node, quint32 left, quint32 top, quint32 right, quint32 bottom);
    // An edge or a dangling stub was double-clicked: input `input` of node `node`.
    void inputActivated(int node, int input);
    // A link was dropped from `from`'s output onto input `input` of `to`; when it was picked
    // up from another input (`detachedNode`, `detachedInput`), that one is to let go of it.
    void linkRequested(int from, int to, int input, int detachedNode, int detachedInput);
    // A link's input end was dragged off its port and dropped on the empty canvas.
    void unlinkRequested(int node, int input);
    // A new link from `from` was dropped on the empty canvas.
    void linkDroppedOnCanvas(int from, const QPointF &scenePoint, const QPoint &screenPoint);
    // The context menu of input `input` of node `node`.
    void inputMenuRequested(int node, int input, const QPoint &screenPos);

private:
    QRectF placeOf(int node) const;
    void applyCaching(QGraphicsItem *item) const;
    std::vector<GraphRect> naturalSizes() const;
    // Makes the curve or stub of one input as its state says (none when unconnected).
    void makeInputItem(int node, int input);
    void removeInputItem(int node, int input);

    ShaderGraph m_graph;
    GraphPlacement m_placement;
    QVector<GraphNodeItem *> m_nodes;
    // Per node, per input: its curve or stub, or null.
    std::vector<std::vector<GraphEdgeItem *>> m_inputItems;
    bool m_cached = true;
    std::function<void()> m_buildPulse;
    // The places of nodes by the cells of a coarse grid they touch, so a label finds the
    // nodes near it without looking at every node; the rectangle each node was entered with.
    // Nodes at the same place share an entry: pasted or stored layouts may stack thousands.
    struct GridPlace
    {
        QRectF rect;
        int nodes = 0;
    };
    QHash<quint64, QVector<GridPlace>> m_grid;
    // The tiles by z value, then by cell.
    QHash<qreal, QHash<quint64, GraphTileItem *>> m_tiles;
    std::vector<QRectF> m_gridRects;
    // The link being dragged, drawn from its source to the pointer.
    QGraphicsPathItem *m_dragLink = nullptr;
    int m_dragFrom = -1;
    int m_detachedNode = -1;
    int m_detachedInput = -1;
};
