// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <string>

// Runs one job per material file on several threads, prints each file's output in the
// order of the files, shows a progress bar on a terminal and ends with a summary line.
namespace batch {

// What one file's job printed and how it ended (0, 1 or 2).
struct FileResult
{
    int exitCode = 0;
    std::string out;
    std::string err;
};

// A file name as text: the name itself when its bytes are valid UTF-8, else the valid parts
// with every other byte written as \xHH.
QString shownName(const QByteArray &bytes);

// Files stand for themselves; a folder for every "*._xmat" below it, in name order.
// A path that does not exist stays in the list, so that its job reports it. Names found
// in folders keep their bytes, and show as shownName() writes them.
QList<FilePath> expandTargets(const QList<FilePath> &targets, bool *hadFolder = nullptr,
                              const QString &pattern = QStringLiteral("*._xmat"));

// 0 means one thread per core.
int jobCount(int requested);

// The worst exit code of all files. `summaryWords` name the exit codes 0, 1 and 2 in the
// summary ("identical", "differ", "unreadable"); the summary is written to standard error
// when `summary` is set.
int runBatch(const QList<FilePath> &files, int jobs,
             const std::function<FileResult(const FilePath &file)> &job, const QString &command,
             const std::array<const char *, 3> &summaryWords, bool summary);

} // namespace batch
