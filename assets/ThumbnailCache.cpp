// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThumbnailCache.h"

#include <QMetaObject>
#include <QPointer>

namespace assets {

namespace {

// A material names a handful of textures, a folder some hundreds; beyond this many the
// oldest go rather than the cache grow without end.
constexpr qsizetype MostEntries = 1024;

} // namespace

ThumbnailCache::ThumbnailCache(int side, QObject *parent)
    : QObject(parent), m_side(side), m_images(MostEntries, 0)
{
    m_pool.setMaxThreadCount(2);
}

ThumbnailCache::~ThumbnailCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

std::optional<DecodedImage> ThumbnailCache::thumbnail(const QString &file)
{
    const Stamp stamp = DecodedImageStore::stampOf(file);
    if (const DecodedImage *image = m_images.find(file, stamp)) {
        return *image;
    }
    const auto pending = m_pending.constFind(file);
    if (pending != m_pending.constEnd() && *pending == stamp) {
        return std::nullopt;
    }
    if (m_pending.size() >= MostEntries) {
        m_pending.clear();
    }
    m_pending.insert(file, stamp);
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
    const auto pending = m_pending.constFind(file);
    if (pending == m_pending.constEnd() || !(*pending == stamp)) {
        return; // asked again for a newer file, or cleared meanwhile
    }
    m_pending.erase(pending);
    m_images.insert(file, stamp, image);
    emit thumbnailReady(file);
}

void ThumbnailCache::waitForDone()
{
    m_pool.waitForDone();
}

void ThumbnailCache::clear()
{
    m_images.clear();
    m_pending.clear();
}

} // namespace assets
