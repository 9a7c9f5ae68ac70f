// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The exchange and batch commands of glazewright-cli. Each returns the exit code.
namespace commands {

struct BatchOptions
{
    int jobs = 0; // 0: one thread per core
    QString output;
    bool dryRun = false;
};

int check(const QStringList &targets, const BatchOptions &options);
int exportJson(const QStringList &arguments, const BatchOptions &options);
int importJson(const QString &inPath, const QString &outPath);
// Several JSON files or folders: each NAME.json (below a folder: each *._xmat.json)
// becomes NAME beside it.
int importJsonFiles(const QStringList &targets, const BatchOptions &options);
// With `display`, each value as the tree shows it rather than in its exchange form.
int get(const QString &file, const QStringList &paths, bool display = false);
int set(const QStringList &arguments, const BatchOptions &options);
int diff(const QString &a, const QString &b);

} // namespace commands
