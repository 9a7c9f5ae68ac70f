// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// The open material's file on disk: what it held when the editor last read or wrote it,
// and a watch that says when another program (an image editor's plug-in, the command-line
// tool, a second editor) changed it since. The editor's own saves are no change.
class DiskWatch : public QObject
{
    Q_OBJECT

public:
    explicit DiskWatch(QObject *parent = nullptr);

    // The file as it is now is the one the editor holds; an empty path watches nothing.
    void follow(const QString &path);
    const QString &path() const { return m_path; }
    // The file is no longer what the editor read or wrote (changed, removed or replaced).
    bool changedSinceKnown() const;
    // The file as it is now has been shown to the user: no second signal for it.
    void acknowledge();

signals:
    // A moment after the file stopped changing; once per new state of the file.
    void changedOnDisk(const QString &path);

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        QByteArray hash;
        bool operator==(const Stamp &) const = default;
    };
    Stamp stampNow() const;
    void settle();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
    Stamp m_known;
    Stamp m_acknowledged;
};
