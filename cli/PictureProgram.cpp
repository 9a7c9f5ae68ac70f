// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureProgram.h"

#include "CliCommand.h"
#include "CommandErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

bool isPictureCommand(int argc, char **argv)
{
    if (argc < 2) {
        return false;
    }
    // Looks up the command named by argv[1] in the table of commands; true only for a registered
    // command marked ownProgram, so an unknown name or an option falls through to the ordinary
    // command line.
    const commands::CliCommand *command = commands::findCliCommand(QString::fromLocal8Bit(argv[1]));
    return command != nullptr && command->ownProgram;
}

int runPictureProgram(int argc, char **argv)
{
    QString program;
    {
        // Only to learn where this program lies; a copy of the count, as the application
        // object may take arguments out.
        int count = argc;
        // The enclosing block ends the application object's life before execv replaces the
        // process.
        const QCoreApplication application(count, argv);
        const QDir here(QCoreApplication::applicationDirPath());
        // Beside this program first, then the place given by GLAZEWRIGHT_PICTURES_FROM_BIN
        // relative to it; the first executable candidate wins and the rest are not tried.
        for (const QString &candidate :
             {here.filePath(QStringLiteral("glazewright-cli-pictures")),
              here.filePath(QStringLiteral(GLAZEWRIGHT_PICTURES_FROM_BIN
                                           "/glazewright-cli-pictures"))}) {
            if (QFileInfo(candidate).isExecutable()) {
                program = QDir::cleanPath(candidate);
                break;
            }
        }
    }
    if (program.isEmpty()) {
        commands::writeError(QStringLiteral("glazewright-cli: %1: glazewright-cli-pictures, which "
                                            "draws, is not installed beside glazewright-cli")
                                 .arg(QString::fromLocal8Bit(argv[1])));
        return commands::Unreadable;
    }
    // The unchanged argv is passed on, argv[0] included, so the other program parses exactly the
    // same arguments.
    const QByteArray path = QFile::encodeName(program);
    ::execv(path.constData(), argv);
    // Reached only when execv fails, so errno still holds its reason.
    commands::writeError(QStringLiteral("glazewright-cli: %1: cannot start %2: %3")
                             .arg(QString::fromLocal8Bit(argv[1]), program,
                                  QString::fromLocal8Bit(std::strerror(errno))));
    return commands::Unreadable;
}
