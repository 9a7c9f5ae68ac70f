// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialComparison.h"

#include "ValueText.h"
#include "xmatFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

using exchange::MaterialRow;
using exchange::MaterialRows;

namespace compare {

namespace {

// Row -1 stands for the root, whose children are the top-level rows.
std::span<const int> childrenOf(const MaterialRows &rows, int row)
{
    return row < 0 ? rows.topLevel() : rows.rows()[static_cast<std::size_t>(row)].children;
}

// No bounds check: `row` must be a valid index into rows().
const MaterialRow &at(const MaterialRows &rows, int row)
{
    return rows.rows()[static_cast<std::size_t>(row)];
}

// "Properties" of "Properties[13]"; empty for a label without an index.
std::string listBase(const std::string &label)
{
    // The last '[' is taken, so "A[1][2]" gives "A[1]"; open == 0 refuses a bare "[3]", and a
    // label not ending in ']' has no base.
    const std::size_t open = label.rfind('[');
    if (open == std::string::npos || open == 0 || label.back() != ']') {
        return std::string();
    }
    return label.substr(0, open);
}

// First child whose label matches exactly, or -1; with row -1 the top level is searched.
int childLabelled(const MaterialRows &rows, int row, const std::string &label)
{
    for (const int child : childrenOf(rows, row)) {
        if (at(rows, child).label == label) {
            return child;
        }
    }
    return -1;
}

// The name of a property entry (its Name row's text), empty for any other row.
std::string propertyName(const MaterialRows &rows, int entry)
{
    // Needs an entry → Name → Value chain whose Value is a String row; its member is read as a
    // std::string and converted from Latin-1.
    const int name = childLabelled(rows, entry, "Name");
    const int value = name < 0 ? -1 : childLabelled(rows, name, "Value");
    if (value < 0 || at(rows, value).kind != MaterialRow::Kind::String) {
        return std::string();
    }
    return exchange::latin1ToUtf8(*static_cast<const std::string *>(at(rows, value).member));
}

bool isPropertyList(const MaterialRows &rows, int row)
{
    // A list group (see isListGroup) whose base label is "Properties".
    return listBase(at(rows, row).label) == "Properties" && isListGroup(rows, row);
}

// The row an entry is named by: a property by its datum, which its name finds.
int namedRow(const MaterialRows &rows, int entry)
{
    // Rows that are not property entries, and property entries without a Data child, are named by
    // the entry itself.
    if (propertyName(rows, entry).empty()) {
        return entry;
    }
    const int data = childLabelled(rows, entry, "Data");
    return data < 0 ? entry : data;
}

// The places in `keys` (taken in order) that stand in increasing order the longest way:
// the partners that did not move. Patience sorting, so a list of thousands stays quick.
std::vector<bool> longestRun(const std::vector<int> &keys)
{
    // Longest strictly increasing subsequence: tails[k] is the place ending the best run of length
    // k+1. Trace keys {2,0,1,3}: tails [0], then [1] (0 replaces 2), then [1,2], then [1,2,3];
    // walking previous back from 3 marks places 1, 2, 3, so only place 0 moved.
    const std::size_t n = keys.size();
    std::vector<int> tails;           // per run length, the place ending the best such run
    std::vector<int> previous(n, -1); // the place before each in its run
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), keys[i],
                                         [&](int place, int key) {
                                             return keys[static_cast<std::size_t>(place)] < key;
                                         });
        // The tail one slot shorter is the place this one extends.
        if (at != tails.begin()) {
            previous[i] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.push_back(static_cast<int>(i));
        } else {
            *at = static_cast<int>(i);
        }
    }
    std::vector<bool> kept(n, false);
    // Walks the chain back from the end of the longest run; places not on it stay false.
    for (int last = tails.empty() ? -1 : tails.back(); last >= 0;
         last = previous[static_cast<std::size_t>(last)]) {
        kept[static_cast<std::size_t>(last)] = true;
    }
    return kept;
}

// A number the editor does not let one change (a size, an offset, a count, a version, a
// flag of the layout) follows from the rest; a read-only name (a class, a property's type)
// is what the material is, and shows.
bool follows(const MaterialRow &row)
{
    using Kind = MaterialRow::Kind;
    // Read-only rows count as derived unless they are strings, enums or GUIDs, which show what the
    // material is.
    return !row.editable && row.kind != Kind::String && row.kind != Kind::Enum &&
           row.kind != Kind::Guid;
}

bool isZeroToken(const std::string &token)
{
    // Tokens of only braces, hyphens and zeros, or empty, are never paired, translated or looked
    // up; linkTarget shows them as "(none)".
    return token.empty() || token.find_first_not_of("{}-0") == std::string::npos;
}

} // namespace

const char *kindName(Difference::Kind kind)
{
    switch (kind) {
    case Difference::Kind::Changed:
        return "changed";
    case Difference::Kind::Relinked:
        return "relinked";
    case Difference::Kind::Added:
        return "added";
    case Difference::Kind::Removed:
        return "removed";
    case Difference::Kind::Moved:
        return "moved";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

bool isListGroup(const MaterialRows &rows, int row)
{
    // The root (-1) is never a list.
    if (row < 0) {
        return false;
    }
    const MaterialRow &group = at(rows, row);
    const std::string base = listBase(group.label);
    if (group.kind != MaterialRow::Kind::Group || base.empty()) {
        return false;
    }
    // The text between the base and the closing ']', e.g. "3" in "Properties[3]", must equal the
    // child count, and the children must be labelled "Properties[0]", "Properties[1]",
    // "Properties[2]" in that order.
    const std::string count = group.label.substr(base.size() + 1, group.label.size() - base.size() - 2);
    if (count != std::to_string(group.children.size())) {
        return false;
    }
    std::size_t index = 0;
    for (const int child : group.children) {
        if (at(rows, child).label != base + "[" + std::to_string(index++) + "]") {
            return false;
        }
    }
    return true;
}

std::string shortPath(const MaterialRows &rows, int row)
{
    // Ancestors from `row` up to the top, reversed below to run root first.
    std::vector<int> chain;
    for (int up = row; up >= 0; up = at(rows, up).parent) {
        chain.push_back(up);
    }
    std::reverse(chain.begin(), chain.end());

    struct Part
    {
        std::string text;
        bool anchor; // a top row, a property name or a list entry: kept when groups go
    };
    std::vector<Part> parts;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const int r = chain[i];
        // A property entry seen through its Data row is written as its name:
        // "…/Properties[2]/Properties[0]/Data/X" becomes "…/Tint/X" when entry 0 is named Tint,
        // skipping the two rows it stands for.
        if (i + 2 < chain.size() && isPropertyList(rows, r) &&
            at(rows, chain[i + 2]).label == "Data") {
            const std::string name = propertyName(rows, chain[i + 1]);
            if (!name.empty()) {
                parts.push_back({name, true});
                i += 2;
                continue;
            }
        }
        // Top rows and entries of a list group are anchors, which the shortening below never
        // drops.
        const bool entry = i > 0 && isListGroup(rows, chain[i - 1]);
        parts.push_back({exchange::latin1ToUtf8(at(rows, r).label), i == 0 || entry});
    }

    auto joined = [](const std::vector<Part> &list) {
        std::string text;
        for (const Part &part : list) {
            text += (text.empty() ? "" : "/") + part.text;
        }
        return text;
    };
    // A group with a Value row is found as that row.
    const int valueRow = at(rows, row).kind == MaterialRow::Kind::Group
                             ? childLabelled(rows, row, "Value")
                             : -1;
    auto finds = [&](const std::vector<Part> &list) {
        std::string reason;
        // A shorter path is accepted only when find resolves it back to this row, or to its Value
        // child when the row is a group.
        const int found = rows.find(joined(list), reason);
        return found == row || (found >= 0 && found == valueRow);
    };
    // Drop the groups before each list entry where the entry is found without them.
    for (std::size_t j = 1; j < parts.size(); ++j) {
        // Only an anchor carrying an index may drop the run of plain groups before it.
        if (!parts[j].anchor || listBase(parts[j].text).empty()) {
            continue;
        }
        std::size_t from = j;
        while (from > 0 && !parts[from - 1].anchor) {
            --from;
        }
        if (from == j) {
            continue;
        }
        std::vector<Part> shorter(parts.begin(), parts.begin() + static_cast<long>(from));
        shorter.insert(shorter.end(), parts.begin() + static_cast<long>(j), parts.end());
        if (finds(shorter)) {
            // parts shrank, so j moves to where the entry now stands; the loop's ++j then goes
            // past it.
            j = from;
            parts = std::move(shorter);
        }
    }
    // A trailing "Value" is dropped when the path without it still resolves to this row.
    if (parts.size() > 1 && parts.back().text == "Value") {
        std::vector<Part> shorter(parts.begin(), parts.end() - 1);
        if (finds(shorter)) {
            parts = std::move(shorter);
        }
    }
    // When even the shortened path does not lead back, the full path from rows.path is used.
    return finds(parts) ? joined(parts) : rows.path(row);
}

// Both row views are built from the files before the graphs are extracted; matchElements must run
// before compareChildren, since compareList and compareRow read the pairs and token map it fills.
MaterialComparison::MaterialComparison(vxDummyClass::xmatFile &a, vxDummyClass::xmatFile &b)
    : m_rowsA(a), m_rowsB(b)
{
    m_a.rows = &m_rowsA;
    m_b.rows = &m_rowsB;
    m_a.graph = ShaderGraph::extract(a);
    m_b.graph = ShaderGraph::extract(b);
    for (Side *side : {&m_a, &m_b}) {
        // A side that is not a shader keeps elementList -1 and no link tokens, so elements are not
        // paired and its GUIDs compare as plain values.
        if (!side->graph.isShader()) {
            continue;
        }
        for (const GraphNode &node : side->graph.nodes) {
            for (const GraphInput &input : node.inputs) {
                side->linkTokens.insert(input.token);
            }
        }
        const auto &rows = side->rows->rows();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int row = static_cast<int>(r);
            // The element list is the first ShaderElements list group whose entry count equals the
            // graph's element count.
            if (listBase(rows[r].label) == "ShaderElements" && isListGroup(*side->rows, row) &&
                static_cast<int>(rows[r].children.size()) == side->graph.elementCount()) {
                side->elementList = row;
                break;
            }
        }
    }
    matchElements();
    compareChildren(-1, -1);
}

bool MaterialComparison::differs(bool withDerived) const
{
    // With withDerived false, differences marked derived (rows that follow from the rest) do not
    // count.
    return std::any_of(m_differences.begin(), m_differences.end(),
                       [&](const Difference &d) { return withDerived || !d.derived; });
}

void MaterialComparison::matchElements()
{
    // Without an element list on both sides no pairs are made, and compareList pairs those lists
    // by another branch.
    if (m_a.elementList < 0 || m_b.elementList < 0) {
        return;
    }
    const int countA = m_a.graph.elementCount();
    const int countB = m_b.graph.elementCount();
    std::vector<int> partnerOfA(static_cast<std::size_t>(countA), -1);
    std::vector<int> partnerOfB(static_cast<std::size_t>(countB), -1);
    auto node = [](const Side &side, int element) -> const GraphNode & {
        // Graph node element+1 belongs to element `element`; nodes[0] is not an element.
        return side.graph.nodes[static_cast<std::size_t>(element + 1)];
    };
    // By token first: the n-th carrier of a token in A with the n-th in B, of the same class.
    std::map<std::string, std::vector<int>> carriersInB;
    // Filled from the last element to the first, so each vector ends with the first carrier.
    for (int j = countB - 1; j >= 0; --j) {
        const std::string token = node(m_b, j).tokenText();
        if (!isZeroToken(token)) {
            carriersInB[token].push_back(j);
        }
    }
    for (int i = 0; i < countA; ++i) {
        const auto carriers = carriersInB.find(node(m_a, i).tokenText());
        if (carriers == carriersInB.end()) {
            continue;
        }
        auto &left = carriers->second; // the first carrier last
        // Reverse iteration visits carriers in ascending order; the first of A's class is taken
        // and erased, so a token on B elements 1 and 4 pairs A's first carrier with 1 and its
        // second with 4.
        for (auto j = left.rbegin(); j != left.rend(); ++j) {
            if (node(m_b, *j).className == node(m_a, i).className) {
                partnerOfA[static_cast<std::size_t>(i)] = *j;
                partnerOfB[static_cast<std::size_t>(*j)] = i;
                // std::next(j).base() is the forward iterator at the element j points to.
                left.erase(std::next(j).base());
                break;
            }
        }
    }
    // Then, among the elements left over, those of one class at the same place (a material
    // whose tokens were all made anew); an element deleted and another added elsewhere stay
    // apart.
    for (int i = 0; i < std::min(countA, countB); ++i) {
        // Only places where neither side is paired yet, up to the shorter list's length.
        if (partnerOfA[static_cast<std::size_t>(i)] < 0 &&
            partnerOfB[static_cast<std::size_t>(i)] < 0 &&
            node(m_b, i).className == node(m_a, i).className) {
            partnerOfA[static_cast<std::size_t>(i)] = i;
            partnerOfB[static_cast<std::size_t>(i)] = i;
        }
    }
    for (int i = 0; i < countA; ++i) {
        const int j = partnerOfA[static_cast<std::size_t>(i)];
        if (j < 0) {
            continue;
        }
        // Pairs are pushed in ascending A order, which compareList relies on.
        m_elementPairs.emplace_back(i, j);
        const std::string tokenB = node(m_b, j).tokenText();
        if (!isZeroToken(tokenB)) {
            // Maps each paired B token to its A partner's token, so links in B can be compared in
            // A's terms.
            m_tokenOfB[tokenB] = node(m_a, i).tokenText();
        }
    }
}

std::string MaterialComparison::entryText(const Side &side, int list, int entry) const
{
    const MaterialRows &rows = *side.rows;
    if (list == side.elementList) {
        // The entry's place in the list is its element number, which picks its graph node.
        const int index = static_cast<int>(
            std::find(at(rows, list).children.begin(), at(rows, list).children.end(), entry) -
            at(rows, list).children.begin());
        const GraphNode &node = side.graph.nodes[static_cast<std::size_t>(index + 1)];
        return node.className + (node.detail.empty() ? "" : " " + node.detail);
    }
    const std::string name = propertyName(rows, entry);
    if (!name.empty()) {
        return "property " + name;
    }
    return exchange::latin1ToUtf8(at(rows, entry).label);
}

std::string MaterialComparison::linkTarget(const Side &side, const std::string &token) const
{
    if (isZeroToken(token)) {
        return "(none)";
    }
    // The element carrying the token gives the text; without an element list the search stops and
    // the token is reported as missing.
    for (int i = 0; i < side.graph.elementCount(); ++i) {
        if (side.graph.nodes[static_cast<std::size_t>(i + 1)].tokenText() == token) {
            const int list = side.elementList;
            if (list < 0) {
                break;
            }
            return entryText(side, list, at(*side.rows, list).children[static_cast<std::size_t>(i)]);
        }
    }
    // A token that no element of this side carries.
    return "(no element " + token + ")";
}

void MaterialComparison::addEntryDifference(Difference::Kind kind, int list, int entry, bool inA)
{
    const Side &side = inA ? m_a : m_b;
    Difference d;
    d.kind = kind;
    d.what = entryText(side, list, entry);
    // A property entry is located by its Data row (see namedRow), giving a path through its name.
    const std::string path = shortPath(*side.rows, namedRow(*side.rows, entry));
    // Removed entries keep A's path; added ones also take pathB and their place in B's list, and
    // the caller sets rowA.
    if (inA) {
        d.path = path;
        d.rowA = entry;
    } else {
        d.path = path;
        d.pathB = path;
        d.rowB = entry;
        const auto &children = at(*side.rows, list).children;
        d.index = static_cast<int>(std::find(children.begin(), children.end(), entry) -
                                   children.begin());
    }
    m_differences.push_back(std::move(d));
}

void MaterialComparison::compareChildren(int a, int b)
{
    // Rows pair up by label (a list group by its name alone, as its count may differ), and a
    // label that occurs twice by its occurrence.
    auto keyOf = [](const MaterialRows &rows, int row) {
        // A list group is keyed by its base plus "[]", so "Properties[3]" and "Properties[5]"
        // still pair.
        return isListGroup(rows, row) ? listBase(at(rows, row).label) + "[]" : at(rows, row).label;
    };
    std::map<std::pair<std::string, int>, int> inB;
    std::map<std::string, int> seen;
    for (const int child : childrenOf(m_rowsB, b)) {
        // Repeated labels are told apart by occurrence: two children "X" become ("X", 0) and ("X",
        // 1), paired with A's in the same order.
        inB[{keyOf(m_rowsB, child), seen[keyOf(m_rowsB, child)]++}] = child;
    }
    seen.clear();
    std::unordered_set<int> matchedB;
    for (const int child : childrenOf(m_rowsA, a)) {
        const std::string key = keyOf(m_rowsA, child);
        const auto found = inB.find({key, seen[key]++});
        if (found == inB.end()) {
            Difference d;
            d.kind = Difference::Kind::Removed;
            d.derived = follows(at(m_rowsA, child));
            d.path = shortPath(m_rowsA, child);
            d.what = exchange::latin1ToUtf8(at(m_rowsA, child).label);
            d.rowA = child;
            m_differences.push_back(std::move(d));
            continue;
        }
        matchedB.insert(found->second);
        compareRow(child, found->second);
    }
    // B children left unmatched are additions; their rowA is the A parent, -1 at the top level.
    for (const int child : childrenOf(m_rowsB, b)) {
        if (matchedB.count(child) == 0) {
            Difference d;
            d.kind = Difference::Kind::Added;
            d.derived = follows(at(m_rowsB, child));
            d.path = d.pathB = shortPath(m_rowsB, child);
            d.what = exchange::latin1ToUtf8(at(m_rowsB, child).label);
            d.rowA = a;
            d.rowB = child;
            m_differences.push_back(std::move(d));
        }
    }
}

void MaterialComparison::compareRow(int a, int b)
{
    const MaterialRow &rowA = at(m_rowsA, a);
    const MaterialRow &rowB = at(m_rowsB, b);
    // Rows of different kinds give one Changed difference and are not compared further.
    if (rowA.kind != rowB.kind) {
        Difference d;
        d.kind = Difference::Kind::Changed;
        d.derived = follows(rowA);
        d.path = shortPath(m_rowsA, a);
        d.pathB = shortPath(m_rowsB, b);
        d.before = rowA.kind == MaterialRow::Kind::Group ? "(group)" : m_rowsA.valueText(a);
        d.after = rowB.kind == MaterialRow::Kind::Group ? "(group)" : m_rowsB.valueText(b);
        d.rowA = a;
        d.rowB = b;
        m_differences.push_back(std::move(d));
        return;
    }
    if (rowA.kind == MaterialRow::Kind::Group) {
        // A list compared with a plain group is compared by labels, not as a list.
        if (isListGroup(m_rowsA, a) && isListGroup(m_rowsB, b)) {
            compareList(a, b);
        } else {
            compareChildren(a, b);
        }
        return;
    }
    const std::string textA = m_rowsA.valueText(a);
    const std::string textB = m_rowsB.valueText(b);
    // A GUID row whose member is one of A's graph input tokens is a link; it is compared through
    // the token map, never as plain text.
    if (rowA.kind == MaterialRow::Kind::Guid && m_a.linkTokens.count(rowA.member) != 0) {
        const auto partner = m_tokenOfB.find(textB);
        // B's token is rendered in A's terms when its element was paired, otherwise kept; e.g. a
        // link that still points at the partner element translates to A's own token and no
        // difference is recorded.
        const std::string translated = partner == m_tokenOfB.end() ? textB : partner->second;
        if (translated != textA) {
            Difference d;
            d.kind = Difference::Kind::Relinked;
            d.path = shortPath(m_rowsA, a);
            d.pathB = shortPath(m_rowsB, b);
            d.before = linkTarget(m_a, textA);
            d.after = linkTarget(m_b, textB);
            d.value = translated;
            d.rowA = a;
            d.rowB = b;
            m_differences.push_back(std::move(d));
        }
        return;
    }
    if (textA != textB) {
        Difference d;
        d.kind = Difference::Kind::Changed;
        d.derived = follows(rowA);
        d.path = shortPath(m_rowsA, a);
        d.pathB = shortPath(m_rowsB, b);
        d.before = textA;
        d.after = textB;
        // value carries B's text, the value now in place.
        d.value = textB;
        d.rowA = a;
        d.rowB = b;
        m_differences.push_back(std::move(d));
    }
}

void MaterialComparison::compareList(int a, int b)
{
    // Copies of the child lists, indexed by place below.
    const auto entriesA = at(m_rowsA, a).children;
    const auto entriesB = at(m_rowsB, b).children;
    std::vector<std::pair<int, int>> pairs; // places in A and B
    bool keyed = true;
    // Element lists use the pairs made by matchElements.
    if (a == m_a.elementList && b == m_b.elementList) {
        pairs = m_elementPairs;
    } else if (isPropertyList(m_rowsA, a) && isPropertyList(m_rowsB, b)) {
        std::map<std::pair<std::string, int>, int> inB;
        std::map<std::string, int> seen;
        for (std::size_t j = 0; j < entriesB.size(); ++j) {
            const std::string name = propertyName(m_rowsB, entriesB[j]);
            // Entries that are not properties all key by an empty name and pair by occurrence.
            inB[{name, seen[name]++}] = static_cast<int>(j);
        }
        seen.clear();
        for (std::size_t i = 0; i < entriesA.size(); ++i) {
            const std::string name = propertyName(m_rowsA, entriesA[i]);
            const auto found = inB.find({name, seen[name]++});
            if (found != inB.end()) {
                pairs.emplace_back(static_cast<int>(i), found->second);
            }
        }
    } else {
        // Pairing by place cannot detect moves, so every pair counts as having stayed.
        keyed = false;
        for (std::size_t i = 0; i < std::min(entriesA.size(), entriesB.size()); ++i) {
            pairs.emplace_back(static_cast<int>(i), static_cast<int>(i));
        }
    }

    std::vector<int> partnerOfA(entriesA.size(), -1);
    std::vector<bool> matchedB(entriesB.size(), false);
    for (const auto &[i, j] : pairs) {
        partnerOfA[static_cast<std::size_t>(i)] = j;
        matchedB[static_cast<std::size_t>(j)] = true;
    }
    std::vector<int> orderB;
    for (const auto &pair : pairs) {
        orderB.push_back(pair.second);
    }
    // The B places, read in A order, that are not on the longest increasing run are moved: B
    // places [1, 0, 2] keep places 1 and 2, so A's entry 0 (now at B 1) is Moved.
    const std::vector<bool> stayed = keyed ? longestRun(orderB) : std::vector<bool>(pairs.size(), true);
    std::size_t pairIndex = 0;
    for (std::size_t i = 0; i < entriesA.size(); ++i) {
        const int j = partnerOfA[i];
        if (j < 0) {
            addEntryDifference(Difference::Kind::Removed, a, entriesA[i], true);
            continue;
        }
        const int entryB = entriesB[static_cast<std::size_t>(j)];
        // Pairs are in ascending A order in every branch, so pairIndex follows the paired entries
        // of this loop.
        if (!stayed[pairIndex++]) {
            Difference d;
            d.kind = Difference::Kind::Moved;
            d.what = entryText(m_a, a, entriesA[i]);
            d.path = shortPath(m_rowsA, namedRow(m_rowsA, entriesA[i]));
            d.pathB = shortPath(m_rowsB, namedRow(m_rowsB, entryB));
            d.before = "[" + std::to_string(i) + "]";
            d.after = "[" + std::to_string(j) + "]";
            d.rowA = entriesA[i];
            d.rowB = entryB;
            d.index = j;
            m_differences.push_back(std::move(d));
        }
        // Paired entries are compared in depth whether or not they moved.
        compareRow(entriesA[i], entryB);
    }
    for (std::size_t j = 0; j < entriesB.size(); ++j) {
        if (!matchedB[j]) {
            addEntryDifference(Difference::Kind::Added, b, entriesB[j], false);
            // Added list entries point rowA at the A list they would join.
            m_differences.back().rowA = a;
        }
    }
}

} // namespace compare
