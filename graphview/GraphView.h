// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsView>

// The graph's view: wheel, Ctrl++ and Ctrl+- zoom, dragging the background with the middle
// button pans, with the left one selects the nodes in its band, F fits the whole graph into
// the view as far as its text stays readable.
class GraphView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GraphView(QWidget *parent = nullptr);

    void zoomBy(qreal factor);
    void fitToView();
    qreal zoom() const { return transform().m11(); }
    // Room for a few nodes side by side when the dock first opens.
    QSize sizeHint() const override { return QSize(320, 240); }

    static constexpr qreal MinimumZoom = 0.05;
    static constexpr qreal MaximumZoom = 8;
    // Fit goes no further out than this, where nodes still show readable names; a larger
    // graph is then shown from its output node, and the rest is scrolled to.
    static constexpr qreal ReadableZoom = 0.5;

signals:
    // The zoom was changed by the user or by fitting.
    void zoomChanged(qreal zoom);
    // Delete or Ctrl+D reached the view (no window action took the key).
    void deleteRequested();
    void duplicateRequested();
    // Tab, or the context menu on the empty canvas: the element list is wanted here.
    void addElementRequested();
    // The context menu on an element, which is now selected (with the others selected, if
    // it was among them): the element actions are wanted at `globalPosition`.
    void elementMenuRequested(const QPoint &globalPosition);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool m_panning = false;
    QPoint m_panFrom;
};
