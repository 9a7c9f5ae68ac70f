// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of vxInFileStream and vxOutFileStream beside plain stdio on the same bytes.
// Usage: bench_streams [directory for the 50 MB scratch files]

#include "vxFileStream.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// 50,000,000 bytes, small enough for the uint32_t loop counters. megabytesPerSecond divides it by
// 1e6, so 50 MB read in 0.1 s prints 500.
constexpr std::uint32_t FileSize = 50 * 1000 * 1000;
constexpr std::uint32_t BufferSize = 200000; // what the program opens its streams with
// 65,536 is both the third piece size in the table and the size used to write and warm the input
// file. 50,000,000 is no multiple of it, so the large-piece loops end with 762 full pieces and one
// piece of 61,568 bytes.
constexpr std::size_t LargePiece = 64 * 1024;
constexpr int Rounds = 3;

// Keeps the reads from being optimised away.
volatile std::uint64_t sink = 0;

// Best of a few rounds: the machine is shared, and the best run is the least disturbed.
double megabytesPerSecond(const std::function<void()> &run)
{
    // Starts at 0 and keeps the highest rate, which is the shortest round.
    double best = 0;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        best = std::max(best, FileSize / 1e6 / seconds.count());
    }
    return best;
}

// Pieces of 1 and 4 use the stream's per-value readers; any other size calls read into a block.
// Only the first byte of each block enters the sum, which is enough to make the reads count.
void readStream(const std::string &path, std::size_t piece)
{
    vxInFileStream in(path, BufferSize, std::ios::in | std::ios::binary);
    std::uint64_t sum = 0;
    if (piece == 1) {
        for (std::uint32_t index = 0; index < FileSize; ++index) {
            sum += in.readU8();
        }
    } else if (piece == 4) {
        // FileSize is a multiple of 4, so the four-byte reads consume the file exactly.
        for (std::uint32_t index = 0; index < FileSize; index += 4) {
            sum += in.readU32();
        }
    } else {
        std::vector<char> block(piece);
        for (std::uint32_t done = 0; done < FileSize; done += std::uint32_t(piece)) {
            // The last piece may be shorter than piece; see LargePiece.
            const auto count = std::uint32_t(std::min<std::size_t>(piece, FileSize - done));
            in.read(block.data(), count);
            sum += std::uint8_t(block[0]);
        }
    }
    sink = sink + sum;
}

// The same loop through fread, where pieces of 1 and 4 mean one- and four-byte fread calls. A
// short read prints a message and stops the round early.
void readStdio(const std::string &path, std::size_t piece)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    std::vector<char> block(piece);
    std::uint64_t sum = 0;
    for (std::uint32_t done = 0; done < FileSize; done += std::uint32_t(piece)) {
        const std::size_t count = std::min<std::size_t>(piece, FileSize - done);
        if (std::fread(block.data(), 1, count, file) != count) {
            std::fprintf(stderr, "short read\n");
            break;
        }
        sum += std::uint8_t(block[0]);
    }
    std::fclose(file);
    sink = sink + sum;
}

void writeStream(const std::string &path, const std::string &bytes, std::size_t piece)
{
    vxOutFileStream out(path, BufferSize, std::ios::out | std::ios::binary);
    if (piece == 1) {
        for (const char byte : bytes) {
            out.writeU8(std::uint8_t(byte));
        }
    } else if (piece == 4) {
        // memcpy moves the four bytes into a uint32_t without relying on the alignment of the
        // string's data.
        for (std::uint32_t index = 0; index < FileSize; index += 4) {
            std::uint32_t value;
            std::memcpy(&value, bytes.data() + index, 4);
            out.writeU32(value);
        }
    } else {
        for (std::uint32_t done = 0; done < FileSize; done += std::uint32_t(piece)) {
            out.write(bytes.data() + done,
                      std::uint32_t(std::min<std::size_t>(piece, FileSize - done)));
        }
    }
    // Closing is inside the timed run, so flushing the last buffered bytes counts toward the write
    // rate.
    out.close();
}

void writeStdio(const std::string &path, const std::string &bytes, std::size_t piece)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    for (std::uint32_t done = 0; done < FileSize; done += std::uint32_t(piece)) {
        std::fwrite(bytes.data() + done, 1, std::min<std::size_t>(piece, FileSize - done), file);
    }
    std::fclose(file);
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path directory =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const std::string input = (directory / "glazewright-bench-in.bin").string();
    const std::string output = (directory / "glazewright-bench-out.bin").string();

    // The fixed seed 7 makes the content identical on every run.
    std::string bytes(FileSize, '\0');
    std::mt19937 generator(7);
    for (char &byte : bytes) {
        byte = char(generator());
    }
    // The read tests all use this one file, written once in large pieces.
    writeStdio(input, bytes, LargePiece);
    readStdio(input, LargePiece); // into the page cache, so every read below starts alike

    std::printf("%u bytes, stream buffer %u, best of %d rounds, MB/s (10^6 bytes)\n", FileSize,
                BufferSize, Rounds);
    std::printf("%-10s %14s %14s %14s %14s\n", "piece", "vxInFile", "fread", "vxOutFile", "fwrite");
    // Each table row times all four variants at one piece size, best of Rounds each.
    for (const std::size_t piece : {std::size_t(1), std::size_t(4), LargePiece}) {
        const double streamRead = megabytesPerSecond([&] { readStream(input, piece); });
        const double stdioRead = megabytesPerSecond([&] { readStdio(input, piece); });
        const double streamWrite = megabytesPerSecond([&] { writeStream(output, bytes, piece); });
        const double stdioWrite = megabytesPerSecond([&] { writeStdio(output, bytes, piece); });
        std::printf("%-10zu %14.0f %14.0f %14.0f %14.0f\n", piece, streamRead, stdioRead,
                    streamWrite, stdioWrite);
    }
    // The scratch files are removed once all the rounds are done.
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    return 0;
}
