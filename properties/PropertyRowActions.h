// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorTool.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class EditorContext;
class PropertyFindBar;
class QAction;
class QPoint;
class QtProperty;
class QtTreePropertyBrowser;

// What can be done with the rows of a property tree besides editing them: find (through
// the find bar), expand and collapse all, and copy the current row's value, label or path,
// which the rows' own context menu offers too. It follows whichever tree it is given; the
// window only places the actions, and names them.
class PropertyRowActions : public QObject, public EditorTool
{
    Q_OBJECT

public:
    PropertyRowActions(PropertyFindBar *findBar, QObject *parent = nullptr);
    ~PropertyRowActions() override;

    void attach(EditorContext &context) override;
    void detach() override;
    QList<ToolAction> toolActions() const override;

    // The tree the actions work on (null: none); its rows get the copy menu.
    void setBrowser(QtTreePropertyBrowser *browser);

    QAction *findAction() const { return m_find; }
    QAction *expandAllAction() const { return m_expandAll; }
    QAction *collapseAllAction() const { return m_collapseAll; }
    QAction *copyValueAction() const { return m_copyValue; }
    QAction *copyLabelAction() const { return m_copyLabel; }
    QAction *copyPathAction() const { return m_copyPath; }
    // Actions the context menu of a row inside a list entry offers after its own (the shape
    // actions); null entries are separators. `inEntry` says whether a row is in one.
    void setEntryActions(const QList<QAction *> &actions,
                         std::function<bool(QtProperty *)> inEntry)
    {
        m_entryActions = actions;
        m_inEntry = std::move(inEntry);
    }

private:
    void showRowMenu(const QPoint &position);

    PropertyFindBar *m_findBar;
    QPointer<QtTreePropertyBrowser> m_browser;
    EditorContext *m_context = nullptr;
    QList<QMetaObject::Connection> m_contextConnections;
    QMetaObject::Connection m_menuConnection;
    QAction *m_find;
    QAction *m_expandAll;
    QAction *m_collapseAll;
    QAction *m_copyValue;
    QAction *m_copyLabel;
    QAction *m_copyPath;
    QList<QAction *> m_entryActions;
    std::function<bool(QtProperty *)> m_inEntry;
};
