// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderSearchDock.h"

#include "MessageLabel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Data kept on each result item: FileRole is the index into m_found, and ChangeRole is the index
// into that file's changes, or -1 on the file's own item.
constexpr int FileRole = Qt::UserRole + 1;
constexpr int ChangeRole = Qt::UserRole + 2;

} // namespace

FolderSearchDock::FolderSearchDock(QWidget *parent)
    : QDockWidget(parent), m_path(new QLineEdit), m_class(new QLineEdit), m_value(new QLineEdit),
      m_feeds(new QLineEdit), m_feedsAny(new QCheckBox), m_replaceRow(new QWidget),
      m_from(new QLineEdit), m_to(new QLineEdit), m_regex(new QCheckBox),
      m_recipeName(new QLabel), m_openOnly(new QCheckBox), m_run(new QPushButton),
      m_cancel(new QPushButton), m_apply(new QPushButton), m_results(new QTreeWidget),
      m_status(new QLabel)
{
    setObjectName(QStringLiteral("FolderSearchDock"));
    m_path->setObjectName(QStringLiteral("folderSearchPath"));
    m_path->setText(QStringLiteral("**/ImageFilePath"));
    m_from->setObjectName(QStringLiteral("folderSearchFrom"));
    m_to->setObjectName(QStringLiteral("folderSearchTo"));
    m_results->setObjectName(QStringLiteral("folderSearchResults"));
    m_status->setObjectName(QStringLiteral("folderSearchStatus"));
    m_openOnly->setObjectName(QStringLiteral("recipeOpenOnly"));
    m_results->setHeaderHidden(true);
    // Only the status: a wrapping label inside the form, whose rows are hidden and shown,
    // trips Qt 6.4's form layout over its own row list.
    editor::makeMessageLabel(m_status);
    m_results->setUniformRowHeights(true);
    // Cancel waits for a run to start, and Apply waits for a run to end with changes.
    m_cancel->setEnabled(false);
    m_apply->setEnabled(false);

    auto *feedsRow = new QHBoxLayout;
    feedsRow->setContentsMargins(0, 0, 0, 0);
    feedsRow->addWidget(m_feeds);
    feedsRow->addWidget(m_feedsAny);
    auto *replaceLayout = new QHBoxLayout(m_replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(m_from);
    replaceLayout->addWidget(m_to);
    replaceLayout->addWidget(m_regex);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_run);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    buttons->addStretch();

    // The order of these rows matters. retranslate and showForm address them by index: 0 path, 1
    // class, 2 value, 3 feeds, 4 replace, 5 recipe. Inserting a row shifts them all.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("path"), m_path);
    form->addRow(QStringLiteral("class"), m_class);
    form->addRow(QStringLiteral("value"), m_value);
    form->addRow(QStringLiteral("feeds"), feedsRow);
    form->addRow(QStringLiteral("replace"), m_replaceRow);
    auto *recipeRow = new QHBoxLayout;
    recipeRow->setContentsMargins(0, 0, 0, 0);
    recipeRow->addWidget(m_recipeName, 1);
    recipeRow->addWidget(m_openOnly);
    form->addRow(QStringLiteral("recipe"), recipeRow);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_results);
    layout->addWidget(m_status);
    setWidget(box);

    connect(m_run, &QPushButton::clicked, this, &FolderSearchDock::start);
    // Pressing Enter in the path field runs too; start refuses while a run is going.
    connect(m_path, &QLineEdit::returnPressed, this, &FolderSearchDock::start);
    connect(m_cancel, &QPushButton::clicked, this, &FolderSearchDock::cancel);
    connect(m_apply, &QPushButton::clicked, this, &FolderSearchDock::applyRequested);
    // A change item opens its file at the change's row path; a file item opens the file with an
    // empty path.
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const int file = item->data(0, FileRole).toInt();
        const int change = item->data(0, ChangeRole).toInt();
        if (file < 0 || file >= int(m_found.size())) {
            return;
        }
        const workspace::FileChanges &found = m_found[std::size_t(file)];
        emit openRequested(found.path, change < 0 ? QString()
                                                  : QString::fromStdString(
                                                        found.changes[std::size_t(change)].path));
    });
    // Starts in find mode, and through showForm and retranslate sets every text.
    setReplaceMode(false);
}

FolderSearchDock::~FolderSearchDock()
{
    // Flags the worker to stop, then waits, because its report callback captures `this`.
    cancel();
    if (m_thread != nullptr) {
        m_thread->wait();
    }
}

void FolderSearchDock::retranslate()
{
    // Recipe mode wins over replace mode, and replace mode over find.
    setWindowTitle(m_recipe    ? tr("Apply Recipe")
                   : m_replace ? tr("Replace in Folder")
                               : tr("Find in Folder"));
    // The form is the first item of the box's layout, as the constructor built it.
    auto *form = qobject_cast<QFormLayout *>(
        static_cast<QVBoxLayout *>(widget()->layout())->itemAt(0)->layout());
    const QString labels[] = {tr("Path pattern:"), tr("Class:"), tr("Value pattern:"),
                              tr("Feeds input:"), tr("Replace:"), tr("Recipe:")};
    for (int row = 0; row < 6; ++row) {
        if (auto *label =
                qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget())) {
            label->setText(labels[row]);
        }
    }
    m_path->setPlaceholderText(tr("**/ImageFilePath"));
    m_class->setPlaceholderText(tr("any class"));
    m_value->setPlaceholderText(tr("regular expression"));
    m_feeds->setPlaceholderText(tr("ColorSrcDiffuse"));
    m_feedsAny->setText(tr("through other elements"));
    m_from->setPlaceholderText(tr("from"));
    m_to->setPlaceholderText(tr("to"));
    m_regex->setText(tr("Regular expression"));
    m_openOnly->setText(tr("Only the open material"));
    // Replace and recipe runs list the changes as a preview; writing them is the separate Apply
    // step.
    m_run->setText(m_replace || m_recipe ? tr("Preview") : tr("Find"));
    m_cancel->setText(tr("Cancel"));
    m_apply->setText(tr("Apply"));
}

void FolderSearchDock::setReplaceMode(bool replace)
{
    // Results are cleared only when leaving recipe mode or switching between find and replace;
    // setting the same mode again keeps them.
    const bool changed = m_recipe || replace != m_replace;
    m_recipe.reset();
    m_replace = replace;
    showForm(changed);
}

void FolderSearchDock::setRecipeMode(const workspace::CheckedRecipe &recipe, const QString &name)
{
    m_recipe = recipe;
    // A recipe always changes rows, so it runs as a replace: Apply is shown and changes show
    // before → after.
    m_replace = true;
    m_recipeName->setText(name);
    showForm(true);
}

void FolderSearchDock::showForm(bool clearResults)
{
    if (auto *form = qobject_cast<QFormLayout *>(
            static_cast<QVBoxLayout *>(widget()->layout())->itemAt(0)->layout())) {
        // In recipe mode the four query rows are hidden and only the recipe row shows; the replace
        // row shows only in plain replace mode.
        for (int row = 0; row < 4; ++row) {
            form->setRowVisible(row, !m_recipe);
        }
        form->setRowVisible(4, m_replace && !m_recipe);
        form->setRowVisible(5, bool(m_recipe));
    }
    m_apply->setVisible(m_replace);
    // Results of another kind of search would be applied as this one's; one still running
    // is stopped and what it still reports dropped.
    if (clearResults) {
        cancel();
        // Bumping the generation makes the old run's queued results, and its end, fall through the
        // checks in runThread and searchEnded.
        ++m_generation;
        m_results->clear();
        m_found.clear();
        m_rowCount = 0;
        m_failed = 0;
        m_apply->setEnabled(false);
    }
    retranslate();
}

void FolderSearchDock::showStatus(const QString &text)
{
    m_status->setText(text);
}

bool FolderSearchDock::start()
{
    if (m_thread != nullptr) {
        return false;
    }
    if (m_recipe) {
        return startRecipe();
    }
    workspace::QueryText text;
    // Path and value are taken as typed, since spaces can belong to a label or a pattern; class
    // and feeds are trimmed.
    text.path = m_path->text().toStdString();
    text.className = m_class->text().trimmed().toStdString();
    text.value = m_value->text().toStdString();
    text.feeds = m_feeds->text().trimmed().toStdString();
    text.feedsAny = m_feedsAny->isChecked();
    std::string reason;
    std::optional<workspace::RowQuery> query = workspace::RowQuery::parse(text, reason);
    std::optional<workspace::RowEdit> edit;
    // The edit is parsed only after the query succeeds, so `reason` holds the first failure.
    if (query && m_replace) {
        workspace::EditText editText;
        editText.action = workspace::EditText::Action::Replace;
        editText.from = m_from->text().toStdString();
        editText.to = m_to->text().toStdString();
        editText.regex = m_regex->isChecked();
        edit = workspace::RowEdit::parse(editText, reason);
    }
    if (!query || (m_replace && !edit)) {
        showStatus(tr("Not searched: %1").arg(QString::fromStdString(reason)));
        return false;
    }
    // This must come before runThread: beginRun makes the fresh cancel flag and generation that
    // the worker and its callbacks capture.
    beginRun(m_files);
    // The worker owns copies of everything it reads.
    runThread([files = m_files, query = std::move(*query), edit = std::move(edit),
               cancelled = m_cancelled,
               index = m_index](std::function<void(workspace::FileChanges)> report) {
        workspace::searchFiles(files, query, edit ? &*edit : nullptr, *cancelled, report,
                               index.get());
    });
    return true;
}

void FolderSearchDock::runThread(
    std::function<void(std::function<void(workspace::FileChanges)>)> work)
{
    // Results come back as queued calls, tagged with the search they belong to.
    const quint64 generation = m_generation;
    m_thread = QThread::create([this, work = std::move(work), generation] {
        work([this, generation](workspace::FileChanges result) {
            QMetaObject::invokeMethod(
                this,
                [this, result = std::move(result), generation] {
                    if (generation == m_generation) {
                        addResult(result);
                    }
                },
                Qt::QueuedConnection);
        });
    });
    // `finished` carries the generation of this run, so a stale end only resets the buttons.
    connect(m_thread, &QThread::finished, this, [this, generation] { searchEnded(generation); });
    m_thread->start();
}

void FolderSearchDock::beginRun(const QStringList &files)
{
    m_results->clear();
    m_found.clear();
    m_searched = int(files.size());
    m_rowCount = 0;
    m_failed = 0;
    m_apply->setEnabled(false);
    m_cancel->setEnabled(true);
    m_run->setEnabled(false);
    showStatus(tr("Searching %n files...", nullptr, int(files.size())));
    // A new flag for each run, so an earlier cancellation does not stop this one.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    ++m_generation;
}

bool FolderSearchDock::startRecipe()
{
    // Without a callback the open material is empty, which only-open mode refuses.
    OpenMaterial open = m_openMaterial ? m_openMaterial() : OpenMaterial();
    if (m_openOnly->isChecked() && open.path.isEmpty()) {
        showStatus(tr("Not applied: no material is open"));
        return false;
    }
    const QStringList files = m_openOnly->isChecked() ? QStringList{open.path} : m_files;
    beginRun(files);
    // The recipe and the open material's path and bytes are copied into the worker with the file
    // list.
    runThread([files, recipe = *m_recipe, open = std::move(open),
               cancelled = m_cancelled](std::function<void(workspace::FileChanges)> report) {
        workspace::previewRecipe(files, recipe, open.path, open.bytes, *cancelled, report);
    });
    return true;
}

void FolderSearchDock::cancel()
{
    // Before the first run there is no flag. Otherwise the worker stops only when it next checks
    // the flag.
    if (m_cancelled) {
        *m_cancelled = true;
    }
}

void FolderSearchDock::addResult(const workspace::FileChanges &result)
{
    const int fileIndex = int(m_found.size());
    m_found.push_back(result);
    auto *fileItem = new QTreeWidgetItem(m_results, {result.path});
    fileItem->setData(0, FileRole, fileIndex);
    fileItem->setData(0, ChangeRole, -1);
    // A file that failed gets a red item with no change items and counts toward m_failed.
    if (!result.error.isEmpty()) {
        ++m_failed;
        fileItem->setText(0, result.path + QStringLiteral(": ") + result.error);
        fileItem->setForeground(0, Qt::red);
        return;
    }
    // A recipe is chosen file by file (checkedFiles), a replacement change by change
    // (checkedChanges); a find shows no check boxes.
    if (m_recipe) {
        fileItem->setCheckState(0, Qt::Checked);
    }
    for (std::size_t index = 0; index < result.changes.size(); ++index) {
        const workspace::RowChange &change = result.changes[index];
        const QString text =
            QString::fromStdString(change.path) + QStringLiteral(": ") +
            QString::fromStdString(change.before) +
            (m_replace ? QStringLiteral(" \u2192 ") + QString::fromStdString(change.after)
                       : QString());
        auto *item = new QTreeWidgetItem(fileItem, {text});
        item->setData(0, FileRole, fileIndex);
        item->setData(0, ChangeRole, int(index));
        if (m_replace && !m_recipe) {
            item->setCheckState(0, Qt::Checked);
        }
        ++m_rowCount;
    }
    fileItem->setExpanded(true);
}

void FolderSearchDock::searchEnded(quint64 generation)
{
    // Read before the thread is released. `deleteLater` is used because the thread is the sender
    // of the signal that called this.
    const bool cancelled = m_cancelled && *m_cancelled;
    m_thread->deleteLater();
    m_thread = nullptr;
    m_cancel->setEnabled(false);
    m_run->setEnabled(true);
    // The form changed since this run started, and the results it counted are gone.
    if (generation != m_generation) {
        // The form changed since: the results it counted are gone.
        showStatus(QString());
        emit finished();
        return;
    }
    // A cancelled run is only partial, so it cannot be applied.
    m_apply->setEnabled(m_replace && m_rowCount > 0 && !cancelled);
    // Files reported without an error: 5 reported with 1 failure gives 4.
    const int withRows = int(m_found.size()) - m_failed;
    QString text = m_replace ? tr("%1 changes in %2 files").arg(m_rowCount).arg(withRows)
                             : tr("%1 rows found in %2 files").arg(m_rowCount).arg(withRows);
    text += tr("; %1 files searched, %2 could not be read or refused the change")
                .arg(m_searched)
                .arg(m_failed);
    showStatus(cancelled ? tr("Cancelled: ") + text : text);
    emit finished();
}

// Collects the checked change items under each file and skips files with none. Failed files have
// no change items, and recipe runs put no boxes on changes, so both give nothing here.
std::vector<workspace::FileChanges> FolderSearchDock::checkedChanges() const
{
    std::vector<workspace::FileChanges> checked;
    for (int top = 0; top < m_results->topLevelItemCount(); ++top) {
        const QTreeWidgetItem *fileItem = m_results->topLevelItem(top);
        const workspace::FileChanges &found =
            m_found[std::size_t(fileItem->data(0, FileRole).toInt())];
        workspace::FileChanges chosen;
        chosen.path = found.path;
        for (int child = 0; child < fileItem->childCount(); ++child) {
            const QTreeWidgetItem *item = fileItem->child(child);
            if (item->checkState(0) == Qt::Checked) {
                chosen.changes.push_back(
                    found.changes[std::size_t(item->data(0, ChangeRole).toInt())]);
            }
        }
        if (!chosen.changes.empty()) {
            checked.push_back(std::move(chosen));
        }
    }
    return checked;
}

QStringList FolderSearchDock::checkedFiles() const
{
    QStringList checked;
    for (int top = 0; top < m_results->topLevelItemCount(); ++top) {
        const QTreeWidgetItem *fileItem = m_results->topLevelItem(top);
        const workspace::FileChanges &found =
            m_found[std::size_t(fileItem->data(0, FileRole).toInt())];
        // Only files that were read without an error and are still checked; only recipe runs put
        // boxes on file items.
        if (found.error.isEmpty() && fileItem->checkState(0) == Qt::Checked) {
            checked.append(found.path);
        }
    }
    return checked;
}
