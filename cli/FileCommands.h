// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"

#include <QString>

#include <functional>

class ShaderGraph;

// The commands of glazewright-cli that work on one file: describe, rows, resave and graph.
// Each returns the exit code (0, 2 when a file cannot be read or written, 64 for wrong
// arguments) and writes its errors to standard error.
namespace commands {

// The tool ends right after a command, where taking a big file's model apart would only
// cost time; a caller that goes on (the fuzz target) has it taken apart.
enum class Ending { TakeApart, LeaveForExit };

// The text description of the whole file on standard output (CR LF line ends).
int describe(const FilePath &path, Ending ending);
// Reads `inPath` and writes it to `outPath` through a temporary file.
int resave(const FilePath &inPath, const FilePath &outPath);
// A new material of a shader kind from its template ("default", "leafs", ...); `list` prints
// the kinds, one a line.
int newMaterial(const QString &kind, const FilePath &outPath);
int listMaterialKinds();

// Draws `graph` as the picture `outPath` (.svg or .png); false and the reason when it
// cannot be written.
using GraphPictureWriter =
    std::function<bool(ShaderGraph graph, const FilePath &outPath, QString *error)>;
// True for the names graph() writes: .dot, .svg and .png, in either case.
bool isGraphOutput(const QString &outPath);
// The shader graph of `inPath` as `outPath`: Graphviz text for .dot, else the picture
// `picture` draws (64 when there is none).
int graph(const FilePath &inPath, const FilePath &outPath, const GraphPictureWriter &picture);

// The property tree as the editor builds it on standard output, one row a line, written as
// the model adds its rows.
int rows(const FilePath &path, Ending ending);

} // namespace commands
