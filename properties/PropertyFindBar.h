// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PropertyRowSearch.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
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
    // True while the rows of a big tree are still being read or searched, in slices with
    // the event loop running; the search and its step follow when they are.
    bool isGathering() const;
    // How long one slice of that reading or searching may run, in ms (25 unless set).
    void setGatherSliceTime(qint64 milliseconds) { m_gatherSliceTime = milliseconds; }

signals:
    // The rows are read and the text typed meanwhile has been searched.
    void gathered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Where a search goes once its hits are found: to the first hit at or after the current
    // row (as typing does), or to the next or previous one.
    enum class Step { AtOrAfter, Next, Previous };

    void retranslate();
    void search();
    // Searches for the text now typed in the rows as they are now, in slices, then steps.
    void searchAndStep(Step step);
    // Searches for one slice; true (and the step taken) once the search is done.
    bool searchSlice();
    // The timer's slice: reading rows, then searching them.
    void nextSlice();
    bool hitsAreCurrent() const;
    void step(Step step);
    void goTo(qsizetype hit);
    void showStatus();
    // Reads rows for one slice; false (and the next slice asked for) while some are left.
    bool gatherSlice();
    // Listens to the managers of the rows read so far, for changes of rows not made.
    void followManagers();

    QLineEdit *m_edit;
    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_status;
    QToolButton *m_close;
    QPointer<QtTreePropertyBrowser> m_browser;
    QList<QMetaObject::Connection> m_browserConnections;
    QList<QPointer<QtAbstractPropertyManager>> m_followedManagers;
    QList<QMetaObject::Connection> m_managerConnections;
    PropertyRowSearch m_search;
    QString m_searchedText;
    bool m_stale = true;
    // Rows changed since the last search, each taken again one by one.
    qsizetype m_changedRows = 0;
    qsizetype m_current = -1;
    Step m_step = Step::AtOrAfter;
    QTimer *m_gatherTimer;
    qint64 m_gatherSliceTime = 25;
};
