#include "Glazewright.h"
#include "MessageBoxes.h"
#include "mainwindow.h"

#include <memory>

int main(int argc, char *argv[])
{
    Glazewright application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor"));

    int exitCode = 0;
    {
        MainWindow window;
        const bool writeLog = isLogSwitchOn(argc, argv);
        installReportHandlers(argc > 0 ? argv[0] : "", writeLog);
        window.show();
        exitCode = application.exec();
    }
    return exitCode;
}
