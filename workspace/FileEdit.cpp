// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileEdit.h"

#include "FileBytes.h"
#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "SafeFileWriter.h"

#include "xmatFile.h"

#include <QUndoStack>

#include <algorithm>
#include <exception>
#include <memory>

namespace workspace {

namespace {

// Where `written` first differs from `before`, or -1 when they are the same; a shorter or
// longer text differs where the shorter one ends.
qint64 firstDifference(const std::string &before, const std::string &written)
{
    // The four-iterator mismatch stops at the end of the shorter range. For example, with before
    // "abc" and written "abcd", `a` is before.end() but `b` points at 'd', so the result is 3.
    const auto [a, b] = std::mismatch(before.begin(), before.end(), written.begin(), written.end());
    if (a == before.end() && b == written.end()) {
        return -1;
    }
    return static_cast<qint64>(a - before.begin());
}

} // namespace

bool FileEdit::changed() const
{
    // A recipe whose steps all matched nothing counts as unchanged, so WriteWhen::Changed writes
    // nothing for it.
    return std::any_of(steps.begin(), steps.end(),
                       [](const CheckedRecipe::StepChanges &step) { return !step.changes.empty(); });
}

bool writeBackEdited(MaterialDocument &document, const FilePath &path, WrittenFile &written,
                     QString *error)
{
    written.path = path.text();
    written.before.clear();
    // The file's current bytes are both the reference for the round-trip check and the `before`
    // that is kept to put the file back.
    if (!readFileBytes(path, written.before, *error)) {
        return false;
    }
    QUndoStack *stack = document.undoStack();
    // The index is remembered so the document can return to its edited state after the unchanged
    // form is written.
    const int changedSteps = stack->index();
    while (stack->canUndo()) {
        stack->undo();
    }
    std::string unchanged;
    const bool writable = document.writeToMemory(unchanged, error);
    // The index is restored before the write result is checked, so the document ends at its edited
    // step even when writing failed.
    stack->setIndex(changedSteps);
    if (!writable) {
        return false;
    }
    // If the document as opened does not reproduce the file's bytes, writing the edit would move
    // bytes besides the edited values, so the file is refused.
    const qint64 difference = firstDifference(written.before, unchanged);
    if (difference >= 0) {
        *error = QStringLiteral("the file does not write back to the same bytes (it differs at "
                                "byte %1); left as it is")
                     .arg(difference);
        return false;
    }
    // The edited bytes are produced only after the check passes; written.after holds them even
    // when the replace then fails.
    return document.writeToMemory(written.after, error) &&
           SafeFileWriter::replace(path, written.after, error);
}

FileEdit editFile(const FilePath &path, const DocumentEdit &edit, WriteWhen when)
{
    FileEdit result;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &result.error);
    if (!document) {
        result.failure = FileEdit::Failure::Read;
        return result;
    }
    try {
        // Both a false return and a thrown exception count as Failure::Change; the exception's
        // text becomes the error.
        if (!edit(*document, result.steps, &result.error)) {
            result.failure = FileEdit::Failure::Change;
            return result;
        }
    } catch (const std::exception &exception) {
        result.failure = FileEdit::Failure::Change;
        result.error = QString::fromLocal8Bit(exception.what());
        return result;
    }
    // Always still goes through the round-trip check, so a file whose bytes would move is refused
    // even with no changes.
    if (when == WriteWhen::Always || (when == WriteWhen::Changed && result.changed())) {
        if (!writeBackEdited(*document, path, result.written, &result.error)) {
            // The steps stay in the result, so the caller still sees what changed in memory.
            result.failure = FileEdit::Failure::Write;
        }
    }
    return result;
}

FileEdit replaceInFile(const FilePath &path, const RowQuery &query, const RowEdit &edit,
                       const QString &stepName, WriteWhen when)
{
    // Most files of a folder hold no trace of the text looked for: they are not read as
    // materials at all. One that cannot be read is left for the opening to report.
    if (!query.requiredBytes().empty()) {
        std::string bytes;
        QString error;
        // A file that cannot be read here falls through to editFile, whose open reports the
        // failure as Failure::Read.
        if (readFileBytes(path, bytes, error) && !query.mayMatch(bytes)) {
            FileEdit skipped;
            skipped.skipped = true;
            return skipped;
        }
    }
    return editFile(
        path,
        [&](MaterialDocument &document, std::vector<CheckedRecipe::StepChanges> &steps,
            QString *error) {
            const exchange::MaterialRows rows(document.file());
            std::vector<RowChange> changes;
            std::string reason;
            if (!applyEdit(document, rows, query, edit, stepName, changes, reason)) {
                *error = QString::fromStdString(reason);
                return false;
            }
            if (!changes.empty()) {
                // A replacement is a single step with index 0. No step is added when nothing
                // matched, which keeps changed() false.
                steps.push_back({0, std::move(changes)});
            }
            return true;
        },
        when);
}

FileEdit applyRecipeToFile(const FilePath &path, const CheckedRecipe &recipe, WriteWhen when)
{
    return editFile(
        path,
        [&recipe](MaterialDocument &document, std::vector<CheckedRecipe::StepChanges> &steps,
                  QString *error) {
            std::string reason;
            if (!recipe.apply(document, steps, reason)) {
                *error = QString::fromStdString(reason);
                return false;
            }
            return true;
        },
        when);
}

} // namespace workspace
