// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// The one way a file is replaced. The new contents go into a temporary file in the target's
// folder, every write checked (a file without a name where the system has them, so a crash
// leaves nothing; else one named "NAME.XXXXXX", and such files an earlier crash left are
// removed at the next write of NAME once they are some minutes old); the file is synced, renamed over the target, and the folder
// synced, so readers and a power cut see the old file or the new one, never half of one.
// On any failure the temporary file goes, the target stays as it was, and errorString()
// holds the system's own reason (strerror of the failed call).
//
// The target keeps its permissions, and one that may not be written is refused; a new file
// gets those of any new file (0666 less the umask). A symbolic link is followed: the file it
// names is replaced and the link stays. A folder, device or pipe in the target's place is
// refused rather than replaced by a plain file.
//
//     SafeFileWriter writer(path);
//     if (!writer.open() || !writer.write(a, n) || !writer.write(b, m) || !writer.commit())
//         report(writer.errorString());
class SafeFileWriter
{
public:
    // How far a write is, and whether to go on; as MaterialDocument::Progress.
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    explicit SafeFileWriter(FilePath target);
    // An open write that was not committed is discarded.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    // Whether the data and the folder's entry are synced (the default). Without, the rename
    // is still atomic for readers, but a power cut soon after may lose the new file: for
    // derived files written by the thousand that a rerun makes again.
    void setSynced(bool synced) { m_synced = synced; }

    // Makes the temporary file.
    bool open();
    // Writes all of `data`, or fails and discards the write.
    bool write(const char *data, std::size_t size);
    bool write(std::string_view data) { return write(data.data(), data.size()); }
    // Syncs, closes and renames the temporary file over the target.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // open(), write() and commit() in one, `bytes` in pieces with `progress` asked before
    // each and once more before the rename. A progress that says stop discards the write
    // and sets wasStopped(); errorString() is empty then, as nothing failed.
    bool writeFile(std::string_view bytes, const Progress &progress = {});

    const QString &errorString() const { return m_error; }
    bool wasStopped() const { return m_stopped; }
    const FilePath &target() const { return m_target; }

    // writeFile() for one call, with the reason in *error.
    static bool replace(const FilePath &target, std::string_view bytes, QString *error,
                        bool synced = true);
    static bool replace(const QString &target, std::string_view bytes, QString *error,
                        bool synced = true);

    // The system's text for an errno value, as every message of a failed write shows it.
    static QString systemErrorText(int code);

private:
    bool fail(int code);
    // Gives the unnamed temporary file its name beside the target, for the rename.
    bool nameUnnamedFile();

    FilePath m_target;
    QByteArray m_finalName; // the target, its symbolic links followed
    QByteArray m_temporaryName;
    QString m_error;
    int m_descriptor = -1;
    unsigned m_keptMode = 0;
    bool m_keepMode = false;
    bool m_unnamed = false; // the temporary file has no name yet
    bool m_synced = true;
    bool m_stopped = false;
};
