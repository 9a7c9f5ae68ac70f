// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowPath.h"

namespace exchange {

// When no slash is left, substr is given npos minus start and takes the rest of the text. "a//b"
// gives "a", "", "b"; "" gives one empty part; "a/" gives "a" and "".
std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) {
            return parts;
        }
        start = slash + 1;
    }
}

} // namespace exchange
