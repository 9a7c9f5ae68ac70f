// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowQuery.h"

#include "MaterialRows.h"
#include "RowPath.h"
#include "ShaderGraph.h"
#include "ValueText.h"

#include "WrittenClassBase.h"
#include "xmatFile.h"

#include <algorithm>

namespace workspace {

namespace {

using exchange::MaterialRow;
using exchange::MaterialRows;
using exchange::splitPath;

// True when `text` starts with a letter or underscore and continues with letters, digits and
// underscores only; an empty text is false. parse uses it so a feeds name is a single word before
// its prefix is checked.
bool isIdentifier(const std::string &text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// The values of the rows as the model holds them.
class ModelValues : public RowValues
{
public:
    // Holds a reference to `rows`, so the model must outlive it; match builds one as a temporary
    // that lives only for its call to filtered.
    explicit ModelValues(const MaterialRows &rows) : m_rows(rows) {}
    std::string valueText(int row) const override { return m_rows.valueText(row); }
    // Hands back the String member of the row itself, in its stored Latin-1 bytes; every other
    // kind of row gives null.
    const std::string *stringOf(int row) const override
    {
        const MaterialRow &shown = m_rows.rows()[static_cast<std::size_t>(row)];
        return shown.kind == MaterialRow::Kind::String
                   ? static_cast<const std::string *>(shown.member)
                   : nullptr;
    }

private:
    const MaterialRows &m_rows;
};

// A child labelled `label`, or -1.
int childLabelled(const MaterialRows &rows, int parent, const std::string &label)
{
    // A parent of -1 stands for the root, whose children are the top-level rows.
    const std::span<const int> candidates =
        parent < 0 ? rows.topLevel() : rows.rows()[static_cast<std::size_t>(parent)].children;
    // The first child with the label wins; a later sibling with the same label is never returned.
    for (const int index : candidates) {
        if (rows.rows()[static_cast<std::size_t>(index)].label == label) {
            return index;
        }
    }
    return -1;
}

// The text a group shows through its "Value" row, or the row's own text.
const std::string *wrappedString(const MaterialRows &rows, const RowValues &values, int row)
{
    // Takes the -1 that childLabelled returns for a missing row, so callers can chain the two
    // without a check of their own.
    if (row < 0) {
        return nullptr;
    }
    const MaterialRow &shown = rows.rows()[static_cast<std::size_t>(row)];
    // A group answers through its "Value" child; a group without one, or whose Value is not a
    // String, gives null.
    if (shown.kind == MaterialRow::Kind::Group) {
        const int value = childLabelled(rows, row, "Value");
        return value < 0 ? nullptr : values.stringOf(value);
    }
    return values.stringOf(row);
}

// Walks the ancestors nearest first, starting above `row`, and stops at the first one with a
// ClassName child that holds text. The name is converted from Latin-1 to UTF-8 so it compares with
// the class the user typed; it is empty when no ancestor has one.
std::string holderClassOf(const MaterialRows &rows, const RowValues &values, int row)
{
    for (int at = rows.rows()[static_cast<std::size_t>(row)].parent; at >= 0;
         at = rows.rows()[static_cast<std::size_t>(at)].parent) {
        if (const std::string *name =
                wrappedString(rows, values, childLabelled(rows, at, "ClassName"))) {
            return exchange::latin1ToUtf8(*name);
        }
    }
    return std::string();
}

// The group row that shows element `element` of the shader's element list: the first list
// of that name from the top, as the graph reads the data object's own list.
int elementGroup(const MaterialRows &rows, int element)
{
    // For element 3 this is "ShaderElements[3]", the label of the element under the list's own
    // row.
    const std::string wanted = "ShaderElements[" + std::to_string(element) + "]";
    for (std::size_t index = 0; index < rows.rows().size(); ++index) {
        const MaterialRow &row = rows.rows()[index];
        // The first group in row order that starts with "ShaderElements[" and whose parent does
        // not is the list's own row. Its element is returned, or -1, without looking at any later
        // list.
        if (row.kind == MaterialRow::Kind::Group && row.label.rfind("ShaderElements[", 0) == 0 &&
            row.parent >= 0 &&
            rows.rows()[static_cast<std::size_t>(row.parent)].label.rfind("ShaderElements[", 0) !=
                0) {
            return childLabelled(rows, static_cast<int>(index), wanted);
        }
    }
    return -1;
}

// A list's own row ("ShaderElements[7]", labelled with its count) above its elements
// ("ShaderElements[0]" ...): a wildcard index means the elements, never the list.
bool isListGroup(const MaterialRows &rows, int row)
{
    // A group is a list when its first child's label repeats its own up to and including the '['.
    // "ShaderElements[7]" with first child "ShaderElements[0]" is a list; that element, whose
    // first child has another label, is not.
    const MaterialRow &shown = rows.rows()[static_cast<std::size_t>(row)];
    const std::size_t bracket = shown.label.find('[');
    if (shown.kind != MaterialRow::Kind::Group || bracket == std::string::npos ||
        shown.children.empty()) {
        return false;
    }
    const std::string &first = rows.rows()[static_cast<std::size_t>(shown.children.front())].label;
    return first.compare(0, bracket + 1, shown.label, 0, bracket + 1) == 0;
}

} // namespace

// Node 0 is the shader whose inputs are read. For each input, `direct` lists the elements on edges
// into that input, and `any` lists every node that reaches it through any chain of edges. The
// result is empty when the graph is no shader or has no nodes.
std::vector<InputFeeds> inputFeedsOf(vxDummyClass::xmatFile &file)
{
    std::vector<InputFeeds> all;
    const ShaderGraph graph = ShaderGraph::extract(file);
    if (!graph.isShader() || graph.nodes.empty()) {
        return all;
    }
    for (std::size_t input = 0; input < graph.nodes[0].inputs.size(); ++input) {
        InputFeeds feeds;
        feeds.input = graph.nodes[0].inputs[input].name;
        // Marks nodes already reached, so each is listed once and a cycle ends the walk.
        std::vector<char> feeding(graph.nodes.size(), 0);
        std::vector<int> frontier;
        for (const GraphEdge &edge : graph.edges) {
            if (edge.to == 0 && edge.input == static_cast<int>(input) &&
                !feeding[static_cast<std::size_t>(edge.from)]) {
                feeding[static_cast<std::size_t>(edge.from)] = 1;
                frontier.push_back(edge.from);
                feeds.direct.push_back(graph.nodes[static_cast<std::size_t>(edge.from)].elementIndex);
            }
        }
        // Walks the edges backwards, depth first. `edge.from > 0` keeps node 0 out of its own
        // feeders even when a cycle leads back to it.
        while (!frontier.empty()) {
            const int node = frontier.back();
            frontier.pop_back();
            for (const GraphEdge &edge : graph.edges) {
                if (edge.to == node && edge.from > 0 &&
                    !feeding[static_cast<std::size_t>(edge.from)]) {
                    feeding[static_cast<std::size_t>(edge.from)] = 1;
                    frontier.push_back(edge.from);
                }
            }
        }
        // `any` is in node order from node 1 on and also holds the direct feeders.
        for (std::size_t node = 1; node < graph.nodes.size(); ++node) {
            if (feeding[node]) {
                feeds.any.push_back(graph.nodes[node].elementIndex);
            }
        }
        all.push_back(std::move(feeds));
    }
    return all;
}

std::optional<RowQuery> RowQuery::parse(const QueryText &text, std::string &reason)
{
    RowQuery query;
    query.m_text = text;
    // Every check below runs before any file is read, so a bad query fails once instead of once
    // per file.
    if (text.path.empty()) {
        reason = "the path pattern is empty";
        return std::nullopt;
    }
    for (const std::string &part : splitPath(text.path)) {
        Part parsed;
        // A doubled slash, as in "A//B", gives an empty part.
        if (part.empty()) {
            reason = "the path pattern \"" + text.path + "\" has an empty part";
            return std::nullopt;
        }
        if (part == "**") {
            parsed.anyDepth = true;
            query.m_parts.push_back(parsed);
            continue;
        }
        if (part.find("**") != std::string::npos) {
            reason = "\"**\" stands alone between slashes, as in \"**/TexRepeatU\"; \"" + part +
                     "\" mixes it with a name";
            return std::nullopt;
        }
        // Labels are compared as their Latin-1 bytes, so the part is converted once here. A
        // character outside Latin-1 can never be in a label.
        std::string latin1;
        if (!exchange::utf8ToLatin1(part, latin1, reason)) {
            reason = "\"" + part + "\": " + reason + "; no row is labelled so";
            return std::nullopt;
        }
        const auto open = std::count(part.begin(), part.end(), '[');
        const auto close = std::count(part.begin(), part.end(), ']');
        // At most one pair of brackets, '[' before ']', and ']' last. "A[2]" passes; "A[2]x",
        // "A]2[" and "A[[2]]" do not.
        if (open != close || open > 1 ||
            (open == 1 && (part.back() != ']' || part.find('[') > part.find(']')))) {
            reason = "\"" + part +
                     "\" is no row label: brackets close at the end, as in "
                     "\"ShaderElements[2]\" or \"ShaderElements[*]\"";
            return std::nullopt;
        }
        if (open == 1) {
            // For "ShaderElements[12]" the '[' is at 14 in a size of 18, so this takes 18-14-2 = 2
            // characters from 15: "12".
            const std::string index =
                part.substr(part.find('[') + 1, part.size() - part.find('[') - 2);
            if (index.empty() ||
                (index != "*" && !std::all_of(index.begin(), index.end(),
                                              [](char c) { return c >= '0' && c <= '9'; }))) {
                reason = "\"" + part + "\": a list index is a number or \"*\"";
                return std::nullopt;
            }
        }
        // The index is only digits or "*", so a star after the '[' means the index is "*".
        parsed.hasStar = latin1.find('*') != std::string::npos;
        parsed.starredIndex =
            parsed.hasStar && open == 1 && latin1.find('*', latin1.find('[')) != std::string::npos;
        if (parsed.hasStar) {
            // Splits at each star, with the text after the last star as the final run. "Tex*Path"
            // gives "Tex" and "Path", "*" gives two empty runs, and "a*b*c" gives three. A starred
            // part therefore always has at least two runs.
            std::size_t start = 0;
            while (true) {
                const std::size_t star = latin1.find('*', start);
                parsed.runs.push_back(latin1.substr(start, star - start));
                if (star == std::string::npos) {
                    break;
                }
                start = star + 1;
            }
        } else {
            parsed.literal = latin1;
        }
        query.m_parts.push_back(std::move(parsed));
    }
    // A trailing "**" would select whole subtrees and not one row name.
    if (query.m_parts.back().anyDepth) {
        reason = "the path pattern ends in \"**\"; name the row it looks for, as in "
                 "\"**/TexRepeatU\" (\"**/*\" for every row)";
        return std::nullopt;
    }
    if (!text.className.empty()) {
        const std::vector<std::string_view> known = vxDummyClass::registeredClassNames();
        // Binary search relies on the registered names coming back sorted.
        if (!std::binary_search(known.begin(), known.end(), std::string_view(text.className))) {
            reason = "unknown class \"" + text.className + "\"";
            return std::nullopt;
        }
    }
    if (!text.value.empty()) {
        query.m_value = QRegularExpression(QString::fromStdString(text.value),
                                           QRegularExpression::DontCaptureOption);
        if (!query.m_value.isValid()) {
            reason = "the value pattern \"" + text.value +
                     "\" is no regular expression: " + query.m_value.errorString().toStdString() +
                     " at character " + std::to_string(query.m_value.patternErrorOffset());
            return std::nullopt;
        }
        // The pattern is matched against many rows in many files, so it is optimized once here.
        query.m_value.optimize();
        // Numbers, bools, GUIDs and enumeration names are written with letters, digits and
        // "_.+-{}()" only; a pattern with any other character can match a text alone, and a
        // text is stored as its Latin-1 bytes. Only a plain pattern (a "." aside, which stands
        // for any character between plain pieces) says which bytes: its longest piece.
        const bool plain = text.value.find_first_of("\\^$|?*+()[]{}") == std::string::npos;
        const bool textOnly =
            text.value.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.+-{}()") !=
            std::string::npos;
        std::string longest;
        // Splits the plain pattern at each '.' and keeps the longest piece. For "foo bar.png" the
        // pieces are "foo bar" and "png", so "foo bar" is kept. `start <= size` also checks the
        // piece after the last dot, which is empty when the pattern ends in '.'.
        for (std::size_t start = 0; plain && textOnly && start <= text.value.size();) {
            const std::size_t dot = std::min(text.value.find('.', start), text.value.size());
            if (dot - start > longest.size()) {
                longest = text.value.substr(start, dot - start);
            }
            start = dot + 1;
        }
        std::string bytes;
        std::string unused;
        // If the piece is not Latin-1 or holds a control byte, nothing is required and every file
        // is read.
        if (!longest.empty() && exchange::utf8ToLatin1(longest, bytes, unused) &&
            std::none_of(bytes.begin(), bytes.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            })) {
            query.m_requiredBytes = bytes;
        }
    }
    // Only the form of the name is checked here. An input the shader lacks is found only when its
    // graph is read, and then it matches no row.
    if (!text.feeds.empty() &&
        (!isIdentifier(text.feeds) ||
         (text.feeds.rfind("ColorSrc", 0) != 0 && text.feeds.rfind("TexCoordSrc", 0) != 0))) {
        reason = "\"" + text.feeds +
                 "\" is no input of a shader; inputs are named as ColorSrcDiffuse or "
                 "TexCoordSrcBase are";
        return std::nullopt;
    }
    return query;
}

// A starless part matches only the exact label. With runs "Tex" and "Path", "TexRepeatPath"
// matches because it is at least 7 long and has that prefix and suffix; "TexPat" fails the length
// test.
bool RowQuery::partMatches(const Part &part, const std::string &label) const
{
    if (!part.hasStar) {
        return label == part.literal;
    }
    // Stars between literal runs: the first run is a prefix, the last a suffix, the others
    // found in order between them.
    const std::string &first = part.runs.front();
    const std::string &last = part.runs.back();
    // The length test keeps the prefix and suffix from overlapping: "ab*ba" does not match "aba".
    if (label.size() < first.size() + last.size() || label.compare(0, first.size(), first) != 0 ||
        label.compare(label.size() - last.size(), last.size(), last) != 0) {
        return false;
    }
    std::size_t at = first.size();
    const std::size_t end = label.size() - last.size();
    for (std::size_t run = 1; run + 1 < part.runs.size(); ++run) {
        const std::size_t found = label.find(part.runs[run], at);
        // A middle run must end before the suffix starts, so it cannot reuse the suffix's bytes.
        if (found == std::string::npos || found + part.runs[run].size() > end) {
            return false;
        }
        at = found + part.runs[run].size();
    }
    return true;
}

std::vector<int> RowQuery::pathRows(const MaterialRows &rows, const RowValues &values) const
{
    const std::vector<MaterialRow> &all = rows.rows();
    // Indexed by row + 1 so the root, -1, has slot 0. It is cleared for each part, so a row is
    // added at most once per level.
    std::vector<char> taken(all.size() + 1, 0);
    auto matches = [&](const Part &part, int row) {
        return partMatches(part, all[static_cast<std::size_t>(row)].label) &&
               !(part.starredIndex && isListGroup(rows, row));
    };
    // The walk starts at the root; each part replaces `current` with the rows it reaches from it.
    std::vector<int> current{-1};
    auto add = [&](std::vector<int> &into, int row) {
        if (!taken[static_cast<std::size_t>(row + 1)]) {
            taken[static_cast<std::size_t>(row + 1)] = 1;
            into.push_back(row);
        }
    };
    for (const Part &part : m_parts) {
        std::fill(taken.begin(), taken.end(), 0);
        std::vector<int> next;
        // "**" spans zero or more levels, so `next` holds the current rows themselves and then all
        // their descendants, scanned in the order they were added. A leading "**" keeps the root
        // in the set, so the next part also looks at the top-level rows.
        if (part.anyDepth) {
            // The rows themselves and everything below them.
            for (const int at : current) {
                add(next, at);
            }
            for (std::size_t scan = 0; scan < next.size(); ++scan) {
                const std::span<const int> children =
                    next[scan] < 0 ? rows.topLevel()
                                   : all[static_cast<std::size_t>(next[scan])].children;
                for (const int child : children) {
                    add(next, child);
                }
            }
            current = std::move(next);
            continue;
        }
        for (const int at : current) {
            bool found = false;
            const std::span<const int> children =
                at < 0 ? rows.topLevel() : all[static_cast<std::size_t>(at)].children;
            for (const int child : children) {
                if (matches(part, child)) {
                    add(next, child);
                    found = true;
                }
            }
            // The root has no property lists and no deeper search: without a leading "**", the
            // first part names a top-level row.
            if (at < 0) {
                continue;
            }
            // Through the names of properties, as get takes them.
            for (const int list : children) {
                const MaterialRow &listRow = all[static_cast<std::size_t>(list)];
                if (listRow.kind != MaterialRow::Kind::Group ||
                    listRow.label.rfind("Properties[", 0) != 0) {
                    continue;
                }
                for (const int property : listRow.children) {
                    const std::string *name =
                        wrappedString(rows, values, childLabelled(rows, property, "Name"));
                    if (name != nullptr && partMatches(part, *name)) {
                        const int data = childLabelled(rows, property, "Data");
                        if (data >= 0) {
                            add(next, data);
                            found = true;
                        }
                    }
                }
            }
            // A list element further down, nearest level first, as get finds it.
            const std::string &label = part.hasStar ? part.runs.back() : part.literal;
            // When nothing matched among the children and the part is a list index, the search
            // goes down one level at a time and stops at the first level holding a match.
            if (!found && !label.empty() && label.back() == ']') {
                std::vector<int> level(children.begin(), children.end());
                while (!level.empty() && !found) {
                    std::vector<int> deeper;
                    for (const int row : level) {
                        if (matches(part, row)) {
                            add(next, row);
                            found = true;
                        }
                        const auto &below = all[static_cast<std::size_t>(row)].children;
                        deeper.insert(deeper.end(), below.begin(), below.end());
                    }
                    level = std::move(deeper);
                }
            }
        }
        current = std::move(next);
    }
    // A group with a "Value" row stands for it; groups without one hold no value to find.
    std::vector<int> shownRows;
    // The root and groups without a plain "Value" row are dropped, and a group with one is
    // replaced by that row.
    for (const int row : current) {
        if (row < 0) {
            continue;
        }
        int shown = row;
        if (all[static_cast<std::size_t>(row)].kind == MaterialRow::Kind::Group) {
            const int value = childLabelled(rows, row, "Value");
            if (value < 0 ||
                all[static_cast<std::size_t>(value)].kind == MaterialRow::Kind::Group) {
                continue;
            }
            shown = value;
        }
        shownRows.push_back(shown);
    }
    // Different routes can reach the same row, so the rows are sorted by index and made unique.
    std::sort(shownRows.begin(), shownRows.end());
    shownRows.erase(std::unique(shownRows.begin(), shownRows.end()), shownRows.end());
    return shownRows;
}

std::optional<bool> regexFinds(const QRegularExpression &expression, const QString &text,
                               qsizetype offset)
{
    // A match that failed by the matcher's limits is no valid match, while "no match" is.
    const QRegularExpressionMatch found = expression.match(text, offset);
    // An invalid match means the matcher stopped at its limits; that is neither a match nor a
    // miss.
    if (!found.isValid()) {
        return std::nullopt;
    }
    return found.hasMatch();
}

std::vector<int> RowQuery::match(const MaterialRows &rows, vxDummyClass::xmatFile &file,
                                 std::string &error) const
{
    // Values come from the model, and the graph is read from `file` only if the feeds filter needs
    // it.
    return filtered(rows, ModelValues(rows), nullptr, &file, error);
}

std::vector<int> RowQuery::match(const MaterialRows &rows, const RowValues &values,
                                 const std::vector<InputFeeds> &feeds, std::string &error) const
{
    // The graph is given, so `file` is null, and filtered dereferences it only when `feeds` is
    // null.
    return filtered(rows, values, &feeds, nullptr, error);
}

std::vector<int> RowQuery::filtered(const MaterialRows &rows, const RowValues &values,
                                    const std::vector<InputFeeds> *feeds,
                                    vxDummyClass::xmatFile *file, std::string &error) const
{
    error.clear();
    // The filters narrow the rows in order: path, class, value pattern, then feeds.
    std::vector<int> found = pathRows(rows, values);
    if (!m_text.className.empty()) {
        // A row with no holder class yields an empty name, which never equals a class that was
        // asked for.
        std::erase_if(found, [&](int row) {
            return holderClassOf(rows, values, row) != m_text.className;
        });
    }
    if (!m_text.value.empty()) {
        std::erase_if(found, [&](int row) {
            // After one failure every remaining row is removed without matching, and the whole
            // answer is discarded below: the result is all rows or none.
            if (!error.empty()) {
                return true;
            }
            const std::optional<bool> finds =
                regexFinds(m_value, QString::fromStdString(values.valueText(row)));
            if (!finds) {
                error = rows.path(row) + ": " + PatternTooComplex;
                return true;
            }
            return !*finds;
        });
        if (!error.empty()) {
            return {};
        }
    }
    if (!m_text.feeds.empty() && !found.empty()) {
        // The graph is read only when a row is left to filter.
        std::vector<InputFeeds> read;
        if (feeds == nullptr) {
            read = inputFeedsOf(*file);
            feeds = &read;
        }
        const auto input = std::find_if(feeds->begin(), feeds->end(), [&](const InputFeeds &f) {
            return f.input == m_text.feeds;
        });
        // An input the shader does not have matches nothing and reports no error.
        if (input == feeds->end()) {
            return {};
        }
        std::vector<char> inside(rows.rows().size(), 0);
        // Marks the group of each feeding element and its whole subtree. An element with no group
        // comes back as -1 and is skipped.
        for (const int element : m_text.feedsAny ? input->any : input->direct) {
            std::vector<int> pending{elementGroup(rows, element)};
            while (!pending.empty()) {
                const int row = pending.back();
                pending.pop_back();
                if (row < 0) {
                    continue;
                }
                inside[static_cast<std::size_t>(row)] = 1;
                const auto &below = rows.rows()[static_cast<std::size_t>(row)].children;
                pending.insert(pending.end(), below.begin(), below.end());
            }
        }
        // Keeps only rows inside a marked subtree.
        std::erase_if(found, [&](int row) { return !inside[static_cast<std::size_t>(row)]; });
    }
    return found;
}

} // namespace workspace
