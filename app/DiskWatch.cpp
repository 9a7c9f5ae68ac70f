// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskWatch.h"

#include "FileBytes.h"

#include <QCryptographicHash>
#include <QFileInfo>

DiskWatch::DiskWatch(QObject *parent) : QObject(parent)
{
    // A program writing a file often does so in several steps: look once it is quiet.
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, &DiskWatch::settle);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    // A file replaced by renaming another over it (as every safe writer does) drops out of
    // the watch; its folder tells when it comes back.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
}

void DiskWatch::follow(const QString &path)
{
    if (!m_watcher.files().isEmpty()) {
        m_watcher.removePaths(m_watcher.files());
    }
    if (!m_watcher.directories().isEmpty()) {
        m_watcher.removePaths(m_watcher.directories());
    }
    m_settle.stop();
    m_path = path;
    m_known = path.isEmpty() ? Stamp() : stampNow();
    m_acknowledged = m_known;
    if (!path.isEmpty()) {
        m_watcher.addPath(path);
        m_watcher.addPath(QFileInfo(path).absolutePath());
    }
}

DiskWatch::Stamp DiskWatch::stampNow() const
{
    Stamp stamp;
    const QFileInfo info(m_path);
    if (!info.exists()) {
        return stamp;
    }
    stamp.exists = true;
    stamp.size = info.size();
    std::string bytes;
    QString error;
    if (readFileBytes(FilePath(m_path), bytes, error)) {
        stamp.hash = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                              QCryptographicHash::Sha256);
    }
    return stamp;
}

bool DiskWatch::changedSinceKnown() const
{
    return !m_path.isEmpty() && stampNow() != m_known;
}

void DiskWatch::acknowledge()
{
    m_acknowledged = stampNow();
}

void DiskWatch::settle()
{
    if (m_path.isEmpty()) {
        return;
    }
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path)) {
        m_watcher.addPath(m_path);
    }
    const Stamp now = stampNow();
    if (now == m_acknowledged || now == m_known) {
        return;
    }
    m_acknowledged = now;
    emit changedOnDisk(m_path);
}
