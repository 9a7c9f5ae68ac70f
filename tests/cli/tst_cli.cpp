// SPDX-License-Identifier: GPL-3.0-or-later
// glazewright-cli as a user runs it: outputs, exit codes, usage errors, and a resave
// that never leaves a half-written file behind.
#include "CliRun.h"
#include "FullDisk.h"
#include "XmatComposer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Goldens and examples are read from the source tree, whose path is compiled in, not from the
// build tree.
QString sourcePath(const QString &relative)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/") + relative;
}

// Gives an empty array when the file cannot be opened, so callers check for an empty golden to
// tell a missing golden from a real mismatch.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file could be opened and every byte was written; an existing file is truncated
// first.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs a shell line; $CLI names the tool. For what QProcess cannot pass: names that are no
// valid text, and limits set with ulimit.
Run runShell(const QString &line, const QString &folder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool path reaches bash as a variable, so the command line only needs to quote "$CLI".
    environment.insert("CLI", QStringLiteral(GLAZEWRIGHT_CLI));
    process.setProcessEnvironment(environment);
    // Relative names in the line land in the given folder.
    process.setWorkingDirectory(folder);
    // The whole line goes to bash -c as one argument, so its own $'…' quoting turns escapes into
    // raw bytes in file names.
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), line});
    return finishRun(process);
}

QByteArray composed(const QByteArray &description)
{
    const std::string bytes = xmatgen::composeFile(description.toStdString());
    // Built with an explicit size, so zero bytes inside the composed file are kept.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The smallest header for items whose data part should fail to read.
const QByteArray Header = "header eCMaterialResource2 { classdata { u16 1 } }\n";

// A small sound file; `flag` is the byte of a bool property, `extra` more file items.
QByteArray smallFile(int flag = 1, const QByteArray &extra = QByteArray(),
                     const QByteArray &headerItems = QByteArray())
{
    // headerItems go into the header before its classdata, and extra follows the data item. For
    // example, smallFile(2) differs from smallFile() only at the bool byte, which is where check
    // is expected to report the first difference.
    return composed("header eCMaterialResource2 { " + headerItems +
                    " classdata { u16 1 } }\n"
                    "data eCColorSrcProxy { property Flag bool { bool " +
                    QByteArray::number(flag) +
                    " } classdata { u32 665 guid \"{00000000-0000-0000-0000-000000000001}\" } }\n" +
                    extra);
}

// Returns the index of the first differing byte, or the shorter length when one array is a prefix
// of the other. For example, sound + "tail" against sound gives sound.size(), and two equal arrays
// give their size.
int firstDifference(const QByteArray &a, const QByteArray &b)
{
    const int common = int(qMin(a.size(), b.size()));
    for (int i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return i;
        }
    }
    return common;
}

} // namespace

// All tests share one temporary folder. Files that several tests use, such as sound._xmat, are
// written again by each test that needs them.
class CliTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void help();
    void helpIsUnchanged();
    void usage_data();
    void usage();
    void describeAndRows_data();
    void describeAndRows();
    void exampleRows_data();
    void exampleRows();
    void unreadable_data();
    void unreadable();
    void check_data();
    void check();
    void checkSeveral();
    void resave();
    void resaveFailures_data();
    void resaveFailures();
    void newMaterial_data();
    void newMaterial();
    void newMaterialKinds();
    void fullDisk_data();
    void fullDisk();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void nameThatIsNoTextOpens();
    void folderNamesThatAreNoText();
    void argumentsThatAreNoTextAreWritten();
    void trailingBytesAreNamed();
    void bigFileUnderAMemoryLimit();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void CliTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Stops the run at once if the tool was not built at the compiled-in path.
    QVERIFY(QFileInfo::exists(QStringLiteral(GLAZEWRIGHT_CLI)));
}

void CliTest::help()
{
    const Run result = run({"--help"});
    QCOMPARE(result.exitCode, 0);
    // Each fragment must appear in standard output.
    for (const char *text :
         {"describe FILE", "rows FILE", "check FILE...", "resave IN OUT", "new KIND OUT",
          "new --list", "64"}) {
        QVERIFY2(result.out.contains(text), text);
    }
}

// The commands come from a table now; what --help prints stays as it was, byte for byte.
// The usage line names the program as it was started.
void CliTest::helpIsUnchanged()
{
    const Run result = run({"--help"});
    QCOMPARE(result.exitCode, 0);
    QByteArray out = result.out;
    // The tool prints the path it was started with, so that prefix is swapped for a fixed name
    // before comparing with the golden.
    const QByteArray started = "Usage: " + QByteArray(GLAZEWRIGHT_CLI) + ' ';
    QVERIFY(out.startsWith(started));
    out.replace(0, started.size(), "Usage: glazewright-cli ");
    const QByteArray golden = fileBytes(sourcePath("tests/cli/golden/help.txt"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(out, golden);
}

// Each row is a wrong command line, with a missing or extra argument, an unknown command or
// option, or an unknown kind.
void CliTest::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown command") << QStringList{"show", "a._xmat"};
    QTest::newRow("describe without a file") << QStringList{"describe"};
    QTest::newRow("describe with two files") << QStringList{"describe", "a", "b"};
    QTest::newRow("rows without a file") << QStringList{"rows"};
    QTest::newRow("check without a file") << QStringList{"check"};
    QTest::newRow("resave with one file") << QStringList{"resave", "a"};
    QTest::newRow("resave with three files") << QStringList{"resave", "a", "b", "c"};
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "describe", "a"};
    QTest::newRow("new without OUT") << QStringList{"new", "default"};
    QTest::newRow("new of an unknown kind") << QStringList{"new", "marble", "a._xmat"};
    QTest::newRow("new --list with a file") << QStringList{"new", "--list", "default", "a"};
}

void CliTest::usage()
{
    QFETCH(QStringList, arguments);
    const Run result = run(arguments);
    // A usage error exits with 64, writes nothing to standard output and prints the usage text to
    // standard error.
    QCOMPARE(result.exitCode, 64);
    QVERIFY(result.out.isEmpty());
    QVERIFY(result.err.contains("Usage:"));
}

void CliTest::describeAndRows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sample");
    for (const char *sample : {"every-color-source", "every-value-type"}) {
        QTest::newRow(qPrintable(QStringLiteral("describe ") + sample)) << "describe" << sample;
        QTest::newRow(qPrintable(QStringLiteral("rows ") + sample)) << "rows" << sample;
    }
}

// The same texts as the reviewed goldens of the material tests.
void CliTest::describeAndRows()
{
    QFETCH(QString, command);
    QFETCH(QString, sample);
    const Run result = run({command, sourcePath("tests/material/data/" + sample + "._xmat")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.err.isEmpty());
    // The golden's name follows the command, such as every-value-type.rows.txt.
    const QByteArray golden =
        fileBytes(sourcePath("tests/material/golden/" + sample + "." +
                             (command == "describe" ? "describe" : "rows") + ".txt"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(result.out, golden);
}

void CliTest::exampleRows_data()
{
    QTest::addColumn<QString>("example");
    for (const char *example : {"leafs", "light-streaks", "particle", "sky-dome", "typical"}) {
        QTest::newRow(example) << example;
    }
}

// The rows of every example stay as they were when they were reviewed, byte for byte.
void CliTest::exampleRows()
{
    QFETCH(QString, example);
    const Run result = run({"rows", sourcePath("examples/" + example + "._xmat")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.err.isEmpty());
    const QByteArray golden = fileBytes(sourcePath("tests/cli/golden/" + example + ".rows.txt"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(result.out, golden);
}

// Three faults for each of three commands: no file at all, the sound file cut by one byte, and a
// class the reader does not know.
void CliTest::unreadable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray sound = smallFile();
    for (const char *command : {"describe", "rows", "check"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 missing").arg(command)))
            << command << QByteArray() << "Unable to open";
        QTest::newRow(qPrintable(QStringLiteral("%1 cut").arg(command)))
            << command << sound.left(sound.size() - 1) << "Read over end of file.";
        QTest::newRow(qPrintable(QStringLiteral("%1 unknown class").arg(command)))
            << command << composed(Header + "data eCShaderNope { }")
            << "Unknown class and size: eCShaderNope";
    }
}

void CliTest::unreadable()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString file = path(QStringLiteral("unreadable._xmat"));
    // Removed first, so a file left by an earlier row cannot turn "missing" into a readable file.
    QFile::remove(file);
    if (!bytes.isNull()) {
        QVERIFY(writeBytes(file, bytes));
    }
    const Run result = run({command, file});
    QCOMPARE(result.exitCode, 2);
    // check reports each file as a line on standard output, "FILE: unreadable: MESSAGE". describe
    // and rows write nothing there and put the reason on standard error; all three exit with 2.
    if (command == QLatin1String("check")) {
        QVERIFY2(result.out.startsWith((file + ": unreadable: " + message).toUtf8()),
                 result.out.constData());
        QVERIFY(result.out.endsWith('\n'));
    } else {
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.contains(message.toUtf8()), result.err.constData());
    }
}

void CliTest::check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("canonical");

    // canonical is what the model writes back. When it differs from bytes, check must exit with 1
    // and name the first differing byte.
    const QByteArray sound = smallFile();
    QTest::newRow("sound") << sound << sound;
    QTest::newRow("example") << fileBytes(sourcePath("examples/typical._xmat"))
                             << fileBytes(sourcePath("examples/typical._xmat"));
    // The tail is dropped on writing, so the first difference is at sound.size().
    QTest::newRow("trailing bytes") << sound + "tail" << sound;
    QTest::newRow("bool byte 2") << smallFile(2) << sound;
    QTest::newRow("HasPropertyObject 5") << smallFile(1, {}, "has 5") << sound;
    // Stored sizes and offsets that the model recomputes make the file differ from what it writes.
    QTest::newRow("stored header sizes") << smallFile(1, "datasize 1 offset 0") << sound;
    QTest::newRow("stored object size") << smallFile(1, {}, "datasize 99") << sound;
}

// "differs at byte N" names the first byte where the model writes something else.
void CliTest::check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, canonical);
    const QString file = path(QStringLiteral("check._xmat"));
    QVERIFY(writeBytes(file, bytes));
    const Run result = run({"check", file});
    // Exit 0 with "identical" only when the bytes equal what the model writes.
    if (bytes == canonical) {
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, (file + ": identical\n").toUtf8());
    } else {
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(
            result.out,
            (file + QStringLiteral(": differs at byte %1\n").arg(firstDifference(bytes, canonical)))
                .toUtf8());
    }
}

void CliTest::checkSeveral()
{
    const QString sound = path(QStringLiteral("sound._xmat"));
    const QString tail = path(QStringLiteral("tail._xmat"));
    const QString missing = path(QStringLiteral("missing._xmat"));
    QVERIFY(writeBytes(sound, smallFile()));
    QVERIFY(writeBytes(tail, smallFile() + "x"));

    // One line per file, even when the same file is given twice.
    Run result = run({"check", sound, sound});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.count('\n'), 2);

    // The exit code follows the worst file: 1 here because of the tail, although the last file is
    // identical.
    result = run({"check", tail, sound});
    QCOMPARE(result.exitCode, 1);
    // tail._xmat is smallFile() plus one byte, so it differs at byte smallFile().size().
    QCOMPARE(result.out, (tail + QStringLiteral(": differs at byte %1\n").arg(smallFile().size()) +
                          sound + ": identical\n")
                             .toUtf8());

    // A missing file gives 2 even when it comes first and later files are still checked and
    // reported.
    result = run({"check", missing, tail, sound});
    QCOMPARE(result.exitCode, 2);
    const QList<QByteArray> lines = result.out.split('\n');
    // Three newline-terminated lines split into four parts, the last one empty.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], (missing + ": unreadable: Unable to open \"" + missing + "\".").toUtf8());
    QVERIFY(lines[1].startsWith(tail.toUtf8() + ": differs at byte "));
    QCOMPARE(lines[2], (sound + ": identical").toUtf8());

    QStringList examples;
    // Every example in the source folder, sorted by name; at least five are expected.
    for (const QString &name :
         QDir(sourcePath("examples")).entryList({"*._xmat"}, QDir::Files, QDir::Name)) {
        examples << sourcePath("examples/" + name);
    }
    QVERIFY(examples.size() >= 5);
    result = run(QStringList{"check"} + examples);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.count(": identical\n"), examples.size());
}

void CliTest::resave()
{
    const QString in = path(QStringLiteral("odd._xmat"));
    const QString out = path(QStringLiteral("resaved._xmat"));
    // The input has a bool byte of 2, HasPropertyObject 5 and a trailing item, all of which resave
    // must normalise.
    QVERIFY(writeBytes(in, smallFile(2, "trailing { raw \"tail\" }", "has 5")));
    // A longer existing target must be replaced whole, so none of the 10000 'z' bytes may remain
    // after the shorter output.
    QVERIFY(writeBytes(out, QByteArray(10000, 'z')));
    const Run result = run({"resave", in, out});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.isEmpty());
    // The result must equal the canonical small file byte for byte.
    QCOMPARE(fileBytes(out), smallFile());
    const Run check = run({"check", out});
    QCOMPARE(check.exitCode, 0);
}

void CliTest::newMaterial_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("shader");
    QTest::newRow("default") << "default" << QByteArray("eCShaderDefault");
    QTest::newRow("leafs") << "leafs" << QByteArray("eCShaderLeafs");
    QTest::newRow("particle") << "particle" << QByteArray("eCShaderParticle");
    QTest::newRow("light streaks") << "light-streaks" << QByteArray("eCShaderLightStreaks");
    QTest::newRow("sky dome") << "sky-dome" << QByteArray("eCShaderSkyDome");
}

void CliTest::newMaterial()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, shader);
    const QString out = path(kind + QStringLiteral("._xmat"));
    const Run result = run({"new", kind, out});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.err.isEmpty());
    // A new material must read back identical, and get must see the expected shader class as its
    // data class name.
    QCOMPARE(run({"check", out}).exitCode, 0);
    const Run described = run({"get", out, "Data/ClassName"});
    QCOMPARE(described.exitCode, 0);
    QCOMPARE(described.out.trimmed(), shader);
    // A folder that is not there: nothing written, the reason said.
    const Run failed = run({"new", kind, path(QStringLiteral("missing/new._xmat"))});
    QCOMPARE(failed.exitCode, 2);
    QVERIFY(!failed.err.isEmpty());
}

void CliTest::newMaterialKinds()
{
    const Run result = run({"new", "--list"});
    QCOMPARE(result.exitCode, 0);
    // The kinds are listed one per line, in this order.
    QCOMPARE(result.out, QByteArray("default\nleafs\nparticle\nlight-streaks\nsky-dome\n"));
}

// Two rows fail on the output side and two on the input side; kept._xmat is the existing target
// that must survive.
void CliTest::resaveFailures_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("missing directory") << "sound._xmat"
                                       << "no-such-dir/out._xmat";
    QTest::newRow("directory in the file's place") << "sound._xmat"
                                                   << "a-directory";
    QTest::newRow("input missing") << "missing._xmat"
                                   << "kept._xmat";
    QTest::newRow("input cut") << "cut._xmat"
                               << "kept._xmat";
}

// A failed resave leaves the target as it was and nothing else behind.
void CliTest::resaveFailures()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    const QByteArray sound = smallFile();
    QVERIFY(writeBytes(path("sound._xmat"), sound));
    // The first 30 bytes only, so reading runs past the end.
    QVERIFY(writeBytes(path("cut._xmat"), sound.left(30)));
    QVERIFY(writeBytes(path("kept._xmat"), "previous contents"));
    QVERIFY(QDir(m_dir.path()).mkpath("a-directory"));
    // The listing includes hidden entries, so a temporary file left behind by the write would show
    // up as a new name.
    const QStringList before =
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const Run result = run({"resave", path(in), path(out)});
    QCOMPARE(result.exitCode, 2);
    QVERIFY(!result.err.isEmpty());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
    QCOMPARE(fileBytes(path("kept._xmat")), QByteArray("previous contents"));
    QVERIFY(QFileInfo(path("a-directory")).isDir());
    // The folder in the file's place is neither replaced nor filled.
    QVERIFY(QDir(path("a-directory")).isEmpty());
}

void CliTest::fullDisk_data()
{
    // DISK/ names the full disk, where OLD is the file that must stay as it was.
    QTest::addColumn<QStringList>("arguments");
    const QString typical = sourcePath("examples/typical._xmat");
    const QString leafs = sourcePath("examples/leafs._xmat");
    const QString darken = QStringLiteral("Data/BlendMode=eEShaderMaterialBlendMode_Darken");
    QTest::newRow("resave") << QStringList{"resave", leafs, "DISK/OLD"};
    QTest::newRow("set -o") << QStringList{"set", leafs, darken, "-o", "DISK/OLD"};
    QTest::newRow("set in place") << QStringList{"set", "DISK/OLD", darken};
    // leafs.json is exported by fullDisk outside the full disk before the run, so import has its
    // input.
    QTest::newRow("import") << QStringList{"import", path("leafs.json"), "DISK/OLD"};
    QTest::newRow("export") << QStringList{"export", typical, "DISK/typical.json"};
}

// Each way of writing meets the full disk with the system's reason, keeps the old file and
// leaves no temporary file.
void CliTest::fullDisk()
{
    QFETCH(QStringList, arguments);
    // typical's bytes serve as OLD, the file each command would overwrite.
    const QByteArray old = fileBytes(sourcePath("examples/typical._xmat"));
    QCOMPARE(run({"export", sourcePath("examples/leafs._xmat"), path("leafs.json")}).exitCode, 0);
    const FullDisk disk(path("disk"), QStringLiteral("OLD"), old);
    // Skips with FullDisk's reason when no full disk can be set up on this machine.
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.reason()));
    }
    const QStringList before = disk.entries();
    for (QString &argument : arguments) {
        // Each DISK/ prefix becomes the disk's path for an empty name, so DISK/OLD names the old
        // file on it.
        argument.replace(QLatin1String("DISK/"), disk.filePath(QString()));
    }
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    // The system's own text for a full disk must reach standard error, after a colon.
    QVERIFY2(result.err.contains(": No space left on device\n"), result.err.constData());
    QCOMPARE(fileBytes(disk.filePath(QStringLiteral("OLD"))), old);
    // The same entries as before means no temporary file was left on the disk.
    QCOMPARE(disk.entries(), before);
}

void CliTest::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("/dev/zero") << "/dev/zero";
    QTest::newRow("folder") << "folder";
}

// A pipe without a writer would block any read for ever: the tool must refuse it at once.
void CliTest::specialFilesAreRefused()
{
    QFETCH(QString, kind);
    QString target = kind;
    if (kind == "fifo") {
        target = path("pipe._xmat");
        // QProcess::execute returns mkfifo's exit code, so 0 means the pipe exists.
        QVERIFY(QProcess::execute("mkfifo", {target}) == 0);
    } else if (kind == "folder") {
        target = path("folder._xmat");
        QVERIFY(QDir().mkpath(target));
    }
    // `check` of a folder checks the materials inside it; the others take files only.
    const QStringList commands = kind == "folder" ? QStringList{"describe", "rows"}
                                                  : QStringList{"check", "describe", "rows"};
    for (const QString &command : commands) {
        const Run result = run({command, target});
        QCOMPARE(result.exitCode, 2);
        // The message may be on either stream, since check reports on standard output.
        QVERIFY2((result.out + result.err).contains("Unable to open"), result.err.constData());
    }
    if (kind == "folder") {
        return;
    }
    // The commands that read a file's bytes at once refuse it as well, naming it.
    const QString typical = sourcePath("examples/typical._xmat");
    const QList<QStringList> reading = {
        {"find", "**/ImageFilePath", target}, {"get", target, "Revision"},
        {"export", target},                   {"diff", target, typical},
        {"diff", typical, target},            {"import", target, path("out._xmat")}};
    for (const QStringList &arguments : reading) {
        const Run result = run(arguments);
        QVERIFY2(result.exitCode == 2, qPrintable(arguments.join(' ')));
        // The refusal names the target, so the user can tell which of two files failed.
        QVERIFY2(result.err.contains(target.toUtf8()), result.err.constData());
        // import must not create its output when its input is refused.
        QVERIFY(!QFile::exists(path("out._xmat")));
    }
}

// Bytes 0xFF 0xFE are no UTF-8: the name must reach the system as given.
void CliTest::nameThatIsNoTextOpens()
{
    // cp makes a copy of typical under the two-byte name, then the tool checks it by that name.
    Run result = runShell(QStringLiteral("cp '%1' $'\\xff\\xfe._xmat' && \"$CLI\" check "
                                         "$'\\xff\\xfe._xmat'")
                              .arg(sourcePath("examples/typical._xmat")),
                          m_dir.path());
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.endsWith(": identical\n"), result.out.constData());
    result =
        runShell(QStringLiteral("\"$CLI\" describe $'\\xff\\xfe._xmat' > /dev/null"), m_dir.path());
    QCOMPARE(result.exitCode, 0);
    // QTemporaryDir cannot remove what it cannot name.
    runShell(QStringLiteral("rm $'\\xff\\xfe._xmat'"), m_dir.path());
}

// Names found in a folder keep their bytes too. 0xFF 0xFE and 0xFE 0xFF decode to the same
// replacement characters, so a lossy name would open one file twice or neither.
void CliTest::folderNamesThatAreNoText()
{
    // The two names differ only in byte order. typical and leafs are copied under them, so a
    // mixed-up name would show as a difference.
    const QString setup =
        QStringLiteral(
            "mkdir odd && cp '%1' odd/$'\\xff\\xfe._xmat' && cp '%2' odd/$'\\xfe\\xff._xmat'")
            .arg(sourcePath("examples/typical._xmat"), sourcePath("examples/leafs._xmat"));
    Run result = runShell(setup + QStringLiteral(" && \"$CLI\" check odd"), m_dir.path());
    QCOMPARE(result.exitCode, 0);
    // Undecodable bytes are printed as \xNN escapes; here \xFE\xFF is listed before \xFF\xFE.
    QCOMPARE(result.out, QByteArray("odd/\\xFE\\xFF._xmat: identical\n"
                                    "odd/\\xFF\\xFE._xmat: identical\n"));

    // Each file gets its own value and stays the only file by its name.
    result = runShell(
        QStringLiteral("\"$CLI\" set odd Data/BlendMode=eEShaderMaterialBlendMode_Darken && "
                       "\"$CLI\" get odd/$'\\xff\\xfe._xmat' Data/BlendMode && "
                       "\"$CLI\" get odd/$'\\xfe\\xff._xmat' Data/BlendMode && ls odd | wc -l"),
        m_dir.path());
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.endsWith("eEShaderMaterialBlendMode_Darken\n"
                                 "eEShaderMaterialBlendMode_Darken\n2\n"),
             result.out.constData());
    // set on a folder prints each change with its full row path and its old and new value.
    QVERIFY2(result.out.contains(": Data/Properties[13]/Properties[0]/Data/Value: "
                                 "eEShaderMaterialBlendMode_Masked -> "
                                 "eEShaderMaterialBlendMode_Darken\n"),
             result.out.constData());

    // Export writes NAME.json beside each file, import builds NAME from it again; one
    // file exports to the OUT.json it is given.
    result = runShell(
        QStringLiteral("\"$CLI\" export odd/$'\\xff\\xfe._xmat' one.json && test -s one.json && "
                       "\"$CLI\" export odd && test -s odd/$'\\xff\\xfe._xmat.json' "
                       "&& test -s odd/$'\\xfe\\xff._xmat.json' && "
                       "rm odd/$'\\xff\\xfe._xmat' && \"$CLI\" import odd && "
                       "\"$CLI\" check odd/$'\\xff\\xfe._xmat' && ls odd | wc -l"),
        m_dir.path());
    // Removed before the comparisons, because a failing QCOMPARE returns at once and the odd names
    // could not be cleaned up afterwards.
    runShell(QStringLiteral("rm -r odd"), m_dir.path());
    QCOMPARE(result.exitCode, 0);
    // After export, odd holds two materials and two .json files, and one.json lies outside it.
    // Removing one material leaves 3, and import rebuilds it from its .json, so ls counts 4 again.
    QVERIFY2(result.out.endsWith(": identical\n4\n"), result.out.constData());
}

// Outputs named on the command line keep their bytes too, also as --output=OUT; the two
// names that decode alike stay two files.
void CliTest::argumentsThatAreNoTextAreWritten()
{
    // Both outputs start from typical's content, because set writes typical's name with the
    // changed blend mode over the copy of leafs. The diff then shows that one change and exits
    // with 1, echoed after ';' so the chain goes on to ls, which counts 2 files.
    const QString commands =
        QStringLiteral(
            "mkdir written && cd written && "
            "\"$CLI\" resave '%1' $'\\xff\\xfe._xmat' && "
            "\"$CLI\" resave '%2' $'\\xfe\\xff._xmat' && "
            "\"$CLI\" check $'\\xff\\xfe._xmat' $'\\xfe\\xff._xmat' > /dev/null && "
            "\"$CLI\" set $'\\xff\\xfe._xmat' Data/BlendMode=eEShaderMaterialBlendMode_Darken "
            "--output=$'\\xfe\\xff._xmat' > /dev/null && "
            "\"$CLI\" diff $'\\xff\\xfe._xmat' $'\\xfe\\xff._xmat'; echo $? && ls | wc -l")
            .arg(sourcePath("examples/typical._xmat"), sourcePath("examples/leafs._xmat"));
    const Run result = runShell(commands, m_dir.path());
    // Cleaned up before comparing, because QCOMPARE returns on failure.
    runShell(QStringLiteral("rm -r written"), m_dir.path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("changed Data/BlendMode: "
                                    "eEShaderMaterialBlendMode_Masked -> "
                                    "eEShaderMaterialBlendMode_Darken\n1\n2\n"));
}

void CliTest::trailingBytesAreNamed()
{
    const QString tail = path("tail._xmat");
    // Five extra bytes after an example that reads back identical.
    QVERIFY(writeBytes(tail, fileBytes(sourcePath("examples/typical._xmat")) + "12345"));
    Run result = run({"check", tail});
    // check exits with 1, because the tail is not written back, and it also names the tail's size
    // on standard error.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains("5 bytes after the end of the material"), result.err.constData());
    result = run({"resave", tail, path("tail-out._xmat")});
    // resave still succeeds, dropping the tail, and gives the same note.
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.contains("5 bytes after the end of the material"), result.err.constData());
}

// A 2 GB file of which only the start is a material: read through bounded buffers, never
// whole, so a 512 MB limit on the address space is plenty.
void CliTest::bigFileUnderAMemoryLimit()
{
#ifdef GLAZEWRIGHT_SANITIZED
    QSKIP("the address sanitizer's shadow memory does not fit under an address-space limit");
#endif
    const QString big = path("big._xmat");
    QVERIFY(writeBytes(big, fileBytes(sourcePath("examples/typical._xmat"))));
    // Grows the file with zero bytes to 2,000,000,000 bytes; only its start is the example.
    QVERIFY(QFile::resize(big, qint64(2000) * 1000 * 1000));
    const Run result =
        runShell(QStringLiteral("ulimit -v 524288 && \"$CLI\" check big._xmat"), m_dir.path());
    // Removed before the comparisons, so a failure does not leave 2 GB behind.
    QFile::remove(big);
    // Exit 1 because the zero bytes after the material differ from what the model writes.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.out.contains("differs at byte"), result.out.constData());
    QVERIFY2(result.err.contains("bytes after the end of the material"), result.err.constData());
}

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
