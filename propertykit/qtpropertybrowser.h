// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class QtAbstractPropertyManager;
class QtAbstractPropertyBrowser;
class QtBrowserItem;

// Elements at stable addresses, indexed by number, in blocks: a manager keeps its rows and
// their data here, so a row costs no allocation of its own and a big tree goes in a few
// frees.
template <class T> class QtBlockStorage
{
public:
    static constexpr std::uint32_t BlockSize = 256;

    T &operator[](std::uint32_t index) { return m_blocks[index / BlockSize][index % BlockSize]; }
    const T &operator[](std::uint32_t index) const
    {
        return m_blocks[index / BlockSize][index % BlockSize];
    }
    // Makes room for elements up to `index`.
    void ensure(std::uint32_t index)
    {
        while (std::size_t(index / BlockSize) >= m_blocks.size()) {
            m_blocks.push_back(std::make_unique<T[]>(BlockSize));
        }
    }
    void release() { m_blocks.clear(); }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
};

// One row of a property tree. Created and owned by its manager; deliberately not a
// QObject so that a file with a hundred thousand rows stays small.
class QtProperty
{
public:
    ~QtProperty();

    QtProperty(const QtProperty &) = delete;
    QtProperty &operator=(const QtProperty &) = delete;

    const QString &propertyName() const { return m_name; }
    void setPropertyName(const QString &name);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    QList<QtProperty *> subProperties() const { return subPropertyList(); }
    // The children without a copy of the list, for walks over a whole tree. Children still
    // to be made (setChildrenPending) are made first.
    const QList<QtProperty *> &subPropertyList() const
    {
        if (m_childrenPending) {
            makePendingChildren();
        }
        return m_subProperties;
    }
    // Whether the row has children, made or still to be made; makes none.
    bool hasSubProperties() const { return m_childrenPending || !m_subProperties.isEmpty(); }
    // The children made so far, making none: for walks that must not make a big tree whole.
    const QList<QtProperty *> &madeSubProperties() const { return m_subProperties; }
    // A big tree is made as it is looked at: a pending row's children are made by its
    // manager's children maker (QtAbstractPropertyManager::setChildrenMaker) when first
    // asked for, as if they had always been there (no browser hears of them).
    void setChildrenPending(bool pending) { m_childrenPending = pending; }
    bool childrenPending() const { return m_childrenPending; }
    // The row this one is a child of (the first, should it have several); null at the top.
    QtProperty *parentProperty() const { return m_parent; }
    // Appends `property` as the last child.
    void addSubProperty(QtProperty *property);
    // Inserts `property` after `afterProperty` (first when `afterProperty` is null).
    void insertSubProperty(QtProperty *property, QtProperty *afterProperty);
    void removeSubProperty(QtProperty *property);

    QtAbstractPropertyManager *propertyManager() const { return m_manager; }
    // The row's place in its manager's storage: unique among the manager's rows, and given
    // to a new row once this one is deleted. Lets others keep data of rows by number.
    std::uint32_t slot() const { return m_slot; }
    QString valueText() const;
    // False for a row that only groups others (it shows no value of its own).
    bool hasValue() const;

    // Rows live in their manager's storage: deleting one ends it there, the memory goes
    // with the manager.
    static void operator delete(void *) noexcept {}

private:
    friend class QtAbstractPropertyManager;
    friend class QtAbstractPropertyBrowser;
    explicit QtProperty(QtAbstractPropertyManager *manager, std::uint32_t slot);
    void propertyChanged();
    bool isAncestorOf(const QtProperty *property) const;
    bool hasParent(const QtProperty *parent) const;
    void forgetParent(const QtProperty *parent);
    // Before the list of children changes: every browser showing a row above this one makes
    // this row's items and their children, so that the change reaches it as an insertion
    // or removal of an item.
    void childrenAboutToChange() const;
    void makePendingChildren() const;

    QString m_name;
    QtAbstractPropertyManager *m_manager;
    QList<QtProperty *> m_subProperties;
    // Nearly every row has one parent; a row shown under several keeps the others apart.
    QtProperty *m_parent = nullptr;
    // The row's items in every browser, linked through QtBrowserItem::m_nextOfProperty.
    QtBrowserItem *m_firstItem = nullptr;
    // The row's place in its manager's storage.
    std::uint32_t m_slot;
    bool m_enabled = true;
    bool m_hasMoreParents = false;
    bool m_childrenPending = false;
};

// Creates named properties, holds their values and announces changes. Deleting a
// manager deletes its properties and so removes their rows from every browser.
class QtAbstractPropertyManager : public QObject
{
    Q_OBJECT
public:
    explicit QtAbstractPropertyManager(QObject *parent = nullptr);
    ~QtAbstractPropertyManager() override;

    QSet<QtProperty *> properties() const;
    void clear() const;
    QtProperty *addProperty(const QString &name = QString());
    // Ends every row of `managers` at once, for managers about to be deleted together: no
    // signals, no row taken out of its parent one by one, the memory in a few frees. Only
    // when no browser has an item of the rows and none is a parent or child of a row of
    // another manager; false (and nothing done) otherwise, and the rows then go one by one
    // as the managers are deleted.
    static bool releaseTogether(const QList<QtAbstractPropertyManager *> &managers);
    // Makes the children of this manager's pending rows (QtProperty::setChildrenPending)
    // when they are first asked for, adding them with addSubProperty.
    void setChildrenMaker(std::function<void(QtProperty *)> maker)
    {
        m_childrenMaker = std::move(maker);
    }

    virtual QString valueText(const QtProperty *property) const;

    // The row's value as a variant, so that a browser can restore it when an edit
    // is cancelled. Managers without a value return an invalid variant.
    virtual QVariant variantValue(const QtProperty *property) const;
    virtual void setVariantValue(QtProperty *property, const QVariant &value);

Q_SIGNALS:
    void propertyInserted(QtProperty *property, QtProperty *parent, QtProperty *after);
    void propertyChanged(QtProperty *property);
    void propertyRemoved(QtProperty *property, QtProperty *parent);
    void propertyDestroyed(QtProperty *property);

protected:
    virtual bool hasValue(const QtProperty *property) const;
    virtual void initializeProperty(QtProperty *property) = 0;
    virtual void uninitializeProperty(QtProperty *property);
    // Hands over the data of every row at once (releaseTogether() frees it elsewhere); the
    // manager keeps none. Data that a row owns must be plain memory: no QObject, no GUI.
    virtual void takeRowData(std::vector<std::shared_ptr<void>> &data);
    // The place of a row of this manager in its storage, so that managers can keep their
    // data in storage of the same numbering; false for a row of another manager.
    bool findSlot(const QtProperty *property, std::uint32_t *slot) const
    {
        if (property == nullptr || property->m_manager != this) {
            return false;
        }
        *slot = property->m_slot;
        return true;
    }

private:
    friend class QtProperty;
    friend class QtAbstractPropertyBrowser;

    void forgetProperty(QtProperty *property);
    QtProperty *propertyAt(std::uint32_t slot) const
    {
        return std::launder(reinterpret_cast<QtProperty *>(const_cast<Cell *>(&m_cells[slot])));
    }

    // Raw room for one row.
    struct alignas(QtProperty) Cell
    {
        unsigned char bytes[sizeof(QtProperty)];
    };
    QtBlockStorage<Cell> m_cells;
    // Whether each slot holds a row; the row itself is in the slot's cell.
    std::vector<bool> m_live;
    std::vector<std::uint32_t> m_freeSlots;
    // Browsers showing rows of this manager; told before a bulk deletion so they can
    // drop all affected rows at once instead of one by one.
    QList<QtAbstractPropertyBrowser *> m_browsers;
    // Set while releaseTogether() looks at this manager's rows.
    bool m_releasing = false;
    std::function<void(QtProperty *)> m_childrenMaker;
};

class QtAbstractEditorFactoryBase : public QObject
{
    Q_OBJECT
public:
    virtual QWidget *createEditor(QtProperty *property, QWidget *parent) = 0;

protected:
    explicit QtAbstractEditorFactoryBase(QObject *parent = nullptr);

    virtual void breakConnection(QtAbstractPropertyManager *manager) = 0;

protected Q_SLOTS:
    virtual void managerDestroyed(QObject *manager) = 0;

private:
    friend class QtAbstractPropertyBrowser;
};

// Makes editors for the rows of the managers it is bound to.
template <class PropertyManager> class QtAbstractEditorFactory : public QtAbstractEditorFactoryBase
{
public:
    explicit QtAbstractEditorFactory(QObject *parent = nullptr)
        : QtAbstractEditorFactoryBase(parent)
    {
    }

    QWidget *createEditor(QtProperty *property, QWidget *parent) override
    {
        PropertyManager *manager = propertyManager(property);
        if (manager == nullptr) {
            return nullptr;
        }
        return createEditor(manager, property, parent);
    }

    void addPropertyManager(PropertyManager *manager)
    {
        if (manager == nullptr || m_managers.contains(manager)) {
            return;
        }
        m_managers.insert(manager);
        connectPropertyManager(manager);
        connect(manager, &QObject::destroyed, this, &QtAbstractEditorFactory::managerDestroyed);
    }

    void removePropertyManager(PropertyManager *manager)
    {
        if (!m_managers.remove(manager)) {
            return;
        }
        disconnect(manager, &QObject::destroyed, this, &QtAbstractEditorFactory::managerDestroyed);
        disconnectPropertyManager(manager);
    }

    QSet<PropertyManager *> propertyManagers() const { return m_managers; }

    PropertyManager *propertyManager(QtProperty *property) const
    {
        if (property == nullptr) {
            return nullptr;
        }
        QtAbstractPropertyManager *owner = property->propertyManager();
        for (PropertyManager *manager : m_managers) {
            if (static_cast<QtAbstractPropertyManager *>(manager) == owner) {
                return manager;
            }
        }
        return nullptr;
    }

protected:
    virtual void connectPropertyManager(PropertyManager *manager) = 0;
    virtual QWidget *createEditor(PropertyManager *manager, QtProperty *property,
                                  QWidget *parent) = 0;
    virtual void disconnectPropertyManager(PropertyManager *manager) = 0;

    void managerDestroyed(QObject *manager) override
    {
        for (PropertyManager *candidate : m_managers) {
            if (static_cast<QObject *>(candidate) == manager) {
                // Already half destroyed: only forget it.
                m_managers.remove(candidate);
                return;
            }
        }
    }

private:
    void breakConnection(QtAbstractPropertyManager *manager) override
    {
        for (PropertyManager *candidate : m_managers) {
            if (static_cast<QtAbstractPropertyManager *>(candidate) == manager) {
                removePropertyManager(candidate);
                return;
            }
        }
    }

    QSet<PropertyManager *> m_managers;
};

// One appearance of a property in one browser. A browser makes the items of its top-level
// properties at once and those below an item when they are first asked for (the view opens
// the row, code asks for its children, or for the items of a property further down), so a
// big tree costs only the rows anyone has looked at.
class QtBrowserItem
{
public:
    QtProperty *property() const { return m_property; }
    QtBrowserItem *parent() const
    {
        return (m_up & browserTag) != 0 ? nullptr : reinterpret_cast<QtBrowserItem *>(m_up);
    }
    QList<QtBrowserItem *> children() const
    {
        makeChildren();
        return QList<QtBrowserItem *>(m_children, m_children + m_childCount);
    }
    // The children without a copy of the list.
    int childCount() const
    {
        makeChildren();
        return int(m_childCount);
    }
    QtBrowserItem *child(int row) const
    {
        makeChildren();
        return m_children[row];
    }
    QtAbstractPropertyBrowser *browser() const;

private:
    friend class QtAbstractPropertyBrowser;
    friend class QtTreePropertyBrowser;
    friend class QtPropertyTreeModel;
    friend class QtProperty;

    static constexpr quintptr browserTag = 1;

    QtBrowserItem(QtAbstractPropertyBrowser *browser, QtProperty *property, QtBrowserItem *parent)
        : m_property(property),
          m_up(parent != nullptr ? reinterpret_cast<quintptr>(parent)
                                 : reinterpret_cast<quintptr>(browser) | browserTag)
    {
    }
    ~QtBrowserItem() { std::free(m_children); }
    void makeChildren() const
    {
        if (!m_childrenMade) {
            makeChildrenNow();
        }
    }
    void makeChildrenNow() const;

    QtProperty *m_property;
    // The parent item; for a top-level item its browser, marked in the lowest bit. Items
    // below find their browser through the top: a big tree has one item per row.
    quintptr m_up;
    // Next item of the same property, in this or another browser (a property may be shown
    // under several parents and in several browsers).
    QtBrowserItem *m_nextOfProperty = nullptr;
    // Exactly as many as there are children (a group has a handful); null when none.
    QtBrowserItem **m_children = nullptr;
    std::uint32_t m_childCount : 31 = 0;
    // False until the children are made; until then m_children is null.
    std::uint32_t m_childrenMade : 1 = false;
    int m_row = 0;
};

class QtAbstractPropertyBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit QtAbstractPropertyBrowser(QWidget *parent = nullptr);
    ~QtAbstractPropertyBrowser() override;

    QList<QtProperty *> properties() const;
    // Every item of the property in this browser; those not made yet are made, with the
    // items above them.
    QList<QtBrowserItem *> items(QtProperty *property) const;
    QtBrowserItem *topLevelItem(QtProperty *property) const;
    QList<QtBrowserItem *> topLevelItems() const { return m_topLevelItems; }
    void clear();

    // The manager parameter is not deduced, so a subclass manager (the GUID
    // manager) binds to its base class's factory without a cast.
    template <class PropertyManager>
    void setFactoryForManager(std::type_identity_t<PropertyManager> *manager,
                              QtAbstractEditorFactory<PropertyManager> *factory)
    {
        if (manager == nullptr || factory == nullptr) {
            return;
        }
        QtAbstractPropertyManager *abstractManager = manager;
        unsetFactoryForManager(abstractManager);
        factory->addPropertyManager(manager);
        bindFactory(abstractManager, factory);
    }
    void unsetFactoryForManager(QtAbstractPropertyManager *manager);
    QtAbstractEditorFactoryBase *factoryForManager(QtAbstractPropertyManager *manager) const
    {
        return m_factories.value(manager);
    }

    QtBrowserItem *currentItem() const { return m_currentItem; }
    void setCurrentItem(QtBrowserItem *item);

    // True when the item's property and every property above it in this browser
    // are enabled.
    bool isItemEnabled(const QtBrowserItem *item) const;
    // True when the item can get an editor: enabled and bound to a factory.
    bool isItemEditable(const QtBrowserItem *item) const;
    // The row's editor made through the bound factory, or null.
    QWidget *createEditor(QtBrowserItem *item, QWidget *parent);
    // An editor of `property` made through its manager's factory, or null; the caller
    // has checked that the row showing it may be edited.
    QWidget *createEditorFor(QtProperty *property, QWidget *parent);

Q_SIGNALS:
    void currentItemChanged(QtBrowserItem *item);

public Q_SLOTS:
    QtBrowserItem *addProperty(QtProperty *property);
    QtBrowserItem *insertProperty(QtProperty *property, QtProperty *afterProperty);
    void removeProperty(QtProperty *property);

protected:
    // Structure hooks for the view. An inserted item is complete (its children are made
    // when asked for) when itemsAboutToBeInserted runs and is linked in before itemsInserted.
    // Children made on demand are no insertion: nobody has seen their parent's rows yet.
    virtual void itemsAboutToBeInserted(QtBrowserItem *parent, int row, int count);
    virtual void itemsInserted();
    virtual void itemsAboutToBeRemoved(QtBrowserItem *parent, int row, int count);
    virtual void itemsRemoved();
    virtual void itemsAboutToBeReset();
    virtual void itemsReset();
    virtual void itemChanged(QtBrowserItem *item);
    virtual void currentItemSet(QtBrowserItem *item);
    virtual void editorBindingChanged(QtAbstractPropertyManager *manager);

    const QList<QtBrowserItem *> &topLevelItemList() const { return m_topLevelItems; }
    // True during clear(): no item outlives the reset, so nothing of them need be kept.
    bool isClearing() const { return m_clearing; }

private Q_SLOTS:
    void slotPropertyInserted(QtProperty *property, QtProperty *parent, QtProperty *after);
    void slotPropertyRemoved(QtProperty *property, QtProperty *parent);
    void slotPropertyDestroyed(QtProperty *property);
    void slotPropertyDataChanged(QtProperty *property);

private:
    friend class QtAbstractPropertyManager;
    friend class QtProperty;
    friend class QtBrowserItem;

    void bindFactory(QtAbstractPropertyManager *manager, QtAbstractEditorFactoryBase *factory);
    void factoryDestroyed(QObject *factory);
    void managerDestroyed(QObject *manager);
    void managerAboutToClear(QtAbstractPropertyManager *manager);
    void connectManager(QtAbstractPropertyManager *manager);

    QtBrowserItem *createItem(QtProperty *property, QtBrowserItem *parent);
    void makeChildren(QtBrowserItem *item);
    // Makes every item of `property` in this browser, and the items above them.
    void makeItemsOf(const QtProperty *property);
    void makeChildrenOfItems(const QtProperty *property);
    // The property's items made so far, in this browser.
    QList<QtBrowserItem *> madeItems(const QtProperty *property) const;
    // The property's first item in this browser, and the next one after `item`.
    QtBrowserItem *firstItemOf(const QtProperty *property) const;
    QtBrowserItem *nextItemOf(const QtBrowserItem *item) const;
    void collectDoomed(QtAbstractPropertyManager *manager, QtBrowserItem *item,
                       QList<QtBrowserItem *> &doomed) const;
    void insertItem(QtBrowserItem *item, QtBrowserItem *parent, int row);
    void removeItem(QtBrowserItem *item);
    void deleteItemTree(QtBrowserItem *item);
    // Clears the current item when it lies in the subtree of `item`; true when it did.
    bool forgetCurrentWithin(const QtBrowserItem *item);
    void unregisterItem(QtBrowserItem *item);
    int childCount(const QtBrowserItem *parent) const;
    QtBrowserItem *childAt(const QtBrowserItem *parent, int row) const;
    void insertChild(QtBrowserItem *parent, int row, QtBrowserItem *item);
    void removeChild(QtBrowserItem *parent, int row);
    // Drops the null entries of the parent's children and numbers the rest.
    void compactChildren(QtBrowserItem *parent);
    void renumber(QtBrowserItem *parent, int from);

    QList<QtBrowserItem *> m_topLevelItems;
    // The items live in blocks, reused once deleted, and are freed at once when the
    // browser holds none: showing another file drops a big tree in a few frees.
    struct alignas(QtBrowserItem) ItemCell
    {
        unsigned char bytes[sizeof(QtBrowserItem)];
    };
    QtBlockStorage<ItemCell> m_itemCells;
    std::uint32_t m_usedItemCells = 0;
    std::vector<QtBrowserItem *> m_freeItems;
    qsizetype m_itemCount = 0;
    QHash<QtAbstractPropertyManager *, QtAbstractEditorFactoryBase *> m_factories;
    QSet<QtAbstractPropertyManager *> m_connectedManagers;
    QtBrowserItem *m_currentItem = nullptr;
    bool m_clearing = false;
};
