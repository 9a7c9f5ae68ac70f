// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

// The modal dialogs the main window runs. Tests replace them, so that the file
// commands can be driven without anybody clicking a dialog.
class MainWindowDialogs
{
public:
    virtual ~MainWindowDialogs();

    // Return an empty text when the user cancels.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filter);
    // One of `items`, or an empty text when the user cancels.
    virtual QString chooseItem(QWidget *parent, const QString &caption, const QString &label,
                               const QStringList &items);
    // Runs a prepared box and returns the button the user chose.
    virtual int execMessageBox(QMessageBox &box);
};
