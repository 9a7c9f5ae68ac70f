// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

// Quick open (Ctrl+P): type part of a name, pick from the ranked list, Enter opens it.
class QuickOpenDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QuickOpenDialog(QWidget *parent = nullptr);

    // The materials to choose from and the folders they are shown relative to.
    void setMaterials(const QStringList &paths, const QStringList &folders);
    QString chosenPath() const;

    QLineEdit *nameField() const { return m_name; }
    QListWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void rank(const QString &typed);

    QLineEdit *m_name;
    QListWidget *m_list;
    QStringList m_paths;
    QStringList m_folders;
};
