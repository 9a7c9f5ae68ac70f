// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared pieces of the application tests: settings in a temporary place, dialogs that
// answer from a script, and message boxes that are recorded instead of shown.

#include "Glazewright.h"
#include "MainWindowDialogs.h"
#include "MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// What a message box looked like when it was asked to run, so a test can check a box's title,
// text, icon and buttons without it ever being shown.
struct RecordedBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Only whether the box had a parent widget; the parent itself is not kept.
    bool hasParent = false;
    // NoButton both when no default is set and when the default is a custom button that
    // standardButton() cannot map to a standard one.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

inline RecordedBox recordBox(const QMessageBox &box)
{
    return {box.windowTitle(),
            box.text(),
            box.icon(),
            box.standardButtons(),
            box.parentWidget() != nullptr,
            box.defaultButton() != nullptr ? box.standardButton(box.defaultButton())
                                           : QMessageBox::NoButton};
}

// The caption, starting folder and filter that a file dialog was opened with.
struct RecordedFileDialog
{
    QString caption;
    QString start;
    QString filter;
};

// Answers the window's dialogs from queues and records what was asked.
class ScriptedDialogs : public MainWindowDialogs
{
public:
    // Shared between the test and the dialogs object the window owns: the test queues answers
    // before it triggers an action and reads the records afterwards. Each answer list is used
    // front first, and each answer only once.
    struct Script
    {
        QStringList openAnswers;
        QStringList saveAnswers;
        QStringList itemAnswers;
        std::vector<int> boxAnswers;
        std::vector<RecordedFileDialog> openDialogs;
        std::vector<RecordedFileDialog> saveDialogs;
        std::vector<RecordedBox> boxes;
    };

    explicit ScriptedDialogs(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    QString openFileName(QWidget *, const QString &caption, const QString &start,
                         const QString &filter) override
    {
        // The dialog is recorded before it is answered, so it shows up even when no answer was
        // queued.
        m_script->openDialogs.push_back({caption, start, filter});
        // An empty queue gives a null string, which is what a cancelled Qt file dialog returns.
        return m_script->openAnswers.isEmpty() ? QString() : m_script->openAnswers.takeFirst();
    }
    // Unlike the file dialogs, item choices are not recorded; only their answer queue is used.
    QString chooseItem(QWidget *, const QString &, const QString &,
                       const QStringList &) override
    {
        return m_script->itemAnswers.isEmpty() ? QString() : m_script->itemAnswers.takeFirst();
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &start,
                         const QString &filter) override
    {
        m_script->saveDialogs.push_back({caption, start, filter});
        return m_script->saveAnswers.isEmpty() ? QString() : m_script->saveAnswers.takeFirst();
    }
    // Every box is recorded first, whether or not an answer is waiting for it.
    int execMessageBox(QMessageBox &box) override
    {
        m_script->boxes.push_back(recordBox(box));
        if (m_script->boxAnswers.empty()) {
            // With no answer left, the box counts as cancelled.
            return QMessageBox::Cancel;
        }
        const int answer = m_script->boxAnswers.front();
        // Removing the front keeps the answers in the order the test queued them.
        m_script->boxAnswers.erase(m_script->boxAnswers.begin());
        return answer;
    }

private:
    std::shared_ptr<Script> m_script;
};

// Every box of the message-box handler lands here instead of on screen.
inline std::vector<RecordedBox> &handlerBoxes()
{
    // One list for the whole process; nothing here empties it, so a test sees the boxes of earlier
    // tests unless it clears the list itself.
    static std::vector<RecordedBox> boxes;
    return boxes;
}

inline void recordHandlerBoxes()
{
    // The runner records the box and returns without executing it, so nothing waits for a click.
    setMessageBoxRunner([](QMessageBox &box) { handlerBoxes().push_back(recordBox(box)); });
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file and an empty one both give an empty array.
        return {};
    }
    return file.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly truncates an existing file; the result is true only when the file opened and every
    // byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline void clearAllSettings()
{
    // The folder undo journal and the recovery files of an earlier test; only ever a
    // test's own data folder.
    if (QStandardPaths::isTestModeEnabled()) {
        // In test mode this location lies under the temporary HOME that GLAZEWRIGHT_APP_TEST_MAIN
        // sets.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(data + QStringLiteral("/folder-undo")).removeRecursively();
        QDir(data + QStringLiteral("/recovery")).removeRecursively();
    }
    // The default store, named by the organization and application names that main sets, and then
    // the organization's separate "general" store; both live under the temporary paths that main
    // configured.
    QSettings().clear();
    QSettings(QStringLiteral("Fennwick"), QStringLiteral("general")).clear();
}

// A main() that keeps every settings store inside a temporary directory and runs the
// tests under the real application object (so the catalogues are loaded as at start).
#define GLAZEWRIGHT_APP_TEST_MAIN(TestObject)                                                      \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTemporaryDir settingsDir;                                                                 \
        if (!settingsDir.isValid()) {                                                              \
            return 1;                                                                              \
        }                                                                                          \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsDir.path()));                         \
        /* the editor's data folder (in test mode under the home folder) too */                     \
        qputenv("HOME", QFile::encodeName(settingsDir.path()));                                    \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {                      \
            QSettings::setPath(format, QSettings::UserScope, settingsDir.filePath("user"));        \
            QSettings::setPath(format, QSettings::SystemScope, settingsDir.filePath("system"));    \
        }                                                                                          \
        Glazewright application(argc, argv);                                                       \
        QCoreApplication::setOrganizationName(QStringLiteral("Fennwick"));                         \
        QCoreApplication::setApplicationName(QStringLiteral("Glazewright Varor"));                 \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
