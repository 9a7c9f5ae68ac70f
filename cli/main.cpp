// glazewright-cli: reads, describes, checks and rewrites material files without a window.
#include "vxFileStream.h"
#include "vxReport.h"
#ifdef GLAZEWRIGHT_CLI_GRAPH
#include "GraphCommand.h"
#endif
#include "xmatFile.h"

#ifdef GLAZEWRIGHT_CLI_ROWS
#include "vxPropertyLinker.h"
#include "vxPropertyRowsText.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

enum ExitCode {
    Success = 0,
    SomeDiffer = 1,
    Unreadable = 2,
    Usage = 64,
};

constexpr std::uint32_t StreamBufferSize = 200000;

const char *const HelpText =
    "Commands:\n"
    "  describe FILE       Print the text description of the whole file (CR LF line\n"
    "                      ends). Exit 0, or 2 when the file cannot be read.\n"
    "  rows FILE           Print the property tree as the editor builds it: one row a\n"
    "                      line, two spaces per level, \"label = value\", \"(read-only)\"\n"
    "                      where the row cannot be edited. Exit 0, or 2.\n"
    "  check FILE...       Read each file, write it back in memory and compare: prints\n"
    "                      \"FILE: identical\", \"FILE: differs at byte N\" or\n"
    "                      \"FILE: unreadable: MESSAGE\". Exit 0 when all are identical,\n"
    "                      1 when some differ, 2 when some cannot be read.\n"
    "  resave IN OUT       Read IN and write it to OUT (replaced whole, never half\n"
    "                      written). Exit 0, or 2 when IN cannot be read or OUT cannot\n"
    "                      be written.\n"
    "  graph FILE OUT      Write the shader graph of FILE to OUT: .dot (Graphviz text),\n"
    "                      .svg or .png (drawn without a display). Exit 0, or 2.\n"
    "\n"
    "Wrong commands or arguments exit with 64.";

// The message of the last error report; the report that aborts a read is the last one.
std::string lastErrorMessage;

void rememberError(std::uint32_t, std::uint32_t, const std::string &, const std::string &,
                   const std::string &message)
{
    lastErrorMessage = message;
}

void writeOut(const std::string &bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void writeError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

struct Document
{
    std::unique_ptr<vxDummyClass::xmatFile> file;
    std::string bytes;
    std::string error;
};

Document readDocument(const QString &path)
{
    Document document;
    QFile input(path);
    if (QFileInfo(path).isDir() || !input.open(QIODevice::ReadOnly)) {
        document.error = "Unable to open \"" + path.toStdString() + "\".";
        return document;
    }
    const QByteArray bytes = input.readAll();
    document.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    lastErrorMessage.clear();
    try {
        vxInFileStream stream;
        if (!stream.openMemory(path.toStdString(), document.bytes, StreamBufferSize)) {
            document.error = "Unable to open \"" + path.toStdString() + "\".";
            return document;
        }
        auto file = std::make_unique<vxDummyClass::xmatFile>();
        file->read(stream);
        document.file = std::move(file);
    } catch (const std::exception &exception) {
        document.error = lastErrorMessage.empty() ? exception.what() : lastErrorMessage;
    }
    return document;
}

// The bytes `write` produces, or the error that stopped it.
bool writeToMemory(vxDummyClass::xmatFile &file, std::string &bytes, std::string &error)
{
    lastErrorMessage.clear();
    try {
        vxOutFileStream stream;
        stream.openMemory("memory", StreamBufferSize);
        file.write(stream);
        bytes = stream.memoryBytes();
        return true;
    } catch (const std::exception &exception) {
        error = lastErrorMessage.empty() ? exception.what() : lastErrorMessage;
        return false;
    }
}

int unreadable(const QString &path, const std::string &message)
{
    writeError(path + ": " + QString::fromStdString(message));
    return Unreadable;
}

int describeCommand(const QString &path)
{
    Document document = readDocument(path);
    if (!document.file) {
        return unreadable(path, document.error);
    }
    try {
        vxOutFileStream stream;
        stream.openMemory("description", StreamBufferSize);
        document.file->describe(stream, std::string());
        writeOut(stream.memoryBytes());
    } catch (const std::exception &exception) {
        return unreadable(path, lastErrorMessage.empty() ? exception.what() : lastErrorMessage);
    }
    return Success;
}

int rowsCommand(const QString &path)
{
#ifdef GLAZEWRIGHT_CLI_ROWS
    Document document = readDocument(path);
    if (!document.file) {
        return unreadable(path, document.error);
    }
    vxPropertyLinker *previous = currentLinker;
    int result = Success;
    {
        vxPropertyLinker linker;
        setCurrentLinker(&linker);
        try {
            document.file->assignMemberProperties();
            const QByteArray text = rowsText(linker.topLevelProperties());
            std::fwrite(text.constData(), 1, text.size(), stdout);
        } catch (const std::exception &exception) {
            result =
                unreadable(path, lastErrorMessage.empty() ? exception.what() : lastErrorMessage);
        }
        setCurrentLinker(previous);
    }
    return result;
#else
    writeError(QStringLiteral("glazewright-cli: this build has no property rows"));
    (void)path;
    return Unreadable;
#endif
}

int checkCommand(const QStringList &paths)
{
    bool someDiffer = false;
    bool someUnreadable = false;
    for (const QString &path : paths) {
        Document document = readDocument(path);
        std::string written;
        std::string error = document.error;
        if (document.file && !writeToMemory(*document.file, written, error)) {
            document.file.reset();
        }
        QString line = path + QStringLiteral(": ");
        if (!document.file) {
            someUnreadable = true;
            line += QStringLiteral("unreadable: ") + QString::fromStdString(error);
        } else if (written == document.bytes) {
            line += QStringLiteral("identical");
        } else {
            someDiffer = true;
            const std::size_t common = std::min(written.size(), document.bytes.size());
            std::size_t offset = 0;
            while (offset < common && written[offset] == document.bytes[offset]) {
                ++offset;
            }
            line += QStringLiteral("differs at byte %1").arg(offset);
        }
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    }
    std::fflush(stdout);
    if (someUnreadable) {
        return Unreadable;
    }
    return someDiffer ? SomeDiffer : Success;
}

int resaveCommand(const QString &inPath, const QString &outPath)
{
    Document document = readDocument(inPath);
    if (!document.file) {
        return unreadable(inPath, document.error);
    }
    std::string written;
    std::string error;
    if (!writeToMemory(*document.file, written, error)) {
        return unreadable(inPath, error);
    }
    // Through a temporary file and a rename, so OUT is never left half written.
    QSaveFile output(outPath);
    if (!output.open(QIODevice::WriteOnly) ||
        output.write(written.data(), static_cast<qint64>(written.size())) !=
            static_cast<qint64>(written.size()) ||
        !output.commit()) {
        writeError(outPath + QStringLiteral(": ") + output.errorString());
        return Unreadable;
    }
    return Success;
}

int usageError(const QCommandLineParser &parser, const QString &message)
{
    writeError(QStringLiteral("glazewright-cli: ") + message);
    writeError(parser.helpText());
    return Usage;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef GLAZEWRIGHT_CLI_GRAPH
    // Pictures need their own (GUI) application object, so this command starts first.
    if (argc >= 2 && std::string(argv[1]) == "graph") {
        return runGraphCommand(argc, argv);
    }
#endif
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glazewright-cli"));

    vxReportHandler handler;
    handler.kind = AllFields;
    handler.lowestLevel = 7;
    handler.highestLevel = 7;
    handler.allFields = &rememberError;
    vxAddReportHandler(handler);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Reads, describes, checks and rewrites Kelmora material files (._xmat).\n\n") +
        QString::fromLatin1(HelpText));
    const QCommandLineOption helpOption = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("describe, rows, check or resave"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The command's files."),
                                 QStringLiteral("FILE..."));
    if (!parser.parse(QCoreApplication::arguments())) {
        return usageError(parser, parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        const QByteArray help = parser.helpText().toLocal8Bit();
        std::fwrite(help.constData(), 1, help.size(), stdout);
        return Success;
    }
    QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        return usageError(parser, QStringLiteral("no command given"));
    }
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("describe") || command == QLatin1String("rows")) {
        if (arguments.size() != 1) {
            return usageError(parser, command + QStringLiteral(" takes one FILE"));
        }
        return command == QLatin1String("describe") ? describeCommand(arguments[0])
                                                    : rowsCommand(arguments[0]);
    }
    if (command == QLatin1String("check")) {
        if (arguments.isEmpty()) {
            return usageError(parser, QStringLiteral("check takes one or more FILEs"));
        }
        return checkCommand(arguments);
    }
    if (command == QLatin1String("resave")) {
        if (arguments.size() != 2) {
            return usageError(parser, QStringLiteral("resave takes IN and OUT"));
        }
        return resaveCommand(arguments[0], arguments[1]);
    }
    return usageError(parser, QStringLiteral("unknown command: ") + command);
}
