// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeCommands.h"

#include "CliCommand.h"
#include "BatchRunner.h"
#include "CommandErrors.h"
#include "MaterialDocument.h"
#include "MaterialFiles.h"
#include "MaterialJson.h"
#include "MaterialRows.h"
#include "RowEdits.h"
#include "RowQuery.h"
#include "SafeFileWriter.h"

#include "xmatFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace commands {

namespace {

// The exit codes of CommandErrors.h, by what they mean here.
constexpr int Differ = SomeDiffer;
// Failed serves for every file that cannot be read, parsed or written.
constexpr int Failed = Unreadable;

void printOut(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void printError(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

std::string local(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// What the path names, by the bytes the system knows it by: 'f' a file (or a link to one),
// 'd' a folder, 0 nothing or something else.
char kindOf(const FilePath &path)
{
    // stat() follows links, so a link to a file counts as 'f'. The name is passed by its bytes.
    struct stat info;
    if (::stat(path.native().constData(), &info) != 0) {
        return 0;
    }
    return S_ISREG(info.st_mode) ? 'f' : S_ISDIR(info.st_mode) ? 'd' : 0;
}

// A name that is no valid text would reach another file through QFile: it is read by its
// bytes.
exchange::LoadedMaterial loadFile(const FilePath &path)
{
    // A name known only as text is loaded through that text. Otherwise the bytes are read by the
    // native name and parsed with the text as the file's name.
    if (!path.hasNativeName()) {
        return exchange::loadMaterial(path.text());
    }
    std::string bytes;
    QString error;
    if (!readFileBytes(path, bytes, error)) {
        exchange::LoadedMaterial material;
        material.error = "Unable to open \"" + local(path.text()) + "\".";
        return material;
    }
    return exchange::loadMaterialBytes(path.text(), std::move(bytes));
}

// The bytes `write` gives now, or the reason it cannot; the one save of a batch edit.
bool saveMaterial(vxDummyClass::xmatFile &file, const FilePath &path, std::string &error)
{
    // The whole material is turned into bytes first, so a serialisation error leaves the file
    // untouched. Only then is it replaced.
    std::string bytes;
    if (!exchange::materialBytes(file, bytes, error)) {
        return false;
    }
    QString reason;
    if (!SafeFileWriter::replace(path, bytes, &reason)) {
        error = local(reason);
        return false;
    }
    return true;
}

// Opening, writing to memory or reading back may fail; each clears `document`, and the file
// reports "unreadable" with the reason. category stays -1, so the summary counts the file by its
// exit code: 0, 1 or 2.
batch::FileResult checkOne(const FilePath &path)
{
    batch::FileResult result;
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    std::string written;
    if (document && !document->writeToMemory(written, &error)) {
        document.reset();
    }
    qint64 difference = -1;
    if (document) {
        // firstDifference() returns 0 both for a difference at byte 0 and for a read failure, so
        // only `error` tells them apart.
        difference = firstDifference(path, written, &error);
        if (!error.isEmpty()) {
            document.reset();
        }
    }
    QString line = path.text() + QStringLiteral(": ");
    if (!document) {
        result.exitCode = Failed;
        line += QStringLiteral("unreadable: ") + error;
    } else if (difference < 0) {
        line += QStringLiteral("identical");
    } else {
        result.exitCode = Differ;
        line += QStringLiteral("differs at byte %1").arg(difference);
    }
    // The result line is UTF-8, while warnings and errors use the locale's encoding.
    result.out = line.toUtf8().toStdString() + "\n";
    // Bytes after the material are not part of it and are not written back: say so.
    if (document && document->trailingBytes() != 0) {
        result.err = local(QStringLiteral("%1: warning: %2 bytes after the end of the material "
                                          "are not part of it and are not written")
                               .arg(path.text())
                               .arg(document->trailingBytes())) +
                     "\n";
    }
    return result;
}

// The JSON of a file, or false and the message.
bool jsonOf(const FilePath &path, std::string &json, std::string &error)
{
    // Goes through loadFile(), so names that are not valid text are read by their bytes.
    exchange::LoadedMaterial material = loadFile(path);
    if (!material.file) {
        error = material.error;
        return false;
    }
    try {
        json = exchange::materialToJson(*material.file);
    } catch (const std::exception &exception) {
        error = exception.what();
        return false;
    }
    return true;
}

batch::FileResult exportOne(const FilePath &path, const FilePath &outPath)
{
    // A file that fails gets an error only. `out` is filled only when the JSON was written.
    batch::FileResult result;
    std::string json;
    std::string error;
    QString writeError;
    // Exports are derived files, written by the thousand: not synced, as a rerun makes
    // again what a power cut loses.
    if (!jsonOf(path, json, error)) {
        result.exitCode = Failed;
        result.err = fileError(path, error);
    } else if (!SafeFileWriter::replace(outPath, json, &writeError, false)) {
        result.exitCode = Failed;
        result.err = fileError(outPath, writeError);
    } else {
        result.out = local(path.text()) + ": exported to " + local(outPath.text()) + "\n";
    }
    return result;
}

// `path` and `value` are the two sides of the first '=' in a PATH=VALUE argument; `query` is set
// only when the path contains '*'.
struct Assignment
{
    std::string path;
    std::string value;
    std::optional<workspace::RowQuery> query; // when the path holds a wildcard
};

batch::FileResult setOne(const FilePath &path, const std::vector<Assignment> &assignments,
                         const BatchOptions &options)
{
    batch::FileResult result;
    const std::string name = local(path.text());
    QString openError;
    // Failing to open ends the file at once with exit 2; nothing is written.
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &openError);
    if (!document) {
        result.exitCode = Failed;
        result.err = fileError(path, openError);
        return result;
    }
    try {
        exchange::MaterialRows rows(document->file());
        // Every value is checked before any is stored, so a bad one changes nothing. A path
        // with a wildcard sets every row it selects.
        std::vector<std::pair<int, exchange::RowValue>> changes;
        for (const Assignment &assignment : assignments) {
            std::string reason;
            std::vector<int> selected;
            // A query error fails the whole file. A wildcard that selects no rows adds no changes
            // and is not an error, so the file ends up "unchanged".
            if (assignment.query) {
                selected = assignment.query->match(rows, document->file(), reason);
                if (!reason.empty()) {
                    result.exitCode = Failed;
                    result.err = name + ": " + reason + "\n";
                    return result;
                }
            } else {
                selected.push_back(rows.find(assignment.path, reason));
            }
            for (const int row : selected) {
                exchange::RowValue value;
                // find() returns -1 with a reason for a path that names no row. Either that or a
                // value that does not parse fails the file before anything is stored.
                if (row < 0 || !rows.parseValue(row, assignment.value, value, reason)) {
                    result.exitCode = Failed;
                    result.err = name + ": " + (row < 0 ? assignment.path : rows.path(row)) + ": " +
                                 reason + "\n";
                    return result;
                }
                changes.emplace_back(row, value);
            }
        }
        std::string report;
        // All stores form one undoable "Set" step of the document.
        document->beginMacro(QStringLiteral("Set"));
        for (const auto &[row, value] : changes) {
            // Values equal to the current one are skipped, so they are neither reported nor
            // counted in `items`.
            if (!rows.differs(row, value)) {
                continue;
            }
            const std::string before = rows.valueText(row);
            workspace::storeRowValue(*document, rows.rows()[static_cast<std::size_t>(row)], value);
            report +=
                name + ": " + rows.path(row) + ": " + before + " -> " + rows.valueText(row) + "\n";
            ++result.items;
        }
        document->endMacro();
        // Category 0 ("changed") when at least one value changed, 1 ("unchanged") otherwise. A
        // failure leaves the category set but has exit code 2.
        result.category = result.items != 0 ? 0 : 1;
        result.out = report.empty() ? name + ": unchanged\n" : report;
        const FilePath target = options.output.isEmpty() ? path : options.output;
        QString error;
        // A dry run changes the document in memory and reports the changes, but saves nothing. An
        // unchanged document is still saved when -o names another file.
        if (!options.dryRun && (document->isModified() || target != path) &&
            !document->save(target, &error)) {
            result.exitCode = Failed;
            result.err = fileError(target, error);
        }
    } catch (const std::exception &exception) {
        result.exitCode = Failed;
        result.err = name + ": " + exception.what() + "\n";
    }
    return result;
}

} // namespace

qint64 firstDifference(const FilePath &path, const std::string &written, QString *error)
{
    QFile file;
    // Opened by its bytes with close-on-exec. QFile then takes the descriptor and closes it
    // itself.
    const int descriptor = ::open(path.native().constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = descriptor < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return 0;
    }
    // Pieces of 1 << 16 = 65536 bytes.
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
            // Returns -1 when the file ended exactly where `written` ends. A file of 90 bytes
            // against 100 written returns 90, its own length.
            return offset == writtenSize ? -1 : offset;
        }
        const qint64 comparable = std::min(count, writtenSize - offset);
        for (qint64 index = 0; index < comparable; ++index) {
            if (piece[index] != written[static_cast<std::size_t>(offset + index)]) {
                return offset + index;
            }
        }
        // The file goes on past the written bytes. For 100 bytes on disk against 90 identical
        // written bytes, the result is 90.
        if (comparable < count) {
            return writtenSize;
        }
        offset += count;
    }
}

int check(const QList<FilePath> &targets, const BatchOptions &options)
{
    bool hadFolder = false;
    // A summary is printed for a folder or several files, but not for a single file named
    // directly.
    const QList<FilePath> files = batch::expandTargets(targets, &hadFolder);
    return batch::runBatch(files, options.jobs, checkOne, QStringLiteral("check"),
                           {{"identical", "differ", "unreadable"}}, hadFolder || files.size() > 1);
}

int exportJson(const QList<FilePath> &arguments, const BatchOptions &options)
{
    // One file, to standard output or to OUT.json.
    const bool single =
        arguments.size() == 1 || (arguments.size() == 2 && kindOf(arguments[0]) == 'f' &&
                                  arguments[1].text().endsWith(QLatin1String(".json")));
    // Single: one argument, or a regular file followed by a name ending in ".json". For example,
    // "export a._xmat" prints to standard output, "export a._xmat b.json" writes b.json, and
    // "export a._xmat b._xmat" exports each file beside itself. A lone folder goes to the batch.
    if (single && kindOf(arguments[0]) != 'd') {
        const FilePath out = arguments.size() == 2 ? arguments[1] : options.output;
        if (out.isEmpty()) {
            std::string json;
            std::string error;
            if (!jsonOf(arguments[0], json, error)) {
                unreadable(arguments[0], error);
                return Failed;
            }
            printOut(json);
            return Success;
        }
        const batch::FileResult result = exportOne(arguments[0], out);
        if (!result.err.empty()) {
            std::fwrite(result.err.data(), 1, result.err.size(), stderr);
        }
        return result.exitCode;
    }
    // Several outputs cannot share one -o, so it is refused with exit 64.
    if (!options.output.isEmpty()) {
        printError("glazewright-cli: export of several files writes each beside its file; "
                   "-o names one output file");
        return Usage;
    }
    bool hadFolder = false;
    const QList<FilePath> files = batch::expandTargets(arguments, &hadFolder);
    // Always prints a summary. No job returns 1, so that count is left out.
    return batch::runBatch(
        files, options.jobs,
        [](const FilePath &file) {
            // Each file gets its own name plus ".json", for example "a._xmat" becomes
            // "a._xmat.json".
            return exportOne(file, file.withSuffix(QStringLiteral(".json")));
        },
        QStringLiteral("export"), {{"exported", nullptr, "failed (unreadable or not written)"}},
        true);
}

namespace {

batch::FileResult importOne(const FilePath &inPath, const FilePath &outPath)
{
    batch::FileResult result;
    // Starting from Failed makes every early return an error. Only a completed save sets Success.
    // `out` is left for the caller.
    result.exitCode = Failed;
    std::string text;
    const std::string inName = local(inPath.text());
    if (inPath.hasNativeName()) {
        QString error;
        if (!readFileBytes(inPath, text, error)) {
            result.err = fileError(inPath, "Unable to open \"" + inName + "\".");
            return result;
        }
    } else {
        QFile input(inPath.text());
        // The isFile() check refuses folders and other non-files before the read.
        if (!QFileInfo(inPath.text()).isFile() || !input.open(QIODevice::ReadOnly)) {
            result.err = fileError(inPath, "Unable to open \"" + inName + "\".");
            return result;
        }
        text = input.readAll().toStdString();
    }
    std::unique_ptr<vxDummyClass::xmatFile> file;
    try {
        file = exchange::materialFromJson(text);
    } catch (const exchange::JsonError &error) {
        // A JSON error names the JSON path inside the document and the reason. Nothing is written
        // then.
        result.err = inName + ": " + error.path() + ": " + error.reason() + "\n";
        return result;
    }
    std::string error;
    if (!saveMaterial(*file, outPath, error)) {
        result.err = fileError(outPath, error);
        return result;
    }
    result.exitCode = Success;
    return result;
}

} // namespace

int importJson(const FilePath &inPath, const FilePath &outPath)
{
    const batch::FileResult result = importOne(inPath, outPath);
    // An empty `err` writes nothing.
    std::fwrite(result.err.data(), 1, result.err.size(), stderr);
    return result.exitCode;
}

int importJsonFiles(const QList<FilePath> &targets, const BatchOptions &options)
{
    bool hadFolder = false;
    // In folders only "*._xmat.json" is taken; files named directly may be any ".json".
    const QList<FilePath> files =
        batch::expandTargets(targets, &hadFolder, QStringLiteral("*._xmat.json"));
    return batch::runBatch(
        files, options.jobs,
        [](const FilePath &file) {
            const QString suffix = QStringLiteral(".json");
            // The name must end in ".json" both as text and as bytes, so that withoutSuffix()
            // strips the same five characters from both. "a._xmat.json" becomes "a._xmat".
            if (!file.text().endsWith(suffix) || !file.native().endsWith(".json")) {
                batch::FileResult result;
                result.exitCode = Failed;
                result.err = local(file.text()) + ": not a .json file\n";
                return result;
            }
            const FilePath out = file.withoutSuffix(suffix);
            batch::FileResult result = importOne(file, out);
            if (result.exitCode == Success) {
                result.out = local(file.text()) + ": imported to " + local(out.text()) + "\n";
            }
            return result;
        },
        QStringLiteral("import"),
        {{"imported", nullptr, "failed (unreadable JSON or not written)"}}, true);
}

exchange::LoadedMaterial loadMaterialFile(const FilePath &path)
{
    return loadFile(path);
}

int get(const FilePath &file, const QStringList &paths, bool display)
{
    const QString path = file.text();
    // A wildcard path that cannot match is refused before the file is read.
    for (const QString &rowPath : paths) {
        // The first pass only checks wildcard paths, so a bad pattern exits with 64 before any
        // file is opened.
        std::string reason;
        if (rowPath.contains(QLatin1Char('*')) &&
            !workspace::RowQuery::parse(workspace::QueryText::ofPath(rowPath.toStdString()),
                                        reason)) {
            printError(rowPath.toStdString() + ": " + reason);
            return Usage;
        }
    }
    exchange::LoadedMaterial material = loadFile(file);
    if (!material.file) {
        printError(local(path) + ": " + material.error);
        return Failed;
    }
    try {
        exchange::MaterialRows rows(*material.file);
        // Output collects here and is printed only when every path succeeds. One failing path
        // prints nothing of the earlier ones and exits 2.
        std::string out;
        for (const QString &rowPath : paths) {
            std::string reason;
            if (rowPath.contains(QLatin1Char('*'))) {
                // A wildcard may select many rows: each is printed with its path.
                const std::optional<workspace::RowQuery> query = workspace::RowQuery::parse(
                    workspace::QueryText::ofPath(rowPath.toStdString()), reason);
                if (!query) {
                    printError(rowPath.toStdString() + ": " + reason);
                    return Usage;
                }
                const std::vector<int> found = query->match(rows, *material.file, reason);
                if (!reason.empty()) {
                    printError(local(path) + ": " + reason);
                    return Failed;
                }
                if (found.empty()) {
                    printError(local(path) + ": " + rowPath.toStdString() + ": no row matches");
                    return Failed;
                }
                // Each row a wildcard selects is printed as "PATH: VALUE". A plain path prints
                // only the value.
                for (const int row : found) {
                    out += rows.path(row) + ": " +
                           (display ? rows.displayText(row) : rows.valueText(row)) + "\n";
                }
                continue;
            }
            const int row = rows.find(rowPath.toStdString(), reason);
            if (row < 0) {
                printError(local(path) + ": " + rowPath.toStdString() + ": " + reason);
                return Failed;
            }
            // A group has no value of its own and is refused.
            if (rows.rows()[static_cast<std::size_t>(row)].kind ==
                exchange::MaterialRow::Kind::Group) {
                printError(local(path) + ": " + rowPath.toStdString() +
                           ": is a group of rows, not a value");
                return Failed;
            }
            out += (display ? rows.displayText(row) : rows.valueText(row)) + "\n";
        }
        printOut(out);
    } catch (const std::exception &exception) {
        printError(local(path) + ": " + exception.what());
        return Failed;
    }
    return Success;
}

int set(const QList<FilePath> &arguments, const BatchOptions &options)
{
    QList<FilePath> targets;
    std::vector<Assignment> assignments;
    // The first argument is always a file. Any later argument with '=' after its first character
    // that does not name an existing path is an assignment. For example, "Data/BlendMode=2" sets
    // "Data/BlendMode" to "2", and an existing "x=y._xmat" stays a file. The split is at the first
    // '=', so a value may contain '='.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i].text();
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        struct stat info;
        if (i == 0 || equals <= 0 || ::stat(arguments[i].native().constData(), &info) == 0) {
            targets.append(arguments[i]);
        } else {
            Assignment assignment{argument.left(equals).toStdString(),
                                  argument.mid(equals + 1).toStdString(), std::nullopt};
            if (assignment.path.find('*') != std::string::npos) {
                std::string reason;
                assignment.query = workspace::RowQuery::parse(
                    workspace::QueryText::ofPath(assignment.path), reason);
                // A wildcard that cannot parse stops the whole command with exit 64 before any
                // file is read.
                if (!assignment.query) {
                    printError("glazewright-cli: " + assignment.path + ": " + reason);
                    return Usage;
                }
            }
            assignments.push_back(std::move(assignment));
        }
    }
    if (assignments.empty()) {
        printError("glazewright-cli: set takes FILE... and PATH=VALUE...");
        return Usage;
    }
    bool hadFolder = false;
    const QList<FilePath> files = batch::expandTargets(targets, &hadFolder);
    // -o takes exactly one file named directly; a folder is refused even if it holds one file.
    if (!options.output.isEmpty() && (hadFolder || files.size() != 1)) {
        printError("glazewright-cli: -o OUT takes one FILE");
        return Usage;
    }
    // The job captures `assignments` and `options` by reference; both outlive runBatch(), which
    // returns only after all files are done.
    return batch::runBatch(
        files, options.jobs,
        [&](const FilePath &file) { return setOne(file, assignments, options); },
        QStringLiteral("set"),
        {{options.dryRun ? "would change" : "changed", "unchanged",
          "failed (unreadable, refused or not written)"},
         options.dryRun ? "values would change" : "values changed"},
        hadFolder || files.size() > 1);
}

int diffRows(const FilePath &a, const FilePath &b)
{
    exchange::LoadedMaterial first = loadFile(a);
    exchange::LoadedMaterial second = loadFile(b);
    for (const auto *material : {&first, &second}) {
        if (!material->file) {
            unreadable(material == &first ? a : b, material->error);
            return Failed;
        }
    }
    try {
        const exchange::MaterialRows rowsA(*first.file);
        const exchange::MaterialRows rowsB(*second.file);
        // Rows pair up by path; a path that occurs twice pairs by its occurrence.
        auto keyed = [](const exchange::MaterialRows &rows) {
            std::map<std::pair<std::string, int>, int> keys;
            std::map<std::string, int> seen;
            std::vector<std::pair<std::string, int>> order;
            for (std::size_t i = 0; i < rows.rows().size(); ++i) {
                const std::string path = rows.path(static_cast<int>(i));
                const auto key = std::make_pair(path, seen[path]++);
                keys[key] = static_cast<int>(i);
                order.push_back(key);
            }
            return std::make_pair(keys, order);
        };
        const auto [keysA, orderA] = keyed(rowsA);
        const auto [keysB, orderB] = keyed(rowsB);
        std::string out;
        // Rows only in A print "-> (missing)". Rows in both print when the text or the kind
        // differs, and groups show "(group)".
        for (const auto &key : orderA) {
            const int rowA = keysA.at(key);
            const auto found = keysB.find(key);
            const std::string valueA = rowsA.valueText(rowA);
            const bool isGroup = rowsA.rows()[static_cast<std::size_t>(rowA)].kind ==
                                 exchange::MaterialRow::Kind::Group;
            if (found == keysB.end()) {
                out += key.first + ": " + (isGroup ? "(group)" : valueA) + " -> (missing)\n";
                continue;
            }
            const std::string valueB = rowsB.valueText(found->second);
            const bool kindsDiffer = rowsA.rows()[static_cast<std::size_t>(rowA)].kind !=
                                     rowsB.rows()[static_cast<std::size_t>(found->second)].kind;
            if (valueA != valueB || kindsDiffer) {
                out += key.first + ": " + valueA + " -> " + valueB + "\n";
            }
        }
        // The second pass adds only rows whose key A lacks, in B's order.
        for (const auto &key : orderB) {
            if (keysA.find(key) == keysA.end()) {
                const int rowB = keysB.at(key);
                const bool isGroup = rowsB.rows()[static_cast<std::size_t>(rowB)].kind ==
                                     exchange::MaterialRow::Kind::Group;
                out += key.first + ": (missing) -> " +
                       (isGroup ? std::string("(group)") : rowsB.valueText(rowB)) + "\n";
            }
        }
        printOut(out);
        // Any printed line means the files differ: exit 1. No line gives exit 0.
        return out.empty() ? Success : Differ;
    } catch (const std::exception &exception) {
        printError(exception.what());
        return Failed;
    }
}

// Their entries in the table of commands.
namespace {

int runCheck(const CliCall &call)
{
    if (call.arguments().isEmpty()) {
        return call.usage(QStringLiteral("check takes one or more FILEs"));
    }
    return check(call.files(), call.options());
}

int runExport(const CliCall &call)
{
    if (call.arguments().isEmpty()) {
        return call.usage(QStringLiteral("export takes FILE [OUT.json]"));
    }
    return exportJson(call.files(), call.options());
}

int runImport(const CliCall &call)
{
    const QStringList &arguments = call.arguments();
    if (arguments.isEmpty()) {
        return call.usage(QStringLiteral("import takes IN.json and OUT"));
    }
    // Two arguments, the second neither ending in ".json" nor an existing folder, make one import
    // into OUT. Otherwise every argument is an input. For example, "import a.json b.json" imports
    // both beside themselves.
    if (arguments.size() == 2 && !arguments[1].endsWith(QLatin1String(".json")) &&
        !QFileInfo(arguments[1]).isDir()) {
        return importJson(call.files()[0], call.files()[1]);
    }
    return importJsonFiles(call.files(), call.options());
}

int runGet(const CliCall &call)
{
    if (call.arguments().size() < 2) {
        return call.usage(QStringLiteral("get takes FILE and PATH..."));
    }
    // The arguments after FILE are row paths as text.
    return get(call.files()[0], call.arguments().mid(1), call.isSet(QStringLiteral("display")));
}

int runSet(const CliCall &call)
{
    if (call.arguments().size() < 2) {
        return call.usage(QStringLiteral("set takes FILE... and PATH=VALUE..."));
    }
    const int result = set(call.files(), call.options());
    // set() returns 64 after printing its own message; the help is added here.
    return result == Usage ? call.usage(QStringLiteral("wrong arguments to set")) : result;
}

// helpOrder places the commands in --help: check 30, export 70, import 80, get 90, set 100.
const CliRegistration checkCommand(CliCommand{
    .name = QStringLiteral("check"),
    .helpOrder = 30,
    .usages = {{"check FILE...",
                "Read each file, write it back in memory and compare: prints\n"
                "\"FILE: identical\", \"FILE: differs at byte N\" or\n"
                "\"FILE: unreadable: MESSAGE\". Exit 0 when all are identical,\n"
                "1 when some differ, 2 when some cannot be read. A folder\n"
                "stands for every *._xmat below it."}},
    .options = {},
    .batch = true,
    .ownProgram = false,
    .run = runCheck,
});

const CliRegistration exportCommand(CliCommand{
    .name = QStringLiteral("export"),
    .helpOrder = 70,
    .usages = {{"export FILE [OUT.json]",
                "The whole file as JSON, to standard output or OUT.json. With\n"
                "several files or folders each FILE gets FILE.json beside it."}},
    .options = {},
    .batch = true,
    .ownProgram = false,
    .run = runExport,
});

const CliRegistration importCommand(CliCommand{
    .name = QStringLiteral("import"),
    .helpOrder = 80,
    .usages = {{"import IN.json OUT",
                "Build a material from JSON alone. An error names the JSON\n"
                "path and the reason, exits 2 and writes nothing. With\n"
                "several files or folders each NAME.json (in folders each\n"
                "*._xmat.json) becomes NAME beside it."}},
    .options = {},
    .batch = true,
    .ownProgram = false,
    .run = runImport,
});

const CliRegistration getCommand(CliCommand{
    .name = QStringLiteral("get"),
    .helpOrder = 90,
    .usages = {{"get FILE PATH... [--display]",
                "Print the value of each row, one a line. PATH is the row's\n"
                "labels joined by \"/\" (\"Data/Properties[13]/Properties[0]/\n"
                "Data/Value\") or goes through property names and list\n"
                "elements (\"Data/BlendMode\", \"Data/ShaderElements[2]/\n"
                "ImageFilePath\").\n"
                "Values are printed in their exchange form, the one set and\n"
                "JSON take back exactly: the shortest decimal that reads back\n"
                "to the same float (0.35), true/false, file times as ticks.\n"
                "With --display, as the tree and rows show them instead\n"
                "(0.34999999, True, 2026-12-17 10:00:00)."}},
    .options = {{4, {QStringLiteral("display")},
                 QStringLiteral("get: print values as the tree shows them."), {}}},
    .batch = true,
    .ownProgram = false,
    .run = runGet,
});

const CliRegistration setCommand(CliCommand{
    .name = QStringLiteral("set"),
    .helpOrder = 100,
    .usages = {{"set FILE... PATH=VALUE... [-o OUT] [--dry-run]",
                "Change values, checked as the editor checks an edit, and\n"
                "save each file in place (or to OUT) through a temporary file.\n"
                "Prints \"FILE: PATH: OLD -> NEW\" per change."}},
    .options = {},
    .batch = true,
    .ownProgram = false,
    .run = runSet,
});

} // namespace

} // namespace commands
