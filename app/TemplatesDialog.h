// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TemplateStore;

// Edit > Templates...: the user's templates, to rename and delete. A template file that
// cannot be read is listed with its reason, so it can be deleted too.
class TemplatesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TemplatesDialog(TemplateStore &store, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // What Rename... and Delete do once asked; false with the reason shown below the list.
    bool renameTemplate(const QString &from, const QString &to);
    bool removeTemplate(const QString &name);
    QString problemText() const;

private:
    void reload(const QString &current = QString());
    QString currentName() const;
    void askRename();
    void askRemove();
    void updateButtons();

    TemplateStore &m_store;
    QListWidget *m_list;
    QLabel *m_problem;
    QPushButton *m_rename;
    QPushButton *m_remove;
};
