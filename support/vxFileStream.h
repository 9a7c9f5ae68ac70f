// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>
#include <string>
#include <type_traits>

// Small writes that must cost no call are forced inline where the compiler optimizes. An
// unoptimized build keeps plain calls: forced inlining there gives each caller the locals
// of all it inlines, and deeply nested descriptions would run out of stack.
#if defined(__OPTIMIZE__)
#define VX_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define VX_ALWAYS_INLINE
#endif

// Buffered binary file streams. Every misuse is reported through vxReport at level 7
// with code 0, which throws vxException(0).
class vxFileStream
{
public:
    using Convert = void (*)(void *value);

    vxFileStream();
    virtual ~vxFileStream();
    vxFileStream(const vxFileStream &) = delete;
    vxFileStream &operator=(const vxFileStream &) = delete;

    virtual bool open(const std::string &path, std::uint32_t bufferSize,
                      std::ios_base::openmode mode) = 0;
    virtual void close();
    virtual std::uint32_t size();
    virtual std::uint32_t tell();
    virtual void seek(std::uint32_t position) = 0;
    virtual void skip(std::int32_t offset) = 0;

    bool isOpen() const;
    const std::string &path() const { return m_path; }

    Convert convert16 = nullptr;
    Convert convert32 = nullptr;
    Convert convert64 = nullptr;

protected:
    // What convert16, convert32 and convert64 are after open on a little-endian host.
    static void identity(void *value);

    // Implementation state is free; see vxFileStream.cpp.
    std::string m_path;
    std::uint32_t m_fileSize = 0;
    std::unique_ptr<char[]> m_buffer;
    char *m_cursor = nullptr;
    char *m_bufferEnd = nullptr;
    std::uint32_t m_windowOffset = 0;
    std::uint32_t m_windowEndOffset = 0;
    std::uint32_t m_capacity = 0;
};

class vxInFileStream : public vxFileStream
{
public:
    vxInFileStream();
    vxInFileStream(const std::string &path, std::uint32_t bufferSize, std::ios_base::openmode mode);
    ~vxInFileStream() override;

    // Only regular files below 4 GiB are opened; anything else is refused without waiting.
    bool open(const std::string &path, std::uint32_t bufferSize,
              std::ios_base::openmode mode) override;
    // The warning of the last failed open, naming the path and the reason; empty after a
    // successful one.
    const std::string &openFailure() const { return m_openFailure; }
    // Reads from bytes held in memory instead of a file; `name` stands for the path in reports.
    bool openMemory(const std::string &name, std::string bytes, std::uint32_t bufferSize);
    void close() override;
    void seek(std::uint32_t position) override;
    void skip(std::int32_t offset) override;
    virtual void read(void *destination, std::uint32_t count);
    virtual void fill(std::uint32_t position);

    // The typed reads take bytes straight from the window when it holds them; everything
    // else (reloads, bounds, closed streams) goes through read().
    std::uint8_t readU8()
    {
        if (m_cursor != m_bufferEnd) [[likely]] {
            return static_cast<std::uint8_t>(*m_cursor++);
        }
        std::uint8_t value = 0;
        read(&value, 1);
        return value;
    }
    std::uint16_t readU16()
    {
        std::uint16_t value;
        readU16(&value);
        return value;
    }
    void readU16(void *destination)
    {
        if (m_bufferEnd - m_cursor >= 2) [[likely]] {
            std::memcpy(destination, m_cursor, 2);
            m_cursor += 2;
        } else {
            read(destination, 2);
        }
        if (convert16 != nullptr && convert16 != &identity) {
            convert16(destination);
        }
    }
    std::uint32_t readU32()
    {
        std::uint32_t value;
        readU32(&value);
        return value;
    }
    void readU32(void *destination)
    {
        if (m_bufferEnd - m_cursor >= 4) [[likely]] {
            std::memcpy(destination, m_cursor, 4);
            m_cursor += 4;
        } else {
            read(destination, 4);
        }
        if (convert32 != nullptr && convert32 != &identity) {
            convert32(destination);
        }
    }
    void readString(std::string &text, std::uint32_t count);

private:
    struct Source;
    bool start(const std::string &name, std::unique_ptr<Source> source, std::uint64_t fileSize,
               std::uint32_t bufferSize);
    void readAcrossWindow(char *destination, std::uint32_t count);
    void loadWindow(std::uint32_t windowOffset);
    void readFromSource(std::uint32_t offset, char *destination, std::uint32_t count);
    std::unique_ptr<Source> m_source;
    std::uint32_t m_highestWindowOffset = 0;
    std::string m_openFailure;
};

struct vxNewline
{
};
inline constexpr vxNewline newline{};

class vxOutFileStream : public vxFileStream
{
public:
    vxOutFileStream();
    vxOutFileStream(const std::string &path, std::uint32_t bufferSize,
                    std::ios_base::openmode mode);
    ~vxOutFileStream() override;

    bool open(const std::string &path, std::uint32_t bufferSize,
              std::ios_base::openmode mode) override;
    // Writes into memory instead of a file; memoryBytes() returns what was written.
    bool openMemory(const std::string &name, std::uint32_t bufferSize);
    std::string memoryBytes();
    // Writes to an open descriptor (standard output, a pipe) in buffer-sized pieces as the
    // buffer fills; the stream never seeks back on it and does not close it.
    bool openDescriptor(const std::string &name, int descriptor, std::uint32_t bufferSize);
    void close() override;
    std::uint32_t size() override;
    void seek(std::uint32_t position) override;
    void skip(std::int32_t offset) override;

    // Texts are mostly a few bytes long (a word, an indent, a number), so those are copied
    // here instead of through a library call each.
    VX_ALWAYS_INLINE void write(const void *source, std::uint32_t count)
    {
        if (static_cast<std::uint32_t>(m_bufferEnd - m_cursor) >= count) [[likely]] {
            copyShort(m_cursor, static_cast<const char *>(source), count);
            m_cursor += count;
            return;
        }
        writeBeyondBuffer(source, count);
    }
    // Copies `count` bytes, reading and writing none beyond them: up to 32 bytes as two
    // pieces of a fixed size that overlap in the middle.
    VX_ALWAYS_INLINE static void copyShort(char *to, const char *from, std::uint32_t count)
    {
        if (__builtin_constant_p(count) || count > 32) {
            if (count != 0) {
                std::memcpy(to, from, count);
            }
        } else if (count > 16) {
            char head[16];
            char tail[16];
            std::memcpy(head, from, 16);
            std::memcpy(tail, from + count - 16, 16);
            std::memcpy(to, head, 16);
            std::memcpy(to + count - 16, tail, 16);
        } else if (count >= 8) {
            std::uint64_t head;
            std::uint64_t tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + count - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + count - 8, &tail, 8);
        } else if (count >= 4) {
            std::uint32_t head;
            std::uint32_t tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + count - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + count - 4, &tail, 4);
        } else if (count != 0) {
            to[0] = from[0];
            to[count / 2] = from[count / 2];
            to[count - 1] = from[count - 1];
        }
    }
    // For text put together in place: room for `count` bytes (at most MostReserved) at the
    // returned position, flushing first when the buffer has less. Whatever was put there
    // counts once its end is handed to commit(); until then nothing else is written.
    static constexpr std::uint32_t MostReserved = 128;
    VX_ALWAYS_INLINE char *reserve(std::uint32_t count)
    {
        if (m_bufferEnd - m_cursor < std::ptrdiff_t(count)) [[unlikely]] {
            flush();
        }
        return m_cursor;
    }
    void commit(char *end) { m_cursor = end; }
    // The line end (see operator<<(vxNewline)) at `at`; returns the position after it.
    VX_ALWAYS_INLINE char *putNewline(char *at) const
    {
        std::uint16_t value = 0x0A0D;
        if (convert16 != nullptr && convert16 != &identity) [[unlikely]] {
            convert16(&value);
        }
        std::memcpy(at, &value, 2);
        return at + 2;
    }
    void flush();
    void writeU8(std::uint8_t value)
    {
        if (m_cursor != m_bufferEnd) [[likely]] {
            *m_cursor++ = static_cast<char>(value);
            return;
        }
        writeBeyondBuffer(&value, 1);
    }
    void writeU16(std::uint16_t value)
    {
        if (convert16 != nullptr && convert16 != &identity) {
            convert16(&value);
        }
        write(&value, 2);
    }
    void writeU32(std::uint32_t value)
    {
        if (convert32 != nullptr && convert32 != &identity) {
            convert32(&value);
        }
        write(&value, 4);
    }
    // Texts are written where they are used, so a literal's length is known when compiled.
    void writeString(const std::string &text)
    {
        write(text.data(), static_cast<std::uint32_t>(text.size()));
    }
    // Always inline, so that a literal's length is known when compiled.
    VX_ALWAYS_INLINE void writeCString(const char *text)
    {
        write(text, static_cast<std::uint32_t>(std::strlen(text)));
    }

    // The texts of values, put at `at` with room for NumberRoom bytes; each returns the
    // position after its text. The operators below write the same texts.
    static constexpr std::uint32_t NumberRoom = 30; // "-1.2345678e+308" and more
    static char *putNumber(char *at, std::uint16_t value)
    {
        return std::to_chars(at, at + NumberRoom, value).ptr;
    }
    // Every other integer as "%d" of its low 32 bits, read as signed: 2147483648 comes out
    // negative.
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, std::uint16_t>) static char *putNumber(char *at, T value)
    {
        const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return std::to_chars(at, at + NumberRoom, low).ptr;
    }
    // Eight significant digits like "%.8g", but with a full stop whatever the locale says.
    static char *putNumber(char *at, double value);
    static char *putNumber(char *at, float value)
    {
        return putNumber(at, static_cast<double>(value));
    }
    static char *putBool(char *at, bool value)
    {
        if (value) {
            std::memcpy(at, "true", 4);
            return at + 4;
        }
        std::memcpy(at, "false", 5);
        return at + 5;
    }

    vxOutFileStream &operator<<(bool value)
    {
        commit(putBool(reserve(5), value));
        return *this;
    }
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) vxOutFileStream &
    operator<<(T value)
    {
        commit(putNumber(reserve(NumberRoom), value));
        return *this;
    }
    vxOutFileStream &operator<<(const std::string &text)
    {
        writeString(text);
        return *this;
    }
    VX_ALWAYS_INLINE vxOutFileStream &operator<<(const char *text)
    {
        writeCString(text);
        return *this;
    }
    VX_ALWAYS_INLINE vxOutFileStream &operator<<(vxNewline)
    {
        // Carriage return and line feed as one little-endian 16-bit value.
        const std::uint16_t value = 0x0A0D;
        if (convert16 == &identity) [[likely]] {
            write(&value, 2);
        } else {
            writeU16(value);
        }
        return *this;
    }

private:
    void writeBeyondBuffer(const void *source, std::uint32_t count);
    void writeToFile(const char *source, std::uint32_t count);
    struct Sink;
    bool start(const std::string &name, std::unique_ptr<Sink> sink, std::uint64_t fileSize,
               std::uint32_t bufferSize);
    std::unique_ptr<Sink> m_sink;
    // Set once the system refused a write, so destruction does not report the same loss again.
    bool m_writeFailed = false;
};
