// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a material in the main window (as File, Open does) and saves it under another name
// (as Save As does), each a few times, and prints for each how long it took and the longest
// time the window's event loop went without serving a 16 ms timer (the time the window
// could not paint or react): while the step ran, and including the 100 ms after it.
// BENCH_NO_GRAPH=1 keeps the graph dock hidden.
//
//   QT_QPA_PLATFORM=offscreen ./bench_open MATERIAL [runs, default 3]

#include "Glazewright.h"
#include "MainWindowDialogs.h"
#include "MessageBoxes.h"
#include "mainwindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

class AnsweringDialogs : public MainWindowDialogs
{
public:
    AnsweringDialogs(QString openPath, QString savePath)
        : m_openPath(std::move(openPath)), m_savePath(std::move(savePath))
    {
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return m_openPath;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return m_savePath;
    }

private:
    QString m_openPath;
    QString m_savePath;
};

// Ticks every 16 ms and keeps the longest time between two ticks.
class TickWatch
{
public:
    TickWatch()
    {
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longestGap = std::max(m_longestGap, now - m_lastTick);
            m_lastTick = now;
            ++m_ticks;
        });
    }
    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_longestGap = 0;
        m_ticks = 0;
        m_timer.start();
    }
    // The longest gap while the step ran, counting the time from the last tick to now.
    qint64 stop()
    {
        const qint64 gap = std::max(m_longestGap, m_clock.elapsed() - m_lastTick);
        m_longestGap = gap;
        return gap;
    }
    // The longest gap including what the step left for the event loop (painting the new
    // rows, the graph's scene); called from the event loop 100 ms after the step.
    qint64 settled()
    {
        m_timer.stop();
        return std::max(m_longestGap, m_clock.elapsed() - m_lastTick);
    }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longestGap = 0;
    int m_ticks = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MATERIAL [runs]\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    Glazewright application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor bench"));
    const QString material = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString copy = folder.filePath(QStringLiteral("saved._xmat"));

    if (qEnvironmentVariableIsSet("BENCH_NO_GRAPH")) {
        QSettings().setValue(QStringLiteral("GraphDock/visible"), false);
    }
    MainWindow window;
    installReportHandlers(argv[0], false);
    window.setDialogs(std::make_unique<AnsweringDialogs>(material, copy));
    window.resize(760, 620);
    window.show();

    const qint64 size = QFileInfo(material).size();
    std::printf("%s: %.2f MB\n", qPrintable(QFileInfo(material).fileName()), size / 1e6);
    // Gaps in ms: while the step ran, and including the 100 ms after it.
    std::printf("%-8s %10s %10s %12s %8s\n", "step", "ms", "gap", "gap+after", "ticks");
    TickWatch watch;
    QElapsedTimer clock;
    int exitCode = 0;
    int run = 0;
    // Each step starts from the event loop and is measured until 100 ms after it, in the
    // event loop again, as a user's command is.
    const auto measure = [&](const char *name, QAction *action, std::function<void()> next) {
        watch.start();
        clock.start();
        action->trigger();
        const qint64 ms = clock.elapsed();
        const qint64 gap = watch.stop();
        const int ticks = watch.ticks();
        QTimer::singleShot(100, [&watch, name, ms, gap, ticks, next] {
            std::printf("%-8s %10lld %10lld %12lld %8d\n", name, static_cast<long long>(ms),
                        static_cast<long long>(gap), static_cast<long long>(watch.settled()),
                        ticks);
            std::fflush(stdout);
            QTimer::singleShot(0, next);
        });
    };
    std::function<void()> openStep;
    const std::function<void()> saveStep = [&] {
        if (window.materialDocument() == nullptr) {
            std::fprintf(stderr, "the open failed\n");
            exitCode = 1;
            application.quit();
            return;
        }
        measure("save as", window.action(MainWindow::ActionId::SaveAs), [&] {
            if (QFileInfo(copy).size() != size) {
                std::fprintf(stderr, "the saved file differs in size\n");
                exitCode = 1;
            }
            if (++run == runs || exitCode != 0) {
                application.quit();
            } else {
                openStep();
            }
        });
    };
    openStep = [&] { measure("open", window.action(MainWindow::ActionId::Open), saveStep); };
    QTimer::singleShot(0, openStep);
    application.exec();
    return exitCode;
}
