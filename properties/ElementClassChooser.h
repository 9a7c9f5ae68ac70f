// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

#include <utility>

class QLineEdit;
class QListWidget;

// A searchable list of every colour-source and texture-coordinate-source class, shown as a
// small popup where it is asked for (the graph opens it at the pointer). The user's own
// element templates come first (name and class), then one generic entry per class, marked
// so. Typing filters the list, names that are or start with the text first (the class, its
// short name such as "Sampler", a template's name); the arrow keys move through the list
// from the search field; Enter or a double click picks the entry, Escape picks none.
class ElementClassChooser : public QDialog
{
    Q_OBJECT

public:
    // The user's element templates as (name, class).
    using UserTemplates = QList<std::pair<QString, QString>>;
    explicit ElementClassChooser(QWidget *parent = nullptr, const UserTemplates &templates = {});

    struct Choice
    {
        QString className;
        // The user's template chosen; empty for a generic entry.
        QString templateName;
        bool isEmpty() const { return className.isEmpty(); }
    };
    static Choice chooseTemplate(QWidget *parent, const QPoint &globalPosition,
                                 const UserTemplates &templates);

    // Every class a new element may be of, sorted.
    static QStringList elementClasses();
    // Shows the list at `globalPosition` and waits; the class chosen, or empty.
    static QString choose(QWidget *parent, const QPoint &globalPosition);

    QString chosenClass() const;
    QString chosenTemplate() const;
    QLineEdit *filterEdit() const { return m_filter; }
    QListWidget *classList() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filter(const QString &text);

    QLineEdit *m_filter;
    QListWidget *m_list;
};
