// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderIndex.h"

#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "RowQuery.h"

#include "xmatFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace workspace {

// The tree of labels of one layout of material. Its rows were made from the first file of
// that layout; their members are never read, values come from each file's entry.
struct FolderIndex::Shape
{
    // These are the rows of the first file read with this layout; later files use only their
    // structure, while values come from each Entry.
    std::unique_ptr<exchange::MaterialRows> rows;
};

struct FolderIndex::Entry
{
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const Shape> shape;
    // Each item is an id into m_texts, in the same order as the shape's rows.
    std::vector<std::uint32_t> texts;                            // by row
    // The pairs are pushed in increasing row order while refresh walks the rows, so they stay
    // sorted, as stringOf's binary search requires.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> strings; // String rows: (row, bytes)
    std::vector<InputFeeds> feeds;
};

class FolderIndex::Values : public RowValues
{
public:
    Values(const FolderIndex &index, const Entry &entry) : m_index(index), m_entry(entry) {}
    std::string valueText(int row) const override
    {
        return m_index.m_texts[m_entry.texts[static_cast<std::size_t>(row)]];
    }
    const std::string *stringOf(int row) const override
    {
        // Pairs compare first by row and then by id, so (row, 0) sorts no later than any pair of
        // that row; lower_bound therefore lands on that row's pair when there is one.
        const auto found = std::lower_bound(
            m_entry.strings.begin(), m_entry.strings.end(),
            std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(row), 0));
        return found != m_entry.strings.end() && found->first == static_cast<std::uint32_t>(row)
                   ? &m_index.m_texts[found->second]
                   : nullptr;
    }

private:
    const FolderIndex &m_index;
    const Entry &m_entry;
};

FolderIndex::FolderIndex() = default;
FolderIndex::~FolderIndex() = default;

std::uint32_t FolderIndex::intern(const std::string &text)
{
    // The lookup by string_view needs no copy of the text; the keys view strings owned by m_texts.
    const auto found = m_textIds.find(std::string_view(text));
    if (found != m_textIds.end()) {
        return found->second;
    }
    const auto id = static_cast<std::uint32_t>(m_texts.size());
    // A deque's push_back leaves its existing elements where they are, so the string_views already
    // used as keys stay valid.
    m_texts.push_back(text);
    m_textIds.emplace(std::string_view(m_texts.back()), id);
    return id;
}

bool FolderIndex::refresh(const QString &path, qint64 size, const QDateTime &modified,
                          Entry &entry, QString *error)
{
    // The count goes up before the open, so a file that fails to open still counts as read.
    ++m_reads;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, error);
    if (!document) {
        return false;
    }
    try {
        auto rows = std::make_unique<exchange::MaterialRows>(document->file());
        // The layout: every row's kind, parent and label.
        std::string key;
        // The key is built from each row: the kind's value as a char, then the parent number, ':',
        // the label and a newline. Files with the same key share one Shape.
        for (const exchange::MaterialRow &row : rows->rows()) {
            key += static_cast<char>(row.kind);
            key += std::to_string(row.parent);
            key += ':';
            key += row.label;
            key += '\n';
        }
        entry.texts.clear();
        entry.strings.clear();
        entry.texts.reserve(rows->rows().size());
        for (std::size_t index = 0; index < rows->rows().size(); ++index) {
            const exchange::MaterialRow &row = rows->rows()[index];
            // Every row's value text is interned, so a value that appears in many files is stored
            // only once.
            entry.texts.push_back(intern(rows->valueText(static_cast<int>(index))));
            if (row.kind == exchange::MaterialRow::Kind::String) {
                entry.strings.emplace_back(static_cast<std::uint32_t>(index),
                                           intern(*static_cast<const std::string *>(row.member)));
            }
        }
        entry.feeds = inputFeedsOf(document->file());
        // operator[] makes an empty pointer for an unseen layout. A file of a known layout drops
        // its own rows when this function returns.
        auto &shape = m_shapes[key];
        if (!shape) {
            auto made = std::make_shared<Shape>();
            made->rows = std::move(rows);
            shape = std::move(made);
        }
        entry.shape = shape;
    } catch (const std::exception &exception) {
        *error = QString::fromLocal8Bit(exception.what());
        return false;
    }
    // The size and time are recorded only after a successful read.
    entry.size = size;
    entry.modified = modified;
    return true;
}

bool FolderIndex::find(const QString &path, const RowQuery &query, std::vector<RowChange> &found,
                       QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        forget(path);
        *error = QStringLiteral("No such file");
        return false;
    }
    const qint64 size = info.size();
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    // The lock is taken after the file's details are read and is held through the prefilter read
    // and the refresh, which change m_texts, m_textIds and m_shapes.
    const std::lock_guard lock(m_mutex);
    std::shared_ptr<Entry> &kept = m_entries[path];
    // An entry is (re)read when it is absent, or when its size or modification time differs from
    // what was recorded.
    if (!kept || kept->size != size || kept->modified != modified) {
        // A file without the bytes every match holds is passed over as an unindexed search
        // passes it, without being read into the index.
        if (!query.requiredBytes().empty()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && !query.mayMatch(file.readAll().toStdString())) {
                // m_entries[path] inserted a null pointer for a new path; removing it keeps
                // fileCount to files actually indexed. A stale entry stays and is checked again on
                // the next find.
                if (!kept) {
                    m_entries.remove(path);
                }
                return true;
            }
        }
        auto entry = std::make_shared<Entry>();
        if (!refresh(path, size, modified, *entry, error)) {
            // A failed read also drops any older entry of the file.
            m_entries.remove(path);
            return false;
        }
        kept = std::move(entry);
    }
    const exchange::MaterialRows &rows = *kept->shape->rows;
    const Values values(*this, *kept);
    std::string tooComplex;
    // The query runs over the shared rows with this file's values. Rows it matched are appended
    // even when it reports the query as too complex.
    for (const int row : query.match(rows, values, kept->feeds, tooComplex)) {
        found.push_back({row, rows.path(row), values.valueText(row), {}});
    }
    if (!tooComplex.empty()) {
        *error = QString::fromStdString(tooComplex);
        return false;
    }
    return true;
}

void FolderIndex::forget(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    // After a file is written, the next find reads it again even if its size and time look
    // unchanged.
    m_entries.remove(path);
}

std::size_t FolderIndex::fileCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(m_entries.size());
}

std::size_t FolderIndex::reads() const
{
    const std::lock_guard lock(m_mutex);
    return m_reads;
}

} // namespace workspace
