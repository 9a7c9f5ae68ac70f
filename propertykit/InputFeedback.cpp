// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputFeedback.h"

#include <QStatusTipEvent>
#include <QToolTip>
#include <QWidget>

#include <cmath>

namespace {

void showStatus(QWidget *editor, const QString &text)
{
    // Travels up to the main window, which shows it in its status bar.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(editor, &tip);
}

} // namespace

void InputFeedback::refuse(QWidget *editor, const QString &reason)
{
    if (isRefused(editor) && editor->toolTip() == reason) {
        return;
    }
    editor->setProperty(RefusedProperty, true);
    // By class name, so that the line edit inside a spin box gets no second frame.
    editor->setStyleSheet(QStringLiteral("%1 { border: 2px solid #d00000; }")
                              .arg(QString::fromLatin1(editor->metaObject()->className())));
    editor->setToolTip(reason);
    if (editor->isVisible()) {
        QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), reason, editor);
    }
    showStatus(editor, reason);
    editor->setProperty(StatusProperty, true);
}

void InputFeedback::accept(QWidget *editor, bool clearStatus)
{
    if (isRefused(editor)) {
        editor->setProperty(RefusedProperty, false);
        editor->setStyleSheet(QString());
        editor->setToolTip(QString());
        QToolTip::hideText();
    }
    if (clearStatus && editor->property(StatusProperty).toBool()) {
        editor->setProperty(StatusProperty, false);
        showStatus(editor, QString());
    }
}

bool InputFeedback::isRefused(const QWidget *editor)
{
    return editor->property(RefusedProperty).toBool();
}

QString InputFeedback::rangeText(const QString &minimum, const QString &maximum)
{
    return tr("%1 to %2").arg(minimum, maximum);
}

QString InputFeedback::numberText(double value)
{
    // Whole numbers as they are typed; others, and the far ends of a float, in short.
    if (std::trunc(value) == value && std::abs(value) < 1e15) {
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'g', 9);
}

QString InputFeedback::notANumberText(const QString &range)
{
    return tr("Not a number; a number from %1").arg(range);
}

QString InputFeedback::notANumberText()
{
    return tr("Not a number");
}

QString InputFeedback::latin1Text()
{
    return tr("Only Latin-1 characters can be stored here");
}
