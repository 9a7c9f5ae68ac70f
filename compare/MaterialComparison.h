// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Two materials compared by what they hold: properties pair up by name, shader elements by
// token (then by class and place when the tokens differ), every other list entry by its
// place. Built on the rows the model's field lists give, so each field is compared as the
// tree shows it, and each difference is named by the short path `get` takes.

#include "MaterialRows.h"
#include "ShaderGraph.h"

#include <map>
#include <unordered_set>
#include <string>
#include <vector>

namespace vxDummyClass {
class xmatFile;
}

namespace compare {

struct Difference
{
    enum class Kind {
        Changed,  // a value differs
        Relinked, // an input takes its value from another element (or none)
        Added,    // an entry of B has no partner in A
        Removed,  // an entry of A has no partner in B
        Moved,    // a matched entry stands elsewhere among its partners
    };
    Kind kind = Kind::Changed;
    // A number the editor does not let one change (a size, an offset, a count, a version):
    // it follows from the other differences.
    bool derived = false;
    std::string path;  // the short path in A (in B for an added entry)
    std::string pathB; // the short path in B
    // The entry: "eCColorSrcSampler Textures/Stone.dds", "property SpecularIntensity".
    std::string what;
    // Changed: the values as get prints them. Relinked: the elements linked to.
    std::string before;
    std::string after;
    // What to store in A to take B's side: B's value, with a link to an element that is in
    // A too as A's token of it.
    std::string value;
    int rowA = -1; // the value's or the entry's row in A; for an added entry its list's row
    int rowB = -1; // the same in B
    int index = -1; // an added entry's place in B's list

    bool isEntry() const { return kind == Kind::Added || kind == Kind::Removed || kind == Kind::Moved; }
};

const char *kindName(Difference::Kind kind);

class MaterialComparison
{
public:
    // Throws what the model throws when a material cannot show its rows.
    MaterialComparison(vxDummyClass::xmatFile &a, vxDummyClass::xmatFile &b);

    const exchange::MaterialRows &rowsA() const { return m_rowsA; }
    const exchange::MaterialRows &rowsB() const { return m_rowsB; }
    // In the order of A's rows, an added entry after the entries it follows.
    const std::vector<Difference> &differences() const { return m_differences; }
    // Whether any difference is not derived.
    bool differs(bool withDerived = false) const;

private:
    struct Side
    {
        const exchange::MaterialRows *rows = nullptr;
        ShaderGraph graph;
        int elementList = -1; // the row of the shader's element list
        std::unordered_set<const void *> linkTokens; // the token bytes of every input
    };

    void compareChildren(int a, int b);
    void compareRow(int a, int b);
    void compareList(int a, int b);
    void matchElements();
    std::string entryText(const Side &side, int list, int entry) const;
    std::string linkTarget(const Side &side, const std::string &token) const;
    void addEntryDifference(Difference::Kind kind, int list, int entry, bool inA);

    exchange::MaterialRows m_rowsA;
    exchange::MaterialRows m_rowsB;
    Side m_a;
    Side m_b;
    std::vector<std::pair<int, int>> m_elementPairs; // entries of the element lists
    std::map<std::string, std::string> m_tokenOfB;   // B's element token -> A's
    std::vector<Difference> m_differences;
};

// The shortest path `get` finds `row` by: property names for property entries, list
// entries without the groups above them, a group's Value row by its group; the labels
// joined as path() gives them where a shorter path would find another row.
std::string shortPath(const exchange::MaterialRows &rows, int row);

// True when `row` is a list group: "Name[N]" holding "Name[0]" to "Name[N-1]".
bool isListGroup(const exchange::MaterialRows &rows, int row);

} // namespace compare
