// SPDX-License-Identifier: GPL-3.0-or-later
// Quick open and Replace in Folder in a real window on an X server (Xvfb), driven by real
// key presses and clicks from xdotool: a material is opened by typing part of its name,
// and a replacement is previewed, applied and taken back through the Edit menu.
#include "MainWindowTestSupport.h"

#include "FolderSearchDock.h"
#include "MaterialsDock.h"
#include "QuickOpenDialog.h"
#include "WorkspaceTool.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>

namespace {

// Runs xdotool while this process keeps handling its own events.
bool xdotool(const QStringList &arguments)
{
    // QProcess starts xdotool without blocking; polling with qWaitFor instead of waitForFinished
    // keeps this process's event loop turning, so the window can receive and handle the X events
    // xdotool sends while it is still running.
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted()) {
        return false;
    }
    // The limit is 20 seconds; on timeout xdotool is killed and reaped before returning, so no
    // stray process outlives the call, and the call counts as a failure.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    // A short pause lets the events xdotool produced reach the window and be handled before the
    // caller checks their effect.
    QTest::qWait(50);
    // Success needs both a normal exit and exit code zero; a crash or a non-zero code both give
    // false.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool clickOn(QWidget *widget)
{
    // xdotool works in screen coordinates, so the widget's centre is mapped to global ones; aiming
    // at the centre keeps the click off the widget's edges.
    const QPoint global = widget->mapToGlobal(widget->rect().center());
    // With --sync, mousemove waits until the pointer has arrived before "click 1" presses and
    // releases the left button.
    return xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
                    "click", "1"});
}

bool chooseFromMenu(MainWindow &window, QMenu *menu, QAction *action)
{
    QMenuBar *bar = window.menuBar();
    // The title's position comes from the menu bar's geometry for the menu's own action, so the
    // menu is opened by a click as a user would open it.
    const QPoint title = bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center());
    // The conditions chain: a failed click skips the wait, and a menu that is not shown within 10
    // seconds means the entry is never clicked.
    if (!xdotool({"mousemove", "--sync", QString::number(title.x()), QString::number(title.y()),
                  "click", "1"}) ||
        !QTest::qWaitFor([&] { return menu->isVisible(); }, 10000)) {
        return false;
    }
    // The entry's geometry is read only after the menu is visible, since its position on screen
    // depends on where the menu opened.
    const QPoint entry = menu->mapToGlobal(menu->actionGeometry(action).center());
    return xdotool({"mousemove", "--sync", QString::number(entry.x()), QString::number(entry.y()),
                    "click", "1"});
}

} // namespace

class RealWorkspaceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void quickOpenByTyping();
    void replaceInFolderThenUndo();

private:
    // A path below the temporary "mod" folder, e.g. mod("leafs._xmat") gives "<temporary
    // dir>/mod/leafs._xmat".
    QString mod(const QString &name) const
    {
        return m_dir->filePath(QStringLiteral("mod/") + name);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WindowUnderTest> m_window;
};

void RealWorkspaceTest::initTestCase()
{
    // QSKIP here skips every test of the class, since neither key presses nor clicks can be sent
    // without an X server and xdotool.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs a real X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    }
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        QSKIP("xdotool is not installed");
    }
    installReportHandlers("", false);
}

void RealWorkspaceTest::init()
{
    // Settings are cleared before each test so no remembered state from an earlier run changes
    // what the window shows.
    clearAllSettings();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("mod")));
    for (const char *name : {"typical._xmat", "leafs._xmat", "sky-dome._xmat"}) {
        QVERIFY(
            QFile::copy(examplePath(QString::fromLatin1(name)), mod(QString::fromLatin1(name))));
        // Owner read and write are set on each copy so the replacement can rewrite the files
        // whatever permissions the examples had.
        QFile::setPermissions(mod(QString::fromLatin1(name)), QFile::ReadOwner | QFile::WriteOwner);
    }
    m_window = std::make_unique<WindowUnderTest>();
    // The folder is set before the window is shown, so the materials list and quick open see the
    // three copies.
    m_window->w().workspaceTool()->setFolders({m_dir->filePath(QStringLiteral("mod"))});
    QVERIFY(m_window->showActive(QSize(1000, 800)));
    QVERIFY(QTest::qWaitForWindowActive(&m_window->w()));
}

void RealWorkspaceTest::cleanup()
{
    // The window goes first, so it no longer uses the folder when the temporary directory is
    // removed.
    m_window.reset();
    m_dir.reset();
}

void RealWorkspaceTest::quickOpenByTyping()
{
    QVERIFY(xdotool({"key", "--delay", "20", "ctrl+p"}));
    QuickOpenDialog *dialog = m_window->w().workspaceTool()->quickOpenDialog();
    QTRY_VERIFY(dialog->isVisible());
    // Typing waits for the name field's focus; keys sent earlier would go to whichever widget held
    // focus.
    QTRY_VERIFY(dialog->nameField()->hasFocus());
    QVERIFY(xdotool({"type", "--delay", "30", "sky"}));
    // Of the three names only "sky-dome._xmat" contains "sky", so Return must open exactly that
    // file.
    QTRY_COMPARE(dialog->nameField()->text(), QStringLiteral("sky"));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_COMPARE(m_window->w().filePath(), mod(QStringLiteral("sky-dome._xmat")));
    QVERIFY(!dialog->isVisible());
}

void RealWorkspaceTest::replaceInFolderThenUndo()
{
    QMap<QString, QByteArray> before;
    // The bytes of every listed material are kept so preview, apply and undo can each be checked
    // against them.
    for (const QString &path : m_window->w().workspaceTool()->materialsDock()->materials()) {
        before.insert(path, readAll(path));
    }
    QCOMPARE(before.size(), 3);
    QVERIFY(xdotool({"key", "--delay", "20", "ctrl+shift+h"}));
    FolderSearchDock *dock = m_window->w().workspaceTool()->searchDock();
    QTRY_VERIFY(dock->isVisible());
    QVERIFY(dock->replaceMode());
    QTest::qWait(200);
    QVERIFY(clickOn(dock->fromField()));
    QTRY_VERIFY(dock->fromField()->hasFocus());
    QVERIFY(xdotool({"type", "--delay", "20", "Textures/"}));
    QVERIFY(clickOn(dock->toField()));
    QTRY_VERIFY(dock->toField()->hasFocus());
    QVERIFY(xdotool({"type", "--delay", "20", "Textures/HD/"}));
    QTRY_COMPARE(dock->toField()->text(), QStringLiteral("Textures/HD/"));
    QVERIFY(clickOn(dock->runButton()));
    // Running only previews, which may take a while; the apply button becoming enabled marks the
    // end of the preview.
    QTRY_VERIFY_WITH_TIMEOUT(dock->applyButton()->isEnabled(), 30000);
    QCOMPARE(dock->results()->topLevelItemCount(), 3);
    // The preview alone must leave every file byte for byte as it was.
    for (auto it = before.begin(); it != before.end(); ++it) {
        QCOMPARE(readAll(it.key()), it.value());
    }

    QVERIFY(clickOn(dock->applyButton()));
    QTRY_VERIFY(dock->status()->text().startsWith(QLatin1String("Replaced in 3 files")));
    for (auto it = before.begin(); it != before.end(); ++it) {
        QVERIFY(readAll(it.key()) != it.value());
        QVERIFY(readAll(it.key()).contains("Textures/HD/"));
    }

    const WindowParts ui(m_window->w());
    QAction *undo = m_window->w().action(MainWindow::ActionId::UndoReplaceInFolder);
    QVERIFY(undo->isEnabled());
    // Undo is reached through the Edit menu by clicks, not by triggering the action directly.
    QVERIFY(chooseFromMenu(m_window->w(), ui.menuEdit, undo));
    QTRY_VERIFY(dock->status()->text().startsWith(QLatin1String("Restored 3 files")));
    for (auto it = before.begin(); it != before.end(); ++it) {
        QCOMPARE(readAll(it.key()), it.value());
    }
    // Once restored, undo is no longer offered, so there is a single step to take back.
    QVERIFY(!undo->isEnabled());
}

GLAZEWRIGHT_APP_TEST_MAIN(RealWorkspaceTest)
#include "tst_realworkspace.moc"
