// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

MainWindowDialogs::~MainWindowDialogs() = default;

// Returns the file chosen in Qt's modal open dialog, or an empty text when the user cancels, which
// callers must take as no file.
QString MainWindowDialogs::openFileName(QWidget *parent, const QString &caption,
                                        const QString &start, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString MainWindowDialogs::saveFileName(QWidget *parent, const QString &caption,
                                        const QString &start, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

// Runs the box modally and returns what exec gives: the standard button pressed, when the box uses
// standard buttons.
int MainWindowDialogs::execMessageBox(QMessageBox &box)
{
    return box.exec();
}

QString MainWindowDialogs::chooseItem(QWidget *parent, const QString &caption,
                                      const QString &label, const QStringList &items)
{
    bool ok = false;
    // The list starts at its first item and cannot be edited, so only one of `items` comes back; a
    // cancel gives an empty text instead.
    const QString item = QInputDialog::getItem(parent, caption, label, items, 0, false, &ok);
    return ok ? item : QString();
}
