// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderReplace.h"

#include "FileBytes.h"
#include "FolderIndex.h"
#include "MaterialDocument.h"
#include "MaterialFiles.h"
#include "MaterialRows.h"
#include "ModelList.h"
#include "SafeFileWriter.h"
#include "ValueText.h"

#include "bCAccessorProperty.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <QDir>
#include <QUndoStack>

namespace workspace {

namespace {

// Moves every step's changes into one list, step after step, and leaves the steps' change lists in
// a moved-from state, so callers must not read `steps` afterwards.
std::vector<RowChange> flattened(std::vector<CheckedRecipe::StepChanges> &steps)
{
    std::vector<RowChange> all;
    for (CheckedRecipe::StepChanges &step : steps) {
        for (RowChange &change : step.changes) {
            all.push_back(std::move(change));
        }
    }
    return all;
}

} // namespace

void searchFiles(const QStringList &files, const RowQuery &query, const RowEdit *edit,
                 const std::atomic<bool> &cancelled, const std::function<void(FileChanges)> &found,
                 FolderIndex *index)
{
    // Each file is handled on its own and its result is handed to `found` at once. A file with
    // neither matches nor an error is never reported.
    for (const QString &path : files) {
        if (cancelled) {
            return;
        }
        FileChanges result;
        result.path = path;
        QString error;
        // A plain find goes through the index when one is given; an edit never does, because its
        // planned values have to be worked out on an opened copy.
        if (index != nullptr && edit == nullptr) {
            if (!index->find(path, query, result.changes, &error)) {
                result.error = error;
            }
            if (!result.changes.empty() || !result.error.isEmpty()) {
                found(std::move(result));
            }
            continue;
        }
        if (edit != nullptr) {
            // WriteWhen::Never makes the edit a plan only: the file is opened and edited in
            // memory, and the resulting row changes are collected without touching the disk.
            FileEdit planned =
                replaceInFile(FilePath(path), query, *edit, QString(), WriteWhen::Never);
            result.error = planned.error;
            result.changes = flattened(planned.steps);
            if (!result.changes.empty() || !result.error.isEmpty()) {
                found(std::move(result));
            }
            continue;
        }
        // Cheap prefilter: a file is skipped without parsing only when its bytes were read and the
        // query rules out a match. A read failure falls through, so the open below reports the
        // error.
        if (!query.requiredBytes().empty()) {
            std::string bytes;
            if (readFileBytes(FilePath(path), bytes, error) && !query.mayMatch(bytes)) {
                continue;
            }
        }
        std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
        if (!document) {
            result.error = error;
            found(std::move(result));
            continue;
        }
        try {
            const exchange::MaterialRows rows(document->file());
            std::string tooComplex;
            // Matched rows are recorded with their path and current text and an empty `after`. A
            // query too complex to finish still keeps the rows it matched and adds the reason as
            // the file's error.
            for (const int row : query.match(rows, document->file(), tooComplex)) {
                // The empty fourth member is the `after` value, which a search leaves empty.
                result.changes.push_back({row, rows.path(row), rows.valueText(row), {}});
            }
            if (!tooComplex.empty()) {
                result.error = QString::fromStdString(tooComplex);
            }
        } catch (const std::exception &exception) {
            result.error = QString::fromLocal8Bit(exception.what());
        }
        if (!result.changes.empty() || !result.error.isEmpty()) {
            found(std::move(result));
        }
    }
}

// Works in two passes so the change is all or nothing: every change is checked and parsed before
// any row is touched.
bool applyChanges(MaterialDocument &document, const std::vector<RowChange> &changes,
                  const QString &stepName, QString *error)
{
    // The row list is built once, before anything is stored, and the indices in `changes` refer to
    // it.
    const exchange::MaterialRows rows(document.file());
    std::vector<std::pair<int, exchange::RowValue>> planned;
    for (const RowChange &change : changes) {
        std::string reason;
        exchange::RowValue value;
        // A change is rejected when its row is out of range, now shows another path, or no longer
        // holds the text the preview showed. For example, a row edited by hand since the search
        // fails here and nothing is stored.
        if (change.row < 0 || change.row >= static_cast<int>(rows.rows().size()) ||
            rows.path(change.row) != change.path || rows.valueText(change.row) != change.before) {
            *error = QString::fromStdString(change.path + ": no longer holds " + change.before);
            return false;
        }
        if (!rows.parseValue(change.row, change.after, value, reason)) {
            *error = QString::fromStdString(change.path + ": " + reason);
            return false;
        }
        planned.emplace_back(change.row, value);
    }
    // The macro groups every stored value into a single undo step, so one undo takes back the
    // whole replace.
    document.beginMacro(stepName);
    for (const auto &[row, value] : planned) {
        storeRowValue(document, rows.rows()[static_cast<std::size_t>(row)], value);
    }
    document.endMacro();
    return true;
}

namespace {

// A file written whole or not at all, as the window's Apply wants it.
bool writtenWhole(FileEdit edit, WrittenFile &written, QString *error)
{
    if (edit.failure != FileEdit::Failure::None) {
        *error = edit.error;
        return false;
    }
    written = std::move(edit.written);
    return true;
}

} // namespace

// The edit callback ignores the step list it is given and applies the previewed changes with an
// empty step name. WriteWhen::Always asks for the file to be written once the edit succeeds.
bool writeChanges(const QString &path, const std::vector<RowChange> &changes, WrittenFile &written,
                  QString *error)
{
    return writtenWhole(editFile(
                            FilePath(path),
                            [&changes](MaterialDocument &document,
                                       std::vector<CheckedRecipe::StepChanges> &, QString *why) {
                                return applyChanges(document, changes, QString(), why);
                            },
                            WriteWhen::Always),
                        written, error);
}

void previewRecipe(const QStringList &files, const CheckedRecipe &recipe, const QString &openPath,
                   const std::string &openBytes, const std::atomic<bool> &cancelled,
                   const std::function<void(FileChanges)> &found)
{
    // Both sides are cleaned, so for example "a//b/./c._xmat" and "a/b/c._xmat" name the same open
    // file.
    const QString open = openPath.isEmpty() ? QString() : QDir::cleanPath(openPath);
    for (const QString &path : files) {
        if (cancelled) {
            return;
        }
        FileChanges result;
        result.path = path;
        QString error;
        std::unique_ptr<MaterialDocument> document;
        if (!open.isEmpty() && QDir::cleanPath(path) == open) {
            // The open material is read from the bytes it has in the editor, so the preview
            // includes its unsaved edits rather than what is on disk.
            exchange::LoadedMaterial loaded = exchange::loadMaterialBytes(path, openBytes);
            if (loaded.file) {
                MaterialDocument::Contents contents;
                contents.file = std::move(loaded.file);
                contents.openedSize = openBytes.size();
                // The opened size is the size of those in-memory bytes, as if they had been read
                // from the file.
                document = MaterialDocument::adopt(path, std::move(contents));
            } else {
                error = QString::fromStdString(loaded.error);
            }
        } else {
            document = MaterialDocument::open(path, &error);
        }
        if (!document) {
            result.error = error;
            found(std::move(result));
            continue;
        }
        try {
            std::vector<CheckedRecipe::StepChanges> steps;
            std::string reason;
            // The recipe runs on a document that is discarded after this iteration, so nothing is
            // written and no file's history changes.
            if (recipe.apply(*document, steps, reason)) {
                result.changes = flattened(steps);
            } else {
                result.error = QString::fromStdString(reason);
            }
        } catch (const std::exception &exception) {
            result.error = QString::fromLocal8Bit(exception.what());
        }
        if (!result.changes.empty() || !result.error.isEmpty()) {
            found(std::move(result));
        }
    }
}

bool writeRecipe(const QString &path, const CheckedRecipe &recipe, WrittenFile &written,
                 QString *error)
{
    return writtenWhole(applyRecipeToFile(FilePath(path), recipe, WriteWhen::Always), written,
                        error);
}

bool applyRecipe(MaterialDocument &document, const CheckedRecipe &recipe, const QString &stepName,
                 std::vector<RowChange> &changes, QString *error)
{
    std::vector<CheckedRecipe::StepChanges> steps;
    std::string reason;
    // Tried on a copy first: a step begun on the document drops the steps it could redo, and
    // one taken back would stay as an empty step to redo. A recipe that fails, or changes
    // nothing, leaves the document and its history as they were.
    std::string bytes;
    QString unwritable;
    // When the document cannot be written to memory or the bytes do not load back, the trial is
    // skipped and the recipe runs directly on the document. The undo handling below then covers
    // failure and no-op.
    if (document.writeToMemory(bytes, &unwritable)) {
        exchange::LoadedMaterial loaded = exchange::loadMaterialBytes(document.path(), bytes);
        if (loaded.file) {
            MaterialDocument::Contents contents;
            contents.file = std::move(loaded.file);
            contents.openedSize = bytes.size();
            const std::unique_ptr<MaterialDocument> trial =
                MaterialDocument::adopt(document.path(), std::move(contents));
            if (!recipe.apply(*trial, steps, reason)) {
                *error = QString::fromStdString(reason);
                return false;
            }
            if (steps.empty()) {
                changes.clear();
                return true;
            }
            // The trial's steps are dropped because the real run below appends its own.
            steps.clear();
        }
    }
    QUndoStack *stack = document.undoStack();
    // The stack index before the macro shows afterwards whether the macro pushed a step that has
    // to be taken back.
    const int before = stack->index();
    document.beginMacro(stepName);
    const bool applied = recipe.apply(document, steps, reason);
    document.endMacro();
    // A recipe that applied but changed nothing is treated like a failure as far as the stack
    // goes, yet still returns true with an empty list.
    if (!applied || steps.empty()) {
        // Taken back and dropped from the stack: a stack removes a command marked obsolete
        // when it is to be redone.
        if (stack->index() > before) {
            stack->setIndex(before);
            const_cast<QUndoCommand *>(stack->command(before))->setObsolete(true);
            stack->redo();
        }
        if (!applied) {
            *error = QString::fromStdString(reason);
            return false;
        }
    }
    changes = flattened(steps);
    return true;
}

// A file is put back only while it still holds exactly the bytes Apply wrote. A read failure
// returns false with `changedSince` left false, so the caller can tell the two cases apart.
bool restoreFile(const WrittenFile &written, bool *changedSince, QString *error)
{
    *changedSince = false;
    std::string now;
    if (!readFileBytes(FilePath(written.path), now, *error)) {
        return false;
    }
    if (now != written.after) {
        *changedSince = true;
        *error = QStringLiteral("changed on disk since");
        return false;
    }
    // The earlier bytes go back through the same replace-on-disk writer that Apply used.
    return SafeFileWriter::replace(written.path, written.before, error);
}

namespace {

// The group row of a property object: the parent of the row that shows its Version.
int objectGroup(const exchange::MaterialRows &rows, const vxDummyClass::bCAccessorPropertyObject *object)
{
    // Linear search by member address: the object's own Version member identifies its row, and
    // that row's parent is the object's group. The result is -1 when no such row exists or it has
    // no parent.
    for (const exchange::MaterialRow &row : rows.rows()) {
        if (row.member == &object->Version && row.parent >= 0) {
            return row.parent;
        }
    }
    return -1;
}

// A structural change seen while one undo step was redone.
struct EntryEvent
{
    // The list that changed. A move is recorded with `inserted` false and no property name, so it
    // can never become a recipe step.
    ModelList list;
    bool inserted = false;
    std::string propertyName; // Latin-1, for a property list
};

// The recipe steps of one undo step whose shape stayed: every editable value that changed.
bool valueSteps(const exchange::MaterialRows &before, const std::vector<std::string> &beforeValues,
                const exchange::MaterialRows &now, const std::vector<std::string> &nowValues,
                const std::string &stepName, Recipe &recipe, std::string &reason)
{
    // Called only when `before` and `now` have the same row count, so an index is valid in both
    // lists and in both value vectors.
    for (std::size_t index = 0; index < now.rows().size(); ++index) {
        const exchange::MaterialRow &row = now.rows()[index];
        // Sizes and counts are read-only: they follow from the other values when written.
        if (row.kind == exchange::MaterialRow::Kind::Group || !row.editable ||
            nowValues[index] == beforeValues[index]) {
            continue;
        }
        const int at = static_cast<int>(index);
        RecipeStep step;
        step.name = stepName;
        step.query.path = now.path(at);
        step.edit.action = EditText::Action::Set;
        step.edit.value = nowValues[index];
        std::string why;
        // A path several rows share names the first of them; such a change cannot be
        // replayed by path alone.
        if (before.find(step.query.path, why) != at) {
            reason = step.query.path + ": several rows share this path; the change cannot be "
                                       "named by it";
            return false;
        }
        recipe.steps.push_back(std::move(step));
    }
    return true;
}

// A snapshot of every row's text, taken so the next undo step can be compared with it row by row
// after the rows object is replaced.
std::vector<std::string> valuesOf(const exchange::MaterialRows &rows)
{
    std::vector<std::string> values;
    values.reserve(rows.rows().size());
    for (std::size_t index = 0; index < rows.rows().size(); ++index) {
        values.push_back(rows.valueText(static_cast<int>(index)));
    }
    return values;
}

} // namespace

bool recipeFromHistory(MaterialDocument &document, Recipe &recipe, QString *error)
{
    QUndoStack *stack = document.undoStack();
    const int current = stack->index();
    std::vector<EntryEvent> events;
    // The signals fire while commands are redone below, so each step's structural changes are
    // collected into `events`. The lambdas capture the local vector by reference, which is why all
    // three are disconnected before returning.
    const QMetaObject::Connection inserted = QObject::connect(
        &document, &MaterialDocument::entryInserted, [&events](const ModelList &list, int index) {
            // On insertion the index already points at the new property, so its name can be read
            // from the list.
            EntryEvent event{list, true, {}};
            if (list.kind == ModelList::Kind::Properties) {
                event.propertyName =
                    list.propertyObject()->Properties[static_cast<std::size_t>(index)]->Name.Value.str();
            }
            events.push_back(std::move(event));
        });
    // The "about to be removed" signal is used because the property still exists at that moment,
    // and its name can be read before it goes.
    const QMetaObject::Connection removed = QObject::connect(
        &document, &MaterialDocument::entryAboutToBeRemoved,
        [&events](const ModelList &list, int index) {
            EntryEvent event{list, false, {}};
            if (list.kind == ModelList::Kind::Properties) {
                event.propertyName =
                    list.propertyObject()->Properties[static_cast<std::size_t>(index)]->Name.Value.str();
            }
            events.push_back(std::move(event));
        });
    const QMetaObject::Connection moved = QObject::connect(
        &document, &MaterialDocument::entryMoved,
        [&events](const ModelList &list, int, int) { events.push_back({list, false, {}}); });

    std::string reason;
    bool ok = true;
    // Everything is undone first, so the oldest state is the baseline and each step can then be
    // redone one at a time and compared with the state before it.
    stack->setIndex(0);
    auto before = std::make_unique<exchange::MaterialRows>(document.file());
    std::vector<std::string> beforeValues = valuesOf(*before);
    for (int index = 1; ok && index <= current; ++index) {
        events.clear();
        stack->setIndex(index);
        // Entry index-1 is the command the last setIndex just redid.
        const std::string stepName = stack->text(index - 1).toStdString();
        auto now = std::make_unique<exchange::MaterialRows>(document.file());
        std::vector<std::string> nowValues = valuesOf(*now);
        // A step with no structural events must keep the row count; otherwise the rows cannot be
        // paired by index.
        if (events.empty()) {
            if (now->rows().size() != before->rows().size()) {
                reason = "the material changed its shape";
                ok = false;
            } else {
                ok = valueSteps(*before, beforeValues, *now, nowValues, stepName, recipe, reason);
            }
        }
        for (const EntryEvent &event : events) {
            const int group = event.list.kind == ModelList::Kind::Properties
                                  ? objectGroup(*now, event.list.propertyObject())
                                  : -1;
            if (group < 0 || event.propertyName.empty()) {
                reason = "only properties added or deleted can be repeated by a recipe";
                ok = false;
                break;
            }
            RecipeStep step;
            step.name = stepName;
            // Property steps address their object through the object group's ClassName row.
            step.query.path = now->path(group) + "/ClassName";
            step.edit.action = event.inserted ? EditText::Action::AddProperty
                                              : EditText::Action::RemoveProperty;
            // Property names are held as Latin-1 and recipes carry UTF-8.
            step.edit.value = exchange::latin1ToUtf8(event.propertyName);
            recipe.steps.push_back(std::move(step));
        }
        if (!ok) {
            // The reason is prefixed with the step, e.g. `undo step 3 "Set colour": ...`; the loop
            // condition then stops at this step.
            reason = "undo step " + std::to_string(index) + " \"" + stepName + "\": " + reason;
        }
        before = std::move(now);
        beforeValues = std::move(nowValues);
    }
    // The document goes back to the step it was at even when the walk failed partway.
    stack->setIndex(current);
    QObject::disconnect(inserted);
    QObject::disconnect(removed);
    QObject::disconnect(moved);
    if (!ok) {
        *error = QString::fromStdString(reason);
    }
    return ok;
}

} // namespace workspace
