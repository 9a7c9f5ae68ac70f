// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>

#include <algorithm>

WindowPlacement::WindowPlacement(QMainWindow *window,
                                 std::function<void(const QSize &)> firstRun)
    : QObject(window), m_window(window), m_firstRun(std::move(firstRun))
{
    // A drag of the window's edge sends many changes: they are written once it pauses.
    m_timer.setSingleShot(true);
    m_timer.setInterval(400);
    connect(&m_timer, &QTimer::timeout, this, &WindowPlacement::write);
    window->installEventFilter(this);
}

WindowPlacement::~WindowPlacement()
{
    m_window->removeEventFilter(this);
}

void WindowPlacement::watchDocks()
{
    for (QDockWidget *dock : m_window->findChildren<QDockWidget *>()) {
        dock->installEventFilter(this);
    }
}

void WindowPlacement::restore()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    if (settings.contains(QStringLiteral("size"))) {
        const QRect stored(settings.value(QStringLiteral("pos"), QPoint(400, 200)).toPoint(),
                           settings.value(QStringLiteral("size")).toSize());
        const QRect shown = onScreen(stored);
        m_window->resize(shown.size());
        m_window->move(shown.topLeft());
    } else {
        placeForFirstRun();
    }
    // Where the docks sit; whether the graph shows is decided when a file opens.
    m_window->restoreState(settings.value(QStringLiteral("state")).toByteArray());
    settings.endGroup();
}

QRect WindowPlacement::onScreen(const QRect &stored) const
{
    // A size stored by a window that once grew too large, or a place on a screen since
    // unplugged, would start the window with its docks out of reach. A window only partly
    // off its screen was put there by the user and stays.
    const QScreen *screen = nullptr;
    for (QScreen *candidate : QGuiApplication::screens()) {
        const QRect shared = candidate->availableGeometry().intersected(stored);
        if (shared.width() >= 100 && shared.height() >= 50) {
            screen = candidate;
            break;
        }
    }
    const bool reachable = screen != nullptr;
    if (screen == nullptr) {
        screen = m_window->screen() != nullptr ? m_window->screen() : QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return stored;
    }
    const QRect free = screen->availableGeometry();
    const QSize fitting = stored.size().boundedTo(free.size()).expandedTo(QSize(200, 150));
    if (reachable && fitting == stored.size()) {
        return stored;
    }
    QRect placed(stored.topLeft(), fitting);
    placed.moveRight(std::min(placed.right(), free.right()));
    placed.moveBottom(std::min(placed.bottom(), free.bottom()));
    placed.moveLeft(std::max(placed.left(), free.left()));
    placed.moveTop(std::max(placed.top(), free.top()));
    return placed;
}

void WindowPlacement::placeForFirstRun()
{
    // Room for the tree and the graph side by side, on the screen it starts on.
    QSize wanted(1180, 760);
    QPoint place(400, 200);
    if (const QScreen *shown = m_window->screen()) {
        const QRect free = shown->availableGeometry();
        wanted = wanted.boundedTo(free.size() * 9 / 10);
        if (!free.contains(QRect(place, wanted))) {
            place = free.topLeft() + QPoint((free.width() - wanted.width()) / 2,
                                            (free.height() - wanted.height()) / 2);
        }
    }
    m_window->resize(wanted);
    m_window->move(place);
    if (m_firstRun) {
        m_firstRun(wanted);
    }
}

void WindowPlacement::write()
{
    m_timer.stop();
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("size"), m_window->size());
    settings.setValue(QStringLiteral("pos"), m_window->pos());
    settings.setValue(QStringLiteral("state"), m_window->saveState());
    settings.endGroup();
}

void WindowPlacement::writeSoon()
{
    // Only what the user does to a shown window counts: the first layout is no change.
    if (m_window->isVisible()) {
        m_timer.start();
    }
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        writeSoon();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // Shown or hidden counts for a dock; the window's own showing is no change.
        if (watched != m_window) {
            writeSoon();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
