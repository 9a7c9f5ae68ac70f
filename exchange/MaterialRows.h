// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vxPropertySink.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vxDummyClass {
class WrittenClassBase;
}

namespace exchange {

// One row of a material's property tree, as the editor builds it.
struct MaterialRow
{
    using Kind = vxRowKind;
    Kind kind = Kind::Group;
    std::string label; // the row's label, Latin-1 bytes as the model names it
    int parent = -1;
    bool editable = true; // false when the row or one of its groups is read-only
    void *member = nullptr;
    // The names of an Enum row's values: the model's table of its type, never copied.
    const std::vector<std::string> *enumNames = nullptr;
    // Into a table the rows share, filled once every row is known: one allocation for all
    // instead of a growing list per group.
    std::span<const int> children;
};

// A value checked for a row, ready to be stored into its member.
struct RowValue
{
    std::uint64_t unsignedValue = 0;
    std::int32_t intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::string bytes;
    std::uint8_t guid[16] = {};
};

// The rows of one object tree, collected through the model's row operations, so that
// labels and nesting are exactly what the tree shows; with paths to find them by.
class MaterialRows : private vxPropertySink
{
public:
    // Throws what the model throws when an object cannot show its rows.
    explicit MaterialRows(vxDummyClass::WrittenClassBase &root);
    // The rows' children point into a table of this object: moved, never copied.
    MaterialRows(const MaterialRows &) = delete;
    MaterialRows &operator=(const MaterialRows &) = delete;
    MaterialRows(MaterialRows &&) = default;
    MaterialRows &operator=(MaterialRows &&) = default;

    const std::vector<MaterialRow> &rows() const { return m_rows; }
    std::span<const int> topLevel() const { return m_topLevel; }
    // The labels from the top down joined by "/", as UTF-8.
    std::string path(int row) const;

    // A row by its labels ("Data/Properties[13]/Properties[0]/Data/Value") or through the
    // names of properties and list elements ("Data/BlendMode",
    // "Data/ShaderElements[2]/ImageFilePath"); a group with a "Value" row stands for it.
    // -1 and the reason when nothing matches.
    int find(const std::string &path, std::string &reason) const;

    // The value as get and diff print it (its exchange form); empty for a group.
    std::string valueText(int row) const;
    // The value as the tree shows it; empty for a group.
    std::string displayText(int row) const;
    // Checks `text` as the editor checks an edit of the row.
    bool parseValue(int row, const std::string &text, RowValue &value, std::string &reason) const;
    // Whether storing `value` would change the member's bytes.
    bool differs(int row, const RowValue &value) const;

private:
    int child(int parent, const std::string &label) const;
    int propertyNamed(int object, const std::string &name) const;
    int descendant(int parent, const std::string &label) const;

    void addRow(const vxRow &row) override;
    void pushParent() override;
    void popParent() override;

    std::vector<MaterialRow> m_rows;
    std::vector<int> m_children; // every row's index, grouped by parent (top level first)
    std::span<const int> m_topLevel;
    std::vector<int> m_parents;
};

// The paths (as MaterialRows::path gives them) of the first rows showing `members`, found
// in one walk of the rows without keeping them: naming a few rows of a big material this
// way costs a walk, not a table of millions of rows. Members shown by no row are left out.
std::unordered_map<const void *, std::string>
memberRowPaths(vxDummyClass::WrittenClassBase &root,
               const std::unordered_set<const void *> &members);

} // namespace exchange
