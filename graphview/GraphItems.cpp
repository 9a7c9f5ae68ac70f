// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphItems.h"
#include "Latin1Text.h"

#include "GraphScene.h"
#include "ShaderGraph.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QColor WarningColor(200, 30, 30);
const QColor EdgeColor(90, 90, 100);

// Fonts are looked up once per size: resolving one is dearer than drawing with it.
const QFont &textFont(qreal pixels, bool bold = false)
{
    static QHash<int, QFont> fonts;
    const int size = std::max(1, int(std::lround(pixels)));
    const int key = size * 2 + (bold ? 1 : 0);
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(size);
        font.setBold(bold);
        found = fonts.insert(key, font);
    }
    return *found;
}

const QFontMetricsF &metricsOf(const QFont &font)
{
    static QHash<QString, QFontMetricsF> metrics;
    const QString key = font.key();
    auto found = metrics.find(key);
    if (found == metrics.end()) {
        found = metrics.insert(key, QFontMetricsF(font));
    }
    return *found;
}

// The box of an edge's label around its centre. Labels repeat ("Color", "Texture" and the
// like), and measuring text was a third of building a big shader's scene.
QRectF labelRect(const QString &text)
{
    static QHash<QString, QRectF> rects;
    auto found = rects.constFind(text);
    if (found != rects.cend()) {
        return *found;
    }
    if (rects.size() >= 4096) {
        rects.clear();
    }
    QRectF rect = metricsOf(textFont(9)).boundingRect(text);
    rect.moveCenter(QPointF(0, 0));
    return *rects.insert(text, rect.adjusted(-2, 0, 2, 0));
}

QColor titleColor(const GraphNode &node)
{
    if (node.isOutput()) {
        return QColor(60, 64, 72);
    }
    if (node.className.starts_with("eCTexCoordSrc")) {
        return QColor(58, 120, 78);
    }
    if (node.className.starts_with("eCColorSrc")) {
        return QColor(52, 92, 150);
    }
    return QColor(120, 120, 120);
}


} // namespace

GraphNodeItem::GraphNodeItem(GraphScene *scene, int node, const QSizeF &size)
    : m_scene(scene), m_node(node)
{
    setSize(size);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
}

void GraphNodeItem::setNode(int node)
{
    m_node = node;
    update();
}

QString GraphNodeItem::toolTipText() const
{
    const GraphNode &graphNode = data();
    QString tip = latin1(graphNode.className);
    if (graphNode.base) {
        tip += QLatin1Char('\n') + latin1(graphNode.tokenText());
    }
    if (!graphNode.detail.empty()) {
        tip += QLatin1Char('\n') + latin1(graphNode.detail);
    }
    if (graphNode.duplicateToken) {
        tip += QLatin1Char('\n') + QCoreApplication::translate(
                                       "GraphScene", "Another element carries the same token %1.")
                                       .arg(latin1(graphNode.tokenText()));
    }
    return tip;
}

const GraphNode &GraphNodeItem::data() const
{
    return m_scene->graph().nodes[std::size_t(m_node)];
}

QSizeF GraphNodeItem::naturalSize(const GraphNode &node)
{
    const GraphRect size = naturalNodeSize(node);
    return QSizeF(size.width, size.height) * graphmetrics::LayoutScale;
}

void GraphNodeItem::setSize(const QSizeF &size)
{
    prepareGeometryChange();
    m_layoutSize = size;
    // Never so low that the input rows would overlap; the stored rectangle keeps its size.
    const GraphNode &node = data();
    const qreal rows = qreal(std::max<std::size_t>(node.inputs.size(), 1));
    m_size = QSizeF(size.width(), std::max(size.height(), portsTop() + rows * PortSpacing + 4));
    for (GraphEdgeItem *edge : std::as_const(m_edges)) {
        edge->updatePath();
    }
}

QRectF GraphNodeItem::boundingRect() const
{
    // Wide enough for the ports to be hit a little outside the box.
    return QRectF(QPointF(-PortReach, -1), m_size + QSizeF(2 * PortReach, 2));
}

qreal GraphNodeItem::portSpacing() const
{
    const std::size_t count = std::max<std::size_t>(data().inputs.size(), 1);
    return std::min(PortSpacing, (m_size.height() - portsTop()) / qreal(count));
}

int GraphNodeItem::inputAt(const QPointF &local, bool portOnly) const
{
    const qreal spacing = portSpacing();
    if (local.x() < -PortReach || local.x() > (portOnly ? PortReach : m_size.width() / 2) ||
        spacing <= 0) {
        return -1;
    }
    const qreal row = std::floor((local.y() - portsTop()) / spacing);
    if (row < 0 || row >= qreal(data().inputs.size())) {
        return -1;
    }
    return int(row);
}

bool GraphNodeItem::onOutput(const QPointF &local) const
{
    if (data().isOutput()) {
        return false;
    }
    const QPointF offset = local - mapFromScene(outputPoint());
    return std::abs(offset.x()) <= PortReach && std::abs(offset.y()) <= PortReach;
}

qreal GraphNodeItem::portsTop() const
{
    const GraphNode &node = data();
    return TitleHeight + ((node.detail.empty() && !node.hasColor) ? 0 : DetailHeight);
}

QPointF GraphNodeItem::inputPoint(int input) const
{
    return mapToScene(QPointF(0, portsTop() + portSpacing() * (input + 0.5)));
}

QPointF GraphNodeItem::outputPoint() const
{
    return mapToScene(QPointF(m_size.width(), TitleHeight / 2 + m_size.height() / 2));
}

void GraphNodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const GraphNode &node = data();
    const QRectF body(QPointF(0, 0), m_size);
    const qreal w = m_size.width();
    const qreal zoom = option->levelOfDetailFromTransform(painter->worldTransform());
    // Zoomed far out a shader of thousands of elements paints as plain boxes with their short
    // names, which keeps the window quick.
    const bool farOut = zoom < GraphScene::FarOutZoom;
    painter->setRenderHint(QPainter::Antialiasing, !farOut);
    QPen border(node.duplicateToken ? WarningColor : QColor(70, 70, 70),
                node.duplicateToken ? 2.5 : 1);
    if (isSelected()) {
        border = QPen(QColor(230, 150, 20), 3);
    }
    painter->setPen(border);
    painter->setBrush(QColor(248, 248, 246));
    const qreal titleHeight = std::min(TitleHeight, m_size.height());
    const QRectF title(0, 0, w, titleHeight);
    if (farOut) {
        // A cosmetic outline takes the raster engine's quick path for thousands of boxes.
        border.setCosmetic(true);
        painter->setPen(border);
        painter->drawRect(body);
        painter->fillRect(title, node.duplicateToken ? WarningColor : titleColor(node));
        paintCompact(painter, node, zoom);
        return;
    }
    if (zoom < GraphScene::CompactZoom) {
        painter->drawRoundedRect(body, 4, 4);
        paintCompact(painter, node, zoom);
        paintPorts(painter, node, false);
        return;
    }
    painter->drawRoundedRect(body, 4, 4);

    painter->setPen(Qt::NoPen);
    painter->setBrush(node.duplicateToken ? WarningColor : titleColor(node));
    painter->drawRoundedRect(title.adjusted(0.5, 0.5, -0.5, 0), 4, 4);
    painter->setPen(Qt::white);
    QFont font = textFont(std::min<qreal>(11, titleHeight - 4), true);
    painter->setFont(font);
    const QRectF titleText = title.adjusted(4, 0, -4, 0);
    painter->drawText(
        titleText, Qt::AlignVCenter | Qt::AlignLeft,
        metricsOf(font).elidedText(latin1(node.className), Qt::ElideRight, titleText.width()));

    font = textFont(10);
    painter->setFont(font);
    if (node.hasColor || !node.detail.empty()) {
        QRectF line(4, titleHeight, w - 8, DetailHeight);
        if (node.hasColor) {
            const QColor swatch = QColor::fromRgbF(std::clamp(node.color[0], 0.f, 1.f),
                                                   std::clamp(node.color[1], 0.f, 1.f),
                                                   std::clamp(node.color[2], 0.f, 1.f));
            painter->setPen(QColor(70, 70, 70));
            painter->setBrush(swatch);
            painter->drawRect(QRectF(line.left(), line.top() + 2, 16, DetailHeight - 4));
            painter->setPen(QColor(40, 40, 40));
            painter->drawText(line.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              swatch.name(QColor::HexRgb));
        } else {
            painter->setPen(QColor(40, 40, 40));
            painter->drawText(
                line, Qt::AlignVCenter | Qt::AlignLeft,
                metricsOf(font).elidedText(latin1(node.detail), Qt::ElideMiddle, line.width()));
        }
    }

    paintPorts(painter, node, true);
}

void GraphNodeItem::paintPorts(QPainter *painter, const GraphNode &node, bool withNames)
{
    const qreal top = portsTop();
    const qreal spacing = portSpacing();
    const QFont &font = textFont(std::min<qreal>(10, spacing - 1));
    painter->setFont(font);
    const QFontMetricsF &metrics = metricsOf(font);
    const qreal radius = std::min<qreal>(3.5, spacing / 2.5);
    for (std::size_t k = 0; k < node.inputs.size(); ++k) {
        const GraphInput &input = node.inputs[k];
        const qreal cy = top + spacing * (qreal(k) + 0.5);
        const bool dangling = input.state == GraphInput::State::Dangling;
        painter->setPen(QColor(60, 60, 60));
        painter->setBrush(dangling ? WarningColor
                          : input.state == GraphInput::State::Connected
                              ? (input.texCoord ? QColor(90, 170, 110) : QColor(90, 130, 200))
                              : QColor(255, 255, 255));
        painter->drawEllipse(QPointF(0, cy), radius, radius);
        if (!withNames) {
            continue;
        }
        painter->setPen(dangling ? WarningColor : QColor(40, 40, 40));
        // The name starts clear of the port's dot.
        const QRectF label(radius + 3, cy - spacing / 2, w() - radius - 7, spacing);
        painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(latin1(input.name), Qt::ElideRight, label.width()));
    }
    if (!node.isOutput()) {
        painter->setPen(QColor(60, 60, 60));
        painter->setBrush(QColor(240, 200, 90));
        painter->drawEllipse(mapFromScene(outputPoint()), 3.5, 3.5);
    }
}

void GraphNodeItem::paintCompact(QPainter *painter, const GraphNode &node, qreal zoom)
{
    // Text as large on screen as at a readable zoom, where the node has room for it.
    const qreal pixels = ReadablePixels / std::max<qreal>(zoom, 0.01);
    const qreal line = pixels * 1.3;
    const qreal w = m_size.width();
    if (line > m_size.height() || pixels * 3 > w) {
        return;
    }
    const QRectF title(0, 0, w, std::max(TitleHeight, line));
    painter->setPen(Qt::NoPen);
    painter->setBrush(node.duplicateToken ? WarningColor : titleColor(node));
    painter->drawRect(title);
    const QFont &bold = textFont(pixels, true);
    painter->setFont(bold);
    painter->setPen(Qt::white);
    const QRectF titleText = title.adjusted(pixels / 3, 0, -pixels / 3, 0);
    painter->drawText(
        titleText, Qt::AlignVCenter | Qt::AlignLeft,
        metricsOf(bold).elidedText(shortClassName(node), Qt::ElideRight, titleText.width()));
    const QRectF rest(pixels / 3, title.bottom(), w - 2 * pixels / 3,
                      m_size.height() - title.bottom());
    if (rest.height() < line) {
        return;
    }
    const QRectF detail(rest.left(), rest.top(), rest.width(), line);
    if (node.hasColor) {
        painter->setPen(QColor(70, 70, 70));
        painter->setBrush(QColor::fromRgbF(std::clamp(node.color[0], 0.f, 1.f),
                                           std::clamp(node.color[1], 0.f, 1.f),
                                           std::clamp(node.color[2], 0.f, 1.f)));
        painter->drawRect(detail.adjusted(0, line * 0.15, 0, -line * 0.15));
        return;
    }
    const QString text = shortDetail(node);
    if (text.isEmpty()) {
        return;
    }
    const QFont &font = textFont(pixels);
    painter->setFont(font);
    painter->setPen(QColor(40, 40, 40));
    painter->drawText(detail, Qt::AlignVCenter | Qt::AlignLeft,
                      metricsOf(font).elidedText(text, Qt::ElideMiddle, detail.width()));
}

QString GraphNodeItem::shortClassName(const GraphNode &node)
{
    QString name = latin1(node.className);
    for (const QLatin1String prefix :
         {QLatin1String("eCColorSrc"), QLatin1String("eCTexCoordSrc"), QLatin1String("eC")}) {
        if (name.startsWith(prefix) && name.size() > prefix.size()) {
            return name.mid(prefix.size());
        }
    }
    return name;
}

QString GraphNodeItem::shortDetail(const GraphNode &node)
{
    const QString detail = latin1(node.detail);
    // A texture by its file name, a setting by its value.
    const qsizetype slash =
        std::max(detail.lastIndexOf(QLatin1Char('/')), detail.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) {
        return detail.mid(slash + 1);
    }
    const qsizetype colon = detail.indexOf(QLatin1String(": "));
    return colon >= 0 ? detail.mid(colon + 2) : detail;
}

QVariant GraphNodeItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged) {
        m_scene->placeInGrid(m_node);
        for (GraphEdgeItem *edge : std::as_const(m_edges)) {
            edge->updatePath();
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

void GraphNodeItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressPos = pos();
    m_draggingLink = false;
    if (event->button() == Qt::LeftButton) {
        // A press on a port picks up a link instead of the node: a new one from the output,
        // or the input end of the link that an input already has.
        const QPointF local = event->pos();
        const int input = inputAt(local, true);
        const GraphNode &node = data();
        if (onOutput(local)) {
            m_draggingLink = true;
            m_scene->beginLinkDrag(m_node);
        } else if (input >= 0 && node.inputs[std::size_t(input)].sourceNode >= 0) {
            m_draggingLink = true;
            m_scene->beginLinkDrag(node.inputs[std::size_t(input)].sourceNode, m_node, input);
        }
        if (m_draggingLink) {
            m_scene->moveLinkDrag(event->scenePos());
            event->accept();
            return;
        }
    }
    QGraphicsItem::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_scene->announceClick(m_node);
    }
}

void GraphNodeItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_draggingLink) {
        m_scene->moveLinkDrag(event->scenePos());
        return;
    }
    QGraphicsItem::mouseMoveEvent(event);
}

void GraphNodeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_draggingLink) {
        m_draggingLink = false;
        if (event->button() == Qt::LeftButton) {
            // The scene may drop this very item when the link is made; nothing after this.
            m_scene->endLinkDrag(event->scenePos(), event->screenPos());
        }
        return;
    }
    QGraphicsItem::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pos() != m_pressPos) {
        m_scene->announceMove(m_node, QRectF(pos(), m_layoutSize));
    }
}

void GraphNodeItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    const int input = inputAt(event->pos(), false);
    if (input < 0) {
        event->ignore();
        return;
    }
    event->accept();
    m_scene->announceInputMenu(m_node, input, event->screenPos());
}

GraphTileItem::GraphTileItem()
{
    // Drawn itself only so that Qt skips its children when it is out of view.
    setFlag(ItemContainsChildrenInShape);
    setAcceptedMouseButtons(Qt::NoButton);
}

QRectF GraphTileItem::boundingRect() const
{
    // Qt keeps the children's rectangle until one of them moves or changes.
    m_rect |= childrenBoundingRect();
    return m_rect;
}

GraphEdgeLabelItem::GraphEdgeLabelItem(GraphEdgeItem *edge, const QString &text, bool warning)
    : m_edge(edge), m_text(text), m_warning(warning)
{
    setZValue(2);
    m_rect = labelRect(m_text);
}

QRectF GraphEdgeLabelItem::boundingRect() const
{
    return m_rect;
}

void GraphEdgeLabelItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    // Where port names give way to short node names, labels would be as small: the ports'
    // colours and the tooltips say what a link is.
    if (option->levelOfDetailFromTransform(painter->worldTransform()) < GraphScene::CompactZoom) {
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 200));
    painter->drawRoundedRect(m_rect, 2, 2);
    painter->setFont(textFont(9));
    painter->setPen(m_warning ? WarningColor : QColor(50, 50, 60));
    painter->drawText(m_rect, Qt::AlignCenter, m_text);
}

void GraphEdgeLabelItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Taken here, so a click on a label never reaches the node beneath it.
    event->accept();
}

void GraphEdgeLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    m_edge->activate();
}

GraphEdgeItem::GraphEdgeItem(GraphScene *scene, GraphNodeItem *from, GraphNodeItem *to, int input,
                             const QString &label, bool warning, const QString &toolTip)
    : m_scene(scene), m_from(from), m_to(to), m_input(input),
      m_label(new GraphEdgeLabelItem(this, label, warning))
{
    setZValue(-1);
    QPen pen(warning ? WarningColor : EdgeColor, warning ? 1.8 : 1.4);
    // A cosmetic curve is drawn by the raster engine's fast stroker, which panning feels.
    pen.setCosmetic(true);
    if (!from) {
        pen.setStyle(Qt::DashLine);
    }
    setPen(pen);
    // Most edges have none, and an empty tip still costs each item its extra data.
    if (!toolTip.isEmpty()) {
        setToolTip(toolTip);
        m_label->setToolTip(toolTip);
    }
    if (from) {
        from->addEdge(this);
    }
    to->addEdge(this);
    updatePath();
}

void GraphEdgeItem::detach()
{
    if (m_from) {
        m_from->removeEdge(this);
    }
    m_to->removeEdge(this);
}

void GraphEdgeItem::updatePath()
{
    const QPointF end = m_to->inputPoint(m_input);
    const QPointF start = m_from ? m_from->outputPoint() : end - QPointF(40, 0);
    QPainterPath path(start);
    const qreal bend = std::max<qreal>(30, std::abs(end.x() - start.x()) / 2);
    m_backward = m_from && end.x() < start.x() + 2 * PortSpacingOut;
    QPointF candidates[7];
    if (m_backward) {
        // An input left of its source: the curve runs beneath both nodes rather than behind
        // them, and its label sits on the run, nearer the input.
        const qreal below =
            std::max(m_from->sceneBoundingRect().bottom(), m_to->sceneBoundingRect().bottom()) +
            PortSpacingOut;
        m_below = below;
        const qreal out = start.x() + PortSpacingOut;
        const qreal in = end.x() - PortSpacingOut;
        path.cubicTo(QPointF(out + PortSpacingOut, start.y()), QPointF(out + PortSpacingOut, below),
                     QPointF(out, below));
        path.lineTo(in, below);
        path.cubicTo(QPointF(in - PortSpacingOut, below), QPointF(in - PortSpacingOut, end.y()),
                     end);
        int i = 0;
        for (const qreal f : {0.3, 0.5, 0.7, 0.15, 0.85, 0.4, 0.6}) {
            candidates[i++] = QPointF(in + (out - in) * f, below);
        }
    } else {
        path.cubicTo(start + QPointF(bend, 0), end - QPointF(bend, 0), end);
        // Nearer the input than the output: outputs are shared, inputs are not.
        // By the curve's parameter rather than its length: measuring the length of tens of
        // thousands of curves was most of the time a big shader took to draw.
        const QPointF c1 = start + QPointF(bend, 0);
        const QPointF c2 = end - QPointF(bend, 0);
        int i = 0;
        for (const qreal t : m_from ? std::array<qreal, 7>{0.62, 0.5, 0.75, 0.38, 0.86, 0.25, 0.14}
                                    : std::array<qreal, 7>{0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3}) {
            const qreal u = 1 - t;
            candidates[i++] =
                u * u * u * start + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
        }
    }
    setPath(path);
    // The first place whose label covers no node, drawn above the nodes so curves never hide
    // it; else the first, beneath the nodes, so it never covers a title or a port's name.
    QPointF place = candidates[0];
    bool free = false;
    for (const QPointF &candidate : candidates) {
        if (!m_scene->coversNode(m_label->boundingRect().translated(candidate))) {
            place = candidate;
            free = true;
            break;
        }
    }
    m_label->setPos(place);
    const qreal z = free ? 2 : -0.5;
    if (m_label->zValue() != z) {
        m_label->setZValue(z);
        if (m_label->scene() != nullptr) {
            m_scene->placeInTile(m_label);
        }
    }
}

void GraphEdgeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                          QWidget *widget)
{
    if (option->levelOfDetailFromTransform(painter->worldTransform()) >= GraphScene::FarOutZoom) {
        QGraphicsPathItem::paint(painter, option, widget);
        return;
    }
    // Far out straight lines say the same, and stroking curves was most of a frame.
    const QPainterPath &curve = path();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(pen());
    const QPointF start = curve.elementAt(0);
    const QPointF end = curve.currentPosition();
    if (m_backward) {
        const QPointF lines[4] = {start, QPointF(start.x(), m_below), QPointF(end.x(), m_below),
                                  end};
        painter->drawPolyline(lines, 4);
        return;
    }
    painter->drawLine(start, end);
}

QRectF GraphEdgeItem::boundingRect() const
{
    // The curve lies inside its control points; the base class would stroke the whole path to
    // find its bounds, which for tens of thousands of edges took seconds.
    const qreal margin = 5;
    return path().controlPointRect().adjusted(-margin, -margin, margin, margin);
}

QPainterPath GraphEdgeItem::shape() const
{
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    return stroker.createStroke(path());
}

void GraphEdgeItem::activate()
{
    m_scene->announceInput(m_to->node(), m_input);
}

void GraphEdgeItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    activate();
}

void GraphNodeItem::setDecoration(NodeDecoration slot, QGraphicsItem *item)
{
    QGraphicsItem *&held = m_decorations[std::size_t(slot)];
    if (held == item) {
        return;
    }
    delete held;
    held = item;
    if (item) {
        item->setParentItem(this);
    }
}
