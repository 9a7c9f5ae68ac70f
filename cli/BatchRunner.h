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
    // Which of the summary's three counts the file adds to; -1 for the one of its exit code
    // (a set that changed nothing exits 0 like one that changed something, but is counted
    // apart).
    int category = -1;
    // Rows found or values changed in the file, summed for the summary.
    std::size_t items = 0;
    // Further figures of the file that the summary names apart (properties added and
    // removed), summed as `items` is.
    std::array<std::size_t, 2> moreItems{};
};

// The summary line: "COMMAND: N files: A WORD0, B WORD1, C WORD2; M ITEMS, K MORE0, L MORE1".
// A null word leaves its count out (a count that can only be zero explains nothing); a null
// `items` leaves the rows out, a null `moreItems` word its figure.
struct SummaryWords
{
    std::array<const char *, 3> counts;
    const char *items = nullptr;
    std::array<const char *, 2> moreItems{};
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

// The worst exit code of all files. `words` name the summary's counts (by default the exit
// codes 0, 1 and 2: "identical", "differ", "unreadable"); the summary is written to standard
// error when `summary` is set.
int runBatch(const QList<FilePath> &files, int jobs,
             const std::function<FileResult(const FilePath &file)> &job, const QString &command,
             const SummaryWords &words, bool summary);

} // namespace batch
