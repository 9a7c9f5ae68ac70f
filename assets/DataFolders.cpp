// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace assets {

namespace {

const QString GameFolderKey = QStringLiteral("dataFolders/gameFolder");
const QString ExtraFoldersKey = QStringLiteral("dataFolders/extraFolders");

// The installer writes Windows paths; a folder is compared and joined in Qt's form.
QString cleanFolder(const QString &folder)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    QString slashed = trimmed;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(slashed);
}

} // namespace

DataFolders DataFolders::load(const QSettings &program, const QSettings &shared)
{
    DataFolders folders;
    if (program.contains(GameFolderKey)) {
        folders.gameFolder = cleanFolder(program.value(GameFolderKey).toString());
    } else {
        folders.gameFolder = cleanFolder(shared.value(QStringLiteral("KelmoraDir")).toString());
    }
    for (const QString &folder : program.value(ExtraFoldersKey).toStringList()) {
        const QString clean = cleanFolder(folder);
        if (!clean.isEmpty() && !folders.extraFolders.contains(clean)) {
            folders.extraFolders.append(clean);
        }
    }
    return folders;
}

DataFolders DataFolders::loadEditorSettings()
{
    const QSettings program(QStringLiteral("Fennwick"), QStringLiteral("Glazewright Varor"));
    const QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));
    return load(program, shared);
}

void DataFolders::save(QSettings &program) const
{
    program.setValue(GameFolderKey, gameFolder);
    program.setValue(ExtraFoldersKey, extraFolders);
}

QString DataFolders::gameDataFolder() const
{
    if (gameFolder.isEmpty()) {
        return QString();
    }
    const QString common = gameFolder + QStringLiteral("/data/common");
    return QFileInfo(common).isDir() ? common : gameFolder;
}

QString DataFolders::materialsFolder() const
{
    if (gameFolder.isEmpty()) {
        return QString();
    }
    const QString materials = gameFolder + QStringLiteral("/data/common/materials");
    return QFileInfo(materials).isDir() ? materials : QString();
}

QStringList DataFolders::searchFolders() const
{
    QStringList folders = extraFolders;
    const QString game = gameDataFolder();
    if (!game.isEmpty() && !folders.contains(game)) {
        folders.append(game);
    }
    return folders;
}

} // namespace assets
