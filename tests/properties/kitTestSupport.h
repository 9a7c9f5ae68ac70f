// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers for driving a QtTreePropertyBrowser with real input events.

#include "qttreepropertybrowser.h"

#include <QAbstractItemView>
#include <QTest>
#include <QTreeView>
#include <QWidget>

namespace kittest {

// A shown, active window holding a tree browser.
inline void showBrowser(QtTreePropertyBrowser &browser)
{
    browser.resize(640, 480);
    browser.show();
    browser.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&browser));
}

inline QRect valueCellRect(QtTreePropertyBrowser &browser, QtBrowserItem *item)
{
    QTreeView *view = browser.treeView();
    view->scrollTo(browser.indexOf(item, 1));
    return view->visualRect(browser.indexOf(item, 1));
}

// Clicks the item's value cell; returns the editor that opened, or null.
inline QWidget *clickValueCell(QtTreePropertyBrowser &browser, QtBrowserItem *item)
{
    const QRect rect = valueCellRect(browser, item);
    QTest::mouseClick(browser.treeView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rect.center());
    return browser.treeView()->indexWidget(browser.indexOf(item, 1));
}

// Opens the item's editor from the keyboard (F2 on the current row), which, unlike a
// click on a check box, leaves the value as it is; returns the editor, or null.
inline QWidget *openEditor(QtTreePropertyBrowser &browser, QtBrowserItem *item)
{
    browser.setCurrentItem(item);
    QTest::keyClick(browser.treeView(), Qt::Key_F2);
    return browser.treeView()->indexWidget(browser.indexOf(item, 1));
}

// Open editors are the visible children of the view's viewport.
inline QWidget *openEditorWidget(QtTreePropertyBrowser &browser)
{
    const QList<QWidget *> children = browser.treeView()->viewport()->findChildren<QWidget *>(
        QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

inline bool isEditing(QtTreePropertyBrowser &browser)
{
    return openEditorWidget(browser) != nullptr;
}

} // namespace kittest
