// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphScene.h"

#include "GraphItems.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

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

void GraphScene::setGraph(ShaderGraph graph)
{
    clear();
    m_nodes.clear();
    m_edges.clear();
    m_graph = std::move(graph);

    m_placement = placeNodes(m_graph, naturalSizes());

    m_nodes.reserve(qsizetype(m_graph.nodes.size()));
    for (std::size_t i = 0; i < m_graph.nodes.size(); ++i) {
        const QRectF place = placeOf(int(i));
        auto *item = new GraphNodeItem(this, int(i), place.size());
        item->setPos(place.topLeft());
        applyCaching(item);
        addItem(item);
        m_nodes.append(item);
    }
    for (const GraphEdge &edge : m_graph.edges) {
        const QString tip = edge.ambiguous
                                ? QCoreApplication::translate(
                                      "GraphScene", "More than one element carries the token %1.")
                                      .arg(latin1(m_graph.nodes[std::size_t(edge.to)]
                                                      .inputs[std::size_t(edge.input)]
                                                      .tokenText()))
                                : QString();
        auto *item = new GraphEdgeItem(this, m_nodes[edge.from], m_nodes[edge.to], edge.input,
                                       latin1(edge.label), edge.ambiguous, tip);
        applyCaching(item->labelItem());
        addItem(item);
        addItem(item->labelItem());
        m_edges.append(item);
    }
    for (std::size_t to = 0; to < m_graph.nodes.size(); ++to) {
        const auto &inputs = m_graph.nodes[to].inputs;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            if (inputs[k].state != GraphInput::State::Dangling) {
                continue;
            }
            const QString tip =
                QCoreApplication::translate("GraphScene", "No element carries the token %1.")
                    .arg(latin1(inputs[k].tokenText()));
            auto *item = new GraphEdgeItem(this, nullptr, m_nodes[qsizetype(to)], int(k),
                                           QStringLiteral("?"), true, tip);
            addItem(item);
            addItem(item->labelItem());
            m_edges.append(item);
        }
    }
    setSceneRect(itemsBoundingRect().adjusted(-40, -40, 40, 40));
}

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
    for (GraphEdgeItem *edge : std::as_const(m_edges)) {
        applyCaching(edge->labelItem());
    }
}

void GraphScene::applyCaching(QGraphicsItem *item) const
{
    item->setCacheMode(m_cached ? QGraphicsItem::DeviceCoordinateCache : QGraphicsItem::NoCache);
}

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

QGraphicsItem *GraphScene::edgeItem(int edge) const
{
    return edge >= 0 && edge < m_edges.size() ? m_edges[edge] : nullptr;
}

void GraphScene::highlightNode(int node)
{
    const QSignalBlocker blocker(this);
    clearSelection();
    if (QGraphicsItem *item = nodeItem(node)) {
        item->setSelected(true);
    }
}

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

void GraphScene::syncLayouts()
{
    m_placement = placeNodes(m_graph, naturalSizes());
    for (int i = 0; i < m_nodes.size(); ++i) {
        const QRectF place = placeOf(i);
        m_nodes[i]->setSize(place.size());
        m_nodes[i]->setPos(place.topLeft());
    }
}

void GraphScene::announceMove(int node, const QRectF &rect)
{
    emit nodeMoved(node, layoutNumber(rect.left() / LayoutScale),
                   layoutNumber(rect.top() / LayoutScale), layoutNumber(rect.right() / LayoutScale),
                   layoutNumber(rect.bottom() / LayoutScale));
}
