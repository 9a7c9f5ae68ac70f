// SPDX-License-Identifier: GPL-3.0-or-later
#include "AssetIndex.h"

#include "ImageDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace assets {

namespace {

// The limits of the systems the game and the editor run on: a name of 255 bytes, a path
// of 4096.
constexpr qsizetype MaxNameBytes = 255;
// Both limits are counted in UTF-8 bytes, not characters: a name of 128 two-byte letters is 256
// bytes and so too long.
constexpr qsizetype MaxPathBytes = 4096;

// Compared only with case-folded keys, so it is lower case. The trailing slash keeps
// "texturesx/a.png" from counting as inside it.
const QString TexturesFolder = QStringLiteral("textures/");

// Every index key and lookup passes through here, so "Stone.PNG" and "stone.png" meet at the same
// key.
QString folded(const QString &text)
{
    return text.toCaseFolded();
}

// `relative` (parts separated by '/') below `folder`, each part matched without regard to
// case when the exact name is not there; empty when there is no such file.
QString findBelow(const QString &folder, const QString &relative)
{
    // Walks one part at a time. A cheap exact check comes first, and the folder is listed only on
    // a miss. For "Tex/A.png" under a folder holding "tex/a.png", both parts are found by listing.
    QString path = folder;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString exact = path + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        // Hidden entries are listed so dotted names can match too. When several entries differ
        // only by case, the first in listing order wins.
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                         QDir::Hidden);
        const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const QString &entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (found == entries.cend()) {
            return QString();
        }
        path += QLatin1Char('/') + *found;
    }
    // A path that ends at a folder rather than a file gives empty, just as a missing one does.
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

// None maps to an empty text. The return after the switch covers values outside the enum.
QString pathProblemText(PathProblem problem)
{
    switch (problem) {
    case PathProblem::None:
        return QString();
    case PathProblem::Empty:
        return QCoreApplication::translate("assets", "empty path");
    case PathProblem::Absolute:
        return QCoreApplication::translate("assets", "absolute path");
    case PathProblem::DriveLetter:
        return QCoreApplication::translate("assets", "path with a drive letter");
    case PathProblem::ParentFolder:
        return QCoreApplication::translate("assets", "path leads out of its folder (\"..\")");
    case PathProblem::TooLong:
        return QCoreApplication::translate("assets", "path or name too long");
    case PathProblem::BadCharacter:
        return QCoreApplication::translate("assets", "path with a NUL character");
    }
    return QString();
}

PathProblem normalizeTexturePath(const QString &path, QString *key)
{
    // The key is cleared first, so on any problem the caller is left with an empty key rather than
    // an older one.
    if (key) {
        key->clear();
    }
    if (path.trimmed().isEmpty()) {
        return PathProblem::Empty;
    }
    if (path.contains(QChar(0))) {
        return PathProblem::BadCharacter;
    }
    // The whole-path length is checked before splitting, so an oversized path is turned away
    // before any per-part work.
    if (path.toUtf8().size() > MaxPathBytes) {
        return PathProblem::TooLong;
    }
    // "C:stone.png" counts as a drive letter even without a slash after the colon.
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()) {
        return PathProblem::DriveLetter;
    }
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))) {
        return PathProblem::Absolute;
    }
    QString slashed = path;
    // Backslashes become parts separators, so "Textures\.\Stone.PNG" keeps "Textures" and
    // "Stone.PNG" and yields the key "textures/stone.png".
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList kept;
    for (const QString &part : slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            return PathProblem::ParentFolder;
        }
        if (part == QLatin1String(".")) {
            continue;
        }
        if (part.toUtf8().size() > MaxNameBytes) {
            return PathProblem::TooLong;
        }
        kept.append(part);
    }
    // Only "." parts and slashes, such as "./.", leave nothing, which is reported as Empty.
    if (kept.isEmpty()) {
        return PathProblem::Empty;
    }
    if (key) {
        *key = folded(kept.join(QLatin1Char('/')));
    }
    return PathProblem::None;
}

// Nothing is scanned here. Paths that are not folders are skipped without a problem text, unlike
// build. The folders' file maps stay empty, so resolve searches the disk each time.
AssetIndex AssetIndex::lookingUp(const QStringList &folders)
{
    AssetIndex index;
    index.m_lookingUp = true;
    for (const QString &folderPath : folders) {
        const QFileInfo info(folderPath);
        if (info.isDir()) {
            Folder folder;
            folder.path = QDir::cleanPath(info.absoluteFilePath());
            index.m_folderPaths.append(folder.path);
            index.m_folders.push_back(std::move(folder));
        }
    }
    return index;
}

AssetIndex AssetIndex::build(const QStringList &folders, qsizetype fileLimit)
{
    AssetIndex index;
    for (const QString &folderPath : folders) {
        const QFileInfo info(folderPath);
        if (!info.exists()) {
            index.m_problems.append(
                QCoreApplication::translate("assets", "%1: data folder not found").arg(folderPath));
            continue;
        }
        if (!info.isDir() || !info.isReadable() || !QDir(folderPath).isReadable()) {
            index.m_problems.append(
                QCoreApplication::translate("assets", "%1: data folder cannot be read")
                    .arg(folderPath));
            continue;
        }
        Folder folder;
        folder.path = QDir::cleanPath(info.absoluteFilePath());
        // The length of the folder path plus its separator, so file.mid(prefix) is the path
        // relative to the folder. Only a root such as "/" keeps its trailing slash after cleaning,
        // hence the check.
        const qsizetype prefix =
            folder.path.size() + (folder.path.endsWith(QLatin1Char('/')) ? 0 : 1);
        // Links to folders are not followed: they could lead outside, or round in a circle.
        QDirIterator it(folder.path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // m_fileCount is shared across folders. Once the limit is reached, each later folder
            // gets a problem text and is added with no files.
            if (index.m_fileCount >= fileLimit) {
                index.m_problems.append(QCoreApplication::translate(
                                            "assets", "%1: more than %2 files; the rest are not "
                                                      "looked at")
                                            .arg(folderPath)
                                            .arg(fileLimit));
                break;
            }
            const QString file = it.next();
            const QString key = folded(file.mid(prefix));
            // When two relative paths fold alike, such as "A.png" and "a.png", the first one
            // listed is kept. The second is neither counted nor added to m_byName.
            if (!folder.files.contains(key)) {
                folder.files.insert(key, file);
                index.m_byName.insert(folded(it.fileName()), file);
                ++index.m_fileCount;
            }
        }
        index.m_folderPaths.append(folder.path);
        index.m_folders.push_back(std::move(folder));
    }
    return index;
}

Resolution AssetIndex::resolve(const QString &texturePath) const
{
    Resolution result;
    QString key;
    // Any path problem makes the result Unsafe and stops the lookup, so no file is looked for.
    const PathProblem problem = normalizeTexturePath(texturePath, &key);
    if (problem != PathProblem::None) {
        result.state = Resolution::State::Unsafe;
        result.reason = pathProblemText(problem);
        return result;
    }
    // A path not already under textures/ gets a second try inside it. Each folder tries both forms
    // before the next folder is asked, so folder order decides first.
    const bool hasTextures = key.startsWith(TexturesFolder);
    if (m_lookingUp) {
        // The path as written, its letters' case kept: most files are found by it at once.
        QString relative = texturePath;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        parts.removeAll(QStringLiteral("."));
        relative = parts.join(QLatin1Char('/'));
        for (const Folder &folder : m_folders) {
            QString file = findBelow(folder.path, relative);
            if (file.isEmpty() && !hasTextures) {
                file = findBelow(folder.path, QStringLiteral("Textures/") + relative);
            }
            if (!file.isEmpty()) {
                result.state = Resolution::State::Found;
                result.file = file;
                return result;
            }
        }
    }
    // In looking-up mode the maps are empty, so this loop finds nothing there.
    for (const Folder &folder : m_folders) {
        auto found = folder.files.constFind(key);
        if (found == folder.files.constEnd() && !hasTextures) {
            found = folder.files.constFind(TexturesFolder + key);
        }
        if (found != folder.files.constEnd()) {
            result.state = Resolution::State::Found;
            result.file = found.value();
            return result;
        }
    }
    // The reason tells apart no folders, a disk search that failed, and an index miss.
    if (m_folders.empty()) {
        result.reason = QCoreApplication::translate("assets", "no data folder is set");
    } else if (m_lookingUp) {
        result.reason = QCoreApplication::translate("assets", "in none of the data folders");
    } else {
        result.reason = QCoreApplication::translate("assets", "not in the data folders");
    }
    return result;
}

QStringList AssetIndex::filesNamed(const QString &fileName) const
{
    // Keyed by bare file name across all folders, so one name can return files from several
    // folders.
    QStringList files = m_byName.values(folded(fileName));
    // QMultiHash gives the last inserted first; folders were inserted in order.
    std::reverse(files.begin(), files.end());
    return files;
}

QStringList AssetIndex::imageFiles() const
{
    QStringList files;
    for (const Folder &folder : m_folders) {
        for (auto it = folder.files.constBegin(); it != folder.files.constEnd(); ++it) {
            if (isImageFileName(it.key())) {
                files.append(it.value());
            }
        }
    }
    files.sort();
    return files;
}

QString AssetIndex::texturePathFor(const QString &file, const QStringList &otherPaths) const
{
    // Works opposite to resolve: the file's path is taken relative to the first folder containing
    // it, and a file outside every folder gives empty.
    const QString clean = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QString relative;
    for (const Folder &folder : m_folders) {
        const QString prefix = folder.path + QLatin1Char('/');
        if (clean.startsWith(prefix)) {
            relative = clean.mid(prefix.size());
            break;
        }
    }
    if (relative.isEmpty()) {
        return QString();
    }
    int backslashes = 0;
    int slashes = 0;
    // An empty list counts as naming textures, so the "textures/" prefix is then kept.
    bool othersNameTextures = otherPaths.isEmpty();
    for (const QString &other : otherPaths) {
        backslashes += other.contains(QLatin1Char('\\')) ? 1 : 0;
        slashes += other.contains(QLatin1Char('/')) ? 1 : 0;
        QString key;
        if (normalizeTexturePath(other, &key) == PathProblem::None &&
            key.startsWith(TexturesFolder)) {
            othersNameTextures = true;
        }
    }
    if (!othersNameTextures && folded(relative).startsWith(TexturesFolder)) {
        relative = relative.mid(TexturesFolder.size());
    }
    // The style follows the document's other paths. With {"Textures\a.png", "b.png"} there is 1
    // backslash and 0 slashes, so data/Textures/x/y.png becomes "Textures\x\y.png". A tie keeps
    // '/'.
    if (backslashes > slashes) {
        relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    return relative;
}

} // namespace assets
