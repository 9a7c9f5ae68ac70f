// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxPropertyLinker.h"

#include "MaterialDocument.h"
#include "PropertyRowTexts.h"
#include "formatGuid.h"
#include "vxValueKinds.h"
#include "vxReport.h"
#include "vxRowTarget.h"
#include "ColorSourceClasses.h"
#include "xmatFile.h"

#include "QtGuidPropertyManager.h"
#include "qteditorfactory.h"
#include "qtpropertybrowser.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_set>

namespace {

// Source name passed to vxReport when an edit is refused.
const std::string sourceName = "vxPropertyLinker";

// The five editor factories every browser shares. Made on first use and never deleted:
// browsers of earlier files may still hold bindings to them.
QtSpinBoxFactory *spinBoxFactory()
{
    static QtSpinBoxFactory *factory = new QtSpinBoxFactory;
    return factory;
}

// One factory serves both the string rows and the GUID rows, since attachToBrowser binds it to
// both managers.
QtLineEditFactory *lineEditFactory()
{
    static QtLineEditFactory *factory = new QtLineEditFactory;
    return factory;
}

QtCheckBoxFactory *checkBoxFactory()
{
    static QtCheckBoxFactory *factory = new QtCheckBoxFactory;
    return factory;
}

QtDoubleSpinBoxFactory *doubleSpinBoxFactory()
{
    static QtDoubleSpinBoxFactory *factory = new QtDoubleSpinBoxFactory;
    return factory;
}

QtEnumEditorFactory *enumEditorFactory()
{
    static QtEnumEditorFactory *factory = new QtEnumEditorFactory;
    return factory;
}

// Shown text of a byte string: Latin-1, up to the first zero byte.
QString displayText(const std::string &bytes)
{
    // For the bytes a, b, zero, c the zero sits at 2, so the text is the two characters ab; with
    // no zero byte the whole string is shown.
    const std::size_t end = bytes.find('\0');
    const std::size_t length = end == std::string::npos ? bytes.size() : end;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(length));
}

} // namespace

// Every manager is made without a QObject parent, so the destructor deletes each one itself. The
// four integer managers serve Char, U16, U32 and Int in that order, as integerIndex numbers them.
vxPropertyLinker::vxPropertyLinker()
    : m_groupManager(new QtGroupPropertyManager),
      m_intManagers{new QtIntPropertyManager, new QtIntPropertyManager, new QtIntPropertyManager,
                    new QtIntPropertyManager},
      m_stringManager(new QtStringPropertyManager),
      m_dateTimeManager(new QtDateTimePropertyManager), m_boolManager(new QtBoolPropertyManager),
      m_doubleManager(new QtDoublePropertyManager), m_guidManager(new QtGuidPropertyManager),
      m_enumManager(new QtEnumPropertyManager)
{
    // The group manager calls back here to make a pending group's rows. makeRowsOf relies on this:
    // it asks an opened group for its subPropertyList so that makeChildren runs.
    m_groupManager->setChildrenMaker([this](QtProperty *group) { makeChildren(group); });
}

vxPropertyLinker::~vxPropertyLinker()
{
    // A shown file's rows go with their managers: at once when no browser shows them (the
    // window detaches first), else one by one so that the browser follows.
    QtAbstractPropertyManager::releaseTogether(
        {m_groupManager, m_intManagers[0], m_intManagers[1], m_intManagers[2], m_intManagers[3],
         m_stringManager, m_dateTimeManager, m_boolManager, m_doubleManager, m_guidManager,
         m_enumManager});
    // Deleted only after releaseTogether has let the rows go.
    delete m_groupManager;
    for (QtIntPropertyManager *manager : m_intManagers) {
        delete manager;
    }
    delete m_stringManager;
    delete m_dateTimeManager;
    delete m_boolManager;
    delete m_doubleManager;
    delete m_guidManager;
    delete m_enumManager;
}

// Slot s sits in block s / BlockSize, at index s % BlockSize. Blocks are only ever appended, so
// slots already set never move. A new block starts value-initialized, so every slot not yet set
// reads as nullptr.
void vxPropertyLinker::MemberTable::set(std::uint32_t slot, void *member)
{
    const std::size_t block = slot / BlockSize;
    while (m_blocks.size() <= block) {
        m_blocks.push_back(std::make_unique<void *[]>(BlockSize));
    }
    m_blocks[block][slot % BlockSize] = member;
}

// A slot past the last block reads as nullptr without growing the table, which is what
// memberAddress gives for a row it does not know.
void *vxPropertyLinker::MemberTable::at(std::uint32_t slot) const
{
    const std::size_t block = slot / BlockSize;
    return block < m_blocks.size() ? m_blocks[block][slot % BlockSize] : nullptr;
}

// Finds the table for the row's manager: m_members[i] belongs to managers[i]. Group rows and rows
// of any other manager get nullptr, and their members are kept in m_otherMembers instead.
vxPropertyLinker::MemberTable *vxPropertyLinker::memberTable(const QtProperty *property)
{
    const QtAbstractPropertyManager *manager = property->propertyManager();
    const QtAbstractPropertyManager *const managers[MemberTableCount] = {
        m_intManagers[0], m_intManagers[1], m_intManagers[2], m_intManagers[3], m_stringManager,
        m_dateTimeManager, m_boolManager,   m_doubleManager,  m_guidManager,    m_enumManager};
    for (std::size_t i = 0; i < MemberTableCount; ++i) {
        if (managers[i] == manager) {
            return &m_members[i];
        }
    }
    return nullptr;
}

void vxPropertyLinker::attachToBrowser(QtAbstractPropertyBrowser *browser)
{
    // Attaching twice would connect every slot twice and store each edit twice.
    detachFromBrowser();
    m_browser = browser;
    if (browser == nullptr) {
        return;
    }
    // Drops whatever rows the browser showed before, so once the top rows are added below it holds
    // only this linker's rows.
    browser->clear();
    // The tree says what material rows hold (hints, value types, copy texts).
    if (auto *tree = qobject_cast<QtTreePropertyBrowser *>(browser)) {
        tree->setRowTexts(&PropertyRowTexts::browserTexts());
    }

    // detachFromBrowser unsets the factories but never disconnects these signals, so on a later
    // attach Qt::UniqueConnection is what keeps each connection single.
    for (QtIntPropertyManager *manager : m_intManagers) {
        browser->setFactoryForManager(manager, spinBoxFactory());
        // The int slot gets an unsigned 32-bit value above 2147483647 as the int with the
        // same 32 bits; the write-back stores exactly those bits.
        connect(manager, &QtIntPropertyManager::valueChanged, this,
                qOverload<QtProperty *, int>(&vxPropertyLinker::setValue), Qt::UniqueConnection);
    }
    browser->setFactoryForManager(m_stringManager, lineEditFactory());
    connect(m_stringManager, &QtStringPropertyManager::valueChanged, this,
            qOverload<QtProperty *, const QString &>(&vxPropertyLinker::setValue),
            Qt::UniqueConnection);
    browser->setFactoryForManager(m_boolManager, checkBoxFactory());
    connect(m_boolManager, &QtBoolPropertyManager::valueChanged, this,
            qOverload<QtProperty *, bool>(&vxPropertyLinker::setValue), Qt::UniqueConnection);
    browser->setFactoryForManager(m_doubleManager, doubleSpinBoxFactory());
    connect(m_doubleManager, &QtDoublePropertyManager::valueChanged, this,
            qOverload<QtProperty *, double>(&vxPropertyLinker::setValue), Qt::UniqueConnection);
    browser->setFactoryForManager(m_guidManager, lineEditFactory());
    // The GUID manager is connected through the string manager's signal, but to setGuidValue, so
    // its edits are read as GUID digits rather than stored as text.
    connect(m_guidManager, &QtStringPropertyManager::valueChanged, this,
            &vxPropertyLinker::setGuidValue, Qt::UniqueConnection);
    browser->setFactoryForManager(m_enumManager, enumEditorFactory());
    connect(m_enumManager, &QtEnumPropertyManager::valueChanged, this,
            qOverload<QtProperty *, int>(&vxPropertyLinker::setValue), Qt::UniqueConnection);

    // Top rows are added in the order they were registered, and each brings the rows below it.
    for (QtProperty *property : std::as_const(m_topLevelProperties)) {
        browser->addProperty(property);
    }
}

void vxPropertyLinker::detachFromBrowser()
{
    if (m_browser.isNull()) {
        return;
    }
    QtAbstractPropertyBrowser *browser = m_browser;
    m_browser = nullptr;
    for (QtIntPropertyManager *manager : m_intManagers) {
        browser->unsetFactoryForManager(manager);
    }
    browser->unsetFactoryForManager(m_stringManager);
    browser->unsetFactoryForManager(m_boolManager);
    browser->unsetFactoryForManager(m_doubleManager);
    // Cast to the string manager type that lineEditFactory edits, so the unset names the same
    // manager the factory was bound for.
    browser->unsetFactoryForManager(static_cast<QtStringPropertyManager *>(m_guidManager));
    browser->unsetFactoryForManager(m_enumManager);
    browser->clear();
}

// Finds the member a row edits: a slot lookup in the manager's table, or else a linear search of
// m_otherMembers. Gives nullptr for a null row, for a group, and for a released row whose slot
// releaseRow cleared.
void *vxPropertyLinker::memberAddress(QtProperty *property)
{
    if (property == nullptr) {
        return nullptr;
    }
    if (const MemberTable *table = memberTable(property)) {
        return table->at(property->slot());
    }
    for (const auto &[row, member] : m_otherMembers) {
        if (row == property) {
            return member;
        }
    }
    return nullptr;
}

// Records the row's member, if it has one, and hangs the row under the innermost pushed parent or
// among the top rows. The index by member is kept up only once madeRowsOf has built it; before
// that, the tree walk there finds this row.
void vxPropertyLinker::registerProperty(QtProperty *property, void *member, bool editable)
{
    if (member != nullptr) {
        property->setEnabled(editable);
    }
    // Groups have no member: a lookup that finds nothing gives the same answer.
    if (member != nullptr) {
        if (m_rowsIndexed) {
            m_rowsByMember.add(member, property);
        }
        if (MemberTable *table = memberTable(property)) {
            table->set(property->slot(), member);
        } else {
            m_otherMembers.emplace_back(property, member);
        }
    }
    // pushParent makes this row the parent of the rows registered after it.
    m_lastRegistered = property;
    if (!m_parents.isEmpty()) {
        m_parents.last()->addSubProperty(property);
    } else {
        m_topLevelProperties.append(property);
    }
}

// Labels are cached by name so that rows with the same name share one QString. Once the cache
// holds 16384 names, a new name still gets its text but is not stored.
QString vxPropertyLinker::label(const std::string &name)
{
    const auto found = m_labels.find(name);
    if (found != m_labels.end()) {
        return found->second;
    }
    QString text = QString::fromLatin1(name);
    // Numbered labels ("Properties[12]") and paths recur less; the table stays small all
    // the same.
    constexpr std::size_t maximumLabels = 16384;
    if (m_labels.size() < maximumLabels) {
        m_labels.emplace(name, text);
    }
    return text;
}

// The cache is keyed by the address of the names vector, and the names last converted are kept
// beside the texts. If the vector at that address now holds other names, they are converted again.
// For example, a vector of two names is converted once, and later rows using it get the same two
// texts back.
QStringList vxPropertyLinker::enumTexts(const std::vector<std::string> &names)
{
    auto &[known, texts] = m_enumTexts[&names];
    if (known != names || (texts.isEmpty() && !names.empty())) {
        known = names;
        texts.clear();
        texts.reserve(static_cast<qsizetype>(names.size()));
        for (const std::string &text : names) {
            texts.append(QString::fromLatin1(text));
        }
    }
    return texts;
}

// row.member is cast to the type its kind names, so it must point at such an object; a Guid row's
// member must hold the 16 bytes that setGuidValue writes.
void vxPropertyLinker::addRow(const vxRow &row)
{
    switch (row.kind) {
    case vxRowKind::Group: {
        QtProperty *property = m_groupManager->addProperty(label(row.name));
        // Set here because registerProperty sets the enabled state only for rows that have a
        // member.
        property->setEnabled(row.editable);
        registerProperty(property, nullptr, true);
        return;
    }
    case vxRowKind::Char:
    case vxRowKind::U16:
    case vxRowKind::U32:
    case vxRowKind::Int:
        addIntegerRow(row.kind, row.member, row.name, row.editable);
        return;
    case vxRowKind::Float:
        addFloatRow(*static_cast<float *>(row.member), row.name, row.editable);
        return;
    case vxRowKind::Bool:
        addBoolRow(*static_cast<bool *>(row.member), row.name, row.editable);
        return;
    case vxRowKind::String:
        addStringRow(*static_cast<std::string *>(row.member), row.name, row.editable);
        return;
    case vxRowKind::Guid:
        addGuidRow(static_cast<std::uint8_t *>(row.member), row.name, row.editable);
        return;
    case vxRowKind::DateTime:
        addDateTimeRow(*static_cast<std::uint64_t *>(row.member), row.name, row.editable);
        return;
    case vxRowKind::Enum:
        addEnumRow(*static_cast<std::uint32_t *>(row.member), *row.enumNames, row.name,
                   row.editable);
        return;
    }
}

// Returns true when a group row now stands in for the object, its rows left to makeChildren until
// the group is first opened. Returns false when the object's rows are to be made now.
bool vxPropertyLinker::deferObject(vxDummyClass::WrittenClassBase &object, const std::string &name,
                                   bool editable)
{
    // The top rows are made at once: they are what a file opens at.
    if (!m_lazyRows || m_parents.isEmpty() || object.madeForOnePass) {
        return false;
    }
    addRow({vxRowKind::Group, name, editable});
    QtProperty *group = m_lastRegistered;
    group->setChildrenPending(true);
    m_pendingObjects.emplace(group, &object);
    // Set only while makeRowsOf opens groups: the groups made pending then are the next level it
    // searches.
    if (m_newPending != nullptr) {
        m_newPending->push_back(group);
    }
    return true;
}

// Makes the rows of a group that deferObject left pending. The entry is erased before the walk, so
// a second request for the same group, even one made during the walk, returns at once.
void vxPropertyLinker::makeChildren(QtProperty *group)
{
    const auto found = m_pendingObjects.find(group);
    if (found == m_pendingObjects.end()) {
        return;
    }
    vxDummyClass::WrittenClassBase *object = found->second;
    m_pendingObjects.erase(found);
    // Made in the middle of anything (a fill, a walk): the fill's own state comes back after.
    const QList<QtProperty *> parents = std::exchange(m_parents, {group});
    QtProperty *const lastRegistered = std::exchange(m_lastRegistered, group);
    try {
        // Rows from the walk land under the group, since it is now the only parent.
        object->assignMemberProperties(vxRowTarget(this));
    } catch (const std::exception &) {
        // The object passed the same walk when the file was read, so this is not expected;
        // whatever rows it added stay, and the tree goes on.
    }
    // Restored after a throw as well, since the catch above swallows the walk's exception.
    m_parents = parents;
    m_lastRegistered = lastRegistered;
}

// Makes the rows of the given members where they are still pending, opening only the groups whose
// objects hold one of them. Members that already have rows are dropped first, and if none is left
// nothing is walked.
void vxPropertyLinker::makeRowsOf(const std::vector<const void *> &members)
{
    if (m_pendingObjects.empty() || members.empty()) {
        return;
    }
    std::unordered_set<const void *> wanted;
    for (const void *member : members) {
        if (madeRowsOf(member).isEmpty()) {
            wanted.insert(member);
        }
    }
    if (wanted.empty()) {
        return;
    }
    // Tells whether an object holds a wanted member, walking its rows without making any.
    struct Hit
    {
    };
    // Throwing Hit stops the walk at the first wanted member, so the rest of the object is not
    // visited. Hit does not derive from std::exception, so the second catch in holds never takes
    // it, while any other exception counts as not held.
    vxEachRowSink probe([&wanted](const vxRow &row) {
        if (row.member != nullptr && wanted.contains(row.member)) {
            throw Hit();
        }
    });
    const auto holds = [&probe](vxDummyClass::WrittenClassBase *object) {
        try {
            object->assignMemberProperties(vxRowTarget(probe));
        } catch (const Hit &) {
            return true;
        } catch (const std::exception &) {
        }
        return false;
    };
    // First every object not shown yet, then, level by level, those made pending by
    // opening the ones that held a member.
    std::vector<QtProperty *> look;
    look.reserve(m_pendingObjects.size());
    for (const auto &[row, object] : m_pendingObjects) {
        look.push_back(const_cast<QtProperty *>(row));
    }
    // Ends when a round opens no group that leaves new groups pending. Every object holding any
    // wanted member is opened, not just the first one found.
    while (!look.empty()) {
        std::vector<QtProperty *> opened;
        for (QtProperty *row : look) {
            const auto found = m_pendingObjects.find(row);
            if (found != m_pendingObjects.end() && holds(found->second)) {
                opened.push_back(row);
            }
        }
        std::vector<QtProperty *> next;
        m_newPending = &next;
        for (QtProperty *row : opened) {
            // Asking a pending group for its rows runs makeChildren through the children maker,
            // and deferObject records in next the groups that this leaves pending.
            row->subPropertyList();
        }
        m_newPending = nullptr;
        look = std::move(next);
    }
}

void vxPropertyLinker::pushParent()
{
    // Nothing is pushed while no row has been registered.
    if (m_lastRegistered != nullptr) {
        m_parents.append(m_lastRegistered);
    }
}

void vxPropertyLinker::popParent()
{
    if (!m_parents.isEmpty()) {
        m_parents.removeLast();
    }
}

void vxPropertyLinker::addIntegerRow(vxRowKind kind, void *member, const std::string &name,
                                     bool editable)
{
    // integerIndex picks the manager for this kind. Rows of one integer kind therefore all share a
    // manager, and integerKind can recover the kind from the manager.
    QtIntPropertyManager *manager = m_intManagers[std::size_t(integerIndex(kind))];
    QtProperty *property = manager->addProperty(label(name));
    // The range first: it is the member's whole range, so the row shows the stored value.
    const vxValueKind &facts = valueKind(kind);
    manager->setRange(property, facts.minimum, facts.maximum);
    manager->setValue(property, loadInteger(kind, member));
    registerProperty(property, member, editable);
}

// Char gives 0 and Int gives 3. Char, U16, U32 and Int must stay consecutive enumerators in that
// order for this and integerKind to agree.
int vxPropertyLinker::integerIndex(vxRowKind kind)
{
    return static_cast<int>(kind) - static_cast<int>(vxRowKind::Char);
}

// The inverse of integerIndex. Enum rows also carry an int, so setValue and refreshProperty use
// the nullopt from here to tell them apart from integer rows.
std::optional<vxRowKind>
vxPropertyLinker::integerKind(const QtAbstractPropertyManager *manager) const
{
    for (std::size_t i = 0; i < m_intManagers.size(); ++i) {
        if (m_intManagers[i] == manager) {
            return static_cast<vxRowKind>(static_cast<int>(vxRowKind::Char) + int(i));
        }
    }
    return std::nullopt;
}

void vxPropertyLinker::addFloatRow(float &member, const std::string &name, bool editable)
{
    QtProperty *property = m_doubleManager->addProperty(label(name));
    // The whole float range, so that every finite float shows as it is stored.
    m_doubleManager->setRange(property, -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::max());
    // Every float is exactly representable as a double, so the row starts at the stored value.
    m_doubleManager->setValue(property, static_cast<double>(member));
    m_doubleManager->setDecimals(property, 8);
    registerProperty(property, &member, editable);
}

void vxPropertyLinker::addBoolRow(bool &member, const std::string &name, bool editable)
{
    // The file's byte may hold any value; read it as a byte, not as a C++ bool.
    unsigned char byte = 0;
    // Reading a bool object whose byte is neither 0 nor 1 is undefined behaviour; copying the byte
    // out avoids that, and any nonzero byte shows as checked.
    std::memcpy(&byte, &member, 1);
    QtProperty *property = m_boolManager->addProperty(label(name));
    m_boolManager->setValue(property, byte != 0);
    registerProperty(property, &member, editable);
}

void vxPropertyLinker::addStringRow(std::string &member, const std::string &name, bool editable)
{
    QtProperty *property = m_stringManager->addProperty(label(name));
    // Texts recur (type names, paths): whole ones share a string like the labels.
    m_stringManager->setValue(
        property, member.find('\0') == std::string::npos ? label(member) : displayText(member));
    // The limit comes after the value: while the row has no limit, setValue cannot refuse a stored
    // text however long it is, so the row shows what the file holds.
    m_stringManager->setMaxLength(property, int(vxMostTextBytes));
    registerProperty(property, &member, editable);
}

void vxPropertyLinker::addGuidRow(std::uint8_t *guid16, const std::string &name, bool editable)
{
    QtProperty *property = m_guidManager->addProperty(label(name));
    // The 16 bytes at guid16 are shown as formatGuid's text, and setGuidValue writes edits back
    // into the same 16 bytes.
    m_guidManager->setValue(property, QString::fromLatin1(formatGuid(guid16)));
    registerProperty(property, guid16, editable);
}

void vxPropertyLinker::addDateTimeRow(std::uint64_t &fileTime, const std::string &name,
                                      bool editable)
{
    // The file time is turned into Unix seconds and read as UTC. attachToBrowser binds no editor
    // factory for this manager, so the row cannot be edited whatever editable says.
    const QDateTime shown =
        QDateTime::fromSecsSinceEpoch(vxFileTimeUnixSeconds(fileTime), Qt::UTC);
    QtProperty *property = m_dateTimeManager->addProperty(label(name));
    m_dateTimeManager->setValue(property, shown);
    registerProperty(property, &fileTime, editable);
}

void vxPropertyLinker::addEnumRow(std::uint32_t &value, const std::vector<std::string> &names,
                                  const std::string &name, bool editable)
{
    QtProperty *property = m_enumManager->addProperty(label(name));
    // The names go in before the value, since setValue ignores a position outside the names. With
    // three names and a stored 5, the row stays at the first name that setEnumNames chose. A
    // stored value above 2147483647 turns negative under the int cast and is ignored the same way.
    m_enumManager->setEnumNames(property, enumTexts(names));
    m_enumManager->setValue(property, static_cast<int>(value));
    registerProperty(property, &value, editable);
}

void vxPropertyLinker::setDocument(MaterialDocument *document)
{
    if (m_document != nullptr) {
        // Drops every connection from the old document to this linker before connecting the new
        // one, so changes to a former document never reach these rows.
        disconnect(m_document, nullptr, this, nullptr);
    }
    m_document = document;
    if (document != nullptr) {
        connect(document, &MaterialDocument::memberChanged, this, &vxPropertyLinker::refreshMember);
        connect(document, &MaterialDocument::entryInserted, this,
                &vxPropertyLinker::insertEntryRows);
        connect(document, &MaterialDocument::entryAboutToBeRemoved, this,
                &vxPropertyLinker::removeEntryRows);
        connect(document, &MaterialDocument::entryRemoved, this,
                [this](const ModelList &list, int index) {
                    // A colour scale's item rows all went with the entry (see removeEntryRows).
                    if (list.kind == ModelList::Kind::ColorScaleItems) {
                        refillItems(list);
                    } else {
                        relabelEntries(list, index);
                    }
                });
        connect(document, &MaterialDocument::entryMoved, this, &vxPropertyLinker::moveEntryRows);
    }
}

// With siblings Count, Items and Next, the group for the list counted by Count is Items. Gives
// nullptr when the count row is not made, has no parent, or is the last sibling.
QtProperty *vxPropertyLinker::listGroupRow(const ModelList &list)
{
    // The list's group row follows the row of its count. None while the rows of the object
    // holding the list are still to be made: they will be made from the list as it is then.
    const QList<QtProperty *> countRows = madeRowsOf(list.countMember());
    if (countRows.isEmpty() || countRows.first()->parentProperty() == nullptr) {
        return nullptr;
    }
    QtProperty *countRow = countRows.first();
    const QList<QtProperty *> &siblings = countRow->parentProperty()->subPropertyList();
    const qsizetype at = siblings.indexOf(countRow);
    return at >= 0 && at + 1 < siblings.size() ? siblings[at + 1] : nullptr;
}

// For a row inside a list's third entry, the walk reaches the entry row whose parent is the list's
// group. The row before that group edits the count, which picks out the list, and the entry's
// place in the group, 2, is returned. The document's lists are gathered at most once per call, and
// only when a candidate is found.
std::optional<std::pair<ModelList, int>> vxPropertyLinker::entryOfRow(QtProperty *row)
{
    // Up from the row: the first ancestor whose parent is a list's group row is the entry.
    std::unordered_map<const void *, ModelList> lists;
    for (QtProperty *child = row; child != nullptr; child = child->parentProperty()) {
        QtProperty *group = child->parentProperty();
        if (group == nullptr || group->parentProperty() == nullptr) {
            continue;
        }
        const QList<QtProperty *> &siblings = group->parentProperty()->subPropertyList();
        const qsizetype at = siblings.indexOf(group);
        if (at <= 0) {
            continue;
        }
        // The row before a list's group shows the list's count.
        const void *countMember = memberAddress(siblings[at - 1]);
        // Without a document there are no lists to match against.
        if (countMember == nullptr || m_document == nullptr) {
            continue;
        }
        if (lists.empty()) {
            for (const ModelList &list : ModelList::allIn(m_document->file())) {
                lists.emplace(list.countMember(), list);
            }
        }
        const auto found = lists.find(countMember);
        if (found == lists.end()) {
            continue;
        }
        const qsizetype index = group->subPropertyList().indexOf(child);
        if (index >= 0 && static_cast<std::size_t>(index) < found->second.size()) {
            return std::make_pair(found->second, static_cast<int>(index));
        }
    }
    return std::nullopt;
}

// Adds the rows of one entry at the end of group, under the entry's own name, then restores the
// parents the caller had. A list entry with no object adds nothing.
void vxPropertyLinker::fillEntry(QtProperty *group, const ModelList &list, int index)
{
    const QList<QtProperty *> parents = std::exchange(m_parents, {group});
    const std::string name =
        vxRowTarget::listElementName(list.rowName(), static_cast<std::size_t>(index));
    const vxRowTarget target(this);
    if (list.kind == ModelList::Kind::ColorScaleItems) {
        target.addColorScaleItemProperty(
            list.colorScale()->Items[static_cast<std::size_t>(index)].Value, name);
    } else if (vxDummyClass::WrittenClassBase *object =
                   list.entryObject(static_cast<std::size_t>(index))) {
        target.addObjectProperty(*object, name, true);
    }
    m_parents = parents;
}

void vxPropertyLinker::insertEntryRows(const ModelList &list, int index)
{
    QtProperty *group = listGroupRow(list);
    if (group == nullptr) {
        return;
    }
    if (list.kind == ModelList::Kind::ColorScaleItems) {
        refillItems(list);
        return;
    }
    fillEntry(group, list, index);
    const QList<QtProperty *> &children = group->subPropertyList();
    // Example: a list of three entries gets a new one at 1. After the fill the group has four rows
    // with the new one last, so it is taken out and put after the row now at 0. A new entry at 3
    // with four rows moves nothing.
    if (index + 1 < children.size()) {
        // Filled last; it belongs at `index`.
        QtProperty *row = children.last();
        group->removeSubProperty(row);
        group->insertSubProperty(row, index == 0 ? nullptr : group->subPropertyList()[index - 1]);
    }
    // From index on, every entry's place has changed by one, so their names are redone.
    relabelEntries(list, index);
}

void vxPropertyLinker::removeEntryRows(const ModelList &list, int index)
{
    QtProperty *group = listGroupRow(list);
    // An index past the made rows leaves nothing to release.
    if (group == nullptr || index >= group->subPropertyList().size()) {
        return;
    }
    if (list.kind == ModelList::Kind::ColorScaleItems) {
        // The items move once the entry is gone; the rows are made again then.
        for (QtProperty *row : group->subProperties()) {
            releaseRow(row);
        }
        return;
    }
    releaseRow(group->subPropertyList()[index]);
}

void vxPropertyLinker::moveEntryRows(const ModelList &list, int from, int to)
{
    QtProperty *group = listGroupRow(list);
    if (group == nullptr) {
        return;
    }
    if (list.kind == ModelList::Kind::ColorScaleItems) {
        refillItems(list);
        return;
    }
    // value() gives nullptr for a from outside the rows, and then nothing moves.
    QtProperty *row = group->subPropertyList().value(from);
    if (row == nullptr) {
        return;
    }
    group->removeSubProperty(row);
    // Example: with rows A, B, C, from 0 and to 2, taking A out leaves B and C, and A goes after
    // the row at 1, which is C, giving B, C, A. A to of 0 puts the row first.
    group->insertSubProperty(row, to == 0 ? nullptr : group->subPropertyList().value(to - 1));
    // Only the places from the lower of the two onward have changed.
    relabelEntries(list, std::min(from, to));
}

// Colour scale items are always redone whole: every item row goes, and each item is filled again
// in order.
void vxPropertyLinker::refillItems(const ModelList &list)
{
    QtProperty *group = listGroupRow(list);
    if (group == nullptr) {
        return;
    }
    for (QtProperty *row : group->subProperties()) {
        releaseRow(row);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        fillEntry(group, list, static_cast<int>(i));
    }
    relabelEntries(list);
}

// Names the group after the list's current size, so a list Items with 3 entries gets
// label("Items[3]"). It then renames each entry row from from onward after its place.
void vxPropertyLinker::relabelEntries(const ModelList &list, int from)
{
    QtProperty *group = listGroupRow(list);
    if (group == nullptr) {
        return;
    }
    const std::size_t size = list.size();
    group->setPropertyName(label(list.rowName() + ("[" + std::to_string(size) + "]")));
    const QList<QtProperty *> &children = group->subPropertyList();
    // A negative from counts as 0.
    for (qsizetype i = std::max(from, 0); i < children.size(); ++i) {
        const QString name = label(
            vxRowTarget::listElementName(list.rowName(), static_cast<std::size_t>(i)));
        if (children[i]->propertyName() != name) {
            children[i]->setPropertyName(name);
        }
    }
}

// Releases a row and every made row below it. The loop appends to rows while walking it, so it
// visits them level by level; it uses indices because insert may reallocate the vector.
void vxPropertyLinker::releaseRow(QtProperty *row)
{
    std::vector<QtProperty *> rows{row};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows never made need not be made to go.
        const QList<QtProperty *> &children = rows[i]->madeSubProperties();
        rows.insert(rows.end(), children.begin(), children.end());
        // A pending group leaves m_pendingObjects, so makeChildren can never run for a deleted
        // row.
        if (rows[i]->childrenPending()) {
            m_pendingObjects.erase(rows[i]);
        }
    }
    for (QtProperty *gone : rows) {
        // Each row's member is cleared from its table slot and from the index by member, so
        // memberAddress and madeRowsOf stop finding the row.
        if (MemberTable *table = memberTable(gone)) {
            forgetRow(table->at(gone->slot()), gone);
            table->set(gone->slot(), nullptr);
        } else {
            std::erase_if(m_otherMembers, [this, gone](const auto &entry) {
                if (entry.first != gone) {
                    return false;
                }
                forgetRow(entry.second, gone);
                return true;
            });
        }
    }
    // The top row first: the browsers drop its items once, the rows below have no parent left.
    for (QtProperty *gone : rows) {
        delete gone;
    }
}

void vxPropertyLinker::forgetRow(const void *member, const QtProperty *row)
{
    // While the index is not built there is nothing to remove: madeRowsOf will build it from the
    // tree, which no longer holds the row.
    if (m_rowsIndexed && member != nullptr) {
        m_rowsByMember.remove(member, row);
    }
}

// Like madeRowsOf, but when a member has no rows yet and groups are pending, makeRowsOf opens the
// groups that hold it and the lookup is tried once more.
QList<QtProperty *> vxPropertyLinker::propertiesOf(const void *member)
{
    QList<QtProperty *> rows = madeRowsOf(member);
    if (rows.isEmpty() && !m_pendingObjects.empty() && member != nullptr) {
        makeRowsOf({member});
        rows = madeRowsOf(member);
    }
    return rows;
}

QList<QtProperty *> vxPropertyLinker::madeRowsOf(const void *member)
{
    // Builds the index by member on first use; from then on, registerProperty and forgetRow keep
    // it up. Children go on the stack in reverse so they come off in order: top rows A and B, with
    // A holding A1 and A2, are visited as A, A1, A2, B. madeSubProperties is used so that no
    // pending group is opened.
    if (!m_rowsIndexed) {
        m_rowsIndexed = true;
        m_rowsByMember.clear();
        // Every registered row is in the tree: it is walked in tree order, so that rows of
        // one member come in the order they are shown. Rows made later are added as they
        // come, after the rows their members had, as they are shown below them.
        std::vector<QtProperty *> pending(m_topLevelProperties.crbegin(),
                                          m_topLevelProperties.crend());
        while (!pending.empty()) {
            QtProperty *row = pending.back();
            pending.pop_back();
            if (void *rowMember = memberAddress(row)) {
                m_rowsByMember.add(rowMember, row);
            }
            const QList<QtProperty *> &children = row->madeSubProperties();
            pending.insert(pending.end(), children.crbegin(), children.crend());
        }
    }
    return m_rowsByMember.rowsOf(member);
}

QString vxPropertyLinker::namedPropertyName(QtProperty *property) const
{
    // A named property's rows: Name (a text group with its Value row), Type, Version, Data.
    const QList<QtProperty *> &rows = property->subPropertyList();
    // Any other shape gives an empty name, so editName passes over this row.
    if (rows.size() != 4 || rows[0]->propertyName() != QLatin1String("Name") ||
        rows[3]->propertyName() != QLatin1String("Data")) {
        return QString();
    }
    const QList<QtProperty *> &nameRows = rows[0]->subPropertyList();
    if (nameRows.isEmpty() || nameRows[0]->propertyManager() != m_stringManager) {
        return QString();
    }
    return m_stringManager->value(nameRows[0]);
}

// Names an edit after the nearest named property whose Data row holds the row: a row anywhere
// below the Data of a property whose Name value is Tint gives Tint. Falls back to the row's own
// name.
QString vxPropertyLinker::editName(QtProperty *property) const
{
    QtProperty *child = property;
    for (QtProperty *parent = property->parentProperty(); parent != nullptr;
         child = parent, parent = parent->parentProperty()) {
        if (child->propertyName() != QLatin1String("Data")) {
            continue;
        }
        const QString name = namedPropertyName(parent);
        if (!name.isEmpty()) {
            return name;
        }
    }
    return property->propertyName();
}

void vxPropertyLinker::writeMember(QtProperty *property, void *member, const void *value,
                                   std::size_t size)
{
    // Without a document, the bytes are copied straight into the member and the document is not
    // called.
    if (m_document == nullptr) {
        std::memcpy(member, value, size);
        return;
    }
    // m_writing stays set while the document applies the change, so the memberChanged it sends is
    // ignored by refreshMember instead of rewriting the row being edited.
    m_writing = true;
    m_document->changeBytes(member, value, size, editName(property), true);
    m_writing = false;
}

void vxPropertyLinker::refreshMember(const void *member)
{
    // Skipped while this linker writes, since the edited row already shows the value.
    if (m_writing) {
        return;
    }
    // Set so that each manager's valueChanged, fired by the refresh, is dropped by the setValue
    // slots instead of being written back.
    m_writing = true;
    // Rows still to be made show the member as it is when they are.
    for (QtProperty *property : madeRowsOf(member)) {
        refreshProperty(property, member);
    }
    m_writing = false;
}

void vxPropertyLinker::refreshProperty(QtProperty *property, const void *member)
{
    // Each row kind reads back as many bytes as its setValue writes: integer rows their kind's
    // width, enum rows 4, bool rows 1, float rows 4.
    QtAbstractPropertyManager *manager = property->propertyManager();
    if (const std::optional<vxRowKind> kind = integerKind(manager)) {
        m_intManagers[std::size_t(integerIndex(*kind))]->setValue(property,
                                                                  loadInteger(*kind, member));
    } else if (manager == m_enumManager) {
        std::uint32_t whole = 0;
        std::memcpy(&whole, member, sizeof whole);
        m_enumManager->setValue(property, static_cast<int>(whole));
    } else if (manager == m_boolManager) {
        m_boolManager->setValue(property, *static_cast<const unsigned char *>(member) != 0);
    } else if (manager == m_doubleManager) {
        float single = 0;
        std::memcpy(&single, member, sizeof single);
        m_doubleManager->setValue(property, static_cast<double>(single));
    } else if (manager == m_stringManager) {
        m_stringManager->setValue(property, displayText(*static_cast<const std::string *>(member)));
    } else if (manager == m_guidManager) {
        m_guidManager->setValue(
            property, QString::fromLatin1(formatGuid(static_cast<const std::uint8_t *>(member))));
    }
}

// Serves integer and enum rows alike, since both send an int. Example: a row of an unsigned 4-byte
// kind that receives -1 takes it as 4294967295, while a Char row, narrower than 4 bytes, keeps -1.
// Each value is checked against its kind's range before storeInteger writes the kind's width in
// bytes.
void vxPropertyLinker::setValue(QtProperty *property, int value)
{
    if (m_writing) {
        return;
    }
    void *member = memberAddress(property);
    if (const std::optional<vxRowKind> kind = integerKind(property->propertyManager())) {
        // The int slot carries a 32-bit unsigned value above 2147483647 as the int with the
        // same bits; it is read back the way the member's kind takes it.
        const vxValueKind &facts = valueKind(*kind);
        const qint64 whole =
            facts.isSigned || facts.bytes < 4 ? qint64(value) : qint64(std::uint32_t(value));
        // A row whose range was widened elsewhere must not store what its member cannot hold.
        if (whole < facts.minimum || whole > facts.maximum) {
            vxReport(sourceName, __LINE__, 7, 0, "Error (/s)", "Range not supported");
            return;
        }
        if (member != nullptr) {
            unsigned char bytes[4] = {};
            storeInteger(*kind, bytes, whole);
            writeMember(property, member, bytes, std::size_t(facts.bytes));
        }
    } else if (property->propertyManager() == m_enumManager) {
        // Enum positions are written as the whole 4-byte value.
        if (member != nullptr) {
            const auto whole = static_cast<std::uint32_t>(value);
            writeMember(property, member, &whole, sizeof whole);
        }
    }
    // modified is sent even when the row has no member to write.
    emit modified();
}

void vxPropertyLinker::setValue(QtProperty *property, const QString &value)
{
    if (m_writing) {
        return;
    }
    void *member = memberAddress(property);
    // Only string rows with a member are stored here; any other row only gets modified sent.
    if (property->propertyManager() == m_stringManager && member != nullptr) {
        // The editors take only Latin-1, so nothing is lost here.
        const QByteArray bytes = value.toLatin1();
        // The file keeps a 16-bit length: a longer text could not be written back.
        if (std::size_t(bytes.size()) > vxMostTextBytes) {
            // A refused text leaves the member as it was and sends no modified.
            return;
        }
        auto &text = *static_cast<std::string *>(member);
        const std::string newText(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (m_document == nullptr) {
            text = newText;
        } else {
            m_writing = true;
            m_document->changeString(text, newText, editName(property), true);
            m_writing = false;
        }
    }
    emit modified();
}

void vxPropertyLinker::setGuidValue(QtProperty *property, const QString &value)
{
    if (m_writing) {
        return;
    }
    void *member = memberAddress(property);
    const QByteArray text = value.toLatin1();
    std::array<std::uint8_t, 16> bytes{};
    // Only the length and the hex digits count here, as they always have for this row: the
    // braces and dashes are the editor's decoration. Other texts keep the stored GUID.
    if (member != nullptr &&
        parseGuidDigits(std::string_view(text.constData(), std::size_t(text.size())),
                        bytes.data())) {
        // All 16 bytes are written in one change.
        writeMember(property, member, bytes.data(), bytes.size());
    }
    emit modified();
}

void vxPropertyLinker::setValue(QtProperty *property, bool value)
{
    if (m_writing) {
        return;
    }
    void *member = memberAddress(property);
    if (member != nullptr) {
        // Always written as 0 or 1, whatever byte the file held before.
        const unsigned char byte = value ? 1 : 0;
        writeMember(property, member, &byte, 1);
    }
    emit modified();
}

void vxPropertyLinker::setValue(QtProperty *property, double value)
{
    if (m_writing) {
        return;
    }
    void *member = memberAddress(property);
    if (member != nullptr) {
        // Narrowed to the nearest float; the range set by addFloatRow keeps edits within the
        // float's finite range.
        const auto single = static_cast<float>(value);
        writeMember(property, member, &single, sizeof single);
    }
    emit modified();
}
