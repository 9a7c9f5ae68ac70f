// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphCommand.h"

#include "GraphDot.h"
#include "GraphExport.h"
#include "GraphScene.h"
#include "SafeFileWriter.h"
#include "ShaderGraph.h"
#include "vxFileStream.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ExitCode {
    Success = 0,
    Unreadable = 2,
    Usage = 64,
};

std::string lastError;

void rememberError(std::uint32_t, std::uint32_t, const std::string &, const std::string &,
                   const std::string &message)
{
    lastError = message;
}

void writeError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// Read by the bytes the system knows the name by.
std::unique_ptr<vxDummyClass::xmatFile> readFile(const FilePath &path, QString &error)
{
    QFile input;
    const int descriptor = ::open(path.native().constData(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode) ||
        !input.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        error = QStringLiteral("Unable to open \"%1\".").arg(path.text());
        return nullptr;
    }
    const QByteArray bytes = input.readAll();
    lastError.clear();
    try {
        vxInFileStream stream;
        if (!stream.openMemory(path.text().toStdString(),
                               std::string(bytes.constData(), std::size_t(bytes.size())), 200000)) {
            error = QStringLiteral("Unable to open \"%1\".").arg(path.text());
            return nullptr;
        }
        auto file = std::make_unique<vxDummyClass::xmatFile>();
        file->read(stream);
        return file;
    } catch (const std::exception &exception) {
        error = QString::fromStdString(lastError.empty() ? exception.what() : lastError);
        return nullptr;
    }
}

int writeDot(const ShaderGraph &graph, const FilePath &outPath)
{
    QString error;
    if (!SafeFileWriter::replace(outPath, graphToDot(graph), &error)) {
        writeError(outPath.text() + QStringLiteral(": ") + error);
        return Unreadable;
    }
    return Success;
}

} // namespace

int runGraphCommand(int argc, char **argv)
{
    if (argc != 4) {
        writeError(QStringLiteral("glazewright-cli: graph takes FILE and OUT"));
        return Usage;
    }
    // Names by the bytes given: one that is no valid text would name another file decoded.
    const FilePath inPath(QString::fromLocal8Bit(argv[2]), QByteArray(argv[2]));
    const FilePath outPath(QString::fromLocal8Bit(argv[3]), QByteArray(argv[3]));
    const QString suffix = QFileInfo(outPath.text()).suffix().toLower();
    if (suffix != QLatin1String("dot") && suffix != QLatin1String("svg") &&
        suffix != QLatin1String("png")) {
        writeError(QStringLiteral("glazewright-cli: graph writes .dot, .svg or .png, not \"%1\"")
                       .arg(outPath.text()));
        return Usage;
    }

    vxReportHandler handler;
    handler.kind = AllFields;
    handler.lowestLevel = 7;
    handler.highestLevel = 7;
    handler.allFields = &rememberError;
    vxAddReportHandler(handler);

    // A picture needs fonts and a paint engine, which a GUI application brings; drawn on the
    // offscreen platform it needs no display.
    std::unique_ptr<QCoreApplication> application;
    if (suffix == QLatin1String("dot")) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QApplication>(argc, argv);
    }

    QString error;
    const auto file = readFile(inPath, error);
    if (!file) {
        writeError(inPath.text() + QStringLiteral(": ") + error);
        return Unreadable;
    }
    ShaderGraph graph = ShaderGraph::extract(*file);
    if (suffix == QLatin1String("dot")) {
        return writeDot(graph, outPath);
    }
    GraphScene scene;
    scene.setGraph(std::move(graph));
    if (!exportScenePicture(scene, outPath, &error)) {
        writeError(outPath.text() + QStringLiteral(": ") + error);
        return Unreadable;
    }
    return Success;
}
