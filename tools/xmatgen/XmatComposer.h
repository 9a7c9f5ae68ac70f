// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

// Composes material files from a readable text description, so that sample files and
// test fixtures are written as text and every size, count and offset is computed
// unless the description forces a value. The language is documented in
// tools/xmatgen/README.md.
namespace xmatgen {

class ComposeError : public std::runtime_error
{
public:
    ComposeError(int line, const std::string &message);
    int line() const { return m_line; }

private:
    int m_line;
};

// A whole material file: the 40-byte header, `header` and `data` objects, optional
// trailing bytes.
std::string composeFile(const std::string &description);

// A bare sequence of fields (class data, a property's datum, one object ...).
std::string composeFields(const std::string &description);

} // namespace xmatgen
