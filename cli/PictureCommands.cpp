// SPDX-License-Identifier: GPL-3.0-or-later
// graph and preview in the table of commands. glazewright-cli hands them to
// glazewright-cli-pictures (PictureProgram.h) before it parses anything; what runs here is
// the part that needs no display, for callers that stay in one process (the fuzz target).
#include "CliCommand.h"
#include "FileCommands.h"

namespace commands {

namespace {

int runGraphText(const CliCall &call)
{
    if (call.arguments().size() != 2) {
        return call.usage(QStringLiteral("graph takes FILE and OUT"));
    }
    // Without a graph view only Graphviz text can be written.
    return graph(call.files()[0], call.files()[1], {});
}

int runPreviewElsewhere(const CliCall &call)
{
    return call.usage(QStringLiteral("preview is drawn by glazewright-cli-pictures"));
}

const CliRegistration graphCommand(CliCommand{
    .name = QStringLiteral("graph"),
    .helpOrder = 110,
    .usages = {{"graph FILE OUT",
                "Write the shader graph of FILE to OUT: .dot (Graphviz text),\n"
                ".svg or .png (drawn without a display). Exit 0, or 2."}},
    .options = {},
    .batch = false,
    .ownProgram = true,
    .run = runGraphText,
});

const CliRegistration previewCommand(CliCommand{
    .name = QStringLiteral("preview"),
    .helpOrder = 120,
    .usages = {{"preview FILE OUT.png [--data DIR]... [--size N] [--time SECONDS]\n"
                "        [--mesh sphere|plane|cube]",
                "Draw the material as the preview shows it (512 pixels, a\n"
                "sphere, time 0 by default) without a display; textures are\n"
                "found in the data folders (see below). Exit 0, or 2 with the\n"
                "reason."}},
    .options = {},
    .batch = false,
    .ownProgram = true,
    .run = runPreviewElsewhere,
});

} // namespace

} // namespace commands
