// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemberRowIndex.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// Small enough to sort in well under a millisecond, and to search one by one.
constexpr std::size_t TailSize = 4096;
// Runs are merged up to this size only: merging two runs of a million rows, in the middle of
// Expand all, held the window for a seventh of a second; ten runs of this size are searched
// in no time.
constexpr std::size_t LongestRun = std::size_t(1) << 18;

bool byMember(const std::pair<const void *, QtProperty *> &a,
              const std::pair<const void *, QtProperty *> &b)
{
    return std::less<const void *>()(a.first, b.first);
}

// The first entry of `member` in a sorted run, or where it would be.
template <class Run> auto firstOf(Run &run, const void *member)
{
    return std::lower_bound(run.begin(), run.end(), member,
                            [](const auto &entry, const void *wanted) {
                                return std::less<const void *>()(entry.first, wanted);
                            });
}

} // namespace

void MemberRowIndex::clear()
{
    m_runs.clear();
    m_tail.clear();
    m_removed = 0;
}

std::size_t MemberRowIndex::size() const
{
    std::size_t size = m_tail.size();
    for (const Run &run : m_runs) {
        size += run.size();
    }
    return size;
}

void MemberRowIndex::add(const void *member, QtProperty *row)
{
    m_tail.emplace_back(member, row);
    if (m_tail.size() >= TailSize) {
        seal();
    }
}

void MemberRowIndex::seal()
{
    std::stable_sort(m_tail.begin(), m_tail.end(), byMember);
    m_runs.push_back(std::move(m_tail));
    m_tail = Run();
    // Each run at least twice the size of the next, up to the longest: a row is merged again
    // only each time its run doubles.
    while (m_runs.size() >= 2 && m_runs[m_runs.size() - 2].size() <= 2 * m_runs.back().size() &&
           m_runs[m_runs.size() - 2].size() + m_runs.back().size() <= LongestRun) {
        Run &older = m_runs[m_runs.size() - 2];
        const Run &newer = m_runs.back();
        Run merged;
        merged.reserve(older.size() + newer.size());
        // Equal members keep the older run's rows first: the order they were added in.
        std::merge(older.begin(), older.end(), newer.begin(), newer.end(),
                   std::back_inserter(merged), byMember);
        older = std::move(merged);
        m_runs.pop_back();
    }
}

void MemberRowIndex::remove(const void *member, const QtProperty *row)
{
    const auto inTail = std::find_if(m_tail.begin(), m_tail.end(),
                                     [row](const Entry &entry) { return entry.second == row; });
    if (inTail != m_tail.end()) {
        m_tail.erase(inTail);
        return;
    }
    for (Run &run : m_runs) {
        for (auto found = firstOf(run, member); found != run.end() && found->first == member;
             ++found) {
            if (found->second == row) {
                // Marked, not erased: erasing from the middle of a run moves all after it.
                found->second = nullptr;
                ++m_removed;
                if (m_removed > 1024 && m_removed > size() / 4) {
                    dropRemoved();
                }
                return;
            }
        }
    }
}

void MemberRowIndex::dropRemoved()
{
    for (Run &run : m_runs) {
        std::erase_if(run, [](const Entry &entry) { return entry.second == nullptr; });
    }
    std::erase_if(m_runs, [](const Run &run) { return run.empty(); });
    m_removed = 0;
}

QList<QtProperty *> MemberRowIndex::rowsOf(const void *member) const
{
    QList<QtProperty *> rows;
    for (const Run &run : m_runs) {
        for (auto found = firstOf(run, member); found != run.end() && found->first == member;
             ++found) {
            if (found->second != nullptr) {
                rows.append(found->second);
            }
        }
    }
    for (const Entry &entry : m_tail) {
        if (entry.first == member) {
            rows.append(entry.second);
        }
    }
    return rows;
}
