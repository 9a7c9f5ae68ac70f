// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool's own input handling: its file and folder arguments, JSON import
// (parser and the check of every value), export, get, diff, set (PATH=VALUE texts applied
// through the document and saved), describe, rows, resave and graph (as Graphviz text), each
// run through the tool's own command line (CliCommand.h).
// Every command works on files in a private temporary folder and nothing outside it: names
// come from a fixed set, and texts that could name a file elsewhere (absolute, "..") are
// dropped.
//
// Input: a command byte (low three bits and the top bit: the command; the others: flags), a
// 16-bit length and that many bytes of the first file (a material, or JSON for import), then
// the command's arguments, one a line (row paths for get, PATH=VALUE for set).
//
// Findings besides a sanitizer report: a failed command that changed or left a file; a
// successful set, import, export or resave whose output does not read back, or reads back to
// other bytes than the same work done in memory; describe, rows, resave or graph failing on a
// file that reads, or succeeding on one that does not; a graph whose text is not the
// extraction's.

#include "CliCommand.h"
#include "FileCommands.h"
#include "GraphDot.h"
#include "MaterialDocument.h"
#include "MaterialFiles.h"
#include "MaterialJson.h"
#include "ShaderGraph.h"

#include "xmatFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sanitizer/common_interface_defs.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The top bit of the command byte picks the second eight; the seeds of the first eight
// keep their meaning.
enum Command {
    Check,
    Set,
    Import,
    Export,
    Get,
    Diff,
    ImportFolder,
    ExportFolder,
    Describe,
    Rows,
    Resave,
    Graph
};
enum Flag { InFolder = 8, DryRun = 16, Output = 32, OddName = 64 };

// The bytes 0xFF 0xFE are no valid text: such a name is found only by walking the folder.
const QByteArray OddFileName("\xFF\xFE._xmat");

int reportFd = 2;
bool verbose = false;
std::unique_ptr<QTemporaryDir> workFolder;
QByteArray base; // the work folder, as the system names it

// A name in the work folder; every name the commands get is absolute, so none can resolve
// against the current folder.
QByteArray at(const QByteArray &name)
{
    return base + '/' + name;
}

QString text(const QByteArray &name)
{
    return QFile::decodeName(at(name));
}

// Runs a command as glazewright-cli does, from the bytes of its arguments, one thread at a
// time. The options go first; after "--" no argument taken from the input can be one.
int runCli(const QList<QByteArray> &options, const QByteArray &command,
           const QList<QByteArray> &arguments)
{
    std::vector<QByteArray> line{QByteArray("glazewright-cli"), QByteArray("--jobs=1")};
    line.insert(line.end(), options.begin(), options.end());
    line.push_back("--");
    line.push_back(command);
    line.insert(line.end(), arguments.begin(), arguments.end());
    return commands::runCommandLine(line, commands::Ending::TakeApart);
}

[[noreturn]] void finding(const std::string &what)
{
    const std::string line = what + "\n";
    if (::write(reportFd, line.data(), line.size()) < 0) {
        // Nothing more to say; the abort below is the finding.
    }
    std::abort();
}

// The commands print a line per file; silenced unless GLAZEWRIGHT_FUZZ_VERBOSE is set.
// Given a name, standard output goes to that file of the work folder instead.
class Quiet
{
public:
    explicit Quiet(const QByteArray &outName = QByteArray())
    {
        if (verbose && outName.isEmpty()) {
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = ::dup(1);
        m_err = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int out = outName.isEmpty() ? null
                                          : ::open(at(outName).constData(),
                                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0) {
            finding("Cannot make the output file.");
        }
        ::dup2(out, 1);
        ::dup2(verbose ? m_err : null, 2);
        if (out != null) {
            ::close(out);
        }
        ::close(null);
    }
    ~Quiet()
    {
        if (m_out < 0) {
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_out, 1);
        ::dup2(m_err, 2);
        ::close(m_out);
        ::close(m_err);
    }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    int m_out = -1;
    int m_err = -1;
};

std::string fileBytes(const QByteArray &name)
{
    std::string bytes;
    const int descriptor = ::open(at(name).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return "<missing>";
    }
    char buffer[65536];
    ssize_t count;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return bytes;
}

void writeFile(const QByteArray &name, const std::string &bytes)
{
    const int descriptor =
        ::open(at(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0 ||
        ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        finding("Cannot write the input file.");
    }
    ::close(descriptor);
}

bool exists(const QByteArray &name)
{
    return ::access(at(name).constData(), F_OK) == 0;
}

// Every name in the work folder and its subfolder, as the system has them.
std::set<std::string> entries()
{
    std::set<std::string> names;
    for (const char *folder : {".", "dir"}) {
        DIR *directory = ::opendir(at(folder).constData());
        if (directory == nullptr) {
            continue;
        }
        while (const dirent *entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.insert(std::string(folder) + "/" + name);
            }
        }
        ::closedir(directory);
    }
    return names;
}

void clearWorkFolder()
{
    for (const std::string &name : entries()) {
        ::unlink(at(QByteArray::fromStdString(name)).constData());
    }
    // Empty now, unless a command made a folder in it.
    if (::rmdir(at("dir").constData()) != 0 && errno != ENOENT) {
        QDir(text("dir")).removeRecursively();
    }
}

// The bytes the material writes when read from `bytes`, or nothing when it cannot be read.
bool resaved(const std::string &bytes, std::string &out)
{
    exchange::LoadedMaterial material = exchange::loadMaterialBytes(QStringLiteral("fuzz"), bytes);
    std::string error;
    return material.file && exchange::materialBytes(*material.file, out, error);
}

bool imported(const std::string &json, std::string &out)
{
    std::unique_ptr<vxDummyClass::xmatFile> file;
    try {
        file = exchange::materialFromJson(json);
    } catch (const std::exception &) {
        return false;
    }
    std::string error;
    return exchange::materialBytes(*file, out, error);
}

bool exported(const std::string &bytes, std::string &json)
{
    exchange::LoadedMaterial material = exchange::loadMaterialBytes(QStringLiteral("fuzz"), bytes);
    if (!material.file) {
        return false;
    }
    try {
        json = exchange::materialToJson(*material.file);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// A file our own commands wrote must read and write back to the same bytes.
void expectMaterial(const std::string &written, const char *what)
{
    std::string again;
    if (!resaved(written, again)) {
        finding(std::string(what) + ": the written file does not read back.");
    }
    if (again != written) {
        finding(std::string(what) + ": the written file reads back to other bytes.");
    }
}

// Arguments as texts; none may lead out of the work folder.
QStringList argumentLines(const std::string &text)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        // Arguments never hold a zero byte; set takes an existing name for one more file
        // to save.
        if (line.isEmpty() || line.contains(QChar(0)) || line.startsWith(QLatin1Char('/')) ||
            line.contains(QLatin1String("..")) || QFileInfo::exists(line)) {
            continue;
        }
        lines.append(line);
    }
    return lines;
}

int runSet(const std::string &material, const QStringList &lines, unsigned flags)
{
    const std::string name = flags & InFolder ? "dir/in._xmat" : "in._xmat";
    if (flags & InFolder) {
        QDir().mkdir(text("dir"));
    }
    writeFile(QByteArray::fromStdString(name), material);
    const QByteArray odd = (flags & InFolder ? "dir/" : "") + OddFileName;
    if (flags & OddName) {
        writeFile(odd, material);
    }
    const std::set<std::string> before = entries();

    QList<QByteArray> arguments{flags & InFolder ? at("dir") : at(QByteArray::fromStdString(name))};
    for (const QString &line : lines) {
        // Only assignments: a bare name would be one more file to save.
        if (line.indexOf(QLatin1Char('=')) > 0) {
            arguments.append(line.toLocal8Bit());
        }
    }
    const bool dryRun = (flags & DryRun) != 0;
    const bool toOutput = (flags & Output) != 0;
    QList<QByteArray> options;
    if (dryRun) {
        options.append("--dry-run");
    }
    if (toOutput) {
        options.append("--output=" + at("out._xmat"));
    }
    int result;
    {
        const Quiet quiet;
        result = runCli(options, "set", arguments);
    }

    std::set<std::string> after = entries();
    after.erase("./out._xmat");
    if (after != before) {
        finding("set left another file behind or took one away.");
    }
    const bool wroteOutput = exists("out._xmat");
    if (wroteOutput && (result != 0 || dryRun || !toOutput)) {
        finding("set wrote its output although it failed, or was not asked to.");
    }
    for (const QByteArray &file : {QByteArray::fromStdString(name), odd}) {
        if (!(flags & OddName) && file == odd) {
            continue;
        }
        const std::string now = fileBytes(file);
        if (now == material) {
            continue;
        }
        if (result != 0 || dryRun || toOutput) {
            finding("set changed a file although it failed or was not to write it.");
        }
        expectMaterial(now, "set");
    }
    if (wroteOutput) {
        expectMaterial(fileBytes("out._xmat"), "set -o");
    }
    return result;
}

void runImport(const std::string &json, unsigned flags)
{
    std::string expected;
    const bool valid = imported(json, expected);
    int result;
    QByteArray out;
    if (flags & InFolder) {
        QDir().mkdir(text("dir"));
        const QByteArray in =
            flags & OddName ? "dir/" + OddFileName + ".json" : QByteArray("dir/in._xmat.json");
        out = in.chopped(5);
        writeFile(in, json);
        const Quiet quiet;
        result = runCli({}, "import", {at("dir")});
    } else {
        out = "out._xmat";
        writeFile("in.json", json);
        const Quiet quiet;
        result = runCli({}, "import", {at("in.json"), at("out._xmat")});
    }
    const bool written = exists(out);
    if ((result == 0) != valid || written != valid) {
        finding("import and the same import in memory disagree.");
    }
    if (!valid) {
        return;
    }
    const std::string bytes = fileBytes(out);
    if (bytes != expected) {
        finding("import wrote other bytes than the import in memory.");
    }
    expectMaterial(bytes, "import");
    // What was imported exports and imports again to the same bytes.
    std::string json2;
    std::string again;
    if (!exported(bytes, json2) || !imported(json2, again) || again != bytes) {
        finding("An imported file does not survive export and import.");
    }
}

void runExport(const std::string &material, unsigned flags)
{
    std::string expected;
    const bool readable = resaved(material, expected);
    int result;
    QByteArray out;
    if (flags & InFolder) {
        QDir().mkdir(text("dir"));
        const QByteArray in = flags & OddName ? "dir/" + OddFileName : QByteArray("dir/in._xmat");
        writeFile(in, material);
        out = in + ".json";
        const Quiet quiet;
        result = runCli({}, "export", {at("dir")});
    } else {
        writeFile("in._xmat", material);
        out = "out.json";
        const Quiet quiet;
        result = runCli({}, "export", {at("in._xmat"), at("out.json")});
    }
    const bool written = exists(out);
    if ((result == 0) != readable || written != readable) {
        finding("export and the same read in memory disagree.");
    }
    if (!readable) {
        return;
    }
    std::string rebuilt;
    if (!imported(fileBytes(out), rebuilt)) {
        finding("An exported file does not import.");
    }
    if (rebuilt != expected) {
        finding("Export and import give other bytes than the file writes.");
    }
}

// describe, rows, resave and graph on one file. Flags put the output elsewhere: resave in
// place (DryRun), either of them into a folder that does not exist (InFolder), the graph
// as a picture, which this tool without a graph view cannot draw (Output).
void runFileCommand(unsigned which, const std::string &material, unsigned flags)
{
    writeFile("in._xmat", material);
    const exchange::LoadedMaterial loaded =
        exchange::loadMaterialBytes(QStringLiteral("fuzz"), material);
    std::string expected;
    std::string error;
    const bool readable = loaded.file && exchange::materialBytes(*loaded.file, expected, error);
    QByteArray out = "text.out";
    bool outputPossible = true;
    if (which == Resave) {
        out = flags & InFolder ? QByteArray("missing/out._xmat")
              : flags & DryRun ? QByteArray("in._xmat")
                               : QByteArray("out._xmat");
        outputPossible = !(flags & InFolder);
    } else if (which == Graph) {
        out = flags & InFolder ? QByteArray("missing/out.dot")
              : flags & Output ? QByteArray("out.svg")
                               : QByteArray("out.dot");
        outputPossible = !(flags & (InFolder | Output));
    }
    const char *name = which == Describe ? "describe"
                       : which == Rows   ? "rows"
                       : which == Resave ? "resave"
                                         : "graph";
    const std::set<std::string> before = entries();
    int result = 0;
    {
        const Quiet quiet(which == Describe || which == Rows ? out : QByteArray());
        result = which == Describe || which == Rows ? runCli({}, name, {at("in._xmat")})
                                                    : runCli({}, name, {at("in._xmat"), at(out)});
    }
    const std::string written = fileBytes(out);
    std::set<std::string> after = entries();
    after.erase("./" + out.toStdString());
    std::set<std::string> expectedEntries = before;
    expectedEntries.erase("./" + out.toStdString());
    if (after != expectedEntries) {
        finding(std::string(name) + " left another file behind or took one away.");
    }
    if ((which == Resave || which == Graph) && !outputPossible) {
        if (result == 0 || written != "<missing>") {
            finding(std::string(name) + " wrote where it could not or was not to.");
        }
    } else if ((result == 0) != readable) {
        finding(std::string(name) + (readable ? " failed on a file that reads."
                                              : " succeeded on a file that does not read."));
    }
    if (!(which == Resave && result == 0 && out == "in._xmat") &&
        fileBytes("in._xmat") != material) {
        finding(std::string(name) + " changed its input file.");
    }
    if (result != 0) {
        if ((which == Resave || which == Graph) && out != "in._xmat" && written != "<missing>") {
            finding(std::string(name) + " failed but left its output.");
        }
        return;
    }
    switch (which) {
    case Describe:
        if (written.size() < 2 || written.compare(written.size() - 2, 2, "\r\n") != 0) {
            finding("describe wrote no whole description.");
        }
        break;
    case Rows:
        if (written.empty() || written.back() != '\n') {
            finding("rows wrote no whole rows.");
        }
        break;
    case Resave:
        if (written != expected) {
            finding("resave wrote other bytes than the file writes in memory.");
        }
        expectMaterial(written, "resave");
        break;
    default:
        if (written != graphToDot(ShaderGraph::extract(*loaded.file))) {
            finding("graph wrote another text than the extraction's.");
        }
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    verbose = std::getenv("GLAZEWRIGHT_FUZZ_VERBOSE") != nullptr;
    // Reports keep a way out while the commands' own output is silenced.
    reportFd = ::dup(2);
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(reportFd)));
    // Saves sync their files; a folder in memory keeps that cheap.
    const QString parent =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    workFolder =
        std::make_unique<QTemporaryDir>(parent + QStringLiteral("/glazewright-fuzz-XXXXXX"));
    if (!workFolder->isValid()) {
        finding("No temporary work folder.");
    }
    base = QFile::encodeName(workFolder->path());
    // A name that is no valid text is beyond QDir's removal; the folder is emptied by bytes.
    std::atexit([] {
        clearWorkFolder();
        workFolder.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    // `command` holds the flags too; `which` is the command alone.
    const unsigned command = data[0];
    const unsigned which = command & 128 ? Describe + (command & 3) : command & 7;
    const std::size_t length = std::min<std::size_t>(data[1] | data[2] << 8, size - 3);
    const std::string first(reinterpret_cast<const char *>(data) + 3, length);
    const std::string rest(reinterpret_cast<const char *>(data) + 3 + length, size - 3 - length);
    const QStringList lines = argumentLines(rest);
    clearWorkFolder();

    switch (which) {
    case Check: {
        QDir().mkdir(text("dir"));
        writeFile(command & OddName ? "dir/" + OddFileName : QByteArray("dir/in._xmat"), first);
        writeFile("in._xmat", first);
        const std::set<std::string> before = entries();
        {
            const Quiet quiet;
            runCli({}, "check", {command & InFolder ? at("dir") : at("in._xmat")});
        }
        if (entries() != before || fileBytes("in._xmat") != first) {
            finding("check changed the folder.");
        }
        break;
    }
    case Set:
    case Get:
    case Diff:
        if ((command & 7) == Set) {
            runSet(first, lines, command);
        } else if ((command & 7) == Get) {
            writeFile("in._xmat", first);
            QList<QByteArray> arguments{at("in._xmat")};
            for (const QString &line : lines) {
                arguments.append(line.toLocal8Bit());
            }
            const Quiet quiet;
            runCli({}, "get", arguments);
        } else {
            writeFile("a._xmat", first);
            std::string written;
            const bool readable = resaved(first, written);
            writeFile("b._xmat", readable ? written : first);
            int same;
            {
                const Quiet quiet;
                same = runCli({}, "diff", {at("a._xmat"), at("a._xmat")});
                runCli({}, "diff", {at("a._xmat"), at("b._xmat")});
            }
            if (readable && same == 1) {
                finding("A file differs from itself.");
            }
        }
        break;
    case Import:
        runImport(first, command & ~unsigned(InFolder));
        break;
    case ImportFolder:
        runImport(first, command | InFolder);
        break;
    case Export:
        runExport(first, command & ~unsigned(InFolder));
        break;
    case ExportFolder:
        runExport(first, command | InFolder);
        break;
    default:
        runFileCommand(which, first, command);
        break;
    }
    return 0;
}
