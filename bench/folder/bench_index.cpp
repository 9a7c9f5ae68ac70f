// SPDX-License-Identifier: GPL-3.0-or-later
// First and second Find in Folder of one window session over a folder of materials: the
// first reads every file into the index, the second answers from it.
//
//     bench_index FOLDER [PATTERN]      # PATTERN defaults to **/ImageFilePath
//
// Prints seconds (a find without an index first, for comparison), rows found, files read and the index's resident growth; asserts nothing.
#include "../ResidentBytes.h"

#include "FolderIndex.h"
#include "FolderReplace.h"
#include "MaterialCatalogue.h"
#include "RowQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_index FOLDER [PATTERN]\n");
        return 64;
    }
    const std::string pattern =
        arguments.size() > 2 ? arguments[2].toStdString() : std::string("**/ImageFilePath");
    std::string reason;
    const auto query =
        workspace::RowQuery::parse(workspace::QueryText::ofPath(pattern), reason);
    if (!query) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 64;
    }
    const QStringList files = workspace::materialsBelow({arguments[1]});
    workspace::FolderIndex index;
    const std::atomic<bool> cancelled{false};
    {
        std::size_t rows = 0;
        QElapsedTimer timer;
        timer.start();
        workspace::searchFiles(files, *query, nullptr, cancelled,
                               [&rows](workspace::FileChanges found) { rows += found.changes.size(); });
        std::printf("find without an index: %.3f s, %zu rows\n", double(timer.nsecsElapsed()) / 1e9,
                    rows);
    }
    const double residentBefore = residentBytes();
    for (int run = 1; run <= 3; ++run) {
        std::size_t rows = 0;
        QElapsedTimer timer;
        timer.start();
        workspace::searchFiles(
            files, *query, nullptr, cancelled,
            [&rows](workspace::FileChanges found) { rows += found.changes.size(); }, &index);
        std::printf("find %d: %.3f s, %zu rows in %lld files, %zu files read so far\n", run,
                    double(timer.nsecsElapsed()) / 1e9, rows, static_cast<long long>(files.size()),
                    index.reads());
    }
    std::printf("index: %zu files, %.1f MB resident more than before the first find\n",
                index.fileCount(), double(residentBytes() - residentBefore) / 1e6);
    return 0;
}
