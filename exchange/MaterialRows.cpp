// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialRows.h"

#include "RowPath.h"
#include "RowsText.h"
#include "ValueText.h"

#include "WrittenClassBase.h"
#include "formatGuid.h"
#include "vxValueKinds.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>

namespace exchange {

namespace {

// Escapes each byte below 0x20 and the byte 0x7F as "\x" plus two uppercase hex digits, and copies
// every other byte unchanged, so UTF-8 sequences above 0x7F pass through whole. A tab (0x09)
// becomes "\x09" and an escape byte (0x1B) becomes "\x1B".
std::string escapedText(const std::string &utf8)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Reserved for the usual case where nothing needs escaping; each escaped byte adds three more.
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            // High nibble first, then low nibble: 0x1B gives '1' and then 'B'.
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

namespace {

// Keeps only the path down to the current row, as one text with the lengths of its parents.
class MemberPathSink : public vxPropertySink
{
public:
    // Both references are kept rather than copied, so the set and the map must outlive the sink;
    // `paths` is the output the walk fills.
    MemberPathSink(const std::unordered_set<const void *> &members,
                   std::unordered_map<const void *, std::string> &paths)
        : m_members(members), m_paths(paths)
    {
    }

    // The name is stored in m_lastText before any filtering, because pushParent uses it if this
    // row opens a group. A row is skipped if it has no member, was not asked for, or already has a
    // path, so the first row showing a member wins. Once every asked-for member has a path, all
    // later rows are skipped, but the walk still goes on.
    void addRow(const vxRow &row) override
    {
        m_anyRow = true;
        m_lastText = row.name;
        if (row.member == nullptr || m_paths.size() == m_members.size() ||
            !m_members.contains(row.member) || m_paths.contains(row.member)) {
            return;
        }
        // The row's path is the open parents' path plus its own label.
        std::string path = m_path;
        appendLabel(path, row.name);
        m_paths.emplace(row.member, std::move(path));
    }
    // The row just added becomes the parent. Before any row exists there is no label to open, so
    // nothing is pushed.
    void pushParent() override
    {
        if (!m_anyRow) {
            return;
        }
        // The length before the label is saved so popParent can cut back to it. With "Data"
        // (length 4) open and the last row "Properties[0]", the path becomes "Data/Properties[0]"
        // and 4 is saved.
        m_parentLengths.push_back(m_path.size());
        appendLabel(m_path, m_lastText);
    }
    void popParent() override
    {
        // Unmatched pops are ignored, such as the one paired with a pushParent that came before
        // the first row.
        if (m_parentLengths.empty()) {
            return;
        }
        m_path.resize(m_parentLengths.back());
        m_parentLengths.pop_back();
    }

private:
    // A slash goes only between labels, so a top-level row has no leading slash; labels become
    // UTF-8, giving the same text as MaterialRows::path.
    static void appendLabel(std::string &path, const std::string &label)
    {
        if (!path.empty()) {
            path += '/';
        }
        path += latin1ToUtf8(label);
    }

    const std::unordered_set<const void *> &m_members;
    std::unordered_map<const void *, std::string> &m_paths;
    std::string m_path;
    std::vector<std::size_t> m_parentLengths;
    bool m_anyRow = false;
    std::string m_lastText; // the row's name may not outlive addRow
};

} // namespace

// An empty set returns at once without walking the tree. Otherwise one walk fills the map through
// the sink's callbacks.
std::unordered_map<const void *, std::string>
memberRowPaths(vxDummyClass::WrittenClassBase &root, const std::unordered_set<const void *> &members)
{
    std::unordered_map<const void *, std::string> paths;
    if (members.empty()) {
        return paths;
    }
    MemberPathSink sink(members, paths);
    root.assignMemberProperties(&sink);
    return paths;
}

// Rows arrive in walk order with parent indices. A counting sort then groups them by parent into
// one shared table.
MaterialRows::MaterialRows(vxDummyClass::WrittenClassBase &root)
{
    // A typical material has some seven hundred rows; growing up to them moved every row
    // (its label and children) eight times.
    m_rows.reserve(1024);
    // During this call addRow, pushParent and popParent fill m_rows, each row with its parent
    // index.
    root.assignMemberProperties(this);
    // Each row is the child of one row or of the top: counted, then placed in the order
    // they came.
    std::vector<int> start(m_rows.size() + 2, 0);
    for (const MaterialRow &row : m_rows) {
        ++start[static_cast<std::size_t>(row.parent + 2)];
    }
    for (std::size_t at = 1; at < start.size(); ++at) {
        start[at] += start[at - 1];
    }
    m_children.resize(m_rows.size());
    // next holds each slot's write cursor. Rows are visited in index order, so each group keeps
    // the order its rows arrived in.
    std::vector<int> next(start.begin(), start.end() - 1);
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        const auto slot = static_cast<std::size_t>(m_rows[index].parent + 1);
        m_children[static_cast<std::size_t>(next[slot]++)] = static_cast<int>(index);
    }
    // The spans point into m_children's buffer, so that vector must not be resized after this
    // point.
    auto childrenOf = [&](std::size_t slot) {
        return std::span<const int>(m_children.data() + start[slot],
                                    static_cast<std::size_t>(start[slot + 1] - start[slot]));
    };
    m_topLevel = childrenOf(0);
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        m_rows[index].children = childrenOf(index + 1);
    }
}

// The parent is the innermost open group, or -1 at the top. A row is editable only if it and its
// parent are; the parent already folds in its own ancestors. This check reads m_rows before
// emplace_back, which may reallocate it.
void MaterialRows::addRow(const vxRow &added)
{
    const int parent = m_parents.empty() ? -1 : m_parents.back();
    const bool editable = added.editable && (parent < 0 || m_rows[parent].editable);
    // Made in place: a row moved into the list would copy its label once more.
    MaterialRow &row = m_rows.emplace_back();
    row.kind = added.kind;
    row.label = added.name;
    row.member = added.member;
    row.enumNames = added.enumNames;
    row.parent = parent;
    row.editable = editable;
}

// The most recently added row becomes the parent of the rows that follow, until popParent. Before
// the first row there is nothing to push.
void MaterialRows::pushParent()
{
    if (!m_rows.empty()) {
        m_parents.push_back(static_cast<int>(m_rows.size()) - 1);
    }
}

// Unmatched pops are ignored, so a pop paired with a skipped push leaves the stack as it was.
void MaterialRows::popParent()
{
    if (!m_parents.empty()) {
        m_parents.pop_back();
    }
}

// Uses rowDisplayText, the same text RowsTextWriter prints for the row.
std::string MaterialRows::displayText(int index) const
{
    const MaterialRow &row = m_rows[index];
    return rowDisplayText(row.kind, row.member, row.enumNames);
}

// Climbs the parent links to -1, collecting indices from leaf to root, then joins them from the
// root down. A row under "Data" and then "Properties[0]", labelled "Value", gives
// "Data/Properties[0]/Value".
std::string MaterialRows::path(int row) const
{
    std::vector<int> chain;
    for (int at = row; at >= 0; at = m_rows[at].parent) {
        chain.push_back(at);
    }
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!text.empty()) {
            text += '/';
        }
        text += latin1ToUtf8(m_rows[*it].label);
    }
    return text;
}

// A linear search of the direct children (the top level when parent is -1) for an exact UTF-8
// label match. With duplicate labels, the first one wins; -1 means no match.
int MaterialRows::child(int parent, const std::string &label) const
{
    const std::span<const int> candidates = parent < 0 ? m_topLevel : m_rows[parent].children;
    for (const int index : candidates) {
        if (latin1ToUtf8(m_rows[index].label) == label) {
            return index;
        }
    }
    return -1;
}

// Among the property list of the object shown by group `object`, the datum of the
// property called `name`.
int MaterialRows::propertyNamed(int object, const std::string &name) const
{
    if (object < 0) {
        return -1;
    }
    // Only group children whose label begins with "Properties[" count as property lists; rfind at
    // position 0 is a prefix test.
    for (const int list : m_rows[object].children) {
        const std::string &label = m_rows[list].label;
        if (m_rows[list].kind != MaterialRow::Kind::Group || label.rfind("Properties[", 0) != 0) {
            continue;
        }
        // Each property matches when its Name/Value row is a String whose UTF-8 text equals
        // `name`. The result is that property's "Data" child, which is -1 if it has none.
        for (const int property : m_rows[list].children) {
            const int nameGroup = child(property, "Name");
            const int nameRow = nameGroup < 0 ? -1 : child(nameGroup, "Value");
            if (nameRow >= 0 && m_rows[nameRow].kind == MaterialRow::Kind::String &&
                latin1ToUtf8(*static_cast<const std::string *>(m_rows[nameRow].member)) == name) {
                return child(property, "Data");
            }
        }
    }
    return -1;
}

// The first row labelled `label` below `parent`, nearest levels first.
int MaterialRows::descendant(int parent, const std::string &label) const
{
    // A breadth-first search, so a shallower match beats a deeper one and rows at the same depth
    // are tried in order. `parent` must be a real row, not -1.
    std::deque<int> queue(m_rows[parent].children.begin(), m_rows[parent].children.end());
    while (!queue.empty()) {
        const int at = queue.front();
        queue.pop_front();
        if (latin1ToUtf8(m_rows[at].label) == label) {
            return at;
        }
        queue.insert(queue.end(), m_rows[at].children.begin(), m_rows[at].children.end());
    }
    return -1;
}

// For each part, tries a direct child label first. Below the top, it then tries a property by
// name, and for parts ending in ']' (such as "ShaderElements[2]") the nearest descendant with that
// label. An empty path still gives one empty part, so it fails with "no row "" at the top".
int MaterialRows::find(const std::string &path, std::string &reason) const
{
    int at = -1;
    std::string walked;
    for (const std::string &part : splitPath(path)) {
        int next = child(at, part);
        if (next < 0 && at >= 0) {
            next = propertyNamed(at, part);
        }
        if (next < 0 && at >= 0 && !part.empty() && part.back() == ']') {
            next = descendant(at, part);
        }
        if (next < 0) {
            // The reason names the part that failed and the prefix matched so far, written as
            // given in the path.
            reason = walked.empty()
                         ? "no row \"" + part + "\" at the top"
                         : "no row or property \"" + part + "\" under \"" + walked + "\"";
            return -1;
        }
        walked += (walked.empty() ? "" : "/") + part;
        at = next;
    }
    // `at` is a real row here, because every path has at least one part and any failure returned
    // above. A group whose "Value" child is a plain value resolves to that child; any other group
    // is returned itself.
    if (m_rows[at].kind == MaterialRow::Kind::Group) {
        const int value = child(at, "Value");
        if (value >= 0 && m_rows[value].kind != MaterialRow::Kind::Group) {
            return value;
        }
    }
    return at;
}

// This is the exchange form, unlike displayText. Booleans are lowercase, DateTime is the raw
// 64-bit number, strings are UTF-8 with control bytes escaped, and an enum prints its name or else
// its number.
std::string MaterialRows::valueText(int index) const
{
    const MaterialRow &row = m_rows[index];
    switch (row.kind) {
    case MaterialRow::Kind::Group:
        return std::string();
    case MaterialRow::Kind::Char:
        return std::to_string(*static_cast<const std::uint8_t *>(row.member));
    case MaterialRow::Kind::U16:
        return std::to_string(*static_cast<const std::uint16_t *>(row.member));
    case MaterialRow::Kind::U32:
        return std::to_string(*static_cast<const std::uint32_t *>(row.member));
    case MaterialRow::Kind::Int:
        return std::to_string(*static_cast<const std::int32_t *>(row.member));
    case MaterialRow::Kind::Float:
        return floatText(*static_cast<const float *>(row.member));
    case MaterialRow::Kind::Bool: {
        // Read as a plain byte, so any nonzero stored byte counts as true.
        unsigned char byte = 0;
        std::memcpy(&byte, row.member, 1);
        return byte != 0 ? "true" : "false";
    }
    case MaterialRow::Kind::String:
        return escapedText(latin1ToUtf8(*static_cast<const std::string *>(row.member)));
    case MaterialRow::Kind::Guid:
        return formatGuid(static_cast<const std::uint8_t *>(row.member));
    case MaterialRow::Kind::DateTime:
        return std::to_string(*static_cast<const std::uint64_t *>(row.member));
    case MaterialRow::Kind::Enum: {
        const std::uint32_t value = *static_cast<const std::uint32_t *>(row.member);
        // Falls back to the number when there is no table, when the value is past the table's end,
        // or when the name is empty. Value 7 with a five-name table prints "7".
        if (row.enumNames != nullptr && value < row.enumNames->size() &&
            !(*row.enumNames)[value].empty()) {
            return latin1ToUtf8((*row.enumNames)[value]);
        }
        return std::to_string(value);
    }
    }
    return std::string();
}

// Groups, non-editable rows and every DateTime row are refused. On success, only the RowValue
// field for the row's kind is written; the other fields keep whatever they held.
bool MaterialRows::parseValue(int index, const std::string &text, RowValue &value,
                              std::string &reason) const
{
    const MaterialRow &row = m_rows[index];
    if (row.kind == MaterialRow::Kind::Group) {
        reason = "is a group of rows, not a value";
        return false;
    }
    if (!row.editable || row.kind == MaterialRow::Kind::DateTime) {
        reason = "is read-only";
        return false;
    }
    std::int64_t whole = 0;
    const vxValueKind &kind = valueKind(row.kind);
    switch (row.kind) {
    case MaterialRow::Kind::Char:
    case MaterialRow::Kind::U16:
    case MaterialRow::Kind::U32:
        // Char, U16 and U32 share one unsigned parser, bounded by the maximum that valueKind gives
        // for the row's kind.
        return parseUnsigned(text, std::uint64_t(kind.maximum), value.unsignedValue, reason);
    case MaterialRow::Kind::Int:
        if (!parseSigned(text, kind.minimum, kind.maximum, whole, reason)) {
            return false;
        }
        value.intValue = static_cast<std::int32_t>(whole);
        return true;
    case MaterialRow::Kind::Float: {
        // The editor's rule: a decimal comma is a decimal point.
        std::string number = text;
        // Only commas are swapped, so "1,5" parses as 1.5.
        std::replace(number.begin(), number.end(), ',', '.');
        return parseFloat(number, value.floatValue, reason, true);
    }
    case MaterialRow::Kind::Bool:
        // Accepts exactly three spellings for each value; "TRUE" and "yes" are rejected.
        if (text == "true" || text == "True" || text == "1") {
            value.boolValue = true;
            return true;
        }
        if (text == "false" || text == "False" || text == "0") {
            value.boolValue = false;
            return true;
        }
        reason = "expected true or false, got \"" + text + "\"";
        return false;
    case MaterialRow::Kind::String:
        // The UTF-8 text is converted to the row's Latin-1 bytes; utf8ToLatin1 decides success and
        // the reason.
        return utf8ToLatin1(text, value.bytes, reason);
    case MaterialRow::Kind::Guid:
        return parseGuid(text, value.guid, reason);
    case MaterialRow::Kind::Enum: {
        // Only non-empty names can match, and the stored value is the name's index. With a table
        // {"A", "", "C"}, "C" gives 2, while "B" fails with "known: A, C". A number is not
        // accepted unless it is itself one of the names.
        std::string known;
        const std::size_t count = row.enumNames != nullptr ? row.enumNames->size() : 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = latin1ToUtf8((*row.enumNames)[i]);
            if (name.empty()) {
                continue;
            }
            if (name == text) {
                value.unsignedValue = i;
                return true;
            }
            known += (known.empty() ? "" : ", ") + name;
        }
        reason = "unknown name \"" + text + "\" (known: " + known + ")";
        return false;
    }
    // Both kinds returned earlier; they are listed so the switch names every kind.
    case MaterialRow::Kind::Group:
    case MaterialRow::Kind::DateTime:
        break;
    }
    return false;
}

// Compares the member with the RowValue field that parseValue fills for the row's kind. Enum is
// compared as a 32-bit unsigned like U32. Float is compared by bytes, so 0.0 and -0.0 differ. Bool
// compares truthiness, so a stored byte of 2 against true is no change. String compares Latin-1
// bytes.
bool MaterialRows::differs(int index, const RowValue &value) const
{
    const MaterialRow &row = m_rows[index];
    switch (row.kind) {
    case MaterialRow::Kind::Char:
        return *static_cast<const std::uint8_t *>(row.member) != value.unsignedValue;
    case MaterialRow::Kind::U16:
        return *static_cast<const std::uint16_t *>(row.member) != value.unsignedValue;
    case MaterialRow::Kind::U32:
    case MaterialRow::Kind::Enum:
        return *static_cast<const std::uint32_t *>(row.member) != value.unsignedValue;
    case MaterialRow::Kind::Int:
        return *static_cast<const std::int32_t *>(row.member) != value.intValue;
    case MaterialRow::Kind::Float:
        return std::memcmp(row.member, &value.floatValue, sizeof(float)) != 0;
    case MaterialRow::Kind::Bool: {
        unsigned char byte = 0;
        std::memcpy(&byte, row.member, 1);
        return (byte != 0) != value.boolValue;
    }
    case MaterialRow::Kind::String:
        return *static_cast<const std::string *>(row.member) != value.bytes;
    case MaterialRow::Kind::Guid:
        return std::memcmp(row.member, value.guid, 16) != 0;
    case MaterialRow::Kind::Group:
    case MaterialRow::Kind::DateTime:
        break;
    }
    return false;
}

} // namespace exchange
