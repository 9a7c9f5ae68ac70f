// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"
#include "Recipe.h"
#include "RowEdits.h"
#include "RowQuery.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class MaterialDocument;

// The work on one file of a replacement or a recipe, the same for the window and the
// command line: the file is opened, changed in memory and, when asked, written back; a
// file is only rewritten when, unchanged, it writes back to its own bytes, so that nothing
// but the values named moves (one with bytes after its end, or one the writer does not
// reproduce, is left alone).
namespace workspace {

// What the bytes of a file were and became, to put them back.
struct WrittenFile
{
    QString path;
    std::string before; // the bytes it had
    std::string after;  // the bytes written
};

struct FileEdit
{
    enum class Failure {
        None,
        Read,   // the file could not be read as a material
        Change, // a row refused its value, or a step could not be applied
        Write,  // the changes were made in memory but not written
    };
    Failure failure = Failure::None;
    QString error;
    // The query cannot match the file's bytes: it was not read as a material at all.
    bool skipped = false;
    // Each step's changes in order; a replacement is one step. Kept when only the writing
    // failed.
    std::vector<CheckedRecipe::StepChanges> steps;
    // What was written, when it was.
    WrittenFile written;

    bool changed() const;
};

enum class WriteWhen { Never, Changed, Always };

// Makes a change on an open document; false with the reason when it cannot be made.
using DocumentEdit = std::function<bool(MaterialDocument &document,
                                        std::vector<CheckedRecipe::StepChanges> &steps,
                                        QString *error)>;

// Opens `path`, makes `edit` and writes the result as `when` asks.
FileEdit editFile(const FilePath &path, const DocumentEdit &edit, WriteWhen when);

// `edit` on every row `query` selects, as one step (one undo step named `stepName`). A file
// whose bytes cannot hold a match is skipped unread.
FileEdit replaceInFile(const FilePath &path, const RowQuery &query, const RowEdit &edit,
                       const QString &stepName, WriteWhen when);

// Every step of `recipe`, each its own undo step.
FileEdit applyRecipeToFile(const FilePath &path, const CheckedRecipe &recipe, WriteWhen when);

// Writes the edited `document` over `path`, the file it was opened from, through the safe
// writer, when the document as opened (its undo steps taken back) writes back to the bytes
// the file has; `written` gets those bytes and the ones written. False with the reason, naming
// the first byte that would differ, and the file untouched otherwise. The document is left at
// the undo step it was at.
bool writeBackEdited(MaterialDocument &document, const FilePath &path, WrittenFile &written,
                     QString *error);

} // namespace workspace
