// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "MaterialJson.h"

#include "AssetsTool.h"
#include "DocumentActions.h"
#include "EditorContext.h"
#include "FileProgress.h"
#include "Glazewright.h"
#include "GraphDock.h"
#include "GraphDot.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "ImagePathStepper.h"
#include "IssuesDock.h"
#include "MainWindowDialogs.h"
#include "MaterialDocument.h"
#include "PreviewDock.h"
#include "PreviewSwatches.h"
#include "PropertyFindBar.h"
#include "PropertyRowActions.h"
#include "PropertyTreeShapeSelection.h"
#include "RecentFiles.h"
#include "SafeFileWriter.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "TextureDock.h"
#include "TreeSelectionLink.h"
#include "WindowPlacement.h"
#include "WorkspaceTool.h"
#include "ShapeActions.h"
#include "TemplateLibrary.h"
#include "TemplateStore.h"
#include "MaterialShape.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "ui_mainwindow.h"
#include "vxPropertyLinker.h"
#include "vxReport.h"
#include "vxRowTarget.h"
#include "xmatFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string SourceName = "mainwindow";

#ifdef Q_OS_WIN
const QString DefaultMaterialsFolder = QStringLiteral("\\data\\common\\materials\\");
#else
const QString DefaultMaterialsFolder = QStringLiteral("/data/common/materials/");
#endif

// The program's name: the title before the open file's name, in every language.
const QString BaseTitle = QStringLiteral("Kelmora Glazewright Varor");
const QString MaterialExtension = QStringLiteral("._xmat");

const char *const AboutText = QT_TRANSLATE_NOOP(
    "MainWindow",
    "<p></p><b>Glazewright Varor (rev. 1)</b> (March 26th 2011)"
    "<div style=\"text-indent:16px;\">Written by the Glazewright developers, for everyone who "
    "shapes the look of Kelmora.</div>"
    "<p>Support: see the <a href=\"README.md\">README</a> that comes with the program.</p>"
    "<p>Thanks to everyone who tried the editor on their materials and told us what went "
    "wrong.</p>"
    "<p></p>");

std::string toBytes(const QString &text)
{
    return text.toLatin1().toStdString();
}

// Marks the window busy with an open or save for as long as it lives.
class BusyScope
{
public:
    explicit BusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
};

using ActionId = MainWindow::ActionId;

static_assert(MainWindow::MaxRecentFiles == RecentFiles::MaxFiles);

// The object names of the entries tests and tools reach by ActionId, in its order.
const char *const ActionNames[] = {
    "menuFile",        "actionNew",           "actionOpen",
    "actionOpenFolder", "actionQuickOpen",    "menuRecent",
    "actionClearRecent", "actionSave",        "actionSaveAs",
    "actionExportJson", "actionSaveTemplate", "actionRevert",
    "actionExportGraph", "actionSaveRecipe",  "actionExit",
    "menuEdit",        "actionUndo",          "actionRedo",
    "actionSkip",      "actionFind",          "actionExpandAll",
    "actionCollapseAll", "actionCopyValue",   "actionCopyLabel",
    "actionCopyPath",  "actionAddElement",    "actionAddProperty",
    "actionAddItem",   "actionDuplicate",     "actionDelete",
    "actionCut",       "actionCopy",          "actionPaste",
    "actionMoveUp",    "actionMoveDown",      "actionSettings",
    "actionTemplates", "actionFindInFolder",  "actionReplaceInFolder",
    "actionApplyRecipe", "actionUndoReplaceInFolder", "menuView",
    "actionShowGraph", "actionShowIssues",    "actionShowTexture",
    "actionShowMaterials", "menuHelp",        "actionAbout",
    "menuLanguage",    "actionEnglish",       "actionGerman",
};
static_assert(std::size(ActionNames) == MainWindow::ActionCount);

// The menus of the menu bar, in its order, and what each is called (null: a tool names
// it, as the graph names View).
struct MenuBarEntry
{
    MenuId opens;
    const char *name;
    const char *text;
    bool translated = true;
};
const MenuBarEntry MenuBar[] = {
    {MenuId::File, "menuFile", QT_TRANSLATE_NOOP("MainWindow", "File")},
    {MenuId::Edit, "menuEdit", "Edit", false},
    {MenuId::View, "menuView", nullptr},
    {MenuId::Help, "menuHelp", QT_TRANSLATE_NOOP("MainWindow", "Help")},
    // Its flag says which language is on.
    {MenuId::Language, "menuLanguage", "", false},
};

} // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr), ui(std::make_unique<Ui::MainWindow>()),
      dialogs(std::make_unique<MainWindowDialogs>())
{
    ui->setupUi(this);
    setWindowTitle(BaseTitle);
    m_context = new EditorContext(this);
    connect(m_context, &EditorContext::messageRequested, this,
            [this](const QString &text, int timeout) { statusBar()->showMessage(text, timeout); });
    m_treeLink = new TreeSelectionLink(*m_context, this);
    setupFindBar();
    setupTools();
    setupActions();
    setupRecentFiles();
    connectActions();
    m_placement = new WindowPlacement(this, [this](const QSize &size) {
        // The list of issues is short for most materials: the tree and the graph get the
        // height.
        resizeDocks({m_assetsTool->issuesDock()}, {size.height() / 7}, Qt::Vertical);
    });
    restoreSettings();
    m_placement->watchDocks();
    setupWorkspace();
    applyLanguage();
    // Before a file is open the tree is there, empty, with its column headers.
    browser = std::make_unique<QtTreePropertyBrowser>(ui->centralWidget);
    ui->verticalLayout->addWidget(browser.get());
    browser->setResizeMode(QtTreePropertyBrowser::Interactive);
    browser->fitPropertyColumn();
}

MainWindow::~MainWindow()
{
    // The tools let go of the document, its tree and its linker before any of them goes;
    // the linker points into the document, so it goes before it.
    m_context->showDocument(nullptr, nullptr, nullptr);
    for (auto tool = m_tools.crbegin(); tool != m_tools.crend(); ++tool) {
        (*tool)->detach();
    }
    m_graphDock->setSwatchProvider(nullptr);
    m_shapeActions->removeView(m_graphDock);
    dropLinker();
    document.reset();
    ui.reset();
    browser.reset();
}

void MainWindow::setupTools()
{
    // The graph first: the tools after it decorate its nodes when a document is shown.
    m_graphDock = new GraphDock(this);
    m_previewDock = new PreviewDock(this);
    m_assetsTool = new AssetsTool(this);
    m_documentActions = new DocumentActions(this);
    m_rowActions = new PropertyRowActions(findBarWidget, this);
    m_shapeActions = new ShapeActions(this);
    m_workspace = new WorkspaceTool(this);
    auto *stepper = new ImagePathStepper(this);
    stepper->setBusyCheck([this] { return busy; });
    m_tools = {m_graphDock,  m_assetsTool,   m_workspace, m_previewDock, m_documentActions,
               m_rowActions, m_shapeActions, stepper};
    for (EditorTool *tool : std::as_const(m_tools)) {
        for (const DockPlace &place : tool->docks()) {
            addDockWidget(place.area, place.dock);
            if (place.startsHidden) {
                place.dock->hide();
            }
        }
        for (QWidget *widget : tool->statusWidgets()) {
            statusBar()->addPermanentWidget(widget);
        }
    }
    for (EditorTool *tool : std::as_const(m_tools)) {
        tool->attach(*m_context);
    }

    connect(m_graphDock, &GraphDock::exportRequested, this, &MainWindow::exportGraph);
    // The graph offers the shape actions too, on its selected elements.
    m_shapeActions->addView(m_graphDock);
    connect(m_graphDock, &GraphDock::addElementRequested, m_shapeActions->addElementAction(),
            &QAction::trigger);
    connect(m_shapeActions, &ShapeActions::message, this,
            [this](const QString &text) { statusBar()->showMessage(text, 5000); });
    connect(m_graphDock, &GraphDock::elementMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        for (QAction *entry : m_shapeActions->actions()) {
            if (entry == nullptr) {
                menu.addSeparator();
            } else {
                menu.addAction(entry);
            }
        }
        m_shapeActions->setMenuView(m_graphDock);
        menu.exec(at);
        m_shapeActions->setMenuView(nullptr);
    });
    // The user's templates and the materials Add property learns from follow the settings.
    const auto followFolders = [this](const assets::DataFolders &folders) {
        m_shapeActions->setUserTemplateFolder(folders.userTemplateFolder());
        m_shapeActions->setDataFolders(folders.searchFolders());
    };
    followFolders(m_assetsTool->dataFolders());
    connect(m_assetsTool, &AssetsTool::dataFoldersChanged, this, followFolders);
    setupTextures();
}

QList<ToolAction> MainWindow::ownActions()
{
    return {
        {nullptr,
         MenuId::File,
         100,
         "actionNew",
         QT_TRANSLATE_NOOP("MainWindow", "New..."),
         {QKeySequence::New, Qt::CTRL | Qt::Key_N}},
        {nullptr,
         MenuId::File,
         110,
         "actionOpen",
         QT_TRANSLATE_NOOP("MainWindow", "Open..."),
         {QKeySequence::Open, Qt::CTRL | Qt::Key_O}},
        {m_recentMenu->menuAction(), MenuId::File, 140, "menuRecent",
         QT_TRANSLATE_NOOP("MainWindow", "Open Recent")},
        {nullptr, MenuId::File, 299},
        {nullptr, MenuId::File, 399},
        {nullptr, MenuId::File, 899},
        {nullptr,
         MenuId::File,
         900,
         "actionExit",
         QT_TRANSLATE_NOOP("MainWindow", "Exit"),
         {QKeySequence::Quit, Qt::CTRL | Qt::Key_Q}},
        // After the entries of the recent files themselves.
        {nullptr, MenuId::Recent, 0},
        {nullptr, MenuId::Recent, 10, "actionClearRecent",
         QT_TRANSLATE_NOOP("MainWindow", "Clear List")},
        {nullptr, MenuId::Edit, 199},
        {nullptr, MenuId::Help, 100, "actionAbout",
         QT_TRANSLATE_NOOP("MainWindow", "About Glazewright...")},
        {nullptr, MenuId::Language, 100, "actionEnglish", "English", {}, "MainWindow", false,
         ":/flags/gb.png"},
        {nullptr, MenuId::Language, 110, "actionGerman", "Deutsch", {}, "MainWindow", false,
         ":/flags/de.png"},
    };
}

void MainWindow::setupActions()
{
    std::array<QMenu *, 7> menus{};
    for (const MenuBarEntry &entry : MenuBar) {
        auto *made = new QMenu(this);
        made->setObjectName(QLatin1String(entry.name));
        made->menuAction()->setObjectName(QLatin1String(entry.name));
        menus.at(std::size_t(entry.opens)) = made;
        menuBar()->addAction(made->menuAction());
        if (entry.text != nullptr) {
            m_placed.append({made->menuAction(), MenuId::MenuBar, 0, entry.name, entry.text, {},
                             "MainWindow", entry.translated});
        }
    }
    m_recentMenu = new QMenu(this);
    m_recentMenu->setObjectName(QStringLiteral("menuRecent"));
    menus.at(std::size_t(MenuId::Recent)) = m_recentMenu;

    // Every entry, the window's own and its tools', each menu sorted by place.
    QList<ToolAction> entries = ownActions();
    for (EditorTool *tool : std::as_const(m_tools)) {
        entries.append(tool->toolActions());
    }
    std::stable_sort(entries.begin(), entries.end(), [](const ToolAction &a, const ToolAction &b) {
        return std::pair(int(a.menu), a.order) < std::pair(int(b.menu), b.order);
    });
    for (ToolAction &entry : entries) {
        QMenu *menu = menus.at(std::size_t(entry.menu));
        if (entry.name == nullptr) {
            menu->addSeparator();
            continue;
        }
        if (entry.action == nullptr) {
            // The window's own: a child of its menu, as the entries around it.
            entry.action = new QAction(menu);
        }
        entry.action->setObjectName(QLatin1String(entry.name));
        entry.action->setShortcuts(entry.shortcut.keys());
        if (entry.icon != nullptr) {
            entry.action->setIcon(QIcon(QLatin1String(entry.icon)));
        }
        menu->addAction(entry.action);
        if (entry.text != nullptr) {
            m_placed.append(entry);
        }
    }
    for (std::size_t id = 0; id < ActionCount; ++id) {
        const QString name = QLatin1String(ActionNames[id]);
        for (QMenu *menu : menus) {
            if (menu == nullptr) {
                continue;
            }
            if (menu->objectName() == name) {
                m_actions.at(id) = menu->menuAction();
            }
            for (QAction *entry : menu->actions()) {
                if (entry->objectName() == name) {
                    m_actions.at(id) = entry;
                }
            }
        }
        Q_ASSERT(m_actions.at(id) != nullptr);
    }
    m_graphDock->setViewMenu(action(ActionId::ViewMenu)->menu());
}

void MainWindow::connectActions()
{
    const auto onTrigger = [this](ActionId id, void (MainWindow::*slot)()) {
        connect(action(id), &QAction::triggered, this, slot);
    };
    onTrigger(ActionId::New, &MainWindow::newMaterial);
    onTrigger(ActionId::Open, &MainWindow::open);
    connect(action(ActionId::ClearRecent), &QAction::triggered, m_recentFiles, &RecentFiles::clear);
    onTrigger(ActionId::Save, &MainWindow::save);
    onTrigger(ActionId::SaveAs, &MainWindow::saveAs);
    onTrigger(ActionId::ExportJson, &MainWindow::exportJson);
    onTrigger(ActionId::Revert, &MainWindow::revert);
    onTrigger(ActionId::About, &MainWindow::about);
    connect(action(ActionId::Exit), &QAction::triggered, this, &QWidget::close);
    connect(action(ActionId::English), &QAction::triggered, this,
            [this] { chooseLanguage(QStringLiteral("en")); });
    connect(action(ActionId::German), &QAction::triggered, this,
            [this] { chooseLanguage(QStringLiteral("de")); });
}

void MainWindow::retranslate()
{
    for (const ToolAction &entry : std::as_const(m_placed)) {
        entry.action->setText(entry.translated
                                  ? QCoreApplication::translate(entry.context, entry.text)
                                  : QString::fromLatin1(entry.text));
    }
    for (EditorTool *tool : std::as_const(m_tools)) {
        tool->retranslate();
    }
    m_recentFiles->rebuildMenu();
}

void MainWindow::setDialogs(std::unique_ptr<MainWindowDialogs> newDialogs)
{
    dialogs = std::move(newDialogs);
}

std::unique_ptr<vxDummyClass::xmatFile> MainWindow::createDocument()
{
    return std::make_unique<vxDummyClass::xmatFile>();
}

void MainWindow::applyLanguage()
{
    Glazewright::setLanguage(localeStr);
    const QString flag = localeStr == QLatin1String("en") ? QStringLiteral("gb") : localeStr;
    action(ActionId::LanguageMenu)
        ->setIcon(QIcon(QStringLiteral(":/flags/") + flag + QStringLiteral(".png")));
    retranslate();
}

void MainWindow::restoreSettings()
{
    QSettings settings;
    const QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));

    // The game's materials folder: the one chosen in Settings, else the installer's.
    const QString chosenGame = settings.value(QStringLiteral("dataFolders/gameFolder")).toString();
    const QString defaultPath =
        (chosenGame.isEmpty() ? shared.value(QStringLiteral("KelmoraDir")).toString()
                              : chosenGame) +
        DefaultMaterialsFolder;
    xmatFilePath = settings.value(QStringLiteral("xmatFilePath"), defaultPath).toString();
    localeStr = settings.value(QStringLiteral("localeStr")).toString();
    if (localeStr.isEmpty()) {
        const int installerLanguage = shared.value(QStringLiteral("NSISLanguage"), 0).toInt();
        localeStr = installerLanguage == 1031 ? QStringLiteral("de") : QStringLiteral("en");
    }

    m_placement->restore();
}

void MainWindow::saveSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("xmatFilePath"), xmatFilePath);
    settings.setValue(QStringLiteral("localeStr"), localeStr);
    m_placement->write();
}

bool MainWindow::settleUnsavedChanges(const QString &question)
{
    if (!hasUnsavedChanges()) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, xmatFilePath, question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    // An Enter meant for something else keeps the work.
    box.setDefaultButton(QMessageBox::Save);
    switch (dialogs->execMessageBox(box)) {
    case QMessageBox::Save:
        // A save that fails or is cancelled leaves everything as it was.
        return document && writeFile(document->path());
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool MainWindow::askToDropChanges(const QString &question)
{
    // Saving first makes no sense when the saved file is what comes back: the choice is
    // to revert or not, and an Enter meant for something else keeps the work.
    QMessageBox box(QMessageBox::Warning, xmatFilePath, question,
                    QMessageBox::Discard | QMessageBox::Cancel, this);
    box.button(QMessageBox::Discard)->setText(tr("Revert"));
    box.setDefaultButton(QMessageBox::Cancel);
    return dialogs->execMessageBox(box) == QMessageBox::Discard;
}

void MainWindow::dropLinker()
{
    if (m_treeSelection) {
        m_shapeActions->removeView(m_treeSelection.get());
        m_treeSelection.reset();
    }
    if (linker) {
        linker->detachFromBrowser();
        linker.reset();
    }
}

bool MainWindow::hasUnsavedChanges() const
{
    return document && document->isModified();
}

void MainWindow::open()
{
    if (busy) {
        return;
    }
    if (!settleUnsavedChanges(tr("Open file without saving your changes?"))) {
        return;
    }
    // The name as chosen: the dialog's text is what the system knows the file by.
    const QString path =
        dialogs->openFileName(this, tr("Select Kelmora material file to open"), xmatFilePath,
                              tr("Kelmora material files (*._xmat)"));
    if (path.isEmpty()) {
        return;
    }
    openPath(path);
}

bool MainWindow::openPath(const QString &requested)
{
    if (busy) {
        return false;
    }
    // A copy: the path may be the one of the document that goes (Revert).
    const QString path = requested;
    const BusyScope busyScope(busy);
    // Ends before a failure is shown: the dialog lets no input through to anything else.
    auto ownedProgress =
        std::make_unique<FileProgress>(this, tr("Opening %1...").arg(QFileInfo(path).fileName()));
    FileProgress &progress = *ownedProgress;
    const auto goOn = [&progress] {
        if (!progress.keepGoing(0, 0)) {
            throw FileProgressCancelled();
        }
    };
    QString reason;
    // The new file is read and its rows made beside the one shown; only a complete file
    // takes its place, so a failed or cancelled open leaves the window as it was.
    bool replaced = false;
    try {
        // Reading touches nothing of the window, so it runs beside it.
        std::optional<MaterialDocument::Contents> contents;
        std::unique_ptr<vxDummyClass::xmatFile> target = createDocument();
        progress.setPhase(10, 250);
        progress.runInWorker([&](const MaterialDocument::Progress &report) {
            contents = MaterialDocument::read(path, &reason, std::move(target), report);
        });
        if (progress.wasCancelled()) {
            throw FileProgressCancelled();
        }
        if (!contents) {
            throw std::runtime_error(reason.toStdString());
        }
        if (m_renewTokens) {
            shape::renewTokens(*contents->file);
        }
        const std::uint64_t fileSize = contents->openedSize;
        std::unique_ptr<MaterialDocument> opened = MaterialDocument::adopt(path, std::move(*contents));
        auto openedLinker = std::make_unique<vxPropertyLinker>();
        openedLinker->setDocument(opened.get());
        openedLinker->setLazyRows(fileSize >= std::uint64_t(std::max<qint64>(m_lazyRowsFrom, 0)));

        // The rows are objects of the window's thread: they are made here, a few hundred
        // at a time between the window's events. A material has about one row per four bytes.
        vxClearLastErrorMessage();
        progress.setPhase(250, 850);
        {
            ProgressRowSink rows(*openedLinker, progress, fileSize / 4);
            opened->file().assignMemberProperties(&rows);
        }
        progress.setPhase(850, 1000);
        goOn();

        // The same file read again keeps what the user had open and where.
        std::optional<QtTreePropertyBrowser::ViewState> shownBefore;
        if (document && browser &&
            QFileInfo(document->path()).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
            shownBefore = browser->viewState();
        }

        // From here on the open is done: a Cancel comes too late.
        replaced = true;
        xmatFilePath = path;
        // The tools point into the document and the linker, so they let go first; letting
        // go of a big file's rows takes a while, and the window paints.
        m_context->showDocument(nullptr, nullptr, nullptr);
        if (linker) {
            linker->detachFromBrowser();
            progress.keepGoing(0, 0);
        }
        dropLinker();
        progress.keepGoing(0, 0);
        document = std::move(opened);
        linker = std::move(openedLinker);

        browser.reset();
        browser = std::make_unique<QtTreePropertyBrowser>();
        linker->attachToBrowser(browser.get());
        browser->setParent(ui->centralWidget);
        ui->verticalLayout->addWidget(browser.get());
        browser->setResizeMode(QtTreePropertyBrowser::Interactive);
        browser->fitPropertyColumn();
        m_treeSelection =
            std::make_unique<PropertyTreeShapeSelection>(browser.get(), linker.get(), m_rowActions);
        m_shapeActions->addView(m_treeSelection.get());
        // The tree stays the view asked when neither has the focus.
        m_shapeActions->removeView(m_graphDock);
        m_shapeActions->addView(m_graphDock);
        m_rowActions->setEntryActions(m_shapeActions->actions(), [this](QtProperty *row) {
            return linker && linker->entryOfRow(row).has_value();
        });
        browser->show();
        // Keystrokes into one editor are one undo step; closing it ends the step.
        connect(browser.get(), &QtTreePropertyBrowser::editorClosed, document.get(),
                &MaterialDocument::endEdit);

        // The shader's elements and links are read from the model beside the window's thread:
        // a shader of tens of thousands of elements took a fifth of a second.
        ShaderGraph graph;
        progress.runInWorker([&](const MaterialDocument::Progress &) {
            graph = ShaderGraph::extract(document->file());
        });
        {
            // A shader of thousands of elements takes a while to draw and check: the window
            // serves its events meanwhile, as it did while the rows were made.
            struct Hooks
            {
                EditorContext *context;
                ~Hooks() { context->setWorkHooks(nullptr, nullptr); }
            } hooks{m_context};
            m_context->setWorkHooks(
                [&progress](const std::function<void()> &work) {
                    progress.runInWorker([&work](const MaterialDocument::Progress &) { work(); });
                },
                [&progress] { progress.keepGoing(0, 0); });
            m_context->setPreparedGraph(std::move(graph));
            m_context->showDocument(document.get(), browser.get(), linker.get());
        }
        progress.keepGoing(0, 0);
        showDocument();
        if (shownBefore) {
            // The tree takes its place first, so that it scrolls as far as it did.
            ui->verticalLayout->activate();
            browser->restoreViewState(*shownBefore);
        } else {
            showMaterialProperties();
        }
        statusBar()->clearMessage();
        if (!m_openingTemplate) {
            rememberRecentFile(xmatFilePath);
        }
        return true;
    } catch (const std::exception &exception) {
        const bool cancelled = progress.wasCancelled();
        ownedProgress.reset();
        if (reason.isEmpty()) {
            const std::string &message = vxLastErrorMessage();
            reason = QString::fromLatin1(message.empty() ? exception.what() : message);
        }
        if (replaced) {
            // Broken off while the new file took the old one's place: neither is whole.
            m_context->showDocument(nullptr, nullptr, nullptr);
            dropLinker();
            document.reset();
            showDocument();
        }
        if (cancelled) {
            // Not a failure: nothing to report beyond the log and the status bar.
            const QString text = tr("The open was cancelled.");
            statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + text);
            vxReport(SourceName, __LINE__, 1, -1, "Log",
                     toBytes(path + QStringLiteral(": ") + text));
            return false;
        }
        statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + reason);
        // The box says which file and why, on a line of its own below the usual words.
        vxReport(SourceName, __LINE__, 16, -1, "Message",
                 toBytes(tr("Error reading file") + QLatin1Char('\n') +
                         QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason));
        return false;
    }
}

void MainWindow::showMaterialProperties()
{
    // A new file opens at the material's own properties (blend mode, specular intensity,
    // ...): Data and its property list, when that list is of a size one reads through.
    constexpr int mostShownProperties = 200;
    for (QtBrowserItem *top : browser->topLevelItems()) {
        if (top->property()->propertyName() != QLatin1String("Data")) {
            continue;
        }
        for (QtProperty *child : top->property()->subPropertyList()) {
            if (child->propertyName().startsWith(QLatin1String("Properties[")) &&
                child->subPropertyList().size() <= mostShownProperties) {
                browser->setExpanded(top, true);
                const QList<QtBrowserItem *> items = browser->items(child);
                if (!items.isEmpty()) {
                    browser->setExpanded(items.first(), true);
                    // The list at the top, so that as many of its rows as fit are in sight.
                    ui->verticalLayout->activate();
                    browser->treeView()->scrollTo(browser->indexOf(items.first(), 0),
                                                  QAbstractItemView::PositionAtTop);
                }
                return;
            }
        }
    }
}

void MainWindow::revert()
{
    if (busy) {
        return;
    }
    if (!document) {
        return;
    }
    if (document->isModified() &&
        !askToDropChanges(tr("Revert to the saved file and lose your changes?"))) {
        return;
    }
    openPath(document->path());
}

void MainWindow::save()
{
    if (document && document->path().isEmpty()) {
        saveAs();
    } else if (document) {
        writeFile(document->path());
    }
}

void MainWindow::newMaterial()
{
    if (busy) {
        return;
    }
    if (!settleUnsavedChanges(tr("Start a new material without saving your changes?"))) {
        return;
    }
    // The user's material templates first (name and shader), then the generic kinds.
    QStringList items;
    QStringList paths;
    for (const TemplateStore::Entry &entry : m_shapeActions->templateStore().userEntries()) {
        if (entry.kind == TemplateStore::Kind::Material && entry.usable()) {
            items.append(tr("%1 - %2").arg(entry.name, entry.className));
            paths.append(entry.path);
        }
    }
    const int firstGeneric = int(items.size());
    const QStringList kinds = TemplateLibrary::shaderKinds();
    for (const QString &kind : kinds) {
        items.append(tr("%1 (generic)").arg(kind));
        paths.append(TemplateLibrary().materialPath(kind));
    }
    const QString chosen =
        dialogs->chooseItem(this, tr("New material"), tr("Shader of the new material:"), items);
    if (chosen.isEmpty()) {
        return;
    }
    // A kind's plain name stands for its generic entry.
    qsizetype index = items.indexOf(chosen);
    if (index < 0 && kinds.contains(chosen)) {
        index = firstGeneric + kinds.indexOf(chosen);
    }
    if (index < 0) {
        return;
    }
    const QString previousPath = xmatFilePath;
    m_openingTemplate = true;
    // A copy of the user's material gets tokens of its own, its links following them.
    m_renewTokens = index < firstGeneric;
    const bool opened = openPath(paths.at(index));
    m_openingTemplate = false;
    m_renewTokens = false;
    if (opened) {
        document->makeUntitled();
        // Save As starts where the user last was, not among the templates.
        xmatFilePath = previousPath;
        updateWindowTitle();
    }
}

bool MainWindow::writeFile(const QString &path)
{
    if (busy) {
        return false;
    }
    QString reason = QStringLiteral("No document to write.");
    bool written = false;
    bool cancelled = false;
    if (document) {
        const BusyScope busyScope(busy);
        const MaterialDocument *saved = document.get();
        FileProgress progress(this, tr("Saving %1...").arg(QFileInfo(path).fileName()));
        // The document is only read meanwhile, and nothing can change it: the window takes
        // no input until the save is over.
        progress.runInWorker([&](const MaterialDocument::Progress &report) {
            written = saved->writeTo(path, &reason, report);
        });
        cancelled = !written && progress.wasCancelled();
        if (written) {
            document->savedAs(path);
            xmatFilePath = path;
            updateWindowTitle();
        }
    }
    if (written) {
        statusBar()->clearMessage();
        return true;
    }
    if (cancelled) {
        // The old file is as it was and the changes are still unsaved; nothing failed.
        const QString text = tr("The save was cancelled.");
        statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + text);
        vxReport(SourceName, __LINE__, 1, -1, "Log", toBytes(path + QStringLiteral(": ") + text));
        return false;
    }
    statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + reason);
    vxReport(SourceName, __LINE__, 16, -1, toBytes(path),
             toBytes(tr("Error writing to file. This might be due to write-protection or "
                        "another application having it open.")));
    return false;
}

void MainWindow::saveAs()
{
    if (busy || !document) {
        return;
    }
    // The name as chosen, whatever its characters, as an open keeps it.
    QString path = dialogs->saveFileName(this, tr("Select Kelmora material file to save"),
                                         xmatFilePath, tr("Kelmora XMAT files (*._xmat)"));
    if (path.isEmpty()) {
        return;
    }
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
        // The dialog confirmed replacing the name as typed, not the one with the extension.
        path += MaterialExtension;
        if (QFileInfo::exists(path)) {
            QMessageBox box(QMessageBox::Warning, path,
                            tr("%1 already exists.\nDo you want to replace it?")
                                .arg(QFileInfo(path).fileName()),
                            QMessageBox::Yes | QMessageBox::No, this);
            if (dialogs->execMessageBox(box) != QMessageBox::Yes) {
                return;
            }
        }
    }
    if (writeFile(path)) {
        rememberRecentFile(path);
    }
}

void MainWindow::exportJson()
{
    if (busy) {
        return;
    }
    if (!document) {
        return;
    }
    const QString chosen =
        dialogs->saveFileName(this, tr("Select JSON file to export to"),
                              xmatFilePath + QStringLiteral(".json"), tr("JSON files (*.json)"));
    if (chosen.isEmpty()) {
        return;
    }
    QString error;
    bool written = false;
    try {
        written =
            SafeFileWriter::replace(chosen, exchange::materialToJson(document->file()), &error);
    } catch (const std::exception &) {
        written = false;
    }
    if (!written) {
        vxReport(SourceName, __LINE__, 16, -1, toBytes(chosen),
                 toBytes(tr("Error writing to file. This might be due to write-protection or "
                            "another application having it open.")));
    }
}

void MainWindow::showDocument()
{
    if (document) {
        // "Modified" is the document's: its undo stack away from the saved state.
        connect(document.get(), &MaterialDocument::modifiedChanged, this,
                &QWidget::setWindowModified);
    }
    setWindowModified(hasUnsavedChanges());
    updateWindowTitle();
}

void MainWindow::updateWindowTitle()
{
    const QString path = document ? document->path() : QString();
    setWindowFilePath(path);
    if (path.isEmpty()) {
        setWindowTitle(document ? BaseTitle + QStringLiteral(" - ") + tr("Untitled") +
                                      QStringLiteral("[*]")
                                : BaseTitle);
        return;
    }
    // A Windows path, with backslashes, shows its last part too.
    const qsizetype separator =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // "[*]" marks unsaved changes, shown only while the window is modified.
    setWindowTitle(BaseTitle + QStringLiteral(" - ") + path.mid(separator + 1) +
                   QStringLiteral("[*]"));
}

void MainWindow::setupTextures()
{
    // Textures are found as the checks find them, through the index the assets tool keeps;
    // without any data folder the preview looks beside the material itself.
    // The graph's node previews take theirs the same way, decoded smaller.
    m_swatches = std::make_unique<PreviewSwatches>();
    auto handTextures = [this] {
        if (m_assetsTool->dataFolders().searchFolders().isEmpty()) {
            m_previewDock->setTextureSource(TextureSource());
            m_swatches->setTextureSource(TextureSource());
        } else {
            const QPointer<AssetsTool> tool = m_assetsTool;
            const auto resolve = [tool](const QString &path) {
                return tool ? tool->index().resolve(path) : assets::Resolution();
            };
            m_previewDock->setTextureSource(
                resolvedTextureSource(resolve, PreviewDock::TextureSide));
            m_swatches->setTextureSource(
                resolvedTextureSource(resolve, PreviewSwatches::TextureSide));
        }
        m_graphDock->updateSwatches();
    };
    handTextures();
    m_graphDock->setSwatchProvider(m_swatches.get());
    connect(m_assetsTool, &AssetsTool::dataFoldersChanged, this, handTextures);
}

void MainWindow::exportGraph()
{
    if (busy) {
        return;
    }
    const QFileInfo material(xmatFilePath);
    QString path = dialogs->saveFileName(
        this, tr("Export graph"), material.path() + QLatin1Char('/') + material.completeBaseName(),
        tr("SVG pictures (*.svg);;PNG pictures (*.png);;Graphviz text (*.dot)"));
    if (path.isEmpty()) {
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png") &&
        suffix != QLatin1String("dot")) {
        path += QStringLiteral(".svg");
    }
    QString error;
    bool written = false;
    if (path.endsWith(QLatin1String(".dot"), Qt::CaseInsensitive)) {
        written = SafeFileWriter::replace(path, graphToDot(m_graphDock->scene()->graph()), &error);
    } else {
        written = m_graphDock->exportPicture(path, &error);
    }
    if (!written) {
        vxReport(SourceName, __LINE__, 16, -1, toBytes(path),
                 toBytes(tr("The graph could not be exported: %1").arg(error)));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // An open or save in progress ends first (or is cancelled in its own dialog).
    if (busy) {
        event->ignore();
        return;
    }
    if (!settleUnsavedChanges(tr("Exit without saving your changes?"))) {
        event->ignore();
        return;
    }
    saveSettings();
    event->accept();
}

void MainWindow::about()
{
    QMessageBox box(QMessageBox::NoIcon, tr("About Glazewright"), tr(AboutText), QMessageBox::Ok,
                    this);
    box.setTextFormat(Qt::RichText);
    dialogs->execMessageBox(box);
}

void MainWindow::chooseLanguage(const QString &locale)
{
    localeStr = locale;
    QSettings().setValue(QStringLiteral("localeStr"), localeStr);
    applyLanguage();
}

void MainWindow::setupWorkspace()
{
    const QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));
    const QString kelmora = shared.value(QStringLiteral("KelmoraDir")).toString();
    m_workspace->restoreFolders(kelmora.isEmpty() ? QString() : kelmora + DefaultMaterialsFolder);
    connect(m_workspace, &WorkspaceTool::openRequested, this,
            [this](const QString &path, const QString &rowPath) {
                const bool isOpen = document && QFileInfo(document->path()) == QFileInfo(path);
                if (isOpen || openAfterAsking(path)) {
                    WorkspaceTool::selectRow(browser.get(), rowPath);
                }
            });
}

bool MainWindow::openAfterAsking(const QString &path)
{
    if (busy) {
        return false;
    }
    if (!settleUnsavedChanges(tr("Open file without saving your changes?"))) {
        return false;
    }
    return openPath(path);
}

QString MainWindow::droppedMaterial(const QMimeData *data)
{
    if (!data || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && path.endsWith(MaterialExtension, Qt::CaseInsensitive)) {
            return path;
        }
    }
    return {};
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!busy && !droppedMaterial(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = droppedMaterial(event->mimeData());
    if (busy || path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The drag source waits for the drop to finish; the question and the open run after it.
    QMetaObject::invokeMethod(
        this, [this, path] { openAfterAsking(path); }, Qt::QueuedConnection);
}

void MainWindow::setupRecentFiles()
{
    // Materials dropped onto the window open as from the recent list: asking first.
    setAcceptDrops(true);
    m_recentFiles = new RecentFiles(m_recentMenu, this);
    connect(m_recentFiles, &RecentFiles::triggered, this, &MainWindow::openRecentFile);
}

QMenu *MainWindow::recentFilesMenu() const
{
    return m_recentMenu;
}

const QStringList &MainWindow::recentFiles() const
{
    return m_recentFiles->paths();
}

void MainWindow::rememberRecentFile(const QString &path)
{
    m_recentFiles->remember(path);
    // The next Open dialog starts here, in this editor and in the next one started.
    QSettings().setValue(QStringLiteral("xmatFilePath"), xmatFilePath);
}

void MainWindow::openRecentFile(const QString &path)
{
    if (busy) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        m_recentFiles->forget(path);
        statusBar()->showMessage(tr("%1 no longer exists and was removed from the recent files.")
                                     .arg(QDir::toNativeSeparators(path)));
        return;
    }
    openAfterAsking(path);
}

void MainWindow::setupFindBar()
{
    // The bar sits above the tree, which each open puts below it in the same layout.
    findBarWidget = new PropertyFindBar(ui->centralWidget);
    findBarWidget->setObjectName(QStringLiteral("findBar"));
    ui->verticalLayout->insertWidget(0, findBarWidget);
}
