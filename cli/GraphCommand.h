// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// `glazewright-cli graph FILE OUT`: the shader graph of FILE as OUT (.dot, .svg or .png).
// Runs before any application object exists, since pictures need a GUI application (on
// the offscreen platform) and the other commands a core one. Returns the exit code.
int runGraphCommand(int argc, char **argv);
