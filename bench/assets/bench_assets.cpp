// SPDX-License-Identifier: GPL-3.0-or-later
// Two figures of the game's files:
//  - glazewright-cli lint of COUNT copies of examples/typical._xmat with their three
//    textures in a data folder, beside glazewright-cli check of the same files (the goal:
//    lint within 3 × check);
//  - a thumbnail of a 2048 × 2048 DXT5 texture with and without its mip levels, decoded
//    directly and through the thumbnail cache (the goal: within 100 ms).
//
//   ./bench_assets [COUNT] [JOBS]        (10000 copies, all cores by default)

#include "ImageDecoder.h"
#include "TextureMaker.h"
#include "ThumbnailCache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The best of `runs` runs of the tool, in milliseconds; -1 when it fails.
double bestRun(const QStringList &arguments, int runs)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral(GLAZEWRIGHT_CLI), arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() > 1) {
            return -1;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

void lintBesideCheck(int count, const QString &jobs)
{
    QTemporaryDir dir;
    QFile typical(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"));
    if (!dir.isValid() || !typical.open(QIODevice::ReadOnly)) {
        std::printf("cannot prepare the files\n");
        return;
    }
    const QByteArray bytes = typical.readAll();
    QString error;
    for (const char *name :
         {"Stone_Quarry_Diffuse", "Stone_Quarry_Normal", "Stone_Quarry_Specular"}) {
        texgen::writeTexture(
            texgen::testPicture(256, 256),
            dir.filePath(QStringLiteral("data/Textures/%1.dds").arg(QLatin1String(name))),
            texgen::DdsFormat::Dxt5, true, &error);
    }
    // Some other files in the data folder, as a game has: the index is built over them all.
    for (int i = 0; i < 2000; ++i) {
        const QString other =
            dir.filePath(QStringLiteral("data/Textures/other/%1/t%2.dds").arg(i / 100).arg(i));
        QDir().mkpath(QFileInfo(other).absolutePath());
        QFile file(other);
        file.open(QIODevice::WriteOnly);
    }
    for (int i = 0; i < count; ++i) {
        const QString folder = dir.filePath(QStringLiteral("materials/%1").arg(i / 100));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/m%1._xmat").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::printf("cannot write the materials\n");
            return;
        }
    }
    const QString materials = dir.filePath(QStringLiteral("materials"));
    const QStringList threads = jobs.isEmpty() ? QStringList() : QStringList{"--jobs", jobs};
    const double check = bestRun(QStringList{"check"} + threads + QStringList{materials}, 3);
    const double lint = bestRun(
        QStringList{"lint"} + threads + QStringList{"--data", dir.filePath("data"), materials}, 3);
    std::printf("%d typical materials, %s threads: check %.0f ms, lint %.0f ms (%.2f x check)\n",
                count, jobs.isEmpty() ? "all" : qPrintable(jobs), check, lint,
                check > 0 ? lint / check : 0.0);
}

void thumbnails()
{
    QTemporaryDir dir;
    const QImage picture = texgen::testPicture(2048, 2048);
    for (const bool mips : {true, false}) {
        const QString path = dir.filePath(mips ? "mips.dds" : "flat.dds");
        QString error;
        texgen::writeTexture(picture, path, texgen::DdsFormat::Dxt5, mips, &error);
        double best = -1;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            const assets::DecodedImage image = assets::decodeImageFile(path, 96);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (!image.ok()) {
                std::printf("decode failed: %s\n", qPrintable(image.error));
                return;
            }
            best = best < 0 ? ms : std::min(best, ms);
        }
        // Through the cache as a node asks for it: from the request to the image at hand.
        assets::ThumbnailCache cache(96);
        QEventLoop loop;
        QObject::connect(&cache, &assets::ThumbnailCache::thumbnailReady, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        cache.thumbnail(path);
        loop.exec();
        const double shown = timer.nsecsElapsed() / 1e6;
        std::printf(
            "2048 x 2048 DXT5 %s: thumbnail decoded in %.1f ms, through the cache in %.1f ms\n",
            mips ? "with mip levels" : "without mip levels", best, shown);
        double full = -1;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer fullTimer;
            fullTimer.start();
            assets::decodeImageFile(path, 0);
            const double ms = fullTimer.nsecsElapsed() / 1e6;
            full = full < 0 ? ms : std::min(full, ms);
        }
        std::printf("    the whole image: %.1f ms\n", full);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QString jobs = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    thumbnails();
    lintBesideCheck(count, jobs);
    return 0;
}
