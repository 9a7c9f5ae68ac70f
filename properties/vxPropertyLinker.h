// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MaterialDocument.h"
#include "MemberRowIndex.h"
#include "vxPropertySink.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QtAbstractPropertyBrowser;
class QtAbstractPropertyManager;
class QtBoolPropertyManager;
class QtDateTimePropertyManager;
class QtDoublePropertyManager;
class QtEnumPropertyManager;
class QtGroupPropertyManager;
class QtGuidPropertyManager;
class QtIntPropertyManager;
class QtProperty;
class QtStringPropertyManager;

// Turns model members into rows of the property tree and writes edits back into the
// members in their own width. One linker per shown file: the model adds its rows to it
// (it is the sink a vxRowTarget hands them to), then it is attached to a browser.
class vxPropertyLinker : public QObject, public vxPropertySink
{
    Q_OBJECT

public:
    vxPropertyLinker();
    ~vxPropertyLinker() override;
    vxPropertyLinker(const vxPropertyLinker &) = delete;
    vxPropertyLinker &operator=(const vxPropertyLinker &) = delete;

    void attachToBrowser(QtAbstractPropertyBrowser *browser);
    void detachFromBrowser();
    // The member registered for `property`; null for a group row or an unknown property.
    void *memberAddress(QtProperty *property);
    void registerProperty(QtProperty *property, void *member, bool editable);
    QtStringPropertyManager *stringManager() const { return m_stringManager; }

    // Edits then go to the document as undoable commands, and rows follow the document's
    // changes (undo, redo, other views). Without a document edits are written straight in.
    void setDocument(MaterialDocument *document);
    MaterialDocument *document() const { return m_document; }
    // Lazy rows (for a big file): an object below the top rows is shown by its group row
    // alone, and its rows are made when the row's children are first asked for (the row is
    // opened, walked or searched), or when propertiesOf() or makeRowsOf() wants a member
    // inside. Set before the model adds its rows.
    void setLazyRows(bool lazy)
    {
        m_lazyRows = lazy;
        // Such rows are indexed by member as they are made: indexing the millions that
        // Expand all makes at the next look-up held the window for a third of a second.
        m_rowsIndexed = m_rowsIndexed || (lazy && m_topLevelProperties.isEmpty());
    }
    bool lazyRows() const { return m_lazyRows; }
    // Whether some rows are still to be made.
    bool hasPendingRows() const { return !m_pendingObjects.empty(); }
    // The rows showing `member` (usually one), made first if they are still to be made.
    QList<QtProperty *> propertiesOf(const void *member);
    // Makes the rows of all of `members` still to be made, in one walk of the objects not
    // yet shown (for many members, cheaper than asking propertiesOf() for each).
    void makeRowsOf(const std::vector<const void *> &members);
    // The name an edit of `property` goes by: the name of the innermost named property
    // whose data holds the row, else the row's own label.
    QString editName(QtProperty *property) const;
    // The name of the named property `property` is the row of ("Properties[n]" with its
    // Name, Type, Version and Data rows); empty for any other row.
    QString namedPropertyName(QtProperty *property) const;
    // Sets every row of `member` to the member's value, as a change made elsewhere.
    void refreshMember(const void *member);
    // The group row of a list ("ShaderElements[6]"), or null when no row shows it (also
    // while it is still to be made).
    QtProperty *listGroupRow(const ModelList &list);
    // The list entry shown by `row` or by the nearest row above it that is one: the list and
    // the entry's index. None when the row sits in no list entry.
    std::optional<std::pair<ModelList, int>> entryOfRow(QtProperty *row);
    // Rows registered while no parent was open, in registration order.
    const QList<QtProperty *> &topLevelProperties() const { return m_topLevelProperties; }

    void addRow(const vxRow &row) override;
    void pushParent() override;
    void popParent() override;
    bool deferObject(vxDummyClass::WrittenClassBase &object, const std::string &name,
                     bool editable) override;

signals:
    void modified();

public slots:
    void setValue(QtProperty *property, int value);
    void setValue(QtProperty *property, const QString &value);
    void setGuidValue(QtProperty *property, const QString &value);
    void setValue(QtProperty *property, bool value);
    void setValue(QtProperty *property, double value);

private:
    // The shape of the document changed: just the entry's rows come or go.
    void insertEntryRows(const ModelList &list, int index);
    void removeEntryRows(const ModelList &list, int index);
    // Names the list's group row by its size and the entries from `from` on by their index.
    void relabelEntries(const ModelList &list, int from = 0);
    void moveEntryRows(const ModelList &list, int from, int to);
    // Adds the rows of entry `index` as the last child of `group`.
    void fillEntry(QtProperty *group, const ModelList &list, int index);
    // Deletes `row` and every row below it, forgetting their members.
    void releaseRow(QtProperty *row);
    // A colour scale's items are plain values that move with their list: their rows are made
    // again.
    void refillItems(const ModelList &list);

    // The members of the rows of one manager, by the row's slot; in blocks, so that the
    // table grows without copying and a fill needs no sort afterwards.
    class MemberTable
    {
    public:
        void set(std::uint32_t slot, void *member);
        void *at(std::uint32_t slot) const;

    private:
        static constexpr std::uint32_t BlockSize = 4096;
        std::vector<std::unique_ptr<void *[]>> m_blocks;
    };

    // Writes `size` bytes into `member`, through the document when there is one.
    void writeMember(QtProperty *property, void *member, const void *value, std::size_t size);
    void refreshProperty(QtProperty *property, const void *member);
    void addIntegerRow(vxRowKind kind, void *member, const std::string &name, bool editable);
    static int integerIndex(vxRowKind kind);
    // The kind of whole number the rows of `manager` hold; none for another manager.
    std::optional<vxRowKind> integerKind(const QtAbstractPropertyManager *manager) const;
    void addFloatRow(float &member, const std::string &name, bool editable);
    void addBoolRow(bool &member, const std::string &name, bool editable);
    void addStringRow(std::string &member, const std::string &name, bool editable);
    void addGuidRow(std::uint8_t *guid16, const std::string &name, bool editable);
    void addDateTimeRow(std::uint64_t &fileTime, const std::string &name, bool editable);
    void addEnumRow(std::uint32_t &value, const std::vector<std::string> &names,
                    const std::string &name, bool editable);
    MemberTable *memberTable(const QtProperty *property);
    // The label (or a whole text value) as text; those that recur share one string.
    QString label(const std::string &name);
    QStringList enumTexts(const std::vector<std::string> &names);

    QPointer<QtAbstractPropertyBrowser> m_browser;
    QList<QtProperty *> m_topLevelProperties;
    // The groups open while the model adds rows; the last is the parent of the next row.
    QList<QtProperty *> m_parents;
    // The members of the value managers' rows (groups have none).
    static constexpr std::size_t MemberTableCount = 10;
    MemberTable m_members[MemberTableCount];
    // Rows of managers not the linker's own, with their members (rare).
    std::vector<std::pair<QtProperty *, void *>> m_otherMembers;
    QtProperty *m_lastRegistered = nullptr;
    QtGroupPropertyManager *m_groupManager = nullptr;
    // One manager per kind of whole number (8, 16 and 32 bits unsigned, 32 bits signed), so
    // a row's width is known from its manager.
    std::array<QtIntPropertyManager *, 4> m_intManagers{};
    QtStringPropertyManager *m_stringManager = nullptr;
    QtDateTimePropertyManager *m_dateTimeManager = nullptr;
    QtBoolPropertyManager *m_boolManager = nullptr;
    QtDoublePropertyManager *m_doubleManager = nullptr;
    QtGuidPropertyManager *m_guidManager = nullptr;
    QtEnumPropertyManager *m_enumManager = nullptr;
    // Member to rows; made when first needed, then kept up to date as rows come and go, so
    // a shape edit costs what its own rows cost.
    MemberRowIndex m_rowsByMember;
    bool m_rowsIndexed = false;
    // Takes a released row out of the index.
    void forgetRow(const void *member, const QtProperty *row);
    // The rows made so far that show `member`; makes none.
    QList<QtProperty *> madeRowsOf(const void *member);
    // Adds the rows of the object behind the pending group row `group`.
    void makeChildren(QtProperty *group);

    bool m_lazyRows = false;
    // The objects whose group rows wait for their children.
    std::unordered_map<const QtProperty *, vxDummyClass::WrittenClassBase *> m_pendingObjects;
    // While makeRowsOf() works: the pending rows made by the last step, to look into next.
    std::vector<QtProperty *> *m_newPending = nullptr;
    QPointer<MaterialDocument> m_document;
    std::unordered_map<std::string, QString> m_labels;
    // The names of enumeration rows, by the table they came from, with the table's
    // contents to tell a reused address from the same table.
    std::unordered_map<const void *, std::pair<std::vector<std::string>, QStringList>> m_enumTexts;
    // Set while the linker itself changes the document or a row, so neither echoes back.
    bool m_writing = false;
};

