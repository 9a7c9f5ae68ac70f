// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace assets {

namespace {

// Keys in the editor's own store. load() checks the game folder's key only for presence, so a
// saved empty value still overrides the shared store.
const QString GameFolderKey = QStringLiteral("dataFolders/gameFolder");
const QString ExtraFoldersKey = QStringLiteral("dataFolders/extraFolders");
const QString TemplateFolderKey = QStringLiteral("dataFolders/templateFolder");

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
    // Presence, not value, decides here. Once save() has run, the key exists and the shared
    // store's folder is no longer read, even when the saved game folder is empty.
    if (program.contains(GameFolderKey)) {
        folders.gameFolder = cleanFolder(program.value(GameFolderKey).toString());
    } else {
        folders.gameFolder = cleanFolder(shared.value(QStringLiteral("KelmoraDir")).toString());
    }
    // Each extra folder is cleaned before the duplicate check, so "D:\mod" and "D:/mod/" count
    // once. Blanks are dropped, and the listed order, which is the search order, is kept.
    for (const QString &folder : program.value(ExtraFoldersKey).toStringList()) {
        const QString clean = cleanFolder(folder);
        if (!clean.isEmpty() && !folders.extraFolders.contains(clean)) {
            folders.extraFolders.append(clean);
        }
    }
    folders.templateFolder = cleanFolder(program.value(TemplateFolderKey).toString());
    return folders;
}

DataFolders DataFolders::loadEditorSettings()
{
    // Both stores are opened by fixed names rather than the running program's own, so every caller
    // reads the same settings.
    const QSettings program(QStringLiteral("Fennwick"), QStringLiteral("Glazewright Varor"));
    const QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));
    return load(program, shared);
}

void DataFolders::save(QSettings &program) const
{
    program.setValue(GameFolderKey, gameFolder);
    program.setValue(ExtraFoldersKey, extraFolders);
    const QString chosen = cleanFolder(templateFolder);
    // The default is stored as the absence of the key, so userTemplateFolder() keeps following
    // defaultTemplateFolder() wherever that resolves on this machine.
    if (chosen.isEmpty() || chosen == defaultTemplateFolder()) {
        program.remove(TemplateFolderKey);
    } else {
        program.setValue(TemplateFolderKey, chosen);
    }
}

QString DataFolders::userTemplateFolder() const
{
    const QString chosen = cleanFolder(templateFolder);
    return chosen.isEmpty() ? defaultTemplateFolder() : chosen;
}

QString DataFolders::defaultTemplateFolder()
{
    // The command-line tool has a name of its own; the folder is the window's, so both find
    // the same templates. The names are put back at once.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor"));
    // The location is derived from the names set on the two lines above, which is why they are
    // swapped in around this one call.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    return QDir::cleanPath(data + QStringLiteral("/templates"));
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
    // The game's data folder goes last so that extra folders shadow it. When it is already listed
    // as an extra folder, it keeps that earlier place and is not added twice.
    if (!game.isEmpty() && !folders.contains(game)) {
        folders.append(game);
    }
    return folders;
}

} // namespace assets
