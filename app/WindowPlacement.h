// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>

class QMainWindow;

// The window's size, place and docks in the settings: read at start (or, on a first start,
// a size that fits the screen), written a moment after the user's last change and at exit.
// Another editor running meanwhile keeps its own.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    // `firstRun` lays out the docks of a window of the given size that has no stored place.
    WindowPlacement(QMainWindow *window, std::function<void(const QSize &)> firstRun);
    ~WindowPlacement() override;

    void restore();
    // Writes now.
    void write();
    // Follows the docks there are now: one moved, resized, shown or hidden changes the
    // window's state.
    void watchDocks();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect onScreen(const QRect &stored) const;
    void placeForFirstRun();
    void writeSoon();

    QMainWindow *m_window;
    std::function<void(const QSize &)> m_firstRun;
    QTimer m_timer;
};
