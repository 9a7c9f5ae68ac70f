// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The materials below a few folders, for the materials panel and quick open.
namespace workspace {

// Every "*._xmat" below `folders`, as absolute paths in name order; folders behind symbolic
// links are not entered, so a link loop cannot make the walk endless.
QStringList materialsBelow(const QStringList &folders);

// The materials whose names hold `typed`, best first: a file name that starts with it, then
// one that holds it as a word start, then anywhere in the name, then anywhere in the path,
// then one whose name holds its letters in order; shorter names first within each, at most
// `limit`. Case does not count.
QStringList rankMaterials(const QString &typed, const QStringList &paths, int limit = 200);

} // namespace workspace
