// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorTool.h"
#include "ShaderGraph.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AssetsTool;
class DocumentActions;
class EditorContext;
class GraphDock;
class PreviewDock;
class PreviewSwatches;
class MainWindowDialogs;
class MaterialDocument;
class PropertyFindBar;
class PropertyRowActions;
class PropertyTreeShapeSelection;
class RecentFiles;
class ShapeActions;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QMoveEvent;
class QResizeEvent;
class QTimer;
class QMimeData;
class QtBrowserItem;
class QtProperty;
class QtTreePropertyBrowser;
class vxPropertyLinker;
class TreeSelectionLink;
class WindowPlacement;
class WorkspaceTool;

namespace Ui {
class MainWindow;
}

namespace vxDummyClass {
class xmatFile;
}

// The editor's only window: one open material file, the linker binding its members to
// rows, and the tree showing them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Everything the window places in its menus, and the menus themselves; the table in
    // mainwindow.cpp says where each goes and what it is called.
    enum class ActionId {
        FileMenu,
        New,
        Open,
        OpenFolder,
        QuickOpen,
        RecentMenu,
        ClearRecent,
        Save,
        SaveAs,
        ExportJson,
        SaveTemplate,
        Revert,
        ExportGraph,
        SaveRecipe,
        Exit,
        EditMenu,
        Undo,
        Redo,
        Skip,
        Find,
        ExpandAll,
        CollapseAll,
        CopyValue,
        CopyLabel,
        CopyPath,
        AddElement,
        AddProperty,
        AddItem,
        Duplicate,
        Delete,
        Cut,
        Copy,
        Paste,
        MoveUp,
        MoveDown,
        Settings,
        Templates,
        FindInFolder,
        ReplaceInFolder,
        ApplyRecipe,
        UndoReplaceInFolder,
        ViewMenu,
        ShowGraph,
        ShowIssues,
        ShowTexture,
        ShowMaterials,
        HelpMenu,
        About,
        LanguageMenu,
        English,
        German,
    };
    static constexpr std::size_t ActionCount = std::size_t(ActionId::German) + 1;

    MainWindow();
    ~MainWindow() override;

    void applyLanguage();
    void restoreSettings();
    void saveSettings();

    // Files of at least this many bytes open with lazy rows: an element's rows are made when
    // they are first opened, walked or searched (vxPropertyLinker::setLazyRows).
    void setLazyRowsFrom(qint64 bytes) { m_lazyRowsFrom = bytes; }
    static constexpr qint64 DefaultLazyRowsFrom = 2'000'000;

    // Takes over the dialogs the window runs (file choosers and its own message boxes).
    void setDialogs(std::unique_ptr<MainWindowDialogs> dialogs);

    // For tests and tools that look at the window from outside.
    Ui::MainWindow *form() const { return ui.get(); }
    QtTreePropertyBrowser *propertyBrowser() const { return browser.get(); }
    vxPropertyLinker *propertyLinker() const { return linker.get(); }
    GraphDock *graphDock() const { return m_graphDock; }
    AssetsTool *assetsTool() const { return m_assetsTool; }
    PreviewDock *previewDock() const { return m_previewDock; }
    WorkspaceTool *workspaceTool() const { return m_workspace; }
    MaterialDocument *materialDocument() const { return document.get(); }
    EditorContext *editorContext() const { return m_context; }
    // A menu's entry is its menuAction().
    QAction *action(ActionId id) const { return m_actions.at(std::size_t(id)); }
    QAction *undoAction() const { return action(ActionId::Undo); }
    QAction *redoAction() const { return action(ActionId::Redo); }
    QAction *revertAction() const { return action(ActionId::Revert); }
    PropertyFindBar *findBar() const { return findBarWidget; }
    ShapeActions *shapeActions() const { return m_shapeActions; }

    // Opens `path` without asking or showing a file dialog (the caller has done both).
    // False, after the failure was shown, when it cannot be read, when the user cancelled
    // it, or while another open or save is in progress. A long open shows its progress
    // and returns when it is over; the window keeps painting meanwhile.
    bool openPath(const QString &path);
    // True while an open or save is in progress.
    bool isBusy() const { return busy; }
    const QString &filePath() const { return xmatFilePath; }
    const QString &locale() const { return localeStr; }

    // File > Open Recent: the last files opened or saved, newest first.
    static constexpr qsizetype MaxRecentFiles = 8;
    QMenu *recentFilesMenu() const;
    const QStringList &recentFiles() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The document an open reads into; a test may hand out one that fails on purpose.
    virtual std::unique_ptr<vxDummyClass::xmatFile> createDocument();

private:
    // Makes the tools, adds their docks and attaches them to the context.
    void setupTools();
    // The window's own menu entries; the tools bring theirs.
    QList<ToolAction> ownActions();
    // Makes the menus and places every entry, the window's and its tools', where it says.
    void setupActions();
    void connectActions();
    void retranslate();
    void open();
    // File > New: a material of a shader kind from its template, unsaved and untitled.
    void newMaterial();
    void save();
    void saveAs();
    void exportJson();
    void revert();
    void about();
    void chooseLanguage(const QString &locale);
    bool hasUnsavedChanges() const;
    bool writeFile(const QString &path);
    // Hands the open document (or none) to the actions and the title.
    void showDocument();
    void updateWindowTitle();
    void dropLinker();
    // Asks `question` with Revert and Cancel (the default); true for Revert.
    bool askToDropChanges(const QString &question);
    // Asks `question` with Save, Discard and Cancel when there are unsaved changes; true
    // when the caller may go on (nothing unsaved, saved, or discarded).
    bool settleUnsavedChanges(const QString &question);
    void showMaterialProperties();
    // Where the preview and the graph's node previews find textures.
    void setupTextures();
    void exportGraph();
    bool openAfterAsking(const QString &path);
    static QString droppedMaterial(const QMimeData *data);
    void setupRecentFiles();
    void rememberRecentFile(const QString &path);
    void openRecentFile(const QString &path);
    void setupFindBar();
    // The materials panel, quick open, find and replace in folder.
    void setupWorkspace();

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<vxPropertyLinker> linker;
    std::unique_ptr<MaterialDocument> document;
    std::unique_ptr<QtTreePropertyBrowser> browser;
    std::unique_ptr<MainWindowDialogs> dialogs;
    QString xmatFilePath;
    QString localeStr;
    std::array<QAction *, ActionCount> m_actions{};
    // The entries whose texts the window sets, in every language.
    QList<ToolAction> m_placed;
    QMenu *m_recentMenu = nullptr;
    EditorContext *m_context = nullptr;
    TreeSelectionLink *m_treeLink = nullptr;
    // Every tool, in the order they attach and follow a new document.
    QList<EditorTool *> m_tools;
    DocumentActions *m_documentActions = nullptr;
    PropertyRowActions *m_rowActions = nullptr;
    ShapeActions *m_shapeActions = nullptr;
    // The tree's part in the shape actions, remade with each tree.
    std::unique_ptr<PropertyTreeShapeSelection> m_treeSelection;
    // Set while a template is opened, which is no file of the user's to remember.
    bool m_openingTemplate = false;
    // Set while a user's material template is opened as a new material.
    bool m_renewTokens = false;
    RecentFiles *m_recentFiles = nullptr;
    WindowPlacement *m_placement = nullptr;
    qint64 m_lazyRowsFrom = DefaultLazyRowsFrom;
    GraphDock *m_graphDock = nullptr;
    AssetsTool *m_assetsTool = nullptr;
    WorkspaceTool *m_workspace = nullptr;
    PreviewDock *m_previewDock = nullptr;
    std::unique_ptr<PreviewSwatches> m_swatches; // for the graph dock's node previews
    PropertyFindBar *findBarWidget = nullptr;
    bool busy = false;
};
