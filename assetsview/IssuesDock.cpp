// SPDX-License-Identifier: GPL-3.0-or-later
#include "IssuesDock.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column 0 holds, under this role, the entry's index in the issues vector given to showIssues;
// column 1 uses Qt::UserRole for the fix text, so the two values never meet.
constexpr int IssueRole = Qt::UserRole + 1;

// A severity outside the three cases gives an empty icon, and in severityText an empty label.
QIcon severityIcon(checks::Severity severity)
{
    QStyle *style = QApplication::style();
    switch (severity) {
    case checks::Severity::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case checks::Severity::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case checks::Severity::Info:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
    return QIcon();
}

QString severityText(checks::Severity severity)
{
    switch (severity) {
    case checks::Severity::Error:
        return IssuesDock::tr("Error");
    case checks::Severity::Warning:
        return IssuesDock::tr("Warning");
    case checks::Severity::Info:
        return IssuesDock::tr("Note");
    }
    return QString();
}

} // namespace

IssuesDock::IssuesDock(QWidget *parent)
    : QDockWidget(parent), m_list(new QTreeWidget(this)), m_fix(new QPushButton(this))
{
    setObjectName(QStringLiteral("issuesDock"));
    m_list->setObjectName(QStringLiteral("issueList"));
    m_fix->setObjectName(QStringLiteral("fixIssue"));
    m_list->setColumnCount(3);
    // The issues form a flat list, so the tree draws no expand decoration.
    m_list->setRootIsDecorated(false);
    // Equal row heights let the view skip measuring each row, which matters with very long lists.
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->header()->setStretchLastSection(true);
    // Fitting the columns looks at the rows in view and this many more: a big file's
    // tens of thousands of findings mostly repeat a few messages.
    m_list->header()->setResizeContentsPrecision(100);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *body = new QWidget(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_fix);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    setWidget(body);

    // Emits the stored index, which maps the row back to its entry in the issues vector.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        emit issueActivated(item->data(0, IssueRole).toInt());
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &IssuesDock::updateFixButton);
    connect(m_fix, &QPushButton::clicked, this, [this] {
        if (currentIssue() >= 0) {
            emit fixRequested(currentIssue());
        }
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QTreeWidgetItem *item = m_list->itemAt(at);
        // The menu only opens over a row, and only while the current entry has a fix; its one
        // action fixes the current entry and reuses the button's "Fix: ..." text.
        if (!item || !m_fix->isEnabled()) {
            return;
        }
        QMenu menu(this);
        menu.addAction(m_fix->text(), this, [this] { emit fixRequested(currentIssue()); });
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    // Sets the title and headers first; the fix button then starts out disabled with no current
    // entry.
    retranslate();
    updateFixButton();
}

void IssuesDock::showIssues(const std::vector<checks::Issue> &issues,
                            const std::function<void()> &pulse)
{
    // The current entry is remembered by index before clearing and restored at the same index, if
    // the new list is still that long.
    const int current = currentIssue();
    m_list->clear();
    m_hasFix.clear();
    // Items are gathered and added in a single call instead of one by one.
    QList<QTreeWidgetItem *> items;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const checks::Issue &issue = issues[i];
        auto *item = new QTreeWidgetItem;
        item->setIcon(0, severityIcon(issue.severity));
        item->setText(0, severityText(issue.severity));
        item->setText(1, issue.message);
        item->setText(2, QString::fromStdString(issue.rowPath));
        item->setToolTip(1, issue.message);
        item->setToolTip(2, QString::fromStdString(issue.rowPath));
        item->setData(0, IssueRole, int(i));
        items.append(item);
        // m_hasFix runs parallel to the items by index; updateFixButton reads it to enable Fix.
        m_hasFix.push_back(issue.fix.exists());
        if (issue.fix.exists()) {
            item->setData(1, Qt::UserRole, issue.fix.text());
        }
        // Pulses after every 2000 issues (i = 1999, 3999, ...): 5000 issues give two calls.
        if (pulse && i % 2000 == 1999) {
            pulse();
        }
    }
    m_list->addTopLevelItems(items);
    if (current >= 0 && current < m_list->topLevelItemCount()) {
        m_list->setCurrentItem(m_list->topLevelItem(current));
    }
    // The third column stretches to the end, so only the first two are fitted.
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    // Clearing the list already fired currentItemChanged while m_hasFix was empty, so the button
    // is set again from the finished list.
    updateFixButton();
}

int IssuesDock::currentIssue() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(0, IssueRole).toInt() : -1;
}

void IssuesDock::updateFixButton()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    const int issue = currentIssue();
    // The bounds check guards against an index beyond the last list shown.
    const bool fixable =
        issue >= 0 && std::size_t(issue) < m_hasFix.size() && m_hasFix[std::size_t(issue)];
    m_fix->setEnabled(fixable);
    // Here `item` is never null, because a fixable entry needs an index of 0 or more, which only
    // comes from a current item.
    m_fix->setText(fixable ? tr("Fix: %1").arg(item->data(1, Qt::UserRole).toString()) : tr("Fix"));
}

void IssuesDock::changeEvent(QEvent *event)
{
    // Re-runs the title, headers and button text in the new language before the base class handles
    // the event.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDockWidget::changeEvent(event);
}

void IssuesDock::retranslate()
{
    setWindowTitle(tr("Issues"));
    m_list->setHeaderLabels({tr("Severity"), tr("Problem"), tr("Row")});
    updateFixButton();
}
