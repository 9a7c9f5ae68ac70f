// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Driving the main window in tests: scripted dialogs, example files in a temporary
// folder, and finding rows of the tree by the property they belong to.

#include "AppTestSupport.h"
#include "MaterialDocument.h"
#include "mainwindow.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "ui_mainwindow.h"
#include "vxPropertyLinker.h"
#include "xmatFile.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <QtTest>

inline QString examplePath(const QString &name)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/") + name;
}

// Copies an example into `dir` under `name` and returns the copy's path.
inline QString copyExample(const QTemporaryDir &dir, const QString &example,
                           const QString &name = QString())
{
    const QString target = dir.filePath(name.isEmpty() ? example : name);
    QFile::remove(target);
    if (!QFile::copy(examplePath(example), target)) {
        return {};
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The title as the window shows it: "[*]" becomes "*" while something is unsaved.
inline QString shownTitle(const QWidget &window)
{
    QString title = window.windowTitle();
    title.replace(QStringLiteral("[*]"),
                  window.isWindowModified() ? QStringLiteral("*") : QString());
    return title;
}

// A real change of a value through the open document, as an editor would make it.
inline void changeSomething(MainWindow &window)
{
    MaterialDocument *document = window.materialDocument();
    std::uint64_t &time = document->file().RawModificationTime;
    document->changeValue(time, time + 1, QStringLiteral("RawModificationTime"));
}

// The window's parts under the names the tests use: the form's layout, and the menus and
// actions the window placed from its table.
struct WindowParts
{
    explicit WindowParts(MainWindow &window)
        : menuBar(window.menuBar()), centralWidget(window.form()->centralWidget),
          verticalLayout(window.form()->verticalLayout),
          menuFile(window.action(MainWindow::ActionId::FileMenu)->menu()),
          menuEdit(window.action(MainWindow::ActionId::EditMenu)->menu()),
          menuHelp(window.action(MainWindow::ActionId::HelpMenu)->menu()),
          menuLanguage(window.action(MainWindow::ActionId::LanguageMenu)->menu()),
          actionOpen(window.action(MainWindow::ActionId::Open)),
          actionSave(window.action(MainWindow::ActionId::Save)),
          actionSaveAs(window.action(MainWindow::ActionId::SaveAs)),
          actionExportJson(window.action(MainWindow::ActionId::ExportJson)),
          actionExit(window.action(MainWindow::ActionId::Exit)),
          actionSkip(window.action(MainWindow::ActionId::Skip)),
          actionAbout(window.action(MainWindow::ActionId::About)),
          actionEnglish(window.action(MainWindow::ActionId::English)),
          actionGerman(window.action(MainWindow::ActionId::German))
    {
    }

    QMenuBar *menuBar;
    QWidget *centralWidget;
    QVBoxLayout *verticalLayout;
    QMenu *menuFile;
    QMenu *menuEdit;
    QMenu *menuHelp;
    QMenu *menuLanguage;
    QAction *actionOpen;
    QAction *actionSave;
    QAction *actionSaveAs;
    QAction *actionExportJson;
    QAction *actionExit;
    QAction *actionSkip;
    QAction *actionAbout;
    QAction *actionEnglish;
    QAction *actionGerman;
};

struct WindowUnderTest
{
    WindowUnderTest() : script(std::make_shared<ScriptedDialogs::Script>())
    {
        window.setDialogs(std::make_unique<ScriptedDialogs>(script));
    }
    explicit WindowUnderTest(std::unique_ptr<MainWindow> custom)
        : script(std::make_shared<ScriptedDialogs::Script>()), owned(std::move(custom))
    {
        owned->setDialogs(std::make_unique<ScriptedDialogs>(script));
    }

    MainWindow &w() { return owned ? *owned : window; }
    WindowParts ui() { return WindowParts(w()); }

    // Shows the window at `size` and makes it the active one; false when it never showed.
    bool showActive(const QSize &size = QSize(700, 500))
    {
        w().resize(size);
        w().show();
        if (!QTest::qWaitForWindowExposed(&w())) {
            return false;
        }
        w().activateWindow();
        return true;
    }

    void open(const QString &path)
    {
        script->openAnswers.append(path);
        ui().actionOpen->trigger();
    }
    void saveAs(const QString &path)
    {
        script->saveAnswers.append(path);
        ui().actionSaveAs->trigger();
    }

    std::shared_ptr<ScriptedDialogs::Script> script;
    MainWindow window;
    std::unique_ptr<MainWindow> owned;
};

// Every item of the tree, depth first in pre-order.
inline QList<QtBrowserItem *> allItems(QtTreePropertyBrowser *browser)
{
    QList<QtBrowserItem *> result;
    std::function<void(QtBrowserItem *)> walk = [&](QtBrowserItem *item) {
        result.append(item);
        for (QtBrowserItem *child : item->children()) {
            walk(child);
        }
    };
    for (QtBrowserItem *item : browser->topLevelItems()) {
        walk(item);
    }
    return result;
}

// The first row of the datum of the engine property called `name` (its "Data" group's
// first child), or null.
inline QtBrowserItem *dataRowOf(MainWindow &window, const QString &name)
{
    QtTreePropertyBrowser *browser = window.propertyBrowser();
    if (!browser || !window.propertyLinker()) {
        return nullptr;
    }
    for (QtBrowserItem *item : allItems(browser)) {
        if (item->property()->propertyName() != QLatin1String("Value") ||
            window.propertyLinker()->stringManager()->value(item->property()) != name) {
            continue;
        }
        QtBrowserItem *nameGroup = item->parent();
        QtBrowserItem *propertyGroup = nameGroup ? nameGroup->parent() : nullptr;
        if (nameGroup && nameGroup->property()->propertyName() == QLatin1String("Name") &&
            propertyGroup && propertyGroup->children().size() == 4 &&
            !propertyGroup->children().at(3)->children().isEmpty()) {
            return propertyGroup->children().at(3)->children().first();
        }
    }
    return nullptr;
}

inline QString textOf(QtBrowserItem *item)
{
    return item ? item->property()->valueText() : QString();
}

inline QStringList headerLabels(QtTreePropertyBrowser *browser)
{
    QAbstractItemModel *model = browser->treeView()->model();
    return {model->headerData(0, Qt::Horizontal).toString(),
            model->headerData(1, Qt::Horizontal).toString()};
}

// Clicks the value cell of `item`, replaces the editor's text and presses Enter.
inline bool typeIntoRow(QtTreePropertyBrowser *browser, QtBrowserItem *item, const QString &text)
{
    QWidget *window = browser->window();
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            return false;
        }
    }
    QTreeView *view = browser->treeView();
    const QModelIndex index = browser->indexOf(item, 1);
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    if (!cell.isValid()) {
        return false;
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QWidget *editor = QApplication::focusWidget();
    if (!editor || editor == view) {
        return false;
    }
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}
