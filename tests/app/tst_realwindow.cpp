// SPDX-License-Identifier: GPL-3.0-or-later
// The editor in a real window on an X server (Xvfb): the value is changed with real
// pointer and key events sent by xdotool, saved through the File menu, and is there
// after the file is opened again. And the real program, started with a file to open.
#include "MainWindowTestSupport.h"

#include "AssetsTool.h"
#include "GraphDock.h"
#include "GraphItems.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "InspectorDock.h"
#include "IssuesDock.h"
#include "PropertyFindBar.h"
#include "SamplerBadgeItem.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "TextureMaker.h"

#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

// Runs xdotool while this process keeps handling its own events.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted()) {
        return false;
    }
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    QTest::qWait(50);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What xdotool prints, or an empty text when it failed.
QString xdotoolOutput(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted() ||
        !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

// The real program, with its settings and data in `dir`.
struct ProgramRun
{
    QProcess process;
    explicit ProgramRun(const QTemporaryDir &dir, const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(GLAZEWRIGHT_BINARY_DIR "/app/glazewright"), arguments);
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

bool clickAt(const QPoint &global)
{
    return xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
                    "click", "1"});
}

bool chooseFromFileMenu(MainWindow &window, QAction *action)
{
    const WindowParts ui(window);
    QMenuBar *bar = window.menuBar();
    const QRect title = bar->actionGeometry(ui.menuFile->menuAction());
    if (!clickAt(bar->mapToGlobal(title.center()))) {
        return false;
    }
    if (!QTest::qWaitFor([&] { return ui.menuFile->isVisible(); }, 10000)) {
        return false;
    }
    const QRect entry = ui.menuFile->actionGeometry(action);
    return clickAt(ui.menuFile->mapToGlobal(entry.center()));
}

} // namespace

class RealWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editSaveReopen();
    void programStartsWithTheFileOpen_data();
    void programStartsWithTheFileOpen();
    void findAndCopy();
    void unsavedWorkSurvivesAKill();
    void oversizedPlaceFitsTheScreen();
    void changeOnDiskAsksAboutUnsavedWork();
    void undoRedoThroughKeys();
    void connectByDragging();
    void missingTextureIsMarked();
    void sixEditTask();
    void inspectorEditSaved();
};

void RealWindowTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs a real X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    }
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        QSKIP("xdotool is not installed");
    }
    recordHandlerBoxes();
    installReportHandlers("", false);
}

void RealWindowTest::editSaveReopen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyExample(dir, "typical._xmat", "real._xmat");
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w()));

    t.script->openAnswers.append(path);
    QVERIFY(chooseFromFileMenu(t.w(), t.ui().actionOpen));
    QTRY_VERIFY(t.w().propertyBrowser() != nullptr);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    QtBrowserItem *row = dataRowOf(t.w(), "Description");
    QVERIFY(row);

    QTreeView *view = browser->treeView();
    const QModelIndex index = browser->indexOf(row, 1);
    view->scrollTo(index);
    QTest::qWait(100);
    const QPoint cell = view->viewport()->mapToGlobal(view->visualRect(index).center());
    QVERIFY(clickAt(cell));
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr);
    QVERIFY(xdotool({"key", "--delay", "20", "ctrl+a"}));
    QVERIFY(xdotool({"type", "--delay", "20", "Typed for real"}));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_COMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Typed for real"));
    QVERIFY(t.ui().actionSave->isEnabled());

    QVERIFY(chooseFromFileMenu(t.w(), t.ui().actionSave));
    QTRY_VERIFY(!t.ui().actionSave->isEnabled());
    QVERIFY(handlerBoxes().empty());

    // The reopened file gets a browser of its own; the new one may well be made where the
    // old one stood, so the old one's end is what tells.
    const QPointer<QtTreePropertyBrowser> oldBrowser(browser);
    t.script->openAnswers.append(path);
    QVERIFY(chooseFromFileMenu(t.w(), t.ui().actionOpen));
    QTRY_VERIFY(oldBrowser.isNull());
    QVERIFY(t.w().propertyBrowser() != nullptr);
    QCOMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Typed for real"));
    QVERIFY(handlerBoxes().empty());
}

void RealWindowTest::programStartsWithTheFileOpen_data()
{
    QTest::addColumn<bool>("withLog");
    QTest::newRow("glazewright FILE") << false;
    QTest::newRow("glazewright log FILE") << true;
}

void RealWindowTest::programStartsWithTheFileOpen()
{
    QFETCH(bool, withLog);
    const QString program = QStringLiteral(GLAZEWRIGHT_BINARY_DIR "/app/glazewright");
    if (!QFile::exists(program)) {
        QSKIP("the editor program is not built");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A copy of the program, so that its log lands in this folder.
    const QString copy = dir.filePath("glazewright");
    QVERIFY(QFile::copy(program, copy));
    const QString path = copyExample(dir, "typical._xmat", "started._xmat");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // Relative to the folder it is started in.
    process.setWorkingDirectory(dir.path());
    QStringList arguments{"started._xmat"};
    if (withLog) {
        arguments.prepend("log");
    }
    process.start(copy, arguments);
    QVERIFY(process.waitForStarted());

    // The window's title on the X server names the file.
    const bool found = xdotool({"search", "--sync", "--onlyvisible", "--name",
                                "^Kelmora Glazewright Varor - started\\._xmat$"});
    const bool running = process.state() == QProcess::Running;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(running, process.readAllStandardError().constData());
    QVERIFY(found);

    const QByteArray log = readAll(dir.filePath("log.txt"));
    if (withLog) {
        QVERIFY2(log.contains("Opening \"" + QFile::encodeName(path) + "\"."), log.constData());
    } else {
        QVERIFY(!QFile::exists(dir.filePath("log.txt")));
    }
}

// Unsaved edits made with real keys, the program killed: the next start offers them,
// Enter restores them, and the window shows an unsaved material of the original name.
void RealWindowTest::unsavedWorkSurvivesAKill()
{
    if (!QFile::exists(QStringLiteral(GLAZEWRIGHT_BINARY_DIR "/app/glazewright"))) {
        QSKIP("the editor program is not built");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyExample(dir, "typical._xmat", "crash._xmat");
    const QByteArray original = readAll(path);
    const QString recovery = dir.filePath("data/Fennwick/Glazewright Varor/recovery");
    {
        ProgramRun run(dir, {"crash._xmat"});
        QVERIFY(run.process.waitForStarted());
        QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name",
                         "^Kelmora Glazewright Varor - crash\\._xmat$", "windowfocus", "--sync"}));
        // The find bar and back puts the focus in the tree; F3 goes to a texture path.
        QVERIFY(xdotool({"key", "--delay", "40", "ctrl+f", "Escape", "F3", "F2", "ctrl+a"}));
        QVERIFY(xdotool({"type", "--delay", "10", "Textures/Kept.dds"}));
        QVERIFY(xdotool({"key", "Return"}));
        QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name",
                         "^Kelmora Glazewright Varor - crash\\._xmat\\*$"}));
        // Kept a few seconds after the last change.
        QVERIFY(QTest::qWaitFor([&] {
            return !QDir(recovery).entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty() &&
                   QFileInfo::exists(recovery + "/" +
                                     QDir(recovery).entryList(QDir::Dirs | QDir::NoDotAndDotDot).at(0) +
                                     "/material.json");
        }, 20000));
        run.process.kill();
        QVERIFY(run.process.waitForFinished());
    }
    QCOMPARE(readAll(path), original);

    ProgramRun again(dir);
    QVERIFY(again.process.waitForStarted());
    QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Recover Unsaved Changes$",
                     "windowfocus", "--sync"}));
    QVERIFY(xdotool({"key", "Return"}));
    QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name",
                     "^Kelmora Glazewright Varor - crash\\._xmat\\*$"}));
    QCOMPARE(readAll(path), original);
}

// A stored size far wider than any screen (a window once widened by a long message) starts
// on the screen.
void RealWindowTest::oversizedPlaceFitsTheScreen()
{
    if (!QFile::exists(QStringLiteral(GLAZEWRIGHT_BINARY_DIR "/app/glazewright"))) {
        QSKIP("the editor program is not built");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("config/Fennwick"));
    QVERIFY(writeAll(dir.filePath("config/Fennwick/Glazewright Varor.conf"),
                     "[MainWindow]\nsize=@Size(32767 1000)\npos=@Point(0 0)\n"));
    ProgramRun run(dir);
    QVERIFY(run.process.waitForStarted());
    const QString window = xdotoolOutput({"search", "--sync", "--onlyvisible", "--name",
                                          "^Kelmora Glazewright Varor$"}).split('\n').value(0);
    QVERIFY(!window.isEmpty());
    const QString geometry = xdotoolOutput({"getwindowgeometry", "--shell", window});
    QRect shown;
    for (const QString &line : geometry.split('\n')) {
        const QString value = line.section('=', 1);
        if (line.startsWith("X=")) shown.moveLeft(value.toInt());
        if (line.startsWith("Y=")) shown.moveTop(value.toInt());
        if (line.startsWith("WIDTH=")) shown.setWidth(value.toInt());
        if (line.startsWith("HEIGHT=")) shown.setHeight(value.toInt());
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(screen.contains(shown), qPrintable(geometry));
}

// The open file changed by another program while the editor holds unsaved edits: the
// editor asks, and Keep mine (the default) keeps them.
void RealWindowTest::changeOnDiskAsksAboutUnsavedWork()
{
    if (!QFile::exists(QStringLiteral(GLAZEWRIGHT_BINARY_DIR "/app/glazewright"))) {
        QSKIP("the editor program is not built");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyExample(dir, "typical._xmat", "shared._xmat");
    ProgramRun run(dir, {"shared._xmat"});
    QVERIFY(run.process.waitForStarted());
    QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name",
                     "^Kelmora Glazewright Varor - shared\\._xmat$", "windowfocus", "--sync"}));
    QVERIFY(xdotool({"key", "--delay", "40", "ctrl+f", "Escape", "F3", "F2", "ctrl+a"}));
    QVERIFY(xdotool({"type", "--delay", "10", "Textures/Mine.dds"}));
    QVERIFY(xdotool({"key", "Return"}));
    QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name",
                     "^Kelmora Glazewright Varor - shared\\._xmat\\*$"}));

    // Another program writes the file.
    QByteArray other = readAll(path);
    const qsizetype at = other.indexOf("Rough quarry stone");
    QVERIFY(at >= 0);
    other.replace(at, 5, "Shiny");
    QVERIFY(writeAll(path, other));
    QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name", "^File Changed on Disk$",
                     "windowfocus", "--sync"}));
    QVERIFY(xdotool({"key", "Return"}));
    // A reload would have taken the mark away by now.
    QTest::qWait(1000);
    // Kept: still unsaved, the other program's file untouched.
    QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--name",
                     "^Kelmora Glazewright Varor - shared\\._xmat\\*$"}));
    QCOMPARE(readAll(path), other);
}

// Ctrl+F, a name, Enter, Escape and Ctrl+C with real keys: the clipboard has the hit.
void RealWindowTest::findAndCopy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w()));
    t.open(copyExample(dir, "typical._xmat"));
    QVERIFY(t.w().propertyBrowser() != nullptr);
    t.w().propertyBrowser()->treeView()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("nothing yet"));

    QVERIFY(xdotool({"key", "--delay", "20", "ctrl+f"}));
    QTRY_VERIFY(QApplication::focusWidget() == t.w().findBar()->lineEdit());
    QVERIFY(xdotool({"type", "--delay", "20", "SpecularIntensity"}));
    QVERIFY(xdotool({"key", "Return"}));
    QVERIFY(xdotool({"key", "Escape"}));
    QTRY_VERIFY(!t.w().findBar()->isVisible());
    QTRY_VERIFY(QApplication::focusWidget() == t.w().propertyBrowser()->treeView());
    QVERIFY(xdotool({"key", "ctrl+c"}));
    QTRY_VERIFY(QApplication::clipboard()->text().contains(QStringLiteral("SpecularIntensity")));
}

// F3 and F2 to the first two texture paths, typing, then Ctrl+Z, Ctrl+S, Ctrl+Shift+Z and
// Ctrl+S with real keys: the file holds first one change, then both.
void RealWindowTest::undoRedoThroughKeys()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyExample(dir, "typical._xmat", "undo._xmat");
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w()));
    t.script->openAnswers.append(path);
    QVERIFY(chooseFromFileMenu(t.w(), t.ui().actionOpen));
    QTRY_VERIFY(t.w().propertyBrowser() != nullptr);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    QTreeView *view = browser->treeView();
    // Focus in the tree: a click on the label of the first row in sight.
    const QModelIndex first = view->indexAt(QPoint(view->indentation() * 3, 2));
    QVERIFY(first.isValid());
    QVERIFY(clickAt(view->viewport()->mapToGlobal(view->visualRect(first).center())));
    QTRY_VERIFY(QApplication::focusWidget() == view);

    for (const char *text : {"Textures/First_Change.dds", "Textures/Second_Change.dds"}) {
        QVERIFY(xdotool({"key", "F3"}));
        QVERIFY(xdotool({"key", "F2"}));
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr);
        QVERIFY(xdotool({"key", "--delay", "20", "ctrl+a"}));
        QVERIFY(xdotool({"type", "--delay", "10", text}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_VERIFY(QApplication::focusWidget() == view);
    }
    QTRY_VERIFY(t.w().isWindowModified());
    QVERIFY(t.w().windowTitle().endsWith(QStringLiteral("undo._xmat[*]")));

    QVERIFY(xdotool({"key", "ctrl+z"}));
    QVERIFY(xdotool({"key", "ctrl+s"}));
    QTRY_VERIFY(!t.ui().actionSave->isEnabled());
    QVERIFY(!t.w().isWindowModified());
    QByteArray saved = readAll(path);
    QVERIFY(saved.contains("Textures/First_Change.dds"));
    QVERIFY(!saved.contains("Textures/Second_Change.dds"));

    QVERIFY(xdotool({"key", "ctrl+shift+z"}));
    QTRY_VERIFY(t.ui().actionSave->isEnabled());
    QVERIFY(xdotool({"key", "ctrl+s"}));
    QTRY_VERIFY(!t.ui().actionSave->isEnabled());
    saved = readAll(path);
    QVERIFY(saved.contains("Textures/First_Change.dds"));
    QVERIFY(saved.contains("Textures/Second_Change.dds"));
    QVERIFY(handlerBoxes().empty());
}

// A link dragged with the real pointer from the constant's output to the shader's unlinked
// SelfIllumination input: the input's token becomes the constant's, and is saved so.
void RealWindowTest::connectByDragging()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyExample(dir, "typical._xmat", "linked._xmat");
    WindowUnderTest t;
    // All of it on the 1280 x 1024 screen, where the pointer can reach.
    t.w().setGeometry(20, 40, 1200, 800);
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w()));
    t.open(path);
    GraphDock *dock = t.w().graphDock();
    QTRY_VERIFY(dock->isVisible());
    t.w().resizeDocks({dock}, {800}, Qt::Horizontal);
    QTest::qWait(100);
    GraphView *view = dock->view();
    view->fitToView();
    QTest::qWait(100);
    GraphScene *scene = dock->scene();
    auto *constant = static_cast<GraphNodeItem *>(scene->nodeItem(5));
    auto *shader = static_cast<GraphNodeItem *>(scene->nodeItem(0));
    QCOMPARE(scene->graph().nodes[0].inputs[2].name, std::string("ColorSrcSelfIllumination"));
    const auto global = [&](const QPointF &scenePoint) {
        return view->viewport()->mapToGlobal(view->mapFromScene(scenePoint));
    };
    const QPoint from = global(constant->outputPoint());
    const QPoint to = global(shader->inputPoint(2));
    const QRect screen = t.w().screen()->geometry();
    for (const QPoint &point : {from, to}) {
        QVERIFY(view->viewport()->rect().contains(view->viewport()->mapFromGlobal(point)));
        QVERIFY(screen.contains(point));
    }

    QVERIFY(xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                     "mousedown", "1"}));
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = from + (to - from) * step / 5;
        QVERIFY(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
    }
    QVERIFY(xdotool({"mouseup", "1"}));

    const QByteArray token(reinterpret_cast<const char *>(scene->graph().nodes[5].base->Token.Guid),
                           16);
    QTRY_COMPARE(
        QByteArray(reinterpret_cast<const char *>(scene->graph().nodes[0].inputs[2].token), 16),
        token);
    QCOMPARE(t.w().materialDocument()->undoStack()->undoText(),
             QStringLiteral("Connect 'ColorSrcSelfIllumination'"));
    QVERIFY(scene->inputItem(0, 2));
    QVERIFY(xdotool({"key", "ctrl+s"}));
    QTRY_VERIFY(!t.ui().actionSave->isEnabled());
    // The token now appears once more in the file: in the element and in two inputs.
    QCOMPARE(readAll(path).count(token), 3);
    QVERIFY(handlerBoxes().empty());
}

void RealWindowTest::missingTextureIsMarked()
{
    // Two of the typical material's three textures lie in the data folder.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    for (const char *name : {"Stone_Quarry_Diffuse", "Stone_Quarry_Normal"}) {
        QVERIFY(texgen::writeTexture(
            texgen::testPicture(64, 64),
            dir.filePath(QStringLiteral("data/textures/%1.dds").arg(QLatin1String(name))),
            texgen::DdsFormat::Dxt5, true, &error));
    }
    {
        QSettings settings;
        settings.setValue(QStringLiteral("dataFolders/gameFolder"), QString());
        settings.setValue(QStringLiteral("dataFolders/extraFolders"),
                          QStringList{dir.filePath(QStringLiteral("data"))});
    }
    const QString path = copyExample(dir, "typical._xmat", "marked._xmat");
    WindowUnderTest t;
    t.w().resize(1100, 800);
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w()));

    t.script->openAnswers.append(path);
    QVERIFY(chooseFromFileMenu(t.w(), t.ui().actionOpen));
    QTRY_VERIFY(t.w().propertyBrowser() != nullptr);

    // The Issues dock lists the missing texture, and the status bar counts it.
    AssetsTool *tool = t.w().assetsTool();
    QTreeWidget *list = tool->issuesDock()->list();
    QTRY_VERIFY(tool->issuesDock()->isVisible());
    QTRY_COMPARE(list->topLevelItemCount(), 1);
    QTreeWidgetItem *entry = list->topLevelItem(0);
    QCOMPARE(entry->text(1),
             QStringLiteral("Texture not found: Textures/Stone_Quarry_Specular.dds"));
    QVERIFY(tool->statusLabel()->text().startsWith(QStringLiteral("1 error")));

    // A real double-click on the entry makes its path row current; the row carries the mark.
    list->scrollToItem(entry);
    const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(entry).center());
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                     "click", "--repeat", "2", "--delay", "80", "1"}));
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    QTRY_VERIFY(browser->currentItem() != nullptr);
    QtBrowserItem *row = browser->currentItem();
    QCOMPARE(textOf(row), QStringLiteral("Textures/Stone_Quarry_Specular.dds"));
    const QModelIndex cell = browser->indexOf(row, 1);
    QVERIFY(!cell.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Texture not found")));
    // The found ones have none.
    QtBrowserItem *found = nullptr;
    for (QtBrowserItem *item : allItems(browser)) {
        if (textOf(item) == QLatin1String("Textures/Stone_Quarry_Diffuse.dds")) {
            found = item;
        }
    }
    QVERIFY(found);
    QVERIFY(browser->indexOf(found, 1).data(Qt::DecorationRole).isNull());

    // The sampler's node carries the mark too, and the found samplers their thumbnails.
    const GraphScene *scene = t.w().graphDock()->scene();
    int marked = 0;
    for (int n = 0; n < int(scene->graph().nodes.size()); ++n) {
        for (QGraphicsItem *child : scene->nodeItem(n)->childItems()) {
            if (child->type() == SamplerBadgeItem::Type) {
                const auto *badge = static_cast<SamplerBadgeItem *>(child);
                marked += badge->missing() ? 1 : 0;
            }
        }
    }
    QCOMPARE(marked, 1);
    // Decoded off the window's thread, they arrive a little later.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            int count = 0;
            for (int n = 0; n < int(scene->graph().nodes.size()); ++n) {
                for (QGraphicsItem *child : scene->nodeItem(n)->childItems()) {
                    if (child->type() == SamplerBadgeItem::Type &&
                        !static_cast<SamplerBadgeItem *>(child)->thumbnail().isNull()) {
                        ++count;
                    }
                }
            }
            return count == 2;
        }(),
        10000);
    QVERIFY(handlerBoxes().empty());
}

// The modder's task from a first start (no settings), with the material open as after
// `glazewright FILE`: two texture paths, SpecularIntensity, the blend mode and a sampler's
// TexRepeatU changed, the last of them undone, saved. Every key press, click and typed text
// is one step; the steps are listed as they are taken.
void RealWindowTest::sixEditTask()
{
    const QString cli = QStringLiteral(GLAZEWRIGHT_BINARY_DIR "/cli/glazewright-cli");
    if (!QFile::exists(cli)) {
        QSKIP("glazewright-cli is not built");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyExample(dir, "typical._xmat", "task._xmat");
    clearAllSettings();
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w()));
    QVERIFY(t.w().openPath(path));
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    QTreeView *view = browser->treeView();
    vxPropertyLinker *linker = t.w().propertyLinker();
    QTest::qWait(200);

    // The first window has room for the tree and the graph side by side.
    QVERIFY(t.w().graphDock()->isVisible());
    QVERIFY2(view->header()->sectionSize(1) >= 200,
             qPrintable(QString::number(view->header()->sectionSize(1))));

    QStringList steps;
    const auto step = [&steps](const QString &what, const QStringList &arguments) {
        steps << what;
        return xdotool(arguments);
    };
    const auto clickStep = [&](const QString &what, const QPoint &global) {
        steps << what;
        return clickAt(global);
    };
    const auto namedRowShown = [&](const QString &name, QtBrowserItem *under = nullptr) {
        const QList<QtBrowserItem *> rows = under ? under->children() : allItems(browser);
        for (QtBrowserItem *item : rows) {
            const QModelIndex index = browser->indexOf(item, 1);
            if (linker->namedPropertyName(item->property()) == name &&
                view->viewport()->rect().contains(view->visualRect(index))) {
                return item;
            }
        }
        return static_cast<QtBrowserItem *>(nullptr);
    };
    const auto cellOf = [&](QtBrowserItem *item) {
        return view->viewport()->mapToGlobal(view->visualRect(browser->indexOf(item, 1)).center());
    };
    const auto editor = [&](QtBrowserItem *item) {
        return view->indexWidget(browser->indexOf(item, 1));
    };
    // Picks `entry` in the open drop-down list of `item`.
    const auto chooseFromList = [&](QtBrowserItem *item, const QString &entry) {
        auto *list = qobject_cast<QComboBox *>(editor(item));
        if (list == nullptr || !QTest::qWaitFor([list] { return list->view()->isVisible(); })) {
            return false;
        }
        const int row = list->findText(entry);
        QAbstractItemView *entries = list->view();
        const QRect rect = entries->visualRect(list->model()->index(row, 0));
        return row >= 0 &&
               clickStep("click " + entry, entries->viewport()->mapToGlobal(rect.center()));
    };

    // The blend mode: its row is in sight when the file opens, and its list opens at once.
    QtBrowserItem *blendMode = namedRowShown("BlendMode");
    QVERIFY(blendMode);
    QVERIFY(clickStep("click BlendMode's value", cellOf(blendMode)));
    QVERIFY(chooseFromList(blendMode, "eEShaderMaterialBlendMode_AlphaBlend"));
    QTRY_VERIFY(browser->indexOf(blendMode, 1).data(QtTreePropertyBrowser::HintRole).toString()
                    .endsWith("AlphaBlend"));

    // SpecularIntensity, on its named row: the editor opens with its text selected.
    QtBrowserItem *specular = namedRowShown("SpecularIntensity");
    QVERIFY(specular);
    QVERIFY(clickStep("click SpecularIntensity's value", cellOf(specular)));
    QTRY_VERIFY(editor(specular) && editor(specular)->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(step("type 0.5", {"type", "--delay", "20", "0.5"}));
    QVERIFY(step("Return", {"key", "Return"}));
    QTRY_VERIFY(QApplication::focusWidget() == view);

    // The two texture paths: F3 goes to the next one, F2 opens it with its text selected.
    for (const QString &texture : {QStringLiteral("Textures/Marble_Diffuse.dds"),
                                   QStringLiteral("Textures/Marble_Normal.dds")}) {
        QVERIFY(step("F3", {"key", "F3"}));
        QVERIFY(step("F2", {"key", "F2"}));
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr);
        QVERIFY(step("type " + texture, {"type", "--delay", "10", texture}));
        QVERIFY(step("Return", {"key", "Return"}));
        QTRY_VERIFY(QApplication::focusWidget() == view);
        QTRY_COMPARE(browser->currentItem()->property()->valueText(), texture);
    }

    // The sampler's TexRepeatU sits just below its path, in sight.
    QtBrowserItem *pathRow = browser->currentItem()->parent()->parent();
    QtBrowserItem *texRepeat = namedRowShown("TexRepeatU", pathRow->parent());
    QVERIFY(texRepeat);
    QVERIFY(clickStep("click TexRepeatU's value", cellOf(texRepeat)));
    QVERIFY(chooseFromList(texRepeat, "eEColorSrcSampleTexRepeat_Clamp"));
    QTRY_COMPARE(t.w().undoAction()->text(), QStringLiteral("Undo Change 'TexRepeatU'"));

    // Undo the last one, save.
    QVERIFY(step("Ctrl+Z", {"key", "ctrl+z"}));
    QTRY_COMPARE(t.w().undoAction()->text(), QStringLiteral("Undo Change 'ImageFilePath'"));
    QVERIFY(step("Ctrl+S", {"key", "ctrl+s"}));
    QTRY_VERIFY(!t.w().isWindowModified());
    QVERIFY(handlerBoxes().empty());

    for (qsizetype i = 0; i < steps.size(); ++i) {
        qInfo("step %2d: %s", int(i + 1), qPrintable(steps[i]));
    }
    QVERIFY2(steps.size() <= 20, qPrintable(QString::number(steps.size())));

    // What the file holds now against the example it was copied from: the four values, and
    // none of the sizes that follow from them.
    QProcess diff;
    diff.start(cli, {QStringLiteral("diff"), examplePath("typical._xmat"), path});
    QVERIFY(diff.waitForFinished(30000));
    QCOMPARE(diff.exitCode(), 1);
    const QString changes = QString::fromUtf8(diff.readAllStandardOutput());
    const QStringList wanted = {
        "changed Data/BlendMode: eEShaderMaterialBlendMode_Masked -> "
        "eEShaderMaterialBlendMode_AlphaBlend",
        "changed Data/SpecularIntensity: 0.35 -> 0.5",
        "changed Data/ShaderElements[0]/ImageFilePath: "
        "Textures/Stone_Quarry_Diffuse.dds -> Textures/Marble_Diffuse.dds",
        "changed Data/ShaderElements[1]/ImageFilePath: "
        "Textures/Stone_Quarry_Normal.dds -> Textures/Marble_Normal.dds"};
    const QStringList values = changes.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(values, wanted);
}

// Ctrl+I, a name, Tab, a number, Enter and Ctrl+S with real keys: the file holds the number.
void RealWindowTest::inspectorEditSaved()
{
    const QString cli = QStringLiteral(GLAZEWRIGHT_BINARY_DIR "/cli/glazewright-cli");
    if (!QFile::exists(cli)) {
        QSKIP("glazewright-cli is not built");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyExample(dir, "typical._xmat", "inspected._xmat");
    clearAllSettings();
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w()));
    QVERIFY(t.w().openPath(path));
    auto *dock = t.w().findChild<InspectorDock *>(QStringLiteral("inspectorDock"));
    QVERIFY(dock);

    QVERIFY(xdotool({"key", "ctrl+i"}));
    QTRY_VERIFY(QApplication::focusWidget() == dock->filterField());
    QVERIFY(xdotool({"type", "--delay", "20", "SpecularIntensity"}));
    QTRY_COMPARE(dock->shownNames(), QStringList{QStringLiteral("SpecularIntensity")});
    QVERIFY(xdotool({"key", "Tab"}));
    QWidget *editor = dock->editorOf(QStringLiteral("SpecularIntensity"));
    QTRY_VERIFY(editor && (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget())));
    QVERIFY(xdotool({"type", "--delay", "20", "0.75"}));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_COMPARE(t.w().undoAction()->text(), QStringLiteral("Undo Change 'SpecularIntensity'"));
    QVERIFY(xdotool({"key", "ctrl+s"}));
    QTRY_VERIFY(!t.w().isWindowModified());
    QVERIFY(handlerBoxes().empty());

    QProcess get;
    get.start(cli, {QStringLiteral("get"), path, QStringLiteral("Data/SpecularIntensity")});
    QVERIFY(get.waitForFinished(30000));
    QCOMPARE(get.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(get.readAllStandardOutput()).trimmed(), QStringLiteral("0.75"));
}

GLAZEWRIGHT_APP_TEST_MAIN(RealWindowTest)
#include "tst_realwindow.moc"
