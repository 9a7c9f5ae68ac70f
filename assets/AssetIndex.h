// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace assets {

// What is wrong with a texture path before any folder is looked at.
enum class PathProblem {
    None,
    Empty,
    Absolute,     // "/x.dds", "\x.dds"
    DriveLetter,  // "C:x.dds", "C:\x.dds"
    ParentFolder, // a ".." part
    TooLong,      // longer than a file name or a path may be
    BadCharacter, // a NUL character
};

// "empty path", "absolute path", ...; empty for None.
QString pathProblemText(PathProblem problem);

// Checks a texture path and gives the key it is looked up by: "/" for "\", no "." parts,
// no doubled separators, folded case ("Textures\\Stone.DDS" -> "textures/stone.dds").
PathProblem normalizeTexturePath(const QString &path, QString *key);

// The answer for one texture path.
struct Resolution
{
    enum class State {
        Found,
        NotFound,
        Unsafe, // the path could lead outside the data folders; not followed
    };
    State state = State::NotFound;
    QString file;   // the file found (absolute), when found
    QString reason; // why not, when not found or unsafe

    bool found() const { return state == State::Found; }
};

// One look at the data folders, made once: every file below each folder by its path
// relative to the folder in folded case, so that a texture path resolves the way the game
// looks files up (either separator, any case) without asking the file system again.
// A path is tried against each folder in order, first as it stands and then below the
// folder's "Textures" sub-folder, where the game keeps its textures.
class AssetIndex
{
public:
    AssetIndex() = default;
    // A folder that is missing or cannot be listed is skipped and named in problems().
    // At most `fileLimit` files are indexed in all; problems() says when that stopped it.
    static AssetIndex build(const QStringList &folders, qsizetype fileLimit = 2000000);
    // An index that lists nothing beforehand and looks each path up on disk, by the same
    // rules: for folders too wide to walk, such as those around a material when no data
    // folder is set. It names no files (filesNamed, imageFiles) and reports no problems;
    // folders that are not there are left out.
    static AssetIndex lookingUp(const QStringList &folders);

    Resolution resolve(const QString &texturePath) const;

    // The folders searched (those that could be read), in order.
    const QStringList &folders() const { return m_folderPaths; }
    // One line per folder that was skipped, and why.
    const QStringList &problems() const { return m_problems; }
    qsizetype fileCount() const { return m_fileCount; }

    // Every indexed file whose name (without folder) is `fileName`, case-insensitive,
    // in folder order.
    QStringList filesNamed(const QString &fileName) const;
    // Every indexed file whose name ends in one of the image suffixes the decoder reads.
    QStringList imageFiles() const;

    // The path by which a material names `file`: relative to the data folder it lies in,
    // in the form of `otherPaths` (the file's other texture paths): their separator, and
    // without the "Textures" folder when they leave it out. Empty when `file` lies in no
    // data folder.
    QString texturePathFor(const QString &file, const QStringList &otherPaths) const;

private:
    struct Folder
    {
        QString path;
        QHash<QString, QString> files; // folded relative path -> absolute file
    };
    std::vector<Folder> m_folders;
    QStringList m_folderPaths;
    QStringList m_problems;
    QMultiHash<QString, QString> m_byName; // folded file name -> absolute file
    qsizetype m_fileCount = 0;
    bool m_lookingUp = false;
};

} // namespace assets
