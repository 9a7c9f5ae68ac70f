// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxes.h"

#include "Latin1Text.h"
#include "LogFile.h"
#include "vxReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace {

// Set at the end of the first installReportHandlers call, so every later call returns before
// registering the handler or starting the log a second time.
bool handlersInstalled = false;

MessageBoxRunner &runner()
{
    // A function-local static built on first use; it stays empty until setMessageBoxRunner stores
    // a runner, and while empty it tests false.
    static MessageBoxRunner current;
    return current;
}

QString fromBytes(const std::string &bytes)
{
    return reportText(bytes);
}

} // namespace

void installReportHandlers(const std::string &programPath, bool writeLog)
{
    if (handlersInstalled) {
        return;
    }
    // The handler receives each report of a level from 9 through 17 as its category and its text.
    vxReportHandler messageBox;
    messageBox.kind = CategoryAndText;
    messageBox.lowestLevel = 9;
    messageBox.highestLevel = 17;
    messageBox.categoryAndText = messageBoxHandler;
    vxAddReportHandler(messageBox);
    if (writeLog) {
        startLogFile(programPath);
    }
    handlersInstalled = true;
}

void messageBoxHandler(const std::string &category, const std::string &text)
{
    QString title;
    QMessageBox::Icon icon = QMessageBox::Critical;
    // The three known categories get a translated title and their own icon, with Error keeping
    // Critical. Any other category becomes the title as it is, also with the Critical icon.
    if (category == "Message") {
        title = QApplication::translate("QApplication", "Message");
        icon = QMessageBox::NoIcon;
    } else if (category == "Warning") {
        title = QApplication::translate("QApplication", "Warning");
        icon = QMessageBox::Warning;
    } else if (category == "Error") {
        title = QApplication::translate("QApplication", "Error");
    } else {
        title = fromBytes(category);
    }

    // <nobr> keeps even a long path on one line; a message of several lines (what went
    // wrong, then which file and why) keeps its lines.
    QStringList lines;
    // Each line is escaped before it is wrapped, so a < or & in the report shows as text under
    // RichText: "a<b\nc" becomes "<nobr>a&lt;b</nobr><br><nobr>c</nobr>".
    for (const QString &line : fromBytes(text).split(QLatin1Char('\n'))) {
        lines.append(QStringLiteral("<nobr>") + line.toHtmlEscaped() + QStringLiteral("</nobr>"));
    }
    QMessageBox box(icon, title, lines.join(QStringLiteral("<br>")), QMessageBox::Ok, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextFormat(Qt::RichText);
    box.setWindowModality(Qt::ApplicationModal);
    // A stored runner, such as a test recorder, takes the box in place of exec, so nothing waits
    // for a click.
    if (runner()) {
        runner()(box);
    } else {
        box.exec();
    }
}

void setMessageBoxRunner(MessageBoxRunner newRunner)
{
    // Storing an empty function makes runner() test false again, and messageBoxHandler goes back
    // to box.exec().
    runner() = std::move(newRunner);
}
