// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pieces small enough that a stop is seen soon, large enough to cost nothing.
constexpr std::size_t PieceSize = std::size_t(1) << 20;

// strerror_r comes in two kinds; either gives the text without the race of strerror.
[[maybe_unused]] const char *errorTextOf(int result, const char *buffer)
{
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char *errorTextOf(const char *result, const char *)
{
    return result;
}

// The file a name stands for once its symbolic links are followed. A link that goes round
// in circles is left as it is; the rename then replaces the link itself.
QByteArray followLinks(const QByteArray &name)
{
    QByteArray current = name;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        QByteArray link(std::max<qsizetype>(info.st_size, 255) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), link.data(), link.size());
        if (length < 0 || length >= link.size()) {
            return current;
        }
        link.truncate(length);
        if (link.startsWith('/')) {
            current = link;
        } else {
            const qsizetype slash = current.lastIndexOf('/');
            current = slash < 0 ? link : current.left(slash + 1) + link;
        }
    }
    return name;
}

QByteArray folderOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : name.left(slash == 0 ? 1 : slash);
}

// "NAME.XXXXXX" with six random letters and digits, as QTemporaryFile names them.
QByteArray temporaryNameFor(const QByteArray &name)
{
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, int(sizeof Letters) - 2);
    QByteArray temporary = name + '.';
    for (int i = 0; i < 6; ++i) {
        temporary += Letters[pick(generator)];
    }
    return temporary;
}

// A temporary file of ours this old was left by a write that never finished (a crash, a
// power cut): a live write touches its file with every piece.
constexpr std::time_t StaleSeconds = 10 * 60;

// The temporary names this process is writing, which a sweep leaves alone however old.
std::mutex &namesInUseMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::set<QByteArray> &namesInUse()
{
    static std::set<QByteArray> names;
    return names;
}

void setInUse(const QByteArray &name, bool inUse)
{
    const std::lock_guard lock(namesInUseMutex());
    if (inUse) {
        namesInUse().insert(name);
    } else {
        namesInUse().erase(name);
    }
}

bool isOurTemporaryName(const char *entry, const QByteArray &base)
{
    const std::size_t length = std::strlen(entry);
    if (length != std::size_t(base.size()) + 7 || std::memcmp(entry, base.constData(),
                                                               std::size_t(base.size())) != 0 ||
        entry[base.size()] != '.') {
        return false;
    }
    for (std::size_t i = std::size_t(base.size()) + 1; i < length; ++i) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// Removes what earlier writes of `name` left behind: regular files of ours, named as
// temporaryNameFor names them, untouched for a while and not being written by this process.
void sweepStaleTemporaries(const QByteArray &name)
{
    const QByteArray folder = folderOf(name);
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray base = slash < 0 ? name : name.mid(slash + 1);
    DIR *listing = ::opendir(folder.constData());
    if (listing == nullptr) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(listing)) {
        if (!isOurTemporaryName(entry->d_name, base)) {
            continue;
        }
        const QByteArray path = folder + '/' + entry->d_name;
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || now - info.st_mtime < StaleSeconds) {
            continue;
        }
        // The name as this process's writers hold it: the target's, and the suffix.
        const QByteArray asHeld = name + QByteArray(entry->d_name + base.size());
        const std::lock_guard lock(namesInUseMutex());
        if (namesInUse().count(asHeld) == 0) {
            ::unlink(path.constData());
        }
    }
    ::closedir(listing);
}

// Whether a file opened without a name can be given one later: through /proc, which some
// sandboxes leave out.
bool canNameUnnamedFiles()
{
#ifdef O_TMPFILE
    return ::access("/proc/self/fd", X_OK) == 0;
#else
    return false;
#endif
}

} // namespace

SafeFileWriter::SafeFileWriter(FilePath target) : m_target(std::move(target)) {}

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

QString SafeFileWriter::systemErrorText(int code)
{
    char buffer[256] = {};
    return QString::fromLocal8Bit(errorTextOf(::strerror_r(code, buffer, sizeof buffer), buffer));
}

bool SafeFileWriter::fail(int code)
{
    discard();
    m_error = systemErrorText(code);
    return false;
}

bool SafeFileWriter::open()
{
    discard();
    m_error.clear();
    m_stopped = false;
    m_finalName = followLinks(m_target.native());
    struct stat old;
    m_keepMode = ::stat(m_finalName.constData(), &old) == 0;
    if (m_keepMode) {
        if (S_ISDIR(old.st_mode)) {
            return fail(EISDIR);
        }
        // A device or a pipe would be swapped for a plain file by the rename.
        if (!S_ISREG(old.st_mode)) {
            m_error = QStringLiteral("Not a regular file");
            return false;
        }
        // The rename would need only the folder's permission: a file that may not be
        // written is refused, as QSaveFile refused it.
        if (::access(m_finalName.constData(), W_OK) != 0) {
            return fail(errno);
        }
        m_keptMode = old.st_mode & 07777;
    }
    sweepStaleTemporaries(m_finalName);
    // A new file is made as any new file is, the umask applied; one that replaces another
    // is private until it has the old file's permissions.
    const mode_t mode = m_keepMode ? 0600 : 0666;
    // A file without a name, where the system has them, leaves nothing behind a crash; it
    // gets its name just before the rename.
#ifdef O_TMPFILE
    if (canNameUnnamedFiles()) {
        const int descriptor =
            ::open(folderOf(m_finalName).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            m_descriptor = descriptor;
            m_unnamed = true;
            if (m_keepMode) {
                // As QSaveFile does, a file that cannot take them is written all the same.
                (void)::fchmod(m_descriptor, m_keptMode);
            }
            return true;
        }
        // Not every file system has them: the named file follows, and its error stands.
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryNameFor(m_finalName);
        setInUse(name, true);
        const int descriptor =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            m_descriptor = descriptor;
            m_temporaryName = name;
            if (m_keepMode) {
                (void)::fchmod(m_descriptor, m_keptMode);
            }
            return true;
        }
        setInUse(name, false);
        if (errno != EEXIST) {
            return fail(errno);
        }
    }
    return fail(EEXIST);
}

bool SafeFileWriter::nameUnnamedFile()
{
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(m_descriptor);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryNameFor(m_finalName);
        setInUse(name, true);
        if (::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            m_temporaryName = name;
            m_unnamed = false;
            return true;
        }
        setInUse(name, false);
        if (errno != EEXIST) {
            return fail(errno);
        }
    }
    return fail(EEXIST);
}

bool SafeFileWriter::write(const char *data, std::size_t size)
{
    if (m_descriptor < 0) {
        return fail(EBADF);
    }
    // The system may take less than it is given (a signal, a big piece): the rest follows.
    while (size > 0) {
        const ssize_t count = ::write(m_descriptor, data, size);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        if (count == 0) {
            // Nothing taken and no reason given: as good as a full disk.
            return fail(ENOSPC);
        }
        data += count;
        size -= std::size_t(count);
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (m_descriptor < 0) {
        return fail(EBADF);
    }
    if (m_synced) {
        int result;
        do {
            result = ::fsync(m_descriptor);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            return fail(errno);
        }
    }
    if (m_unnamed && !nameUnnamedFile()) {
        return false;
    }
    // A failed close may be the first word of a failed write (on network file systems).
    const int descriptor = std::exchange(m_descriptor, -1);
    if (::close(descriptor) != 0 && errno != EINTR) {
        return fail(errno);
    }
    if (::rename(m_temporaryName.constData(), m_finalName.constData()) != 0) {
        return fail(errno);
    }
    setInUse(std::exchange(m_temporaryName, QByteArray()), false);
    if (m_synced) {
        // After the rename the folder's entry must reach the disk too, or a power cut may
        // bring back the old file (or none). The file is replaced by now: a folder that
        // cannot be synced is no failure of the write.
        const int folder =
            ::open(folderOf(m_finalName).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            ::close(folder);
        }
    }
    return true;
}

void SafeFileWriter::discard()
{
    if (m_descriptor >= 0) {
        ::close(std::exchange(m_descriptor, -1));
    }
    m_unnamed = false;
    if (!m_temporaryName.isEmpty()) {
        ::unlink(m_temporaryName.constData());
        setInUse(std::exchange(m_temporaryName, QByteArray()), false);
    }
}

bool SafeFileWriter::writeFile(std::string_view bytes, const Progress &progress)
{
    if (!open()) {
        return false;
    }
    const std::size_t total = bytes.size();
    const auto goOn = [&](std::size_t done) {
        if (!progress || progress(done, total)) {
            return true;
        }
        discard();
        m_stopped = true;
        return false;
    };
    for (std::size_t done = 0; done < total;) {
        if (!goOn(done)) {
            return false;
        }
        const std::size_t piece = progress ? std::min(PieceSize, total - done) : total - done;
        if (!write(bytes.data() + done, piece)) {
            return false;
        }
        done += piece;
    }
    return goOn(total) && commit();
}

bool SafeFileWriter::replace(const FilePath &target, std::string_view bytes, QString *error,
                             bool synced)
{
    SafeFileWriter writer(target);
    writer.setSynced(synced);
    if (writer.writeFile(bytes)) {
        return true;
    }
    if (error != nullptr) {
        *error = writer.errorString();
    }
    return false;
}

bool SafeFileWriter::replace(const QString &target, std::string_view bytes, QString *error,
                             bool synced)
{
    return replace(FilePath(target), bytes, error, synced);
}
