// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// `glazewright-cli preview FILE OUT.png [--data DIR]... [--size N] [--time SECONDS]
// [--mesh sphere|plane|cube]`: one frame of the material's preview as a PNG, drawn without
// a display. Runs before any application object exists, since the platform that can draw
// 3D must be chosen first. Returns the exit code.
int runPreviewCommand(int argc, char **argv);
