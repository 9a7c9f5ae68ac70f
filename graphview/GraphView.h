// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsView>

// The graph's view: wheel, Ctrl++ and Ctrl+- zoom, dragging the background pans, F fits
// the whole graph into the view.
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

signals:
    // The zoom was changed by the user or by fitting.
    void zoomChanged(qreal zoom);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
