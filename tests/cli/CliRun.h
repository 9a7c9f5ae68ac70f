// SPDX-License-Identifier: GPL-3.0-or-later
// Runs glazewright-cli as a user would, for the command-line tests.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <utility>

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waits for a started process and collects what it wrote; exit code -1 when it hung or
// crashed.
inline Run finishRun(QProcess &process)
{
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

// The tool with `variables` added to the environment (name, value); times are printed in
// UTC, so that they read the same on every machine.
inline Run run(const QStringList &arguments,
               const QList<std::pair<QString, QString>> &variables = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    for (const auto &[name, value] : variables) {
        environment.insert(name, value);
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GLAZEWRIGHT_CLI), arguments);
    return finishRun(process);
}
