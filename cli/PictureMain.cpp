// SPDX-License-Identifier: GPL-3.0-or-later
// glazewright-cli-pictures: the commands of glazewright-cli that draw, graph and preview.
// They need Qt Widgets and Qt Quick 3D, whose loading alone cost every other command some
// 50 ms (a find over a folder a third of its time); glazewright-cli hands them to this
// program (PictureProgram.h), which runs them with the same arguments.
#include "CommandErrors.h"
#include "GraphCommand.h"
#include "PreviewCommand.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "graph") == 0) {
        return runGraphCommand(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "preview") == 0) {
        return runPreviewCommand(argc, argv);
    }
    std::fprintf(stderr, "glazewright-cli-pictures: runs \"glazewright-cli graph\" and "
                         "\"glazewright-cli preview\"; call those\n");
    return commands::Usage;
}
