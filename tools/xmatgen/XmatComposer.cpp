// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmatComposer.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace xmatgen {

// what() carries the "line N: " prefix, and the number is also kept on its own in m_line.
ComposeError::ComposeError(int line, const std::string &message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), m_line(line)
{
}

namespace {

// One lexical unit with the line on which it starts.
struct Token
{
    // Word is any run up to whitespace, a brace, a quote or '#'; Text is a quoted string with its
    // escapes already resolved; End is a sentinel.
    enum Kind { Word, Text, Open, Close, End };
    Kind kind = End;
    std::string text;
    int line = 0;
};

// Scans the source once, counting newlines, and always appends one End token, so the parser can
// peek past the last real token without a bounds check.
std::vector<Token> tokenize(const std::string &source)
{
    std::vector<Token> tokens;
    int line = 1;
    std::size_t i = 0;
    const std::size_t n = source.size();
    while (i < n) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            while (i < n && source[i] != '\n') {
                ++i;
            }
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? Token::Open : Token::Close, std::string(1, c), line});
            ++i;
        } else if (c == '"') {
            // Quoted text may span lines; the token takes the line of its opening quote.
            const int startLine = line;
            std::string text;
            ++i;
            bool closed = false;
            while (i < n) {
                const char d = source[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\n') {
                    ++line;
                }
                if (d != '\\') {
                    text += d;
                    continue;
                }
                // A backslash as the last character leaves closed false, so it is reported as
                // unterminated text.
                if (i >= n) {
                    break;
                }
                const char e = source[i++];
                switch (e) {
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                case '0':
                    text += '\0';
                    break;
                // Exactly two hex digits follow, as in "\x41", which gives the single byte 0x41.
                case 'x': {
                    if (i + 2 > n || !std::isxdigit(static_cast<unsigned char>(source[i])) ||
                        !std::isxdigit(static_cast<unsigned char>(source[i + 1]))) {
                        throw ComposeError(line, "\\x needs two hex digits");
                    }
                    text += static_cast<char>(std::stoi(source.substr(i, 2), nullptr, 16));
                    i += 2;
                    break;
                }
                default:
                    text += e;
                }
            }
            if (!closed) {
                throw ComposeError(startLine, "unterminated text");
            }
            tokens.push_back({Token::Text, text, startLine});
        } else {
            // This branch is never empty, because the character that got here is none of the stop
            // characters.
            std::string word;
            while (i < n && !std::isspace(static_cast<unsigned char>(source[i])) &&
                   source[i] != '{' && source[i] != '}' && source[i] != '"' && source[i] != '#') {
                word += source[i++];
            }
            tokens.push_back({Token::Word, word, line});
        }
    }
    tokens.push_back({Token::End, std::string(), line});
    return tokens;
}

// "define NAME N { body }" and "use NAME ARG1 .. ARGN": token macros, so a description
// names a repeated block (an element base, a proxy) once. "$1" .. "$N" in the body
// stand for the arguments, each one token.
void expandInto(std::vector<Token> &out, const std::vector<Token> &in,
                std::map<std::string, std::pair<int, std::vector<Token>>> &macros, int depth)
{
    // use calls recurse once per nesting level, so a macro that uses itself stops here instead of
    // recursing forever.
    if (depth > 32) {
        throw ComposeError(in.empty() ? 0 : in.front().line, "macros nest too deep");
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Token &t = in[i];
        // The argument count is read with atoi, so a count that is not a number counts as 0.
        if (t.kind == Token::Word && t.text == "define") {
            if (i + 3 >= in.size() || in[i + 1].kind != Token::Word ||
                in[i + 2].kind != Token::Word || in[i + 3].kind != Token::Open) {
                throw ComposeError(t.line, "define NAME ARGUMENTCOUNT { ... }");
            }
            const std::string macroName = in[i + 1].text;
            const int arguments = std::atoi(in[i + 2].text.c_str());
            std::vector<Token> body;
            int level = 1;
            std::size_t j = i + 4;
            // Nested braces are kept as part of the body; only the brace that brings the level
            // back to zero ends it.
            for (; j < in.size() && in[j].kind != Token::End; ++j) {
                if (in[j].kind == Token::Open) {
                    ++level;
                } else if (in[j].kind == Token::Close && --level == 0) {
                    break;
                }
                body.push_back(in[j]);
            }
            if (level != 0) {
                throw ComposeError(t.line, "unclosed define");
            }
            // A later define of the same name replaces the earlier one, and the map is shared, so
            // a define inside an expanded body stays visible afterwards.
            macros[macroName] = {arguments, body};
            // Leaves i on the closing brace; the loop's increment steps past it.
            i = j;
        } else if (t.kind == Token::Word && t.text == "use") {
            if (i + 1 >= in.size() || macros.count(in[i + 1].text) == 0) {
                throw ComposeError(t.line, "use of an undefined macro");
            }
            const auto &[arguments, body] = macros[in[i + 1].text];
            // The name and then one token per argument must all lie before the end of the input.
            if (i + 1 + arguments >= in.size()) {
                throw ComposeError(t.line, "macro arguments missing");
            }
            std::vector<Token> expanded;
            // b is a copy, so substituting arguments leaves the stored body untouched.
            for (Token b : body) {
                if (b.kind == Token::Word && b.text.size() >= 2 && b.text[0] == '$') {
                    const int n = std::atoi(b.text.c_str() + 1);
                    if (n < 1 || n > arguments) {
                        throw ComposeError(b.line, "no macro argument " + b.text);
                    }
                    // The argument is one whole token from the use site, taken as it is with its
                    // kind, so a quoted text stays a Text.
                    b = in[i + 1 + n];
                }
                // Every expanded token takes the line of the use, so errors inside a macro point
                // at its call.
                b.line = t.line;
                expanded.push_back(b);
            }
            i += 1 + arguments;
            // The expansion is scanned again, so bodies may themselves define and use macros.
            expandInto(out, expanded, macros, depth + 1);
        } else {
            out.push_back(t);
        }
    }
}

std::vector<Token> expandMacros(const std::vector<Token> &tokens)
{
    std::map<std::string, std::pair<int, std::vector<Token>>> macros;
    std::vector<Token> out;
    expandInto(out, tokens, macros, 0);
    // Puts an End back if the expanded stream does not end with one, because the parser relies on
    // it.
    if (out.empty() || out.back().kind != Token::End) {
        out.push_back({Token::End, std::string(), tokens.empty() ? 0 : tokens.back().line});
    }
    return out;
}

// Writes the low byte first and keeps only width bytes, dropping higher bits: 0x1234 with width 2
// gives 34 12.
void putLittleEndian(std::string &out, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Recursive descent over the expanded tokens. Each production returns its finished bytes, and
// counts and sizes are measured from those bytes after the body is composed unless the description
// gives them outright.
class Parser
{
public:
    // Tokenizing and macro expansion happen here, so their ComposeErrors are thrown from the
    // constructor.
    explicit Parser(const std::string &source) : m_tokens(expandMacros(tokenize(source))) {}

    std::string file();
    // A bare field list must use up the whole input; anything left after it is an error.
    std::string fieldsUntilEnd()
    {
        std::string out = fieldSequence();
        expectEnd();
        return out;
    }

private:
    const Token &peek() const { return m_tokens[m_pos]; }
    // Never moves past End, so peek stays valid and repeated reads at the end keep returning End.
    const Token &next()
    {
        const Token &t = m_tokens[m_pos];
        if (t.kind != Token::End) {
            ++m_pos;
        }
        return t;
    }
    [[noreturn]] void fail(const std::string &message) const
    {
        throw ComposeError(peek().line, message);
    }
    void expectOpen()
    {
        if (next().kind != Token::Open) {
            throw ComposeError(m_tokens[m_pos - 1].line, "expected '{'");
        }
    }
    void expectEnd()
    {
        if (peek().kind != Token::End) {
            fail("unexpected '" + peek().text + "'");
        }
    }
    bool atWord(const char *word) const
    {
        return peek().kind == Token::Word && peek().text == word;
    }
    // A quoted text is also accepted, so a name may hold spaces or braces.
    std::string name()
    {
        const Token &t = next();
        if (t.kind != Token::Word && t.kind != Token::Text) {
            throw ComposeError(t.line, "expected a name");
        }
        return t.text;
    }
    std::string text()
    {
        const Token &t = next();
        if (t.kind != Token::Text) {
            throw ComposeError(t.line, "expected a quoted text");
        }
        return t.text;
    }
    std::uint64_t integer(std::uint64_t maximum);
    double real();
    // An optional readable label such as the field name in "u16 Version 2".
    void skipLabel()
    {
        const Token &t = peek();
        // Only words that start with a letter or underscore count as labels, so values such as
        // "2", "-5" or "0x10" are never skipped.
        if (t.kind != Token::Word || t.text.empty()) {
            return;
        }
        const unsigned char c = static_cast<unsigned char>(t.text[0]);
        if (!(std::isalpha(c) || c == '_')) {
            return;
        }
        std::string lower;
        for (char ch : t.text) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        // nan and inf stay because real reads them as values. Option words stay too, and the check
        // is case-sensitive: in "u16 Version 2" the label is skipped, but a lowercase "version"
        // would be kept and then read as the number.
        if (lower == "nan" || lower == "inf" || lower == "infinity" || isOption(t.text)) {
            return;
        }
        ++m_pos;
    }
    static bool isOption(const std::string &word)
    {
        static const char *const options[] = {"count", "valid",     "align",    "version",
                                              "size",  "arraysize", "itemcount"};
        for (const char *o : options) {
            if (word == o) {
                return true;
            }
        }
        return false;
    }

    std::string fieldSequence();
    std::string field();
    std::string object(const std::string &className);
    std::string property();
    std::string guid();
    std::string elements();
    std::string colorScale();

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
};

// strtoull with base 0 accepts decimal, 0x hex and leading-zero octal; the minus sign is handled
// here, outside strtoull.
std::uint64_t Parser::integer(std::uint64_t maximum)
{
    const Token &t = next();
    if (t.kind != Token::Word || t.text.empty()) {
        throw ComposeError(t.line, "expected a number");
    }
    const bool negative = t.text[0] == '-';
    const std::string digits = negative ? t.text.substr(1) : t.text;
    errno = 0;
    char *end = nullptr;
    const unsigned long long magnitude = std::strtoull(digits.c_str(), &end, 0);
    // A sign left after stripping the minus, as in "--5" or "+5", is refused, as is anything past
    // 64 bits.
    if (digits.empty() || *end != '\0' || errno == ERANGE || digits[0] == '-' || digits[0] == '+') {
        throw ComposeError(t.line, "not a number: " + t.text);
    }
    if (negative) {
        // Two's complement in the field's width, so "i32 -5" and "u32 -1" mean what they say.
        if (magnitude > maximum / 2 + 1) {
            throw ComposeError(t.line, "number out of range: " + t.text);
        }
        // For u8, -5 gives (0xFF - 5 + 1) & 0xFF = 0xFB, and -0 gives 0.
        return (maximum - magnitude + 1) & maximum;
    }
    if (magnitude > maximum) {
        throw ComposeError(t.line, "number out of range: " + t.text);
    }
    return magnitude;
}

// strtod takes decimal, exponent, hex-float, nan and inf forms; the whole token must be consumed.
double Parser::real()
{
    const Token &t = next();
    if (t.kind != Token::Word) {
        throw ComposeError(t.line, "expected a number");
    }
    char *end = nullptr;
    const double value = std::strtod(t.text.c_str(), &end);
    if (t.text.empty() || *end != '\0') {
        throw ComposeError(t.line, "not a number: " + t.text);
    }
    return value;
}

// Every Word starts a field; the list ends at the first token of another kind, such as '}' or End.
std::string Parser::fieldSequence()
{
    std::string out;
    while (peek().kind == Token::Word) {
        out += field();
    }
    return out;
}

std::string Parser::field()
{
    const Token keyword = next();
    const std::string &k = keyword.text;
    std::string out;
    if (k == "u8" || k == "bool" || k == "char") {
        skipLabel();
        putLittleEndian(out, integer(0xFF), 1);
    } else if (k == "u16") {
        skipLabel();
        putLittleEndian(out, integer(0xFFFF), 2);
    } else if (k == "u32" || k == "i32") {
        skipLabel();
        putLittleEndian(out, integer(0xFFFFFFFFu), 4);
    } else if (k == "u64") {
        skipLabel();
        putLittleEndian(out, integer(~std::uint64_t(0)), 8);
    } else if (k == "f32") {
        skipLabel();
        // The value is narrowed to float and its bit pattern is written as a 32-bit little-endian
        // word.
        const float value = static_cast<float>(real());
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        putLittleEndian(out, bits, 4);
    } else if (k == "str") {
        skipLabel();
        const std::string value = text();
        if (value.size() > 0xFFFF) {
            throw ComposeError(keyword.line, "text longer than 65535 bytes");
        }
        // A two-byte length comes first, then the bytes with no terminator.
        putLittleEndian(out, value.size(), 2);
        out += value;
    } else if (k == "raw") {
        skipLabel();
        // The text bytes alone, with no length in front.
        out += text();
    } else if (k == "hex") {
        skipLabel();
        // Whitespace between digits is ignored, so "DE AD" gives two bytes.
        const Token &t = next();
        if (t.kind != Token::Text && t.kind != Token::Word) {
            throw ComposeError(t.line, "expected hex digits");
        }
        std::string digits;
        for (char c : t.text) {
            if (std::isxdigit(static_cast<unsigned char>(c))) {
                digits += c;
            } else if (!std::isspace(static_cast<unsigned char>(c))) {
                throw ComposeError(t.line, "not a hex digit: " + std::string(1, c));
            }
        }
        if (digits.size() % 2 != 0) {
            throw ComposeError(t.line, "odd number of hex digits");
        }
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
        }
    } else if (k == "repeat") {
        // "repeat N { fields }": the fields N times, for large generated files.
        const std::uint64_t count = integer(0xFFFFFFFFu);
        expectOpen();
        const std::string body = fieldSequence();
        if (next().kind != Token::Close) {
            throw ComposeError(keyword.line, "expected '}'");
        }
        // Exactly 4 GiB is still allowed: a 4-byte body repeated 0x40000000 times passes.
        if (body.size() * count > (std::uint64_t(1) << 32)) {
            throw ComposeError(keyword.line, "repeat makes more than 4 GiB");
        }
        out.reserve(body.size() * count);
        for (std::uint64_t i = 0; i < count; ++i) {
            out += body;
        }
    } else if (k == "guid") {
        skipLabel();
        out = guid();
    } else if (k == "group") {
        skipLabel();
        expectOpen();
        out = fieldSequence();
        if (next().kind != Token::Close) {
            throw ComposeError(keyword.line, "expected '}' closing the group");
        }
    } else if (k == "object") {
        // The word after "object" is the class name, so objects take no label.
        out = object(name());
    } else if (k == "elements") {
        skipLabel();
        out = elements();
    } else if (k == "colorscale") {
        skipLabel();
        out = colorScale();
    } else {
        throw ComposeError(keyword.line, "unknown field kind: " + k);
    }
    return out;
}

// "{33221100-5544-7766-8899-AABBCCDDEEFF}" stands for the bytes 00 11 22 ... FF, the
// order in which the editor shows a GUID.
std::string Parser::guid()
{
    const Token &t = next();
    if (t.kind != Token::Text && t.kind != Token::Word) {
        throw ComposeError(t.line, "expected a GUID text");
    }
    std::string digits;
    for (char c : t.text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else if (c != '{' && c != '}' && c != '-') {
            throw ComposeError(t.line, "bad GUID text: " + t.text);
        }
    }
    if (digits.size() != 32) {
        throw ComposeError(t.line, "a GUID has 32 hex digits: " + t.text);
    }
    // All 32 digits are read in order, with braces and dashes ignored wherever they stand. Pair i
    // goes to byte order[i]: the first four pairs are reversed, the next two and the two after
    // that are swapped, and the last eight stay in place.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string bytes(16, '\0');
    for (int i = 0; i < 16; ++i) {
        bytes[order[i]] = static_cast<char>(std::stoi(digits.substr(2 * i, 2), nullptr, 16));
    }
    // After the 16 GUID bytes come one valid byte (default 1) and three align bytes (default 0),
    // 20 bytes in all; the options may come in any order, and a repeat overrides.
    std::uint64_t valid = 1;
    std::uint64_t align[3] = {0, 0, 0};
    for (;;) {
        if (atWord("valid")) {
            next();
            valid = integer(0xFF);
        } else if (atWord("align")) {
            next();
            for (auto &a : align) {
                a = integer(0xFF);
            }
        } else {
            break;
        }
    }
    std::string out = bytes;
    putLittleEndian(out, valid, 1);
    for (auto a : align) {
        putLittleEndian(out, a, 1);
    }
    return out;
}

// A u32 count followed by the objects back to back; count defaults to the number of objects
// written, and "count" can set any other value.
std::string Parser::elements()
{
    std::optional<std::uint64_t> count;
    if (atWord("count")) {
        next();
        count = integer(0xFFFFFFFFu);
    }
    expectOpen();
    std::string body;
    std::uint64_t held = 0;
    // Reaching End before '}' fails here, because End is not the word "object".
    while (peek().kind != Token::Close) {
        if (!atWord("object")) {
            fail("an element list holds objects");
        }
        next();
        body += object(name());
        ++held;
    }
    next();
    std::string out;
    putLittleEndian(out, count.value_or(held), 4);
    return out + body;
}

// Writes u32 version, u32 array size and u32 item count, then 20 bytes per item; without
// overrides, three items give an array size of 60.
std::string Parser::colorScale()
{
    std::uint64_t version = 1;
    std::optional<std::uint64_t> arraySize;
    std::optional<std::uint64_t> itemCount;
    for (;;) {
        if (atWord("version")) {
            next();
            version = integer(0xFFFFFFFFu);
        } else if (atWord("arraysize")) {
            next();
            arraySize = integer(0xFFFFFFFFu);
        } else if (atWord("itemcount")) {
            next();
            itemCount = integer(0xFFFFFFFFu);
        } else {
            break;
        }
    }
    expectOpen();
    std::string items;
    std::uint64_t held = 0;
    while (peek().kind != Token::Close) {
        if (!atWord("item")) {
            fail("a color scale holds items: item TIME RED GREEN BLUE ALPHA");
        }
        next();
        for (int i = 0; i < 5; ++i) {
            const float value = static_cast<float>(real());
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, 4);
            putLittleEndian(items, bits, 4);
        }
        ++held;
    }
    next();
    std::string out;
    putLittleEndian(out, version, 4);
    putLittleEndian(out, arraySize.value_or(20 * held), 4);
    putLittleEndian(out, itemCount.value_or(held), 4);
    return out + items;
}

// Layout: a u16 length and the name, a u16 length and the type, a u16 version, a u32 size and the
// data; size defaults to the data's byte count.
std::string Parser::property()
{
    const std::string propertyName = name();
    const std::string typeName = name();
    std::uint64_t version = 1;
    std::optional<std::uint64_t> size;
    for (;;) {
        if (atWord("version")) {
            next();
            version = integer(0xFFFF);
        } else if (atWord("size")) {
            next();
            size = integer(0xFFFFFFFFu);
        } else {
            break;
        }
    }
    expectOpen();
    const std::string data = fieldSequence();
    if (next().kind != Token::Close) {
        throw ComposeError(m_tokens[m_pos - 1].line, "expected '}' closing the property");
    }
    std::string out;
    putLittleEndian(out, propertyName.size(), 2);
    out += propertyName;
    putLittleEndian(out, typeName.size(), 2);
    out += typeName;
    putLittleEndian(out, version, 2);
    putLittleEndian(out, size.value_or(data.size()), 4);
    return out + data;
}

std::string Parser::object(const std::string &className)
{
    // The class name was just consumed, so this is its line, kept for the "has 0" error raised
    // after the body.
    const int line = m_tokens[m_pos - 1].line;
    expectOpen();
    std::uint64_t version = 1, has = 1, reserved1 = 0, reserved2 = 0, reserved3 = 0;
    std::uint64_t reserved4 = 0, classVersion = 1, reserved5 = 0, propertyVersion = 1;
    std::optional<std::uint64_t> dataSize, count;
    std::string properties;
    std::uint64_t propertyCount = 0;
    std::string classData;
    bool sawClassData = false;
    // Items come in any order; a repeated setting overrides the earlier one, while properties add
    // up and classdata is allowed once.
    while (peek().kind != Token::Close) {
        const Token t = next();
        const std::string &k = t.text;
        if (t.kind != Token::Word) {
            throw ComposeError(t.line, "unexpected '" + k + "' in object");
        }
        if (k == "version") {
            version = integer(0xFFFF);
        } else if (k == "has") {
            has = integer(0xFF);
        } else if (k == "reserved1") {
            reserved1 = integer(0xFFFF);
        } else if (k == "reserved2") {
            reserved2 = integer(0xFF);
        } else if (k == "reserved3") {
            reserved3 = integer(0xFFFF);
        } else if (k == "reserved4") {
            reserved4 = integer(0xFF);
        } else if (k == "classversion") {
            classVersion = integer(0xFFFF);
        } else if (k == "reserved5") {
            reserved5 = integer(0xFFFF);
        } else if (k == "datasize") {
            dataSize = integer(0xFFFFFFFFu);
        } else if (k == "propversion") {
            propertyVersion = integer(0xFFFF);
        } else if (k == "count") {
            count = integer(0xFFFFFFFFu);
        } else if (k == "property") {
            properties += property();
            ++propertyCount;
        } else if (k == "classdata") {
            if (sawClassData) {
                throw ComposeError(t.line, "an object has one classdata");
            }
            sawClassData = true;
            expectOpen();
            classData = fieldSequence();
            if (next().kind != Token::Close) {
                throw ComposeError(t.line, "expected '}' closing the class data");
            }
        } else {
            throw ComposeError(t.line, "unknown object item: " + k);
        }
    }
    next();
    std::string out;
    putLittleEndian(out, version, 2);
    putLittleEndian(out, has, 1);
    // With has 0 only the version and the has byte are written, three bytes in all.
    if (has == 0) {
        if (propertyCount != 0 || sawClassData) {
            throw ComposeError(line, "an object with 'has 0' holds nothing more");
        }
        return out;
    }
    putLittleEndian(out, reserved1, 2);
    putLittleEndian(out, reserved2, 1);
    putLittleEndian(out, className.size(), 2);
    out += className;
    putLittleEndian(out, reserved3, 2);
    putLittleEndian(out, reserved4, 1);
    putLittleEndian(out, classVersion, 2);
    putLittleEndian(out, reserved5, 2);
    // datasize counts only this tail: property version, property count, properties and class data,
    // not the header fields written before it.
    std::string rest;
    putLittleEndian(rest, propertyVersion, 2);
    putLittleEndian(rest, count.value_or(propertyCount), 4);
    rest += properties;
    rest += classData;
    putLittleEndian(out, dataSize.value_or(rest.size()), 4);
    return out + rest;
}

// With the default four-byte revisions the header is 4 + 4 + 4 × 4 + 8 + 8 = 40 bytes, which is
// where the offset default of 40 and the data offset of 40 plus the header object's size come
// from.
std::string Parser::file()
{
    std::string revision = "GR01", dataRevision = "GD01", extension = "._xmat";
    std::uint64_t time = 0;
    std::optional<std::uint64_t> offset, headerSize, dataOffset, dataSize;
    std::string header, data, trailing;
    bool sawHeader = false, sawData = false;
    while (peek().kind != Token::End) {
        const Token t = next();
        const std::string &k = t.text;
        if (t.kind != Token::Word) {
            throw ComposeError(t.line, "unexpected '" + k + "'");
        }
        if (k == "revision") {
            revision = text();
        } else if (k == "datarevision") {
            dataRevision = text();
        } else if (k == "time") {
            time = integer(~std::uint64_t(0));
        } else if (k == "extension") {
            extension = text();
            if (extension.size() > 8) {
                throw ComposeError(t.line, "the extension has at most 8 bytes");
            }
        } else if (k == "offset") {
            offset = integer(0xFFFFFFFFu);
        } else if (k == "headersize") {
            headerSize = integer(0xFFFFFFFFu);
        } else if (k == "dataoffset") {
            dataOffset = integer(0xFFFFFFFFu);
        } else if (k == "datasize") {
            dataSize = integer(0xFFFFFFFFu);
        } else if (k == "header") {
            header = object(name());
            sawHeader = true;
        } else if (k == "data") {
            data = object(name());
            sawData = true;
        } else if (k == "trailing") {
            expectOpen();
            trailing = fieldSequence();
            if (next().kind != Token::Close) {
                throw ComposeError(t.line, "expected '}' closing the trailing bytes");
            }
        } else {
            throw ComposeError(t.line, "unknown file item: " + k);
        }
    }
    // Both objects are required; a second header or data item replaces the first.
    if (!sawHeader || !sawData) {
        throw ComposeError(peek().line, "a file needs a header and a data object");
    }
    std::string out;
    out += revision;
    out += dataRevision;
    putLittleEndian(out, offset.value_or(40), 4);
    putLittleEndian(out, headerSize.value_or(header.size()), 4);
    putLittleEndian(out, dataOffset.value_or(40 + header.size()), 4);
    putLittleEndian(out, dataSize.value_or(data.size()), 4);
    putLittleEndian(out, time, 8);
    out += extension;
    // The extension is padded with zero bytes to its fixed eight bytes.
    out.append(8 - extension.size(), '\0');
    return out + header + data + trailing;
}

} // namespace

// The whole description is read as file items, and errors come out as ComposeError.
std::string composeFile(const std::string &description)
{
    Parser parser(description);
    return parser.file();
}

// The description is a bare field list, for byte fragments outside a full file.
std::string composeFields(const std::string &description)
{
    Parser parser(description);
    return parser.fieldsUntilEnd();
}

} // namespace xmatgen
