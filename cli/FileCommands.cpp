// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCommands.h"

#include "CommandErrors.h"
#include "GraphDot.h"
#include "MaterialDocument.h"
#include "MaterialFiles.h"
#include "ShaderGraph.h"
#include "vxFileStream.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace commands {

namespace {

constexpr std::uint32_t StreamBufferSize = 200000;

// Bytes after the material are not part of it and are not written back: say so.
void warnAboutTrailingBytes(const QString &path, const MaterialDocument &document)
{
    if (document.trailingBytes() != 0) {
        writeError(QStringLiteral("%1: warning: %2 bytes after the end of the material are not "
                                  "part of it and are not written")
                       .arg(path)
                       .arg(document.trailingBytes()));
    }
}

int writeDot(const ShaderGraph &graph, const QString &outPath)
{
    const std::string text = graphToDot(graph);
    QSaveFile output(outPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        output.write(text.data(), qint64(text.size())) != qint64(text.size()) || !output.commit()) {
        writeError(outPath + QStringLiteral(": ") + output.errorString());
        return Unreadable;
    }
    return Success;
}

} // namespace

void writeError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

QString lastErrorText(const std::exception &exception)
{
    const std::string &message = vxLastErrorMessage();
    return QString::fromLatin1(message.empty() ? exception.what() : message);
}

int unreadable(const QString &path, const QString &message)
{
    writeError(path + QStringLiteral(": ") + message);
    return Unreadable;
}

int describe(const QString &path, Ending ending)
{
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        return unreadable(path, error);
    }
    vxClearLastErrorMessage();
    try {
        // The text goes out as it is made, a buffer at a time: a big file's description
        // is never held whole.
        std::fflush(stdout);
        vxOutFileStream stream;
        stream.openDescriptor("standard output", STDOUT_FILENO, StreamBufferSize);
        document->file().describe(stream, std::string());
        stream.close();
    } catch (const std::exception &exception) {
        return unreadable(path, lastErrorText(exception));
    }
    if (ending == Ending::LeaveForExit) {
        // Still held here at exit, it is no leak to the leak checker either.
        [[maybe_unused]] static MaterialDocument *volatile keptUntilExit = nullptr;
        keptUntilExit = document.release();
    }
    return Success;
}

int resave(const QString &inPath, const QString &outPath)
{
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(inPath, &error);
    if (!document) {
        return unreadable(inPath, error);
    }
    warnAboutTrailingBytes(inPath, *document);
    // The document's save goes through a temporary file and a rename, so OUT is never
    // left half written.
    if (!document->save(outPath, &error)) {
        writeError(outPath + QStringLiteral(": ") + error);
        return Unreadable;
    }
    return Success;
}

bool isGraphOutput(const QString &outPath)
{
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    return suffix == QLatin1String("dot") || suffix == QLatin1String("svg") ||
           suffix == QLatin1String("png");
}

int graph(const QString &inPath, const QString &outPath, const GraphPictureWriter &picture)
{
    const bool dot = QFileInfo(outPath).suffix().toLower() == QLatin1String("dot");
    if (!isGraphOutput(outPath) || (!dot && !picture)) {
        writeError(QStringLiteral("glazewright-cli: graph writes .dot, .svg or .png, not \"%1\"")
                       .arg(outPath));
        return Usage;
    }
    const exchange::LoadedMaterial material = exchange::loadMaterial(inPath);
    if (!material.file) {
        return unreadable(inPath, QString::fromStdString(material.error));
    }
    ShaderGraph shaderGraph = ShaderGraph::extract(*material.file);
    if (dot) {
        return writeDot(shaderGraph, outPath);
    }
    QString error;
    if (!picture(std::move(shaderGraph), outPath, &error)) {
        writeError(outPath + QStringLiteral(": ") + error);
        return Unreadable;
    }
    return Success;
}

} // namespace commands
