// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImageDecoder.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace assets {

// Decoded images kept by file, with the file's size and modification time at the decode, so
// that a changed file is decoded again and an unchanged one never. Beyond the most entries
// or bytes of pixels it holds, the oldest go first. The thumbnails of rows and nodes and the
// preview's textures both keep theirs here.
class DecodedImageStore
{
public:
    struct Stamp
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };
    // The file as it is now (size -1 when it is not there).
    static Stamp stampOf(const QString &file);

    // 0: no limit of that kind.
    DecodedImageStore(qsizetype mostEntries, qsizetype mostBytes);

    // The image decoded from `file` when it had `stamp`; null when there is none.
    const DecodedImage *find(const QString &file, const Stamp &stamp) const;
    void insert(const QString &file, const Stamp &stamp, DecodedImage image);
    void clear();
    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry
    {
        Stamp stamp;
        DecodedImage image;
    };
    void remove(const QString &file);

    qsizetype m_mostEntries;
    qsizetype m_mostBytes;
    QHash<QString, Entry> m_entries;
    QStringList m_order; // oldest first
    qsizetype m_bytes = 0;
};

} // namespace assets
