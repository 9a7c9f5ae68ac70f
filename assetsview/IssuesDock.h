// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MaterialChecks.h"

#include <functional>

#include <QDockWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The problems of the open material, one line each: severity, message, row path. A
// double-click asks for the row and node; Fix applies the one certain fix of an entry.
class IssuesDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit IssuesDock(QWidget *parent = nullptr);

    // Shows `issues` (the list keeps the entry that was current, where it still exists).
    // `pulse` (if any) is called every few thousand issues, for a window serving its events.
    void showIssues(const std::vector<checks::Issue> &issues,
                    const std::function<void()> &pulse = nullptr);
    QTreeWidget *list() const { return m_list; }
    QPushButton *fixButton() const { return m_fix; }
    // The index of the current entry in the last list shown, or -1.
    int currentIssue() const;

signals:
    void issueActivated(int issue);
    void fixRequested(int issue);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void updateFixButton();

    QTreeWidget *m_list;
    QPushButton *m_fix;
    std::vector<bool> m_hasFix;
};
