// SPDX-License-Identifier: GPL-3.0-or-later
// xmatgen: composes a material file from a text description.
//
//   xmatgen [--fields] DESCRIPTION OUTPUT   write the bytes to OUTPUT ("-" for standard output)
//   xmatgen [--fields] --verify DESCRIPTION FILE
//                                           exit 1 unless FILE holds exactly those bytes
#include "XmatComposer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: xmatgen [--fields] DESCRIPTION OUTPUT\n"
                 "       xmatgen [--fields] --verify DESCRIPTION FILE\n"
                 "Composes a material file (or, with --fields, a bare field sequence) from a\n"
                 "text description; see tools/xmatgen/README.md for the language.\n";
    // Exit status 64 is returned only when the paths are wrong; --help calls this just for the
    // text and exits with 0.
    return 64;
}

bool readFile(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // istreambuf_iterator copies every byte as it stands, and binary mode keeps line endings
    // unchanged, so the description and the compared file are seen byte for byte.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets eof and fail but not bad, so only a real read error makes
    // this false.
    return !in.bad();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool fields = false;
    bool verify = false;
    std::vector<std::string> paths;
    // Flags may come anywhere among the arguments. Every other argument, including an unknown one
    // starting with '-' and a lone "-", counts as a path.
    for (const std::string &a : args) {
        if (a == "--fields") {
            fields = true;
        } else if (a == "--verify") {
            verify = true;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            paths.push_back(a);
        }
    }
    // The first path is the description; the second is the output, or the file to compare with
    // under --verify.
    if (paths.size() != 2) {
        return usage();
    }
    std::string description;
    if (!readFile(paths[0], description)) {
        std::cerr << "xmatgen: cannot read " << paths[0] << "\n";
        return 2;
    }
    std::string bytes;
    try {
        bytes = fields ? xmatgen::composeFields(description) : xmatgen::composeFile(description);
    } catch (const xmatgen::ComposeError &error) {
        std::cerr << paths[0] << ":" << error.what() << "\n";
        return 2;
    }
    if (verify) {
        std::string existing;
        if (!readFile(paths[1], existing)) {
            std::cerr << "xmatgen: cannot read " << paths[1] << "\n";
            return 2;
        }
        // The comparison is exact on bytes. Exit 1 is kept for a mismatch, apart from the 2 used
        // for read, compose and write failures.
        if (existing != bytes) {
            std::cerr << paths[1] << ": differs from what " << paths[0] << " describes\n";
            return 1;
        }
        return 0;
    }
    if (paths[1] == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return std::cout ? 0 : 2;
    }
    std::ofstream out(paths[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checking the stream after close catches a failed open, a failed write and a failed flush all
    // at once.
    out.close();
    if (!out) {
        std::cerr << "xmatgen: cannot write " << paths[1] << "\n";
        return 2;
    }
    return 0;
}
