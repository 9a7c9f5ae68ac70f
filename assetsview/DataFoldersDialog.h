// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataFolders.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// Edit > Settings...: the game folder and the extra data folders, in the order they are
// searched.
class DataFoldersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DataFoldersDialog(const assets::DataFolders &folders, QWidget *parent = nullptr);

    assets::DataFolders folders() const;

    QLineEdit *gameFolderEdit() const { return m_gameFolder; }
    QListWidget *extraFolderList() const { return m_extraFolders; }
    QLineEdit *templateFolderEdit() const { return m_templateFolder; }
    // Adds a folder to the end of the list (what Add... does once a folder is chosen).
    void addExtraFolder(const QString &folder);

private:
    void chooseGameFolder();
    void chooseExtraFolder();
    void chooseTemplateFolder();
    void removeExtraFolder();
    void moveExtraFolder(int step);
    void updateButtons();

    QLineEdit *m_gameFolder;
    QListWidget *m_extraFolders;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
    QLineEdit *m_templateFolder;
};
