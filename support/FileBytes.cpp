// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

bool readFileBytes(const FilePath &path, std::string &bytes, QString &error)
{
    // Opened without waiting: a FIFO would block the open until a writer comes, and is
    // refused below like any other file that is not a regular one.
    const int descriptor =
        ::open(path.native().constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = descriptor < 0 ? systemError(errno) : QStringLiteral("Not a regular file");
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return false;
    }
    // A regular file ignores O_NONBLOCK; it is dropped all the same, so reads wait as usual.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // One read of the size the file has and a byte more, which tells its end; a file that
    // grows meanwhile, or one larger than is worth asking for at once, is read on in pieces.
    const std::size_t expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    const std::size_t start = bytes.size();
    std::size_t size = start;
    bytes.resize(start + std::min<std::size_t>(expected, std::size_t(1) << 26) + 1);
    ssize_t count = 0;
    while (true) {
        if (size == bytes.size()) {
            bytes.resize(size + (std::size_t(1) << 16));
        }
        count = ::read(descriptor, bytes.data() + size, bytes.size() - size);
        if (count <= 0) {
            break;
        }
        size += static_cast<std::size_t>(count);
        if (size < bytes.size() && size - start == expected) {
            break;
        }
    }
    const int readError = errno;
    ::close(descriptor);
    bytes.resize(size);
    if (count < 0) {
        error = systemError(readError);
        return false;
    }
    return true;
}
