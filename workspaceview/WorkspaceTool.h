// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorTool.h"
#include "FolderIndex.h"
#include "FolderJournal.h"
#include "FolderReplace.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class EditorContext;
class FolderSearchDock;
class MaterialDocument;
class MaterialsDock;
class QAction;
class QMainWindow;
class QtTreePropertyBrowser;
class QuickOpenDialog;

// Many materials at once, in the window: the materials panel, quick open, find and replace
// in folder, the undo of a replacement and the open material's changes as a recipe. Owns
// their docks and actions and follows the context's document.
class WorkspaceTool : public QObject, public EditorTool
{
    Q_OBJECT

public:
    explicit WorkspaceTool(QMainWindow *window);
    ~WorkspaceTool() override;

    void attach(EditorContext &context) override;
    void detach() override;
    QList<DockPlace> docks() const override;
    QList<ToolAction> toolActions() const override;

    QAction *openFolderAction() const { return m_openFolder; }
    QAction *showMaterialsAction() const;
    QAction *quickOpenAction() const { return m_quickOpen; }
    QAction *findInFolderAction() const { return m_findInFolder; }
    QAction *replaceInFolderAction() const { return m_replaceInFolder; }
    QAction *undoReplaceAction() const { return m_undoReplace; }
    QAction *discardUndoAction() const { return m_discardUndo; }
    QAction *saveRecipeAction() const { return m_saveRecipe; }
    QAction *applyRecipeAction() const { return m_applyRecipe; }

    MaterialsDock *materialsDock() const { return m_materials; }
    FolderSearchDock *searchDock() const { return m_search; }
    QuickOpenDialog *quickOpenDialog() const { return m_quickOpenDialog; }
    // The rows Find in Folder has read, for the window session.
    const workspace::FolderIndex &index() const { return *m_index; }

    // The folders the panel lists (kept in the settings); `fallback` when none were chosen.
    void restoreFolders(const QString &fallback);
    void setFolders(const QStringList &folders);
    // The open material (null: none); a replacement changes it through its undo stack.
    void setDocument(MaterialDocument *document);

    // Writes the checked changes of the preview, file by file; the open material changes
    // through its document. Returns a report of what was done and what failed.
    QString applyReplacement();
    // Reads a recipe and shows the preview of its changes over the panel's materials (or the
    // open material alone); false, with the reason shown, when it is no recipe we read.
    bool loadRecipe(const QString &path);
    // Applies the loaded recipe to the checked files of its preview: the open material
    // through its document, as one undo step, every other file through the safe writer.
    QString applyRecipe();
    // Takes back the newest Apply kept in the folder journal: its files, and the open
    // material's part when that is still its last edit.
    QString undoReplacement();
    const workspace::FolderJournal &journal() const { return m_journal; }
    bool saveRecipe(const QString &path, QString *error);

    // Makes the row at `rowPath` current in `browser`; false when there is none.
    static bool selectRow(QtTreePropertyBrowser *browser, const QString &rowPath);

    void retranslate() override;

signals:
    void openRequested(const QString &path, const QString &rowPath);

private:
    void openFolder();
    void showQuickOpen();
    void showSearch(bool replace);
    void chooseRecipeFile();
    void chooseRecipeToApply();
    void updateUndo();
    QString reportTail(bool changedOpen, const QStringList &failed, const QStringList &unkept) const;

    QMainWindow *m_window;
    MaterialsDock *m_materials;
    FolderSearchDock *m_search;
    QuickOpenDialog *m_quickOpenDialog;
    QAction *m_openFolder;
    QAction *m_quickOpen;
    QAction *m_findInFolder;
    QAction *m_replaceInFolder;
    QAction *m_undoReplace;
    QAction *m_saveRecipe;
    QAction *m_applyRecipe;
    QAction *m_discardUndo;
    QPointer<MaterialDocument> m_document;
    EditorContext *m_context = nullptr;
    QList<QMetaObject::Connection> m_contextConnections;
    std::shared_ptr<workspace::FolderIndex> m_index;
    workspace::FolderJournal m_journal;
};
