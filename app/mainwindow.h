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
class DocumentSession;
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
class RecoveryKeeper;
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
    void setLazyRowsFrom(qint64 bytes);
    static constexpr qint64 DefaultLazyRowsFrom = 2'000'000;

    // Takes over the dialogs the window runs (file choosers and its own message boxes).
    void setDialogs(std::unique_ptr<MainWindowDialogs> dialogs);

    // For tests and tools that look at the window from outside.
    Ui::MainWindow *form() const { return m_ui.get(); }
    QtTreePropertyBrowser *propertyBrowser() const;
    vxPropertyLinker *propertyLinker() const;
    GraphDock *graphDock() const { return m_graphDock; }
    AssetsTool *assetsTool() const { return m_assetsTool; }
    PreviewDock *previewDock() const { return m_previewDock; }
    WorkspaceTool *workspaceTool() const { return m_workspace; }
    MaterialDocument *materialDocument() const;
    DocumentSession *session() const { return m_session.get(); }
    EditorContext *editorContext() const { return m_context; }
    // A menu's entry is its menuAction().
    QAction *action(ActionId id) const { return m_actions.at(std::size_t(id)); }
    QAction *undoAction() const { return action(ActionId::Undo); }
    QAction *redoAction() const { return action(ActionId::Redo); }
    QAction *revertAction() const { return action(ActionId::Revert); }
    PropertyFindBar *findBar() const { return m_findBar; }
    ShapeActions *shapeActions() const { return m_shapeActions; }

    // Opens `path` without asking or showing a file dialog (the caller has done both).
    // False, after the failure was shown, when it cannot be read, when the user cancelled
    // it, or while another open or save is in progress. A long open shows its progress
    // and returns when it is over; the window keeps painting meanwhile.
    bool openPath(const QString &path);
    // True while an open or save is in progress.
    bool isBusy() const;
    // At start: offers the unsaved work an editor left behind when it ended without closing
    // (Restore opens it unsaved; Discard forgets it), else reopens the file it had open
    // when `reopen`. True when a material was opened.
    bool offerRecovery(bool reopen);
    RecoveryKeeper *recoveryKeeper() const { return m_recovery; }
    const QString &filePath() const;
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
    void about();
    void chooseLanguage(const QString &locale);
    // The title and the unsaved mark follow the shown document (or none).
    void showDocument();
    void updateWindowTitle();
    // Where the preview and the graph's node previews find textures.
    void setupTextures();
    static QString droppedMaterial(const QMimeData *data);
    void setupRecentFiles();
    void rememberRecentFile(const QString &path);
    void openRecentFile(const QString &path);
    void setupFindBar();
    // The materials panel, quick open, find and replace in folder.
    void setupWorkspace();

    std::unique_ptr<Ui::MainWindow> m_ui;
    std::unique_ptr<MainWindowDialogs> m_dialogs;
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
    RecentFiles *m_recentFiles = nullptr;
    WindowPlacement *m_placement = nullptr;
    RecoveryKeeper *m_recovery = nullptr;
    GraphDock *m_graphDock = nullptr;
    AssetsTool *m_assetsTool = nullptr;
    WorkspaceTool *m_workspace = nullptr;
    PreviewDock *m_previewDock = nullptr;
    std::unique_ptr<PreviewSwatches> m_swatches; // for the graph dock's node previews
    PropertyFindBar *m_findBar = nullptr;
    // Last: it lets go of the document before the tools go.
    std::unique_ptr<DocumentSession> m_session;
};
