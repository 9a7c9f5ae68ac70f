// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExchangeCommands.h"
#include "FilePath.h"

#include <QList>
#include <QStringList>

// lint and refs: the checks of the Issues dock over many materials, and which materials use
// which textures. Both resolve texture paths against the data folders.
namespace commands {

struct DataOptions
{
    // Folders given with --data, in order; none: the editor's settings.
    QStringList dataFolders;
};

// The folders to search: those given, else the editor's game and extra folders.
QStringList searchFolders(const DataOptions &options);

// "FILE: SEVERITY: ROW-PATH: MESSAGE" per problem, or with `json` one JSON document; a
// summary on standard error. Exit 0 without errors, 1 with errors, 2 when a file cannot be
// read.
int lint(const QList<FilePath> &targets, const DataOptions &data, bool json,
         const BatchOptions &options);

// For every texture the materials below `targets` use: the texture, the file it resolves to
// (or "not found"), and the materials that use it; with `unused`, the image files of the
// data folders no material uses instead. Exit 0, or 2 when a material cannot be read.
int refs(const QList<FilePath> &targets, const DataOptions &data, bool unused,
         const BatchOptions &options);

} // namespace commands
