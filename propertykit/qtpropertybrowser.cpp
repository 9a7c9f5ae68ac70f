// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtpropertybrowser.h"

#include <QPair>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Searching from the back: children are usually removed in reverse order of their
// addition, and a property's last child is the usual insertion anchor.
template <class T> qsizetype lastIndexOf(const QList<T *> &list, const T *value)
{
    // Scans from the back and returns the index of the last match. For example, the list [a, b, a]
    // with value a gives 2.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i) == value) {
            return i;
        }
    }
    // Returned for an absent value and for an empty list alike. Callers treat any negative index
    // as not found.
    return -1;
}

// Removes only the last occurrence. If the value is absent, the list is left as it is.
template <class T> void removeLast(QList<T *> &list, const T *value)
{
    const qsizetype i = lastIndexOf(list, value);
    if (i >= 0) {
        list.removeAt(i);
    }
}

// How many browsers bind a manager to a factory; the factory lets go of the manager
// when the last binding goes.
using Binding = QPair<const QObject *, const QObject *>;
// A function-local static, built on first use and shared by every browser. The key is the
// (manager, factory) pair, and the value is how many browsers hold that binding.
QHash<Binding, int> &bindingCounts()
{
    static QHash<Binding, int> counts;
    return counts;
}

// The parents of rows shown under more than one, after the first. Few rows have any, so
// they are kept here rather than in every row.
QHash<const QtProperty *, QList<QtProperty *>> &moreParents()
{
    // Holds the second and later parents of a row, in the order they were added. A row has an
    // entry here only while its m_hasMoreParents flag is set.
    static QHash<const QtProperty *, QList<QtProperty *>> parents;
    return parents;
}

// Items alive in all browsers: while there are none, changes of rows concern no browser.
qsizetype liveItemCount = 0;

// Set while a pending row's children are made: they were there all along as far as any
// browser knows, so no browser hears of them (the row's items have made no children yet).
thread_local int makingChildren = 0;

// Runs work that touches no shared state on a thread of its own, one at a time; the last
// one is waited for at exit. Linkers may go on several threads at once (batch commands).
class Releaser
{
public:
    // Runs when the static Releaser is destroyed at program exit. It joins the last worker under
    // the lock, so no new work can start a thread meanwhile.
    ~Releaser()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        wait();
    }
    // Each call first waits for the previous work to end. At most one worker thread exists at a
    // time, and a caller may block until the earlier work finishes.
    template <class Work> void run(Work &&work)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Joining before m_thread is assigned is needed: assigning to a std::thread that is still
        // joinable calls std::terminate.
        wait();
        // Held apart, so that the work can still be done here should no thread start.
        auto held = std::make_shared<std::decay_t<Work>>(std::forward<Work>(work));
        try {
            // The lambda holds its own copy of the shared pointer. If std::thread cannot start and
            // throws std::system_error, `held` still owns the work and it runs on the calling
            // thread.
            m_thread = std::thread([held] { (*held)(); });
        } catch (const std::system_error &) {
            (*held)();
        }
    }
    // Called only with m_mutex held, from run and from the destructor.
    void wait()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::mutex m_mutex;
    std::thread m_thread;
};

// One Releaser serves every caller of runAway. It is built on the first call and destroyed at
// exit, and that destruction waits for the last work.
template <class Work> void runAway(Work &&work)
{
    static Releaser releaser;
    releaser.run(std::forward<Work>(work));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// QtProperty

QtProperty::QtProperty(QtAbstractPropertyManager *manager, std::uint32_t slot)
    : m_manager(manager), m_slot(slot)
{
}

// Detaches the row from each parent it has, first and further ones, emitting propertyRemoved for
// each. It then drops the links of its children, announces its destruction, and frees its slot in
// the manager.
QtProperty::~QtProperty()
{
    // Parents are gathered first because the side-table entry is taken out here. After that,
    // hasParent and forgetParent no longer see this row under its further parents.
    QList<QtProperty *> parents;
    if (m_parent != nullptr) {
        parents.append(m_parent);
    }
    if (m_hasMoreParents) {
        parents.append(moreParents().take(this));
        m_hasMoreParents = false;
    }
    // Cleared before the signals go out, so whatever reacts to them finds this row with no parent.
    m_parent = nullptr;
    for (QtProperty *parent : std::as_const(parents)) {
        // Browsers first make the parent's items from the list that still holds this row. The
        // removal that follows then reaches them as the removal of an item.
        parent->childrenAboutToChange();
        removeLast(parent->m_subProperties, this);
        emit parent->m_manager->propertyRemoved(this, parent);
    }
    // The children are not deleted; each only loses this parent. A child that has another parent
    // keeps it, and that parent may be promoted to its first.
    const QList<QtProperty *> children = std::exchange(m_subProperties, {});
    for (QtProperty *child : children) {
        child->forgetParent(this);
    }
    // Browsers connected to propertyDestroyed remove every item of the row. After that,
    // forgetProperty marks the slot free and runs uninitializeProperty.
    emit m_manager->propertyDestroyed(this);
    m_manager->forgetProperty(this);
}

// Checks the first parent and, only when the flag is set, the side table. A null parent matches a
// row that has no first parent.
bool QtProperty::hasParent(const QtProperty *parent) const
{
    return m_parent == parent || (m_hasMoreParents && moreParents().value(this).contains(parent));
}

// When the first parent is forgotten, the first of the others takes its place. Example: m_parent A
// with others [B, C]; forgetting A gives m_parent B and others [C]. Forgetting C from there leaves
// others empty, so the entry is removed and the flag cleared.
void QtProperty::forgetParent(const QtProperty *parent)
{
    if (m_hasMoreParents) {
        QList<QtProperty *> &others = moreParents()[this];
        removeLast(others, parent);
        if (m_parent == parent) {
            m_parent = others.isEmpty() ? nullptr : others.takeFirst();
        }
        if (others.isEmpty()) {
            moreParents().remove(this);
            m_hasMoreParents = false;
        }
    } else if (m_parent == parent) {
        m_parent = nullptr;
    }
}

// Setting an equal name emits nothing.
void QtProperty::setPropertyName(const QString &name)
{
    if (m_name == name) {
        return;
    }
    m_name = name;
    propertyChanged();
}

// Setting the same state emits nothing.
void QtProperty::setEnabled(bool enabled)
{
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    propertyChanged();
}

// Anchors after the current last child. With no children, the null anchor puts the row at position
// 0.
void QtProperty::addSubProperty(QtProperty *property)
{
    insertSubProperty(property, m_subProperties.isEmpty() ? nullptr : m_subProperties.last());
}

// Each refusal is silent: a null row, this row itself, a cycle, an existing child, or an anchor
// that is not a child. Example: children [a, b, c] with anchor b give position 2, so the list
// becomes [a, b, x, c].
void QtProperty::insertSubProperty(QtProperty *property, QtProperty *afterProperty)
{
    // A row without children is nobody's ancestor: the walk up is only for groups.
    if (property == nullptr || property == this ||
        (!property->m_subProperties.isEmpty() && property->isAncestorOf(this))) {
        return; // would make a cycle
    }
    // A property is a child at most once; its parent list is short, the sibling list not.
    if (property->hasParent(this)) {
        return;
    }
    // A null anchor inserts at the front, not the end; addSubProperty passes the last child to
    // append.
    qsizetype position = 0;
    if (afterProperty != nullptr) {
        position = lastIndexOf(m_subProperties, afterProperty);
        if (position < 0) {
            // The anchor is not a child of this row, so nothing is inserted and nothing is
            // emitted.
            return;
        }
        ++position;
    }
    // While pending children are being made, no browser is told.
    if (makingChildren == 0) {
        childrenAboutToChange();
    }
    m_subProperties.insert(position, property);
    // The first parent goes into the row itself and later ones into the side table. Their order
    // decides which parent forgetParent promotes.
    if (property->m_parent == nullptr) {
        property->m_parent = this;
    } else {
        moreParents()[property].append(this);
        property->m_hasMoreParents = true;
    }
    if (makingChildren == 0) {
        // The anchor travels with the signal, and browsers place the new item right after the
        // anchor's item.
        emit m_manager->propertyInserted(property, this, afterProperty);
    }
}

// The pending flag is cleared before anything else, even when there is no maker, so a row's
// children are made at most once. The row is const to callers but is changed through const_cast.
void QtProperty::makePendingChildren() const
{
    auto *self = const_cast<QtProperty *>(this);
    self->m_childrenPending = false;
    if (m_manager == nullptr || !m_manager->m_childrenMaker) {
        return;
    }
    struct Making
    {
        // The counter is thread_local and counts nesting. The destructor lowers it again even if
        // the maker throws.
        Making() { ++makingChildren; }
        ~Making() { --makingChildren; }
    } making;
    // Children the maker inserts skip both childrenAboutToChange and propertyInserted, because
    // makingChildren is non-zero.
    m_manager->m_childrenMaker(self);
}

// Acts only on an actual child. Browsers first make items from the current list; then the row
// leaves the list, its parent link goes, and the signal removes its items.
void QtProperty::removeSubProperty(QtProperty *property)
{
    if (property == nullptr || !property->hasParent(this)) {
        return;
    }
    childrenAboutToChange();
    removeLast(m_subProperties, property);
    property->forgetParent(this);
    emit m_manager->propertyRemoved(property, this);
}

void QtProperty::childrenAboutToChange() const
{
    // Rows filled before they are shown cost nothing here.
    if (liveItemCount == 0) {
        return;
    }
    // Every browser showing a row above this one makes this row's items and their children
    // from the list as it is before the change, so that the change reaches it as the
    // insertion or removal of an item: the view redraws the row's expander, the find bar
    // gathers again.
    QList<QtAbstractPropertyBrowser *> browsers;
    // An explicit stack over every parent link, first and further. A row reached through two
    // parents is visited twice, but each browser is kept only once.
    std::vector<const QtProperty *> pending{this};
    while (!pending.empty()) {
        const QtProperty *row = pending.back();
        pending.pop_back();
        for (QtBrowserItem *item = row->m_firstItem; item != nullptr;
             item = item->m_nextOfProperty) {
            QtAbstractPropertyBrowser *browser = item->browser();
            if (!browsers.contains(browser)) {
                browsers.append(browser);
            }
        }
        if (row->m_parent != nullptr) {
            pending.push_back(row->m_parent);
        }
        if (row->m_hasMoreParents) {
            const QList<QtProperty *> others = moreParents().value(row);
            pending.insert(pending.end(), others.cbegin(), others.cend());
        }
    }
    // Items of this row are made first, then their children, so the change arrives as a change to
    // items that already exist.
    for (QtAbstractPropertyBrowser *browser : std::as_const(browsers)) {
        browser->makeItemsOf(this);
        browser->makeChildrenOfItems(this);
    }
}

// A row with no manager has no value.
bool QtProperty::hasValue() const
{
    return m_manager != nullptr && m_manager->hasValue(this);
}

// The text comes from the manager. The base manager gives an empty string.
QString QtProperty::valueText() const
{
    return m_manager->valueText(this);
}

// Browsers connected to the manager react through slotPropertyDataChanged.
void QtProperty::propertyChanged()
{
    emit m_manager->propertyChanged(this);
}

// Depth-first through the first parent and then any further parents of `property`. Example: x
// under p under this row; p is not this, so the recursion on p finds p's parent is this and
// returns true.
bool QtProperty::isAncestorOf(const QtProperty *property) const
{
    if (property->m_parent == nullptr) {
        return false;
    }
    if (property->m_parent == this || isAncestorOf(property->m_parent)) {
        return true;
    }
    if (property->m_hasMoreParents) {
        const QList<QtProperty *> others = moreParents().value(property);
        for (const QtProperty *parent : others) {
            if (parent == this || isAncestorOf(parent)) {
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// QtAbstractPropertyManager

QtAbstractPropertyManager::QtAbstractPropertyManager(QObject *parent) : QObject(parent) {}

// Deletes every live row of this manager through clear.
QtAbstractPropertyManager::~QtAbstractPropertyManager()
{
    clear();
}

// Reserves the number of slots minus the number of free slots, which is the count of live rows.
QSet<QtProperty *> QtAbstractPropertyManager::properties() const
{
    QSet<QtProperty *> result;
    result.reserve(qsizetype(m_live.size() - m_freeSlots.size()));
    for (std::size_t slot = 0; slot < m_live.size(); ++slot) {
        if (m_live[slot]) {
            result.insert(propertyAt(std::uint32_t(slot)));
        }
    }
    return result;
}

// Const, yet it deletes rows. It returns at once when every slot is free, including when there are
// no slots at all.
void QtAbstractPropertyManager::clear() const
{
    auto *self = const_cast<QtAbstractPropertyManager *>(this);
    if (m_live.size() == m_freeSlots.size()) {
        return;
    }
    // Let the browsers drop every row of this manager in one go.
    const QList<QtAbstractPropertyBrowser *> browsers = m_browsers;
    for (QtAbstractPropertyBrowser *browser : browsers) {
        browser->managerAboutToClear(self);
    }
    // Newest first: a row is then mostly the last child of its parent, found at once.
    // A receiver of the removal signals may delete rows too, so each slot is read anew.
    for (std::size_t slot = m_live.size(); slot-- > 0;) {
        if (slot < m_live.size() && m_live[slot]) {
            // The row's destructor calls forgetProperty, which marks the slot free and pushes it
            // onto m_freeSlots.
            delete propertyAt(std::uint32_t(slot));
        }
    }
    // Both lists are emptied, so new rows number their slots from 0 again.
    self->m_live.clear();
    self->m_freeSlots.clear();
}

// Returns false and changes nothing unless the rows of these managers form a closed group.
// m_releasing marks the members of the set so each parent check is a flag read.
bool QtAbstractPropertyManager::releaseTogether(const QList<QtAbstractPropertyManager *> &managers)
{
    for (QtAbstractPropertyManager *manager : managers) {
        manager->m_releasing = true;
    }
    // Released only if no one outside the set can still reach a row: no item shows one, no
    // parent is outside, and each child link is some row's parent link (so no child is).
    bool alone = true;
    // Each child link in a member's list must match the parent link of some member. Example: G
    // with children a and b gives childLinks 2 and parentLinks 2. A child from outside the set
    // adds a child link but no parent link, so the counts differ.
    std::size_t parentLinks = 0;
    std::size_t childLinks = 0;
    std::size_t rowCount = 0;
    std::vector<const QtProperty *> withMoreParents;
    for (const QtAbstractPropertyManager *manager : managers) {
        // The `alone` test stops the inner scan as soon as one row fails. Later managers are then
        // skipped at once.
        for (std::size_t slot = 0; alone && slot < manager->m_live.size(); ++slot) {
            if (!manager->m_live[slot]) {
                continue;
            }
            const QtProperty *row = manager->propertyAt(std::uint32_t(slot));
            ++rowCount;
            // Any row that still has a browser item rules out the release.
            alone = row->m_firstItem == nullptr;
            childLinks += std::size_t(row->m_subProperties.size());
            if (row->m_parent != nullptr) {
                ++parentLinks;
                alone = alone && row->m_parent->m_manager->m_releasing;
            }
            if (row->m_hasMoreParents) {
                withMoreParents.push_back(row);
                const QList<QtProperty *> others = moreParents().value(row);
                parentLinks += std::size_t(others.size());
                for (const QtProperty *parent : others) {
                    alone = alone && parent->m_manager->m_releasing;
                }
            }
        }
    }
    // The flags are reset before any return, so a later call starts clean.
    for (QtAbstractPropertyManager *manager : managers) {
        manager->m_releasing = false;
    }
    if (!alone || childLinks != parentLinks) {
        return false;
    }
    // The shared side table is cleaned here on the calling thread, before the work can run on
    // another one.
    for (const QtProperty *row : withMoreParents) {
        moreParents().remove(row);
    }
    // What the rows own is only memory (their names, child lists and the managers' data of
    // them): it is freed away from the window's thread, together with the rows' blocks.
    struct Rows
    {
        // The manager's row storage and live flags are moved out whole.
        QtBlockStorage<Cell> cells;
        std::vector<bool> live;
    };
    std::vector<Rows> released;
    released.reserve(std::size_t(managers.size()));
    std::vector<std::shared_ptr<void>> data;
    for (QtAbstractPropertyManager *manager : managers) {
        // Lets a subclass hand over its per-row data. The base manager hands over nothing.
        manager->takeRowData(data);
        released.push_back({std::move(manager->m_cells), std::move(manager->m_live)});
        // Leaves the manager empty and usable; its next row takes slot 0.
        manager->m_cells.release();
        manager->m_live.clear();
        manager->m_freeSlots.clear();
        manager->m_freeSlots.shrink_to_fit();
    }
    // Only the destructors of a row's name and child list run, not ~QtProperty. No signal goes out
    // and no shared table is read, and the storage and data are freed on clear.
    auto work = [released = std::move(released), data = std::move(data)]() mutable {
        for (Rows &rows : released) {
            for (std::size_t slot = 0; slot < rows.live.size(); ++slot) {
                if (rows.live[slot]) {
                    auto *row = std::launder(
                        reinterpret_cast<QtProperty *>(&rows.cells[std::uint32_t(slot)]));
                    row->m_name.~QString();
                    row->m_subProperties.~QList();
                }
            }
        }
        released.clear();
        data.clear();
    };
    // A thread is worth it for big trees only; small ones (batch commands) go here.
    constexpr std::size_t rowsWorthAThread = 65536;
    // rowCount covers every live row of every manager in the set, because the scan ran to the end.
    if (rowCount >= rowsWorthAThread) {
        // If an earlier release is still running, the caller waits for it first.
        runAway([work = std::move(work)]() mutable {
            work();
#ifdef __GLIBC__
            // Freed small blocks wait to be merged; merged here, the window's thread need not.
            malloc_trim(0);
#endif
        });
    } else {
        // Small sets are freed before the call returns.
        work();
    }
    // The managers are now empty.
    return true;
}

// Reuses the most recently freed slot first; otherwise it appends a slot and grows the storage.
// The row is built in place in its cell.
QtProperty *QtAbstractPropertyManager::addProperty(const QString &name)
{
    std::uint32_t slot = 0;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = std::uint32_t(m_live.size());
        m_cells.ensure(slot);
        m_live.push_back(false);
    }
    auto *property = ::new (static_cast<void *>(&m_cells[slot])) QtProperty(this, slot);
    property->m_name = name;
    // The row is marked live before the hook runs, so initializeProperty sees a live row.
    m_live[slot] = true;
    initializeProperty(property);
    return property;
}

// Default value text is empty.
QString QtAbstractPropertyManager::valueText(const QtProperty *) const
{
    return QString();
}

// The default value is an invalid QVariant.
QVariant QtAbstractPropertyManager::variantValue(const QtProperty *) const
{
    return QVariant();
}

// By default a variant value is ignored.
void QtAbstractPropertyManager::setVariantValue(QtProperty *, const QVariant &) {}

// By default every row has a value.
bool QtAbstractPropertyManager::hasValue(const QtProperty *) const
{
    return true;
}

void QtAbstractPropertyManager::uninitializeProperty(QtProperty *) {}

void QtAbstractPropertyManager::takeRowData(std::vector<std::shared_ptr<void>> &) {}

// Acts only if the slot is in range, live and still holds this row. A slot beyond m_live, as after
// releaseTogether, is left alone.
void QtAbstractPropertyManager::forgetProperty(QtProperty *property)
{
    const std::uint32_t slot = property->m_slot;
    if (slot < m_live.size() && m_live[slot] && propertyAt(slot) == property) {
        m_live[slot] = false;
        m_freeSlots.push_back(slot);
        // The subclass hook runs after the slot is already free.
        uninitializeProperty(property);
    }
}

// ---------------------------------------------------------------------------------------------
// QtAbstractEditorFactoryBase

QtAbstractEditorFactoryBase::QtAbstractEditorFactoryBase(QObject *parent) : QObject(parent) {}

// ---------------------------------------------------------------------------------------------
// QtBrowserItem

QtAbstractPropertyBrowser *QtBrowserItem::browser() const
{
    // m_up holds either the parent item's address or the browser's address marked with browserTag.
    // The walk goes up until the mark appears, so its cost grows with depth.
    const QtBrowserItem *top = this;
    while ((top->m_up & browserTag) == 0) {
        top = reinterpret_cast<const QtBrowserItem *>(top->m_up);
    }
    return reinterpret_cast<QtAbstractPropertyBrowser *>(top->m_up & ~browserTag);
}

void QtBrowserItem::makeChildrenNow() const
{
    // Const for callers; the browser makes the children through const_cast.
    browser()->makeChildren(const_cast<QtBrowserItem *>(this));
}

// ---------------------------------------------------------------------------------------------
// QtAbstractPropertyBrowser

QtAbstractPropertyBrowser::QtAbstractPropertyBrowser(QWidget *parent) : QWidget(parent) {}

// Unbinds each factory, which lowers the shared counts. It then leaves each manager's browser list
// and signals, and deletes the item trees last.
QtAbstractPropertyBrowser::~QtAbstractPropertyBrowser()
{
    // Keys are copied because unsetFactoryForManager erases from m_factories.
    const QList<QtAbstractPropertyManager *> bound = m_factories.keys();
    for (QtAbstractPropertyManager *manager : bound) {
        unsetFactoryForManager(manager);
    }
    for (QtAbstractPropertyManager *manager : std::as_const(m_connectedManagers)) {
        manager->m_browsers.removeOne(this);
        disconnect(manager, nullptr, this, nullptr);
    }
    m_connectedManagers.clear();
    const QList<QtBrowserItem *> items = std::exchange(m_topLevelItems, {});
    for (QtBrowserItem *item : items) {
        deleteItemTree(item);
    }
}

// The top-level rows, in display order.
QList<QtProperty *> QtAbstractPropertyBrowser::properties() const
{
    QList<QtProperty *> result;
    result.reserve(m_topLevelItems.size());
    for (const QtBrowserItem *item : m_topLevelItems) {
        result.append(item->m_property);
    }
    return result;
}

// A row's item list is shared by all browsers, so items of other browsers are skipped. A null row
// gives null.
QtBrowserItem *QtAbstractPropertyBrowser::firstItemOf(const QtProperty *property) const
{
    QtBrowserItem *item = property != nullptr ? property->m_firstItem : nullptr;
    while (item != nullptr && item->browser() != this) {
        item = item->m_nextOfProperty;
    }
    return item;
}

QtBrowserItem *QtAbstractPropertyBrowser::nextItemOf(const QtBrowserItem *item) const
{
    QtBrowserItem *next = item->m_nextOfProperty;
    while (next != nullptr && next->browser() != this) {
        next = next->m_nextOfProperty;
    }
    return next;
}

// Makes items along the ancestor line first, so the result also covers rows whose items did not
// exist yet. madeItems alone creates nothing.
QList<QtBrowserItem *> QtAbstractPropertyBrowser::items(QtProperty *property) const
{
    if (property != nullptr) {
        const_cast<QtAbstractPropertyBrowser *>(this)->makeItemsOf(property);
    }
    return madeItems(property);
}

QList<QtBrowserItem *> QtAbstractPropertyBrowser::madeItems(const QtProperty *property) const
{
    QList<QtBrowserItem *> result;
    for (QtBrowserItem *item = firstItemOf(property); item != nullptr; item = nextItemOf(item)) {
        result.append(item);
    }
    return result;
}

// The row's item that has no parent item in this browser.
QtBrowserItem *QtAbstractPropertyBrowser::topLevelItem(QtProperty *property) const
{
    for (QtBrowserItem *item = firstItemOf(property); item != nullptr; item = nextItemOf(item)) {
        if (item->parent() == nullptr) {
            return item;
        }
    }
    return nullptr;
}

// m_clearing is set only while itemsAboutToBeReset runs. currentItemChanged is emitted only if an
// item was current.
void QtAbstractPropertyBrowser::clear()
{
    if (m_topLevelItems.isEmpty()) {
        return;
    }
    m_clearing = true;
    itemsAboutToBeReset();
    m_clearing = false;
    // Taken out first, so the list is already empty while the trees are deleted.
    const QList<QtBrowserItem *> items = std::exchange(m_topLevelItems, {});
    for (QtBrowserItem *item : items) {
        deleteItemTree(item);
    }
    const bool hadCurrent = m_currentItem != nullptr;
    m_currentItem = nullptr;
    itemsReset();
    if (hadCurrent) {
        emit currentItemChanged(nullptr);
    }
}

// Anchors after the last top-level row, or uses no anchor when the list is empty.
QtBrowserItem *QtAbstractPropertyBrowser::addProperty(QtProperty *property)
{
    QtProperty *after = m_topLevelItems.isEmpty() ? nullptr : m_topLevelItems.last()->m_property;
    return insertProperty(property, after);
}

// Returns null for a null row or one already at top level. Example: top [a, b, c] with anchor b
// gives row 2; an anchor not at top level gives row 3, the end.
QtBrowserItem *QtAbstractPropertyBrowser::insertProperty(QtProperty *property,
                                                         QtProperty *afterProperty)
{
    if (property == nullptr || topLevelItem(property) != nullptr) {
        return nullptr;
    }
    int row = 0;
    if (afterProperty != nullptr) {
        QtBrowserItem *afterItem = topLevelItem(afterProperty);
        row = afterItem != nullptr ? afterItem->m_row + 1 : int(m_topLevelItems.size());
    }
    QtBrowserItem *item = createItem(property, nullptr);
    insertItem(item, nullptr, row);
    return item;
}

// Only the top-level item goes; items of the row under other rows stay.
void QtAbstractPropertyBrowser::removeProperty(QtProperty *property)
{
    if (QtBrowserItem *item = topLevelItem(property)) {
        removeItem(item);
    }
}

// Lowers the shared count, and only at zero does the factory break its connection to the manager.
// Example: two browsers bind the same pair, giving 2; the first unset leaves 1 and the connection,
// the second drops it.
void QtAbstractPropertyBrowser::unsetFactoryForManager(QtAbstractPropertyManager *manager)
{
    const auto it = m_factories.find(manager);
    if (it == m_factories.end()) {
        return;
    }
    QtAbstractEditorFactoryBase *factory = it.value();
    m_factories.erase(it);
    const Binding binding(manager, factory);
    int &count = bindingCounts()[binding];
    if (--count <= 0) {
        bindingCounts().remove(binding);
        factory->breakConnection(manager);
    }
    editorBindingChanged(manager);
}

// Qt::UniqueConnection keeps a factory bound for several managers from connecting its destroyed
// signal more than once.
void QtAbstractPropertyBrowser::bindFactory(QtAbstractPropertyManager *manager,
                                            QtAbstractEditorFactoryBase *factory)
{
    m_factories.insert(manager, factory);
    ++bindingCounts()[Binding(manager, factory)];
    connect(factory, &QObject::destroyed, this, &QtAbstractPropertyBrowser::factoryDestroyed,
            Qt::UniqueConnection);
    connectManager(manager);
    editorBindingChanged(manager);
}

// The count entry is removed outright rather than lowered, because the factory no longer exists
// for any browser.
void QtAbstractPropertyBrowser::factoryDestroyed(QObject *factory)
{
    for (auto it = m_factories.begin(); it != m_factories.end();) {
        if (static_cast<QObject *>(it.value()) == factory) {
            bindingCounts().remove(Binding(it.key(), factory));
            QtAbstractPropertyManager *manager = it.key();
            it = m_factories.erase(it);
            editorBindingChanged(manager);
        } else {
            ++it;
        }
    }
}

// Drops the manager's bindings and its record. The manager's own browser list is not touched while
// it is being destroyed.
void QtAbstractPropertyBrowser::managerDestroyed(QObject *manager)
{
    for (auto it = m_factories.begin(); it != m_factories.end();) {
        if (static_cast<QObject *>(it.key()) == manager) {
            bindingCounts().remove(Binding(manager, it.value()));
            it = m_factories.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_connectedManagers.begin(); it != m_connectedManagers.end();) {
        if (static_cast<QObject *>(*it) == manager) {
            it = m_connectedManagers.erase(it);
        } else {
            ++it;
        }
    }
}

// Connects each manager once. It also adds this browser to the manager's list, which clear uses to
// warn browsers.
void QtAbstractPropertyBrowser::connectManager(QtAbstractPropertyManager *manager)
{
    if (m_connectedManagers.contains(manager)) {
        return;
    }
    m_connectedManagers.insert(manager);
    manager->m_browsers.append(this);
    connect(manager, &QtAbstractPropertyManager::propertyInserted, this,
            &QtAbstractPropertyBrowser::slotPropertyInserted);
    connect(manager, &QtAbstractPropertyManager::propertyRemoved, this,
            &QtAbstractPropertyBrowser::slotPropertyRemoved);
    connect(manager, &QtAbstractPropertyManager::propertyDestroyed, this,
            &QtAbstractPropertyBrowser::slotPropertyDestroyed);
    connect(manager, &QtAbstractPropertyManager::propertyChanged, this,
            &QtAbstractPropertyBrowser::slotPropertyDataChanged);
    connect(manager, &QObject::destroyed, this, &QtAbstractPropertyBrowser::managerDestroyed);
}

// Finds the topmost items of the manager, then deletes them. A single item goes through the
// ordinary removal; several go through one reset.
void QtAbstractPropertyBrowser::managerAboutToClear(QtAbstractPropertyManager *manager)
{
    // The topmost items of the manager's properties; their subtrees go with them.
    QList<QtBrowserItem *> doomed;
    for (QtBrowserItem *item : std::as_const(m_topLevelItems)) {
        collectDoomed(manager, item, doomed);
    }
    if (doomed.isEmpty()) {
        return;
    }
    if (doomed.size() == 1) {
        removeItem(doomed.first());
        return;
    }
    // Many rows at once: one reset is far cheaper than a removal per row.
    itemsAboutToBeReset();
    QSet<QtBrowserItem *> touchedParents;
    for (QtBrowserItem *item : std::as_const(doomed)) {
        QtBrowserItem *parent = item->parent();
        if (parent != nullptr) {
            // Slots are nulled instead of removed, so the m_row of the other doomed siblings stays
            // valid until compaction.
            parent->m_children[item->m_row] = nullptr;
        } else {
            m_topLevelItems[item->m_row] = nullptr;
        }
        touchedParents.insert(parent);
    }
    for (QtBrowserItem *parent : std::as_const(touchedParents)) {
        compactChildren(parent);
    }
    bool currentLost = false;
    for (QtBrowserItem *item : std::as_const(doomed)) {
        // forgetCurrentWithin comes first in the expression, so it runs for every item.
        currentLost = forgetCurrentWithin(item) || currentLost;
        deleteItemTree(item);
    }
    itemsReset();
    if (currentLost) {
        emit currentItemChanged(nullptr);
    }
}

// Stops at the first item of the manager, so no doomed item lies inside another. Only children
// already made are searched.
void QtAbstractPropertyBrowser::collectDoomed(QtAbstractPropertyManager *manager,
                                              QtBrowserItem *item,
                                              QList<QtBrowserItem *> &doomed) const
{
    if (item->m_property->m_manager == manager) {
        doomed.append(item);
        return;
    }
    for (std::uint32_t i = 0; i < item->m_childCount; ++i) {
        collectDoomed(manager, item->m_children[i], doomed);
    }
}

// Reuses a freed cell, else takes the next cell of the storage. The item goes to the front of the
// row's item list and raises both the browser's count and the global count.
QtBrowserItem *QtAbstractPropertyBrowser::createItem(QtProperty *property, QtBrowserItem *parent)
{
    void *cell = nullptr;
    if (!m_freeItems.empty()) {
        cell = m_freeItems.back();
        m_freeItems.pop_back();
    } else {
        m_itemCells.ensure(m_usedItemCells);
        cell = &m_itemCells[m_usedItemCells++];
    }
    auto *item = ::new (cell) QtBrowserItem(this, property, parent);
    ++m_itemCount;
    ++liveItemCount;
    item->m_nextOfProperty = property->m_firstItem;
    property->m_firstItem = item;
    connectManager(property->m_manager);
    return item;
}

// Runs once per item. It allocates exactly as many child pointers as the row has children, then
// makes their items in list order with rows 0, 1, 2 and so on.
void QtAbstractPropertyBrowser::makeChildren(QtBrowserItem *item)
{
    if (item->m_childrenMade) {
        return;
    }
    const QList<QtProperty *> &subProperties = item->m_property->subPropertyList();
    if (!subProperties.isEmpty()) {
        item->m_children = static_cast<QtBrowserItem **>(
            std::malloc(std::size_t(subProperties.size()) * sizeof(QtBrowserItem *)));
        if (item->m_children == nullptr) {
            throw std::bad_alloc();
        }
    }
    // An item whose row has no children still counts as made, with no array.
    item->m_childrenMade = true;
    int row = 0;
    for (QtProperty *subProperty : subProperties) {
        QtBrowserItem *child = createItem(subProperty, item);
        child->m_row = row++;
        item->m_children[item->m_childCount++] = child;
    }
}

// Applies to every item of the row in this browser.
void QtAbstractPropertyBrowser::makeChildrenOfItems(const QtProperty *property)
{
    for (QtBrowserItem *item = firstItemOf(property); item != nullptr; item = nextItemOf(item)) {
        makeChildren(item);
    }
}

// Example: x under p under g, with g top-level: line is [p, g]. Making the children of g's items
// creates p's items; making the children of p's items creates x's items.
void QtAbstractPropertyBrowser::makeItemsOf(const QtProperty *property)
{
    // Up the line of first parents, then down it making the children of each; a row under
    // more than one parent (rare) goes up the others the same way.
    std::vector<const QtProperty *> line;
    for (const QtProperty *row = property; row->m_parent != nullptr; row = row->m_parent) {
        line.push_back(row->m_parent);
        if (row->m_hasMoreParents) {
            const QList<QtProperty *> others = moreParents().value(row);
            for (const QtProperty *other : others) {
                makeItemsOf(other);
                makeChildrenOfItems(other);
            }
        }
    }
    for (auto it = line.crbegin(); it != line.crend(); ++it) {
        makeChildrenOfItems(*it);
    }
}

// The row is clamped; for example, row 7 with 3 children becomes 3. The order is: notify, insert,
// renumber the rows that follow, notify.
void QtAbstractPropertyBrowser::insertItem(QtBrowserItem *item, QtBrowserItem *parent, int row)
{
    row = qBound(0, row, childCount(parent));
    itemsAboutToBeInserted(parent, row, 1);
    insertChild(parent, row, item);
    renumber(parent, row);
    itemsInserted();
}

// The view is told and the item unlinked before the tree is deleted. currentItemChanged goes out
// last, only if the current item was inside.
void QtAbstractPropertyBrowser::removeItem(QtBrowserItem *item)
{
    QtBrowserItem *parent = item->parent();
    const int row = item->m_row;
    itemsAboutToBeRemoved(parent, row, 1);
    removeChild(parent, row);
    renumber(parent, row);
    itemsRemoved();
    const bool currentLost = forgetCurrentWithin(item);
    deleteItemTree(item);
    if (currentLost) {
        emit currentItemChanged(nullptr);
    }
}

// True when the item is the current item or one of its ancestors; the current item is then
// cleared.
bool QtAbstractPropertyBrowser::forgetCurrentWithin(const QtBrowserItem *item)
{
    for (const QtBrowserItem *up = m_currentItem; up != nullptr; up = up->parent()) {
        if (up == item) {
            m_currentItem = nullptr;
            return true;
        }
    }
    return false;
}

// Deletes children before their parent. When the browser's last item goes, the cell storage is
// released; otherwise the cell joins the free list for createItem.
void QtAbstractPropertyBrowser::deleteItemTree(QtBrowserItem *item)
{
    for (std::uint32_t i = 0; i < item->m_childCount; ++i) {
        deleteItemTree(item->m_children[i]);
    }
    unregisterItem(item);
    item->~QtBrowserItem();
    --liveItemCount;
    if (--m_itemCount == 0) {
        m_freeItems.clear();
        m_itemCells.release();
        m_usedItemCells = 0;
    } else {
        m_freeItems.push_back(item);
    }
}

// Unlinks the item through a pointer to the link that points at it. An item not in the list
// changes nothing.
void QtAbstractPropertyBrowser::unregisterItem(QtBrowserItem *item)
{
    QtBrowserItem **link = &item->m_property->m_firstItem;
    while (*link != nullptr && *link != item) {
        link = &(*link)->m_nextOfProperty;
    }
    if (*link == item) {
        *link = item->m_nextOfProperty;
    }
}

// A null parent stands for the top level.
int QtAbstractPropertyBrowser::childCount(const QtBrowserItem *parent) const
{
    return parent != nullptr ? int(parent->m_childCount) : int(m_topLevelItems.size());
}

QtBrowserItem *QtAbstractPropertyBrowser::childAt(const QtBrowserItem *parent, int row) const
{
    return parent != nullptr ? parent->m_children[row] : m_topLevelItems.at(row);
}

// Grows the array by one each time. Example: count 3 at row 1 moves 2 pointers up one place before
// the new item goes in.
void QtAbstractPropertyBrowser::insertChild(QtBrowserItem *parent, int row, QtBrowserItem *item)
{
    if (parent == nullptr) {
        m_topLevelItems.insert(row, item);
        return;
    }
    // One more each time: children are mostly made with their parent, rarely added later.
    auto *grown = static_cast<QtBrowserItem **>(std::realloc(
        parent->m_children, (std::size_t(parent->m_childCount) + 1) * sizeof(QtBrowserItem *)));
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    std::memmove(grown + row + 1, grown + row,
                 (std::size_t(parent->m_childCount) - std::size_t(row)) * sizeof(QtBrowserItem *));
    grown[row] = item;
    parent->m_children = grown;
    ++parent->m_childCount;
}

// Moves count - row - 1 pointers down. The array is freed at zero and otherwise not shrunk.
void QtAbstractPropertyBrowser::removeChild(QtBrowserItem *parent, int row)
{
    if (parent == nullptr) {
        m_topLevelItems.removeAt(row);
        return;
    }
    QtBrowserItem **children = parent->m_children;
    std::memmove(children + row, children + row + 1,
                 (std::size_t(parent->m_childCount) - std::size_t(row) - 1) *
                     sizeof(QtBrowserItem *));
    if (--parent->m_childCount == 0) {
        std::free(children);
        parent->m_children = nullptr;
    }
}

// Removes the nulled slots, keeping the order, then renumbers all rows from 0.
void QtAbstractPropertyBrowser::compactChildren(QtBrowserItem *parent)
{
    if (parent == nullptr) {
        m_topLevelItems.removeAll(nullptr);
    } else {
        QtBrowserItem **children = parent->m_children;
        QtBrowserItem **end = std::remove(children, children + parent->m_childCount, nullptr);
        parent->m_childCount = std::uint32_t(end - children);
        if (parent->m_childCount == 0) {
            std::free(children);
            parent->m_children = nullptr;
        }
    }
    renumber(parent, 0);
}

// Sets m_row to the index for every child from `from` to the end.
void QtAbstractPropertyBrowser::renumber(QtBrowserItem *parent, int from)
{
    const int count = childCount(parent);
    for (int i = from; i < count; ++i) {
        childAt(parent, i)->m_row = i;
    }
}

// Items of other browsers are ignored. Setting the current item again calls currentItemSet but
// emits nothing.
void QtAbstractPropertyBrowser::setCurrentItem(QtBrowserItem *item)
{
    if (item != nullptr && item->browser() != this) {
        return;
    }
    if (item == m_currentItem) {
        currentItemSet(item);
        return;
    }
    m_currentItem = item;
    currentItemSet(item);
    emit currentItemChanged(item);
}

// Follows the item's own parents, not the row's. Any disabled row on that path disables the item.
bool QtAbstractPropertyBrowser::isItemEnabled(const QtBrowserItem *item) const
{
    for (; item != nullptr; item = item->parent()) {
        if (!item->m_property->isEnabled()) {
            return false;
        }
    }
    return true;
}

// An item is editable only when a factory is bound to its manager and no row on its path is
// disabled.
bool QtAbstractPropertyBrowser::isItemEditable(const QtBrowserItem *item) const
{
    return item != nullptr && m_factories.contains(item->m_property->m_manager) &&
           isItemEnabled(item);
}

QWidget *QtAbstractPropertyBrowser::createEditor(QtBrowserItem *item, QWidget *parent)
{
    if (!isItemEditable(item)) {
        return nullptr;
    }
    return m_factories.value(item->m_property->m_manager)->createEditor(item->m_property, parent);
}

// Needs no item and checks no enabled state; it needs only a bound factory.
QWidget *QtAbstractPropertyBrowser::createEditorFor(QtProperty *property, QWidget *parent)
{
    QtAbstractEditorFactoryBase *factory =
        property != nullptr ? m_factories.value(property->m_manager) : nullptr;
    return factory != nullptr ? factory->createEditor(property, parent) : nullptr;
}

// Looks only at parent items that already exist. A null anchor gives row 0, and an anchor not
// shown gives the end. Example: shown [a, b, c] with anchor b gives row 2.
void QtAbstractPropertyBrowser::slotPropertyInserted(QtProperty *property, QtProperty *parent,
                                                     QtProperty *after)
{
    const QList<QtBrowserItem *> parentItems = madeItems(parent);
    for (QtBrowserItem *parentItem : parentItems) {
        // Children not made yet come from the list, new row included, when they are; and
        // children made since the list changed have it already.
        if (!parentItem->m_childrenMade) {
            continue;
        }
        const int count = int(parentItem->m_childCount);
        int row = after != nullptr ? -1 : 0;
        bool known = false;
        // One backward pass both checks whether the row is already shown and finds the anchor's
        // last position.
        for (int i = count - 1; i >= 0; --i) {
            const QtProperty *shown = parentItem->m_children[i]->m_property;
            known = known || shown == property;
            if (row < 0 && shown == after) {
                row = i + 1;
            }
        }
        if (known) {
            continue;
        }
        insertItem(createItem(property, parentItem), parentItem, row < 0 ? count : row);
    }
}

// Removes, under each parent item, the last child item of the row only.
void QtAbstractPropertyBrowser::slotPropertyRemoved(QtProperty *property, QtProperty *parent)
{
    const QList<QtBrowserItem *> parentItems = madeItems(parent);
    for (QtBrowserItem *parentItem : parentItems) {
        for (int i = int(parentItem->m_childCount) - 1; i >= 0; --i) {
            if (parentItem->m_children[i]->m_property == property) {
                removeItem(parentItem->m_children[i]);
                break;
            }
        }
    }
}

// removeItem unlinks the item it deletes, so the loop ends once no item of this browser is left.
void QtAbstractPropertyBrowser::slotPropertyDestroyed(QtProperty *property)
{
    while (QtBrowserItem *item = firstItemOf(property)) {
        removeItem(item);
    }
}

// Walks up through first parents until a row has items in this browser. Each of that row's items
// is told, then the walk stops.
void QtAbstractPropertyBrowser::slotPropertyDataChanged(QtProperty *property)
{
    // A row not made yet may still be shown above it (a hint, a value edited on its
    // group row): the nearest rows that are made hear of the change instead.
    for (const QtProperty *changed = property; changed != nullptr;
         changed = changed->parentProperty()) {
        QtBrowserItem *first = firstItemOf(changed);
        for (QtBrowserItem *item = first; item != nullptr; item = nextItemOf(item)) {
            itemChanged(item);
        }
        if (first != nullptr) {
            return;
        }
    }
}

// The default hooks do nothing; a subclass overrides the ones it needs.
void QtAbstractPropertyBrowser::itemsAboutToBeInserted(QtBrowserItem *, int, int) {}
void QtAbstractPropertyBrowser::itemsInserted() {}
void QtAbstractPropertyBrowser::itemsAboutToBeRemoved(QtBrowserItem *, int, int) {}
void QtAbstractPropertyBrowser::itemsRemoved() {}
void QtAbstractPropertyBrowser::itemsAboutToBeReset() {}
void QtAbstractPropertyBrowser::itemsReset() {}
void QtAbstractPropertyBrowser::itemChanged(QtBrowserItem *) {}
void QtAbstractPropertyBrowser::currentItemSet(QtBrowserItem *) {}
void QtAbstractPropertyBrowser::editorBindingChanged(QtAbstractPropertyManager *) {}
