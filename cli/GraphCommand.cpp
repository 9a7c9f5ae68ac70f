// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphCommand.h"

#include "CommandErrors.h"
#include "FileCommands.h"
#include "GraphExport.h"
#include "GraphScene.h"
#include "ShaderGraph.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

int runGraphCommand(int argc, char **argv)
{
    if (argc != 4) {
        commands::writeError(QStringLiteral("glazewright-cli: graph takes FILE and OUT"));
        return commands::Usage;
    }
    // Names by the bytes given: one that is no valid text would name another file decoded.
    const FilePath inPath(QString::fromLocal8Bit(argv[2]), QByteArray(argv[2]));
    const FilePath outPath(QString::fromLocal8Bit(argv[3]), QByteArray(argv[3]));
    if (!commands::isGraphOutput(outPath.text())) {
        commands::writeError(
            QStringLiteral("glazewright-cli: graph writes .dot, .svg or .png, not \"%1\"")
                .arg(outPath.text()));
        return commands::Usage;
    }

    // A picture needs fonts and a paint engine, which a GUI application brings; drawn on the
    // offscreen platform it needs no display.
    std::unique_ptr<QCoreApplication> application;
    if (QFileInfo(outPath.text()).suffix().toLower() == QLatin1String("dot")) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QApplication>(argc, argv);
    }
    return commands::graph(inPath, outPath,
                           [](ShaderGraph graph, const FilePath &path, QString *error) {
                               GraphScene scene;
                               scene.setGraph(std::move(graph));
                               return exportScenePicture(scene, path, error);
                           });
}
