// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodedImageStore.h"

#include <QFileInfo>

namespace assets {

DecodedImageStore::Stamp DecodedImageStore::stampOf(const QString &file)
{
    const QFileInfo info(file);
    // A file that is not there gets size -1 and an invalid time, so it never matches the stamp of
    // a file that exists; a file that appears later is decoded anew.
    return Stamp{info.exists() ? info.size() : -1, info.lastModified()};
}

DecodedImageStore::DecodedImageStore(qsizetype mostEntries, qsizetype mostBytes)
    : m_mostEntries(mostEntries), m_mostBytes(mostBytes)
{
}

const DecodedImage *DecodedImageStore::find(const QString &file, const Stamp &stamp) const
{
    const auto found = m_entries.constFind(file);
    // Only an exact match of both size and modification time counts; a stale entry stays until
    // insert replaces it or eviction drops it.
    return found != m_entries.constEnd() && found->stamp == stamp ? &found->image : nullptr;
}

void DecodedImageStore::insert(const QString &file, const Stamp &stamp, DecodedImage image)
{
    // Removing first keeps m_bytes and m_order right when the same file is stored again, and moves
    // it to the newest end of the order.
    remove(file);
    m_bytes += image.image.sizeInBytes();
    m_entries.insert(file, Entry{stamp, std::move(image)});
    m_order.append(file);
    // The newest stays even when it alone is over the limit: it is the one asked for.
    while (m_order.size() > 1 && ((m_mostBytes > 0 && m_bytes > m_mostBytes) ||
                                  (m_mostEntries > 0 && m_order.size() > m_mostEntries))) {
        // Oldest first: with 1024 entries allowed, storing a 1025th drops m_order's first.
        remove(m_order.first());
    }
}

void DecodedImageStore::remove(const QString &file)
{
    const auto found = m_entries.constFind(file);
    if (found == m_entries.constEnd()) {
        return;
    }
    m_bytes -= found->image.image.sizeInBytes();
    m_entries.erase(found);
    m_order.removeOne(file);
}

void DecodedImageStore::clear()
{
    m_entries.clear();
    m_order.clear();
    m_bytes = 0;
}

} // namespace assets
