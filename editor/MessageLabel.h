// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;

// Labels that show messages of any length (a refusal can list every file of a folder) must
// never ask for more width than their place has: a label's wish for width travels up
// through the dock to the window, which grows to fit it and stores that size.
namespace editor {

// Wraps at the width it gets, is never wider than its place, and can be selected to copy.
void makeMessageLabel(QLabel *label);

} // namespace editor
