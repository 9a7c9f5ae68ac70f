// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxFileStream.h"

#include "vxReport.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string &sourceName()
{
    static const std::string name("vxFileStream");
    return name;
}

constexpr std::uint32_t KeptBehind = 128;
constexpr std::uint32_t DirectReadThreshold = 20000;
constexpr std::uint32_t SmallestInputBuffer = 512;
constexpr std::uint32_t SmallestOutputBuffer = 128;
static_assert(SmallestOutputBuffer >= vxOutFileStream::MostReserved);
// Marks the input window as not yet loaded, so the first fill always reads.
constexpr std::uint32_t NotLoaded = 123456;

[[noreturn]] void reportError(std::uint32_t line, const char *message)
{
    vxReport(sourceName(), line, 7, 0, "Error (/s)", message);
    throw vxException(0); // not reached: a report with a code always throws
}

std::string quoted(const std::string &path)
{
    return "\"" + path + "\".";
}

// Unbuffered, because the streams keep their own buffer and read or write it in one piece.
std::unique_ptr<std::filebuf> openFile(const std::string &path, std::ios_base::openmode mode)
{
    std::error_code error;
    // The system would open a directory for reading; it is no file to read or write.
    if (std::filesystem::is_directory(path, error)) {
        return nullptr;
    }
    auto file = std::make_unique<std::filebuf>();
    file->pubsetbuf(nullptr, 0);
    if (!file->open(path, mode)) {
        return nullptr;
    }
    return file;
}

// The length of the file, or a value beyond 32 bits when it cannot be told.
std::uint64_t fileLength(std::filebuf &file, std::ios_base::openmode which)
{
    const std::streamoff end = file.pubseekoff(0, std::ios_base::end, which);
    if (end < 0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(end);
}

constexpr bool fitsIn32Bits(std::uint64_t value)
{
    return value <= std::numeric_limits<std::uint32_t>::max();
}

// The system's own words for an error number, or nothing when there is none.
std::string systemError(int error)
{
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

std::string notRegular(const std::string &path)
{
    return "Unable to open \"" + path + "\": it is not a regular file.";
}

std::string tooLarge(const std::string &path)
{
    return "Unable to open \"" + path + "\": files of 4 GiB or more are not supported.";
}

// Owns a descriptor of the system and closes it.
class Descriptor
{
public:
    explicit Descriptor(int value = -1) : m_value(value) {}
    ~Descriptor()
    {
        if (m_value >= 0) {
            ::close(m_value);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_value; }
    bool valid() const { return m_value >= 0; }
    // Takes over `value`, closing what was held; true when it is a descriptor.
    bool reset(int value)
    {
        if (m_value >= 0) {
            ::close(m_value);
        }
        m_value = value;
        return valid();
    }

private:
    int m_value;
};

} // namespace

// vxFileStream

vxFileStream::vxFileStream() = default;

vxFileStream::~vxFileStream() = default;

void vxFileStream::identity(void *) {}

void vxFileStream::close()
{
    convert16 = nullptr;
    convert32 = nullptr;
    convert64 = nullptr;
    m_path.clear();
    m_fileSize = 0;
    m_buffer.reset();
    m_cursor = nullptr;
    m_bufferEnd = nullptr;
    m_windowOffset = 0;
    m_windowEndOffset = 0;
    m_capacity = 0;
}

std::uint32_t vxFileStream::size()
{
    return m_fileSize;
}

std::uint32_t vxFileStream::tell()
{
    return m_windowOffset + static_cast<std::uint32_t>(m_cursor - m_buffer.get());
}

bool vxFileStream::isOpen() const
{
    return m_buffer != nullptr;
}

// vxInFileStream

struct vxInFileStream::Source
{
    Descriptor file; // not valid when reading from memory
    std::string memory;

    bool readAt(std::uint32_t offset, char *destination, std::uint32_t count)
    {
        if (!file.valid()) {
            if (std::uint64_t(offset) + count > memory.size()) {
                return false;
            }
            if (count != 0) {
                std::memcpy(destination, memory.data() + offset, count);
            }
            return true;
        }
        while (count != 0) {
            const ssize_t got = ::pread(file.get(), destination, count, off_t(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false; // a failed read or a file that shrank
            }
            destination += got;
            offset += static_cast<std::uint32_t>(got);
            count -= static_cast<std::uint32_t>(got);
        }
        return true;
    }
};

vxInFileStream::vxInFileStream() = default;

vxInFileStream::vxInFileStream(const std::string &path, std::uint32_t bufferSize,
                               std::ios_base::openmode mode)
{
    open(path, bufferSize, mode);
}

vxInFileStream::~vxInFileStream() = default;

bool vxInFileStream::open(const std::string &path, std::uint32_t bufferSize,
                          std::ios_base::openmode)
{
    vxReport(sourceName(), __LINE__, 1, -1, "Log", "Opening " + quoted(path));
    if (isOpen()) {
        close();
    }
    m_openFailure.clear();
    // A FIFO would wait for a writer and a device would never end: the path is looked at
    // first, and the descriptor, opened without waiting, is checked again before any read.
    auto source = std::make_unique<Source>();
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        m_openFailure = notRegular(path);
    } else if (!source->file.reset(
                   ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))) {
        m_openFailure = "Unable to open " + quoted(path);
    } else if (::fstat(source->file.get(), &status) != 0) {
        m_openFailure = "Unable to open \"" + path + "\"" + systemError(errno) + ".";
    } else if (!S_ISREG(status.st_mode)) {
        m_openFailure = notRegular(path);
    } else if (!fitsIn32Bits(std::uint64_t(status.st_size))) {
        m_openFailure = tooLarge(path);
    }
    if (!m_openFailure.empty()) {
        vxReport(sourceName(), __LINE__, 4, -1, "Warning (/s)", m_openFailure);
        return false;
    }
    return start(path, std::move(source), std::uint64_t(status.st_size), bufferSize);
}

bool vxInFileStream::openMemory(const std::string &name, std::string bytes,
                                std::uint32_t bufferSize)
{
    vxReport(sourceName(), __LINE__, 1, -1, "Log", "Opening " + quoted(name));
    if (isOpen()) {
        close();
    }
    m_openFailure.clear();
    if (!fitsIn32Bits(bytes.size())) {
        m_openFailure = tooLarge(name);
        vxReport(sourceName(), __LINE__, 4, -1, "Warning (/s)", m_openFailure);
        return false;
    }
    auto source = std::make_unique<Source>();
    const std::uint64_t length = bytes.size();
    source->memory = std::move(bytes);
    return start(name, std::move(source), length, bufferSize);
}

bool vxInFileStream::start(const std::string &name, std::unique_ptr<Source> source,
                           std::uint64_t fileSize, std::uint32_t bufferSize)
{
    convert16 = &identity;
    convert32 = &identity;
    convert64 = &identity;
    m_source = std::move(source);
    m_path = name;
    m_fileSize = static_cast<std::uint32_t>(fileSize);
    m_capacity = std::min(std::max(bufferSize, SmallestInputBuffer), m_fileSize);
    // One zero byte past the window, so a text read up to the window's end is terminated.
    m_buffer = std::make_unique_for_overwrite<char[]>(std::size_t(m_capacity) + 1);
    m_buffer[m_capacity] = '\0';
    m_cursor = m_buffer.get();
    m_bufferEnd = m_buffer.get() + m_capacity;
    m_highestWindowOffset = m_fileSize - m_capacity;
    m_windowOffset = NotLoaded;
    fill(0);
    return true;
}

void vxInFileStream::close()
{
    m_source.reset();
    m_highestWindowOffset = 0;
    vxFileStream::close();
}

void vxInFileStream::fill(std::uint32_t position)
{
    if (!isOpen() || position > m_fileSize) {
        reportError(__LINE__, "Tried to exceed end of file.");
    }
    // Keep some bytes behind the position so that short backward seeks stay in the window.
    std::uint32_t windowOffset = position > KeptBehind ? position - KeptBehind : 0;
    windowOffset = std::min(windowOffset, m_highestWindowOffset);
    if (windowOffset == m_windowOffset) {
        seek(position);
        return;
    }
    loadWindow(windowOffset);
    m_cursor = m_buffer.get() + (position - m_windowOffset);
}

void vxInFileStream::loadWindow(std::uint32_t windowOffset)
{
    m_windowOffset = windowOffset;
    m_windowEndOffset = windowOffset + m_capacity;
    readFromSource(windowOffset, m_buffer.get(), m_capacity);
}

void vxInFileStream::readFromSource(std::uint32_t offset, char *destination, std::uint32_t count)
{
    if (!m_source->readAt(offset, destination, count)) {
        // The file shrank or the system failed: what the window holds can no longer be trusted.
        close();
        reportError(__LINE__, "Unable to read from file.");
    }
}

void vxInFileStream::seek(std::uint32_t position)
{
    if (position >= m_windowOffset && position - m_windowOffset <= m_capacity) {
        m_cursor = m_buffer.get() + (position - m_windowOffset);
        return;
    }
    if (!isOpen()) {
        reportError(__LINE__, "Tried to seek in closed file stream.");
    }
    if (position > m_fileSize) {
        reportError(__LINE__, "Tried to seek over end of file.");
    }
    fill(position);
}

void vxInFileStream::skip(std::int32_t offset)
{
    const std::int64_t index = (m_cursor - m_buffer.get()) + std::int64_t(offset);
    if (index >= 0 && index <= std::int64_t(m_capacity)) {
        m_cursor = m_buffer.get() + index;
        return;
    }
    const std::int64_t position = std::int64_t(m_windowOffset) + index;
    if (position < 0 || !fitsIn32Bits(std::uint64_t(position))) {
        reportError(__LINE__, "Tried to exceed end of file.");
    }
    fill(static_cast<std::uint32_t>(position));
}

void vxInFileStream::read(void *destination, std::uint32_t count)
{
    const auto available = static_cast<std::uint32_t>(m_bufferEnd - m_cursor);
    if (count <= available) {
        if (count != 0) {
            std::memcpy(destination, m_cursor, count);
            m_cursor += count;
        }
        return;
    }
    if (count > m_fileSize - tell()) {
        if (!isOpen()) {
            reportError(__LINE__, "Read in closed file stream.");
        }
        reportError(__LINE__, "Read over end of file.");
    }
    readAcrossWindow(static_cast<char *>(destination), count);
}

void vxInFileStream::readAcrossWindow(char *destination, std::uint32_t count)
{
    const auto available = static_cast<std::uint32_t>(m_bufferEnd - m_cursor);
    if (available != 0) {
        std::memcpy(destination, m_cursor, available);
        m_cursor = m_bufferEnd;
    }
    destination += available;
    std::uint32_t remainder = count - available;
    if (remainder > DirectReadThreshold) {
        // Large blocks go straight to the caller instead of through the window.
        readFromSource(m_windowEndOffset, destination, remainder);
        fill(m_windowEndOffset + remainder);
        return;
    }
    // A window smaller than the remainder is reloaded until all of it is delivered.
    while (remainder != 0) {
        fill(tell());
        const std::uint32_t piece =
            std::min(remainder, static_cast<std::uint32_t>(m_bufferEnd - m_cursor));
        std::memcpy(destination, m_cursor, piece);
        m_cursor += piece;
        destination += piece;
        remainder -= piece;
    }
}

void vxInFileStream::readString(std::string &text, std::uint32_t count)
{
    // Checked before resizing, so that a damaged length cannot claim gigabytes.
    if (count > m_fileSize - tell()) {
        if (!isOpen()) {
            reportError(__LINE__, "Read in closed file stream.");
        }
        reportError(__LINE__, "Read over end of file.");
    }
    if (static_cast<std::uint32_t>(m_bufferEnd - m_cursor) >= count) {
        // Straight from the window: one copy, nothing cleared first.
        text.assign(m_cursor, count);
        m_cursor += count;
        return;
    }
    text.resize(count);
    read(text.data(), count);
}

// vxOutFileStream

struct vxOutFileStream::Sink
{
    std::unique_ptr<std::filebuf> file; // null when writing into memory or to a descriptor
    std::string memory;
    int descriptor = -1; // a pipe or terminal that only takes bytes in order
    std::uint64_t written = 0;

    // On failure, `error` holds the system's error number (0 when it gave none).
    bool writeAt(std::uint32_t offset, const char *source, std::uint32_t count, int &error)
    {
        error = 0;
        if (descriptor >= 0) {
            return writeInOrder(offset, source, count, error);
        }
        if (!file) {
            if (offset == memory.size()) {
                // Appending grows the text geometrically and copies each byte once.
                memory.append(source, count);
                return true;
            }
            if (memory.size() < std::size_t(offset) + count) {
                memory.resize(std::size_t(offset) + count);
            }
            std::memcpy(memory.data() + offset, source, count);
            return true;
        }
        errno = 0;
        try {
            if (file->pubseekpos(offset, std::ios_base::out) == std::streamoff(offset) &&
                file->sputn(source, count) == std::streamsize(count) && file->pubsync() == 0) {
                return true;
            }
        } catch (const std::exception &) {
        }
        error = errno;
        return false;
    }

    bool writeInOrder(std::uint32_t offset, const char *source, std::uint32_t count, int &error)
    {
        if (offset != written) {
            // Such an output cannot go back; ESPIPE names the reason.
            error = ESPIPE;
            return false;
        }
        while (count != 0) {
            const ssize_t done = ::write(descriptor, source, count);
            if (done < 0) {
                if (errno == EINTR) {
                    continue;
                }
                error = errno;
                return false;
            }
            source += done;
            count -= static_cast<std::uint32_t>(done);
            written += static_cast<std::uint64_t>(done);
        }
        return true;
    }
};

vxOutFileStream::vxOutFileStream() = default;

vxOutFileStream::vxOutFileStream(const std::string &path, std::uint32_t bufferSize,
                                 std::ios_base::openmode mode)
{
    open(path, bufferSize, mode);
}

vxOutFileStream::~vxOutFileStream()
{
    // A failed write was reported already; the bytes held back are lost either way.
    if (isOpen() && !m_writeFailed) {
        try {
            flush();
        } catch (...) {
            // The handlers have seen the report; nothing may leave a destructor.
        }
    }
}

bool vxOutFileStream::open(const std::string &path, std::uint32_t bufferSize,
                           std::ios_base::openmode mode)
{
    vxReport(sourceName(), __LINE__, 1, -1, "Log", "Opening " + quoted(path));
    if (isOpen()) {
        close();
    }
    auto sink = std::make_unique<Sink>();
    sink->file = openFile(path, mode | std::ios_base::out);
    const std::uint64_t length = sink->file ? fileLength(*sink->file, std::ios_base::out) : 0;
    if (!sink->file || !fitsIn32Bits(length)) {
        vxReport(sourceName(), __LINE__, 4, -1, "Warning (/s)", "Unable to open " + quoted(path));
        return false;
    }
    return start(path, std::move(sink), length, bufferSize);
}

bool vxOutFileStream::openMemory(const std::string &name, std::uint32_t bufferSize)
{
    vxReport(sourceName(), __LINE__, 1, -1, "Log", "Opening " + quoted(name));
    if (isOpen()) {
        close();
    }
    return start(name, std::make_unique<Sink>(), 0, bufferSize);
}

bool vxOutFileStream::start(const std::string &name, std::unique_ptr<Sink> sink,
                            std::uint64_t fileSize, std::uint32_t bufferSize)
{
    convert16 = &identity;
    convert32 = &identity;
    convert64 = &identity;
    m_sink = std::move(sink);
    m_writeFailed = false;
    m_path = name;
    m_fileSize = static_cast<std::uint32_t>(fileSize);
    m_windowOffset = m_fileSize;
    m_capacity = std::max(bufferSize, SmallestOutputBuffer);
    m_buffer = std::make_unique_for_overwrite<char[]>(m_capacity);
    m_cursor = m_buffer.get();
    m_bufferEnd = m_buffer.get() + m_capacity;
    return true;
}

bool vxOutFileStream::openDescriptor(const std::string &name, int descriptor,
                                     std::uint32_t bufferSize)
{
    vxReport(sourceName(), __LINE__, 1, -1, "Log", "Opening " + quoted(name));
    if (isOpen()) {
        close();
    }
    auto sink = std::make_unique<Sink>();
    sink->descriptor = descriptor;
    return start(name, std::move(sink), 0, bufferSize);
}

std::string vxOutFileStream::memoryBytes()
{
    if (!m_sink || m_sink->file) {
        return {};
    }
    if (isOpen()) {
        flush();
    }
    return m_sink->memory;
}

void vxOutFileStream::close()
{
    flush();
    m_windowOffset = 0;
    bool closed = true;
    int error = 0;
    if (m_sink && m_sink->file) {
        errno = 0;
        closed = m_sink->file->close() != nullptr;
        error = errno;
        m_sink.reset();
    }
    // A memory sink stays, so that memoryBytes() still answers after close.
    vxFileStream::close();
    if (!closed) {
        reportError(__LINE__, ("Unable to write to file" + systemError(error) + ".").c_str());
    }
}

std::uint32_t vxOutFileStream::size()
{
    if (tell() > m_fileSize) {
        flush();
    }
    return m_fileSize;
}

void vxOutFileStream::flush()
{
    if (!isOpen()) {
        reportError(__LINE__, "Tried to write in closed file stream.");
    }
    const std::uint32_t position = tell();
    if (m_cursor != m_buffer.get()) {
        writeToFile(m_buffer.get(), static_cast<std::uint32_t>(m_cursor - m_buffer.get()));
        m_cursor = m_buffer.get();
    }
    // After the write, so that a failed one leaves the recorded size as it was.
    m_fileSize = std::max(m_fileSize, position);
}

void vxOutFileStream::writeToFile(const char *source, std::uint32_t count)
{
    int error = 0;
    if (!fitsIn32Bits(std::uint64_t(m_windowOffset) + count) ||
        !m_sink->writeAt(m_windowOffset, source, count, error)) {
        m_writeFailed = true;
        // The system's own words ("No space left on device") tell the user what to do.
        reportError(__LINE__, ("Unable to write to file" + systemError(error) + ".").c_str());
    }
    m_windowOffset += count;
}

void vxOutFileStream::seek(std::uint32_t position)
{
    flush();
    if (position > m_fileSize) {
        reportError(__LINE__, "Tried to seek over end of file.");
    }
    m_windowOffset = position;
}

void vxOutFileStream::skip(std::int32_t offset)
{
    const std::int64_t position = std::int64_t(tell()) + offset;
    if (position < 0 || !fitsIn32Bits(std::uint64_t(position))) {
        flush();
        reportError(__LINE__, "Tried to seek over end of file.");
    }
    seek(static_cast<std::uint32_t>(position));
}

void vxOutFileStream::writeBeyondBuffer(const void *source, std::uint32_t count)
{
    flush();
    if (count <= m_capacity) {
        std::memcpy(m_cursor, source, count);
        m_cursor += count;
        return;
    }
    // A block larger than the buffer goes to the file directly; the size catches up later.
    writeToFile(static_cast<const char *>(source), count);
}

char *vxOutFileStream::putNumber(char *at, double value)
{
    return std::to_chars(at, at + NumberRoom, value, std::chars_format::general, 8).ptr;
}
