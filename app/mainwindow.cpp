// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "MaterialJson.h"

#include "AssetsTool.h"
#include "DocumentActions.h"
#include "FileProgress.h"
#include "Glazewright.h"
#include "GraphDock.h"
#include "GraphDot.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "IssuesDock.h"
#include "MainWindowDialogs.h"
#include "MaterialDocument.h"
#include "PreviewDock.h"
#include "PreviewSwatches.h"
#include "PropertyFindBar.h"
#include "PropertyRowActions.h"
#include "PropertyTreeShapeSelection.h"
#include "SafeFileWriter.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "TextureDock.h"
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
const QString RecentFilesKey = QStringLiteral("recentFiles");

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

// Where something goes: the menu bar or one of the menus.
enum class Place { MenuBar, File, Recent, Edit, View, Help, Language };

// The platform's own keys where it names some, else up to two fixed ones (an unknown key:
// none).
struct Shortcut
{
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    QKeyCombination first = {};
    QKeyCombination second = {};
};

// One entry of a menu, or a menu in the menu bar; `Separator` draws a line.
struct MenuPlace
{
    Place place;
    std::optional<ActionId> id;
    const char *name = nullptr;
    // Translated in the window's context; null when the owner names it (Undo and Redo name
    // their step, the graph dock its own entries).
    const char *text = nullptr;
    Shortcut shortcut = {};
    // Language names and the Edit menu read the same in every language.
    bool translated = true;
    const char *icon = nullptr;
    // A menu's entry: the menu whose entries are those placed there.
    std::optional<Place> opens = std::nullopt;
};

MenuPlace Separator(Place place)
{
    return {place, std::nullopt};
}

MenuPlace Menu(Place place, ActionId id, const char *name, Place opens, const char *text,
               bool translated = true)
{
    return {place, id, name, text, {}, translated, nullptr, opens};
}

// Every entry of the window's menus, each menu in the order it reads on screen.
const MenuPlace MenuPlaces[] = {
    Menu(Place::MenuBar, ActionId::FileMenu, "menuFile", Place::File,
         QT_TRANSLATE_NOOP("MainWindow", "File")),
    Menu(Place::MenuBar, ActionId::EditMenu, "menuEdit", Place::Edit, "Edit", false),
    Menu(Place::MenuBar, ActionId::ViewMenu, "menuView", Place::View, nullptr),
    Menu(Place::MenuBar, ActionId::HelpMenu, "menuHelp", Place::Help,
         QT_TRANSLATE_NOOP("MainWindow", "Help")),
    // Its flag says which language is on.
    Menu(Place::MenuBar, ActionId::LanguageMenu, "menuLanguage", Place::Language, "", false),

    {Place::File,
     ActionId::New,
     "actionNew",
     QT_TRANSLATE_NOOP("MainWindow", "New..."),
     {QKeySequence::New, Qt::CTRL | Qt::Key_N}},
    {Place::File,
     ActionId::Open,
     "actionOpen",
     QT_TRANSLATE_NOOP("MainWindow", "Open..."),
     {QKeySequence::Open, Qt::CTRL | Qt::Key_O}},
    {Place::File, ActionId::OpenFolder, "actionOpenFolder"},
    {Place::File,
     ActionId::QuickOpen,
     "actionQuickOpen",
     nullptr,
     {QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_P}},
    Menu(Place::File, ActionId::RecentMenu, "menuRecent", Place::Recent,
         QT_TRANSLATE_NOOP("MainWindow", "Open Recent")),
    {Place::File,
     ActionId::Save,
     "actionSave",
     QT_TRANSLATE_NOOP("MainWindow", "Save"),
     {QKeySequence::Save, Qt::CTRL | Qt::Key_S}},
    {Place::File,
     ActionId::SaveAs,
     "actionSaveAs",
     QT_TRANSLATE_NOOP("MainWindow", "Save As..."),
     {QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S}},
    {Place::File, ActionId::ExportJson, "actionExportJson",
     QT_TRANSLATE_NOOP("MainWindow", "Export as JSON...")},
    {Place::File, ActionId::SaveTemplate, "actionSaveTemplate"},
    Separator(Place::File),
    {Place::File, ActionId::Revert, "actionRevert", QT_TRANSLATE_NOOP("MainWindow", "Revert")},
    Separator(Place::File),
    {Place::File, ActionId::ExportGraph, "actionExportGraph"},
    {Place::File, ActionId::SaveRecipe, "actionSaveRecipe"},
    Separator(Place::File),
    {Place::File,
     ActionId::Exit,
     "actionExit",
     QT_TRANSLATE_NOOP("MainWindow", "Exit"),
     {QKeySequence::Quit, Qt::CTRL | Qt::Key_Q}},

    // After the entries of the recent files themselves.
    Separator(Place::Recent),
    {Place::Recent, ActionId::ClearRecent, "actionClearRecent",
     QT_TRANSLATE_NOOP("MainWindow", "Clear List")},

    {Place::Edit,
     ActionId::Undo,
     "actionUndo",
     nullptr,
     {QKeySequence::Undo, Qt::CTRL | Qt::Key_Z}},
    {Place::Edit,
     ActionId::Redo,
     "actionRedo",
     nullptr,
     {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}},
    Separator(Place::Edit),
    {Place::Edit,
     ActionId::Skip,
     "actionSkip",
     QT_TRANSLATE_NOOP("MainWindow", "Goto next 'ImageFilePath'"),
     {QKeySequence::UnknownKey, QKeyCombination(Qt::Key_F3)}},
    Separator(Place::Edit),
    {Place::Edit,
     ActionId::Find,
     "actionFind",
     QT_TRANSLATE_NOOP("MainWindow", "Find..."),
     {QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_F}},
    {Place::Edit,
     ActionId::ExpandAll,
     "actionExpandAll",
     QT_TRANSLATE_NOOP("MainWindow", "Expand all"),
     {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_E}},
    {Place::Edit,
     ActionId::CollapseAll,
     "actionCollapseAll",
     QT_TRANSLATE_NOOP("MainWindow", "Collapse all"),
     {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_C}},
    Separator(Place::Edit),
    {Place::Edit, ActionId::CopyValue, "actionCopyValue",
     QT_TRANSLATE_NOOP("MainWindow", "Copy value")},
    {Place::Edit, ActionId::CopyLabel, "actionCopyLabel",
     QT_TRANSLATE_NOOP("MainWindow", "Copy label")},
    {Place::Edit, ActionId::CopyPath, "actionCopyPath",
     QT_TRANSLATE_NOOP("MainWindow", "Copy path")},
    // The shape actions name themselves. Ctrl+C in the tree still copies a value row's value;
    // on an element's own row it copies the element.
    Separator(Place::Edit),
    {Place::Edit, ActionId::AddElement, "actionAddElement"},
    {Place::Edit, ActionId::AddProperty, "actionAddProperty"},
    {Place::Edit, ActionId::AddItem, "actionAddItem"},
    {Place::Edit,
     ActionId::Duplicate,
     "actionDuplicate",
     nullptr,
     {QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_D}},
    {Place::Edit,
     ActionId::Delete,
     "actionDelete",
     nullptr,
     {QKeySequence::UnknownKey, QKeyCombination(Qt::Key_Delete)}},
    {Place::Edit, ActionId::Cut, "actionCut", nullptr, {QKeySequence::Cut, Qt::CTRL | Qt::Key_X}},
    {Place::Edit,
     ActionId::Copy,
     "actionCopy",
     nullptr,
     {QKeySequence::Copy, Qt::CTRL | Qt::Key_C}},
    {Place::Edit,
     ActionId::Paste,
     "actionPaste",
     nullptr,
     {QKeySequence::Paste, Qt::CTRL | Qt::Key_V}},
    {Place::Edit,
     ActionId::MoveUp,
     "actionMoveUp",
     nullptr,
     {QKeySequence::UnknownKey, Qt::ALT | Qt::Key_Up}},
    {Place::Edit,
     ActionId::MoveDown,
     "actionMoveDown",
     nullptr,
     {QKeySequence::UnknownKey, Qt::ALT | Qt::Key_Down}},
    Separator(Place::Edit),
    {Place::Edit, ActionId::Settings, "actionSettings"},
    {Place::Edit, ActionId::Templates, "actionTemplates"},
    Separator(Place::Edit),
    {Place::Edit,
     ActionId::FindInFolder,
     "actionFindInFolder",
     nullptr,
     {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_F}},
    {Place::Edit,
     ActionId::ReplaceInFolder,
     "actionReplaceInFolder",
     nullptr,
     {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_H}},
    {Place::Edit, ActionId::ApplyRecipe, "actionApplyRecipe"},
    {Place::Edit, ActionId::UndoReplaceInFolder, "actionUndoReplaceInFolder"},

    {Place::View, ActionId::ShowGraph, "actionShowGraph"},
    {Place::View, ActionId::ShowIssues, "actionShowIssues"},
    {Place::View, ActionId::ShowTexture, "actionShowTexture"},
    {Place::View, ActionId::ShowMaterials, "actionShowMaterials"},

    {Place::Help, ActionId::About, "actionAbout",
     QT_TRANSLATE_NOOP("MainWindow", "About Glazewright...")},

    {Place::Language, ActionId::English, "actionEnglish", "English", {}, false, ":/flags/gb.png"},
    {Place::Language, ActionId::German, "actionGerman", "Deutsch", {}, false, ":/flags/de.png"},
};

QList<QKeySequence> keysOf(const Shortcut &shortcut)
{
    if (shortcut.standard != QKeySequence::UnknownKey) {
        const QList<QKeySequence> bound = QKeySequence::keyBindings(shortcut.standard);
        if (!bound.isEmpty()) {
            return bound;
        }
    }
    QList<QKeySequence> keys;
    for (const QKeyCombination key : {shortcut.first, shortcut.second}) {
        if (key.key() != Qt::Key_unknown && key.key() != Qt::Key(0)) {
            keys.append(QKeySequence(key));
        }
    }
    return keys;
}

// The members of the texture paths (the first value in the Data of a property named
// ImageFilePath), in the order the tree shows them, from a walk of the model that makes no
// rows.
std::vector<const void *> imageFilePathMembers(vxDummyClass::xmatFile &file)
{
    class Finder : public vxPropertySink
    {
    public:
        void addRow(const vxRow &row) override
        {
            m_label = row.name;
            const std::size_t depth = m_open.size();
            if (depth >= 2 && row.kind == vxRowKind::String && row.name == "Value" &&
                m_open[depth - 1].label == "Name") {
                m_open[depth - 2].imagePath =
                    *static_cast<const std::string *>(row.member) == "ImageFilePath";
            } else if (depth >= 2 && row.member != nullptr && m_open[depth - 1].label == "Data" &&
                       m_open[depth - 2].imagePath) {
                members.push_back(row.member);
                m_open[depth - 2].imagePath = false;
            }
        }
        void pushParent() override { m_open.push_back({m_label, false}); }
        void popParent() override
        {
            if (!m_open.empty()) {
                m_open.pop_back();
            }
        }

        std::vector<const void *> members;

    private:
        struct Open
        {
            std::string label;
            bool imagePath;
        };
        std::vector<Open> m_open;
        std::string m_label;
    } finder;
    file.assignMemberProperties(vxRowTarget(finder));
    return std::move(finder.members);
}

} // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr), ui(std::make_unique<Ui::MainWindow>()),
      dialogs(std::make_unique<MainWindowDialogs>())
{
    ui->setupUi(this);
    setWindowTitle(BaseTitle);
    setupFindBar();
    setupGraphDock();
    setupAssetsTool();
    m_workspace = new WorkspaceTool(this);
    setupPreviewDock();
    setupActions();
    connectActions();
    setupRecentFiles();
    restoreSettings();
    // Changes of the window's place are written a moment after the last one, as a drag
    // of the window's edge sends many.
    m_windowPlaceTimer = new QTimer(this);
    m_windowPlaceTimer->setSingleShot(true);
    m_windowPlaceTimer->setInterval(400);
    connect(m_windowPlaceTimer, &QTimer::timeout, this, &MainWindow::writeWindowPlace);
    for (QDockWidget *dock : findChildren<QDockWidget *>()) {
        dock->installEventFilter(this);
    }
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
    // The linker points into the document, so it goes first; detached first, its rows go
    // at once instead of one by one out of the shown tree. The graph and the actions let go
    // of the document before it goes.
    dropLinker();
    m_assetsTool->showDocument(nullptr, nullptr, nullptr, nullptr);
    m_graphDock->showDocument(nullptr, nullptr, nullptr);
    m_graphDock->setSwatchProvider(nullptr);
    m_previewDock->showDocument(nullptr);
    m_documentActions->setDocument(nullptr);
    m_shapeActions->setDocument(nullptr);
    m_shapeActions->removeView(m_graphDock);
    document.reset();
    ui.reset();
    browser.reset();
}

void MainWindow::setupActions()
{
    // The tools' own actions; the window makes its own as it places them below.
    m_documentActions = new DocumentActions(this);
    m_rowActions = new PropertyRowActions(findBarWidget, this);
    m_shapeActions = new ShapeActions(this);
    // The graph offers the shape actions too, on its selected elements.
    m_shapeActions->addView(m_graphDock);
    connect(m_graphDock, &GraphDock::addElementRequested, m_shapeActions->addElementAction(),
            &QAction::trigger);
    connect(m_shapeActions, &ShapeActions::message, this,
            [this](const QString &text) { statusBar()->showMessage(text, 5000); });
    // The user's templates and the materials Add property learns from follow the settings.
    const auto followFolders = [this](const assets::DataFolders &folders) {
        m_shapeActions->setUserTemplateFolder(folders.userTemplateFolder());
        m_shapeActions->setDataFolders(folders.searchFolders());
    };
    followFolders(m_assetsTool->dataFolders());
    connect(m_assetsTool, &AssetsTool::dataFoldersChanged, this, followFolders);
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
    const std::pair<ActionId, QAction *> owned[] = {
        {ActionId::Save, m_documentActions->saveAction()},
        {ActionId::SaveAs, m_documentActions->saveAsAction()},
        {ActionId::ExportJson, m_documentActions->exportJsonAction()},
        {ActionId::Revert, m_documentActions->revertAction()},
        {ActionId::Undo, m_documentActions->undoAction()},
        {ActionId::Redo, m_documentActions->redoAction()},
        {ActionId::ExportGraph, m_graphDock->exportAction()},
        {ActionId::ShowGraph, m_graphDock->toggleViewAction()},
        {ActionId::Settings, m_assetsTool->settingsAction()},
        {ActionId::ShowIssues, m_assetsTool->issuesDock()->toggleViewAction()},
        {ActionId::ShowTexture, m_assetsTool->textureDock()->toggleViewAction()},
        {ActionId::Find, m_rowActions->findAction()},
        {ActionId::ExpandAll, m_rowActions->expandAllAction()},
        {ActionId::CollapseAll, m_rowActions->collapseAllAction()},
        {ActionId::CopyValue, m_rowActions->copyValueAction()},
        {ActionId::CopyLabel, m_rowActions->copyLabelAction()},
        {ActionId::CopyPath, m_rowActions->copyPathAction()},
        {ActionId::AddElement, m_shapeActions->addElementAction()},
        {ActionId::AddProperty, m_shapeActions->addPropertyAction()},
        {ActionId::AddItem, m_shapeActions->addItemAction()},
        {ActionId::Duplicate, m_shapeActions->duplicateAction()},
        {ActionId::Delete, m_shapeActions->deleteAction()},
        {ActionId::Cut, m_shapeActions->cutAction()},
        {ActionId::Copy, m_shapeActions->copyAction()},
        {ActionId::Paste, m_shapeActions->pasteAction()},
        {ActionId::MoveUp, m_shapeActions->moveUpAction()},
        {ActionId::MoveDown, m_shapeActions->moveDownAction()},
        {ActionId::SaveTemplate, m_shapeActions->saveMaterialTemplateAction()},
        {ActionId::Templates, m_shapeActions->manageTemplatesAction()},
        {ActionId::OpenFolder, m_workspace->openFolderAction()},
        {ActionId::QuickOpen, m_workspace->quickOpenAction()},
        {ActionId::SaveRecipe, m_workspace->saveRecipeAction()},
        {ActionId::FindInFolder, m_workspace->findInFolderAction()},
        {ActionId::ReplaceInFolder, m_workspace->replaceInFolderAction()},
        {ActionId::ApplyRecipe, m_workspace->applyRecipeAction()},
        {ActionId::UndoReplaceInFolder, m_workspace->undoReplaceAction()},
        {ActionId::ShowMaterials, m_workspace->showMaterialsAction()},
    };
    for (const auto &[id, action] : owned) {
        m_actions.at(std::size_t(id)) = action;
    }

    std::array<QMenu *, 7> menus{};
    const auto menuAt = [&menus](Place place) { return menus.at(std::size_t(place)); };
    for (const MenuPlace &entry : MenuPlaces) {
        QMenu *menu = menuAt(entry.place);
        if (!entry.id) {
            menu->addSeparator();
            continue;
        }
        QAction *&action = m_actions.at(std::size_t(*entry.id));
        if (entry.opens) {
            auto *made = new QMenu(this);
            made->setObjectName(QLatin1String(entry.name));
            action = made->menuAction();
            menus.at(std::size_t(*entry.opens)) = made;
        } else if (action == nullptr) {
            // The window's own: a child of its menu, as the entries around it.
            action = new QAction(menu);
        }
        action->setObjectName(QLatin1String(entry.name));
        action->setShortcuts(keysOf(entry.shortcut));
        if (entry.icon != nullptr) {
            action->setIcon(QIcon(QLatin1String(entry.icon)));
        }
        if (entry.place == Place::MenuBar) {
            menuBar()->addAction(action);
        } else {
            menu->addAction(action);
        }
    }
    m_graphDock->setViewMenu(action(ActionId::ViewMenu)->menu());
    action(ActionId::ViewMenu)->menu()->addAction(m_previewDock->toggleViewAction());
    action(ActionId::Skip)->setEnabled(false);
}

void MainWindow::connectActions()
{
    const auto onTrigger = [this](ActionId id, void (MainWindow::*slot)()) {
        connect(action(id), &QAction::triggered, this, slot);
    };
    onTrigger(ActionId::New, &MainWindow::newMaterial);
    onTrigger(ActionId::Open, &MainWindow::open);
    onTrigger(ActionId::ClearRecent, &MainWindow::clearRecentFiles);
    onTrigger(ActionId::Save, &MainWindow::save);
    onTrigger(ActionId::SaveAs, &MainWindow::saveAs);
    onTrigger(ActionId::ExportJson, &MainWindow::exportJson);
    onTrigger(ActionId::Revert, &MainWindow::revert);
    onTrigger(ActionId::Skip, &MainWindow::skipToNextImageFilePath);
    onTrigger(ActionId::About, &MainWindow::about);
    connect(action(ActionId::Exit), &QAction::triggered, this, &QWidget::close);
    connect(action(ActionId::English), &QAction::triggered, this,
            [this] { chooseLanguage(QStringLiteral("en")); });
    connect(action(ActionId::German), &QAction::triggered, this,
            [this] { chooseLanguage(QStringLiteral("de")); });
    connect(m_graphDock, &GraphDock::exportRequested, this, &MainWindow::exportGraph);
}

void MainWindow::retranslate()
{
    for (const MenuPlace &entry : MenuPlaces) {
        if (entry.id && entry.text != nullptr) {
            action(*entry.id)->setText(entry.translated ? tr(entry.text)
                                                        : QString::fromLatin1(entry.text));
        }
    }
    m_documentActions->retranslate();
    m_shapeActions->retranslate();
    m_workspace->retranslate();
    rebuildRecentFilesMenu();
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

    settings.beginGroup(QStringLiteral("MainWindow"));
    if (settings.contains(QStringLiteral("size"))) {
        resize(settings.value(QStringLiteral("size")).toSize());
        move(settings.value(QStringLiteral("pos"), QPoint(400, 200)).toPoint());
    } else {
        placeForFirstRun();
    }
    // Where the graph dock sits; whether it shows is decided when a file opens.
    restoreState(settings.value(QStringLiteral("state")).toByteArray());
    settings.endGroup();
}

void MainWindow::placeForFirstRun()
{
    // Room for the tree and the graph side by side, on the screen it starts on.
    QSize wanted(1180, 760);
    QPoint place(400, 200);
    if (const QScreen *shown = screen()) {
        const QRect free = shown->availableGeometry();
        wanted = wanted.boundedTo(free.size() * 9 / 10);
        if (!free.contains(QRect(place, wanted))) {
            place = free.topLeft() + QPoint((free.width() - wanted.width()) / 2,
                                            (free.height() - wanted.height()) / 2);
        }
    }
    resize(wanted);
    move(place);
    // The list of issues is short for most materials: the tree and the graph get the height.
    resizeDocks({m_assetsTool->issuesDock()}, {wanted.height() / 7}, Qt::Vertical);
}

void MainWindow::saveSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("xmatFilePath"), xmatFilePath);
    settings.setValue(QStringLiteral("localeStr"), localeStr);
    writeWindowPlace();
}

void MainWindow::writeWindowPlace()
{
    if (m_windowPlaceTimer != nullptr) {
        m_windowPlaceTimer->stop();
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("state"), saveState());
    settings.endGroup();
}

void MainWindow::writeWindowPlaceSoon()
{
    // Only what the user does to a shown window counts: the first layout is no change.
    if (m_windowPlaceTimer == nullptr || !isVisible()) {
        return;
    }
    m_windowPlaceTimer->start();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    writeWindowPlaceSoon();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    writeWindowPlaceSoon();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A dock moved, resized, floated, shown or hidden changes the window's state.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        writeWindowPlaceSoon();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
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
        imageFilePathRows.clear();
        // The graph and the actions point into the document and the linker, so they let go
        // first; letting go of a big file's rows takes a while, and the window paints.
        m_assetsTool->showDocument(nullptr, nullptr, nullptr, nullptr);
        m_graphDock->showDocument(nullptr, nullptr, nullptr);
        m_previewDock->showDocument(nullptr);
        m_documentActions->setDocument(nullptr);
        m_shapeActions->setDocument(nullptr);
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
        m_rowActions->setBrowser(browser.get());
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
        if (linker->lazyRows()) {
            // Collected at the first F3, which makes the paths' rows; whether there are any
            // is known from a walk of the model, as the graph is.
            bool anyPath = false;
            progress.runInWorker([&](const MaterialDocument::Progress &) {
                anyPath = !imageFilePathMembers(document->file()).empty();
                graph = ShaderGraph::extract(document->file());
            });
            m_imageFilePathsStale = anyPath;
        } else {
            collectImageFilePathRows([&progress] { progress.keepGoing(0, 0); });
            progress.runInWorker([&](const MaterialDocument::Progress &) {
                graph = ShaderGraph::extract(document->file());
            });
        }
        {
            // A shader of thousands of elements takes a while to draw and check: the window
            // serves its events meanwhile, as it did while the rows were made.
            struct Pulses
            {
                MainWindow *window;
                ~Pulses()
                {
                    window->m_graphDock->scene()->setBuildPulse(nullptr);
                    window->m_assetsTool->setCheckRunner(nullptr);
                }
            } pulses{this};
            m_graphDock->scene()->setBuildPulse([&progress] { progress.keepGoing(0, 0); });
            m_assetsTool->setCheckRunner(
                [&progress](const std::function<void()> &check) {
                    progress.runInWorker([&check](const MaterialDocument::Progress &) { check(); });
                },
                [&progress] { progress.keepGoing(0, 0); });
            showGraph(std::move(graph));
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
        action(ActionId::Skip)->setEnabled(!imageFilePathRows.isEmpty() || m_imageFilePathsStale);
        imageFilePathIndex = 0;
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
            action(ActionId::Skip)->setEnabled(false);
            imageFilePathRows.clear();
            m_assetsTool->showDocument(nullptr, nullptr, nullptr, nullptr);
            m_graphDock->showDocument(nullptr, nullptr, nullptr);
            m_previewDock->showDocument(nullptr);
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

void MainWindow::collectImageFilePathRows(const std::function<void()> &pulse)
{
    imageFilePathRows.clear();
    imageFilePathIndex = 0;
    m_imageFilePathsStale = false;
    if (linker && linker->hasPendingRows() && document) {
        // Lazy rows: the paths are found in the model, and only their rows are made.
        const std::vector<const void *> members = imageFilePathMembers(document->file());
        linker->makeRowsOf(members);
        for (const void *member : members) {
            const QList<QtProperty *> rows = linker->propertiesOf(member);
            if (!rows.isEmpty()) {
                imageFilePathRows.append(rows.first());
            }
        }
        return;
    }
    // The properties, not the browser's items: those of rows nobody opened are not made.
    QList<QtProperty *> rows;
    std::vector<QtProperty *> pending;
    const QList<QtProperty *> topLevel = browser->properties();
    for (auto it = topLevel.crbegin(); it != topLevel.crend(); ++it) {
        pending.push_back(*it);
    }
    // Depth first, pre-order, without recursion: deep files must not exhaust the stack.
    constexpr qsizetype PulseRows = 20000;
    while (!pending.empty()) {
        QtProperty *property = pending.back();
        pending.pop_back();
        rows.append(property);
        if (pulse && rows.size() % PulseRows == 0) {
            pulse();
        }
        const QList<QtProperty *> &children = property->subPropertyList();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            pending.push_back(*it);
        }
    }

    // The rows say which property they belong to; the path is the first row of its Data.
    // Collected again after a shape edit, the next path is the first after the current row.
    const QtBrowserItem *currentItem = browser->currentItem();
    const QtProperty *current = currentItem ? currentItem->property() : nullptr;
    const QString wanted = QStringLiteral("ImageFilePath");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QtProperty *property = rows[i];
        if (pulse && i % PulseRows == PulseRows - 1) {
            pulse();
        }
        if (property == current) {
            // Rows are in tree order: the paths collected so far lie above the current row.
            imageFilePathIndex = static_cast<std::int32_t>(imageFilePathRows.size());
        }
        if (linker->namedPropertyName(property) != wanted) {
            continue;
        }
        for (QtProperty *row : property->subPropertyList()) {
            if (row->propertyName() == QLatin1String("Data")) {
                if (!row->subPropertyList().isEmpty()) {
                    imageFilePathRows.append(row->subPropertyList().first());
                }
                break;
            }
        }
    }
}

void MainWindow::skipToNextImageFilePath()
{
    if (busy) {
        return;
    }
    if (browser && m_imageFilePathsStale) {
        collectImageFilePathRows();
        action(ActionId::Skip)->setEnabled(!imageFilePathRows.isEmpty());
    }
    if (imageFilePathRows.isEmpty() || !browser) {
        return;
    }
    if (imageFilePathIndex >= imageFilePathRows.size()) {
        imageFilePathIndex = 0;
    }
    QtProperty *row = imageFilePathRows.at(imageFilePathIndex);
    ++imageFilePathIndex;
    if (imageFilePathIndex >= imageFilePathRows.size()) {
        imageFilePathIndex = 0;
    }
    // Made now if the row was never opened.
    const QList<QtBrowserItem *> items = browser->items(row);
    if (!items.isEmpty()) {
        // The rows above open first, so that the path comes to the middle of the view.
        for (QtBrowserItem *above = items.first()->parent(); above != nullptr;
             above = above->parent()) {
            browser->setExpanded(above, true);
        }
        browser->setCurrentItem(items.first());
    }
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
    m_documentActions->setDocument(document.get());
    m_shapeActions->setDocument(document.get());
    m_workspace->setDocument(document.get());
    if (document) {
        // "Modified" is the document's: its undo stack away from the saved state.
        connect(document.get(), &MaterialDocument::modifiedChanged, this,
                &QWidget::setWindowModified);
        // Entries that come, go or move take their path rows along: the rows F3 steps
        // through are collected again when it is next pressed (the removed ones are gone,
        // and no pointer to them is followed meanwhile).
        const auto pathsStale = [this] {
            m_imageFilePathsStale = true;
            action(ActionId::Skip)->setEnabled(true);
        };
        connect(document.get(), &MaterialDocument::entryInserted, this, pathsStale);
        connect(document.get(), &MaterialDocument::entryRemoved, this, pathsStale);
        connect(document.get(), &MaterialDocument::entryMoved, this, pathsStale);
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

void MainWindow::setupGraphDock()
{
    m_graphDock = new GraphDock(this);
    addDockWidget(Qt::RightDockWidgetArea, m_graphDock);
    m_graphDock->hide();
    // Once the user shows or hides the graph, that choice holds for every file.
    connect(m_graphDock->toggleViewAction(), &QAction::triggered, this, [](bool visible) {
        QSettings().setValue(QStringLiteral("GraphDock/visible"), visible);
    });
    connect(m_graphDock, &GraphDock::closedByUser, this,
            [] { QSettings().setValue(QStringLiteral("GraphDock/visible"), false); });
    connect(m_graphDock, &GraphDock::statusMessage, this,
            [this](const QString &text) { statusBar()->showMessage(text); });
}

void MainWindow::setupAssetsTool()
{
    m_assetsTool = new AssetsTool(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_assetsTool->issuesDock());
    addDockWidget(Qt::RightDockWidgetArea, m_assetsTool->textureDock());
    m_assetsTool->textureDock()->hide();
    statusBar()->addPermanentWidget(m_assetsTool->statusLabel());
    connect(m_assetsTool, &AssetsTool::message, this,
            [this](const QString &text) { statusBar()->showMessage(text, 10000); });
}

void MainWindow::setupPreviewDock()
{
    m_previewDock = new PreviewDock(this);
    m_previewDock->toggleViewAction()->setObjectName(QStringLiteral("actionShowPreview"));
    addDockWidget(Qt::RightDockWidgetArea, m_previewDock);
    // Drawn only when asked for; the choice holds for every file.
    m_previewDock->setVisible(QSettings().value(QStringLiteral("PreviewDock/visible")).toBool());
    connect(m_previewDock->toggleViewAction(), &QAction::triggered, this, [](bool visible) {
        QSettings().setValue(QStringLiteral("PreviewDock/visible"), visible);
    });
    // Textures are found as the checks find them, through the index the assets tool keeps;
    // without any data folder the dock looks beside the material itself.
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

void MainWindow::showGraph(std::optional<ShaderGraph> graph)
{
    m_previewDock->showDocument(document.get());
    m_graphDock->showDocument(document.get(), browser.get(), linker.get(), std::move(graph));
    m_assetsTool->showDocument(document.get(), browser.get(), linker.get(), m_graphDock);
    const QVariant chosen = QSettings().value(QStringLiteral("GraphDock/visible"));
    m_graphDock->setVisible(chosen.isValid() ? chosen.toBool() : m_graphDock->hasElements());
    m_graphDock->view()->fitToView();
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
    // A fixed set of entries, relabelled in place: an entry may change the list while its
    // own triggered signal is running, so none is ever deleted. They go above what the
    // table placed in the menu (Clear List).
    QMenu *menu = recentFilesMenu();
    QAction *first = menu->actions().value(0);
    for (qsizetype i = 0; i < MaxRecentFiles; ++i) {
        auto *entry = new QAction(menu);
        menu->insertAction(first, entry);
        connect(entry, &QAction::triggered, this,
                [this, entry] { openRecentFile(entry->data().toString()); });
    }

    recentPaths = QSettings().value(RecentFilesKey).toStringList();
    recentPaths.removeAll(QString());
    recentPaths.removeDuplicates();
    if (recentPaths.size() > MaxRecentFiles) {
        recentPaths.resize(MaxRecentFiles);
    }
    rebuildRecentFilesMenu();
}

QMenu *MainWindow::recentFilesMenu() const
{
    return action(ActionId::RecentMenu)->menu();
}

void MainWindow::rebuildRecentFilesMenu()
{
    QMenu *menu = recentFilesMenu();
    const QList<QAction *> entries = menu->actions();
    for (qsizetype i = 0; i < MaxRecentFiles; ++i) {
        QAction *entry = entries.at(i);
        const bool used = i < recentPaths.size();
        const QString path = used ? recentPaths.at(i) : QString();
        QString label = QDir::toNativeSeparators(path);
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        entry->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        entry->setData(path);
        entry->setVisible(used);
    }
    menu->setEnabled(!recentPaths.isEmpty());
}

void MainWindow::rememberRecentFile(const QString &path)
{
    updateRecentFiles(path, QString());
    // The next Open dialog starts here, in this editor and in the next one started.
    QSettings().setValue(QStringLiteral("xmatFilePath"), xmatFilePath);
}

void MainWindow::updateRecentFiles(const QString &added, const QString &removed)
{
    // Written at once, over what is stored now: another editor running meanwhile may have
    // added files of its own, and they stay.
    QSettings settings;
    settings.sync();
    QStringList paths = settings.value(RecentFilesKey).toStringList();
    paths.removeAll(QString());
    paths.removeAll(removed);
    if (!added.isEmpty()) {
        paths.removeAll(added);
        paths.prepend(added);
    }
    paths.removeDuplicates();
    if (paths.size() > MaxRecentFiles) {
        paths.resize(MaxRecentFiles);
    }
    settings.setValue(RecentFilesKey, paths);
    settings.sync();
    recentPaths = paths;
    rebuildRecentFilesMenu();
}

void MainWindow::openRecentFile(const QString &path)
{
    if (busy) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        updateRecentFiles(QString(), path);
        statusBar()->showMessage(tr("%1 no longer exists and was removed from the recent files.")
                                     .arg(QDir::toNativeSeparators(path)));
        return;
    }
    openAfterAsking(path);
}

void MainWindow::clearRecentFiles()
{
    recentPaths.clear();
    QSettings().setValue(RecentFilesKey, recentPaths);
    rebuildRecentFilesMenu();
}

void MainWindow::setupFindBar()
{
    // The bar sits above the tree, which each open puts below it in the same layout.
    findBarWidget = new PropertyFindBar(ui->centralWidget);
    findBarWidget->setObjectName(QStringLiteral("findBar"));
    ui->verticalLayout->insertWidget(0, findBarWidget);
}
