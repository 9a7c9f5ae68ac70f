// SPDX-License-Identifier: GPL-3.0-or-later
// Runs glazewright-cli as a user would, for the command-line tests.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A run that hangs or crashes gives exit code -1.
inline Run run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(GLAZEWRIGHT_CLI), arguments);
    Run result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
