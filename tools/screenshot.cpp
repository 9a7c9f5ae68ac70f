// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a material in the editor's main window, the way a user would through File, Open
// (only the file chooser is answered by this program), and saves a picture of the window.
// tools/screenshot.sh runs it on Xvfb; the settings live in a temporary folder.
#include "Glazewright.h"
#include "MainWindowDialogs.h"
#include "MessageBoxes.h"
#include "mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

class AnsweringDialogs : public MainWindowDialogs
{
public:
    explicit AnsweringDialogs(QString path) : m_path(std::move(path)) {}
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return m_path;
    }

private:
    QString m_path;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MATERIAL_FILE OUTPUT_PNG\n", argv[0]);
        return 2;
    }
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    Glazewright application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor"));
    const QString material = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QString::fromLocal8Bit(argv[2]);

    MainWindow window;
    installReportHandlers(argv[0], false);
    window.setDialogs(std::make_unique<AnsweringDialogs>(material));
    // As on a first start: the window sized for the tree and the graph.
    window.show();

    int exitCode = 1;
    QTimer::singleShot(300, [&] {
        window.action(MainWindow::ActionId::Open)->trigger();
        // The material's own properties are open; F3 picks the first image path too.
        window.action(MainWindow::ActionId::Skip)->trigger();
        QTimer::singleShot(300, [&] {
            exitCode = window.grab().save(output, "PNG") ? 0 : 1;
            if (exitCode != 0) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
            }
            application.quit();
        });
    });
    application.exec();
    return exitCode;
}
