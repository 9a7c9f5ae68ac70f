// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandErrors.h"

#include "vxReport.h"

#include <cstdio>

namespace commands {

void writeError(const QString &text)
{
    // The whole line, including its line end, goes out in one write in the locale's encoding.
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

QString lastErrorText(const std::exception &exception)
{
    // The report's message is preferred, and whichever text is used is decoded as Latin-1.
    const std::string &message = vxLastErrorMessage();
    return QString::fromLatin1(message.empty() ? exception.what() : message);
}

std::string fileError(const FilePath &path, const std::string &message)
{
    // The path is in the locale's encoding; a std::string message is copied as it is.
    return path.text().toLocal8Bit().toStdString() + ": " + message + "\n";
}

std::string fileError(const FilePath &path, const QString &message)
{
    return fileError(path, message.toLocal8Bit().toStdString());
}

int unreadable(const FilePath &path, const std::string &message)
{
    // The same "PATH: MESSAGE" line as fileError(); always returns 2.
    const std::string line = fileError(path, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    return Unreadable;
}

int unreadable(const FilePath &path, const QString &message)
{
    return unreadable(path, message.toLocal8Bit().toStdString());
}

} // namespace commands
