// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilePath.h"
#include "FullDisk.h"
#include "SafeFileWriter.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QByteArray &native)
{
    std::string text;
    const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return QByteArray("(cannot open)");
    }
    char piece[65536];
    ssize_t count;
    while ((count = ::read(descriptor, piece, sizeof piece)) > 0) {
        text.append(piece, std::size_t(count));
    }
    ::close(descriptor);
    return QByteArray::fromStdString(text);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Everything in a folder, hidden files too, so a temporary file left behind shows.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What a folder holds, read by its bytes: QDir cannot reach a folder whose name is no text.
int nativeEntryCount(const QByteArray &folder)
{
    DIR *directory = ::opendir(folder.constData());
    if (directory == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent *entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            ++count;
        }
    }
    ::closedir(directory);
    return count;
}

unsigned modeOf(const QByteArray &native)
{
    struct stat info;
    return ::stat(native.constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Bytes no two pieces of which are alike, so a piece written twice or skipped shows.
std::string contents(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = char((i * 131 + i / 251) & 0xFF);
    }
    return bytes;
}

// Whether the system gives a file in `folder` without a name that can be named later.
bool hasUnnamedFiles(const QString &folder)
{
#ifdef O_TMPFILE
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    return ::access("/proc/self/fd", X_OK) == 0;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

// Sets a file's times an hour back.
bool makeOld(const QString &path)
{
    const struct timespec hourAgo = {::time(nullptr) - 3600, 0};
    const struct timespec times[2] = {hourAgo, hourAgo};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class SafeFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void replaces_data();
    void replaces();
    void failureLeavesTheOldFile_data();
    void failureLeavesTheOldFile();
    void fullDiskLeavesTheOldFile();
    void stopLeavesTheOldFile_data();
    void stopLeavesTheOldFile();
    void writesInPiecesAndDiscardsWhenNotCommitted();
    void crashLeavesNoTemporaryFile();
    void sweepsOnlyStaleTemporariesOfTheTarget();
    void keepsPermissionsAndFollowsLinks();
    void namesThatAreNoText_data();
    void namesThatAreNoText();
};

void SafeFileWriterTest::replaces_data()
{
    QTest::addColumn<bool>("old");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<bool>("withProgress");
    QTest::newRow("new file") << false << 1000 << true << false;
    QTest::newRow("over an old file") << true << 1000 << true << false;
    QTest::newRow("empty over an old file") << true << 0 << true << true;
    QTest::newRow("not synced") << true << 1000 << false << false;
    // More than one piece: each is asked for, in order, and all arrive.
    QTest::newRow("pieces with progress") << true << (3 << 20) + 17 << true << true;
}

void SafeFileWriterTest::replaces()
{
    QFETCH(bool, old);
    QFETCH(int, size);
    QFETCH(bool, synced);
    QFETCH(bool, withProgress);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target.bin"));
    if (old) {
        QVERIFY(writeBytes(path, QByteArray(5000, 'o')));
    }
    const std::string bytes = contents(std::size_t(size));
    QList<std::pair<std::uint64_t, std::uint64_t>> calls;
    SafeFileWriter::Progress progress;
    if (withProgress) {
        progress = [&](std::uint64_t done, std::uint64_t total) {
            calls.append({done, total});
            return true;
        };
    }
    SafeFileWriter writer{FilePath(path)};
    writer.setSynced(synced);
    QVERIFY2(writer.writeFile(bytes, progress), qPrintable(writer.errorString()));
    QVERIFY(writer.errorString().isEmpty());
    QCOMPARE(bytesOf(QFile::encodeName(path)), QByteArray::fromStdString(bytes));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target.bin")});
    if (withProgress) {
        QVERIFY(!calls.isEmpty());
        QCOMPARE(calls.last(), std::make_pair(std::uint64_t(size), std::uint64_t(size)));
        for (qsizetype i = 1; i < calls.size(); ++i) {
            QVERIFY(calls[i].first > calls[i - 1].first);
        }
        QCOMPARE(calls.size(), qsizetype(size + (1 << 20) - 1) / (1 << 20) + 1);
    }
}

void SafeFileWriterTest::failureLeavesTheOldFile_data()
{
    // The target, made in a temporary folder; what the failure says.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing folder") << "missing folder" << systemText(ENOENT);
    QTest::newRow("folder in the target's place") << "folder" << systemText(EISDIR);
    // A pipe (or a device) would be swapped for a plain file by the rename.
    QTest::newRow("pipe in the target's place") << "pipe" << QStringLiteral("Not a regular file");
    // The name fits, the temporary file's longer one does not.
    QTest::newRow("name too long for the temporary file")
        << "long name" << systemText(ENAMETOOLONG);
}

void SafeFileWriterTest::failureLeavesTheOldFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QString target;
    if (kind == QLatin1String("missing folder")) {
        target = dir.filePath(QStringLiteral("missing/target.bin"));
    } else if (kind == QLatin1String("folder")) {
        target = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkdir(target));
    } else if (kind == QLatin1String("pipe")) {
        target = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        target = dir.filePath(QString(255, QLatin1Char('n')));
        QVERIFY(writeBytes(target, "old"));
    }
    const QStringList before = entries(dir.path());
    QString reason;
    QVERIFY(!SafeFileWriter::replace(target, "new contents", &reason));
    QCOMPARE(reason, error);
    QCOMPARE(entries(dir.path()), before);
    const QFileInfo info(target);
    if (kind == QLatin1String("folder")) {
        QVERIFY(info.isDir());
        QVERIFY(QDir(target).isEmpty());
    } else if (kind == QLatin1String("pipe")) {
        struct stat status;
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    } else if (kind == QLatin1String("long name")) {
        QCOMPARE(bytesOf(QFile::encodeName(target)), QByteArray("old"));
    }
}

// The disk fills up while the new file is written: the system's reason, the old file as it
// was, no temporary file left.
void SafeFileWriterTest::fullDiskLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QByteArray old(3000, 'o');
    const FullDisk disk(dir.filePath(QStringLiteral("disk")), QStringLiteral("old.bin"), old);
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.reason()));
    }
    const QStringList before = disk.entries();
    const std::string bytes = contents(200000);
    for (const QString &name : {QStringLiteral("old.bin"), QStringLiteral("new.bin")}) {
        SafeFileWriter writer{FilePath(disk.filePath(name))};
        QVERIFY(!writer.writeFile(bytes));
        QCOMPARE(writer.errorString(), systemText(ENOSPC));
        QVERIFY(!writer.wasStopped());
        QCOMPARE(disk.entries(), before);
    }
    QCOMPARE(bytesOf(QFile::encodeName(disk.filePath(QStringLiteral("old.bin")))), old);
}

void SafeFileWriterTest::stopLeavesTheOldFile_data()
{
    // The progress call that says stop: the first, one between pieces, or the last, just
    // before the rename (three and a half pieces: the fifth call).
    QTest::addColumn<int>("stopAt");
    QTest::newRow("before the first piece") << 0;
    QTest::newRow("between pieces") << 2;
    QTest::newRow("before the rename") << 4;
}

void SafeFileWriterTest::stopLeavesTheOldFile()
{
    QFETCH(int, stopAt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target.bin"));
    QVERIFY(writeBytes(path, "old contents"));
    int calls = 0;
    SafeFileWriter writer{FilePath(path)};
    QVERIFY(!writer.writeFile(contents((7 << 20) / 2),
                              [&](std::uint64_t, std::uint64_t) { return calls++ != stopAt; }));
    QCOMPARE(calls, stopAt + 1);
    QVERIFY(writer.wasStopped());
    QVERIFY(writer.errorString().isEmpty());
    QCOMPARE(bytesOf(QFile::encodeName(path)), QByteArray("old contents"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target.bin")});

    // The same writer goes through afterwards.
    QVERIFY2(writer.writeFile("new"), qPrintable(writer.errorString()));
    QVERIFY(!writer.wasStopped());
    QCOMPARE(bytesOf(QFile::encodeName(path)), QByteArray("new"));
}

void SafeFileWriterTest::writesInPiecesAndDiscardsWhenNotCommitted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target.bin"));
    QVERIFY(writeBytes(path, "old"));
    {
        SafeFileWriter writer{FilePath(path)};
        QVERIFY(writer.open());
        QVERIFY(writer.write("first "));
        // The temporary file has no name while it is written, where the system allows;
        // else it lies beside the target.
        if (hasUnnamedFiles(dir.path())) {
            QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target.bin")});
        } else {
            QCOMPARE(entries(dir.path()).size(), 2);
            QVERIFY(entries(dir.path()).last().startsWith(QLatin1String("target.bin.")));
        }
    }
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target.bin")});
    QCOMPARE(bytesOf(QFile::encodeName(path)), QByteArray("old"));

    SafeFileWriter writer{FilePath(path)};
    QVERIFY(writer.open());
    QVERIFY(writer.write("first "));
    QVERIFY(writer.write(std::string_view("second")));
    QVERIFY(writer.commit());
    QCOMPARE(bytesOf(QFile::encodeName(path)), QByteArray("first second"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target.bin")});
    // Nothing is open any more: a write now fails and touches nothing.
    QVERIFY(!writer.write("more"));
    QCOMPARE(writer.errorString(), systemText(EBADF));
    QCOMPARE(bytesOf(QFile::encodeName(path)), QByteArray("first second"));
}

// A process that dies in the middle of a write leaves no file where the system has unnamed
// ones; what it leaves elsewhere is gone after the next save of the file.
void SafeFileWriterTest::crashLeavesNoTemporaryFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target.bin"));
    QVERIFY(writeBytes(path, "old"));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        SafeFileWriter writer{FilePath(path)};
        const bool written = writer.open() && writer.write("half of the new");
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(bytesOf(QFile::encodeName(path)), QByteArray("old"));
    if (hasUnnamedFiles(dir.path())) {
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target.bin")});
    }
    for (const QString &left : entries(dir.path())) {
        QVERIFY(makeOld(dir.filePath(left)));
    }
    QVERIFY(SafeFileWriter::replace(path, "new", nullptr));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("target.bin")});
    QCOMPARE(bytesOf(QFile::encodeName(path)), QByteArray("new"));
}

// Only files named as the writer names its temporary files, for this target, and untouched
// for a while, are taken for remains of a crash.
void SafeFileWriterTest::sweepsOnlyStaleTemporariesOfTheTarget()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target.bin"));
    QVERIFY(writeBytes(path, "old"));
    const QStringList stale = {QStringLiteral("target.bin.Ab12Cd"),
                               QStringLiteral("target.bin.zzzzzz")};
    const QStringList kept = {
        QStringLiteral("target.bin.Ab12C"),   // five letters
        QStringLiteral("target.bin.Ab-2Cd"),  // not a letter
        QStringLiteral("target.bin.Ab12Cde"), // seven
        QStringLiteral("other.bin.Ab12Cd"),   // another file's
        QStringLiteral("target.bin.Fresh1"),  // written a moment ago
    };
    for (const QString &name : stale + kept) {
        QVERIFY(writeBytes(dir.filePath(name), "left"));
        if (name != QLatin1String("target.bin.Fresh1")) {
            QVERIFY(makeOld(dir.filePath(name)));
        }
    }
    // A folder of that name is nobody's temporary file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target.bin.Folder")));
    QVERIFY(makeOld(dir.filePath(QStringLiteral("target.bin.Folder"))));
    QVERIFY(SafeFileWriter::replace(path, "new", nullptr));
    QStringList expected = kept;
    expected << QStringLiteral("target.bin") << QStringLiteral("target.bin.Folder");
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
}

void SafeFileWriterTest::keepsPermissionsAndFollowsLinks()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray kept = folder + "/kept.bin";
    QVERIFY(writeBytes(QFile::decodeName(kept), "old"));
    QCOMPARE(::chmod(kept.constData(), 0640), 0);
    QVERIFY(SafeFileWriter::replace(FilePath::fromNative(kept), "new", nullptr));
    QCOMPARE(modeOf(kept), 0640u);

    // A new file has the permissions any new file gets.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QByteArray fresh = folder + "/fresh.bin";
    QVERIFY(SafeFileWriter::replace(FilePath::fromNative(fresh), "new", nullptr));
    QCOMPARE(modeOf(fresh), 0666u & ~unsigned(mask));

    // Through a relative link: the file it names is replaced, the link stays.
    const QByteArray link = folder + "/link.bin";
    QCOMPARE(::symlink("kept.bin", link.constData()), 0);
    QVERIFY(SafeFileWriter::replace(FilePath::fromNative(link), "through the link", nullptr));
    struct stat info;
    QCOMPARE(::lstat(link.constData(), &info), 0);
    QVERIFY(S_ISLNK(info.st_mode));
    QCOMPARE(bytesOf(kept), QByteArray("through the link"));
    QCOMPARE(modeOf(kept), 0640u);
    QCOMPARE(entries(dir.path()), QStringList({"fresh.bin", "kept.bin", "link.bin"}));
}

void SafeFileWriterTest::namesThatAreNoText_data()
{
    // 0xFF 0xFE and 0xFE 0xFF are no UTF-8 and decode to the same replacement characters.
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("file name") << QByteArray() << QByteArray("\xFF\xFE.bin");
    QTest::newRow("folder name") << QByteArray("\xFE\xFF") << QByteArray("plain.bin");
}

void SafeFileWriterTest::namesThatAreNoText()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    QByteArray base = QFile::encodeName(dir.path());
    if (!folder.isEmpty()) {
        base += '/' + folder;
        QCOMPARE(::mkdir(base.constData(), 0700), 0);
    }
    const QByteArray native = base + '/' + name;
    const FilePath path = FilePath::fromNative(native);
    QVERIFY(path.hasNativeName());
    QVERIFY(QFile::encodeName(path.text()) != native);

    for (const char *bytes : {"first", "second"}) {
        SafeFileWriter writer(path);
        QVERIFY2(writer.writeFile(bytes), qPrintable(writer.errorString()));
        QCOMPARE(bytesOf(native), QByteArray(bytes));
    }
    // The decoded name names no file; the one file in the folder is the one by those bytes.
    QVERIFY(!QFile::exists(path.text()));
    QCOMPARE(nativeEntryCount(base), 1);

    // A name beside it keeps the bytes too.
    const FilePath json = path.withSuffix(QStringLiteral(".json"));
    QCOMPARE(json.native(), native + ".json");
    QCOMPARE(json.withoutSuffix(QStringLiteral(".json")), path);
    QCOMPARE(path.nativeFolder(), base);
    QVERIFY(SafeFileWriter::replace(json, "{}", nullptr));
    QCOMPARE(bytesOf(native + ".json"), QByteArray("{}"));

    // QTemporaryDir cannot remove what it cannot name.
    QCOMPARE(::unlink(native.constData()), 0);
    QCOMPARE(::unlink((native + ".json").constData()), 0);
    if (!folder.isEmpty()) {
        QCOMPARE(::rmdir(base.constData()), 0);
    }
}

QTEST_GUILESS_MAIN(SafeFileWriterTest)
#include "tst_safefilewriter.moc"
