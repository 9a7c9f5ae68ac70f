// SPDX-License-Identifier: GPL-3.0-or-later
// glazewright-cli: reads, describes, checks and rewrites material files without a window.
#include "CliCommand.h"
#include "CommandErrors.h"
#include "PictureProgram.h"
#include "ProgramVersion.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("glazewright-cli %s\n%s", ProgramVersion, ProgramLicenceText);
        return commands::Success;
    }
    // Pictures need their own (GUI) application object and libraries no other command
    // loads: they are drawn by a program of their own.
    if (isPictureCommand(argc, argv)) {
        return runPictureProgram(argc, argv);
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glazewright-cli"));
    return commands::runCommandLine(std::vector<QByteArray>(argv, argv + argc),
                                    commands::Ending::LeaveForExit);
}
