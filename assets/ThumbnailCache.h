// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DecodedImageStore.h"
#include "ImageDecoder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace assets {

// Decoded images of one size, made on threads of its own and kept by file, size and
// modification time, so that a changed file is decoded again and an unchanged one never.
// The thread that owns the cache never waits for a decode: it asks, and hears back through
// thumbnailReady.
class ThumbnailCache : public QObject
{
    Q_OBJECT

public:
    // `side`: the longest side of the images made (0 for full size).
    explicit ThumbnailCache(int side, QObject *parent = nullptr);
    ~ThumbnailCache() override;

    int side() const { return m_side; }

    // The image of `file` when it is decoded and still current; otherwise nothing, and a
    // decode is started (once) that ends in thumbnailReady(file).
    std::optional<DecodedImage> thumbnail(const QString &file);
    // Waits for every decode started so far (tests, and shutting down).
    void waitForDone();
    void clear();

signals:
    void thumbnailReady(const QString &file);

private:
    using Stamp = DecodedImageStore::Stamp;
    void finished(const QString &file, const Stamp &stamp, const DecodedImage &image);

    int m_side;
    DecodedImageStore m_images;
    // The decodes under way, by file, with the file as it was when each was asked for.
    QHash<QString, Stamp> m_pending;
    QThreadPool m_pool;
};

} // namespace assets
