// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphView.h"

#include "GraphItems.h"
#include "GraphScene.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

GraphView::GraphView(QWidget *parent) : QGraphicsView(parent)
{
    // Left-dragging on the background draws a band, and with IntersectsItemShape a node only
    // partly inside the band is selected as well.
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // With the anchor under the mouse, scale() keeps the scene point under the pointer in place,
    // so wheel zoom closes in on what the pointer is over.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setBackgroundBrush(QColor(226, 228, 232));
    // StrongFocus lets a click or Tab give the view the focus, so the arrow, F, Home, Delete and
    // Tab keys handled below reach it.
    setFocusPolicy(Qt::StrongFocus);
}

// Zoom is the transform's horizontal scale (m11), so this relies on the view being scaled evenly
// and never rotated.
void GraphView::zoomBy(qreal factor)
{
    // The result is clamped first and then turned back into a relative step, because scale()
    // multiplies. For example, at zoom 6 with factor 1.5 the target 9 clamps to 8 and the step is
    // 8/6 ≈ 1.33. At a limit the step is 1, and zoomChanged is still emitted.
    const qreal target = std::clamp(zoom() * factor, MinimumZoom, MaximumZoom);
    const qreal step = target / zoom();
    scale(step, step);
    emit zoomChanged(zoom());
}

void GraphView::fitToView()
{
    if (!scene()) {
        return;
    }
    // A GraphScene supplies its own itemsRect; any other scene falls back to the bounds of all its
    // items. The 10-unit margin keeps edge nodes off the border.
    const auto *graph = qobject_cast<GraphScene *>(scene());
    const QRectF bounds =
        (graph ? graph->itemsRect() : scene()->itemsBoundingRect()).adjusted(-10, -10, 10, 10);
    // With no items there is nothing to frame, so the transform stays as it is and no zoomChanged
    // is sent.
    if (bounds.isEmpty()) {
        return;
    }
    fitInView(bounds, Qt::KeepAspectRatio);
    // Never enlarge past the limit, so a single small node is not blown up.
    if (zoom() > MaximumZoom) {
        setTransform(QTransform::fromScale(MaximumZoom, MaximumZoom));
        centerOn(bounds.center());
    } else if (zoom() < ReadableZoom) {
        setTransform(QTransform::fromScale(ReadableZoom, ReadableZoom));
        // The output node is where a shader is read from.
        QGraphicsItem *output = graph ? graph->nodeItem(0) : nullptr;
        if (output) {
            // At the right edge, with the nodes that feed it to its left.
            const QRectF place = output->sceneBoundingRect();
            // Width of the view in scene units. For example, an 800-pixel viewport at zoom 0.5
            // shows 1600 units, so a centre at right + 20 − 800 puts the node's right edge 20
            // units inside the right border. The min() centres on the node instead when it is too
            // wide for that.
            const qreal shown = viewport()->width() / ReadableZoom;
            centerOn(QPointF(std::min(place.right() + 20 - shown / 2, place.center().x()),
                             place.center().y()));
        } else {
            centerOn(bounds.center());
        }
    }
    emit zoomChanged(zoom());
}

void GraphView::wheelEvent(QWheelEvent *event)
{
    // A horizontal wheel gives a y delta of 0; it goes to the base class so it still scrolls
    // sideways.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // The factor grows exponentially with the delta. One notch of 120 gives 1.0015^120 ≈ 1.20, and
    // the opposite notch gives its reciprocal, so zooming in and then out returns to the same
    // zoom.
    zoomBy(std::pow(1.0015, delta));
    event->accept();
}

void GraphView::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Ctrl with + or = is also accepted, alongside the platform's standard ZoomIn binding.
    if (event->matches(QKeySequence::ZoomIn) ||
        (control && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal))) {
        zoomBy(1.25);
    } else if (event->matches(QKeySequence::ZoomOut) ||
               (control && event->key() == Qt::Key_Minus)) {
        zoomBy(1 / 1.25);
    } else if (event->key() == Qt::Key_F && !(event->modifiers() & ~Qt::KeypadModifier)) {
        frameSelection();
    } else if (event->key() == Qt::Key_Home && !(event->modifiers() & ~Qt::KeypadModifier)) {
        fitToView();
    } else if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
               !(event->modifiers() & ~Qt::KeypadModifier)) {
        step(event->key());
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                event->key() == Qt::Key_F2) &&
               !(event->modifiers() & ~Qt::KeypadModifier)) {
        emit editRequested();
    } else if (event->matches(QKeySequence::Delete)) {
        emit deleteRequested();
    } else if (control && event->key() == Qt::Key_D) {
        emit duplicateRequested();
    } else {
        // Keys not handled here are left to the base class to accept or not. The early return
        // keeps this method from accepting them.
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void GraphView::frameSelection()
{
    QRectF bounds;
    // Without a scene the list is empty. Uniting with the initially null rect yields just the
    // items' bounds.
    for (const QGraphicsItem *item : scene() ? scene()->selectedItems() : QList<QGraphicsItem *>()) {
        bounds |= item->sceneBoundingRect();
    }
    // With nothing selected the whole graph is fitted instead.
    if (bounds.isEmpty()) {
        fitToView();
        return;
    }
    fitInView(bounds.adjusted(-20, -20, 20, 20), Qt::KeepAspectRatio);
    // Unlike fitToView, framing clamps to both zoom limits, not ReadableZoom, so a large selection
    // may end up shown very small.
    if (zoom() > MaximumZoom) {
        setTransform(QTransform::fromScale(MaximumZoom, MaximumZoom));
        centerOn(bounds.center());
    } else if (zoom() < MinimumZoom) {
        setTransform(QTransform::fromScale(MinimumZoom, MinimumZoom));
        centerOn(bounds.center());
    }
    emit zoomChanged(zoom());
}

void GraphView::step(int key)
{
    auto *graph = qobject_cast<GraphScene *>(scene());
    // Node 0 must exist, so an empty graph ignores the arrow keys.
    if (!graph || !graph->nodeItem(0)) {
        return;
    }
    const int from = graph->highlightedNode();
    // With no highlighted node, any arrow selects node 0 before any direction is considered.
    int best = from < 0 ? 0 : -1;
    if (from >= 0) {
        // The nearest node whose centre lies that way, straying sideways counted twice.
        const QPointF origin = graph->nodeItem(from)->sceneBoundingRect().center();
        qreal bestScore = 0;
        // Nodes are visited by index until nodeItem returns null, so indices are expected to run
        // contiguously from 0.
        for (int node = 0; QGraphicsItem *item = graph->nodeItem(node); ++node) {
            const QPointF offset = item->sceneBoundingRect().center() - origin;
            qreal along = 0;
            qreal across = 0;
            switch (key) {
            case Qt::Key_Left: along = -offset.x(); across = offset.y(); break;
            case Qt::Key_Right: along = offset.x(); across = offset.y(); break;
            case Qt::Key_Up: along = -offset.y(); across = offset.x(); break;
            default: along = offset.y(); across = offset.x(); break;
            }
            // A node counts only if it lies ahead and within a cone where sideways offset is at
            // most three times the forward one, about 72° either side of the axis.
            if (node == from || along <= 0 || std::abs(across) > 3 * along) {
                continue;
            }
            // For example, pressing Right with one node at (100, 10) scores 120 and another at
            // (60, 40) scores 140, so the first wins even though it is farther ahead.
            const qreal score = along + 2 * std::abs(across);
            if (best < 0 || score < bestScore) {
                best = node;
                bestScore = score;
            }
        }
    }
    // If no node lies that way, the selection and view are left unchanged.
    if (best < 0) {
        return;
    }
    scene()->clearSelection();
    graph->nodeItem(best)->setSelected(true);
    ensureVisible(graph->nodeItem(best));
    emit nodeStepped(best);
}

void GraphView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // A middle press is not passed to the base class, so it neither starts a rubber band nor
        // presses an item.
        m_panning = true;
        m_panFrom = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void GraphView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        const QPoint at = event->position().toPoint();
        // m_panFrom moves with each event, so every move scrolls by just its own delta. Scroll bar
        // values are in viewport pixels, so the canvas follows the pointer at any zoom.
        const QPoint delta = at - m_panFrom;
        m_panFrom = at;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void GraphView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button while panning goes to the base class, and panning continues.
    if (m_panning && event->button() == Qt::MiddleButton) {
        m_panning = false;
        viewport()->unsetCursor();
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void GraphView::contextMenuEvent(QContextMenuEvent *event)
{
    // Items take their own menus; the empty canvas offers new elements.
    QGraphicsView::contextMenuEvent(event);
    // An item or scene that showed its own menu accepted the event, so nothing more is done here.
    if (event->isAccepted()) {
        return;
    }
    // The tiles that hold the items are no part of the graph.
    QGraphicsItem *item = nullptr;
    // items() lists the topmost item first, so the first item that is not a tile is the one under
    // the pointer.
    for (QGraphicsItem *under : items(event->pos())) {
        if (under->type() != GraphTileItem::Type) {
            item = under;
            break;
        }
    }
    if (item == nullptr) {
        event->accept();
        // The click point is kept for requestPlace, so a new element can be placed where the menu
        // was opened.
        m_requestPlace = mapToScene(event->pos());
        emit addElementRequested();
        return;
    }
    // A node is the selectable item; its texts and ports are parts of it.
    while (item != nullptr && !(item->flags() & QGraphicsItem::ItemIsSelectable)) {
        item = item->parentItem();
    }
    if (item != nullptr) {
        // An element that is already selected keeps the whole selection, so the menu acts on all
        // of the selected elements.
        if (!item->isSelected()) {
            scene()->clearSelection();
            item->setSelected(true);
        }
        event->accept();
        // The actions ask the view with the focus what is chosen.
        setFocus(Qt::PopupFocusReason);
        emit elementMenuRequested(event->globalPos());
    }
}

bool GraphView::event(QEvent *event)
{
    // Tab would move the focus on; in the graph it adds an element, as in other node editors.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Handled here rather than in keyPressEvent, since QWidget::event gives Tab to focus
        // traversal before keyPressEvent sees it. Only a bare Tab is taken, so Shift+Tab still
        // moves the focus back.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
            m_requestPlace = viewport()->rect().contains(pointer)
                                 ? std::optional<QPointF>(mapToScene(pointer))
                                 : std::nullopt;
            emit addElementRequested();
            // Returning true consumes the key, so the focus stays in the view.
            return true;
        }
    }
    return QGraphicsView::event(event);
}
