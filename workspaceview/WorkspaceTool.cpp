// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceTool.h"

#include "EditorContext.h"
#include "FolderSearchDock.h"
#include "MaterialDocument.h"
#include "MaterialsDock.h"
#include "PropertyRowTexts.h"
#include "QuickOpenDialog.h"
#include "SafeFileWriter.h"

#include "qttreepropertybrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QUndoStack>

namespace {

// Settings key for the chosen folders; restoreFolders reads it and setFolders writes it.
const QString FoldersKey = QStringLiteral("Workspace/folders");

} // namespace

WorkspaceTool::WorkspaceTool(QMainWindow *window)
    : QObject(window), m_window(window), m_materials(new MaterialsDock(window)),
      m_search(new FolderSearchDock(window)), m_quickOpenDialog(new QuickOpenDialog(window)),
      m_openFolder(new QAction(this)), m_quickOpen(new QAction(this)),
      m_findInFolder(new QAction(this)), m_replaceInFolder(new QAction(this)),
      m_undoReplace(new QAction(this)), m_saveRecipe(new QAction(this)),
      m_applyRecipe(new QAction(this)), m_discardUndo(new QAction(this)),
      m_index(std::make_shared<workspace::FolderIndex>()),
      m_journal(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                    .filePath(QStringLiteral("folder-undo")))
{
    // The search dock shares this index, so the forget calls below make its next find read
    // rewritten files from disk again.
    m_search->setIndex(m_index);
    m_saveRecipe->setEnabled(false);

    connect(m_openFolder, &QAction::triggered, this, &WorkspaceTool::openFolder);
    connect(m_quickOpen, &QAction::triggered, this, &WorkspaceTool::showQuickOpen);
    connect(m_findInFolder, &QAction::triggered, this, [this] { showSearch(false); });
    connect(m_replaceInFolder, &QAction::triggered, this, [this] { showSearch(true); });
    connect(m_undoReplace, &QAction::triggered, this,
            [this] { m_search->showStatus(undoReplacement()); });
    connect(m_discardUndo, &QAction::triggered, this, [this] {
        m_journal.discardAll();
        updateUndo();
    });
    connect(m_saveRecipe, &QAction::triggered, this, &WorkspaceTool::chooseRecipeFile);
    connect(m_applyRecipe, &QAction::triggered, this, &WorkspaceTool::chooseRecipeToApply);
    // Read when a preview starts. It serialises the editor's document, unsaved edits included.
    // With no document, or when writing fails, the path stays empty.
    m_search->setOpenMaterialSource([this] {
        FolderSearchDock::OpenMaterial open;
        QString error;
        if (m_document && m_document->writeToMemory(open.bytes, &error)) {
            open.path = m_document->path();
        }
        return open;
    });
    connect(m_materials, &MaterialsDock::openRequested, this,
            [this](const QString &path) { emit openRequested(path, QString()); });
    connect(m_search, &FolderSearchDock::openRequested, this, &WorkspaceTool::openRequested);
    // One Apply button serves both modes, and a loaded recipe takes precedence over the replace
    // form.
    connect(m_search, &FolderSearchDock::applyRequested, this,
            [this] {
                m_search->showStatus(m_search->recipe() != nullptr ? applyRecipe()
                                                                   : applyReplacement());
            });
    connect(m_quickOpenDialog, &QDialog::accepted, this, [this] {
        const QString path = m_quickOpenDialog->chosenPath();
        if (!path.isEmpty()) {
            emit openRequested(path, QString());
        }
    });
    retranslate();
    updateUndo();
}

WorkspaceTool::~WorkspaceTool() = default;

void WorkspaceTool::attach(EditorContext &context)
{
    // Only one context is followed at a time, so the previous one is let go first.
    detach();
    m_context = &context;
    m_contextConnections = context.followDocument(
        this, [this] { setDocument(nullptr); },
        [this] { setDocument(m_context->document()); });
}

void WorkspaceTool::detach()
{
    disconnectAll(m_contextConnections);
    // The document is dropped only when a context was attached, so the bold row and the recipe
    // action are reset just once.
    if (m_context) {
        m_context = nullptr;
        setDocument(nullptr);
    }
}

QList<DockPlace> WorkspaceTool::docks() const
{
    return {{m_materials, Qt::LeftDockWidgetArea, true}, {m_search, Qt::BottomDockWidgetArea, true}};
}

QList<ToolAction> WorkspaceTool::toolActions() const
{
    return {
        {m_openFolder, MenuId::File, 120, "actionOpenFolder"},
        {m_quickOpen,
         MenuId::File,
         130,
         "actionQuickOpen",
         nullptr,
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_P}},
        {m_saveRecipe, MenuId::File, 410, "actionSaveRecipe"},
        {nullptr, MenuId::Edit, 699},
        {m_findInFolder,
         MenuId::Edit,
         700,
         "actionFindInFolder",
         nullptr,
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_F}},
        {m_replaceInFolder,
         MenuId::Edit,
         710,
         "actionReplaceInFolder",
         nullptr,
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_H}},
        {m_applyRecipe, MenuId::Edit, 720, "actionApplyRecipe"},
        {m_undoReplace, MenuId::Edit, 730, "actionUndoReplaceInFolder"},
        {m_discardUndo, MenuId::Edit, 740, "actionDiscardFolderUndo"},
        {showMaterialsAction(), MenuId::View, 400, "actionShowMaterials"},
    };
}

QAction *WorkspaceTool::showMaterialsAction() const
{
    return m_materials->toggleViewAction();
}

void WorkspaceTool::retranslate()
{
    m_openFolder->setText(tr("Open Folder..."));
    m_quickOpen->setText(tr("Quick Open..."));
    m_findInFolder->setText(tr("Find in Folder..."));
    m_replaceInFolder->setText(tr("Replace in Folder..."));
    m_undoReplace->setText(tr("Undo Folder Changes"));
    m_discardUndo->setText(tr("Forget Folder Changes"));
    // The undo tooltip is built from translated text, so it is rebuilt here.
    updateUndo();
    m_saveRecipe->setText(tr("Save Changes as Recipe..."));
    m_applyRecipe->setText(tr("Apply Recipe..."));
    m_materials->retranslate();
    m_search->retranslate();
}

void WorkspaceTool::restoreFolders(const QString &fallback)
{
    QStringList folders = QSettings().value(FoldersKey).toStringList();
    // The fallback is used only when no folders are stored and it names an existing directory;
    // otherwise the tree may be empty.
    if (folders.isEmpty() && !fallback.isEmpty() && QFileInfo(fallback).isDir()) {
        folders.append(fallback);
    }
    m_materials->setFolders(folders);
}

void WorkspaceTool::setFolders(const QStringList &folders)
{
    QSettings().setValue(FoldersKey, folders);
    m_materials->setFolders(folders);
    // Rebuilding the tree drops the bold row, so it is set again for the open material.
    if (m_document) {
        m_materials->setOpenMaterial(m_document->path());
    }
}

void WorkspaceTool::setDocument(MaterialDocument *document)
{
    m_document = document;
    m_materials->setOpenMaterial(document != nullptr ? document->path() : QString());
    m_saveRecipe->setEnabled(document != nullptr);
}

void WorkspaceTool::openFolder()
{
    const QString start = m_materials->folders().value(0);
    const QString folder =
        QFileDialog::getExistingDirectory(m_window, tr("Open a folder of materials"), start);
    if (!folder.isEmpty()) {
        // Choosing a folder replaces the whole folder list with that one folder.
        setFolders({folder});
        m_materials->show();
    }
}

void WorkspaceTool::showQuickOpen()
{
    m_quickOpenDialog->setMaterials(m_materials->materials(), m_materials->folders());
    m_quickOpenDialog->open();
}

void WorkspaceTool::showSearch(bool replace)
{
    m_search->setReplaceMode(replace);
    // The file list is taken when the dock is shown; folders changed later are picked up by the
    // next showSearch.
    m_search->setFiles(m_materials->materials());
    m_search->show();
    m_search->raise();
    m_search->pathField()->setFocus();
}

QString WorkspaceTool::applyReplacement()
{
    const std::vector<workspace::FileChanges> chosen = m_search->checkedChanges();
    // This name is also given to applyChanges as the editor's undo text, and undoReplacement
    // compares the two to check that the open material's change is still its last edit.
    workspace::FolderJournal::Recording journal = m_journal.begin(tr("Replace in Folder"));
    QStringList failed;
    QStringList unkept;
    int written = 0;
    int changedOpen = 0;
    for (const workspace::FileChanges &file : chosen) {
        QString error;
        // The open material is applied to the document, not to disk. The journal records its path
        // and undo-stack index so that undo can later check that nothing was edited on top.
        if (m_document && QDir::cleanPath(m_document->path()) == QDir::cleanPath(file.path)) {
            // The open material is changed as an edit, undoable, not behind its back on disk.
            if (workspace::applyChanges(*m_document, file.changes, tr("Replace in Folder"),
                                        &error)) {
                changedOpen = 1;
                if (!journal.setOpenMaterial(m_document->path(), m_document->undoStack()->index(),
                                             &error)) {
                    unkept.append(error);
                }
            } else {
                failed.append(file.path + QStringLiteral(": ") + error);
            }
            continue;
        }
        workspace::WrittenFile done;
        // The index entry is dropped before writing, so a later find rereads the file whatever the
        // outcome.
        m_index->forget(file.path);
        if (workspace::writeChanges(file.path, file.changes, done, &error)) {
            ++written;
            // A file can be written yet have no journal record; it then goes to unkept, not to
            // failed, and counts as written.
            if (!journal.add(done, &error)) {
                unkept.append(file.path + QStringLiteral(": ") + error);
            }
        } else {
            failed.append(file.path + QStringLiteral(": ") + error);
        }
    }
    updateUndo();
    // The count covers only files written to disk; the open material is reported in the tail
    // instead.
    QString report = tr("Replaced in %n files", nullptr, written);
    return report + reportTail(changedOpen != 0, failed, unkept);
}

// Builds the suffix of a report. For example, changedOpen with failed ["a: x"] gives "; the open
// material changed in the editor (Edit, Undo takes it back); not written: a: x".
QString WorkspaceTool::reportTail(bool changedOpen, const QStringList &failed,
                                  const QStringList &unkept) const
{
    QString tail;
    if (changedOpen) {
        tail += tr("; the open material changed in the editor (Edit, Undo takes it back)");
    }
    if (!failed.isEmpty()) {
        tail += tr("; not written: %1").arg(failed.join(QStringLiteral("; ")));
    }
    if (!unkept.isEmpty()) {
        tail += tr("; the way back could not be kept: %1").arg(unkept.join(QStringLiteral("; ")));
    }
    return tail;
}

void WorkspaceTool::updateUndo()
{
    // Only the latest journal entry can be undone, so both actions follow whether one exists.
    const std::optional<workspace::JournalEntry> entry = m_journal.latest();
    m_undoReplace->setEnabled(entry.has_value());
    m_discardUndo->setEnabled(entry.has_value());
    const QString tip = entry ? tr("Undo %1 of %2 (%n files)", nullptr, int(entry->files.size()))
                                    .arg(entry->name,
                                         QLocale().toString(entry->when.toLocalTime(),
                                                            QLocale::ShortFormat))
                              : QString();
    m_undoReplace->setToolTip(tip);
    m_undoReplace->setStatusTip(tip);
}

QString WorkspaceTool::undoReplacement()
{
    const std::optional<workspace::JournalEntry> entry = m_journal.latest();
    if (!entry) {
        updateUndo();
        return tr("No folder changes to undo");
    }
    for (const workspace::JournalFile &file : entry->files) {
        // Every file in the entry is dropped from the index before the journal restores it.
        m_index->forget(file.path);
    }
    QString openPart;
    if (!entry->openPath.isEmpty()) {
        QUndoStack *stack = m_document ? m_document->undoStack() : nullptr;
        // The editor's change is taken back only if the stack still sits at the recorded step and
        // its top command carries the entry's name. For example, if the step was recorded at 5 and
        // one edit followed, the index is 6 and the editor is left alone.
        if (stack != nullptr &&
            QDir::cleanPath(m_document->path()) == QDir::cleanPath(entry->openPath) &&
            stack->index() == entry->openStep && stack->index() > 0 &&
            stack->text(stack->index() - 1) == entry->name) {
            stack->undo();
            openPart = tr("; the open material's change taken back too");
        } else {
            openPart = tr("; the change to %1 is not the last edit there (Edit, Undo takes it back)")
                           .arg(QFileInfo(entry->openPath).fileName());
        }
    }
    // The journal restores the files on disk and leaves as they are any that changed since the
    // entry was written.
    const workspace::JournalUndo done = m_journal.undo(*entry);
    updateUndo();
    QString report = tr("Restored %n files", nullptr, int(done.restored.size()));
    report += openPart;
    if (!done.changedSince.isEmpty()) {
        report += tr("; changed on disk since, left as they are: %1")
                      .arg(done.changedSince.join(QStringLiteral(", ")));
    }
    if (!done.failed.isEmpty()) {
        report += tr("; could not be restored: %1").arg(done.failed.join(QStringLiteral("; ")));
    }
    return report;
}

bool WorkspaceTool::saveRecipe(const QString &path, QString *error)
{
    if (!m_document) {
        *error = tr("No material is open");
        return false;
    }
    workspace::Recipe recipe;
    // The recipe is named after the file's base name: "fix.v2.json" gives "fix.v2".
    recipe.name = QFileInfo(path).completeBaseName().toStdString();
    recipe.comment = "Changes made to " + QFileInfo(m_document->path()).fileName().toStdString();
    // Nothing is written when the document's history cannot be made into a recipe.
    return workspace::recipeFromHistory(*m_document, recipe, error) &&
           SafeFileWriter::replace(path, recipe.toJson(), error);
}

bool WorkspaceTool::loadRecipe(const QString &path)
{
    QFile file(path);
    std::string reason;
    std::optional<workspace::Recipe> recipe;
    // Each of the three failures fills the same reason. The size is checked before reading, so no
    // more than MostBytes is ever read in.
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString().toStdString();
    } else if (file.size() > workspace::Recipe::MostBytes) {
        reason = "larger than a recipe can be";
    } else {
        recipe = workspace::Recipe::fromJson(file.readAll().toStdString(), reason);
    }
    const std::optional<workspace::CheckedRecipe> checked =
        recipe ? workspace::CheckedRecipe::check(*recipe, reason) : std::nullopt;
    // The dock is shown whether or not loading worked, so the status text can be seen.
    m_search->show();
    m_search->raise();
    if (!checked) {
        m_search->showStatus(
            tr("Recipe not loaded: %1").arg(path + QStringLiteral(": ") + QString::fromStdString(reason)));
        return false;
    }
    const QString name = recipe->name.empty() ? QFileInfo(path).fileName()
                                              : QString::fromStdString(recipe->name);
    m_search->setRecipeMode(*checked, tr("%1 (%n steps)", nullptr, int(recipe->steps.size())).arg(name));
    m_search->setFiles(m_materials->materials());
    // Open-only is ticked only when a material is open and no folder materials are listed, so the
    // preview then covers just the open material.
    m_search->openOnlyBox()->setChecked(m_document != nullptr && m_materials->materials().isEmpty());
    m_search->start();
    return true;
}

QString WorkspaceTool::applyRecipe()
{
    const workspace::CheckedRecipe *recipe = m_search->recipe();
    if (recipe == nullptr) {
        // Without a loaded recipe this gives an empty report.
        return QString();
    }
    QStringList failed;
    QStringList unkept;
    int written = 0;
    int changedOpen = 0;
    // This name is used both for the journal entry and as the editor's undo text, which is what
    // undoReplacement matches against.
    const QString stepName = tr("Apply recipe '%1'").arg(QString::fromStdString(
        recipe->recipe().name.empty() ? std::string("recipe") : recipe->recipe().name));
    workspace::FolderJournal::Recording journal = m_journal.begin(stepName);
    // Whole files are applied, following the same split between the open material and files on
    // disk as applyReplacement.
    for (const QString &path : m_search->checkedFiles()) {
        QString error;
        if (m_document && QDir::cleanPath(m_document->path()) == QDir::cleanPath(path)) {
            std::vector<workspace::RowChange> changes;
            if (workspace::applyRecipe(*m_document, *recipe, stepName, changes, &error)) {
                changedOpen = 1;
                if (!journal.setOpenMaterial(m_document->path(), m_document->undoStack()->index(),
                                             &error)) {
                    unkept.append(error);
                }
            } else {
                failed.append(path + QStringLiteral(": ") + error);
            }
            continue;
        }
        workspace::WrittenFile done;
        m_index->forget(path);
        if (workspace::writeRecipe(path, *recipe, done, &error)) {
            ++written;
            if (!journal.add(done, &error)) {
                unkept.append(path + QStringLiteral(": ") + error);
            }
        } else {
            failed.append(path + QStringLiteral(": ") + error);
        }
    }
    updateUndo();
    QString report = tr("Recipe applied to %n files", nullptr, written);
    return report + reportTail(changedOpen != 0, failed, unkept);
}

void WorkspaceTool::chooseRecipeToApply()
{
    const QString path = QFileDialog::getOpenFileName(m_window, tr("Apply Recipe"), QString(),
                                                      tr("Recipes (*.json)"));
    if (!path.isEmpty()) {
        loadRecipe(path);
    }
}

void WorkspaceTool::chooseRecipeFile()
{
    const QString path = QFileDialog::getSaveFileName(m_window, tr("Save Changes as Recipe"),
                                                      QString(), tr("Recipes (*.json)"));
    QString error;
    // A cancelled dialog gives an empty path, and nothing is saved; only failures are shown.
    if (!path.isEmpty() && !saveRecipe(path, &error)) {
        m_search->showStatus(path + QStringLiteral(": ") + error);
    }
}

// Searches the browser's rows breadth-first and makes the first row whose row path equals rowPath
// current. Returns false for a null browser, an empty rowPath or no match.
bool WorkspaceTool::selectRow(QtTreePropertyBrowser *browser, const QString &rowPath)
{
    if (browser == nullptr || rowPath.isEmpty()) {
        return false;
    }
    QList<QtBrowserItem *> pending = browser->topLevelItems();
    while (!pending.isEmpty()) {
        QtBrowserItem *item = pending.takeFirst();
        if (PropertyRowTexts::path(item) == rowPath) {
            browser->setCurrentItem(item);
            return true;
        }
        pending.append(item->children());
    }
    return false;
}
