// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileBytes.h"
#include "FilePath.h"
#include "MaterialFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

// The exchange and batch commands of glazewright-cli. Each returns the exit code. Files are
// named by FilePath, so that a name that is no valid text reaches the file it was given as.
namespace commands {

struct BatchOptions
{
    int jobs = 0; // 0: one thread per core
    FilePath output;
    bool dryRun = false;
};

int check(const QList<FilePath> &targets, const BatchOptions &options);
int exportJson(const QList<FilePath> &arguments, const BatchOptions &options);
int importJson(const FilePath &inPath, const FilePath &outPath);
// Several JSON files or folders: each NAME.json (below a folder: each *._xmat.json)
// becomes NAME beside it.
int importJsonFiles(const QList<FilePath> &targets, const BatchOptions &options);
// Reads the material `path` names, by its bytes; the error says why it cannot be read.
exchange::LoadedMaterial loadMaterialFile(const FilePath &path);
// With `display`, each value as the tree shows it rather than in its exchange form.
int get(const FilePath &file, const QStringList &paths, bool display = false);
// FILE... and PATH=VALUE...: an argument that names an existing file is a FILE.
int set(const QList<FilePath> &arguments, const BatchOptions &options);
// The rows that differ, paired by their label paths: "PATH: A -> B".
int diffRows(const FilePath &a, const FilePath &b);
// The whole file `path` names, by its bytes; false with the system's reason.
// The offset of the first byte where `written` and the file at `path` differ, or -1 when
// they are equal; 0 with *error set when the file cannot be read. The file is read in
// pieces, never whole.
qint64 firstDifference(const FilePath &path, const std::string &written, QString *error);

} // namespace commands
