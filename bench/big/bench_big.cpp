// SPDX-License-Identifier: GPL-3.0-or-later
// Big materials: the typical example with its shader elements repeated until the file
// has 1, 10 and 50 MB (and 100,000 and 1,000,000 rows for the editor). Each figure comes
// from a fresh child process, so every read is the first of its process ("cold" for the
// allocator; the file itself sits in the page cache, as the plain read shows). MB/s are
// file bytes per second of the process's CPU time (user and system).
//
// Printed, one table to paste into a note:
//   plain       read(2) of the whole file into memory
//   stream      the same bytes through vxInFileStream, no model
//   read        the model read (xmatFile::read) from the file
//   heap, RSS   what the read added, in bytes per file byte
//   write       the model written to a file
//   describe    xmatFile::describe into a file through a bounded stream
//               (and after the table: the same to /dev/null, and that as text per second)
//   rows        the rows as `glazewright-cli rows` builds them (linker and rowsText)
//   cli describe, cli rows: the whole command to /dev/null (read included), and its peak RSS
// and for the editor: document open + rows + attach to a QtTreePropertyBrowser, as the
// main window does, in ms and bytes per row; the attach alone (one call the window cannot
// serve events in), the release of rows and browser when another file is shown, and the
// fitting of the Property column (on the window's thread).
//
// The bench/model and bench/propertytree programs measure a synthetic sampler file and a
// hand-built tree; this one uses the generator (tools/xmatgen) on the typical example.
//
//   bench_big [--sizes 1,10,50] [--rows 100000,1000000] [--rows-up-to MB] [--cli PATH]
//   bench_big --profile read|write|describe FILE TIMES   (for perf: that work alone;
//               describe reads once and describes TIMES times to /dev/null)
//   bench_big --make MB FILE   (writes a file of about MB megabytes, as the table uses)
//   bench_big --make-distinct MB FILE   (the same size, each copy of the elements with its
//                                        own tokens and place in the graph)
// (rows are built up to 10 MB by default: they cost several GB beyond that).

#include "../ResidentBytes.h"
#include "../RowCountingSink.h"
#include "MaterialDocument.h"
#include "XmatComposer.h"
#include "qttreepropertybrowser.h"
#include "vxFileStream.h"
#include "vxPropertyLinker.h"
#include "vxPropertyRowsText.h"
#include "vxPropertySink.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QApplication>
#include <QString>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Times are the CPU time of the process (user and system, so page faults count): the
// machine is shared, and time spent waiting for a core says nothing about the work.
struct Clock
{
    using time_point = double;
    static double now()
    {
        timespec time{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
    }
};

double secondsSince(Clock::time_point start)
{
    return Clock::now() - start;
}

// CPU time of the calling thread: what the window's thread spends, not helpers beside it.
double threadSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The typical example with its element list replaced by `copies` times its elements.
std::string bigDescription(const std::string &typical, std::uint32_t copies)
{
    const std::string opening = "elements ShaderElements {";
    const std::size_t at = typical.find(opening);
    std::size_t elements = 0;
    for (std::size_t found = typical.find("object ", at); found != std::string::npos;
         found = typical.find("object ", found + 1)) {
        ++elements;
    }
    return typical.substr(0, at) + "u32 Count " + std::to_string(elements * copies) + " repeat " +
           std::to_string(copies) + " {" + typical.substr(at + opening.size());
}

// Like bigDescription, but written out copy by copy as a modder's big material would be:
// each copy's tokens its own (the copy's number in the token's second group, so the links
// inside a copy stay inside it) and its nodes at their own place, the copies in a grid.
std::string distinctDescription(const std::string &typical, std::uint32_t copies)
{
    const std::string opening = "elements ShaderElements {";
    const std::size_t at = typical.find(opening);
    const std::size_t bodyStart = at + opening.size();
    // The list's closing brace: the first one that balances the opening.
    std::size_t bodyEnd = bodyStart;
    for (int depth = 1; depth > 0 && bodyEnd < typical.size(); ++bodyEnd) {
        depth += typical[bodyEnd] == '{' ? 1 : typical[bodyEnd] == '}' ? -1 : 0;
    }
    --bodyEnd;
    const std::string body = typical.substr(bodyStart, bodyEnd - bodyStart);
    const std::regex token(R"(\{5A7E(\w{4})-0000-)");
    const std::regex layout(R"(u32 (\d+) u32 (\d+) u32 (\d+) u32 (\d+)\n)");
    // The list writes its own count.
    std::string out = typical.substr(0, at) + opening;
    out.reserve(out.size() + body.size() * copies + typical.size());
    char number[8];
    for (std::uint32_t copy = 0; copy < copies; ++copy) {
        std::snprintf(number, sizeof number, "%04X", copy & 0xFFFF);
        const std::string renamed =
            std::regex_replace(body, token, "{5A7E$1-" + std::string(number) + "-");
        const long dx = long(copy % 64) * 1400;
        const long dy = long(copy / 64) * 500;
        std::string shifted;
        auto last = renamed.cbegin();
        for (std::sregex_iterator it(renamed.begin(), renamed.end(), layout), end; it != end;
             ++it) {
            const std::smatch &m = *it;
            shifted.append(last, m[0].first);
            shifted += "u32 " + std::to_string(std::stol(m[1]) + dx) + " u32 " +
                       std::to_string(std::stol(m[2]) + dy) + " u32 " +
                       std::to_string(std::stol(m[3]) + dx) + " u32 " +
                       std::to_string(std::stol(m[4]) + dy) + "\n";
            last = m[0].second;
        }
        shifted.append(last, renamed.cend());
        out += shifted;
    }
    return out + typical.substr(bodyEnd);
}

std::size_t countRows(const std::string &bytes)
{
    vxDummyClass::xmatFile file;
    vxInFileStream in;
    in.openMemory("count", bytes, 200000);
    file.read(in);
    RowCountingSink sink;
    file.assignMemberProperties(&sink);
    return sink.rows;
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

double fileSize(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? double(info.st_size) : 0.0;
}

// Runs a command with its standard output going to /dev/null: CPU seconds and peak RSS.
bool runCommand(const std::vector<std::string> &arguments, double &seconds, double &peakBytes)
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<char *> argv;
        for (const std::string &argument : arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage
    {
    };
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
        return false;
    }
    seconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 +
              double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
    peakBytes = double(usage.ru_maxrss) * 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs this program again with `arguments` and returns the numbers it prints.
std::vector<double> runChild(const std::vector<std::string> &arguments)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], 1);
        std::vector<char *> argv;
        static char self[] = "/proc/self/exe";
        argv.push_back(self);
        for (const std::string &argument : arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, std::size_t(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<double> numbers;
    std::istringstream in(output);
    for (double value; in >> value;) {
        numbers.push_back(value);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child %s failed\n", arguments.front().c_str());
        return {};
    }
    return numbers;
}

void quietReports()
{
    vxReportHandler errors;
    errors.kind = FormattedText;
    errors.lowestLevel = 5;
    errors.highestLevel = 8;
    errors.formattedText = [](const std::string &text) {
        std::fprintf(stderr, "%s\n", text.c_str());
    };
    vxAddReportHandler(errors);
}

// Child: plain, stream, read, heap and RSS per byte, write, describe, rows (MB/s or B/B).
int modelChild(const std::string &path, bool withRows)
{
    quietReports();
    const double size = fileSize(path);
    const double mb = size / 1e6;
    double plain = 0;
    {
        const auto start = Clock::now();
        const int descriptor = ::open(path.c_str(), O_RDONLY);
        std::string bytes(std::size_t(size), '\0');
        std::size_t done = 0;
        for (ssize_t got; done < bytes.size() && (got = ::read(descriptor, bytes.data() + done,
                                                               bytes.size() - done)) > 0;) {
            done += std::size_t(got);
        }
        ::close(descriptor);
        plain = mb / secondsSince(start);
    }
    double streamed = 0;
    {
        const auto start = Clock::now();
        vxInFileStream in(path, 200000, std::ios_base::in | std::ios_base::binary);
        char chunk[65536];
        for (std::uint32_t left = in.size(); left != 0;) {
            const std::uint32_t count = std::min<std::uint32_t>(left, sizeof chunk);
            in.read(chunk, count);
            left -= count;
        }
        streamed = mb / secondsSince(start);
    }
    malloc_trim(0);
    const double heapBefore = heapBytes();
    const double residentBefore = residentBytes();
    auto file = std::make_unique<vxDummyClass::xmatFile>();
    const auto readStart = Clock::now();
    {
        vxInFileStream in(path, 200000, std::ios_base::in | std::ios_base::binary);
        file->read(in);
    }
    const double read = mb / secondsSince(readStart);
    const double heap = (heapBytes() - heapBefore) / size;
    const double resident = (residentBytes() - residentBefore) / size;

    const std::string outPath = path + ".out";
    const auto writeStart = Clock::now();
    {
        vxOutFileStream out(outPath, 200000,
                            std::ios_base::out | std::ios_base::binary | std::ios_base::trunc);
        file->write(out);
        out.close();
    }
    const double write = mb / secondsSince(writeStart);
    const auto describeStart = Clock::now();
    {
        vxOutFileStream out(outPath, 65536,
                            std::ios_base::out | std::ios_base::binary | std::ios_base::trunc);
        file->describe(out, std::string());
        out.close();
    }
    const double describe = mb / secondsSince(describeStart);
    const double textBytes = fileSize(outPath);
    ::unlink(outPath.c_str());
    // The same to /dev/null, as the command line's standard output often is: the text
    // without the system's cost of keeping it in a file.
    const auto describeNullStart = Clock::now();
    {
        const int null = ::open("/dev/null", O_WRONLY);
        vxOutFileStream out;
        out.openDescriptor("null", null, 65536);
        file->describe(out, std::string());
        out.close();
        ::close(null);
    }
    const double describeNull = mb / secondsSince(describeNullStart);
    double rows = 0;
    if (withRows) {
        const auto rowsStart = Clock::now();
        vxPropertyLinker linker;
        file->assignMemberProperties(&linker);
        const QByteArray text = rowsText(linker.topLevelProperties());
        rows = mb / secondsSince(rowsStart);
    }
    std::printf("%g %g %g %g %g %g %g %g %g %g\n", plain, streamed, read, heap, resident, write,
                describe, rows, textBytes, describeNull);
    std::fflush(stdout);
    // Tearing down is not part of any figure.
    _exit(0);
}

// Child: the editor's open of `path`: ms, bytes per row (heap), bytes per row (RSS), rows.
int editorChild(int argc, char **argv, const std::string &path)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quietReports();
    {
        QtTreePropertyBrowser warmUp;
        warmUp.show();
        QCoreApplication::processEvents();
    }
    malloc_trim(0);
    const double heapBefore = heapBytes();
    const double residentBefore = residentBytes();
    const auto start = Clock::now();
    auto linker = std::make_unique<vxPropertyLinker>();
    QString reason;
    auto document = MaterialDocument::open(QString::fromStdString(path), &reason);
    if (!document) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(reason));
        return 1;
    }
    linker->setDocument(document.get());
    document->file().assignMemberProperties(linker.get());
    auto browser = std::make_unique<QtTreePropertyBrowser>();
    // The attach is one call of the window's thread: nothing else is served meanwhile.
    const auto attachStart = Clock::now();
    linker->attachToBrowser(browser.get());
    const double attachMs = secondsSince(attachStart) * 1e3;
    browser->resize(1000, 700);
    browser->show();
    QCoreApplication::processEvents();
    const double ms = secondsSince(start) * 1e3;
    const double heap = heapBytes() - heapBefore;
    const double resident = residentBytes() - residentBefore;
    // The window then fits the Property column to every label, shown or not.
    const double fitStart = threadSeconds();
    browser->fitPropertyColumn();
    const double fitMs = (threadSeconds() - fitStart) * 1e3;
    RowCountingSink counter;
    document->file().assignMemberProperties(&counter);
    const double rows = double(counter.rows);
    // Showing another file: the old rows and browser go, as the window lets go of them.
    // Counted on the window's thread only: what it hands to another thread does not stall it.
    const double detachStart = threadSeconds();
    linker->detachFromBrowser();
    browser.reset();
    const double detachMs = (threadSeconds() - detachStart) * 1e3;
    const double dropStart = threadSeconds();
    linker.reset();
    const double dropMs = (threadSeconds() - dropStart) * 1e3;
    std::printf("%g %g %g %g %g %g %g %g\n", ms, heap / rows, resident / rows, rows, attachMs,
                detachMs, dropMs, fitMs);
    std::fflush(stdout);
    _exit(0);
}

// For a profiler: only the read, the write or the description of one file, `times` times.
int profileChild(const std::string &what, const std::string &path, int times)
{
    quietReports();
    const auto readFile = [&path] {
        auto file = std::make_unique<vxDummyClass::xmatFile>();
        vxInFileStream in(path, 200000, std::ios_base::in | std::ios_base::binary);
        file->read(in);
        return file;
    };
    if (what == "describe") {
        // One read serves every description, so the profile shows the description alone.
        const auto file = readFile();
        for (int i = 0; i < times; ++i) {
            const int null = ::open("/dev/null", O_WRONLY);
            vxOutFileStream out;
            out.openDescriptor("profile", null, 65536);
            file->describe(out, std::string());
            out.close();
            ::close(null);
        }
        _exit(0);
    }
    for (int i = 0; i < times; ++i) {
        auto file = readFile();
        if (what == "write") {
            vxOutFileStream out;
            out.openMemory("profile", 200000);
            file->write(out);
        }
        file.release();
    }
    _exit(0);
}

std::vector<double> numberList(const char *text)
{
    std::vector<double> numbers;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        numbers.push_back(std::atof(item.c_str()));
    }
    return numbers;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child-model") == 0) {
        return modelChild(argv[2], argc >= 4 && std::strcmp(argv[3], "rows") == 0);
    }
    if (argc >= 3 && std::strcmp(argv[1], "--child-editor") == 0) {
        return editorChild(argc, argv, argv[2]);
    }
    if (argc >= 5 && std::strcmp(argv[1], "--profile") == 0) {
        return profileChild(argv[2], argv[3], std::atoi(argv[4]));
    }
    const bool makeOnly = argc >= 4 && std::strcmp(argv[1], "--make") == 0;
    const bool makeDistinct = argc >= 4 && std::strcmp(argv[1], "--make-distinct") == 0;
    std::vector<double> sizes = {1, 10, 50};
    std::vector<double> rowCounts = {100000, 1000000};
    double rowsUpTo = 10;
    std::string cli = GLAZEWRIGHT_CLI;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") == 0) {
            sizes = numberList(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--rows") == 0) {
            rowCounts = numberList(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--cli") == 0) {
            cli = argv[i + 1];
        } else if (std::strcmp(argv[i], "--rows-up-to") == 0) {
            rowsUpTo = std::atof(argv[i + 1]);
        }
    }
    quietReports();
    const std::string typical = readText(GLAZEWRIGHT_TYPICAL_EXAMPLE);
    char folderTemplate[] = "/tmp/bench_big-XXXXXX";
    const std::string folder = ::mkdtemp(folderTemplate);
    // A copy of the elements adds a fixed number of bytes and rows.
    const std::string one = xmatgen::composeFile(bigDescription(typical, 1));
    const std::string two = xmatgen::composeFile(bigDescription(typical, 2));
    const double bytesPerCopy = double(two.size() - one.size());
    const double rowsPerCopy = double(countRows(two) - countRows(one));
    const double baseRows = double(countRows(one)) - rowsPerCopy;
    if (makeOnly || makeDistinct) {
        ::rmdir(folder.c_str());
        const auto copies = std::uint32_t(
            std::max(1.0, (std::atof(argv[2]) * 1e6 - double(one.size())) / bytesPerCopy + 1));
        writeFile(argv[3], xmatgen::composeFile(makeDistinct ? distinctDescription(typical, copies)
                                                             : bigDescription(typical, copies)));
        return fileSize(argv[3]) > 0 ? 0 : 1;
    }

    std::printf("Big materials from examples/typical.xmatgen (elements repeated)\n\n");
    std::printf("| file MB | rows | plain MB/s | stream MB/s | read MB/s | heap B/B | RSS B/B "
                "| write MB/s | describe MB/s | rows MB/s | cli describe MB/s | peak B/B "
                "| cli rows MB/s | peak B/B |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::string describeTable;
    for (double mb : sizes) {
        const auto copies =
            std::uint32_t(std::max(1.0, (mb * 1e6 - double(one.size())) / bytesPerCopy + 1));
        const std::string path = folder + "/big-" + std::to_string(int(mb)) + "._xmat";
        writeFile(path, xmatgen::composeFile(bigDescription(typical, copies)));
        const double size = fileSize(path);
        const bool withRows = mb <= rowsUpTo;
        const std::vector<double> m =
            runChild({"--child-model", path, withRows ? "rows" : "norows"});
        if (m.size() < 10) {
            continue;
        }
        double describeSeconds = 0, describePeak = 0, rowsSeconds = 0, rowsPeak = 0;
        const bool described = runCommand({cli, "describe", path}, describeSeconds, describePeak);
        const bool rowed = withRows && runCommand({cli, "rows", path}, rowsSeconds, rowsPeak);
        const double fileMb = size / 1e6;
        std::printf("| %.1f | %.0f | %.0f | %.0f | %.1f | %.2f | %.2f | %.1f | %.1f | ", fileMb,
                    baseRows + rowsPerCopy * copies, m[0], m[1], m[2], m[3], m[4], m[5], m[6]);
        if (withRows) {
            std::printf("%.1f | ", m[7]);
        } else {
            std::printf("- | ");
        }
        if (described) {
            std::printf("%.1f | %.2f | ", fileMb / describeSeconds, describePeak / size);
        } else {
            std::printf("failed | - | ");
        }
        if (rowed) {
            std::printf("%.1f | %.2f |\n", fileMb / rowsSeconds, rowsPeak / size);
        } else {
            std::printf("- | - |\n");
        }
        std::fflush(stdout);
        if (mb == sizes.front()) {
            std::fprintf(stderr, "(description text: %.1f bytes per file byte)\n", m[8] / size);
        }
        char line[200];
        std::snprintf(line, sizeof line, "| %.1f | %.1f | %.1f | %.0f |\n", size / 1e6, m[6], m[9],
                      m[9] * m[8] / size);
        describeTable += line;
        ::unlink(path.c_str());
    }

    std::printf("\n| file MB | describe to a file MB/s | describe to /dev/null MB/s | text MB/s |\n"
                "|---|---|---|---|\n%s",
                describeTable.c_str());

    std::printf("\n| editor open | file MB | ms | heap B/row | RSS B/row | attach ms | detach ms "
                "| drop rows ms | fit column ms |\n|---|---|---|---|---|---|---|---|---|\n");
    for (double wanted : rowCounts) {
        const auto copies = std::uint32_t(std::max(1.0, (wanted - baseRows) / rowsPerCopy + 0.5));
        const std::string path = folder + "/rows-" + std::to_string(copies) + "._xmat";
        writeFile(path, xmatgen::composeFile(bigDescription(typical, copies)));
        const std::vector<double> e = runChild({"--child-editor", path});
        if (e.size() >= 8) {
            std::printf("| %.0f rows | %.2f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |\n",
                        e[3], fileSize(path) / 1e6, e[0], e[1], e[2], e[4], e[5], e[6], e[7]);
            std::fflush(stdout);
        }
        ::unlink(path.c_str());
    }
    ::rmdir(folder.c_str());
    return 0;
}
