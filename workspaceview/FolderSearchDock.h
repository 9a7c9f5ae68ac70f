// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderIndex.h"
#include "FolderReplace.h"

#include <QDockWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

// Find in Folder and Replace in Folder: the query as a form, results streamed into a list
// grouped by file while the search runs (cancellable), and for a replacement a preview of
// every change with a check box each.
class FolderSearchDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit FolderSearchDock(QWidget *parent = nullptr);
    ~FolderSearchDock() override;

    void setReplaceMode(bool replace);
    bool replaceMode() const { return m_replace; }
    // A recipe instead of the form: the preview lists every change the recipe makes, with a
    // check box for each file (a recipe's steps build on each other, so a file takes all of
    // them or none).
    void setRecipeMode(const workspace::CheckedRecipe &recipe, const QString &name);
    const workspace::CheckedRecipe *recipe() const { return m_recipe ? &*m_recipe : nullptr; }
    // The open material: its path, and its bytes with the unsaved edits (read when a preview
    // starts, so a recipe sees what the editor shows).
    struct OpenMaterial
    {
        QString path;
        std::string bytes;
    };
    void setOpenMaterialSource(std::function<OpenMaterial()> source)
    {
        m_openMaterial = std::move(source);
    }
    // What a find reads through, kept between searches (none: every file is read each time).
    void setIndex(std::shared_ptr<workspace::FolderIndex> index) { m_index = std::move(index); }
    // The files the next search runs over.
    void setFiles(const QStringList &files) { m_files = files; }

    // Starts the search (a replacement's preview); false, with the reason shown, when the
    // query is not valid; nothing is read then.
    bool start();
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }
    // The changes whose boxes are checked, by file.
    std::vector<workspace::FileChanges> checkedChanges() const;
    // The files whose boxes are checked, in a recipe's preview.
    QStringList checkedFiles() const;
    void showStatus(const QString &text);

    QLineEdit *pathField() const { return m_path; }
    QLineEdit *classField() const { return m_class; }
    QLineEdit *valueField() const { return m_value; }
    QLineEdit *feedsField() const { return m_feeds; }
    QCheckBox *feedsAnyBox() const { return m_feedsAny; }
    QLineEdit *fromField() const { return m_from; }
    QLineEdit *toField() const { return m_to; }
    QCheckBox *regexBox() const { return m_regex; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *applyButton() const { return m_apply; }
    QCheckBox *openOnlyBox() const { return m_openOnly; }
    QTreeWidget *results() const { return m_results; }
    QLabel *status() const { return m_status; }
    void retranslate();

signals:
    // A result was double-clicked: open the file and make the row current.
    void openRequested(const QString &path, const QString &rowPath);
    void applyRequested();
    void finished();

private:
    void showForm(bool clearResults);
    void beginRun(const QStringList &files);
    bool startRecipe();
    void addResult(const workspace::FileChanges &result);
    void searchEnded(quint64 generation);
    // Runs `work` (a search of generation m_generation) on a thread of its own; what it
    // reports through the handed function is shown while no other search or form replaced
    // it.
    void runThread(std::function<void(std::function<void(workspace::FileChanges)>)> work);

    bool m_replace = false;
    QLineEdit *m_path;
    QLineEdit *m_class;
    QLineEdit *m_value;
    QLineEdit *m_feeds;
    QCheckBox *m_feedsAny;
    QWidget *m_replaceRow;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QCheckBox *m_regex;
    QLabel *m_recipeName;
    QCheckBox *m_openOnly;
    std::optional<workspace::CheckedRecipe> m_recipe;
    std::function<OpenMaterial()> m_openMaterial;
    std::shared_ptr<workspace::FolderIndex> m_index;
    QPushButton *m_run;
    QPushButton *m_cancel;
    QPushButton *m_apply;
    QTreeWidget *m_results;
    QLabel *m_status;
    QStringList m_files;
    std::vector<workspace::FileChanges> m_found;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    int m_searched = 0;
    int m_rowCount = 0;
    int m_failed = 0;
    // Counts searches and changes of the form: results and the end of a search started
    // before the last change are dropped, so a find's rows never show as a replacement's.
    quint64 m_generation = 0;
};
