// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsView>

#include <optional>

// The graph's view: wheel, Ctrl++ and Ctrl+- zoom, dragging the background with the middle
// button pans, with the left one selects the nodes in its band, F frames the selected nodes
// (the whole graph when none is), Home fits the whole graph into the view as far as its text
// stays readable; the arrow keys select the nearest node in their direction.
class GraphView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GraphView(QWidget *parent = nullptr);

    void zoomBy(qreal factor);
    void fitToView();
    // The selected nodes in view, as large as fitting allows; the whole graph without any.
    void frameSelection();
    qreal zoom() const { return transform().m11(); }
    // Room for a few nodes side by side when the dock first opens.
    QSize sizeHint() const override { return QSize(320, 240); }

    // The scene point where the element list was last asked for: the context menu's point,
    // else the pointer over the canvas; none when Tab was pressed with the pointer elsewhere.
    const std::optional<QPointF> &requestPlace() const { return m_requestPlace; }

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
    // An arrow key selected `node`.
    void nodeStepped(int node);
    // Enter or F2 on the selected node: its main setting is wanted.
    void editRequested();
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
    void step(int key);

    std::optional<QPointF> m_requestPlace;
    bool m_panning = false;
    QPoint m_panFrom;
};
