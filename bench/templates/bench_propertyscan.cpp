// SPDX-License-Identifier: GPL-3.0-or-later
// The property scan behind Add property on a mod-sized data folder: COUNT copies of the
// typical example in folders of 500. Prints the first scan (every file read), a refresh with
// nothing changed (sizes and times only), a refresh after one file changed, and one lookup of
// a class. Goals for 5000 materials: first scan under 10 s, a refresh under 300 ms, a lookup
// under 50 ms.
//
//     build/bench/templates/bench_propertyscan [COUNT]     # default 5000
#include "PropertyScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    QFile example(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"));
    if (!example.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(example.fileName()));
        return 1;
    }
    const QByteArray bytes = example.readAll();
    QTemporaryDir dir;
    for (int i = 0; i < count; ++i) {
        const QString folder = dir.filePath(QStringLiteral("part%1").arg(i / 500));
        if (i % 500 == 0) {
            QDir().mkpath(folder);
        }
        QFile file(folder + QStringLiteral("/stone_%1._xmat").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    workspace::PropertyScan scan;
    scan.setFolders({dir.path()});
    QElapsedTimer timer;
    timer.start();
    scan.refresh();
    const double first = timer.nsecsElapsed() / 1e6;
    timer.restart();
    scan.refresh();
    const double again = timer.nsecsElapsed() / 1e6;
    {
        QFile changed(dir.filePath(QStringLiteral("part0/stone_0._xmat")));
        if (!changed.open(QIODevice::Append) || changed.write("x", 1) != 1) {
            return 1;
        }
    }
    timer.restart();
    scan.refresh();
    const double oneChanged = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const auto found = scan.propertiesOf("eCColorSrcSampler");
    const double lookup = timer.nsecsElapsed() / 1e6;
    std::printf("property scan of %d materials: first %.0f ms (goal 10000), refresh %.0f ms, "
                "after one change %.0f ms (goal 300, read %d), lookup %.1f ms (goal 50, %zu "
                "properties)\n",
                count, first, again, oneChanged, scan.filesReadLastTime(), lookup, found.size());
    return 0;
}
