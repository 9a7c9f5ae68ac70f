// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowEdits.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace workspace {

class RowQuery;

// The rows of every material a search has read, kept for the next search of the window
// session, so that a second find over ten thousand files reads none of them again. A file
// whose size or modification time differs from when it was read is read again. Materials
// of one layout share one tree of labels, and each value text is kept once however many
// files hold it, so a file costs a few kilobytes. Safe to use from one thread at a time
// with others (a lock is held per file).
class FolderIndex
{
public:
    FolderIndex();
    ~FolderIndex();
    FolderIndex(const FolderIndex &) = delete;
    FolderIndex &operator=(const FolderIndex &) = delete;

    // The rows of the file that `query` selects, with their values, as searchFiles reports
    // them. False with the reason when the file cannot be read (then nothing is kept).
    bool find(const QString &path, const RowQuery &query, std::vector<RowChange> &found,
              QString *error);
    // Drops what is kept of a file (after writing it).
    void forget(const QString &path);

    std::size_t fileCount() const;
    // How many files were read since the index was made: a second search of unchanged files
    // adds none.
    std::size_t reads() const;

private:
    struct Shape;
    struct Entry;
    class Values;

    std::uint32_t intern(const std::string &text);
    bool refresh(const QString &path, qint64 size, const QDateTime &modified, Entry &entry,
                 QString *error);

    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
    std::unordered_map<std::string, std::shared_ptr<const Shape>> m_shapes;
    std::deque<std::string> m_texts;
    std::unordered_map<std::string_view, std::uint32_t> m_textIds;
    std::size_t m_reads = 0;
};

} // namespace workspace
