// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MaterialRows.h"

#include <QRegularExpression>

#include <optional>
#include <string>
#include <vector>

class MaterialDocument;

namespace workspace {

class RowQuery;

// What to do with the rows a query selects (UTF-8 texts).
struct EditText
{
    // AddProperty and RemoveProperty change the objects that hold the rows, not the rows;
    // only recipes take them.
    enum class Action { Set, Replace, AddProperty, RemoveProperty };
    Action action = Action::Set;
    std::string value; // Set: the new value; AddProperty, RemoveProperty: the property's name
    std::string from;  // Replace: a literal, or a regular expression with `regex`
    std::string to;    // Replace: may name groups as \1 with `regex`
    bool regex = false;

    bool structural() const
    {
        return action == Action::AddProperty || action == Action::RemoveProperty;
    }

    bool operator==(const EditText &) const = default;
};

// One value changed (or to be changed) in one file. A property added or removed is a change
// with no row: its path names the property, and the side it is absent on reads `Absent`.
struct RowChange
{
    static constexpr const char *Absent = "(absent)";
    int row = -1;
    std::string path; // as get takes it
    std::string before;
    std::string after;
};

// A checked edit. In a text, every occurrence of FROM is replaced; a number, a bool or an
// enumeration is replaced only when its whole value is FROM, and the new value is checked as
// an edit in the tree is checked.
class RowEdit
{
public:
    static std::optional<RowEdit> parse(const EditText &text, std::string &reason);
    const EditText &text() const { return m_text; }

    // The new value of `row`: false with a reason when the row matches but cannot take it;
    // true with `value` unset when the row stays as it is.
    bool plan(const exchange::MaterialRows &rows, int row, std::optional<exchange::RowValue> &value,
              std::string &reason) const;

private:
    // Whether FROM was found (and `after` holds the new text); nullopt when the pattern is too
    // complex for `before`.
    std::optional<bool> replacedText(const std::string &before, std::string &after) const;

    EditText m_text;
    QRegularExpression m_from;
};

// Plans `edit` on every row `query` selects and, when all of them can take their new value,
// stores them through the document as one undo step named `stepName`. False with
// "ROW-PATH: reason" when one cannot, and then nothing is changed.
bool applyEdit(MaterialDocument &document, const exchange::MaterialRows &rows,
               const RowQuery &query, const RowEdit &edit, const QString &stepName,
               std::vector<RowChange> &changes, std::string &error);

// Stores a checked value through the document, as one undoable change like an edit in the
// tree, named after `label` (the row's own label when empty).
void storeRowValue(MaterialDocument &document, const exchange::MaterialRow &row,
                   const exchange::RowValue &value, const QString &label = QString());

} // namespace workspace
