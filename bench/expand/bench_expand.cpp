// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a material in the main window with its graph shown (as `glazewright FILE` does),
// then runs Edit, Expand all, a find, and Edit, Collapse all. For each step it prints how
// long it took, the longest time the event loop went without serving a 16 ms timer (while
// the step ran, and including the 200 ms after it), and the process's resident memory
// afterwards. Expand and collapse all and the find, which run in slices, count until their
// last slice.
//
//   QT_QPA_PLATFORM=offscreen ./bench_expand MATERIAL [FIND_TEXT, default ImageFilePath]
//   QT_QPA_PLATFORM=offscreen ./bench_expand --open-only MATERIAL   # e.g. under perf
//
// With BENCH_GAP_CLOCK set it also prints when each step's longest gap began, on the clock
// of `perf record -k CLOCK_MONOTONIC`, so that the samples of just that stretch can be read.

#include "Glazewright.h"
#include "MessageBoxes.h"
#include "PropertyFindBar.h"
#include "ResidentBytes.h"
#include "mainwindow.h"
#include "qttreepropertybrowser.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Ticks every 16 ms and keeps the longest time between two ticks.
class TickWatch
{
public:
    TickWatch()
    {
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            if (now - m_lastTick > m_longestGap) {
                m_longestGap = now - m_lastTick;
                m_gapStart = m_lastTick;
            }
            m_lastTick = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_longestGap = 0;
        m_timer.start();
    }
    qint64 gap() const { return std::max(m_longestGap, m_clock.elapsed() - m_lastTick); }
    // When the longest gap began, in ms of the monotonic clock (what `perf record -k
    // CLOCK_MONOTONIC` stamps its samples with), to find what the window was doing.
    qint64 gapStartClock() const
    {
        const qint64 start =
            m_clock.elapsed() - m_lastTick > m_longestGap ? m_lastTick : m_gapStart;
        return m_clock.msecsSinceReference() + start;
    }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longestGap = 0;
    qint64 m_gapStart = 0;
};

struct Step
{
    const char *name;
    std::function<void()> run;
};

} // namespace

int main(int argc, char *argv[])
{
    const bool openOnly = argc > 1 && std::strcmp(argv[1], "--open-only") == 0;
    if (openOnly) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--open-only] MATERIAL [FIND_TEXT]\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    Glazewright application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor bench"));
    const QString material = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString findText =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("ImageFilePath");
    QSettings().setValue(QStringLiteral("GraphDock/visible"),
                         qEnvironmentVariableIsEmpty("BENCH_NO_GRAPH"));

    const double before = residentBytes();
    MainWindow window;
    installReportHandlers(argv[0], false);
    window.resize(1180, 760);
    window.show();

    std::printf("%s: %.2f MB, %.0f MB resident before the window\n",
                qPrintable(QFileInfo(material).fileName()), QFileInfo(material).size() / 1e6,
                before / 1e6);
    std::printf("%-14s %10s %10s %14s %14s\n", "step", "ms", "gap", "gap+200ms", "resident MB");
    std::vector<Step> steps = {
        {"open", [&] { window.openPath(material); }},
        {"expand all", [&] { window.action(MainWindow::ActionId::ExpandAll)->trigger(); }},
        {"find",
         [&] {
             window.action(MainWindow::ActionId::Find)->trigger();
             window.findBar()->lineEdit()->setText(findText);
         }},
        {"collapse all", [&] { window.action(MainWindow::ActionId::CollapseAll)->trigger(); }},
    };
    if (openOnly)
        steps.resize(1);
    TickWatch watch;
    QElapsedTimer clock;
    int exitCode = 0;
    std::size_t next = 0;
    std::function<void()> runNext = [&] {
        if (next == steps.size()) {
            application.quit();
            return;
        }
        const Step &step = steps[next++];
        watch.start();
        clock.start();
        step.run();
        QtTreePropertyBrowser *browser = window.propertyBrowser();
        if (browser != nullptr && browser->isSweeping()) {
            // Expand and collapse all go on in slices: the step ends with the last one.
            QEventLoop sweep;
            QObject::connect(browser, &QtTreePropertyBrowser::rowsSweepFinished, &sweep,
                             &QEventLoop::quit);
            sweep.exec();
        }
        if (window.findBar()->isGathering()) {
            // Likewise the find bar reads a big tree's rows in slices, then searches.
            QEventLoop gather;
            QObject::connect(window.findBar(), &PropertyFindBar::gathered, &gather,
                             &QEventLoop::quit);
            gather.exec();
        }
        const qint64 ms = clock.elapsed();
        const qint64 gap = watch.gap();
        if (!qEnvironmentVariableIsEmpty("BENCH_GAP_CLOCK")) {
            std::printf("%-14s longest gap from %.3f s (monotonic)\n", step.name,
                        double(watch.gapStartClock()) / 1000);
        }
        QTimer::singleShot(200, [&, ms, gap, name = step.name] {
            const qint64 settled = watch.gap();
            watch.stop();
            std::printf("%-14s %10lld %10lld %14lld %14.0f\n", name, static_cast<long long>(ms),
                        static_cast<long long>(gap), static_cast<long long>(settled),
                        residentBytes() / 1e6);
            std::fflush(stdout);
            if (window.materialDocument() == nullptr) {
                std::fprintf(stderr, "the open failed\n");
                exitCode = 1;
                application.quit();
                return;
            }
            QTimer::singleShot(0, runNext);
        });
    };
    QTimer::singleShot(0, runNext);
    application.exec();
    return exitCode;
}
