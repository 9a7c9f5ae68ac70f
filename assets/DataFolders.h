// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace assets {

// The folders the game's files are looked up in: the game's own folder and any number of
// extra folders (a mod's working folder), kept in the editor's settings.
struct DataFolders
{
    // The game's installation folder (the shared store's KelmoraDir unless chosen here).
    QString gameFolder;
    // Further folders, in the order they are searched.
    QStringList extraFolders;
    // Where the user's own templates are kept; empty for defaultTemplateFolder().
    QString templateFolder;

    // From the editor's settings (`program`), with the game folder from the shared store
    // (`shared`, the installer's KelmoraDir) when the editor has none of its own.
    static DataFolders load(const QSettings &program, const QSettings &shared);
    // The editor's own settings stores, as the window opens them.
    static DataFolders loadEditorSettings();
    void save(QSettings &program) const;

    // The folders a path is resolved against, in order: the extra folders as listed, then
    // the game's data folder. A mod's files shadow the game's, as in the game.
    QStringList searchFolders() const;
    // Where the game keeps its data: "data/common" below the game folder when there is
    // one, else the game folder itself; empty without a game folder.
    QString gameDataFolder() const;
    // The game's materials folder ("data/common/materials"), the place file dialogs start
    // in when nothing else applies; empty when it does not exist.
    QString materialsFolder() const;

    // templateFolder, or the default when none is chosen.
    QString userTemplateFolder() const;
    // "templates" in the editor's data folder (QStandardPaths::AppDataLocation of the
    // window, also when the command-line tool asks).
    static QString defaultTemplateFolder();

    bool operator==(const DataFolders &) const = default;
};

} // namespace assets
