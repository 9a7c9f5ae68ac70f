// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphScene.h"

#include "GraphItems.h"
#include "Latin1Text.h"

#include <QCoreApplication>
#include <QGraphicsPathItem>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsView>
#include <QPen>
#include <QSet>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {


// Rounds to the nearest whole number and clamps to 0 through 4294967295, the range of quint32: a
// left edge of -12.4 layout units becomes 0, and 17.6 becomes 18.
quint32 layoutNumber(qreal value)
{
    // The layout holds unsigned numbers: a node dragged past the origin stops there.
    return quint32(std::clamp<qreal>(std::round(value), 0, 4294967295.0));
}

} // namespace

GraphScene::GraphScene(QObject *parent) : QGraphicsScene(parent)
{
    // No index: building the BSP tree of a shader with thousands of elements held the window
    // for seconds after every open, and a linear search over a few thousand items is quick.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

GraphScene::~GraphScene() = default;

// Walks the items under the pointer from the topmost down and shows the first tooltip found: an
// item's own tooltip, or else the text a node item builds on demand. When none has one, any
// tooltip still shown is hidden and the event is left unaccepted.
void GraphScene::helpEvent(QGraphicsSceneHelpEvent *event)
{
    // Items that ignore the view's scale are found through the view's transform.
    QTransform transform;
    // The event's widget is the view's viewport, so its parent is the QGraphicsView. Without one,
    // the transform stays the identity.
    if (QWidget *viewport = event->widget()) {
        if (const auto *view = qobject_cast<const QGraphicsView *>(viewport->parentWidget())) {
            transform = view->viewportTransform();
        }
    }
    QString text;
    // Descending order puts the topmost item first, so a label drawn above a node shows its own
    // tip rather than the node's.
    for (QGraphicsItem *item :
         items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, transform)) {
        text = item->toolTip();
        if (text.isEmpty()) {
            if (const auto *node = dynamic_cast<const GraphNodeItem *>(item)) {
                text = node->toolTipText();
            }
        }
        if (!text.isEmpty()) {
            break;
        }
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return;
    }
    QToolTip::showText(event->screenPos(), text, event->widget());
    event->accept();
}

namespace {
// About a millisecond of making items.
constexpr std::size_t BuildPulseItems = 200;
} // namespace

void GraphScene::setGraph(ShaderGraph graph)
{
    // A link being dragged belongs to the old graph.
    m_dragLink = nullptr;
    m_dragFrom = -1;
    // clear() deletes every item, tiles and node items among them. The maps and lists below hold
    // only pointers into those items, so they are emptied straight after so that none is left
    // pointing at a deleted item.
    clear();
    m_tiles.clear();
    m_nodes.clear();
    m_inputItems.clear();
    m_grid.clear();
    // Sized from the incoming graph, because m_graph still holds the old one. Every entry starts
    // empty, so the removal pass in placeInGrid finds nothing the first time a node is entered.
    m_gridRects.assign(graph.nodes.size(), QRectF());
    m_graph = std::move(graph);

    // The layout works in layout units: natural sizes are divided by LayoutScale here, and placeOf
    // multiplies them back.
    m_placement = placeNodes(m_graph, naturalSizes());

    m_nodes.reserve(qsizetype(m_graph.nodes.size()));
    m_inputItems.resize(m_graph.nodes.size());
    // All node items are made before any link. makeInputItem reads m_nodes[edge.from], which may
    // be a node numbered after its target.
    for (std::size_t i = 0; i < m_graph.nodes.size(); ++i) {
        const QRectF place = placeOf(int(i));
        auto *item = new GraphNodeItem(this, int(i), place.size());
        m_nodes.append(item);
        item->setPos(place.topLeft());
        applyCaching(item);
        // placeInTile picks the tile from the item's scene centre, so the position has to be set
        // first. placeInGrid then enters the item's scene bounding rectangle.
        placeInTile(item);
        placeInGrid(int(i));
        // Every input slot starts null; makeInputItem fills only the connected and dangling ones.
        m_inputItems[i].assign(m_graph.nodes[i].inputs.size(), nullptr);
        // Pulses after items 199, 399, 599 and so on, so a graph of 450 nodes pulses twice in this
        // loop.
        if (m_buildPulse && i % BuildPulseItems == BuildPulseItems - 1) {
            m_buildPulse();
        }
    }
    for (std::size_t to = 0; to < m_graph.nodes.size(); ++to) {
        for (std::size_t k = 0; k < m_graph.nodes[to].inputs.size(); ++k) {
            makeInputItem(int(to), int(k));
        }
        // The same cadence, counted by target node rather than by link, so a pulse may follow more
        // than 200 links.
        if (m_buildPulse && to % BuildPulseItems == BuildPulseItems - 1) {
            m_buildPulse();
        }
    }
    // itemsRect unions the tiles' children, with a margin of 40 scene units on every side.
    setSceneRect(itemsRect().adjusted(-40, -40, 40, 40));
}

namespace {

// What a drawn link shows; the same before and after means its item may stay.
bool sameLink(const ShaderGraph &before, const GraphInput &a, const ShaderGraph &after,
              const GraphInput &b, int beforeNode, int beforeInput, int afterNode, int afterInput)
{
    // Compares everything the curve or stub shows, including all 16 bytes of the token.
    if (a.state != b.state || a.name != b.name || a.colorComponent != b.colorComponent ||
        a.colorModifier != b.colorModifier || a.hasColorChoice != b.hasColorChoice ||
        !std::equal(a.token, a.token + 16, b.token)) {
        return false;
    }
    // For an input that is not connected, these fields are all the item shows.
    if (a.state != GraphInput::State::Connected) {
        return true;
    }
    // A connected curve also shows whether its token is ambiguous and which node it comes from.
    // That source is compared by its object, because its node number may differ between the two
    // graphs.
    const GraphEdge &edgeA = before.edges[std::size_t(before.edgeOfInput(beforeNode, beforeInput))];
    const GraphEdge &edgeB = after.edges[std::size_t(after.edgeOfInput(afterNode, afterInput))];
    return edgeA.ambiguous == edgeB.ambiguous && before.nodes[std::size_t(a.sourceNode)].object ==
                                                     after.nodes[std::size_t(b.sourceNode)].object;
}

} // namespace

void GraphScene::updateGraph(ShaderGraph graph)
{
    // Nodes are known by the object holding their inputs; without one each, start afresh.
    QHash<const void *, int> before;
    // Objects that repeat collapse into one key, so a map smaller than the node list shows that
    // the old graph's objects were not unique.
    for (std::size_t i = 0; i < m_graph.nodes.size(); ++i) {
        before.insert(m_graph.nodes[i].object, int(i));
    }
    // A graph of the other kind (shader or not) is never matched node by node.
    bool known =
        m_graph.isShader() == graph.isShader() && before.size() == qsizetype(m_graph.nodes.size());
    QSet<const void *> after;
    for (const GraphNode &node : graph.nodes) {
        // Every new node needs a non-null object that appears only once. For example, two nodes
        // sharing one object force a full rebuild.
        known = known && node.object && !after.contains(node.object);
        after.insert(node.object);
    }
    // While a link is being dragged, everything is rebuilt: setGraph drops the drag and its node
    // numbers.
    if (!known || m_dragLink) {
        setGraph(std::move(graph));
        return;
    }

    // The old graph is kept alive through this pass, so its nodes and edges can be compared with
    // the new ones.
    ShaderGraph old = std::move(m_graph);
    m_graph = std::move(graph);
    std::vector<int> oldOf(m_graph.nodes.size(), -1);
    std::vector<bool> kept(old.nodes.size(), false);
    // A node is kept only when its object was there before and its number of inputs is unchanged.
    // A node that gained an input gets a new item, and its old one is deleted below.
    for (std::size_t j = 0; j < m_graph.nodes.size(); ++j) {
        const auto found = before.constFind(m_graph.nodes[j].object);
        if (found != before.cend() &&
            m_graph.nodes[j].inputs.size() == old.nodes[std::size_t(*found)].inputs.size()) {
            oldOf[j] = *found;
            kept[std::size_t(*found)] = true;
        }
    }

    // Links first, while every node item they hang on is still there.
    std::vector<std::vector<GraphEdgeItem *>> inputItems(m_graph.nodes.size());
    for (std::size_t j = 0; j < m_graph.nodes.size(); ++j) {
        inputItems[j].assign(m_graph.nodes[j].inputs.size(), nullptr);
        const int i = oldOf[j];
        if (i < 0) {
            continue;
        }
        // A curve moves to its new slot only if it exists, shows the same thing, and (when
        // connected) its source node is kept too. Its old slot is then nulled, so the sweep below
        // does not delete it.
        for (std::size_t k = 0; k < inputItems[j].size(); ++k) {
            GraphEdgeItem *&item = m_inputItems[std::size_t(i)][k];
            const GraphInput &a = old.nodes[std::size_t(i)].inputs[k];
            const GraphInput &b = m_graph.nodes[j].inputs[k];
            if (item && sameLink(old, a, m_graph, b, i, int(k), int(j), int(k)) &&
                (a.state != GraphInput::State::Connected || kept[std::size_t(a.sourceNode)])) {
                inputItems[j][k] = item;
                item = nullptr;
            }
        }
    }
    // Whatever is left in the old slots goes: links of removed nodes and links that changed. This
    // runs before any node item is deleted, since detaching touches the nodes at both ends.
    for (std::size_t i = 0; i < m_inputItems.size(); ++i) {
        for (std::size_t k = 0; k < m_inputItems[i].size(); ++k) {
            removeInputItem(int(i), int(k));
        }
    }
    m_inputItems = std::move(inputItems);

    // New node number to kept item; null where a node is new.
    QVector<GraphNodeItem *> nodes(qsizetype(m_graph.nodes.size()), nullptr);
    for (std::size_t j = 0; j < m_graph.nodes.size(); ++j) {
        if (oldOf[j] >= 0) {
            nodes[qsizetype(j)] = m_nodes[oldOf[j]];
        }
    }
    // Deleting a node item also deletes its children, decorations among them.
    for (std::size_t i = 0; i < old.nodes.size(); ++i) {
        if (!kept[i]) {
            delete m_nodes[qsizetype(i)];
        }
    }
    // The grid holds node numbers, which have moved: enter every node again.
    m_grid.clear();
    // Emptied rectangles make the removal pass of placeInGrid a no-op for every node.
    m_gridRects.assign(m_graph.nodes.size(), QRectF());
    m_nodes = nodes;
    // Every kept node takes its new number before any moves or resizes: those redraw its
    // edges, which read the node at the other end, perhaps one still under an old number.
    std::vector<bool> renumbered(m_graph.nodes.size(), false);
    for (std::size_t j = 0; j < m_graph.nodes.size(); ++j) {
        // Only items whose number changed are renumbered, and they are marked so that they are
        // redrawn below.
        if (GraphNodeItem *item = m_nodes[qsizetype(j)]; item && item->node() != int(j)) {
            item->setNode(int(j));
            renumbered[j] = true;
        }
    }
    m_placement = placeNodes(m_graph, naturalSizes());
    for (std::size_t j = 0; j < m_graph.nodes.size(); ++j) {
        const QRectF place = placeOf(int(j));
        GraphNodeItem *item = m_nodes[qsizetype(j)];
        if (!item) {
            item = new GraphNodeItem(this, int(j), place.size());
            m_nodes[qsizetype(j)] = item;
            item->setPos(place.topLeft());
            applyCaching(item);
            placeInTile(item);
        } else {
            const GraphNode &was = old.nodes[std::size_t(oldOf[j])];
            const GraphNode &now = m_graph.nodes[j];
            // Any change in what the node shows, or a new number, resets its number and size.
            // Otherwise the size is applied only where it differs from the new placement.
            if (renumbered[j] || was.detail != now.detail ||
                was.className != now.className || was.hasColor != now.hasColor ||
                was.color != now.color || was.duplicateToken != now.duplicateToken ||
                was.tokenText() != now.tokenText()) {
                item->setNode(int(j));
                // A detail that came or went moves the ports.
                item->setSize(place.size());
            } else if (item->layoutSize() != place.size()) {
                item->setSize(place.size());
            }
        }
        // Every node is moved to its new place and entered in the grid again, since the grid was
        // emptied.
        item->setPos(place.topLeft());
        placeInGrid(int(j));
    }
    // Makes items for every slot still empty: inputs of new nodes, links that changed, and inputs
    // that became connected or dangling.
    for (std::size_t j = 0; j < m_graph.nodes.size(); ++j) {
        for (std::size_t k = 0; k < m_graph.nodes[j].inputs.size(); ++k) {
            if (!m_inputItems[j][k]) {
                makeInputItem(int(j), int(k));
            }
        }
    }
    // The scene grows to take in new nodes; it never shrinks under the user's view.
    QRectF bounds = sceneRect();
    for (GraphNodeItem *item : std::as_const(m_nodes)) {
        bounds |= item->sceneBoundingRect().adjusted(-40, -40, 40, 40);
    }
    setSceneRect(bounds);
}

// A connected input gets a curve from its source node's item, with the edge's label and, when the
// token is ambiguous, a warning and a tip. A dangling input gets a stub with no source and the
// label "?". Any other state leaves the slot null.
void GraphScene::makeInputItem(int to, int input)
{
    const GraphInput &state = m_graph.nodes[std::size_t(to)].inputs[std::size_t(input)];
    GraphEdgeItem *item = nullptr;
    if (state.state == GraphInput::State::Connected) {
        const int edgeIndex = m_graph.edgeOfInput(to, input);
        const GraphEdge &edge = m_graph.edges[std::size_t(edgeIndex)];
        const QString tip = edge.ambiguous
                                ? QCoreApplication::translate(
                                      "GraphScene", "More than one element carries the token %1.")
                                      .arg(latin1(state.tokenText()))
                                : QString();
        // Both node items exist here: setGraph and updateGraph make every node item before any
        // input item.
        item = new GraphEdgeItem(this, m_nodes[edge.from], m_nodes[to], input, latin1(edge.label),
                                 edge.ambiguous, tip);
    } else if (state.state == GraphInput::State::Dangling) {
        const QString tip =
            QCoreApplication::translate("GraphScene", "No element carries the token %1.")
                .arg(latin1(state.tokenText()));
        item = new GraphEdgeItem(this, nullptr, m_nodes[to], input, QStringLiteral("?"), true, tip);
    } else {
        return;
    }
    // The label is its own item, not the curve's child, so it is cached and put into the tile of
    // its own z value separately.
    applyCaching(item->labelItem());
    placeInTile(item);
    placeInTile(item->labelItem());
    m_inputItems[std::size_t(to)][std::size_t(input)] = item;
}

// Detaching first takes the curve out of its nodes' edge lists. The label is deleted on its own
// because it hangs in a tile, not under the curve. The slot is nulled through the reference.
void GraphScene::removeInputItem(int node, int input)
{
    GraphEdgeItem *&item = m_inputItems[std::size_t(node)][std::size_t(input)];
    if (!item) {
        return;
    }
    item->detach();
    delete item->labelItem();
    delete item;
    item = nullptr;
}

// Refreshes just that input in the graph and rebuilds its curve or stub. The node is repainted so
// its port shows the new state.
bool GraphScene::followInput(const void *member)
{
    int node = -1;
    int input = -1;
    if (!m_graph.findInput(member, &node, &input)) {
        return false;
    }
    m_graph.refreshInput(node, input);
    removeInputItem(node, input);
    makeInputItem(node, input);
    m_nodes[node]->update();
    return true;
}

namespace {

// Grid cells are 256 scene units on a side. Caching of item pictures stops above 1000 nodes.
constexpr qreal GridCell = 256;
constexpr std::size_t MaxCachedNodes = 1000;

// Visits each grid cell the rectangle touches, keyed with the column in the high 32 bits and the
// row in the low 32, so negative cells wrap through quint32. A rectangle from (300, -10) to (600,
// 100) touches columns 1 and 2 and rows -1 and 0: four cells. An empty rectangle, or one spanning
// more than 65 cells either way, visits none.
template <class Visit> void forCells(const QRectF &rect, Visit visit)
{
    if (rect.isEmpty()) {
        return;
    }
    const auto first = [](qreal v) { return qint64(std::floor(v / GridCell)); };
    const qint64 left = first(rect.left());
    const qint64 right = first(rect.right());
    const qint64 top = first(rect.top());
    const qint64 bottom = first(rect.bottom());
    // A node dragged absurdly far still touches a bounded number of cells.
    if (right - left > 64 || bottom - top > 64) {
        return;
    }
    for (qint64 y = top; y <= bottom; ++y) {
        for (qint64 x = left; x <= right; ++x) {
            visit((quint64(quint32(x)) << 32) | quint32(y));
        }
    }
}

} // namespace

// First takes the node out of every cell of the rectangle it was last entered with, dropping a
// shared entry when its count reaches zero. It then enters the node's current scene rectangle.
// Three nodes stacked at one rectangle share a single entry with a count of 3.
void GraphScene::placeInGrid(int node)
{
    if (node < 0 || node >= m_nodes.size()) {
        return;
    }
    QRectF &entered = m_gridRects[std::size_t(node)];
    forCells(entered, [&](quint64 cell) {
        auto found = m_grid.find(cell);
        if (found == m_grid.end()) {
            return;
        }
        for (qsizetype i = 0; i < found->size(); ++i) {
            GridPlace &place = (*found)[i];
            if (place.rect == entered) {
                if (--place.nodes == 0) {
                    found->remove(i);
                }
                break;
            }
        }
    });
    entered = m_nodes[node]->sceneBoundingRect();
    forCells(entered, [&](quint64 cell) {
        QVector<GridPlace> &places = m_grid[cell];
        for (GridPlace &place : places) {
            if (place.rect == entered) {
                ++place.nodes;
                return;
            }
        }
        places.append(GridPlace{entered, 1});
    });
}

namespace {
// A tile holds a few hundred nodes with their links and labels. Each tile a frame looks
// at costs it too: on a shader of 38,000 elements the first frame took 66 ms with tiles of
// 4096, 111 ms with 2048 and 330 ms with 512.
constexpr qreal TileSize = 4096;
} // namespace

// Tiles stay at the origin, so reparenting leaves an item's scene position unchanged. A centre at
// (5000, -100) falls in column 1 and row -1. A non-finite coordinate goes to cell 0, and the clamp
// keeps the cell inside qint32.
void GraphScene::placeInTile(QGraphicsItem *item)
{
    const QPointF centre = item->mapToScene(item->boundingRect().center());
    const auto cell = [](qreal v) {
        return std::isfinite(v)
                   ? quint32(qint32(std::clamp<qreal>(std::floor(v / TileSize), -1e9, 1e9)))
                   : 0u;
    };
    const quint64 key = (quint64(cell(centre.x())) << 32) | cell(centre.y());
    GraphTileItem *&tile = m_tiles[item->zValue()][key];
    if (tile == nullptr) {
        tile = new GraphTileItem;
        tile->setZValue(item->zValue());
        addItem(tile);
    }
    if (item->parentItem() != tile) {
        item->setParentItem(tile);
    }
}

// Unions the tiles' children rather than the tiles themselves, because a tile's own rectangle
// never shrinks.
QRectF GraphScene::itemsRect() const
{
    QRectF rect;
    for (const auto &layer : m_tiles) {
        for (const GraphTileItem *tile : layer) {
            rect |= tile->childrenBoundingRect();
        }
    }
    return rect;
}

// Grid entries are node rectangles, so any one that intersects `rect` means a node overlaps it.
// The search stops at the first hit. A rectangle visiting no cells reports false.
bool GraphScene::coversNode(const QRectF &rect) const
{
    bool covers = false;
    forCells(rect, [&](quint64 cell) {
        if (covers) {
            return;
        }
        const auto found = m_grid.constFind(cell);
        if (found == m_grid.cend()) {
            return;
        }
        for (const GridPlace &place : *found) {
            if (place.rect.intersects(rect)) {
                covers = true;
                return;
            }
        }
    });
    return covers;
}

// Out-of-range numbers give null rather than indexing past the end.
GraphEdgeItem *GraphScene::inputItem(int node, int input) const
{
    if (node < 0 || std::size_t(node) >= m_inputItems.size() || input < 0 ||
        std::size_t(input) >= m_inputItems[std::size_t(node)].size()) {
        return nullptr;
    }
    return m_inputItems[std::size_t(node)][std::size_t(input)];
}

// Checks the items under the point from the topmost down. The first node item that has an input
// row or port at the point wins.
bool GraphScene::inputAt(const QPointF &scenePoint, int *node, int *input) const
{
    const QList<QGraphicsItem *> under = items(scenePoint);
    for (QGraphicsItem *item : under) {
        if (auto *nodeItem = dynamic_cast<GraphNodeItem *>(item)) {
            const int found = nodeItem->inputAt(nodeItem->mapFromScene(scenePoint), false);
            if (found >= 0) {
                *node = nodeItem->node();
                *input = found;
                return true;
            }
        }
    }
    return false;
}

void GraphScene::beginLinkDrag(int from, int detachedNode, int detachedInput)
{
    delete m_dragLink;
    m_dragFrom = from;
    m_detachedNode = detachedNode;
    m_detachedInput = detachedInput;
    m_dragLink = new QGraphicsPathItem;
    QPen pen(QColor(230, 150, 20), 2);
    pen.setCosmetic(true);
    m_dragLink->setPen(pen);
    m_dragLink->setZValue(3);
    addItem(m_dragLink);
    if (GraphEdgeItem *detached = inputItem(detachedNode, detachedInput)) {
        // The picked-up link is drawn by the pointer until it is dropped.
        detached->hide();
        detached->labelItem()->hide();
    }
}

// Both control points are pulled sideways by half the horizontal distance, at least 30. For
// example, a start at x 100 and the pointer at x 400 give a bend of 150.
void GraphScene::moveLinkDrag(const QPointF &scenePoint)
{
    if (!m_dragLink) {
        return;
    }
    const QPointF start = m_nodes[m_dragFrom]->outputPoint();
    QPainterPath path(start);
    const qreal bend = std::max<qreal>(30, std::abs(scenePoint.x() - start.x()) / 2);
    path.cubicTo(start + QPointF(bend, 0), scenePoint - QPointF(bend, 0), scenePoint);
    m_dragLink->setPath(path);
}

// The hidden curve is shown again before the drop is judged. A drop on an input emits
// linkRequested unless it is the very input the link was picked up from, in which case nothing is
// emitted.
void GraphScene::endLinkDrag(const QPointF &scenePoint, const QPoint &screenPoint)
{
    if (!m_dragLink) {
        return;
    }
    delete m_dragLink;
    m_dragLink = nullptr;
    const int from = m_dragFrom;
    const int detachedNode = m_detachedNode;
    const int detachedInput = m_detachedInput;
    if (GraphEdgeItem *detached = inputItem(detachedNode, detachedInput)) {
        detached->show();
        detached->labelItem()->show();
    }
    int node = -1;
    int input = -1;
    if (inputAt(scenePoint, &node, &input)) {
        if (node != detachedNode || input != detachedInput) {
            emit linkRequested(from, node, input, detachedNode, detachedInput);
        }
        return;
    }
    // Dropped on a node or a curve: nothing is meant.
    const QList<QGraphicsItem *> under = items(scenePoint);
    for (QGraphicsItem *item : under) {
        if (item->isVisible() &&
            (dynamic_cast<GraphNodeItem *>(item) || dynamic_cast<GraphEdgeLabelItem *>(item))) {
            return;
        }
    }
    // A picked-up link dropped on empty canvas asks to be unlinked; a new link asks for something
    // to be made there.
    if (detachedNode >= 0) {
        emit unlinkRequested(detachedNode, detachedInput);
    } else {
        emit linkDroppedOnCanvas(from, scenePoint, screenPoint);
    }
}

// Items are revisited only when the zoom crosses FarOutZoom (0.35). Curves are never cached here,
// only node items and labels.
void GraphScene::followZoom(qreal zoom)
{
    const bool cached = zoom >= FarOutZoom;
    if (cached == m_cached) {
        return;
    }
    m_cached = cached;
    for (GraphNodeItem *node : std::as_const(m_nodes)) {
        applyCaching(node);
    }
    for (const auto &items : m_inputItems) {
        for (GraphEdgeItem *edge : items) {
            if (edge) {
                applyCaching(edge->labelItem());
            }
        }
    }
}

// A graph of more than 1000 nodes never caches, whatever the zoom.
void GraphScene::applyCaching(QGraphicsItem *item) const
{
    // Thousands of cached pictures overflow the pixmap cache and are then drawn twice each.
    const bool cache = m_cached && m_graph.nodes.size() <= MaxCachedNodes;
    item->setCacheMode(cache ? QGraphicsItem::DeviceCoordinateCache : QGraphicsItem::NoCache);
}

// Natural sizes in layout units, all placed at 0,0; placeNodes decides where they go.
std::vector<GraphRect> GraphScene::naturalSizes() const
{
    std::vector<GraphRect> sizes;
    sizes.reserve(m_graph.nodes.size());
    for (const GraphNode &node : m_graph.nodes) {
        const QSizeF size = GraphNodeItem::naturalSize(node) / LayoutScale;
        sizes.push_back(GraphRect{0, 0, size.width(), size.height()});
    }
    return sizes;
}

QRectF GraphScene::placeOf(int node) const
{
    const GraphRect &rect = m_placement.rects[std::size_t(node)];
    return QRectF(rect.x * LayoutScale, rect.y * LayoutScale, rect.width * LayoutScale,
                  rect.height * LayoutScale);
}

QGraphicsItem *GraphScene::nodeItem(int node) const
{
    return node >= 0 && node < m_nodes.size() ? m_nodes[node] : nullptr;
}

QGraphicsItem *GraphScene::nodeDecoration(int node, NodeDecoration slot) const
{
    return node >= 0 && node < m_nodes.size() ? m_nodes[node]->decoration(slot) : nullptr;
}

// The caller gives up the item either way: without such a node it is deleted.
void GraphScene::setNodeDecoration(int node, NodeDecoration slot, QGraphicsItem *item)
{
    if (node >= 0 && node < m_nodes.size()) {
        m_nodes[node]->setDecoration(slot, item);
    } else {
        delete item;
    }
}

// Numbers below the edge count name edges. Higher ones count dangling inputs node by node, input
// by input. With 5 edges, number 6 is the second dangling input.
QGraphicsItem *GraphScene::edgeItem(int edge) const
{
    if (edge < 0) {
        return nullptr;
    }
    if (std::size_t(edge) < m_graph.edges.size()) {
        const GraphEdge &found = m_graph.edges[std::size_t(edge)];
        return inputItem(found.to, found.input);
    }
    // The stubs follow the curves, in the order of the inputs.
    int stub = edge - int(m_graph.edges.size());
    for (std::size_t to = 0; to < m_graph.nodes.size(); ++to) {
        const auto &inputs = m_graph.nodes[to].inputs;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            if (inputs[k].state == GraphInput::State::Dangling && stub-- == 0) {
                return inputItem(int(to), int(k));
            }
        }
    }
    return nullptr;
}

void GraphScene::highlightNode(int node)
{
    // Blocking signals keeps selectionChanged from being emitted, so the highlight is not
    // announced as a click would be.
    const QSignalBlocker blocker(this);
    clearSelection();
    if (QGraphicsItem *item = nodeItem(node)) {
        item->setSelected(true);
    }
}

// Returns the number of the first selected node item, or -1 when no node is selected.
int GraphScene::highlightedNode() const
{
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected) {
        if (auto *node = dynamic_cast<GraphNodeItem *>(item)) {
            return node->node();
        }
    }
    return -1;
}

// Recomputes the placement and applies every node's size and place, then re-enters it in the grid.
void GraphScene::syncLayouts()
{
    m_placement = placeNodes(m_graph, naturalSizes());
    for (int i = 0; i < m_nodes.size(); ++i) {
        const QRectF place = placeOf(i);
        m_nodes[i]->setSize(place.size());
        m_nodes[i]->setPos(place.topLeft());
        placeInGrid(i);
    }
}

// The scene rectangle is turned back into layout units, rounded and clamped by layoutNumber.
void GraphScene::announceMove(int node, const QRectF &rect)
{
    emit nodeMoved(node, layoutNumber(rect.left() / LayoutScale),
                   layoutNumber(rect.top() / LayoutScale), layoutNumber(rect.right() / LayoutScale),
                   layoutNumber(rect.bottom() / LayoutScale));
}
