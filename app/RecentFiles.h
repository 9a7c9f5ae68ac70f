// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

class QMenu;

// File > Open Recent: the last files opened or saved, newest first, kept in the settings
// and shared with other editors running at the same time.
class RecentFiles : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxFiles = 8;

    // Puts its entries above what `menu` holds (Clear List) and reads the stored list.
    explicit RecentFiles(QMenu *menu, QObject *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    const QStringList &paths() const { return m_paths; }
    // Adds a file at the top (or takes one out) of the stored list, and shows the list as
    // stored.
    void remember(const QString &path) { update(path, QString()); }
    void forget(const QString &path) { update(QString(), path); }
    void clear();
    // Labels the entries again (the language changed, say).
    void rebuildMenu();

signals:
    void triggered(const QString &path);

private:
    void update(const QString &added, const QString &removed);

    QMenu *m_menu;
    QStringList m_paths;
};
