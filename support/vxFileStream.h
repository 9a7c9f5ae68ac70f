#pragma once

#include <concepts>
#include <cstdint>
#include <ios>
#include <memory>
#include <string>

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
    vxInFileStream(const std::string &path, std::uint32_t bufferSize,
                   std::ios_base::openmode mode);
    ~vxInFileStream() override;

    bool open(const std::string &path, std::uint32_t bufferSize,
              std::ios_base::openmode mode) override;
    // Reads from bytes held in memory instead of a file; `name` stands for the path in reports.
    bool openMemory(const std::string &name, std::string bytes, std::uint32_t bufferSize);
    void close() override;
    void seek(std::uint32_t position) override;
    void skip(std::int32_t offset) override;
    virtual void read(void *destination, std::uint32_t count);
    virtual void fill(std::uint32_t position);

    std::uint8_t readU8();
    std::uint16_t readU16();
    void readU16(void *destination);
    std::uint32_t readU32();
    void readU32(void *destination);
    void readString(std::string &text, std::uint32_t count);

private:
    struct Source;
    std::unique_ptr<Source> m_source;
    std::uint32_t m_highestWindowOffset = 0;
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
    void close() override;
    std::uint32_t size() override;
    void seek(std::uint32_t position) override;
    void skip(std::int32_t offset) override;

    void write(const void *source, std::uint32_t count);
    void flush();
    void writeU8(std::uint8_t value);
    void writeU16(std::uint16_t value);
    void writeU32(std::uint32_t value);
    void writeString(const std::string &text);
    void writeCString(const char *text);

    vxOutFileStream &operator<<(bool value);
    vxOutFileStream &operator<<(std::uint16_t value);
    // Every other integer is widened to 64 bits and written as "%d" of its low 32 bits.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, std::uint16_t>)
    vxOutFileStream &operator<<(T value)
    {
        return writeInteger(static_cast<std::int64_t>(value));
    }
    vxOutFileStream &operator<<(float value);
    vxOutFileStream &operator<<(double value);
    vxOutFileStream &operator<<(const std::string &text);
    vxOutFileStream &operator<<(const char *text);
    vxOutFileStream &operator<<(vxNewline);

private:
    vxOutFileStream &writeInteger(std::int64_t value);
    struct Sink;
    std::unique_ptr<Sink> m_sink;
};
