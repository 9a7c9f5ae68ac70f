// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>

class QTranslator;

// The application object. Its language state is process-wide: two German catalogues
// loaded once, and the pair that setLanguage installed last.
class Glazewright : public QApplication
{
    Q_OBJECT

public:
    Glazewright(int &argc, char **argv);
    ~Glazewright() override;

    // The toolkit's catalogue setLanguage installs for German; tests look at it.
    static QTranslator *qtCatalogue();

public slots:
    static void setLanguage(const QString &locale);
};

// The log switch: on exactly when the first argument is "log", byte for byte.
bool isLogSwitchOn(int argc, const char *const *argv);

// The material named on the command line (`glazewright [log] [FILE]`) as an absolute path,
// or an empty text when there is none.
QString startupFilePath(int argc, const char *const *argv);
