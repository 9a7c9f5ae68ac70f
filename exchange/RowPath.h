// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace exchange {

// The parts of a row path between its slashes, empty ones included ("a//b" has three).
std::vector<std::string> splitPath(const std::string &path);

} // namespace exchange
