// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThumbnailCache.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

namespace assets {

namespace {

// A material names a handful of textures, a folder some hundreds; beyond this many the
// cache starts afresh rather than grow without end.
constexpr qsizetype MostEntries = 1024;

} // namespace

ThumbnailCache::ThumbnailCache(int side, QObject *parent) : QObject(parent), m_side(side)
{
    m_pool.setMaxThreadCount(2);
}

ThumbnailCache::~ThumbnailCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

ThumbnailCache::Stamp ThumbnailCache::stampOf(const QString &file)
{
    const QFileInfo info(file);
    return Stamp{info.exists() ? info.size() : -1, info.lastModified()};
}

std::optional<DecodedImage> ThumbnailCache::thumbnail(const QString &file)
{
    const Stamp stamp = stampOf(file);
    auto found = m_entries.find(file);
    if (found != m_entries.end() && found->stamp == stamp) {
        if (found->pending) {
            return std::nullopt;
        }
        return found->image;
    }
    if (m_entries.size() >= MostEntries) {
        m_entries.clear();
    }
    Entry &entry = m_entries[file];
    entry.stamp = stamp;
    entry.pending = true;
    entry.image = DecodedImage();
    const int side = m_side;
    QPointer<ThumbnailCache> self(this);
    m_pool.start([self, file, stamp, side] {
        DecodedImage image = decodeImageFile(file, side);
        // The pool is emptied before the cache goes, so `self` is alive while this runs;
        // the queued call is dropped if the cache is gone by the time it is delivered.
        QMetaObject::invokeMethod(
            self.data(),
            [self, file, stamp, image = std::move(image)] {
                if (self) {
                    self->finished(file, stamp, image);
                }
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

void ThumbnailCache::finished(const QString &file, const Stamp &stamp, const DecodedImage &image)
{
    auto found = m_entries.find(file);
    if (found == m_entries.end() || !(found->stamp == stamp)) {
        return; // asked again for a newer file, or cleared meanwhile
    }
    found->pending = false;
    found->image = image;
    emit thumbnailReady(file);
}

void ThumbnailCache::waitForDone()
{
    m_pool.waitForDone();
}

void ThumbnailCache::clear()
{
    m_entries.clear();
}

} // namespace assets
