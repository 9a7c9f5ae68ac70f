// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace exchange {

// An error in a JSON text or in what it says: where (a JSON path such as
// "$.Data.Properties[2].Name") and why.
class JsonError : public std::runtime_error
{
public:
    JsonError(std::string path, std::string reason)
        : std::runtime_error(path + ": " + reason), m_path(std::move(path)),
          m_reason(std::move(reason))
    {
    }
    const std::string &path() const { return m_path; }
    const std::string &reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

struct JsonMember;

// One parsed JSON value. Numbers keep their text, so that integers of any width and
// floats reach their readers digit for digit; strings hold UTF-8; objects keep their
// members in the order they were written.
struct JsonValue
{
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text; // a number's text or a string's UTF-8
    std::vector<JsonValue> elements;
    std::vector<JsonMember> members;

    const char *kindName() const;
};

struct JsonMember
{
    std::string name;
    JsonValue value;
};

// Parses a whole JSON text. Fails with the line and column, and the path of the value
// being read, for any syntax error, a duplicated member name or nesting deeper than
// `MostLevels`.
JsonValue parseJson(const std::string &text);
inline constexpr int MostJsonLevels = 512;

// The path text of a member and of an element below `path`.
std::string memberPath(const std::string &path, const std::string &name);
std::string elementPath(const std::string &path, std::size_t index);

// A JSON string literal of UTF-8 text (quotes and escapes added).
void appendJsonString(std::string &out, const std::string &utf8);

} // namespace exchange
