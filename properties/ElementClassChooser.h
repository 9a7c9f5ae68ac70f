// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

// A searchable list of every colour-source and texture-coordinate-source class, shown as a
// small popup where it is asked for (the graph opens it at the pointer). Typing filters the
// list; Enter or a double click picks the class, Escape picks none.
class ElementClassChooser : public QDialog
{
    Q_OBJECT

public:
    explicit ElementClassChooser(QWidget *parent = nullptr);

    // Every class a new element may be of, sorted.
    static QStringList elementClasses();
    // Shows the list at `globalPosition` and waits; the class chosen, or empty.
    static QString choose(QWidget *parent, const QPoint &globalPosition);

    QString chosenClass() const;
    QLineEdit *filterEdit() const { return m_filter; }
    QListWidget *classList() const { return m_list; }

private:
    void filter(const QString &text);

    QLineEdit *m_filter;
    QListWidget *m_list;
};
