// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialsDock.h"

#include "MaterialCatalogue.h"

#include <QDir>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Item data role that holds a material's absolute path. Only file rows set it, so a folder row
// reads back an empty string.
constexpr int PathRole = Qt::UserRole + 1;

} // namespace

MaterialsDock::MaterialsDock(QWidget *parent)
    : QDockWidget(parent), m_filter(new QLineEdit), m_view(new QTreeView),
      m_model(new QStandardItemModel(this)), m_proxy(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("MaterialsDock"));
    m_filter->setObjectName(QStringLiteral("materialsFilter"));
    m_filter->setClearButtonEnabled(true);
    m_proxy->setSourceModel(m_model);
    // With recursive filtering, a folder row stays visible whenever any row below it matches, so a
    // matching file is never cut off from its folders.
    m_proxy->setRecursiveFilteringEnabled(true);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_view->setModel(m_proxy);
    m_view->setHeaderHidden(true);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_filter);
    layout->addWidget(m_view);
    setWidget(box);
    connect(m_filter, &QLineEdit::textChanged, this, &MaterialsDock::applyFilter);
    connect(m_view, &QTreeView::activated, this, [this](const QModelIndex &index) {
        // Folder rows carry no PathRole, so activating one gives an empty path and nothing is
        // emitted.
        const QString path = index.data(PathRole).toString();
        if (!path.isEmpty()) {
            emit openRequested(path);
        }
    });
    retranslate();
}

void MaterialsDock::retranslate()
{
    setWindowTitle(tr("Materials"));
    m_filter->setPlaceholderText(tr("Filter by name"));
}

void MaterialsDock::setFolders(const QStringList &folders)
{
    m_folders = folders;
    m_materials = workspace::materialsBelow(folders);
    // m_items, m_folderItems and m_open all point into rows that clear() deletes, so they are
    // emptied together here; a stale m_open would otherwise be touched by the next
    // setOpenMaterial.
    m_items.clear();
    m_folderItems.clear();
    m_open = nullptr;
    m_model->clear();
    // Folders become rows of their own; the items of one folder are added in one go.
    QHash<QString, QStandardItem *> folderItems;
    QHash<QStandardItem *, QList<QStandardItem *>> pending;
    // Walks a slash-separated path and creates a row for each segment not yet seen, keyed by the
    // path walked so far. It returns the deepest row, or null for an empty path. For example
    // "mats/metal" makes "mats" at the top with "metal" under it, and a later "mats/wood" reuses
    // "mats".
    const auto folderItem = [&](const QString &root, const QString &relative) {
        QStandardItem *parent = nullptr;
        QString walked;
        for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            walked += QLatin1Char('/') + part;
            QStandardItem *&item = folderItems[root + walked];
            if (item == nullptr) {
                item = new QStandardItem(part);
                m_folderItems.append(item);
                if (parent == nullptr) {
                    m_model->appendRow(item);
                } else {
                    parent->appendRow(item);
                }
            }
            parent = item;
        }
        return parent;
    };
    // Each chosen folder gets a top-level row named by its last segment, even when it holds no
    // materials. The key is that name alone, so two folders ending in the same name share one row.
    for (const QString &root : folders) {
        const QString clean = QDir::cleanPath(root);
        folderItem(QString(), clean.section(QLatin1Char('/'), -1));
    }
    for (const QString &path : m_materials) {
        QString root;
        // The first listed folder that contains the material decides which part of its path is
        // shown.
        for (const QString &folder : folders) {
            const QString clean = QDir::cleanPath(folder);
            if (path.startsWith(clean + QLatin1Char('/'))) {
                root = clean;
                break;
            }
        }
        const QString relative = path.mid(root.size() + 1);
        const QString top = root.section(QLatin1Char('/'), -1);
        // Tracing "/w/mats/metal/steel.mat" under "/w/mats": relative is "metal/steel.mat" and top
        // is "mats", so the parent is the row "mats/metal" and the new row reads "steel.mat".
        QStandardItem *parent = folderItem(
            QString(), top + QLatin1Char('/') + relative.section(QLatin1Char('/'), 0, -2));
        auto *item = new QStandardItem(relative.section(QLatin1Char('/'), -1));
        item->setData(path, PathRole);
        item->setToolTip(path);
        m_items.insert(path, item);
        pending[parent].append(item);
    }
    // Within one parent, files keep the order of m_materials.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        it.key()->appendRows(it.value());
    }
    expandFolders();
}

// Folders open, files shown: only the few folder rows are touched, so that a keystroke in
// the filter does not lay out the whole tree again.
void MaterialsDock::expandFolders()
{
    for (const QStandardItem *folder : std::as_const(m_folderItems)) {
        // A folder hidden by the filter has no proxy index, so it is skipped.
        const QModelIndex shown = m_proxy->mapFromSource(folder->index());
        if (shown.isValid()) {
            m_view->setExpanded(shown, true);
        }
    }
}

void MaterialsDock::setOpenMaterial(const QString &path)
{
    // At most one row is bold. The previous one is reset first, so a path that is not listed, or
    // an empty one, leaves no row bold.
    if (m_open != nullptr) {
        QFont font = m_open->font();
        font.setBold(false);
        m_open->setFont(font);
    }
    m_open = m_items.value(QDir::cleanPath(path), nullptr);
    if (m_open != nullptr) {
        QFont font = m_open->font();
        font.setBold(true);
        m_open->setFont(font);
    }
}

void MaterialsDock::applyFilter(const QString &text)
{
    // Matches the typed text as a case-insensitive substring of row text, which covers folder
    // names as well as file names. Rows the proxy shows again are expanded afresh afterwards.
    m_proxy->setFilterFixedString(text);
    expandFolders();
}
