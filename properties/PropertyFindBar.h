// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PropertyRowSearch.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QtTreePropertyBrowser;

// A find bar for a property tree, as in a browser: typing finds the rows whose label,
// value or hint holds the text; Enter and the arrows step to the next hit, Shift+Enter
// to the previous one, wrapping; Escape closes the bar and leaves the hit current.
class PropertyFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit PropertyFindBar(QWidget *parent = nullptr);
    ~PropertyFindBar() override;

    void setBrowser(QtTreePropertyBrowser *browser);
    // Shows the bar with its text selected and the keyboard in it.
    void activate();
    void findNext();
    void findPrevious();
    void closeBar();

    QLineEdit *lineEdit() const { return m_edit; }
    QString statusText() const;
    qsizetype hitCount() const { return m_search.hitCount(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void search();
    // Makes sure the hits belong to the current rows and text; false if there are none.
    bool refreshHits();
    void goTo(qsizetype hit);
    void showStatus();

    QLineEdit *m_edit;
    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_status;
    QToolButton *m_close;
    QPointer<QtTreePropertyBrowser> m_browser;
    QList<QMetaObject::Connection> m_browserConnections;
    PropertyRowSearch m_search;
    QString m_searchedText;
    bool m_stale = true;
    // Rows changed since the last search, each taken again one by one.
    qsizetype m_changedRows = 0;
    qsizetype m_current = -1;
};
