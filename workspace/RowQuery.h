// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>

#include <optional>
#include <string>
#include <vector>

namespace exchange {
class MaterialRows;
}
namespace vxDummyClass {
class xmatFile;
}

namespace workspace {

// Why a regular expression gave no answer for a value: the matcher stopped at its limit of
// backtracking, which tells nothing about whether the value matches.
inline constexpr const char *PatternTooComplex = "the pattern is too complex for this value";

// Whether `expression` finds a match in `text` from `offset` on; nullopt when the matcher gave
// up.
std::optional<bool> regexFinds(const QRegularExpression &expression, const QString &text,
                               qsizetype offset = 0);

// Where a query reads the values of rows: the model the rows were made from, or a copy an
// index keeps of them.
class RowValues
{
public:
    virtual ~RowValues() = default;
    // The value as get prints it.
    virtual std::string valueText(int row) const = 0;
    // The bytes of a String row (Latin-1, as stored); null for any other row.
    virtual const std::string *stringOf(int row) const = 0;
};

// The shader elements that feed each input of the shader (by element index), directly and
// through other elements: what the feeds filters read of the graph.
struct InputFeeds
{
    std::string input;
    std::vector<int> direct;
    std::vector<int> any;
};
std::vector<InputFeeds> inputFeedsOf(vxDummyClass::xmatFile &file);

// What a query asks for, as the user wrote it (UTF-8).
struct QueryText
{
    // Row labels or property names joined by "/"; "*" inside a part matches any text
    // ("ShaderElements[*]"), a part "**" any number of levels.
    std::string path;
    std::string className; // the class of the object that holds the row
    std::string value;     // a regular expression searched in the value's exchange text
    std::string feeds;     // an input of the shader fed directly by the row's element
    bool feedsAny = false; // ... or through other elements

    static QueryText ofPath(std::string path)
    {
        QueryText text;
        text.path = std::move(path);
        return text;
    }
    bool operator==(const QueryText &) const = default;
};

// A checked query: parse() refuses what could never match before any file is read, so a
// mistake costs one message instead of a pass over ten thousand files.
class RowQuery
{
public:
    static std::optional<RowQuery> parse(const QueryText &text, std::string &reason);

    const QueryText &text() const { return m_text; }
    // Bytes every file with a matching row holds, when the query tells: a value pattern that
    // is plain text only texts can hold (a "/" or a space, say) is found in the file as it
    // is stored. A file without them is passed over unread; empty when nothing is known.
    const std::string &requiredBytes() const { return m_requiredBytes; }
    bool mayMatch(const std::string &fileBytes) const
    {
        return m_requiredBytes.empty() || fileBytes.find(m_requiredBytes) != std::string::npos;
    }

    // The value rows that match, in the order of the tree. `file` is the material the rows
    // were made from; the graph filters read it. When the value pattern is too complex for a
    // value, nothing is found and `error` says "ROW-PATH: reason"; else it is left empty.
    std::vector<int> match(const exchange::MaterialRows &rows, vxDummyClass::xmatFile &file,
                           std::string &error) const;
    // The same over rows whose values are read from `values`, with the graph as `feeds`
    // (inputFeedsOf); `rows` gives only the labels and the tree.
    std::vector<int> match(const exchange::MaterialRows &rows, const RowValues &values,
                           const std::vector<InputFeeds> &feeds, std::string &error) const;

private:
    struct Part
    {
        bool anyDepth = false;
        bool hasStar = false;
        bool starredIndex = false;     // "Name[*]": elements of a list, not the list's own row
        std::string literal;           // when there is no star
        std::vector<std::string> runs; // the texts between stars, when there are
    };

    bool partMatches(const Part &part, const std::string &label) const;
    std::vector<int> pathRows(const exchange::MaterialRows &rows, const RowValues &values) const;
    std::vector<int> filtered(const exchange::MaterialRows &rows, const RowValues &values,
                              const std::vector<InputFeeds> *feeds,
                              vxDummyClass::xmatFile *file, std::string &error) const;

    QueryText m_text;
    std::vector<Part> m_parts;
    QRegularExpression m_value;
    std::string m_requiredBytes;
};

} // namespace workspace
