// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyFindBar.h"

#include "qttreepropertybrowser.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

// Each widget is parented to the bar, so Qt deletes it with the bar.
PropertyFindBar::PropertyFindBar(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_previous(new QToolButton(this)),
      m_next(new QToolButton(this)), m_status(new QLabel(this)), m_close(new QToolButton(this)),
      m_gatherTimer(new QTimer(this))
{
    // Single shot with no delay: the timer fires once the event loop is free again, so the window
    // gets a turn between slices. gatherSlice and searchSlice start it again while work is left.
    m_gatherTimer->setSingleShot(true);
    m_gatherTimer->setInterval(0);
    connect(m_gatherTimer, &QTimer::timeout, this, &PropertyFindBar::nextSlice);
    m_edit->setObjectName(QStringLiteral("findText"));
    m_previous->setObjectName(QStringLiteral("findPrevious"));
    m_next->setObjectName(QStringLiteral("findNext"));
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_close->setObjectName(QStringLiteral("findClose"));
    m_edit->setClearButtonEnabled(true);
    m_previous->setArrowType(Qt::UpArrow);
    m_next->setArrowType(Qt::DownArrow);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    // Buttons take no focus, so clicking one leaves the keyboard in the line edit, where the event
    // filter handles Enter and Escape.
    for (QToolButton *button : {m_previous, m_next, m_close}) {
        button->setFocusPolicy(Qt::NoFocus);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_status);
    layout->addWidget(m_close);

    // The filter sees Enter and Escape before the line edit does.
    m_edit->installEventFilter(this);
    // Each change of text searches anew and goes to the first hit at or after the current row.
    connect(m_edit, &QLineEdit::textChanged, this, &PropertyFindBar::search);
    connect(m_previous, &QToolButton::clicked, this, &PropertyFindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &PropertyFindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &PropertyFindBar::closeBar);
    retranslate();
    // The bar stays hidden until activate shows it.
    hide();
}

PropertyFindBar::~PropertyFindBar() = default;

void PropertyFindBar::setBrowser(QtTreePropertyBrowser *browser)
{
    // The old tree's and managers' connections go first, so no signal from a tree left behind
    // reaches the bar. The followed managers are forgotten too, so the new tree's managers are
    // followed as its rows are read.
    for (const QMetaObject::Connection &connection : std::as_const(m_browserConnections)) {
        disconnect(connection);
    }
    m_browserConnections.clear();
    for (const QMetaObject::Connection &connection : std::as_const(m_managerConnections)) {
        disconnect(connection);
    }
    m_managerConnections.clear();
    m_followedManagers.clear();
    m_browser = browser;
    // This drops all that was gathered from the old tree.
    m_search.setBrowser(browser);
    m_stale = true;
    m_current = -1;
    if (browser != nullptr) {
        // Any change of rows or values makes the gathered texts old.
        QAbstractItemModel *model = browser->treeView()->model();
        const auto stale = [this] {
            m_search.invalidate();
            m_stale = true;
        };
        // m_changedRows counts the rows changed since the last search, which resets it. For
        // example, two changes of 300 rows each: the second brings it to 600, past 512, so all
        // texts are dropped and gathered again on the next search.
        const auto changed = [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            // Each changed row is looked up among all; past a few hundred, gathering again
            // on the next search costs less.
            m_changedRows += bottomRight.row() - topLeft.row() + 1;
            if (m_changedRows > 512) {
                m_changedRows = 0;
                m_search.invalidate();
                m_stale = true;
                return;
            }
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                // Only these rows' texts are read again; the rest stay as gathered.
                m_search.rowChanged(m_browser->itemOf(topLeft.siblingAtRow(row)));
            }
            m_stale = true;
        };
        m_browserConnections = {
            connect(model, &QAbstractItemModel::dataChanged, this, changed),
            connect(model, &QAbstractItemModel::rowsInserted, this, stale),
            connect(model, &QAbstractItemModel::rowsRemoved, this, stale),
            connect(model, &QAbstractItemModel::modelReset, this, stale),
        };
    }
    // A visible bar searches the new tree at once, gathering its rows in slices.
    if (isVisible()) {
        search();
    }
}

void PropertyFindBar::activate()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
    // Opening the bar pays for gathering the texts once, so that keystrokes never do; a
    // big tree's are gathered in slices, and what is typed meanwhile is searched after.
    if (!gatherSlice()) {
        showStatus();
        return;
    }
    // Only a changed text or changed rows search again, so reopening the bar keeps its current
    // hit.
    if (!hitsAreCurrent()) {
        search();
    }
}

void PropertyFindBar::nextSlice()
{
    // Once a search has started, slices go to it; gathered is emitted only when it is done.
    if (m_search.isFinding()) {
        if (searchSlice()) {
            emit gathered();
        }
        return;
    }
    if (!gatherSlice()) {
        return;
    }
    // The text typed during gathering is searched now, with the step that was asked for. If that
    // search needs slices of its own, gathered waits for searchSlice.
    if (isVisible() && !hitsAreCurrent()) {
        searchAndStep(m_step);
        if (isGathering()) {
            return;
        }
    } else {
        // Nothing to search: the status no longer says "Searching...".
        showStatus();
    }
    emit gathered();
}

bool PropertyFindBar::isGathering() const
{
    return m_gatherTimer->isActive() || m_search.isFinding();
}

bool PropertyFindBar::gatherSlice()
{
    // The QPointer is null once the tree is deleted.
    if (m_browser.isNull()) {
        // The tree went between two slices: its rows are not to be read.
        m_search.setBrowser(nullptr);
    }
    const bool done = m_search.prepareSome(m_gatherSliceTime);
    // Called after each slice, since each slice may read rows of managers not seen before.
    followManagers();
    if (done) {
        m_gatherTimer->stop();
        return true;
    }
    m_gatherTimer->start();
    return false;
}

void PropertyFindBar::followManagers()
{
    // Entries whose manager was deleted have become null.
    m_followedManagers.removeAll(nullptr);
    for (QtAbstractPropertyManager *manager : m_search.managers()) {
        if (m_followedManagers.contains(manager)) {
            continue;
        }
        m_followedManagers.append(manager);
        // A changed property marks its row for reading again and makes the hits old. The
        // connection is kept so that setBrowser can undo it.
        m_managerConnections.append(connect(manager, &QtAbstractPropertyManager::propertyChanged,
                                            this, [this](QtProperty *property) {
                                                m_search.propertyChanged(property);
                                                m_stale = true;
                                            }));
    }
}

void PropertyFindBar::closeBar()
{
    hide();
    if (m_browser != nullptr) {
        // The keyboard goes back to the tree, on the row the last hit made current.
        m_browser->treeView()->setFocus(Qt::OtherFocusReason);
    }
}

bool PropertyFindBar::hitsAreCurrent() const
{
    // Hits are current only if nothing changed since the search and the text is still the one
    // searched.
    return !m_stale && m_searchedText == m_edit->text();
}

void PropertyFindBar::search()
{
    searchAndStep(Step::AtOrAfter);
}

void PropertyFindBar::searchAndStep(Step step)
{
    // Marked stale first: if this returns early, the next step searches again.
    m_stale = true;
    // Kept for nextSlice, which takes this step once the rows are gathered and searched.
    m_step = step;
    if (!m_search.isPrepared() && !gatherSlice()) {
        // The timer's slices gather the rest, then search.
        showStatus();
        return;
    }
    m_searchedText = m_edit->text();
    m_search.startFind(m_searchedText);
    m_changedRows = 0;
    m_stale = false;
    // No hit is current, so step starts from the tree's current row, not from an old hit.
    m_current = -1;
    searchSlice();
}

bool PropertyFindBar::searchSlice()
{
    if (!m_search.findSome(m_gatherSliceTime)) {
        m_gatherTimer->start();
        showStatus();
        return false;
    }
    m_gatherTimer->stop();
    step(m_step);
    return true;
}

void PropertyFindBar::findNext()
{
    // While gathering, Enter and the arrows do nothing; the step asked for when the search began
    // is taken when it ends.
    if (isGathering()) {
        return;
    }
    // Old hits: a new search, then the step to the hit after the current row.
    if (!hitsAreCurrent()) {
        searchAndStep(Step::Next);
        return;
    }
    step(Step::Next);
}

void PropertyFindBar::findPrevious()
{
    if (isGathering()) {
        return;
    }
    if (!hitsAreCurrent()) {
        searchAndStep(Step::Previous);
        return;
    }
    step(Step::Previous);
}

void PropertyFindBar::step(Step step)
{
    const qsizetype count = hitCount();
    if (count == 0 || m_browser == nullptr) {
        showStatus();
        return;
    }
    if (m_current >= 0 && step != Step::AtOrAfter) {
        // From a current hit the step wraps. With 5 hits, Next from 4 gives (4 + 1) % 5 = 0, and
        // Previous from 0 gives (0 + 4) % 5 = 4; adding count - 1 keeps the value from going below
        // zero.
        goTo((m_current + (step == Step::Next ? 1 : count - 1)) % count);
        return;
    }
    // New hits: as in a browser, the first at or after the current row when typing, the
    // next or previous one after it when stepping.
    const qsizetype from = m_search.rowPosition(m_browser->currentItem());
    const std::vector<qsizetype> &positions = m_search.hitPositions();
    if (step == Step::Next) {
        // The first hit after the current row, or the first of all. With hits at rows {3, 8, 12}:
        // from 8 it goes to 12; from 12 it wraps to 3.
        const auto found = std::upper_bound(positions.cbegin(), positions.cend(), from);
        goTo(found == positions.cend() ? 0 : qsizetype(found - positions.cbegin()));
    } else if (step == Step::Previous) {
        // The last hit before the current row; from row 3 in {3, 8, 12} none is left, so it wraps
        // to the last, 12.
        const auto found = std::lower_bound(positions.cbegin(), positions.cend(), from);
        const qsizetype before = qsizetype(found - positions.cbegin()) - 1;
        goTo(before < 0 ? count - 1 : before);
    } else {
        // Here the current row itself counts if it is a hit.
        const auto found =
            std::lower_bound(positions.cbegin(), positions.cend(), std::max<qsizetype>(from, 0));
        goTo(found == positions.cend() ? 0 : qsizetype(found - positions.cbegin()));
    }
}

void PropertyFindBar::goTo(qsizetype hit)
{
    // The hit is counted as current even when its item cannot be found, so the status still says
    // where the search is.
    m_current = hit;
    // The hit's item, and those above it, may not have been made yet.
    QtBrowserItem *item = m_search.itemAt(m_search.hitPositions().at(std::size_t(hit)));
    if (item == nullptr) {
        showStatus();
        return;
    }
    // A hit inside collapsed rows is shown: every row above it opens.
    for (QtBrowserItem *above = item->parent(); above != nullptr; above = above->parent()) {
        if (!m_browser->isExpanded(above)) {
            m_browser->setExpanded(above, true);
        }
    }
    m_browser->setCurrentItem(item);
    showStatus();
}

QString PropertyFindBar::statusText() const
{
    return m_status->text();
}

void PropertyFindBar::showStatus()
{
    // The checks go in order: no text, then still working, then no hits. With hits, m_current 2 of
    // 7 reads "3 of 7".
    if (m_edit->text().isEmpty()) {
        m_status->clear();
    } else if (isGathering()) {
        m_status->setText(tr("Searching..."));
    } else if (m_search.hitCount() == 0) {
        m_status->setText(tr("No matches"));
    } else {
        m_status->setText(tr("%1 of %2").arg(m_current + 1).arg(hitCount()));
    }
}

bool PropertyFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier) {
                findPrevious();
            } else {
                findNext();
            }
            // Consumed, so the line edit does nothing more with the key.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
    }
    // Other keys, and events, go on as usual.
    return QWidget::eventFilter(watched, event);
}

void PropertyFindBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void PropertyFindBar::retranslate()
{
    // showStatus runs again at the end, so the status is in the new language as well.
    m_edit->setPlaceholderText(tr("Find in labels, values and hints"));
    m_previous->setToolTip(tr("Previous match (Shift+Enter)"));
    m_next->setToolTip(tr("Next match (Enter)"));
    m_close->setToolTip(tr("Close the find bar (Escape)"));
    showStatus();
}
