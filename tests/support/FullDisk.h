// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small tmpfs, filled to the last byte, for saves that must meet a full disk. Mounting
// needs root (CI runs as root); elsewhere isReady() is false and reason() says why.
// The file system is unmounted when the object goes, also when a test fails.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

class FullDisk
{
public:
    // Mounts at `mountPoint` (made if missing), writes `name` with `bytes` there as the file
    // that a failed save must leave alone, then fills what is left.
    FullDisk(const QString &mountPoint, const QString &name, const QByteArray &bytes)
        : m_path(mountPoint)
    {
        if (::geteuid() != 0) {
            m_reason = QStringLiteral("mounting a small tmpfs needs root; a disk cannot be "
                                      "filled up otherwise without filling a real one");
            return;
        }
        QDir().mkpath(m_path);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k"), QStringLiteral("tmpfs"), m_path});
        if (!mount.waitForFinished(10000) || mount.exitCode() != 0) {
            m_reason = QStringLiteral("mount -t tmpfs failed: ") +
                       QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            return;
        }
        m_mounted = true;
        QFile old(filePath(name));
        if (!old.open(QIODevice::WriteOnly) || old.write(bytes) != bytes.size()) {
            m_reason = QStringLiteral("cannot write the old file: ") + old.errorString();
            return;
        }
        old.close();
        // Unbuffered, so each write meets the full disk itself.
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            m_reason = QStringLiteral("cannot write the filler: ") + filler.errorString();
            return;
        }
        const QByteArray piece(512, 'x');
        while (filler.write(piece) == piece.size()) {
        }
        m_ready = true;
    }

    ~FullDisk()
    {
        if (m_mounted && QProcess::execute(QStringLiteral("umount"), {m_path}) != 0) {
            // Something still holds it open; let it go when that ends.
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
        }
    }

    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isReady() const { return m_ready; }
    const QString &reason() const { return m_reason; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    // Everything on the disk, hidden files too, so a temporary file left behind shows.
    QStringList entries() const
    {
        return QDir(m_path).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QString m_path;
    QString m_reason;
    bool m_mounted = false;
    bool m_ready = false;
};
