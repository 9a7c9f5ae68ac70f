// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonValue.h"

#include <cstdint>

namespace exchange {

// Returns the kind with its article so it can follow "got " in messages such as "expected an
// object, got a string". The last return is reached only for a Kind value outside the six listed
// cases.
const char *JsonValue::kindName() const
{
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return "a boolean";
    case Kind::Number:
        return "a number";
    case Kind::String:
        return "a string";
    case Kind::Array:
        return "an array";
    case Kind::Object:
        return "an object";
    }
    return "a value";
}

// A name made only of ASCII letters, digits and underscores is joined with a dot, so "Name" under
// "$" gives "$.Name". Any other name is written as a quoted JSON string in brackets, so "a b"
// gives $["a b"].
std::string memberPath(const std::string &path, const std::string &name)
{
    // An empty name is never plain, so it also takes the bracket form.
    bool plain = !name.empty();
    for (const char c : name) {
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        plain = plain && letter;
    }
    if (plain) {
        return path + "." + name;
    }
    std::string quoted;
    appendJsonString(quoted, name);
    return path + "[" + quoted + "]";
}

// For example, elementPath("$.list", 2) gives "$.list[2]".
std::string elementPath(const std::string &path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

// Only the quote, the backslash and control bytes are escaped. Bytes 0x80 and above pass through
// unchanged, so UTF-8 sequences are kept as they are.
void appendJsonString(std::string &out, const std::string &utf8)
{
    static const char digits[] = "0123456789ABCDEF";
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

namespace {

// A recursive descent parser over a referenced text, so the text must outlive it. m_position only
// moves forward, except for one step back before an escape error, and every failure throws
// JsonError through fail.
class Parser
{
public:
    explicit Parser(const std::string &text) : m_text(text) {}

    // Whitespace is allowed around the single top value. Anything left after it, such as a second
    // value, fails at the root path "$".
    JsonValue parseDocument()
    {
        skipSpace();
        JsonValue value = parseValue("$", 0);
        skipSpace();
        if (m_position != m_text.size()) {
            fail("$", "unexpected text after the end of the document");
        }
        return value;
    }

private:
    [[noreturn]] void fail(const std::string &path, const std::string &reason) const
    {
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < m_position && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw JsonError(path, "line " + std::to_string(line) + ", column " +
                                  std::to_string(column) + ": " + reason);
    }

    bool atEnd() const { return m_position >= m_text.size(); }
    // At the end of the text this returns '\0', so callers can compare without a bounds check.
    // '\0' matches none of the characters they test for.
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }

    // Only the four JSON whitespace characters are skipped.
    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text[m_position];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                break;
            }
            ++m_position;
        }
    }

    // The position advances only when the whole word matches and is unchanged otherwise. The
    // character after the word is not checked, so in "truex" the word "true" is consumed and the
    // "x" fails later as extra text.
    bool consumeWord(const char *word)
    {
        std::size_t i = 0;
        while (word[i] != '\0') {
            if (m_position + i >= m_text.size() || m_text[m_position + i] != word[i]) {
                return false;
            }
            ++i;
        }
        m_position += i;
        return true;
    }

    // depth is 0 for the top value and grows by one per enclosing object or array. Any value
    // deeper than MostJsonLevels fails before it is read, whether it is a container or a scalar.
    JsonValue parseValue(const std::string &path, int depth)
    {
        if (depth > MostJsonLevels) {
            fail(path, "nested too deeply");
        }
        JsonValue value;
        const char c = peek();
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            ++m_position;
            skipSpace();
            // An empty object, with or without whitespace inside, returns here with no members.
            if (peek() == '}') {
                ++m_position;
                return value;
            }
            // Each pass reads one member: its name, a colon, its value, then ',' or '}'. After a
            // trailing comma the loop comes back here and fails on the '}' as a missing member
            // name.
            while (true) {
                skipSpace();
                if (peek() != '"') {
                    fail(path, "expected a member name in double quotes");
                }
                std::string name = parseString(path);
                const std::string inner = memberPath(path, name);
                // Duplicates are found by scanning the members read so far, and the error path
                // names the repeated member.
                for (const auto &member : value.members) {
                    if (member.name == name) {
                        fail(inner, "member given twice");
                    }
                }
                skipSpace();
                if (peek() != ':') {
                    fail(inner, "expected ':' after the member name");
                }
                ++m_position;
                skipSpace();
                JsonValue element = parseValue(inner, depth + 1);
                // Members are appended, so they keep the order in which they were written.
                value.members.push_back(JsonMember{std::move(name), std::move(element)});
                skipSpace();
                if (peek() == ',') {
                    ++m_position;
                    continue;
                }
                if (peek() == '}') {
                    ++m_position;
                    return value;
                }
                fail(inner, "expected ',' or '}'");
            }
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            ++m_position;
            skipSpace();
            if (peek() == ']') {
                ++m_position;
                return value;
            }
            while (true) {
                skipSpace();
                // The path uses the element count before the push, so the first element is [0].
                // After a trailing comma, parseValue meets ']' and fails as an unexpected
                // character.
                const std::string inner = elementPath(path, value.elements.size());
                value.elements.push_back(parseValue(inner, depth + 1));
                skipSpace();
                if (peek() == ',') {
                    ++m_position;
                    continue;
                }
                if (peek() == ']') {
                    ++m_position;
                    return value;
                }
                fail(inner, "expected ',' or ']'");
            }
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.text = parseString(path);
            return value;
        }
        if (consumeWord("true")) {
            value.kind = JsonValue::Kind::Boolean;
            value.boolean = true;
            return value;
        }
        if (consumeWord("false")) {
            value.kind = JsonValue::Kind::Boolean;
            return value;
        }
        if (consumeWord("null")) {
            return value;
        }
        // Only '-' or a digit can start a number, so "+1" and ".5" fail below as unexpected
        // characters.
        if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Number;
            value.text = parseNumber(path);
            return value;
        }
        // Reached at the end of the text, where peek gave '\0'.
        if (atEnd()) {
            fail(path, "unexpected end of the text");
        }
        fail(path, std::string("unexpected character '") + c + "'");
    }

    // Checks the JSON number grammar and returns the text unconverted, e.g. "-0.5e+3". A leading 0
    // takes no further digits, so in "012" only "0" is read and the caller fails on "12". The
    // texts "-", "1." and "1e" fail here.
    std::string parseNumber(const std::string &path)
    {
        const std::size_t start = m_position;
        auto digits = [&] {
            const std::size_t from = m_position;
            while (!atEnd() && peek() >= '0' && peek() <= '9') {
                ++m_position;
            }
            return m_position - from;
        };
        if (peek() == '-') {
            ++m_position;
        }
        if (peek() == '0') {
            ++m_position;
        } else if (digits() == 0) {
            fail(path, "malformed number");
        }
        if (peek() == '.') {
            ++m_position;
            if (digits() == 0) {
                fail(path, "malformed number");
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_position;
            if (peek() == '+' || peek() == '-') {
                ++m_position;
            }
            if (digits() == 0) {
                fail(path, "malformed number");
            }
        }
        return m_text.substr(start, m_position - start);
    }

    // Reads exactly four hex digits of either case: "00e9" gives 0xE9. A non-hex character,
    // including the '\0' that peek gives at the end of the text, fails.
    unsigned hexQuad(const std::string &path)
    {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            }
            if (digit < 0) {
                fail(path, "malformed \\u escape");
            }
            value = value * 16 + static_cast<unsigned>(digit);
            ++m_position;
        }
        return value;
    }

    // Encodes by range: 0xE9 is below 0x800 and gives the two bytes 0xC3 0xA9. Code points above
    // 0xFFFF, which come only from surrogate pairs, take four bytes.
    static void appendUtf8(std::string &out, std::uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Expects the position on the opening quote and leaves it just after the closing quote. Member
    // names are read with the path of their enclosing object.
    std::string parseString(const std::string &path)
    {
        ++m_position; // the opening quote
        std::string out;
        while (true) {
            if (atEnd()) {
                fail(path, "unterminated string");
            }
            const char c = m_text[m_position];
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') {
                ++m_position;
                return out;
            }
            // Raw bytes below 0x20 are refused. DEL and bytes 0x80 and above are copied as they
            // are.
            if (byte < 0x20) {
                fail(path, "control character in a string (write it as \\u00XX)");
            }
            if (c != '\\') {
                // UTF-8 is checked where the text is turned into bytes.
                out += c;
                ++m_position;
                continue;
            }
            // Both the backslash and the escape letter are passed before the switch. At the end of
            // the text, peek gives '\0', which lands in default.
            ++m_position;
            const char escape = peek();
            ++m_position;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += escape;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t code = hexQuad(path);
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!consumeWord("\\u")) {
                        fail(path, "lone surrogate in a \\u escape");
                    }
                    const unsigned low = hexQuad(path);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        fail(path, "lone surrogate in a \\u escape");
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail(path, "lone surrogate in a \\u escape");
                }
                appendUtf8(out, code);
                break;
            }
            default:
                // Steps back onto the escape letter so that the reported column points at it
                // rather than past it.
                --m_position;
                fail(path, "unknown escape in a string");
            }
        }
    }

    const std::string &m_text;
    std::size_t m_position = 0;
};

} // namespace

// Each call builds its own Parser, so calls share no parse state.
JsonValue parseJson(const std::string &text)
{
    Parser parser(text);
    return parser.parseDocument();
}

} // namespace exchange
