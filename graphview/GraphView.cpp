// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphView.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

GraphView::GraphView(QWidget *parent) : QGraphicsView(parent)
{
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setBackgroundBrush(QColor(226, 228, 232));
    setFocusPolicy(Qt::StrongFocus);
}

void GraphView::zoomBy(qreal factor)
{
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
    const QRectF bounds = scene()->itemsBoundingRect().adjusted(-10, -10, 10, 10);
    if (bounds.isEmpty()) {
        return;
    }
    fitInView(bounds, Qt::KeepAspectRatio);
    // Never enlarge past the limit, so a single small node is not blown up.
    if (zoom() > MaximumZoom || zoom() < MinimumZoom) {
        const qreal limited = std::clamp(zoom(), MinimumZoom, MaximumZoom);
        setTransform(QTransform::fromScale(limited, limited));
        centerOn(bounds.center());
    }
    emit zoomChanged(zoom());
}

void GraphView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    zoomBy(std::pow(1.0015, delta));
    event->accept();
}

void GraphView::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::ZoomIn) ||
        (control && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal))) {
        zoomBy(1.25);
    } else if (event->matches(QKeySequence::ZoomOut) ||
               (control && event->key() == Qt::Key_Minus)) {
        zoomBy(1 / 1.25);
    } else if (event->key() == Qt::Key_F && !(event->modifiers() & ~Qt::KeypadModifier)) {
        fitToView();
    } else {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
}
