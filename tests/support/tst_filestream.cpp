// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxFileStream.h"
#include "vxReport.h"

#include <QtTest>

#include <bit>
#include <clocale>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One captured report, filled from the AllFields handler's arguments in the order level, line,
// source, category, message.
struct Report
{
    std::uint32_t level;
    std::uint32_t line;
    std::string source;
    std::string category;
    std::string message;
};

// This is a global so that the plain function recordReport can append to it. init() and failure()
// clear it, so counts start at zero.
std::vector<Report> reports;

// Installed once in initTestCase for every level, so every report that any stream makes lands
// here, log lines included.
void recordReport(std::uint32_t level, std::uint32_t line, const std::string &source,
                  const std::string &category, const std::string &message)
{
    reports.push_back({level, line, source, category, message});
}

// Runs an operation that must fail the way every stream misuse fails: one level-7 report
// from the stream unit, then vxException(0). Returns the report's message, or what went wrong.
QString failure(const std::function<void()> &operation)
{
    // Cleared first so that the single-report check below counts only what `operation` produced.
    reports.clear();
    try {
        operation();
    } catch (const vxException &exception) {
        // Each mismatch returns a text describing it instead of failing here, so a QCOMPARE
        // against the expected message prints what actually happened.
        if (exception.code() != 0) {
            return QStringLiteral("exception code %1").arg(exception.code());
        }
        // Exactly one report is required, so an extra warning or log line alongside the error also
        // fails the case.
        if (reports.size() != 1) {
            return QStringLiteral("%1 reports").arg(reports.size());
        }
        const Report &report = reports.front();
        // A nonzero line shows that the report carries a position in the stream code.
        if (report.level != 7 || report.category != "Error (/s)" ||
            report.source != "vxFileStream" || report.line == 0) {
            return QStringLiteral("report fields %1 %2 %3 %4")
                .arg(report.level)
                .arg(report.line)
                .arg(QString::fromStdString(report.source),
                     QString::fromStdString(report.category));
        }
        return QString::fromStdString(report.message);
    }
    // Reached only when `operation` returns normally. An exception of any other type is not caught
    // and passes through to the test.
    return QStringLiteral("no exception");
}

std::string randomBytes(std::size_t count, unsigned seed)
{
    // A seeded mt19937 gives the same bytes on every run, so a failing case repeats. Each byte
    // takes the low 8 bits of one 32-bit draw.
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char &byte : bytes) {
        byte = static_cast<char>(generator());
    }
    return bytes;
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file in binary mode; if the file cannot be opened, the iterator range is
    // empty and so is the result.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    // Truncates first, so new content replaces a longer file of the same name left by an earlier
    // case.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// Where two byte strings first differ, for a readable failure on large blocks.
QByteArray difference(const std::string &actual, const std::string &expected)
{
    // Equal strings give an empty message; QVERIFY2 prints the message only when its check fails.
    if (actual == expected) {
        return {};
    }
    std::size_t index = 0;
    // Stops at the shorter length when one string is a prefix of the other, so the reported index
    // then equals the smaller size.
    while (index < actual.size() && index < expected.size() && actual[index] == expected[index]) {
        ++index;
    }
    return QByteArray("sizes ") + QByteArray::number(qulonglong(actual.size())) + "/" +
           QByteArray::number(qulonglong(expected.size())) + ", first difference at " +
           QByteArray::number(qulonglong(index));
}

void swapBytes16(void *value)
{
    // Reverses the two bytes in place; the tests set it as a conversion step to mimic a host of
    // the other byte order.
    auto *bytes = static_cast<unsigned char *>(value);
    std::swap(bytes[0], bytes[1]);
}

void swapBytes32(void *value)
{
    auto *bytes = static_cast<unsigned char *>(value);
    // Reverses all four bytes, so 04 03 02 01 becomes 01 02 03 04.
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
}

using OutOperation = std::function<void(vxOutFileStream &)>;
using InOperation = std::function<void(vxInFileStream &)>;

} // namespace

// Registers the std::function types so they can be QTest data columns and QFETCH can copy them
// back out.
Q_DECLARE_METATYPE(OutOperation)
Q_DECLARE_METATYPE(InOperation)

class FileStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void openReports();
    void openFailures_data();
    void openFailures();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void filesOf4GiBAreRefused();
    void piecewiseReadsEqualWholeRead_data();
    void piecewiseReadsEqualWholeRead();
    void randomAccessFollowsTheFile_data();
    void randomAccessFollowsTheFile();
    void boundsAtTheEnd_data();
    void boundsAtTheEnd();
    void damagedLengthAllocatesNothing();
    void reopenStartsOver();
    void closedInputFailures_data();
    void closedInputFailures();
    void closedOutputFailures_data();
    void closedOutputFailures();
    void outputSeekAndOverwrite_data();
    void outputSeekAndOverwrite();
    void randomWritesFollowTheModel_data();
    void randomWritesFollowTheModel();
    void outputKeepsBytesWithoutTruncation();
    void typedValuesRoundTripLittleEndian();
    void conversionStepsApply();
    void texts_data();
    void texts();
    void textsIgnoreTheLocale();
    void writeFailures_data();
    void writeFailures();
    void writeFailureOnDestructionDoesNotThrow();

private:
    // Every file goes into the temporary directory, which is removed together with the test
    // object.
    std::string path(const char *name) const { return (m_dir.path() + '/' + name).toStdString(); }

    QTemporaryDir m_dir;
    std::string m_bytes; // 300000 bytes, also stored in the file "large"
};

void FileStreamTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Accepts levels 0 through UINT32_MAX, so no report is filtered out before recordReport sees
    // it.
    vxReportHandler handler;
    handler.kind = AllFields;
    handler.lowestLevel = 0;
    handler.highestLevel = UINT32_MAX;
    handler.allFields = recordReport;
    vxAddReportHandler(handler);

    // Seed 1 keeps the 300000 bytes the same on every run. Several tests cut prefixes of them
    // rather than writing new data.
    m_bytes = randomBytes(300000, 1);
    writeFile(path("large"), m_bytes);
}

void FileStreamTest::init()
{
    // Drops what the previous test left behind, including reports made by its streams'
    // destructors.
    reports.clear();
}

void FileStreamTest::openReports()
{
    // A successful open is expected to emit exactly one level-1 Log report that names the path in
    // quotes.
    vxInFileStream in(path("large"), 200000, std::ios::in | std::ios::binary);
    QCOMPARE(reports.size(), std::size_t(1));
    QCOMPARE(reports[0].level, 1u);
    QCOMPARE(reports[0].category, std::string("Log"));
    QCOMPARE(reports[0].source, std::string("vxFileStream"));
    QCOMPARE(reports[0].message, "Opening \"" + path("large") + "\".");
    QVERIFY(in.isOpen());
    QCOMPARE(in.path(), path("large"));
    QCOMPARE(in.size(), 300000u);

    reports.clear();
    // openMemory takes a name in place of a path. The same Opening report quotes that name, and
    // size() is the length of the given bytes.
    vxInFileStream memory;
    QVERIFY(memory.openMemory("bytes of large", m_bytes, 200000));
    QCOMPARE(reports.size(), std::size_t(1));
    QCOMPARE(reports[0].message, std::string("Opening \"bytes of large\"."));
    QCOMPARE(memory.size(), 300000u);

    reports.clear();
    // The output memory form takes only a buffer size and reports its opening in the same way.
    vxOutFileStream out;
    QVERIFY(out.openMemory("into memory", 128));
    QCOMPARE(reports.size(), std::size_t(1));
    QCOMPARE(reports[0].message, std::string("Opening \"into memory\"."));
}

void FileStreamTest::openFailures_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // An empty reason makes the message just "Unable to open \"path\"." with no explanation; among
    // these rows, only an input directory gets the regular-file reason.
    QTest::newRow("input missing file") << false << "missing"
                                        << "";
    QTest::newRow("input directory") << false << "directory"
                                     << ": it is not a regular file";
    QTest::newRow("output missing directory") << true << "missing/file"
                                              << "";
    QTest::newRow("output directory") << true << "directory"
                                      << "";
}

void FileStreamTest::openFailures()
{
    QFETCH(bool, output);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // mkpath also succeeds when the directory already exists, so every row can call it.
    QVERIFY(QDir(m_dir.path()).mkpath("directory"));
    const std::string target = path(name.toLatin1().constData());

    std::unique_ptr<vxFileStream> stream;
    if (output) {
        stream =
            std::make_unique<vxOutFileStream>(target, 200000, std::ios::out | std::ios::binary);
    } else {
        stream = std::make_unique<vxInFileStream>(target, 200000, std::ios::in | std::ios::binary);
    }
    // The first report is the Opening log and the second is the warning. Their differing line
    // numbers show that they come from separate places in the stream code.
    QCOMPARE(reports.size(), std::size_t(2));
    QCOMPARE(reports[1].level, 4u);
    QCOMPARE(reports[1].category, std::string("Warning (/s)"));
    const std::string message = "Unable to open \"" + target + "\"" + reason.toStdString() + ".";
    QCOMPARE(reports[1].message, message);
    if (!output) {
        // Only the input stream has openFailure(), hence the cast; the output rows skip this
        // check.
        QCOMPARE(static_cast<vxInFileStream &>(*stream).openFailure(), message);
    }
    QVERIFY(reports[1].line != reports[0].line);
    // A failed open is expected to leave the stream as if it had never been opened: size 0,
    // position 0 and an empty path.
    QVERIFY(!stream->isOpen());
    QCOMPARE(stream->size(), 0u);
    QCOMPARE(stream->tell(), 0u);
    QVERIFY(stream->path().empty());
}

void FileStreamTest::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO without a writer") << "fifo";
    QTest::newRow("endless device") << "/dev/zero";
    QTest::newRow("directory") << "directory";
    QTest::newRow("socket") << "socket";
}

// A FIFO nobody writes to would block the open for good, and /dev/zero would never end:
// both must be refused at once, like any other file that cannot be opened.
void FileStreamTest::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    std::string target = kind.toStdString();
    int socketDescriptor = -1;
    // Each kind except the device is created under the temporary directory. The device path is
    // used as given, and its row is skipped where the device does not exist.
    if (kind == "fifo") {
        target = path("fifo");
        QCOMPARE(::mkfifo(target.c_str(), 0600), 0);
    } else if (kind == "directory") {
        target = path("a-directory");
        QVERIFY(QDir(m_dir.path()).mkpath("a-directory"));
    } else if (kind == "socket") {
        target = path("socket");
        socketDescriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketDescriptor >= 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array, so the path and its terminating null must fit before strcpy
        // copies it.
        QVERIFY(target.size() < sizeof(address.sun_path));
        std::strcpy(address.sun_path, target.c_str());
        // bind creates the socket file at `target`, so the open below meets a socket rather than a
        // missing file.
        QCOMPARE(::bind(socketDescriptor, reinterpret_cast<sockaddr *>(&address), sizeof address),
                 0);
    } else if (!QFileInfo::exists(kind)) {
        QSKIP("no such device here");
    }

    vxInFileStream in;
    const bool opened = in.open(target, 200000, std::ios::in | std::ios::binary);
    if (socketDescriptor >= 0) {
        ::close(socketDescriptor);
    }
    QVERIFY(!opened);
    QVERIFY(!in.isOpen());
    const std::string message = "Unable to open \"" + target + "\": it is not a regular file.";
    QCOMPARE(reports.size(), std::size_t(2));
    QCOMPARE(reports[1].level, 4u);
    QCOMPARE(reports[1].category, std::string("Warning (/s)"));
    QCOMPARE(reports[1].message, message);
    QCOMPARE(in.openFailure(), message);
    // After a failed open, reads fail as they do on a closed stream, not with the open error.
    QCOMPARE(failure([&] { in.readU8(); }), QString("Read in closed file stream."));

    // A later successful open forgets the failure.
    QVERIFY(in.open(path("large"), 200000, std::ios::in | std::ios::binary));
    QVERIFY(in.openFailure().empty());
}

// Positions and sizes are 32-bit: the largest file that fits still opens and reads to its
// last byte, one byte more is refused instead of being read as a wrapped-around size.
void FileStreamTest::filesOf4GiBAreRefused()
{
    // `limit` is 2^32. The first file is one byte short of it, 0xFFFFFFFF bytes, which is the
    // largest size a 32-bit value holds.
    const qint64 limit = qint64(1) << 32;
    QFile file(QString::fromStdString(path("sparse")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // resize makes a sparse file where the file system allows it; elsewhere the case is skipped
    // rather than writing 4 GiB of real data.
    if (!file.resize(limit - 1)) {
        QSKIP("no sparse files of 4 GiB here");
    }
    file.close();

    vxInFileStream in;
    QVERIFY(in.open(path("sparse"), 200000, std::ios::in | std::ios::binary));
    QCOMPARE(in.size(), 0xFFFFFFFFu);
    // 0xFFFFFFFE is the offset of the last byte. A sparse hole reads as zero, and the read after
    // it is past the end.
    in.seek(0xFFFFFFFEu);
    QCOMPARE(in.readU8(), std::uint8_t(0));
    QCOMPARE(failure([&] { in.readU8(); }), QString("Read over end of file."));
    in.close();

    // Growing the file to exactly 2^32 bytes gives a size that 32 bits cannot hold, and the open
    // is expected to refuse it with its own reason.
    QVERIFY(file.resize(limit));
    reports.clear();
    QVERIFY(!in.open(path("sparse"), 200000, std::ios::in | std::ios::binary));
    const std::string message =
        "Unable to open \"" + path("sparse") + "\": files of 4 GiB or more are not supported.";
    QCOMPARE(reports.size(), std::size_t(2));
    QCOMPARE(reports[1].level, 4u);
    QCOMPARE(reports[1].message, message);
    QCOMPARE(in.openFailure(), message);
    QVERIFY(file.remove());
}

void FileStreamTest::piecewiseReadsEqualWholeRead_data()
{
    QTest::addColumn<uint>("bufferSize");
    QTest::addColumn<uint>("fileSize");
    QTest::addColumn<int>("piece"); // 0: a mixed sequence of piece sizes
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("memory");

    // Buffer sizes of 512 and 600 are much smaller than the 300000-byte file, while 200000 holds
    // two thirds of it, so pieces land inside a window, straddle its edge or exceed it.
    for (const uint bufferSize : {512u, 600u, 200000u}) {
        for (const int piece : {1, 2, 4, 7, 5000, 20001, 25000, 65536, 0}) {
            for (const bool typed : {false, true}) {
                // Typed reads exist only for 1, 2 and 4 bytes, so larger pieces get only the
                // untyped rows.
                if (typed && piece > 4) {
                    continue;
                }
                for (const bool memory : {false, true}) {
                    QTest::addRow("buffer %u piece %d%s%s", bufferSize, piece,
                                  typed ? " typed" : "", memory ? " memory" : "")
                        << bufferSize << 300000u << piece << typed << memory;
                }
            }
        }
    }
    // Files no larger than the smallest window.
    for (const uint fileSize : {1u, 300u, 512u, 1000u}) {
        // Piece 3 over 512 bytes ends with a 2-byte piece and over 1000 with a 1-byte one. With
        // piece 4, the 1-byte file is read as one short string, while 300, 512 and 1000 divide by
        // 4 and are read as U32s throughout.
        QTest::addRow("file %u piece 3", fileSize) << 512u << fileSize << 3 << false << false;
        QTest::addRow("file %u piece 4 typed", fileSize)
            << 200000u << fileSize << 4 << true << true;
    }
}

void FileStreamTest::piecewiseReadsEqualWholeRead()
{
    QFETCH(uint, bufferSize);
    QFETCH(uint, fileSize);
    QFETCH(int, piece);
    QFETCH(bool, typed);
    QFETCH(bool, memory);

    // The prefix is written fresh for each row so that the file form and the memory form see
    // identical bytes.
    const std::string expected = m_bytes.substr(0, fileSize);
    const std::string file = path("piecewise");
    writeFile(file, expected);
    vxInFileStream in;
    QVERIFY(memory ? in.openMemory("m", expected, bufferSize)
                   : in.open(file, bufferSize, std::ios::in | std::ios::binary));

    // Thirteen sizes, cycled by step % 13 when `piece` is 0. They mix tiny reads with reads larger
    // than the 512 and 600 windows but below the 200000 one.
    const int mixed[] = {1, 2, 4, 3, 30000, 1, 19999, 4, 700, 2, 20001, 128, 129};
    std::string actual;
    actual.reserve(fileSize);
    std::size_t step = 0;
    while (actual.size() < fileSize) {
        const std::uint32_t rest = fileSize - std::uint32_t(actual.size());
        std::uint32_t count = piece != 0 ? std::uint32_t(piece) : std::uint32_t(mixed[step++ % 13]);
        // The last piece is cut to what remains; piece 7 over 300000 bytes makes 42857 full
        // pieces, which leaves a 1-byte piece at the end.
        count = std::min(count, rest);
        // A piece that was cut no longer matches the typed width, so it goes through readString
        // instead.
        if (typed && count == std::uint32_t(piece)) {
            if (count == 1) {
                actual.push_back(char(in.readU8()));
            } else if (count == 2) {
                const std::uint16_t value = in.readU16();
                // The value is split low byte first, rebuilding the little-endian file bytes so
                // they can be compared with the raw expected string.
                actual.push_back(char(value & 0xff));
                actual.push_back(char(value >> 8));
            } else {
                std::uint32_t value = 0;
                // The pointer form of readU32 fills `value`; the forms that return a value are
                // used for 1 and 2 bytes.
                in.readU32(&value);
                for (int shift = 0; shift < 32; shift += 8) {
                    actual.push_back(char((value >> shift) & 0xff));
                }
            }
        } else {
            std::string block;
            in.readString(block, count);
            actual += block;
        }
        // The position must advance by exactly the bytes consumed after every piece, including
        // pieces that cross a window reload.
        QCOMPARE(in.tell(), std::uint32_t(actual.size()));
    }
    QVERIFY2(actual == expected, difference(actual, expected).constData());
    // Once every byte has been read, one byte more fails with the end-of-file message.
    QCOMPARE(failure([&] { in.readU8(); }), QString("Read over end of file."));
}

void FileStreamTest::randomAccessFollowsTheFile_data()
{
    QTest::addColumn<uint>("bufferSize");
    QTest::addColumn<uint>("fileSize");
    QTest::addColumn<uint>("seed");
    for (const uint bufferSize : {512u, 700u, 30000u, 200000u}) {
        for (const uint fileSize : {100000u, 300000u}) {
            // The seed is the sum of buffer size and file size, so each row has its own sequence
            // and every run repeats it.
            QTest::addRow("buffer %u file %u", bufferSize, fileSize)
                << bufferSize << fileSize << bufferSize + fileSize;
        }
    }
    // A file only a little bigger than one 512-byte window.
    QTest::newRow("small file") << 512u << 600u << 5u;
}

// Random seeks, skips and reads, each checked against the bytes and the position they must give;
// the window reloads in every direction, and failures must leave the position where it was.
void FileStreamTest::randomAccessFollowsTheFile()
{
    QFETCH(uint, bufferSize);
    QFETCH(uint, fileSize);
    QFETCH(uint, seed);
    const std::string bytes = m_bytes.substr(0, fileSize);
    writeFile(path("random"), bytes);
    vxInFileStream in(path("random"), bufferSize, std::ios::in | std::ios::binary);

    std::mt19937 generator(seed);
    // Picks uniformly from the closed range [low, high]. The values are 64-bit so that targets
    // past the end and negative results stay representable until they are cast.
    const auto pick = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(generator);
    };
    const std::int64_t size = fileSize;
    std::int64_t position = 0;
    // `position` models where the stream must be. Each branch updates it only on success, and the
    // check at the end of every step compares it with tell().
    for (int step = 0; step < 4000; ++step) {
        const int kind = int(pick(0, 5));
        if (kind == 0) {
            // Half of the seeks go anywhere up to two bytes past the end; the other half stay
            // within three bytes of the end, so the bounds are hit often.
            const std::int64_t target = pick(0, 1) ? pick(0, size + 2) : pick(size - 3, size + 2);
            // Seeking to exactly `size` is allowed; size + 1 and size + 2 must fail.
            if (target <= size) {
                in.seek(std::uint32_t(target));
                position = target;
            } else {
                QCOMPARE(failure([&] { in.seek(std::uint32_t(target)); }),
                         QString("Tried to seek over end of file."));
            }
        } else if (kind == 1) {
            // Three skips in four stay within 300 bytes. The rest reach up to 60000 bytes in
            // either direction, beyond the smaller windows.
            const std::int64_t offset = pick(0, 3) ? pick(-300, 300) : pick(-60000, 60000);
            const std::int64_t target = position + offset;
            // A target of exactly 0 or `size` is valid. Anything outside [0, size] must fail and
            // leave `position` unchanged.
            if (target >= 0 && target <= size) {
                in.skip(std::int32_t(offset));
                position = target;
            } else {
                QCOMPARE(failure([&] { in.skip(std::int32_t(offset)); }),
                         QString("Tried to exceed end of file."));
            }
        } else if (kind <= 3) {
            // Kinds 2 and 3 both read, so about a third of the steps are reads. The counts include
            // 0, sizes on either side of 20000, and 40000.
            static const std::int64_t counts[] = {0, 1, 3, 129, 600, 5000, 19999, 20001, 40000};
            const std::int64_t count = counts[pick(0, 8)];
            // The check is written as size - position so it cannot overflow. A read that would
            // overrun must fail as a whole.
            if (count <= size - position) {
                std::string block(std::size_t(count), '\0');
                in.read(block.data(), std::uint32_t(count));
                QVERIFY2(block == bytes.substr(std::size_t(position), std::size_t(count)),
                         qPrintable(QStringLiteral("step %1 read %2 at %3")
                                        .arg(step)
                                        .arg(count)
                                        .arg(position)));
                position += count;
            } else {
                // The block is made inside the lambda because the failing read must not move the
                // stream; its content is never checked.
                QCOMPARE(failure([&] {
                             std::string block(std::size_t(count), '\0');
                             in.read(block.data(), std::uint32_t(count));
                         }),
                         QString("Read over end of file."));
            }
        } else {
            if (position + 4 <= size) {
                std::uint32_t expected = 0;
                // memcpy takes the four bytes at `position` as the expected value in host byte
                // order.
                std::memcpy(&expected, bytes.data() + position, 4);
                QCOMPARE(in.readU32(), expected);
                position += 4;
            } else {
                QCOMPARE(failure([&] { in.readU32(); }), QString("Read over end of file."));
            }
        }
        // This also runs after failed operations, so it shows that a failed seek, skip or read
        // leaves the position where it was.
        QCOMPARE(std::int64_t(in.tell()), position);
    }
}

void FileStreamTest::boundsAtTheEnd_data()
{
    QTest::addColumn<uint>("bufferSize");
    QTest::addColumn<uint>("fileSize");
    for (const uint bufferSize : {512u, 200000u}) {
        // Sizes 0, 1, 129, and one under, at and one over 512 sit at the edges of the 512-byte
        // window; 300000 exceeds both buffers.
        for (const uint fileSize : {0u, 1u, 129u, 511u, 512u, 513u, 300000u}) {
            QTest::addRow("buffer %u file %u", bufferSize, fileSize) << bufferSize << fileSize;
        }
    }
}

void FileStreamTest::boundsAtTheEnd()
{
    QFETCH(uint, bufferSize);
    QFETCH(uint, fileSize);
    const std::string bytes = m_bytes.substr(0, fileSize);
    writeFile(path("bounds"), bytes);
    vxInFileStream in(path("bounds"), bufferSize, std::ios::in | std::ios::binary);
    QVERIFY(in.isOpen());
    QCOMPARE(in.size(), fileSize);

    // One more byte than the file holds fails and moves nothing.
    std::string block(fileSize + 1, '\0');
    // The overlong read fails at position 0; the whole file is then read in one call.
    QCOMPARE(failure([&] { in.read(block.data(), fileSize + 1); }),
             QString("Read over end of file."));
    QCOMPARE(in.tell(), 0u);
    in.read(block.data(), fileSize);
    QVERIFY(block.substr(0, fileSize) == bytes);
    QCOMPARE(in.tell(), fileSize);
    // A zero-byte read at the end succeeds; only a read of one byte or more past the end fails.
    in.read(block.data(), 0);
    QCOMPARE(failure([&] { in.read(block.data(), 1); }), QString("Read over end of file."));
    QCOMPARE(failure([&] { in.readU8(); }), QString("Read over end of file."));
    QCOMPARE(failure([&] { in.readU16(); }), QString("Read over end of file."));
    QCOMPARE(in.tell(), fileSize);

    in.seek(0);
    in.seek(fileSize);
    QCOMPARE(in.tell(), fileSize);
    // Seeking to `fileSize` is valid, while fileSize + 1 fails and does not move the position.
    QCOMPARE(failure([&] { in.seek(fileSize + 1); }), QString("Tried to seek over end of file."));
    QCOMPARE(in.tell(), fileSize);
    QCOMPARE(failure([&] { in.skip(1); }), QString("Tried to exceed end of file."));
    // Skipping back fileSize + 1 bytes from the end would land at -1, so it fails; skipping back
    // exactly fileSize lands on 0.
    QCOMPARE(failure([&] { in.skip(-std::int32_t(fileSize) - 1); }),
             QString("Tried to exceed end of file."));
    QCOMPARE(in.tell(), fileSize);
    in.skip(-std::int32_t(fileSize));
    QCOMPARE(in.tell(), 0u);
    QCOMPARE(failure([&] { in.skip(-1); }), QString("Tried to exceed end of file."));
    in.skip(std::int32_t(fileSize));
    QCOMPARE(in.tell(), fileSize);
    // fill(fileSize + 1) at the end is expected to fail with the same message as an overlong skip.
    QCOMPARE(failure([&] { in.fill(fileSize + 1); }), QString("Tried to exceed end of file."));
    // An empty file has no last byte to read again.
    if (fileSize > 0) {
        in.seek(fileSize - 1);
        QCOMPARE(char(in.readU8()), bytes.back());
    }
}

void FileStreamTest::damagedLengthAllocatesNothing()
{
    vxInFileStream in(path("large"), 200000, std::ios::in | std::ios::binary);
    in.seek(10);
    std::string text = "kept";
    // 0xFFFFFFF0 bytes is far more than the 299990 left after position 10, so the read must fail.
    // The target string must keep its old content and the position must stay at 10.
    QCOMPARE(failure([&] { in.readString(text, 0xFFFFFFF0u); }), QString("Read over end of file."));
    QCOMPARE(text, std::string("kept"));
    QCOMPARE(in.tell(), 10u);
}

void FileStreamTest::reopenStartsOver()
{
    writeFile(path("short"), "abcdef");
    // The stream starts deep in a large file with a small window, which checks that open() on an
    // already open stream resets size and position to those of the new file.
    vxInFileStream in(path("large"), 512, std::ios::in | std::ios::binary);
    in.seek(250000);
    QVERIFY(in.open(path("short"), 512, std::ios::in | std::ios::binary));
    QCOMPARE(in.size(), 6u);
    QCOMPARE(in.tell(), 0u);
    std::string text;
    in.readString(text, 6);
    QCOMPARE(text, std::string("abcdef"));
}

void FileStreamTest::closedInputFailures_data()
{
    QTest::addColumn<InOperation>("operation");
    QTest::addColumn<QString>("message");
    // Each row is a lambda run against three closed streams. Read rows share one message and seek
    // has its own.
    QTest::newRow("read") << InOperation([](vxInFileStream &in) {
        char byte;
        in.read(&byte, 1);
    }) << "Read in closed file stream.";
    QTest::newRow("readU8") << InOperation([](vxInFileStream &in) { in.readU8(); })
                            << "Read in closed file stream.";
    QTest::newRow("readU32") << InOperation([](vxInFileStream &in) { in.readU32(); })
                             << "Read in closed file stream.";
    QTest::newRow("readString") << InOperation([](vxInFileStream &in) {
        std::string text;
        in.readString(text, 3);
    }) << "Read in closed file stream.";
    QTest::newRow("seek") << InOperation([](vxInFileStream &in) { in.seek(5); })
                          << "Tried to seek in closed file stream.";
    // On a closed stream, skip and fill report the end-of-file message rather than a closed-stream
    // message.
    QTest::newRow("skip") << InOperation([](vxInFileStream &in) { in.skip(1); })
                          << "Tried to exceed end of file.";
    QTest::newRow("fill") << InOperation([](vxInFileStream &in) { in.fill(0); })
                          << "Tried to exceed end of file.";
}

void FileStreamTest::closedInputFailures()
{
    QFETCH(InOperation, operation);
    QFETCH(QString, message);

    // Three ways to be closed: an open that failed, a default-constructed stream, and a stream
    // opened and then closed.
    vxInFileStream missing(path("missing"), 200000, std::ios::in | std::ios::binary);
    QCOMPARE(failure([&] { operation(missing); }), message);

    vxInFileStream unopened;
    QCOMPARE(failure([&] { operation(unopened); }), message);

    vxInFileStream closed(path("large"), 200000, std::ios::in | std::ios::binary);
    closed.seek(1000);
    closed.close();
    QVERIFY(!closed.isOpen());
    // close() is expected to reset position and size to 0, even after a seek to 1000.
    QCOMPARE(closed.tell(), 0u);
    QCOMPARE(closed.size(), 0u);
    QCOMPARE(failure([&] { operation(closed); }), message);

    // Position 0 and an empty read need nothing from the file.
    missing.seek(0);
    missing.skip(0);
    missing.read(nullptr, 0);
    QCOMPARE(missing.tell(), 0u);
}

void FileStreamTest::closedOutputFailures_data()
{
    QTest::addColumn<OutOperation>("operation");
    // Every output operation on a closed stream, even close, seek(0) or skip(0), is expected to
    // give the same single message.
    QTest::newRow("flush") << OutOperation([](vxOutFileStream &out) { out.flush(); });
    QTest::newRow("write") << OutOperation([](vxOutFileStream &out) { out.write("a", 1); });
    QTest::newRow("writeU8") << OutOperation([](vxOutFileStream &out) { out.writeU8(1); });
    QTest::newRow("writeU32") << OutOperation([](vxOutFileStream &out) { out.writeU32(1); });
    QTest::newRow("number") << OutOperation([](vxOutFileStream &out) { out << 5; });
    QTest::newRow("newline") << OutOperation([](vxOutFileStream &out) { out << newline; });
    QTest::newRow("seek") << OutOperation([](vxOutFileStream &out) { out.seek(0); });
    QTest::newRow("skip") << OutOperation([](vxOutFileStream &out) { out.skip(0); });
    QTest::newRow("close") << OutOperation([](vxOutFileStream &out) { out.close(); });
}

void FileStreamTest::closedOutputFailures()
{
    QFETCH(OutOperation, operation);
    const QString message = "Tried to write in closed file stream.";

    // The missing parent directory makes this open fail.
    vxOutFileStream missing(path("missing/out"), 200000, std::ios::out | std::ios::binary);
    QCOMPARE(missing.size(), 0u);
    QCOMPARE(failure([&] { operation(missing); }), message);

    vxOutFileStream unopened;
    QCOMPARE(failure([&] { operation(unopened); }), message);

    vxOutFileStream closed(path("closed-out"), 200000, std::ios::out | std::ios::binary);
    closed.writeString("abc");
    closed.close();
    // The written bytes reach the file by close(), before the row's operation runs on the closed
    // stream.
    QCOMPARE(readFile(path("closed-out")), std::string("abc"));
    QCOMPARE(failure([&] { operation(closed); }), message);
}

void FileStreamTest::outputSeekAndOverwrite_data()
{
    QTest::addColumn<uint>("bufferSize");
    QTest::addColumn<uint>("length");
    QTest::addColumn<uint>("at");
    QTest::addColumn<uint>("patch");
    QTest::addColumn<bool>("memory");
    for (const bool memory : {false, true}) {
        const char *where = memory ? "memory" : "file";
        QTest::addRow("%s 10 bytes, 3 at 2", where) << 200000u << 10u << 2u << 3u << memory;
        QTest::addRow("%s small buffer 10 bytes, 3 at 2", where)
            << 128u << 10u << 2u << 3u << memory;
        // A 300-byte patch is larger than the 128-byte buffer.
        QTest::addRow("%s direct blocks", where) << 128u << 1000u << 500u << 300u << memory;
        QTest::addRow("%s patch up to the end", where) << 128u << 1000u << 700u << 300u << memory;
        // 900 + 250 = 1150 runs 150 bytes past the 1000-byte end, so the overwrite also extends
        // the size.
        QTest::addRow("%s patch past the end", where) << 200u << 1000u << 900u << 250u << memory;
        // `at` equals `length`: the seek goes to exactly the end, so the patch only appends.
        QTest::addRow("%s patch at the end", where) << 200000u << 10u << 10u << 5u << memory;
    }
}

void FileStreamTest::outputSeekAndOverwrite()
{
    QFETCH(uint, bufferSize);
    QFETCH(uint, length);
    QFETCH(uint, at);
    QFETCH(uint, patch);
    QFETCH(bool, memory);

    const std::string original = randomBytes(length, 2);
    const std::string replacement = randomBytes(patch, 3);
    std::string expected = original;
    // The expected bytes grow to the farther of the old end and the patch end, then the patch
    // overwrites in place; for 900 + 250 over 1000 the result is 1150 bytes.
    expected.resize(std::max<std::size_t>(length, at + patch));
    expected.replace(at, patch, replacement);

    std::string actual;
    {
        vxOutFileStream out;
        QVERIFY(memory ? out.openMemory("m", bufferSize)
                       : out.open(path("overwrite"), bufferSize, std::ios::out | std::ios::binary));
        out.writeString(original);
        QCOMPARE(out.size(), length);
        out.seek(at);
        QCOMPARE(out.tell(), at);
        out.writeString(replacement);
        QCOMPARE(out.tell(), at + patch);
        QCOMPARE(out.size(), std::uint32_t(expected.size()));
        // The end is now expected.size(), and seeking one byte past it must fail.
        QCOMPARE(failure([&] { out.seek(std::uint32_t(expected.size()) + 1); }),
                 QString("Tried to seek over end of file."));
        out.seek(std::uint32_t(expected.size()));
        if (memory) {
            // memoryBytes is read before and after close, and close must not change it.
            actual = out.memoryBytes();
            out.close();
            QCOMPARE(out.memoryBytes(), actual);
        }
    }
    // The file is read only after `out` has been destroyed at the closing brace, so its bytes must
    // be in the file by then.
    if (!memory) {
        actual = readFile(path("overwrite"));
    }
    QVERIFY2(actual == expected, difference(actual, expected).constData());
}

void FileStreamTest::randomWritesFollowTheModel_data()
{
    QTest::addColumn<uint>("bufferSize");
    QTest::addColumn<bool>("memory");
    for (const uint bufferSize : {128u, 300u, 200000u}) {
        QTest::addRow("file buffer %u", bufferSize) << bufferSize << false;
        QTest::addRow("memory buffer %u", bufferSize) << bufferSize << true;
    }
}

void FileStreamTest::randomWritesFollowTheModel()
{
    QFETCH(uint, bufferSize);
    QFETCH(bool, memory);
    // Seeding by buffer size gives each row its own repeatable sequence of writes, seeks and
    // skips.
    std::mt19937 generator(bufferSize);
    const auto pick = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(generator);
    };

    std::string model;
    std::int64_t position = 0;
    vxOutFileStream out;
    QVERIFY(memory ? out.openMemory("m", bufferSize)
                   : out.open(path("random-out"), bufferSize, std::ios::out | std::ios::binary));
    for (int step = 0; step < 3000; ++step) {
        const std::int64_t size = std::int64_t(model.size());
        // Kinds 0 and 1 write, 2 seeks, 3 skips, and 4 compares size() with the model, so writes
        // make up about two steps in five.
        const int kind = int(pick(0, 4));
        if (kind <= 1) {
            static const std::uint32_t counts[] = {1, 2, 4, 29, 127, 128, 129, 301, 1000};
            const std::uint32_t count = counts[pick(0, 8)];
            const std::string block = randomBytes(count, unsigned(step));
            // Half of the 4-byte writes go through writeU32 with the bytes read as a host value.
            // The model keeps the raw bytes either way, which matches only if writeU32 writes them
            // back in host order on this little-endian host.
            if (count == 4 && kind == 1) {
                std::uint32_t value = 0;
                std::memcpy(&value, block.data(), 4);
                out.writeU32(value);
            } else {
                out.write(block.data(), count);
            }
            // A write past the current end grows the model first, so replace then overwrites and
            // extends it as the stream does.
            if (model.size() < std::size_t(position) + count) {
                model.resize(std::size_t(position) + count);
            }
            model.replace(std::size_t(position), count, block);
            position += count;
        } else if (kind == 2) {
            const std::int64_t target = pick(0, size + 2);
            if (target <= size) {
                out.seek(std::uint32_t(target));
                position = target;
            } else {
                QCOMPARE(failure([&] { out.seek(std::uint32_t(target)); }),
                         QString("Tried to seek over end of file."));
            }
        } else if (kind == 3) {
            const std::int64_t offset = pick(-500, 500);
            const std::int64_t target = position + offset;
            if (target >= 0 && target <= size) {
                out.skip(std::int32_t(offset));
                position = target;
            } else {
                // A failed output skip carries the seek message, unlike a failed input skip.
                QCOMPARE(failure([&] { out.skip(std::int32_t(offset)); }),
                         QString("Tried to seek over end of file."));
            }
        } else {
            // size() is checked at random moments while bytes may still sit in the buffer, and
            // must always equal the model's length.
            QCOMPARE(std::int64_t(out.size()), std::int64_t(model.size()));
        }
        QCOMPARE(std::int64_t(out.tell()), position);
    }
    std::string actual;
    if (memory) {
        actual = out.memoryBytes();
    } else {
        // The file form is closed before reading so that its buffered bytes reach the file.
        out.close();
        actual = readFile(path("random-out"));
    }
    QVERIFY2(actual == model, difference(actual, model).constData());
}

void FileStreamTest::outputKeepsBytesWithoutTruncation()
{
    writeFile(path("kept"), "abcdef");
    {
        // With in|out the file is not truncated: the size is the old 6 bytes and the position
        // starts at the end, so the first write appends.
        vxOutFileStream out(path("kept"), 200000, std::ios::in | std::ios::out | std::ios::binary);
        QCOMPARE(out.size(), 6u);
        QCOMPARE(out.tell(), 6u);
        out.writeString("XY");
        out.seek(1);
        // The result has no extra byte, so writeCString writes only the character of "Q" without
        // its null, replacing the 'b'.
        out.writeCString("Q");
    }
    QCOMPARE(readFile(path("kept")), std::string("aQcdefXY"));

    // out alone truncates: the size is 0 at once and the file is empty after close.
    vxOutFileStream truncating(path("kept"), 200000, std::ios::out | std::ios::binary);
    QCOMPARE(truncating.size(), 0u);
    truncating.close();
    QCOMPARE(readFile(path("kept")), std::string());
}

void FileStreamTest::typedValuesRoundTripLittleEndian()
{
    {
        vxOutFileStream out(path("typed"), 200000, std::ios::out | std::ios::binary);
        out.writeU8(0xAB);
        out.writeU16(0x1234);
        out.writeU32(0x89ABCDEFu);
        out.writeU16(0xFFFE);
        out.writeU32(1);
    }
    const std::string bytes = readFile(path("typed"));
    // Little-endian bytes in order: ab; 34 12; ef cd ab 89; fe ff; 01 00 00 00, thirteen bytes in
    // all.
    QCOMPARE(QByteArray::fromStdString(bytes).toHex(), QByteArray("ab3412efcdab89feff01000000"));

    vxInFileStream in(path("typed"), 200000, std::ios::in | std::ios::binary);
    QCOMPARE(in.readU8(), std::uint8_t(0xAB));
    QCOMPARE(in.readU16(), std::uint16_t(0x1234));
    QCOMPARE(in.readU32(), 0x89ABCDEFu);
    std::uint16_t small = 0;
    // The pointer forms fill the variable they are given.
    in.readU16(&small);
    QCOMPARE(small, std::uint16_t(0xFFFE));
    std::uint32_t large = 0;
    in.readU32(&large);
    QCOMPARE(large, 1u);
    QCOMPARE(in.tell(), in.size());
}

// A big-endian host swaps bytes through the conversion steps; every typed operation uses them.
void FileStreamTest::conversionStepsApply()
{
    vxOutFileStream out;
    QVERIFY(out.openMemory("m", 128));
    // The conversion steps are public members assigned directly. With both swapping, 0x1234 comes
    // out as 12 34 instead of 34 12.
    out.convert16 = swapBytes16;
    out.convert32 = swapBytes32;
    out.writeU16(0x1234);
    out.writeU32(0x01020304u);
    out << newline;
    const std::string bytes = out.memoryBytes();
    // On this little-endian host the swap turns the line end around too.
    QCOMPARE(QByteArray::fromStdString(bytes).toHex(), QByteArray("1234010203040a0d"));

    vxInFileStream in;
    // Reading with the same swaps undoes them and gives back the values that were written.
    QVERIFY(in.openMemory("m", bytes, 512));
    in.convert16 = swapBytes16;
    in.convert32 = swapBytes32;
    QCOMPARE(in.readU16(), std::uint16_t(0x1234));
    QCOMPARE(in.readU32(), 0x01020304u);
}

void FileStreamTest::texts_data()
{
    QTest::addColumn<OutOperation>("operation");
    QTest::addColumn<QByteArray>("text");
    const auto row = [](const char *name, OutOperation operation, const char *text) {
        QTest::newRow(name) << operation << QByteArray(text);
    };
    row(
        "float 0.1", [](vxOutFileStream &out) { out << 0.1f; }, "0.1");
    // Floats and doubles are both expected with eight significant digits, switching to exponent
    // form for large and small magnitudes; 123456789.0 gives 1.2345679e+08 and -0.00001 gives
    // -1e-05.
    row(
        "float one third", [](vxOutFileStream &out) { out << 1.0f / 3.0f; }, "0.33333334");
    row(
        "double one third", [](vxOutFileStream &out) { out << 1.0 / 3.0; }, "0.33333333");
    row(
        "double large", [](vxOutFileStream &out) { out << 123456789.0; }, "1.2345679e+08");
    row(
        "double small", [](vxOutFileStream &out) { out << -0.00001; }, "-1e-05");
    row(
        "double whole", [](vxOutFileStream &out) { out << 100.0; }, "100");
    // Unsigned 32-bit values print as signed, so 2147483648 reads -2147483648 and 0xFFFFFFFF reads
    // -1. A 64-bit value keeps only its low 32 bits, so 0x100000007 prints 7.
    row(
        "u32 2147483648 as %d", [](vxOutFileStream &out) { out << std::uint32_t(2147483648u); },
        "-2147483648");
    row(
        "u32 max", [](vxOutFileStream &out) { out << std::uint32_t(0xFFFFFFFFu); }, "-1");
    row(
        "64 bits keep the low 32", [](vxOutFileStream &out) { out << std::int64_t(0x100000007LL); },
        "7");
    row(
        "i32", [](vxOutFileStream &out) { out << std::int32_t(-42); }, "-42");
    // 8-bit and 16-bit unsigned values stay unsigned; only the 32-bit form wraps.
    row(
        "u8", [](vxOutFileStream &out) { out << std::uint8_t(255); }, "255");
    row(
        "u16 unsigned", [](vxOutFileStream &out) { out << std::uint16_t(65535); }, "65535");
    row(
        "i16", [](vxOutFileStream &out) { out << std::int16_t(-1); }, "-1");
    // Booleans print as the words false and true.
    row(
        "false", [](vxOutFileStream &out) { out << false; }, "false");
    row(
        "true", [](vxOutFileStream &out) { out << true; }, "true");
    // newline writes CR LF.
    row(
        "newline", [](vxOutFileStream &out) { out << newline; }, "\r\n");
    row(
        "texts", [](vxOutFileStream &out) { out << std::string("a \"b\"") << "c" << newline; },
        "a \"b\"c\r\n");
    row(
        "chained line",
        [](vxOutFileStream &out) {
            out << "\tfloat Scale // " << 2.5f << newline << "\tbool On // " << true << newline;
        },
        "\tfloat Scale // 2.5\r\n\tbool On // true\r\n");
    // Floats at the edges: signed zeros, denormals, the largest values, infinities, NaNs
    // with payloads, and the places where eight digits stop being enough.
    const struct
    {
        std::uint32_t bits;
        const char *text;
    } floats[] = {
        {0x00000000u, "0"},
        {0x80000000u, "-0"},
        {0x3f800000u, "1"},
        {0xbf800000u, "-1"},
        {0x3f000000u, "0.5"},
        {0x00000001u, "1.4012985e-45"},
        {0x80000001u, "-1.4012985e-45"},
        {0x007fffffu, "1.1754942e-38"},
        {0x00800000u, "1.1754944e-38"},
        {0x7f7fffffu, "3.4028235e+38"},
        {0xff7fffffu, "-3.4028235e+38"},
        {0x7f800000u, "inf"},
        {0xff800000u, "-inf"},
        {0x7fc00000u, "nan"},
        {0xffc00000u, "-nan"},
        {0x7fc00001u, "nan"},
        {0x7f800001u, "nan"},
        {0xffbfffffu, "-nan"},
        {0x7149f2cau, "1e+30"},
        {0xf149f2cau, "-1e+30"},
        {0x4b800000u, "16777216"},
        {0x4b7fffffu, "16777215"},
        {0x4cbebc20u, "1e+08"},
        {0x4cbebc1fu, "99999992"},
        {0x4b3c614eu, "12345678"},
        {0x3727c5acu, "9.9999997e-06"},
        {0x38d1b717u, "9.9999997e-05"},
        {0x4f000000u, "2.1474836e+09"},
        {0xcf000000u, "-2.1474836e+09"},
        {0x5f800000u, "1.8446744e+19"},
        {0x40490fdbu, "3.1415927"},
        {0x3f7fffffu, "0.99999994"},
        {0x3f800001u, "1.0000001"},
        {0x461c3c00u, "9999"},
    };
    for (const auto &edge : floats) {
        // bit_cast rebuilds the exact float from its bits, including signed zeros and NaN payloads
        // that a literal could not give; each row name shows the bits in hex.
        const float value = std::bit_cast<float>(edge.bits);
        QTest::addRow("float %08x", edge.bits)
            << OutOperation([value](vxOutFileStream &out) { out << value; })
            << QByteArray(edge.text);
    }
    const struct
    {
        std::int64_t value;
        const char *text;
    } integers[] = {
        {2147483647LL, "2147483647"},
        {-2147483647LL - 1, "-2147483648"},
        {4294967296LL, "0"},
        {-9223372036854775807LL - 1, "0"},
        {9, "9"},
        {10, "10"},
    };
    for (const auto &edge : integers) {
        const std::int64_t value = edge.value;
        QTest::addRow("integer %lld", static_cast<long long>(value))
            << OutOperation([value](vxOutFileStream &out) { out << value; })
            << QByteArray(edge.text);
    }
    row(
        "signed char", [](vxOutFileStream &out) { out << std::int8_t(-128); }, "-128");
    // Numbers formatted near the buffer's end flush it first instead of running past it.
    row(
        "numbers across many buffer flushes",
        [](vxOutFileStream &out) {
            // 40 lines of 20 bytes each make 800 bytes, several times the 128-byte buffer, so
            // numbers keep being formatted close to its end.
            for (int index = 0; index < 40; ++index) {
                out << -1234567 << 1.0f / 3.0f << newline;
            }
        },
        QByteArray("-12345670.33333334\r\n").repeated(40).constData());
}

void FileStreamTest::texts()
{
    QFETCH(OutOperation, operation);
    QFETCH(QByteArray, text);
    vxOutFileStream out;
    // The 128-byte buffer is the same size as in the file form below, so both forms meet flushes
    // at the same points.
    QVERIFY(out.openMemory("texts", 128));
    operation(out);
    QCOMPARE(QByteArray::fromStdString(out.memoryBytes()), text);

    // The file form writes the same bytes.
    {
        // Destroyed at the closing brace, before the file is read back.
        vxOutFileStream file(path("texts"), 128, std::ios::out | std::ios::binary);
        operation(file);
    }
    QCOMPARE(QByteArray::fromStdString(readFile(path("texts"))), text);
}

void FileStreamTest::textsIgnoreTheLocale()
{
    // The current setting is saved so it can be restored. A German locale uses a comma as decimal
    // separator, so any locale-aware formatting would produce "2,5".
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE")) {
        QSKIP("no German locale installed");
    }
    vxOutFileStream out;
    QVERIFY(out.openMemory("m", 128));
    out << 2.5 << " " << 0.1f;
    // Restored before QCOMPARE, because a failed comparison returns from the test and would
    // otherwise leave the locale set for the tests after it.
    std::setlocale(LC_NUMERIC, previous.c_str());
    QCOMPARE(out.memoryBytes(), std::string("2.5 0.1"));
}

void FileStreamTest::writeFailures_data()
{
    QTest::addColumn<uint>("bufferSize");
    QTest::addColumn<OutOperation>("operation");
    // Ten bytes fit the 200000-byte buffer, so the error can only appear at flush, close or
    // size(). With 128 bytes, the second 100 bytes no longer fit and 1000 bytes exceed the buffer
    // outright, so those writes themselves meet the device.
    const auto bytes = [](std::uint32_t count) { return std::string(count, 'x'); };
    QTest::newRow("flush") << 200000u << OutOperation([=](vxOutFileStream &out) {
        out.writeString(bytes(10));
        out.flush();
    });
    QTest::newRow("close") << 200000u << OutOperation([=](vxOutFileStream &out) {
        out.writeString(bytes(10));
        out.close();
    });
    QTest::newRow("buffer overflow") << 128u << OutOperation([=](vxOutFileStream &out) {
        out.writeString(bytes(100));
        out.writeString(bytes(100));
    });
    QTest::newRow("direct block") << 128u << OutOperation([=](vxOutFileStream &out) {
        out.writeString(bytes(1000));
    });
    QTest::newRow("size") << 200000u << OutOperation([=](vxOutFileStream &out) {
        out.writeString(bytes(10));
        // Even size() is expected to fail here while the ten bytes are still pending.
        out.size();
    });
}

// /dev/full accepts the open and refuses every write, as a full disk would; the message
// carries the system's own words so the user knows to make room.
void FileStreamTest::writeFailures()
{
    QFETCH(uint, bufferSize);
    QFETCH(OutOperation, operation);
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
        QSKIP("no /dev/full here");
    }
    // Opening /dev/full succeeds, so only the write path can produce the failure.
    vxOutFileStream out("/dev/full", bufferSize, std::ios::out | std::ios::binary);
    QVERIFY(out.isOpen());
    QCOMPARE(failure([&] { operation(out); }),
             QString("Unable to write to file: No space left on device."));
}

void FileStreamTest::writeFailureOnDestructionDoesNotThrow()
{
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
        QSKIP("no /dev/full here");
    }
    {
        vxOutFileStream out("/dev/full", 200000, std::ios::out | std::ios::binary);
        out.writeString("lost");
        // Cleared after the write, so only what the destructor reports is counted. It must be one
        // level-7 error, and no exception may escape, since the test goes on.
        reports.clear();
    }
    QCOMPARE(reports.size(), std::size_t(1));
    QCOMPARE(reports[0].level, 7u);
    QCOMPARE(reports[0].message, std::string("Unable to write to file: No space left on device."));

    // Once reported, the same loss is not reported again on destruction.
    {
        vxOutFileStream out("/dev/full", 200000, std::ios::out | std::ios::binary);
        out.writeString("lost");
        // The flush reports the loss once; the destructor at the closing brace then adds nothing.
        QCOMPARE(failure([&] { out.flush(); }),
                 QString("Unable to write to file: No space left on device."));
        reports.clear();
    }
    QVERIFY(reports.empty());
}

// QTEST_APPLESS_MAIN runs the tests without an application object, since none of them shows a
// widget.
QTEST_APPLESS_MAIN(FileStreamTest)
#include "tst_filestream.moc"
