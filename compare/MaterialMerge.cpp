// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialMerge.h"

#include "MaterialComparison.h"
#include "ModelList.h"
#include "RowEdits.h"

#include "ColorSourceClasses.h"
#include "bCAccessorProperty.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"


#include <algorithm>
#include <exception>
#include <map>
#include <optional>

using exchange::MaterialRow;
using exchange::MaterialRows;

namespace compare {

namespace {

using Kind = Difference::Kind;

// The model's lists by the rows of their groups: both walk the field lists outer objects
// first, so the lists come in the order of their group rows.
std::map<int, ModelList> listsByRow(vxDummyClass::xmatFile &file, const MaterialRows &rows)
{
    std::map<int, ModelList> byRow;
    const std::vector<ModelList> lists = ModelList::allIn(file);
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows.rows().size() && next < lists.size(); ++r) {
        const int row = static_cast<int>(r);
        const ModelList &list = lists[next];
        // Lists are taken strictly in order: the next list is matched only at a list-group row
        // whose label starts with its row name and "[" and whose child count equals its size, e.g.
        // a list named "Properties" with 3 entries pairs with the group "Properties[3]" that holds
        // 3 rows; a list that finds no such row keeps every later list unmatched too.
        const std::string label = rows.rows()[r].label;
        if (isListGroup(rows, row) && label.rfind(std::string(list.rowName()) + "[", 0) == 0 &&
            rows.rows()[r].children.size() == list.size()) {
            byRow.emplace(row, list);
            ++next;
        }
    }
    return byRow;
}

bool inside(const MaterialRows &rows, int row, int ancestor)
{
    // Climbs the parent links from `row` itself until a negative parent, so a row counts as inside
    // itself; a removed entry thus collides with a change to the entry's own row as well as to any
    // row under it.
    for (int up = row; up >= 0; up = rows.rows()[static_cast<std::size_t>(up)].parent) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

int placeInParent(const MaterialRows &rows, int row)
{
    // `row` must have a parent; a row missing from its parent's children would give the children's
    // count.
    const auto &siblings = rows.rows()[static_cast<std::size_t>(rows.rows()[static_cast<std::size_t>(row)].parent)].children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), row) - siblings.begin());
}

std::string shownAs(const Difference &d)
{
    // The text a collision shows for one side: the new value or link for a value change, otherwise
    // just what happened to the entry.
    switch (d.kind) {
    case Kind::Changed:
    case Kind::Relinked:
        return d.after;
    case Kind::Removed:
        return "removed";
    case Kind::Added:
        return "added " + d.what;
    case Kind::Moved:
        return "moved";
    }
    return std::string();
}

// The row of the base a change is made at: a value's row, a removed entry's row, the list
// an entry is added to.
int anchorOf(const Difference &d)
{
    return d.rowA;
}

} // namespace

MergeResult mergeMaterials(const FilePath &basePath, const FilePath &oursPath,
                           const FilePath &theirsPath, Winner winner)
{
    // The result carries no document until every step below succeeds.
    MergeResult result;
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(basePath, &error);
    if (!document) {
        result.error = basePath.text().toStdString() + ": " + error.toStdString();
        return result;
    }
    std::unique_ptr<MaterialDocument> sides[2];
    for (int s = 0; s < 2; ++s) {
        const FilePath &path = s == 0 ? oursPath : theirsPath;
        sides[s] = MaterialDocument::open(path, &error);
        if (!sides[s]) {
            result.error = path.text().toStdString() + ": " + error.toStdString();
            return result;
        }
    }

    try {
        // Both comparisons take the base as A, so rowA of either side's differences names the same
        // base row and the two sides can be checked against each other row by row.
        const MaterialComparison comparisons[2] = {
            MaterialComparison(document->file(), sides[0]->file()),
            MaterialComparison(document->file(), sides[1]->file())};
        const MaterialRows &baseRows = comparisons[0].rowsA();

        // The changes each side makes; a move is left to the base's order.
        std::vector<const Difference *> changes[2];
        for (int s = 0; s < 2; ++s) {
            for (const Difference &d : comparisons[s].differences()) {
                // Derived numbers are skipped because refreshSizes recomputes them after the
                // merge; moves are skipped so entries keep the base's order.
                if (d.derived || d.kind == Kind::Moved) {
                    continue;
                }
                // An added entry's rowA is the row of the list it joins, so that row must be a
                // list group of the base.
                if (d.kind == Kind::Added && !isListGroup(baseRows, d.rowA)) {
                    result.error = d.path + ": a row the base does not have cannot be carried over";
                    return result;
                }
                // Only an entry of a list group can be removed; any other row missing on one side
                // stops the merge.
                if (d.kind == Kind::Removed &&
                    !isListGroup(baseRows, baseRows.rows()[static_cast<std::size_t>(d.rowA)].parent)) {
                    result.error = d.path + ": a row the other file does not have cannot be carried over";
                    return result;
                }
                changes[s].push_back(&d);
            }
        }

        // Which changes of each side give way.
        std::vector<bool> dropped[2] = {std::vector<bool>(changes[0].size(), false),
                                        std::vector<bool>(changes[1].size(), false)};
        // Every change of ours is checked against every change of theirs, so each pair is looked
        // at once.
        for (std::size_t i = 0; i < changes[0].size(); ++i) {
            const Difference &ours = *changes[0][i];
            for (std::size_t j = 0; j < changes[1].size(); ++j) {
                const Difference &theirs = *changes[1][j];
                const bool oursValue = ours.kind == Kind::Changed || ours.kind == Kind::Relinked;
                const bool theirsValue = theirs.kind == Kind::Changed || theirs.kind == Kind::Relinked;
                bool collides = false;
                bool same = false;
                // Two value changes to one base row: equal stored values are the same change,
                // different ones collide; e.g. both setting SpecularIntensity to 0.5 is one
                // change, 0.5 against 0.8 is a collision.
                if (oursValue && theirsValue && ours.rowA == theirs.rowA) {
                    same = ours.value == theirs.value;
                    collides = !same;
                } else if (ours.kind == Kind::Removed && theirs.kind == Kind::Removed &&
                           ours.rowA == theirs.rowA) {
                    same = true;
                } else if (ours.kind == Kind::Added && theirs.kind == Kind::Added &&
                           ours.rowA == theirs.rowA && ours.what == theirs.what &&
                           ours.index == theirs.index) {
                    // The same entry added on both sides is added once.
                    same = true;
                } else if (ours.kind == Kind::Removed && theirs.kind != Kind::Removed) {
                    // A removal collides with the other side's change only when that change's
                    // anchor lies inside the removed entry; an entry added to another list, or a
                    // value outside it, passes.
                    collides = inside(baseRows, anchorOf(theirs), ours.rowA);
                } else if (theirs.kind == Kind::Removed && ours.kind != Kind::Removed) {
                    collides = inside(baseRows, anchorOf(ours), theirs.rowA);
                }
                // An identical change is kept on our side only, so it is applied once.
                if (same) {
                    dropped[1][j] = true;
                    continue;
                }
                if (!collides) {
                    continue;
                }
                const bool oursRemoves = ours.kind == Kind::Removed;
                const bool theirsRemoves = theirs.kind == Kind::Removed;
                Collision collision;
                // The path is the removed entry's when either side removes, since that is the row
                // that gives way.
                collision.path = oursRemoves ? ours.path : theirsRemoves ? theirs.path : ours.path;
                collision.ours = oursRemoves || theirsRemoves
                                     ? (oursRemoves ? "removed " + ours.what
                                                    : "changed " + ours.path + ": " + shownAs(ours))
                                     : shownAs(ours);
                collision.theirs = oursRemoves || theirsRemoves
                                       ? (theirsRemoves ? "removed " + theirs.what
                                                        : "changed " + theirs.path + ": " +
                                                              shownAs(theirs))
                                       : shownAs(theirs);
                // One pair of texts at one path is listed once even when several pairs of changes
                // produce it.
                const bool duplicate = std::any_of(
                    result.collisions.begin(), result.collisions.end(), [&](const Collision &c) {
                        return c.path == collision.path && c.ours == collision.ours &&
                               c.theirs == collision.theirs;
                    });
                if (!duplicate) {
                    result.collisions.push_back(collision);
                }
                // Winner::None also drops ours here, but then returns below before anything is
                // applied.
                if (winner == Winner::Ours) {
                    dropped[1][j] = true;
                } else {
                    dropped[0][i] = true;
                }
            }
        }
        // With collisions and no winner the result has the collisions but no document and no
        // error.
        if (!result.collisions.empty() && winner == Winner::None) {
            return result;
        }

        // Lists are found before any entry comes or goes; values are stored first, while the
        // base's rows still point at its members.
        std::map<int, ModelList> baseLists = listsByRow(document->file(), baseRows);
        std::map<int, ModelList> sideLists[2] = {
            listsByRow(sides[0]->file(), comparisons[0].rowsB()),
            listsByRow(sides[1]->file(), comparisons[1].rowsB())};
        // Everything from here to endMacro is one undo step; each early return closes the macro
        // first.
        document->beginMacro(QString());
        struct Removal
        {
            int list;
            int index;
        };
        std::vector<Removal> removals;
        struct Addition
        {
            int side;
            const Difference *difference;
        };
        std::vector<Addition> additions;
        for (int s = 0; s < 2; ++s) {
            for (std::size_t i = 0; i < changes[s].size(); ++i) {
                if (dropped[s][i]) {
                    continue;
                }
                const Difference &d = *changes[s][i];
                if (d.kind == Kind::Removed) {
                    // A removal is kept as its list's row and its place in that list, both in the
                    // base, and done last so the rows used by the value stores still name the
                    // base's members.
                    removals.push_back(
                        {baseRows.rows()[static_cast<std::size_t>(d.rowA)].parent, placeInParent(baseRows, d.rowA)});
                    continue;
                }
                if (d.kind == Kind::Added) {
                    additions.push_back({s, &d});
                    continue;
                }
                exchange::RowValue value;
                std::string reason;
                // The stored text is read as the base row's type; text that does not parse for
                // that row stops the merge with the parser's reason.
                if (!baseRows.parseValue(d.rowA, d.value, value, reason)) {
                    document->endMacro();
                    result.error = d.path + ": " + reason;
                    return result;
                }
                // Each stored value counts as one applied change.
                workspace::storeRowValue(*document, baseRows.rows()[static_cast<std::size_t>(d.rowA)], value);
                ++result.applied;
            }
        }
        for (const Addition &addition : additions) {
            const Difference &d = *addition.difference;
            const MaterialRows &sideRows = comparisons[addition.side].rowsB();
            const auto baseList = baseLists.find(d.rowA);
            // The side's list is found by the parent of the added entry's row in that side's rows,
            // because rowB is the entry itself while rowA is the base's list.
            const auto sideList = sideLists[addition.side].find(
                sideRows.rows()[static_cast<std::size_t>(d.rowB)].parent);
            if (baseList == baseLists.end() || sideList == sideLists[addition.side].end()) {
                document->endMacro();
                result.error = d.path + ": the list it is in cannot be changed";
                return result;
            }
            const ModelList &from = sideList->second;
            // d.index is the entry's place in the side's list; it selects the entry to copy, while
            // the copy is appended at the end of the base's list.
            const std::size_t index = static_cast<std::size_t>(d.index);
            ListEntry entry;
            switch (from.kind) {
            case ModelList::Kind::ShaderElements:
                // Elements and properties are cloned from the side's file into a ListEntry that
                // owns them by unique_ptr; a colour-scale item is taken from the side's Items at
                // the same place.
                entry = ListEntry::element(std::unique_ptr<vxDummyClass::bCAccessorPropertyObject>(
                    static_cast<vxDummyClass::bCAccessorPropertyObject *>(from.entryObject(index)->clone())));
                break;
            case ModelList::Kind::Properties:
                entry = ListEntry::property(std::unique_ptr<vxDummyClass::bCAccessorProperty>(
                    static_cast<vxDummyClass::bCAccessorProperty *>(from.entryObject(index)->clone())));
                break;
            case ModelList::Kind::ColorScaleItems:
                entry = ListEntry::colorScaleItem(from.colorScale()->Items[index]);
                break;
            }
            const ModelList &to = baseList->second;
            // An entry whose kind does not fit the base's list, or that the document refuses,
            // stops the merge.
            if (!entry.fits(to.kind) ||
                !document->insertEntry(to, static_cast<int>(to.size()), std::move(entry), QString())) {
                document->endMacro();
                result.error = d.path + ": does not fit the base's list";
                return result;
            }
            ++result.applied;
        }
        // Later entries first, so the places of the others hold.
        std::sort(removals.begin(), removals.end(), [](const Removal &x, const Removal &y) {
            // Within one list, higher places go first: removing places 1 and 3 of a list removes
            // 3, then 1, so place 1 still names the intended entry.
            return x.list != y.list ? x.list < y.list : x.index > y.index;
        });
        for (const Removal &removal : removals) {
            const auto list = baseLists.find(removal.list);
            if (list == baseLists.end() ||
                !document->removeEntry(list->second, removal.index, QString())) {
                document->endMacro();
                // The error names the list by its full path in the base, since the removal keeps
                // only the list's row.
                result.error = baseRows.path(removal.list) + ": an entry cannot be removed";
                return result;
            }
            ++result.applied;
        }
        document->endMacro();
        // Sizes are recomputed after the entries and values change, which covers the derived
        // differences skipped above.
        document->refreshSizes();
    } catch (const std::exception &exception) {
        // Exceptions from the comparisons or the edits end up as the error, and the base document
        // is not returned.
        result.error = exception.what();
        return result;
    }
    // The merged base is handed over only after every change was applied without error.
    result.document = std::move(document);
    return result;
}

} // namespace compare
