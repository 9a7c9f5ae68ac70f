// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a material in the editor's main window, the way a user would through File, Open
// (only the file chooser is answered by this program), and saves a picture of the window.
// tools/screenshot.sh runs it on Xvfb; the settings live in a temporary folder. With a data
// folder, the textures are looked up there and the Texture and graph docks are shown
// (tools/issues-screenshot.sh).
#include "Glazewright.h"
#include "MainWindowDialogs.h"
#include "MessageBoxes.h"
#include "mainwindow.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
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
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s MATERIAL_FILE OUTPUT_PNG [DATA_FOLDER]\n", argv[0]);
        return 2;
    }
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    Glazewright application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor"));
    const QString material = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QString::fromLocal8Bit(argv[2]);
    const bool withData = argc == 4;
    if (withData) {
        QSettings settings;
        settings.setValue(QStringLiteral("dataFolders/gameFolder"), QString());
        settings.setValue(
            QStringLiteral("dataFolders/extraFolders"),
            QStringList{QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath()});
        settings.setValue(QStringLiteral("GraphDock/visible"), true);
    }

    MainWindow window;
    installReportHandlers(argv[0], false);
    window.setDialogs(std::make_unique<AnsweringDialogs>(material));
    // As on a first start, the window sized for the tree and the graph; larger with the
    // Texture dock beside them.
    if (withData) {
        window.resize(1200, 820);
        window.action(MainWindow::ActionId::ShowTexture)->trigger();
    }
    window.show();
    if (withData) {
        // The list of issues is short; the graph and the texture get the room.
        const QList<QDockWidget *> docks{
            window.findChild<QDockWidget *>(QStringLiteral("issuesDock")),
            window.findChild<QDockWidget *>(QStringLiteral("graphDock"))};
        if (docks[0]) {
            window.resizeDocks({docks[0]}, {110}, Qt::Vertical);
        }
        if (docks[1]) {
            window.resizeDocks({docks[1]}, {420}, Qt::Horizontal);
            window.resizeDocks({docks[1]}, {360}, Qt::Vertical);
        }
    }

    int exitCode = 1;
    QTimer::singleShot(300, [&] {
        window.action(MainWindow::ActionId::Open)->trigger();
        // The material's own properties are open; F3 picks the first image path too.
        window.action(MainWindow::ActionId::Skip)->trigger();
        // Thumbnails are decoded off the window's thread.
        QTimer::singleShot(withData ? 1500 : 300, [&] {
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
