// SPDX-License-Identifier: GPL-3.0-or-later
// Random reads, seeks and skips on a real file, checked step by step against the bytes
// the file holds: every read returns those bytes, every position is where the steps put
// it, and every step the bounds forbid fails with vxException and changes nothing.
// Writes, seeks and skips on an output stream are checked against the same kind of model.
//
// Input: a window size byte, a 16-bit file length (the file's bytes are a pattern, so any
// length can be reached), then one byte per step, some of which take an argument.

#include "vxFileStream.h"
#include "vxReport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Turns the fuzz input into step arguments, front to back. Once the input is used up, every read
// yields zero, so a step that wants more bytes than remain still runs with zero arguments.
class Reader
{
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    // The step loops end here. A step whose argument bytes ran out still counts as one last step.
    bool atEnd() const { return m_at >= m_size; }
    std::uint8_t u8() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    // Joins two 16-bit reads, the first as the low half.
    std::uint32_t u32() { return u16() | std::uint32_t(u16()) << 16; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Step 0 marks the checks made outside the step loops: the open check and the final comparison of
// the written file.
[[noreturn]] void finding(const char *what, std::uint32_t step)
{
    std::fprintf(stderr, "%s (step %u)\n", what, step);
    std::abort();
}

// A place for the file, removed at exit; one per process, so parallel jobs do not meet.
const std::string &filePath()
{
    // Built once on the first call, so the exit handler that removes the file is registered only
    // once. An unset or empty TMPDIR falls back to /tmp.
    static const std::string path = [] {
        const char *directory = std::getenv("TMPDIR");
        std::string base = directory != nullptr && *directory ? directory : "/tmp";
        std::string name = base + "/fuzz_filestream." + std::to_string(::getpid());
        std::atexit([] { std::remove(filePath().c_str()); });
        return name;
    }();
    return path;
}

// A byte pattern that depends on position, so a read at the wrong offset shows up. Adding i >> 8
// keeps offsets 256 apart from matching: i = 0 gives 0, and i = 256 gives 1793, whose low byte is
// 1.
std::string fileBytes(std::uint32_t length)
{
    std::string bytes(length, '\0');
    for (std::uint32_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>(i * 7 + (i >> 8));
    }
    return bytes;
}

// Runs an operation that must fail; false when it did not.
template <typename Operation> bool fails(Operation operation)
{
    // True only when the operation throws a vxException whose code() is 0. If it returns normally,
    // the result is false. Any other exception is not caught here and leaves the run.
    try {
        operation();
    } catch (const vxException &exception) {
        return exception.code() == 0;
    }
    return false;
}

void fuzzInput(Reader &input, std::uint32_t bufferSize, const std::string &bytes)
{
    const auto size = static_cast<std::uint32_t>(bytes.size());
    vxInFileStream in(filePath(), bufferSize, std::ios::in | std::ios::binary);
    if (!in.isOpen() || in.size() != size || in.tell() != 0) {
        finding("The file did not open as written.", 0);
    }
    // The model of where the stream must be. It stays within 0..size, so size - position below
    // never wraps.
    std::uint32_t position = 0;
    std::vector<char> buffer;
    for (std::uint32_t step = 1; !input.atEnd(); ++step) {
        const std::uint8_t what = input.u8();
        // The low three bits pick the operation. For text reads, the top bit also picks the
        // length's width.
        switch (what % 8) {
        case 0:
        case 1: {
            // Short reads and, now and then, ones across several windows.
            const std::uint32_t count = what % 8 == 0 ? input.u8() : input.u16() * 2u;
            buffer.assign(count, '\0');
            if (count > size - position) {
                if (!fails([&] { in.read(buffer.data(), count); })) {
                    finding("A read past the end did not fail.", step);
                }
            } else {
                in.read(buffer.data(), count);
                // memcmp is skipped for an empty read, whose buffer data may be null.
                if (count != 0 && std::memcmp(buffer.data(), bytes.data() + position, count) != 0) {
                    finding("A read returned other bytes than the file holds.", step);
                }
                position += count;
            }
            break;
        }
        case 2: {
            // Gives a value from 0 to size + 1. Only size + 1 lies past the end, so a failing seek
            // comes up about once in size + 2 seeks.
            const std::uint32_t target = input.u16() % (size + 2);
            if (target > size) {
                if (!fails([&] { in.seek(target); })) {
                    finding("A seek past the end did not fail.", step);
                }
            } else {
                in.seek(target);
                position = target;
            }
            break;
        }
        case 3: {
            const auto offset = static_cast<std::int16_t>(input.u16());
            // The offset runs from -32768 to 32767. The sum is taken in 64 bits, so a step back
            // past the start stays negative instead of wrapping.
            const std::int64_t target = std::int64_t(position) + offset;
            if (target < 0 || target > size) {
                if (!fails([&] { in.skip(offset); })) {
                    finding("A skip out of the file did not fail.", step);
                }
            } else {
                in.skip(offset);
                position = static_cast<std::uint32_t>(target);
            }
            break;
        }
        case 4: {
            if (size - position < 4) {
                if (!fails([&] { in.readU32(); })) {
                    finding("A 32-bit read past the end did not fail.", step);
                }
            } else {
                std::uint32_t expected = 0;
                // The expected value is the four bytes in host order, the same way memcpy lays
                // them into the integer.
                std::memcpy(&expected, bytes.data() + position, 4);
                if (in.readU32() != expected) {
                    finding("A 32-bit read returned another value.", step);
                }
                position += 4;
            }
            break;
        }
        case 5: {
            if (size - position < 2) {
                if (!fails([&] { in.readU16(); })) {
                    finding("A 16-bit read past the end did not fail.", step);
                }
            } else {
                std::uint16_t expected = 0;
                std::memcpy(&expected, bytes.data() + position, 2);
                if (in.readU16() != expected) {
                    finding("A 16-bit read returned another value.", step);
                }
                position += 2;
            }
            break;
        }
        case 6: {
            // A damaged length must fail before anything is allocated.
            const std::uint32_t count = what & 0x80 ? input.u32() : input.u8();
            std::string text = "kept";
            if (count > size - position) {
                if (!fails([&] { in.readString(text, count); }) || text != "kept") {
                    finding("A text read past the end did not fail cleanly.", step);
                }
            } else {
                in.readString(text, count);
                if (text != bytes.substr(position, count)) {
                    finding("A text read returned other bytes.", step);
                }
                position += count;
            }
            break;
        }
        case 7:
            if (size - position < 1) {
                if (!fails([&] { in.readU8(); })) {
                    finding("A byte read past the end did not fail.", step);
                }
            } else {
                if (in.readU8() != static_cast<std::uint8_t>(bytes[position])) {
                    finding("A byte read returned another value.", step);
                }
                position += 1;
            }
            break;
        }
        // Checked after every step, failed ones included, so a refused step that moved the stream
        // is caught here.
        if (in.tell() != position || in.size() != size || !in.isOpen()) {
            finding("The position or size is not where the steps put it.", step);
        }
    }
}

// Checks writes against a model string, `expected`, which grows when a write runs past its end and
// is overwritten in place otherwise.
void fuzzOutput(Reader &input, std::uint32_t bufferSize)
{
    std::string expected;
    std::uint32_t position = 0;
    {
        // The stream lives only in this block, so the file is read back for comparison only after
        // the stream is gone.
        vxOutFileStream out(filePath(), bufferSize,
                            std::ios::out | std::ios::binary | std::ios::trunc);
        if (!out.isOpen()) {
            finding("The output file did not open.", 0);
        }
        for (std::uint32_t step = 1; !input.atEnd(); ++step) {
            const std::uint8_t what = input.u8();
            switch (what % 4) {
            case 0:
            case 1: {
                // Case 0 writes up to 255 bytes, case 1 up to 4095.
                const std::uint32_t count = what % 4 == 0 ? input.u8() : input.u16() % 4096;
                // Takes count bytes of the pattern starting at offset step, so each step writes
                // different bytes. For example, step 3 with count 5 writes pattern bytes 3 to 7.
                const std::string block = fileBytes(count + step).substr(step);
                out.write(block.data(), count);
                // Position never exceeds the model's length, so the model only needs extending
                // when the write ends beyond it. Replace then overwrites exactly count bytes.
                if (expected.size() < position + count) {
                    expected.resize(position + count);
                }
                expected.replace(position, count, block);
                position += count;
                break;
            }
            case 2: {
                // Only expected.size() + 1 is out of range. Seeking to exactly the end is allowed
                // and puts the next write at the end.
                const std::uint32_t target = input.u16() % (expected.size() + 2);
                if (target > expected.size()) {
                    if (!fails([&] { out.seek(target); })) {
                        finding("An output seek past the end did not fail.", step);
                    }
                } else {
                    out.seek(target);
                    position = target;
                }
                break;
            }
            case 3: {
                const auto offset = static_cast<std::int16_t>(input.u16());
                const std::int64_t target = std::int64_t(position) + offset;
                if (target < 0 || target > std::int64_t(expected.size())) {
                    if (!fails([&] { out.skip(offset); })) {
                        finding("An output skip out of the file did not fail.", step);
                    }
                } else {
                    out.skip(offset);
                    position = static_cast<std::uint32_t>(target);
                }
                break;
            }
            }
            if (out.tell() != position || out.size() != expected.size()) {
                finding("The output position or size is not where the steps put it.", step);
            }
        }
    }
    // The whole file is read back and must equal the model byte for byte, both what was
    // overwritten and what was appended.
    std::ifstream file(filePath(), std::ios::binary);
    const std::string actual{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
    if (actual != expected) {
        finding("The output file holds other bytes than were written.", 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Reader input(data, size);
    const std::uint8_t mode = input.u8();
    // Small windows slide often; 0 asks for the smallest the stream allows.
    const std::uint32_t bufferSize = (mode & 0x7F) * 37u;
    // The top bit of the mode byte chooses the output test. That test makes its own file and takes
    // no length bytes.
    if (mode & 0x80) {
        fuzzOutput(input, bufferSize);
        return 0;
    }
    // The file is 0 to 65535 pattern bytes long.
    const std::string bytes = fileBytes(input.u16());
    {
        // The ofstream closes at the end of this block, so the file is complete before the input
        // stream opens it.
        std::ofstream file(filePath(), std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
    }
    fuzzInput(input, bufferSize, bytes);
    return 0;
}
