// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

// Exit codes and error lines shared by the one-file commands (FileCommands.h).
namespace commands {

enum ExitCode {
    Success = 0,
    SomeDiffer = 1,
    Unreadable = 2,
    Usage = 64,
};

// One line on standard error.
void writeError(const QString &text);
// The message of the report that stopped the work, else the exception's own text.
QString lastErrorText(const std::exception &exception);
// "PATH: MESSAGE" on standard error; returns Unreadable.
int unreadable(const QString &path, const QString &message);

} // namespace commands
