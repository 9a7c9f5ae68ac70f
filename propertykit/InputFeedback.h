// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

// How a row editor says that what it holds cannot be stored: a red frame, the reason as a
// tool tip shown at once and as status-bar text. The row keeps its value meanwhile.
class InputFeedback
{
    Q_DECLARE_TR_FUNCTIONS(InputFeedback)

public:
    // The editor's dynamic property that is true while its input is refused.
    static constexpr const char *RefusedProperty = "inputRefused";
    // True while the status bar shows the editor's last reason.
    static constexpr const char *StatusProperty = "inputRefusedStatus";

    static void refuse(QWidget *editor, const QString &reason);
    // Takes the frame and tool tip away again; with clearStatus, the status-bar text too.
    // Editors clear the status only when the user has typed something acceptable: when a
    // refused text is replaced by the row's value, the status bar still says why.
    static void accept(QWidget *editor, bool clearStatus = true);
    static bool isRefused(const QWidget *editor);

    // "0 to 255": the values a number row takes.
    static QString rangeText(const QString &minimum, const QString &maximum);
    static QString numberText(double value);
    static QString latin1Text();
    // A text that is no number at all: said first, with the range after it.
    static QString notANumberText(const QString &range);
    // A text that is no number, where any number a float holds is taken: the range adds
    // nothing but noise.
    static QString notANumberText();
};
