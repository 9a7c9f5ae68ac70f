// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileEdit.h"
#include "Recipe.h"
#include "RowEdits.h"
#include "RowQuery.h"

#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class MaterialDocument;

// Find and replace over files for the window: the search that streams its results file by
// file, the writing of chosen changes, and their undoing.
namespace workspace {

struct FileChanges
{
    QString path;
    QString error;                  // the file could not be read, or a row refused its value
    std::vector<RowChange> changes; // for a search, `after` is empty
};

class FolderIndex;

// Runs `query` (and, when given, `edit`, planned on a copy in memory) over every file, on the
// calling thread, handing each file's result to `found` as soon as it is known. Stops
// between files when `cancelled` becomes true. A find (no edit) reads through `index` when
// one is given, so that files read by an earlier search are not read again.
void searchFiles(const QStringList &files, const RowQuery &query, const RowEdit *edit,
                 const std::atomic<bool> &cancelled, const std::function<void(FileChanges)> &found,
                 FolderIndex *index = nullptr);

// Stores the chosen changes (rows by index, checked against the path and old value the
// preview showed) into `document` as one undo step named `stepName`. False with the reason
// when the document no longer holds what the preview showed; then nothing is changed.
bool applyChanges(MaterialDocument &document, const std::vector<RowChange> &changes,
                  const QString &stepName, QString *error);

// Opens the file, applies the chosen changes and writes it through the safe writer, only
// when the file writes back to its very bytes unchanged (so nothing else in it moves); what
// Apply wrote, to put it back, is `written`.
bool writeChanges(const QString &path, const std::vector<RowChange> &changes, WrittenFile &written,
                  QString *error);

// A recipe applied to a copy of each file in memory: each file's changes, every step's in
// order, handed to `found` as soon as they are known. `openPath`, when one of the files, is
// read from `openBytes` instead (the open material with its unsaved edits). Stops between
// files when `cancelled` becomes true.
void previewRecipe(const QStringList &files, const CheckedRecipe &recipe, const QString &openPath,
                   const std::string &openBytes, const std::atomic<bool> &cancelled,
                   const std::function<void(FileChanges)> &found);

// As writeChanges, with the recipe applied instead.
bool writeRecipe(const QString &path, const CheckedRecipe &recipe, WrittenFile &written,
                 QString *error);

// Applies the recipe to the open material as one undo step named `stepName`; when a step
// cannot be applied, nothing is changed and the reason is given. A recipe that fails or
// changes nothing leaves the undo stack as it was, its steps to redo included.
bool applyRecipe(MaterialDocument &document, const CheckedRecipe &recipe, const QString &stepName,
                 std::vector<RowChange> &changes, QString *error);

// Puts back the bytes a file had, unless it changed on disk since it was written (then false,
// and *changedSince is set).
bool restoreFile(const WrittenFile &written, bool *changedSince, QString *error);

// The document's undo history as a recipe: each undo step, from the oldest to the current
// one, becomes the steps that repeat it, in order (a value edit a `set` step on the row's full
// path, a property added or deleted an `add-property` or `remove-property` step on its
// object; read-only rows, which follow from the others, are left out). Applied to the
// material as the oldest step found it, the recipe gives the same bytes. The document is
// walked through its history and left at the step it was at. False with the reason, naming
// the undo step, when a step cannot be repeated by a recipe (an element added, a list
// reordered, a path several rows share).
bool recipeFromHistory(MaterialDocument &document, Recipe &recipe, QString *error);

} // namespace workspace
