// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileEdit.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What each file held before a Replace in Folder or an applied recipe rewrote it, kept on
// disk so that the way back survives a refused Apply, a second Apply and a restart. Every
// Apply is one entry, a folder of its own under the journal's folder: the bytes each file had
// and a summary of what was written in their place (its size and SHA-256, enough to tell a
// file changed since). Entries are written through the safe writer, the summary last, so an
// entry cut short by a crash is never taken for a whole one. Editors running at once add
// their own entries; the newest is undone first.
namespace workspace {

struct JournalFile
{
    QString path;
    QString beforeFile; // in the entry's folder
    qint64 afterSize = 0;
    QByteArray afterHash; // SHA-256 of the bytes written
};

struct JournalEntry
{
    QString folder; // the entry's own folder
    QString name;   // the step, as the user saw it ("Replace in Folder")
    QDateTime when;
    std::vector<JournalFile> files;
    // The open material took its part as an undo step of its document.
    QString openPath;
    int openStep = -1; // the undo stack's index after that step
};

// What an undo did: files put back, files changed on disk since (left as they are) and
// files that could not be written, each with its reason.
struct JournalUndo
{
    QStringList restored;
    QStringList changedSince;
    QStringList failed;
};

class FolderJournal
{
public:
    explicit FolderJournal(QString folder);

    const QString &folder() const { return m_folder; }

    // Starts an entry; files are added as they are written. Nothing is on disk until the
    // first file is added, so an Apply that writes nothing leaves the journal as it was.
    class Recording
    {
    public:
        // Keeps what `written` had before; false with the reason when it cannot be kept.
        bool add(const WrittenFile &written, QString *error);
        // The open material's part, undone with the rest.
        bool setOpenMaterial(const QString &path, int undoIndex, QString *error);
        bool isEmpty() const { return m_entry.files.empty() && m_entry.openPath.isEmpty(); }

    private:
        friend class FolderJournal;
        bool writeSummary(QString *error);
        JournalEntry m_entry;
    };
    Recording begin(const QString &name) const;

    // The newest whole entry, if any.
    std::optional<JournalEntry> latest() const;
    // Puts every file of `entry` back, unless it changed on disk since; then removes the entry.
    JournalUndo undo(const JournalEntry &entry) const;
    // Forgets an entry (its files stay as they are now).
    bool discard(const JournalEntry &entry) const;
    // Forgets every entry.
    bool discardAll() const;

private:
    QString m_folder;
};

} // namespace workspace
