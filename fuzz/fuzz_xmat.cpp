// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a material file. Whatever reads must write, read back and
// write again to the same bytes, and its deep copy must write them too: a failed read of
// our own output, or two different outputs, is a finding.

#include "vxFileStream.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using vxDummyClass::xmatFile;

namespace {

std::string written(vxDummyClass::WrittenClassBase &file)
{
    vxOutFileStream out;
    out.openMemory("fuzz output", 200000);
    file.write(out);
    return out.memoryBytes();
}

void touchEverything(xmatFile &file)
{
    // Descriptions and rows walk the same tree; without a sink the rows go nowhere.
    vxOutFileStream text;
    text.openMemory("fuzz description", 200000);
    file.describe(text, std::string());
    file.assignMemberProperties();
}

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    std::string first;
    try {
        vxInFileStream in;
        // A small window makes the stream slide and reload as real files do.
        in.openMemory("fuzz input", input, size % 2 ? 512 : 200000);
        xmatFile file;
        file.read(in);
        first = written(file);
        const std::unique_ptr<vxDummyClass::WrittenClassBase> copy(file.clone());
        std::string copied;
        try {
            copied = written(*copy);
        } catch (const vxException &) {
            finding("The copy cannot be written.");
        }
        if (copied != first) {
            finding("The copy writes other bytes than the original.");
        }
        touchEverything(file);
    } catch (const vxException &) {
        return 0; // bad input, cleanly refused
    }

    std::string second;
    try {
        vxInFileStream in;
        in.openMemory("fuzz output", first, 512);
        xmatFile file;
        file.read(in);
        second = written(file);
    } catch (const vxException &) {
        finding("Our own output does not read back.");
    }
    if (second != first) {
        finding("Writing what was read back gives other bytes.");
    }
    return 0;
}
