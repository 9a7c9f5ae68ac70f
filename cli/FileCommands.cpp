// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCommands.h"

#include "CliCommand.h"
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
        unreadable(outPath, error);
        return Unreadable;
    }
    return Success;
}

} // namespace

int describe(const FilePath &path, Ending ending)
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

int resave(const FilePath &inPath, const FilePath &outPath)
{
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(inPath, &error);
    if (!document) {
        return unreadable(inPath, error);
    }
    warnAboutTrailingBytes(inPath.text(), *document);
    // The document's save goes through a temporary file and a rename, so OUT is never
    // left half written.
    if (!document->save(outPath, &error)) {
        unreadable(outPath, error);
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
        unreadable(outPath, error);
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
        return unreadable(inPath, QString::fromStdString(material.error));
    }
    ShaderGraph shaderGraph = ShaderGraph::extract(*material.file);
    if (dot) {
        return writeDot(shaderGraph, outPath);
    }
    QString error;
    if (!picture(std::move(shaderGraph), outPath, &error)) {
        unreadable(outPath, error);
        return Unreadable;
    }
    return Success;
}

int rows(const FilePath &path, Ending ending)
{
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        return unreadable(path, error);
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
        result = unreadable(path, lastErrorText(exception));
    }
    std::fflush(stdout);
    if (ending == Ending::LeaveForExit) {
        // The process ends next; taking a big model apart would only cost time.
        (void)document.release();
    }
    return result;
}

// Their entries in the table of commands.
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define GLAZEWRIGHT_LEAK_CHECKED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLAZEWRIGHT_LEAK_CHECKED
#endif
#endif

// Taking a big tree of rows apart at the end would only cost time; the leak checker of the
// sanitizer builds would report what is left standing, so there it is taken apart as usual.
#ifdef GLAZEWRIGHT_LEAK_CHECKED
constexpr Ending RowsEnding = Ending::TakeApart;
#else
constexpr Ending RowsEnding = Ending::LeaveForExit;
#endif

int runOneFile(const CliCall &call)
{
    if (call.arguments().size() != 1) {
        return call.usage(call.command() + QStringLiteral(" takes one FILE"));
    }
    if (call.command() == QLatin1String("describe")) {
        return describe(call.files()[0], call.ending());
    }
    return rows(call.files()[0], call.ending() == Ending::TakeApart ? Ending::TakeApart : RowsEnding);
}

int runResave(const CliCall &call)
{
    if (call.arguments().size() != 2) {
        return call.usage(QStringLiteral("resave takes IN and OUT"));
    }
    return resave(call.files()[0], call.files()[1]);
}

const CliRegistration describeCommand(CliCommand{
    .name = QStringLiteral("describe"),
    .helpOrder = 10,
    .usages = {{"describe FILE",
                "Print the text description of the whole file (CR LF line\n"
                "ends). Exit 0, or 2 when the file cannot be read."}},
    .options = {},
    .batch = false,
    .ownProgram = false,
    .run = runOneFile,
});

const CliRegistration rowsCommand(CliCommand{
    .name = QStringLiteral("rows"),
    .helpOrder = 20,
    .usages = {{"rows FILE",
                "Print the property tree as the editor builds it: one row a\n"
                "line, two spaces per level, \"label = value\", \"(read-only)\"\n"
                "where the row cannot be edited. Exit 0, or 2."}},
    .options = {},
    .batch = false,
    .ownProgram = false,
    .run = runOneFile,
});

const CliRegistration resaveCommand(CliCommand{
    .name = QStringLiteral("resave"),
    .helpOrder = 40,
    .usages = {{"resave IN OUT",
                "Read IN and write it to OUT (replaced whole, never half\n"
                "written). Exit 0, or 2 when IN cannot be read or OUT cannot\n"
                "be written."}},
    .options = {},
    .batch = true,
    .ownProgram = false,
    .run = runResave,
});

} // namespace

} // namespace commands
