// SPDX-License-Identifier: GPL-3.0-or-later
#include "Glazewright.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<QTranslator> qtTranslator;
std::unique_ptr<QTranslator> programTranslator;
QTranslator *installedQtTranslator = nullptr;
QTranslator *installedProgramTranslator = nullptr;

} // namespace

Glazewright::Glazewright(int &argc, char **argv) : QApplication(argc, argv)
{
#ifdef __GLIBC__
    // Small blocks go back to the heap as they are freed, not all at the next big free:
    // after Collapse all let go of millions, that one free held the window for 80 ms.
    mallopt(M_MXFAST, 0);
#endif
    // Catalogues from an earlier application object were installed into that one only.
    installedQtTranslator = nullptr;
    installedProgramTranslator = nullptr;

    qtTranslator = std::make_unique<QTranslator>();
    // A copy beside the working directory wins; otherwise Qt's own installation, so the
    // toolkit's dialogs speak German on an ordinary system too.
    if (!qtTranslator->load(QStringLiteral("qt_de"))) {
        (void)qtTranslator->load(QStringLiteral("qt_de"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }

    programTranslator = std::make_unique<QTranslator>();
    (void)programTranslator->load(QStringLiteral(":/translations/Glazewright_de"));
}

Glazewright::~Glazewright() = default;

QTranslator *Glazewright::qtCatalogue()
{
    return qtTranslator.get();
}

void Glazewright::setLanguage(const QString &locale)
{
    QTranslator *newQt = nullptr;
    QTranslator *newProgram = nullptr;
    if (locale == QLatin1String("de") && qtTranslator && programTranslator) {
        newQt = qtTranslator.get();
        newProgram = programTranslator.get();
        installTranslator(newQt);
        installTranslator(newProgram);
    }
    if (installedQtTranslator && installedProgramTranslator && installedQtTranslator != newQt &&
        installedProgramTranslator != newProgram) {
        removeTranslator(installedQtTranslator);
        removeTranslator(installedProgramTranslator);
    }
    installedQtTranslator = newQt;
    installedProgramTranslator = newProgram;
}

bool isLogSwitchOn(int argc, const char *const *argv)
{
    return argc >= 2 && argv[1] != nullptr && std::strcmp(argv[1], "log") == 0;
}

QString startupFilePath(int argc, const char *const *argv)
{
    const int index = isLogSwitchOn(argc, argv) ? 2 : 1;
    if (argc <= index || argv[index] == nullptr || argv[index][0] == '\0') {
        return {};
    }
    // Relative to where the program was started, and kept whole in the recent files.
    return QFileInfo(QFile::decodeName(argv[index])).absoluteFilePath();
}
