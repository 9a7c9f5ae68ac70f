// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCommands.h"

#include "CommandErrors.h"
#include "GraphDot.h"
#include "MaterialDocument.h"
#include "TemplateLibrary.h"
#include "ExchangeCommands.h"
#include "MaterialFiles.h"
#include "RowsText.h"
#include "SafeFileWriter.h"
#include "ShaderGraph.h"
#include "vxFileStream.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QFileInfo>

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

int describe(const FilePath &path, Ending ending)
{
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        return unreadable(path.text(), error);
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
        return unreadable(path.text(), lastErrorText(exception));
    }
    if (ending == Ending::LeaveForExit) {
        // Still held here at exit, it is no leak to the leak checker either.
        [[maybe_unused]] static MaterialDocument *volatile keptUntilExit = nullptr;
        keptUntilExit = document.release();
    }
    return Success;
}

int resave(const FilePath &inPath, const FilePath &outPath)
{
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(inPath, &error);
    if (!document) {
        return unreadable(inPath.text(), error);
    }
    warnAboutTrailingBytes(inPath.text(), *document);
    // The document's save goes through a temporary file and a rename, so OUT is never
    // left half written.
    if (!document->save(outPath, &error)) {
        writeError(outPath.text() + QStringLiteral(": ") + error);
        return Unreadable;
    }
    return Success;
}

int newMaterial(const QString &kind, const FilePath &outPath)
{
    QString error;
    const std::unique_ptr<MaterialDocument> document = TemplateLibrary().newMaterial(kind, &error);
    if (!document) {
        writeError(QStringLiteral("glazewright-cli: ") + error);
        return TemplateLibrary::shaderKinds().contains(kind) ? Unreadable : Usage;
    }
    if (!document->save(outPath, &error)) {
        writeError(outPath.text() + QStringLiteral(": ") + error);
        return Unreadable;
    }
    return Success;
}

int listMaterialKinds()
{
    for (const QString &kind : TemplateLibrary::shaderKinds()) {
        std::printf("%s\n", kind.toUtf8().constData());
    }
    return Success;
}

bool isGraphOutput(const QString &outPath)
{
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    return suffix == QLatin1String("dot") || suffix == QLatin1String("svg") ||
           suffix == QLatin1String("png");
}

int graph(const FilePath &inPath, const FilePath &outPath, const GraphPictureWriter &picture)
{
    const bool dot = QFileInfo(outPath.text()).suffix().toLower() == QLatin1String("dot");
    if (!isGraphOutput(outPath.text()) || (!dot && !picture)) {
        writeError(QStringLiteral("glazewright-cli: graph writes .dot, .svg or .png, not \"%1\"")
                       .arg(outPath.text()));
        return Usage;
    }
    const exchange::LoadedMaterial material = loadMaterialFile(inPath);
    if (!material.file) {
        return unreadable(inPath.text(), QString::fromStdString(material.error));
    }
    ShaderGraph shaderGraph = ShaderGraph::extract(*material.file);
    if (dot) {
        return writeDot(shaderGraph, outPath);
    }
    QString error;
    if (!picture(std::move(shaderGraph), outPath, &error)) {
        writeError(outPath.text() + QStringLiteral(": ") + error);
        return Unreadable;
    }
    return Success;
}

int rows(const FilePath &path, Ending ending)
{
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        return unreadable(path.text(), error);
    }
    vxClearLastErrorMessage();
    int result = Success;
    // Written as the rows are made, in pieces: the text of a big file is many times its size.
    exchange::RowsTextWriter text([](const char *data, std::size_t size) {
        return std::fwrite(data, 1, size, stdout) == size;
    });
    try {
        document->file().assignMemberProperties(&text);
        text.finish();
    } catch (const std::exception &exception) {
        text.finish();
        result = unreadable(path.text(), lastErrorText(exception));
    }
    std::fflush(stdout);
    if (ending == Ending::LeaveForExit) {
        // The process ends next; taking a big model apart would only cost time.
        (void)document.release();
    }
    return result;
}

} // namespace commands
