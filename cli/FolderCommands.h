// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExchangeCommands.h"
#include "RowEdits.h"
#include "RowQuery.h"

#include <QList>

// The commands over many materials at once: find, replace and apply. A query that is not
// valid is refused (exit 64) before any file is read.
namespace commands {

// Prints "FILE: ROW-PATH: VALUE" for each row found. Exit 0 when something was found, 1
// when nothing, 2 when a file could not be read.
int find(const workspace::QueryText &query, const QList<FilePath> &targets,
         const BatchOptions &options);
// Prints "FILE: ROW-PATH: OLD -> NEW" per change and writes each changed file through the
// safe writer (nothing with dryRun). Exit 0, or 2 when a file could not be read, a row could
// not take its new value or a file could not be written.
int replace(const workspace::QueryText &query, const workspace::EditText &edit,
            const QList<FilePath> &targets, const BatchOptions &options);
// Applies the recipe at `recipePath` to every file; with dryRun prints every change as a
// diff and writes nothing.
int apply(const FilePath &recipePath, const QList<FilePath> &targets, const BatchOptions &options);

} // namespace commands
