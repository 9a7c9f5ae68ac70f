// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

// Unsaved work kept on disk so that a crash loses at most a few seconds of it. Each running
// editor keeps a session folder of its own under the recovery folder, locked while it runs:
// the material it has open with unsaved changes (its bytes and what they are) and the files
// it has open. A clean close removes the folder; one whose lock its editor no longer holds
// was left by a crash and is offered at the next start. Two editors running at once never
// take each other's sessions, as each holds its own lock.
class RecoveryStore
{
public:
    // What one session kept of its open material.
    struct Material
    {
        QString originalPath; // empty for a material never saved
        QDateTime written;    // when the recovery was written
        QStringList changes;  // the undo steps since the last save, oldest first
        std::string bytes;
    };

    // A session left by an editor that did not close cleanly; this store holds its lock
    // until it is restored or discarded.
    struct LeftBehind
    {
        QString folder;
        QStringList openFiles;
        bool hasMaterial = false;
        Material material; // without its bytes: materialFile() holds them
        std::shared_ptr<QLockFile> lock;
    };

    explicit RecoveryStore(QString folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    // Makes and locks this editor's session folder; false with the reason.
    bool start(QString *error);
    // This editor's session folder (empty before start).
    const QString &sessionFolder() const { return m_session; }
    // Removes this editor's session: it closed cleanly.
    void finish();

    // Sessions of editors that ended without closing cleanly, newest first, each locked.
    std::vector<LeftBehind> leftBehind() const;
    // The file that holds a left-behind session's material.
    static QString materialFile(const LeftBehind &session);
    // Forgets a left-behind session (after it was restored or discarded).
    static void remove(LeftBehind &session);

    // Writes the material of a session through the safe writer; safe to call from another
    // thread, one call at a time per session.
    static bool writeMaterial(const QString &sessionFolder, const Material &material, QString *error);
    static void removeMaterial(const QString &sessionFolder);
    static bool writeOpenFiles(const QString &sessionFolder, const QStringList &files, QString *error);

private:
    QString m_folder;
    QString m_session;
    std::unique_ptr<QLockFile> m_lock;
};
