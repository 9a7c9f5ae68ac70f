// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>

namespace {

const QString RecentFilesKey = QStringLiteral("recentFiles");

} // namespace

RecentFiles::RecentFiles(QMenu *menu, QObject *parent) : QObject(parent), m_menu(menu)
{
    // A fixed set of entries, relabelled in place: an entry may change the list while its
    // own triggered signal is running, so none is ever deleted.
    QAction *first = menu->actions().value(0);
    for (qsizetype i = 0; i < MaxFiles; ++i) {
        auto *entry = new QAction(menu);
        menu->insertAction(first, entry);
        connect(entry, &QAction::triggered, this,
                [this, entry] { emit triggered(entry->data().toString()); });
    }

    m_paths = QSettings().value(RecentFilesKey).toStringList();
    m_paths.removeAll(QString());
    m_paths.removeDuplicates();
    if (m_paths.size() > MaxFiles) {
        m_paths.resize(MaxFiles);
    }
    rebuildMenu();
}

void RecentFiles::rebuildMenu()
{
    const QList<QAction *> entries = m_menu->actions();
    for (qsizetype i = 0; i < MaxFiles; ++i) {
        QAction *entry = entries.at(i);
        const bool used = i < m_paths.size();
        const QString path = used ? m_paths.at(i) : QString();
        QString label = QDir::toNativeSeparators(path);
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        entry->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        entry->setData(path);
        entry->setVisible(used);
    }
    m_menu->setEnabled(!m_paths.isEmpty());
}

void RecentFiles::update(const QString &added, const QString &removed)
{
    // Written at once, over what is stored now: another editor running meanwhile may have
    // added files of its own, and they stay.
    QSettings settings;
    settings.sync();
    QStringList paths = settings.value(RecentFilesKey).toStringList();
    paths.removeAll(QString());
    paths.removeAll(removed);
    if (!added.isEmpty()) {
        paths.removeAll(added);
        paths.prepend(added);
    }
    paths.removeDuplicates();
    if (paths.size() > MaxFiles) {
        paths.resize(MaxFiles);
    }
    settings.setValue(RecentFilesKey, paths);
    settings.sync();
    m_paths = paths;
    rebuildMenu();
}

void RecentFiles::clear()
{
    m_paths.clear();
    QSettings().setValue(RecentFilesKey, m_paths);
    rebuildMenu();
}
