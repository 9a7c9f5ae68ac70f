// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether argv names a command that draws (graph, preview), which glazewright-cli-pictures runs.
bool isPictureCommand(int argc, char **argv);

// Replaces this process with glazewright-cli-pictures, found beside this program (a build) or
// where it is installed, with the same arguments; returns only when it cannot be started,
// with the exit code after saying why.
int runPictureProgram(int argc, char **argv);
