// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"

#include <QString>

#include <exception>
#include <string>

// Exit codes and error lines shared by the commands.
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
// The one way a command names a file it cannot read or write, and why: "PATH: MESSAGE"
// and a line end, for a batch's result (BatchRunner.h). A message given as bytes goes out as
// they are.
std::string fileError(const FilePath &path, const std::string &message);
std::string fileError(const FilePath &path, const QString &message);
// The same line on standard error; returns Unreadable.
int unreadable(const FilePath &path, const std::string &message);
int unreadable(const FilePath &path, const QString &message);

} // namespace commands
