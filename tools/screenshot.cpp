// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a material in the editor's main window, the way a user would through File, Open
// (only the file chooser is answered by this program), and saves a picture of the window.
// tools/screenshot.sh runs it on Xvfb; the settings live in a temporary folder. With a data
// folder, the textures are looked up there and the Texture and graph docks are shown
// (tools/issues-screenshot.sh). With --graph-editing first, the graph is shown being edited:
// two nodes selected and a link on its way from an output to an input
// (tools/graph-edit-screenshot.sh). With --inspector first, the Inspector is shown beside
// the graph with three samplers selected (tools/inspector-screenshot.sh).
#include "EditorContext.h"
#include "GraphDock.h"
#include "GraphItems.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "Glazewright.h"
#include "MainWindowDialogs.h"
#include "MessageBoxes.h"
#include "mainwindow.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstring>

namespace {

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

// Selects two nodes and drags a link from the first one's output toward an input of the
// shader's output node, without letting go.
void showGraphBeingEdited(GraphDock *dock)
{
    GraphScene *scene = dock->scene();
    GraphView *view = dock->view();
    const int nodes = int(scene->graph().nodes.size());
    if (nodes < 4) {
        return;
    }
    view->fitToView();
    scene->nodeItem(1)->setSelected(true);
    scene->nodeItem(2)->setSelected(true);
    auto *source = static_cast<GraphNodeItem *>(scene->nodeItem(nodes - 1));
    auto *target = static_cast<GraphNodeItem *>(scene->nodeItem(0));
    const QPoint from = view->mapFromScene(source->outputPoint());
    const QPoint to = view->mapFromScene(target->inputPoint(2) - QPointF(60, 20));
    sendMouse(view->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step) {
        sendMouse(view->viewport(), QEvent::MouseMove, from + (to - from) * step / 8,
                  Qt::LeftButton);
    }
}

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
    const bool graphEditing = argc > 1 && std::strcmp(argv[1], "--graph-editing") == 0;
    const bool inspector = argc > 1 && std::strcmp(argv[1], "--inspector") == 0;
    // The arguments after the option.
    const int first = graphEditing || inspector ? 2 : 1;
    const int given = argc - first;
    if (given != 2 && given != 3) {
        std::fprintf(stderr, "usage: %s [--graph-editing|--inspector] MATERIAL_FILE OUTPUT_PNG [DATA_FOLDER]\n",
                     argv[0]);
        return 2;
    }
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    Glazewright application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor"));
    const QString material = QFileInfo(QString::fromLocal8Bit(argv[first])).absoluteFilePath();
    const QString output = QString::fromLocal8Bit(argv[first + 1]);
    const bool withData = given == 3;
    if (graphEditing || inspector) {
        QSettings().setValue(QStringLiteral("GraphDock/visible"), true);
    }
    if (withData) {
        QSettings settings;
        settings.setValue(QStringLiteral("dataFolders/gameFolder"), QString());
        settings.setValue(
            QStringLiteral("dataFolders/extraFolders"),
            QStringList{QFileInfo(QString::fromLocal8Bit(argv[first + 2])).absoluteFilePath()});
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
    if (graphEditing || inspector) {
        window.resize(1280, 800);
    }
    window.show();
    if (graphEditing) {
        if (auto *graph = window.findChild<QDockWidget *>(QStringLiteral("graphDock"))) {
            window.resizeDocks({graph}, {700}, Qt::Horizontal);
        }
    }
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
        if (graphEditing) {
            showGraphBeingEdited(window.graphDock());
        }
        if (inspector) {
            if (auto *show = window.findChild<QAction *>(QStringLiteral("actionShowInspector"))) {
                show->trigger();
            }
            EditorSelection &selection = window.editorContext()->selection();
            selection.setSelectedElements({0, 1, 2});
            selection.setCurrent({0, -1, nullptr});
            if (auto *dock = window.findChild<QDockWidget *>(QStringLiteral("inspectorDock"))) {
                window.resizeDocks({dock}, {560}, Qt::Horizontal);
                window.resizeDocks({dock}, {470}, Qt::Vertical);
            }
        }
        // Thumbnails are decoded off the window's thread.
        QTimer::singleShot(withData ? 1500 : 300, [&] {
            exitCode = window.grab().save(output, "PNG") ? 0 : 1;
            if (exitCode != 0) {
                std::fprintf(stderr, "cannot write %s\n", argv[first + 1]);
            }
            application.quit();
        });
    });
    application.exec();
    return exitCode;
}
