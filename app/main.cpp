// SPDX-License-Identifier: GPL-3.0-or-later
#include "Glazewright.h"
#include "MessageBoxes.h"
#include "mainwindow.h"

#include "ProgramVersion.h"

#include <QIcon>

#include <cstdio>
#include <cstring>

#include <memory>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("glazewright %s\n%s", ProgramVersion, ProgramLicenceText);
        return 0;
    }
    Glazewright application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.fennwick.glazewright"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.fennwick.glazewright")));

    int exitCode = 0;
    {
        MainWindow window;
        const bool writeLog = isLogSwitchOn(argc, argv);
        installReportHandlers(argc > 0 ? argv[0] : "", writeLog);
        window.show();
        const QString startFile = startupFilePath(argc, argv);
        // Unsaved work left by a crash comes first: opening the file asked for would
        // replace it.
        if (!window.offerRecovery(startFile.isEmpty()) && !startFile.isEmpty()) {
            window.openPath(startFile);
        }
        exitCode = application.exec();
    }
    return exitCode;
}
