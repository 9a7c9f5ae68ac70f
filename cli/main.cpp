// glazewright-cli: reads, describes, checks and rewrites material files without a window.
#include "GraphCommand.h"
#include "MaterialDocument.h"
#include "vxFileStream.h"
#include "vxPropertyLinker.h"
#include "vxPropertyRowsText.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

void writeOut(const std::string &bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void writeError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

QString lastErrorText(const std::exception &exception)
{
    const std::string &message = vxLastErrorMessage();
    return QString::fromLatin1(message.empty() ? exception.what() : message);
}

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

// The offset of the first byte where `written` and the file at `path` differ, or -1 when
// they are equal. The file is read in pieces, never whole.
qint64 firstDifference(const QString &path, const std::string &written, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return 0;
    }
    constexpr qint64 PieceSize = 1 << 16;
    QByteArray piece(PieceSize, Qt::Uninitialized);
    qint64 offset = 0;
    const auto writtenSize = static_cast<qint64>(written.size());
    for (;;) {
        const qint64 count = file.read(piece.data(), PieceSize);
        if (count < 0) {
            *error = file.errorString();
            return 0;
        }
        if (count == 0) {
            return offset == writtenSize ? -1 : offset;
        }
        const qint64 comparable = std::min(count, writtenSize - offset);
        for (qint64 index = 0; index < comparable; ++index) {
            if (piece[index] != written[static_cast<std::size_t>(offset + index)]) {
                return offset + index;
            }
        }
        if (comparable < count) {
            return writtenSize;
        }
        offset += count;
    }
}

int unreadable(const QString &path, const QString &message)
{
    writeError(path + QStringLiteral(": ") + message);
    return Unreadable;
}

int describeCommand(const QString &path)
{
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        return unreadable(path, error);
    }
    vxClearLastErrorMessage();
    try {
        vxOutFileStream stream;
        stream.openMemory("description", StreamBufferSize);
        document->file().describe(stream, std::string());
        writeOut(stream.memoryBytes());
    } catch (const std::exception &exception) {
        return unreadable(path, lastErrorText(exception));
    }
    return Success;
}

int rowsCommand(const QString &path)
{
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        return unreadable(path, error);
    }
    vxPropertyLinker *previous = currentLinker;
    int result = Success;
    {
        vxPropertyLinker linker;
        setCurrentLinker(&linker);
        vxClearLastErrorMessage();
        try {
            document->file().assignMemberProperties();
            const QByteArray text = rowsText(linker.topLevelProperties());
            std::fwrite(text.constData(), 1, text.size(), stdout);
        } catch (const std::exception &exception) {
            result = unreadable(path, lastErrorText(exception));
        }
        setCurrentLinker(previous);
    }
    return result;
}

int checkCommand(const QStringList &paths)
{
    bool someDiffer = false;
    bool someUnreadable = false;
    for (const QString &path : paths) {
        QString error;
        std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
        std::string written;
        if (document && !document->writeToMemory(written, &error)) {
            document.reset();
        }
        qint64 difference = -1;
        if (document) {
            difference = firstDifference(path, written, &error);
            if (!error.isEmpty()) {
                document.reset();
            }
        }
        QString line = path + QStringLiteral(": ");
        if (!document) {
            someUnreadable = true;
            line += QStringLiteral("unreadable: ") + error;
        } else if (difference < 0) {
            line += QStringLiteral("identical");
        } else {
            someDiffer = true;
            line += QStringLiteral("differs at byte %1").arg(difference);
        }
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
        if (document) {
            std::fflush(stdout);
            warnAboutTrailingBytes(path, *document);
        }
    }
    std::fflush(stdout);
    if (someUnreadable) {
        return Unreadable;
    }
    return someDiffer ? SomeDiffer : Success;
}

int resaveCommand(const QString &inPath, const QString &outPath)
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

int usageError(const QCommandLineParser &parser, const QString &message)
{
    writeError(QStringLiteral("glazewright-cli: ") + message);
    writeError(parser.helpText());
    return Usage;
}

} // namespace

int main(int argc, char **argv)
{
    // Pictures need their own (GUI) application object, so this command starts first.
    if (argc >= 2 && std::string(argv[1]) == "graph") {
        return runGraphCommand(argc, argv);
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glazewright-cli"));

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
