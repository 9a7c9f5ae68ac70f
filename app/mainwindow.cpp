// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "AssetsTool.h"
#include "IssuesDock.h"
#include "DocumentActions.h"
#include "DocumentSession.h"
#include "EditorContext.h"
#include "Glazewright.h"
#include "GraphDock.h"
#include "ImagePathStepper.h"
#include "InspectorDock.h"
#include "MainWindowDialogs.h"
#include "MaterialDocument.h"
#include "PreviewDock.h"
#include "PreviewSwatches.h"
#include "PropertyFindBar.h"
#include "PropertyRowActions.h"
#include "RecentFiles.h"
#include "RecoveryKeeper.h"
#include "TreeSelectionLink.h"
#include "WindowPlacement.h"
#include "WorkspaceTool.h"
#include "ShapeActions.h"
#include "TemplateStore.h"
#include "ui_mainwindow.h"
#include "xmatFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>

#include <algorithm>

namespace {


#ifdef Q_OS_WIN
// Appended to the game folder; it begins and ends with the platform's separator, so the joined
// result is itself a folder path.
const QString DefaultMaterialsFolder = QStringLiteral("\\data\\common\\materials\\");
#else
const QString DefaultMaterialsFolder = QStringLiteral("/data/common/materials/");
#endif

// The program's name: the title before the open file's name, in every language.
const QString BaseTitle = QStringLiteral("Kelmora Glazewright Varor");
// Dropped files are matched against this suffix without regard to case.
const QString MaterialExtension = QStringLiteral("._xmat");

// Only marked for translation here; about() translates it with tr() each time the box opens, under
// the "MainWindow" context.
const char *const AboutText = QT_TRANSLATE_NOOP(
    "MainWindow",
    "<p></p><b>Glazewright Varor (rev. 1)</b> (March 26th 2011)"
    "<div style=\"text-indent:16px;\">Written by the Glazewright developers, for everyone who "
    "shapes the look of Kelmora.</div>"
    "<p>Support: see the <a href=\"README.md\">README</a> that comes with the program.</p>"
    "<p>Thanks to everyone who tried the editor on their materials and told us what went "
    "wrong.</p>"
    "<p></p>");

using ActionId = MainWindow::ActionId;

// The window reports the same number of recent files that the list keeps.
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
// One name for each ActionId, in its order; adding an ActionId without a name here stops the
// build.
static_assert(std::size(ActionNames) == MainWindow::ActionCount);

// The menus of the menu bar, in its order, and what each is called (null: a tool names
// it, as the graph names View).
struct MenuBarEntry
{
    // Index into setupActions' array of menus.
    MenuId opens;
    const char *name;
    // With translated false the text is shown as written; the Language entry's empty text gives
    // the menu no words, only the flag icon applyLanguage sets.
    const char *text;
    bool translated = true;
};
// The application's style with separators between docks at least MinimumGrab pixels wide.
class WideSeparatorStyle : public QProxyStyle
{
public:
    // Dock separators and splitters get at least this many pixels to grab.
    static constexpr int MinimumGrab = 6;

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // Only those two metrics grow, and only upward: a base style's 3 becomes 6, while an 8
        // stays 8.
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric == PM_DockWidgetSeparatorExtent || metric == PM_SplitterWidth) {
            return std::max(value, MinimumGrab);
        }
        return value;
    }
};

// The order here is the menu bar's order; View's null text keeps it out of m_placed, so
// retranslate never overwrites the name the graph gives it.
const MenuBarEntry MenuBar[] = {
    {MenuId::File, "menuFile", QT_TRANSLATE_NOOP("MainWindow", "File")},
    {MenuId::Edit, "menuEdit", QT_TRANSLATE_NOOP("MainWindow", "Edit")},
    {MenuId::View, "menuView", nullptr},
    {MenuId::Help, "menuHelp", QT_TRANSLATE_NOOP("MainWindow", "Help")},
    // Its flag says which language is on.
    {MenuId::Language, "menuLanguage", "", false},
};

} // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr), m_ui(std::make_unique<Ui::MainWindow>()),
      m_dialogs(std::make_unique<MainWindowDialogs>())
{
    // setupUi comes first: the find bar and the session both need verticalLayout and centralWidget
    // from it.
    m_ui->setupUi(this);
    // Dock edges wide enough to grab without aiming (the style's own are 3 or 4 pixels).
    auto *grabStyle = new WideSeparatorStyle;
    // Parented to the window so it is deleted with it, as setStyle does not take ownership.
    grabStyle->setParent(this);
    setStyle(grabStyle);
    setWindowTitle(BaseTitle);
    m_context = new EditorContext(this);
    connect(m_context, &EditorContext::messageRequested, this,
            [this](const QString &text, int timeout) { statusBar()->showMessage(text, timeout); });
    m_treeLink = new TreeSelectionLink(*m_context, this);
    // Before setupTools, because PropertyRowActions is built with m_findBar.
    setupFindBar();
    setupTools();
    // Created after the tools, as its hooks reach m_shapeActions; each hook runs later, when the
    // session needs a document, dialogs, templates, a redraw, a new title or a recent entry.
    m_session = std::make_unique<DocumentSession>(
        this, *m_context, m_ui->verticalLayout,
        DocumentSession::Hooks{
            [this] { return createDocument(); },
            [this]() -> MainWindowDialogs & { return *m_dialogs; },
            [this]() -> const TemplateStore & { return m_shapeActions->templateStore(); },
            [this] { showDocument(); },
            [this] {
                // m_recovery is checked because it is created after the session and cleared before
                // the session goes in the destructor.
                updateWindowTitle();
                if (m_recovery != nullptr) {
                    m_recovery->documentRenamed();
                }
            },
            [this](const QString &path) { rememberRecentFile(path); },
        });
    // The recovery copies live in a "recovery" folder under the application's data location.
    m_recovery = new RecoveryKeeper(
        *m_context,
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("recovery")),
        this);
    // setupActions creates m_recentMenu, setupRecentFiles builds the list on it, and
    // connectActions then wires Clear List to that list, so the three run in this order.
    setupActions();
    setupRecentFiles();
    connectActions();
    // The callback runs only on a start with no stored size, given the size placeForFirstRun
    // chose; the issues dock gets a seventh of the height, e.g. 108 of 760 pixels.
    m_placement = new WindowPlacement(this, [this](const QSize &size) {
        // The list of issues is short for most materials: the tree and the graph get the
        // height.
        resizeDocks({m_assetsTool->issuesDock()}, {size.height() / 7}, Qt::Vertical);
        // The graph is where shaders are read and edited: at least half the width.
        m_graphDock->claimWidthWhenShown(0.5);
    });
    // Reads the last folder and localeStr, then restores the window's place and docks, which needs
    // m_placement from just above.
    restoreSettings();
    // Only now do all tools' docks exist, so each is followed from here on.
    m_placement->watchDocks();
    setupWorkspace();
    // Needs localeStr from restoreSettings and m_recentFiles for retranslate.
    applyLanguage();
    m_session->showEmptyTree();
}

MainWindow::~MainWindow()
{
    // While the document is still there to tell whether anything is unsaved.
    delete m_recovery;
    // Cleared so the session's rename hook, which may run while the session lets go of its
    // document, finds no keeper.
    m_recovery = nullptr;
    // The session lets go of the document, its tree and its linker first.
    m_session.reset();
    // Tools detach in the reverse of their attach order, so the tools that decorate the graph let
    // go before it does.
    for (auto tool = m_tools.crbegin(); tool != m_tools.crend(); ++tool) {
        (*tool)->detach();
    }
    // The graph stops using m_swatches and stops being a view of the shape actions before either
    // goes with the window's members.
    m_graphDock->setSwatchProvider(nullptr);
    m_shapeActions->removeView(m_graphDock);
    // The generated UI goes last, after everything that used its layout.
    m_ui.reset();
}

void MainWindow::setupTools()
{
    // In the order they follow a new document: the graph first, as the tools after it
    // decorate its nodes.
    m_tools.append(m_graphDock = new GraphDock(this));
    m_tools.append(m_assetsTool = new AssetsTool(this));
    m_tools.append(m_workspace = new WorkspaceTool(this));
    m_tools.append(m_previewDock = new PreviewDock(this));
    m_tools.append(new InspectorDock(this));
    m_tools.append(m_documentActions = new DocumentActions(this));
    m_tools.append(m_rowActions = new PropertyRowActions(m_findBar, this));
    m_tools.append(m_shapeActions = new ShapeActions(this));
    m_tools.append(new ImagePathStepper([this] { return isBusy(); }, this));
    m_shapeActions->setRowActions(m_rowActions);
    // Docks and status widgets are added in m_tools order, so within each dock area the graph's
    // dock comes first.
    for (EditorTool *tool : std::as_const(m_tools)) {
        for (const DockPlace &place : tool->docks()) {
            addDockWidget(place.area, place.dock);
            // A dock that starts hidden is still added, so the restored state can show it again.
            if (place.startsHidden) {
                place.dock->hide();
            }
        }
        for (QWidget *widget : tool->statusWidgets()) {
            statusBar()->addPermanentWidget(widget);
        }
    }
    // Every dock is placed before any tool attaches, so a tool may reach another's dock while it
    // attaches.
    for (EditorTool *tool : std::as_const(m_tools)) {
        tool->attach(*m_context);
    }

    // The graph asks; the session does the export, as it owns the document.
    connect(m_graphDock, &GraphDock::exportRequested, this,
            [this] { m_session->exportGraph(*m_graphDock); });
    // The graph offers the shape actions too, on its selected elements.
    m_shapeActions->addView(m_graphDock);
    // The graph's own Add element request fires the same action, so it goes through the same
    // chooser and undo step as the menu entry.
    connect(m_graphDock, &GraphDock::addElementRequested, m_shapeActions->addElementAction(),
            &QAction::trigger);
    // Shape action messages stay five seconds in the status bar.
    connect(m_shapeActions, &ShapeActions::message, this,
            [this](const QString &text) { statusBar()->showMessage(text, 5000); });
    // The graph's context menu repeats the shape actions, with a separator for each null in their
    // list.
    connect(m_graphDock, &GraphDock::elementMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        for (QAction *entry : m_shapeActions->actions()) {
            if (entry == nullptr) {
                menu.addSeparator();
            } else {
                menu.addAction(entry);
            }
        }
        // For as long as exec runs, the actions act on the graph whatever has focus; cleared as
        // soon as the menu closes.
        m_shapeActions->setMenuView(m_graphDock);
        menu.exec(at);
        m_shapeActions->setMenuView(nullptr);
    });
    // The user's templates and the materials Add property learns from follow the settings.
    const auto followFolders = [this](const assets::DataFolders &folders) {
        // Called once now and again on every change of the data folders.
        m_shapeActions->setUserTemplateFolder(folders.userTemplateFolder());
        m_shapeActions->setDataFolders(folders.searchFolders());
    };
    followFolders(m_assetsTool->dataFolders());
    connect(m_assetsTool, &AssetsTool::dataFoldersChanged, this, followFolders);
    // Needs m_assetsTool, m_previewDock and m_graphDock, all made above.
    setupTextures();
}

// The window's own entries: a null action gets a new QAction in setupActions, and an entry with no
// name is a separator; orders 299, 399 and 899 put separators between the groups that tools fill
// in, and the two flag icons name the files the flag painter writes.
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
    // One slot for each MenuId; slots no menu fills stay null and the lookup below skips them.
    std::array<QMenu *, 7> menus{};
    for (const MenuBarEntry &entry : MenuBar) {
        auto *made = new QMenu(this);
        made->setObjectName(QLatin1String(entry.name));
        // The menu and its menu action share the name, so the ActionId lookup finds the menu by
        // it.
        made->menuAction()->setObjectName(QLatin1String(entry.name));
        menus.at(std::size_t(entry.opens)) = made;
        menuBar()->addAction(made->menuAction());
        // A menu with null text is named by a tool, not placed for translation here.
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
    // A stable sort keeps the window's own entries ahead of the tools', and the tools in m_tools
    // order, whenever two share a menu and order.
    std::stable_sort(entries.begin(), entries.end(), [](const ToolAction &a, const ToolAction &b) {
        return std::pair(int(a.menu), a.order) < std::pair(int(b.menu), b.order);
    });
    for (ToolAction &entry : entries) {
        QMenu *menu = menus.at(std::size_t(entry.menu));
        // No name means a separator at this place.
        if (entry.name == nullptr) {
            menu->addSeparator();
            continue;
        }
        if (entry.action == nullptr) {
            // The window's own: a child of its menu, as the entries around it.
            entry.action = new QAction(menu);
        }
        entry.action->setObjectName(QLatin1String(entry.name));
        // Each entry may carry several shortcuts, e.g. the platform's New key and Ctrl+N.
        entry.action->setShortcuts(entry.shortcut.keys());
        if (entry.icon != nullptr) {
            entry.action->setIcon(QIcon(QLatin1String(entry.icon)));
        }
        menu->addAction(entry.action);
        // Only entries with text are kept for retranslate; separators and unnamed ones never reach
        // it.
        if (entry.text != nullptr) {
            m_placed.append(entry);
        }
    }
    // Each ActionId is found by object name among every menu and every menu's entries; a later
    // match replaces an earlier one, and a name found nowhere trips the assert in debug builds.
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
    // The graph gets the View menu to name and fill.
    m_graphDock->setViewMenu(action(ActionId::ViewMenu)->menu());
}

void MainWindow::connectActions()
{
    // Connects an action to a DocumentSession method taking no arguments; m_session is read when
    // the action fires, not when it is connected.
    const auto onTrigger = [this](ActionId id, void (DocumentSession::*work)()) {
        connect(action(id), &QAction::triggered, this, [this, work] { (m_session.get()->*work)(); });
    };
    onTrigger(ActionId::New, &DocumentSession::newMaterial);
    onTrigger(ActionId::Open, &DocumentSession::open);
    onTrigger(ActionId::Save, &DocumentSession::save);
    onTrigger(ActionId::SaveAs, &DocumentSession::saveAs);
    onTrigger(ActionId::ExportJson, &DocumentSession::exportJson);
    onTrigger(ActionId::Revert, &DocumentSession::revert);
    connect(action(ActionId::ClearRecent), &QAction::triggered, m_recentFiles, &RecentFiles::clear);
    connect(action(ActionId::About), &QAction::triggered, this, &MainWindow::about);
    connect(action(ActionId::Exit), &QAction::triggered, this, &QWidget::close);
    connect(action(ActionId::English), &QAction::triggered, this,
            [this] { chooseLanguage(QStringLiteral("en")); });
    connect(action(ActionId::German), &QAction::triggered, this,
            [this] { chooseLanguage(QStringLiteral("de")); });
}

void MainWindow::retranslate()
{
    for (const ToolAction &entry : std::as_const(m_placed)) {
        // Translated entries go through the stored context; the rest show their text as written,
        // so "Deutsch" reads the same in every language.
        entry.action->setText(entry.translated
                                  ? QCoreApplication::translate(entry.context, entry.text)
                                  : QString::fromLatin1(entry.text));
    }
    for (EditorTool *tool : std::as_const(m_tools)) {
        tool->retranslate();
    }
    // The recent files menu is rebuilt, so its own texts follow the language too.
    m_recentFiles->rebuildMenu();
}

void MainWindow::setDialogs(std::unique_ptr<MainWindowDialogs> newDialogs)
{
    // The session's hook returns *m_dialogs on every call, so a replacement is used from the next
    // dialog on.
    m_dialogs = std::move(newDialogs);
}

void MainWindow::setLazyRowsFrom(qint64 bytes)
{
    m_session->setLazyRowsFrom(bytes);
}

QtTreePropertyBrowser *MainWindow::propertyBrowser() const
{
    return m_session->propertyBrowser();
}

vxPropertyLinker *MainWindow::propertyLinker() const
{
    return m_session->propertyLinker();
}

MaterialDocument *MainWindow::materialDocument() const
{
    return m_session->document();
}

bool MainWindow::openPath(const QString &path)
{
    return m_session->openPath(path);
}

bool MainWindow::isBusy() const
{
    return m_session->isBusy();
}

const QString &MainWindow::filePath() const
{
    return m_session->lastPath();
}

std::unique_ptr<vxDummyClass::xmatFile> MainWindow::createDocument()
{
    // New and opened documents each start from an empty xmatFile.
    return std::make_unique<vxDummyClass::xmatFile>();
}

void MainWindow::applyLanguage()
{
    Glazewright::setLanguage(localeStr);
    // English shows the gb flag; any other locale names its own file, e.g. "de" gives
    // ":/flags/de.png".
    const QString flag = localeStr == QLatin1String("en") ? QStringLiteral("gb") : localeStr;
    action(ActionId::LanguageMenu)
        ->setIcon(QIcon(QStringLiteral(":/flags/") + flag + QStringLiteral(".png")));
    retranslate();
}

void MainWindow::restoreSettings()
{
    QSettings settings;
    // Settings shared under another scope, only read here, e.g. the installer's values.
    const QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));

    // The game's materials folder: the one chosen in Settings, else the installer's.
    const QString chosenGame = settings.value(QStringLiteral("dataFolders/gameFolder")).toString();
    // A chosen game folder wins over the installer's: "/games/k" gives
    // "/games/k/data/common/materials/"; with neither set only the subfolder is left.
    const QString defaultPath =
        (chosenGame.isEmpty() ? shared.value(QStringLiteral("KelmoraDir")).toString()
                              : chosenGame) +
        DefaultMaterialsFolder;
    // A stored last path wins; the default is used only when none was stored.
    m_session->setLastPath(settings.value(QStringLiteral("xmatFilePath"), defaultPath).toString());
    localeStr = settings.value(QStringLiteral("localeStr")).toString();
    if (localeStr.isEmpty()) {
        const int installerLanguage = shared.value(QStringLiteral("NSISLanguage"), 0).toInt();
        // The installer's value 1031 picks "de"; any other value, or none, picks "en".
        localeStr = installerLanguage == 1031 ? QStringLiteral("de") : QStringLiteral("en");
    }

    m_placement->restore();
}

void MainWindow::saveSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("xmatFilePath"), m_session->lastPath());
    settings.setValue(QStringLiteral("localeStr"), localeStr);
    // Written at once, in case a delayed write is still pending.
    m_placement->write();
}

void MainWindow::showDocument()
{
    MaterialDocument *document = m_session->document();
    if (document) {
        // "Modified" is the document's: its undo stack away from the saved state.
        connect(document, &MaterialDocument::modifiedChanged, this,
                &QWidget::setWindowModified);
    }
    // Set directly, as modifiedChanged fires only on a later change.
    setWindowModified(m_session->hasUnsavedChanges());
    updateWindowTitle();
}

void MainWindow::updateWindowTitle()
{
    const MaterialDocument *document = m_session->document();
    const QString path = document ? document->path() : QString();
    setWindowFilePath(path);
    if (path.isEmpty()) {
        // An unsaved document shows "Untitled" with the modified marker; no document shows the
        // plain name without it.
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
        // With no search folder the sources are default ones, which the comment above says look
        // beside the material.
        if (m_assetsTool->dataFolders().searchFolders().isEmpty()) {
            m_previewDock->setTextureSource(TextureSource());
            m_swatches->setTextureSource(TextureSource());
        } else {
            // The lookup may outlive the assets tool; through the QPointer it then returns an
            // empty Resolution instead of reaching a deleted tool.
            const QPointer<AssetsTool> tool = m_assetsTool;
            const auto resolve = [tool](const QString &path) {
                return tool ? tool->index().resolve(path) : assets::Resolution();
            };
            m_previewDock->setTextureSource(
                resolvedTextureSource(resolve, PreviewDock::TextureSide));
            m_swatches->setTextureSource(
                resolvedTextureSource(resolve, PreviewSwatches::TextureSide));
        }
        // The graph's node previews are redrawn with the new source each time.
        m_graphDock->updateSwatches();
    };
    handTextures();
    // The destructor clears this pointer before m_swatches goes.
    m_graphDock->setSwatchProvider(m_swatches.get());
    connect(m_assetsTool, &AssetsTool::dataFoldersChanged, this, handTextures);
    // A repainted texture: the preview and the node previews decode it again.
    connect(m_assetsTool, &AssetsTool::texturesChangedOnDisk, this, handTextures);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // An open or save in progress ends first (or is cancelled in its own dialog).
    if (isBusy()) {
        event->ignore();
        return;
    }
    // The user may save, discard or cancel; cancelling keeps the window open.
    if (!m_session->settleUnsavedChanges(tr("Exit without saving your changes?"))) {
        event->ignore();
        return;
    }
    // Only once the close is certain: settings are written, then the keeper is told the exit was
    // clean.
    saveSettings();
    m_recovery->closedCleanly();
    event->accept();
}

bool MainWindow::offerRecovery(bool reopen)
{
    std::vector<RecoveryStore::LeftBehind> sessions = m_recovery->store().leftBehind();
    // Only the first session left with a material is offered; the rest stay on disk for later
    // starts.
    auto withMaterial = std::find_if(sessions.begin(), sessions.end(),
                                     [](const RecoveryStore::LeftBehind &s) { return s.hasMaterial; });
    if (withMaterial != sessions.end()) {
        const RecoveryStore::Material &material = withMaterial->material;
        const QString name = material.originalPath.isEmpty()
                                 ? tr("Untitled")
                                 : QFileInfo(material.originalPath).fileName();
        QMessageBox box(QMessageBox::Question, tr("Recover Unsaved Changes"),
                        tr("Glazewright did not close properly. Your unsaved changes to %1 were kept.")
                            .arg(name),
                        QMessageBox::NoButton, this);
        QStringList changes = material.changes;
        // At most the last 8 changes are listed after an ellipsis; with 11 changes the box shows
        // "…" and then changes 4 to 11.
        if (changes.size() > 8) {
            changes = changes.mid(changes.size() - 8);
            changes.prepend(QStringLiteral("…"));
        }
        box.setInformativeText(
            tr("Kept %1: %2").arg(QLocale().toString(material.written.toLocalTime(), QLocale::ShortFormat),
                                  changes.join(QStringLiteral(", "))));
        if (!material.originalPath.isEmpty()) {
            box.setDetailedText(QDir::toNativeSeparators(material.originalPath));
        }
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Discard);
        box.button(QMessageBox::Yes)->setText(tr("Restore"));
        box.setDefaultButton(QMessageBox::Yes);
        // Shown through m_dialogs, which tests can replace with setDialogs.
        const int answer = m_dialogs->execMessageBox(box);
        bool restored = false;
        if (answer == QMessageBox::Yes) {
            restored = m_session->openRecovered(RecoveryStore::materialFile(*withMaterial),
                                                material.originalPath);
            if (restored) {
                // Kept by this editor before the old copy goes.
                m_recovery->keepNow();
                m_recovery->waitForWrites();
                RecoveryStore::remove(*withMaterial);
            }
        } else if (answer == QMessageBox::Discard) {
            RecoveryStore::remove(*withMaterial);
        }
        // Otherwise (a failed restore, the box closed) it is offered again next time.
        return restored;
    }
    // main passes true only when no start file was asked for; otherwise that file opens instead.
    if (!reopen || sessions.empty()) {
        return false;
    }
    // Nothing unsaved was left: the file that was open opens again.
    const QStringList files = sessions.front().openFiles;
    for (RecoveryStore::LeftBehind &session : sessions) {
        RecoveryStore::remove(session);
    }
    return !files.isEmpty() && QFileInfo::exists(files.front()) && openPath(files.front());
}

void MainWindow::about()
{
    QMessageBox box(QMessageBox::NoIcon, tr("About Glazewright"), tr(AboutText), QMessageBox::Ok,
                    this);
    box.setTextFormat(Qt::RichText);
    m_dialogs->execMessageBox(box);
}

void MainWindow::chooseLanguage(const QString &locale)
{
    localeStr = locale;
    // Saved at once rather than at exit, so the choice survives a crash.
    QSettings().setValue(QStringLiteral("localeStr"), localeStr);
    applyLanguage();
}

void MainWindow::setupWorkspace()
{
    const QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));
    const QString kelmora = shared.value(QStringLiteral("KelmoraDir")).toString();
    // An empty shared folder passes an empty default rather than the bare subfolder.
    m_workspace->restoreFolders(kelmora.isEmpty() ? QString() : kelmora + DefaultMaterialsFolder);
    connect(m_workspace, &WorkspaceTool::openRequested, this,
            [this](const QString &path, const QString &rowPath) {
                const MaterialDocument *document = m_session->document();
                // The paths are compared as QFileInfo rather than as strings, so the same file
                // written differently still counts as already open.
                const bool isOpen = document && QFileInfo(document->path()) == QFileInfo(path);
                // The row is selected only once the asked-for file is the open one; a refused or
                // failed open selects nothing.
                if (isOpen || m_session->openAfterAsking(path)) {
                    WorkspaceTool::selectRow(m_session->propertyBrowser(), rowPath);
                }
            });
}

QString MainWindow::droppedMaterial(const QMimeData *data)
{
    // Only URLs matter; a non-file URL gives an empty local path and is skipped.
    if (!data || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        // The first local file with the material suffix is taken; the rest of the drop is ignored.
        if (!path.isEmpty() && path.endsWith(MaterialExtension, Qt::CaseInsensitive)) {
            return path;
        }
    }
    return {};
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // An unaccepted drag shows that nothing can be dropped here.
    if (!isBusy() && !droppedMaterial(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = droppedMaterial(event->mimeData());
    // Checked again, as an open may have started while the drag was under way.
    if (isBusy() || path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The drag source waits for the drop to finish; the question and the open run after it.
    QMetaObject::invokeMethod(
        this, [this, path] { m_session->openAfterAsking(path); }, Qt::QueuedConnection);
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
    QSettings().setValue(QStringLiteral("xmatFilePath"), m_session->lastPath());
}

void MainWindow::openRecentFile(const QString &path)
{
    // Ignored while an open or save runs.
    if (isBusy()) {
        return;
    }
    // A file gone from disk leaves the list with a status message instead of a failed open.
    if (!QFileInfo::exists(path)) {
        m_recentFiles->forget(path);
        statusBar()->showMessage(tr("%1 no longer exists and was removed from the recent files.")
                                     .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Asks about unsaved changes before replacing the document.
    m_session->openAfterAsking(path);
}

void MainWindow::setupFindBar()
{
    // The bar sits above the tree, which each open puts below it in the same layout.
    m_findBar = new PropertyFindBar(m_ui->centralWidget);
    m_findBar->setObjectName(QStringLiteral("findBar"));
    // Index 0 puts it above anything the layout already holds.
    m_ui->verticalLayout->insertWidget(0, m_findBar);
}
