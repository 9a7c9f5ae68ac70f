// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphItems.h"

#include "GraphScene.h"
#include "ShaderGraph.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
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

QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

GraphNodeItem::GraphNodeItem(GraphScene *scene, int node, const QSizeF &size)
    : m_scene(scene), m_node(node), m_size(size)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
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
    setToolTip(tip);
}

const GraphNode &GraphNodeItem::data() const
{
    return m_scene->graph().nodes[std::size_t(m_node)];
}

QSizeF GraphNodeItem::naturalSize(const GraphNode &node)
{
    const qreal detail = (node.detail.empty() && !node.hasColor) ? 0 : DetailHeight;
    const qreal ports = std::max<std::size_t>(node.inputs.size(), 1) * PortSpacing;
    return QSizeF(node.isOutput() ? 190 : 170, TitleHeight + detail + ports + 6);
}

void GraphNodeItem::setSize(const QSizeF &size)
{
    prepareGeometryChange();
    m_size = size;
    for (GraphEdgeItem *edge : std::as_const(m_edges)) {
        edge->updatePath();
    }
}

QRectF GraphNodeItem::boundingRect() const
{
    return QRectF(QPointF(-4, -1), m_size + QSizeF(8, 2));
}

qreal GraphNodeItem::portsTop() const
{
    const GraphNode &node = data();
    return TitleHeight + ((node.detail.empty() && !node.hasColor) ? 0 : DetailHeight);
}

QPointF GraphNodeItem::inputPoint(int input) const
{
    const std::size_t count = std::max<std::size_t>(data().inputs.size(), 1);
    const qreal room = m_size.height() - portsTop();
    const qreal spacing = std::min(PortSpacing, room / qreal(count));
    return mapToScene(QPointF(0, portsTop() + spacing * (input + 0.5)));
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
    // Zoomed far out, text would be a few pixels high: a shader of thousands of elements then
    // paints as plain boxes, which keeps the window quick.
    const bool farOut =
        option->levelOfDetailFromTransform(painter->worldTransform()) < GraphScene::FarOutZoom;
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

    qreal y = titleHeight;
    font = textFont(10);
    painter->setFont(font);
    if (node.hasColor || !node.detail.empty()) {
        QRectF line(4, y, w - 8, DetailHeight);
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
        y += DetailHeight;
    }

    const std::size_t count = std::max<std::size_t>(node.inputs.size(), 1);
    const qreal spacing = std::min(PortSpacing, (m_size.height() - y) / qreal(count));
    font = textFont(std::min<qreal>(10, spacing - 1));
    painter->setFont(font);
    const QFontMetricsF &metrics = metricsOf(font);
    for (std::size_t k = 0; k < node.inputs.size(); ++k) {
        const GraphInput &input = node.inputs[k];
        const qreal cy = y + spacing * (qreal(k) + 0.5);
        const bool dangling = input.state == GraphInput::State::Dangling;
        painter->setPen(QColor(60, 60, 60));
        painter->setBrush(dangling ? WarningColor
                          : input.state == GraphInput::State::Connected
                              ? (input.texCoord ? QColor(90, 170, 110) : QColor(90, 130, 200))
                              : QColor(255, 255, 255));
        const qreal radius = std::min<qreal>(3.5, spacing / 2.5);
        painter->drawEllipse(QPointF(0, cy), radius, radius);
        painter->setPen(dangling ? WarningColor : QColor(40, 40, 40));
        const QRectF label(6, cy - spacing / 2, w - 10, spacing);
        painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(latin1(input.name), Qt::ElideRight, label.width()));
    }
    if (!node.isOutput()) {
        painter->setPen(QColor(60, 60, 60));
        painter->setBrush(QColor(240, 200, 90));
        painter->drawEllipse(mapFromScene(outputPoint()), 3.5, 3.5);
    }
}

QVariant GraphNodeItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged) {
        for (GraphEdgeItem *edge : std::as_const(m_edges)) {
            edge->updatePath();
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

void GraphNodeItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressPos = pos();
    QGraphicsItem::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_scene->announceClick(m_node);
    }
}

void GraphNodeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pos() != m_pressPos) {
        m_scene->announceMove(m_node, QRectF(pos(), m_size));
    }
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
    if (option->levelOfDetailFromTransform(painter->worldTransform()) < GraphScene::FarOutZoom) {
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

void GraphEdgeItem::updatePath()
{
    const QPointF end = m_to->inputPoint(m_input);
    const QPointF start = m_from ? m_from->outputPoint() : end - QPointF(40, 0);
    QPainterPath path(start);
    const qreal bend = std::max<qreal>(30, std::abs(end.x() - start.x()) / 2);
    path.cubicTo(start + QPointF(bend, 0), end - QPointF(bend, 0), end);
    setPath(path);
    // Nearer the input than the output: outputs are shared, inputs are not.
    // By the curve's parameter rather than its length: measuring the length of tens of
    // thousands of curves was most of the time a big shader took to draw.
    const qreal t = m_from ? 0.62 : 0.3;
    const qreal u = 1 - t;
    m_label->setPos(u * u * u * start + 3 * u * u * t * (start + QPointF(bend, 0)) +
                    3 * u * t * t * (end - QPointF(bend, 0)) + t * t * t * end);
}

void GraphEdgeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                          QWidget *widget)
{
    if (option->levelOfDetailFromTransform(painter->worldTransform()) >= GraphScene::FarOutZoom) {
        QGraphicsPathItem::paint(painter, option, widget);
        return;
    }
    // Far out a straight line says the same, and stroking curves was most of a frame.
    const QPainterPath &curve = path();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(pen());
    painter->drawLine(curve.elementAt(0), curve.currentPosition());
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
