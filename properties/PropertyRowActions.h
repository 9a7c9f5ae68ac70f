// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class PropertyFindBar;
class QAction;
class QPoint;
class QtTreePropertyBrowser;

// What can be done with the rows of a property tree besides editing them: find (through
// the find bar), expand and collapse all, and copy the current row's value, label or path,
// which the rows' own context menu offers too. It follows whichever tree it is given; the
// window only places the actions, and names them.
class PropertyRowActions : public QObject
{
    Q_OBJECT

public:
    PropertyRowActions(PropertyFindBar *findBar, QObject *parent = nullptr);
    ~PropertyRowActions() override;

    // The tree the actions work on (null: none); its rows get the copy menu.
    void setBrowser(QtTreePropertyBrowser *browser);

    QAction *findAction() const { return m_find; }
    QAction *expandAllAction() const { return m_expandAll; }
    QAction *collapseAllAction() const { return m_collapseAll; }
    QAction *copyValueAction() const { return m_copyValue; }
    QAction *copyLabelAction() const { return m_copyLabel; }
    QAction *copyPathAction() const { return m_copyPath; }

private:
    void showRowMenu(const QPoint &position);

    PropertyFindBar *m_findBar;
    QPointer<QtTreePropertyBrowser> m_browser;
    QMetaObject::Connection m_menuConnection;
    QAction *m_find;
    QAction *m_expandAll;
    QAction *m_collapseAll;
    QAction *m_copyValue;
    QAction *m_copyLabel;
    QAction *m_copyPath;
};
