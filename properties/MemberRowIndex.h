// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include <cstddef>
#include <utility>
#include <vector>

class QtProperty;

// The rows showing each member, in the order they were added. A big tree's rows are added a
// few million at a time (Expand all makes them): they are kept in sorted runs of falling
// size, each merged into the one before once it is about as big (up to a quarter million
// rows), so no single step sorts or merges them all and a look-up searches a few runs.
class MemberRowIndex
{
public:
    void clear();
    void add(const void *member, QtProperty *row);
    // Takes `row` out; nothing if it is not there.
    void remove(const void *member, const QtProperty *row);
    QList<QtProperty *> rowsOf(const void *member) const;
    // How many rows it holds (those removed and not yet dropped included).
    std::size_t size() const;

private:
    using Entry = std::pair<const void *, QtProperty *>;
    using Run = std::vector<Entry>;
    // Sorts the rows added last into a run, merging runs as their sizes ask.
    void seal();
    void dropRemoved();

    std::vector<Run> m_runs;
    // The rows added since the last run was made, unsorted; never more than a few thousand.
    Run m_tail;
    std::size_t m_removed = 0;
};
