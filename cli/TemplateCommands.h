// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"

#include <QString>

// The template commands of glazewright-cli: template add, list and remove over the user's
// template folder (`folder`), and new from a user's material template or a shader kind.
namespace commands {

// The template folder the window uses: the one chosen in its settings, else the default.
QString editorTemplateFolder();

// Saves FILE (or its element ELEMENT-PATH, "Data/ShaderElements[0]") as template `name`.
int templateAdd(const QString &folder, const QString &name, const FilePath &file,
                const QString &elementPath, bool replace);
// "NAME<TAB>material|element<TAB>CLASS<TAB>user|generic", one a line; an unreadable template
// file as "glazewright-cli: template NAME: unreadable: REASON" on standard error.
int templateList(const QString &folder);
int templateRemove(const QString &folder, const QString &name);
// A new material from the user's material template `name`, else from the shader kind.
int newFromTemplate(const QString &folder, const QString &name, const FilePath &outPath);

} // namespace commands
