// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDockWidget>
#include <QHash>
#include <QStringList>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

// View > Materials: the materials below the chosen folders as a tree with a filter field.
// A double-click opens a material; the open one is shown in bold.
class MaterialsDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit MaterialsDock(QWidget *parent = nullptr);

    // Lists every material below `folders` (replacing what was listed).
    void setFolders(const QStringList &folders);
    const QStringList &folders() const { return m_folders; }
    // Every material listed, as absolute paths in name order.
    const QStringList &materials() const { return m_materials; }
    void setOpenMaterial(const QString &path);

    QLineEdit *filterField() const { return m_filter; }
    QTreeView *view() const { return m_view; }
    void retranslate();

signals:
    void openRequested(const QString &path);

private:
    void applyFilter(const QString &text);
    void expandFolders();

    QLineEdit *m_filter;
    QTreeView *m_view;
    QStandardItemModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QStringList m_folders;
    QStringList m_materials;
    QHash<QString, QStandardItem *> m_items;
    QList<QStandardItem *> m_folderItems;
    QStandardItem *m_open = nullptr;
};
