// SPDX-License-Identifier: GPL-3.0-or-later
// The materials panel on a mod-sized folder: COUNT materials (empty files suffice, the panel
// lists names) in folders of 500. Prints the time to list them all and the longest time one
// typed character of a filter takes. Goals: listed under 1 s, no keystroke over 50 ms.
//
//     build/bench/folder/bench_panel [COUNT]     # default 10000
#include "MaterialsDock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    for (int i = 0; i < count; ++i) {
        const QString folder = dir.filePath(QStringLiteral("part%1").arg(i / 500));
        if (i % 500 == 0) {
            QDir().mkpath(folder);
        }
        QFile file(folder + QStringLiteral("/material_%1_stone._xmat").arg(i));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    MaterialsDock dock;
    dock.resize(400, 800);
    dock.show();
    QElapsedTimer timer;
    timer.start();
    dock.setFolders({dir.path()});
    QCoreApplication::processEvents();
    const double listed = timer.nsecsElapsed() / 1e6;

    double longest = 0;
    const QString typed = QStringLiteral("material_42");
    for (int round = 0; round < 2; ++round) {
        for (const QChar c : typed) {
            timer.restart();
            dock.filterField()->insert(QString(c));
            QCoreApplication::processEvents();
            longest = std::max(longest, timer.nsecsElapsed() / 1e6);
        }
        for (qsizetype i = 0; i < typed.size(); ++i) {
            timer.restart();
            dock.filterField()->backspace();
            QCoreApplication::processEvents();
            longest = std::max(longest, timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("panel: %d materials listed in %.0f ms (goal 1000); longest keystroke of the "
                "filter %.1f ms (goal 50)\n",
                int(dock.materials().size()), listed, longest);
    return 0;
}
