// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>

class EditorContext;
class QtBrowserItem;

// Keeps the property tree and the shared selection in step: the tree's current row becomes
// the current place (its element and member), and a place chosen elsewhere (a node, an
// input, an issue) becomes the tree's current row, its ancestors opened.
class TreeSelectionLink : public QObject
{
    Q_OBJECT

public:
    explicit TreeSelectionLink(EditorContext &context, QObject *parent = nullptr);
    ~TreeSelectionLink() override;

private:
    void followDocument();
    void onCurrentRowChanged(QtBrowserItem *row);
    void onSelectionChanged(const void *origin);

    EditorContext &m_context;
    QMetaObject::Connection m_treeConnection;
    // Set while the link itself makes a row current.
    bool m_showing = false;
};
