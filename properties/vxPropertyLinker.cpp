// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxPropertyLinker.h"

#include "MaterialDocument.h"
#include "formatGuid.h"
#include "vxReport.h"

#include "QtGuidPropertyManager.h"
#include "qteditorfactory.h"
#include "qtpropertybrowser.h"
#include "qtpropertymanager.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>

namespace {

const std::string sourceName = "vxPropertyLinker";

// The five editor factories every browser shares. Made on first use and never deleted:
// browsers of earlier files may still hold bindings to them.
QtSpinBoxFactory *spinBoxFactory()
{
    static QtSpinBoxFactory *factory = new QtSpinBoxFactory;
    return factory;
}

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
    const std::size_t end = bytes.find('\0');
    const std::size_t length = end == std::string::npos ? bytes.size() : end;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(length));
}

int hexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// Text position of each GUID byte's two digits; the inverse of formatGuid.
constexpr std::array<int, 16> guidDigitPositions = {7,  5,  3,  1,  12, 10, 17, 15,
                                                    20, 22, 25, 27, 29, 31, 33, 35};
constexpr int guidTextLength = 38;

// Ticks of 100 ns from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t fileTimeEpochOffset = 116444736000000000ULL;

} // namespace

vxPropertyLinker::vxPropertyLinker()
    : m_groupManager(new QtGroupPropertyManager), m_intManager(new QtIntPropertyManager),
      m_stringManager(new QtStringPropertyManager),
      m_dateTimeManager(new QtDateTimePropertyManager), m_boolManager(new QtBoolPropertyManager),
      m_doubleManager(new QtDoublePropertyManager), m_guidManager(new QtGuidPropertyManager),
      m_enumManager(new QtEnumPropertyManager)
{
}

vxPropertyLinker::~vxPropertyLinker()
{
    // A shown file's rows go with their managers: at once when no browser shows them (the
    // window detaches first), else one by one so that the browser follows.
    QtAbstractPropertyManager::releaseTogether({m_groupManager, m_intManager, m_stringManager,
                                                m_dateTimeManager, m_boolManager, m_doubleManager,
                                                m_guidManager, m_enumManager});
    delete m_groupManager;
    delete m_intManager;
    delete m_stringManager;
    delete m_dateTimeManager;
    delete m_boolManager;
    delete m_doubleManager;
    delete m_guidManager;
    delete m_enumManager;
}

void vxPropertyLinker::MemberTable::set(std::uint32_t slot, void *member)
{
    const std::size_t block = slot / BlockSize;
    while (m_blocks.size() <= block) {
        m_blocks.push_back(std::make_unique<void *[]>(BlockSize));
    }
    m_blocks[block][slot % BlockSize] = member;
}

void *vxPropertyLinker::MemberTable::at(std::uint32_t slot) const
{
    const std::size_t block = slot / BlockSize;
    return block < m_blocks.size() ? m_blocks[block][slot % BlockSize] : nullptr;
}

vxPropertyLinker::MemberTable *vxPropertyLinker::memberTable(const QtProperty *property)
{
    const QtAbstractPropertyManager *manager = property->propertyManager();
    const QtAbstractPropertyManager *const managers[7] = {
        m_intManager,    m_stringManager, m_dateTimeManager, m_boolManager,
        m_doubleManager, m_guidManager,   m_enumManager};
    for (std::size_t i = 0; i < 7; ++i) {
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
    browser->clear();

    browser->setFactoryForManager(m_intManager, spinBoxFactory());
    // The int slot gets an unsigned 32-bit value above 2147483647 as the int with the same
    // 32 bits; the write-back stores exactly those bits.
    connect(m_intManager, &QtIntPropertyManager::valueChanged, this,
            qOverload<QtProperty *, int>(&vxPropertyLinker::setValue), Qt::UniqueConnection);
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
    connect(m_guidManager, &QtStringPropertyManager::valueChanged, this,
            &vxPropertyLinker::setGuidValue, Qt::UniqueConnection);
    browser->setFactoryForManager(m_enumManager, enumEditorFactory());
    connect(m_enumManager, &QtEnumPropertyManager::valueChanged, this,
            qOverload<QtProperty *, int>(&vxPropertyLinker::setValue), Qt::UniqueConnection);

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
    browser->unsetFactoryForManager(m_intManager);
    browser->unsetFactoryForManager(m_stringManager);
    browser->unsetFactoryForManager(m_boolManager);
    browser->unsetFactoryForManager(m_doubleManager);
    browser->unsetFactoryForManager(static_cast<QtStringPropertyManager *>(m_guidManager));
    browser->unsetFactoryForManager(m_enumManager);
    browser->clear();
}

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

void vxPropertyLinker::registerProperty(QtProperty *property, void *member, bool editable)
{
    if (member != nullptr) {
        property->setEnabled(editable);
    }
    // Groups have no member: a lookup that finds nothing gives the same answer.
    if (member != nullptr) {
        ++m_registeredCount;
        if (MemberTable *table = memberTable(property)) {
            table->set(property->slot(), member);
        } else {
            m_otherMembers.emplace_back(property, member);
        }
    }
    m_lastRegistered = property;
    if (!m_parents.isEmpty()) {
        m_parents.last()->addSubProperty(property);
    } else {
        m_topLevelProperties.append(property);
    }
}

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

void vxPropertyLinker::addRow(const vxRow &row)
{
    switch (row.kind) {
    case vxRowKind::Group: {
        QtProperty *property = m_groupManager->addProperty(label(row.name));
        property->setEnabled(row.editable);
        registerProperty(property, nullptr, true);
        return;
    }
    case vxRowKind::Char:
        addIntegerRow(row.member, *static_cast<std::uint8_t *>(row.member), 0, 255, row.name,
                      row.editable);
        return;
    case vxRowKind::U16:
        addIntegerRow(row.member, *static_cast<std::uint16_t *>(row.member), 0, 65535, row.name,
                      row.editable);
        return;
    case vxRowKind::U32:
        addIntegerRow(row.member, *static_cast<std::uint32_t *>(row.member), 0,
                      std::numeric_limits<std::uint32_t>::max(), row.name, row.editable);
        return;
    case vxRowKind::Int:
        addIntegerRow(row.member, *static_cast<std::int32_t *>(row.member),
                      std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(), row.name, row.editable);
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

void vxPropertyLinker::pushParent()
{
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

void vxPropertyLinker::addIntegerRow(void *member, qint64 value, qint64 minimum, qint64 maximum,
                                     const std::string &name, bool editable)
{
    QtProperty *property = m_intManager->addProperty(label(name));
    // The range first: it is the member's whole range, so the row shows the stored value.
    m_intManager->setRange(property, minimum, maximum);
    m_intManager->setValue(property, value);
    registerProperty(property, member, editable);
}

void vxPropertyLinker::addFloatRow(float &member, const std::string &name, bool editable)
{
    QtProperty *property = m_doubleManager->addProperty(label(name));
    // The whole float range, so that every finite float shows as it is stored.
    m_doubleManager->setRange(property, -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::max());
    m_doubleManager->setValue(property, static_cast<double>(member));
    m_doubleManager->setDecimals(property, 8);
    registerProperty(property, &member, editable);
}

void vxPropertyLinker::addBoolRow(bool &member, const std::string &name, bool editable)
{
    // The file's byte may hold any value; read it as a byte, not as a C++ bool.
    unsigned char byte = 0;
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
    m_stringManager->setMaxLength(property, vxMaxStringRowBytes);
    registerProperty(property, &member, editable);
}

void vxPropertyLinker::addGuidRow(std::uint8_t *guid16, const std::string &name, bool editable)
{
    QtProperty *property = m_guidManager->addProperty(label(name));
    m_guidManager->setValue(property, QString::fromLatin1(formatGuid(guid16)));
    registerProperty(property, guid16, editable);
}

void vxPropertyLinker::addDateTimeRow(std::uint64_t &fileTime, const std::string &name,
                                      bool editable)
{
    // Times outside 1970..2106 wrap; such a row shows some date but is never written back.
    const std::uint64_t seconds = (fileTime - fileTimeEpochOffset) / 10000000ULL;
    QDateTime shown;
    shown.setSecsSinceEpoch(static_cast<std::uint32_t>(seconds));
    QtProperty *property = m_dateTimeManager->addProperty(label(name));
    m_dateTimeManager->setValue(property, shown);
    registerProperty(property, &fileTime, editable);
}

void vxPropertyLinker::addEnumRow(std::uint32_t &value, const std::vector<std::string> &names,
                                  const std::string &name, bool editable)
{
    QtProperty *property = m_enumManager->addProperty(label(name));
    m_enumManager->setEnumNames(property, enumTexts(names));
    m_enumManager->setValue(property, static_cast<int>(value));
    registerProperty(property, &value, editable);
}

void vxPropertyLinker::setDocument(MaterialDocument *document)
{
    if (m_document != nullptr) {
        disconnect(m_document, nullptr, this, nullptr);
    }
    m_document = document;
    if (document != nullptr) {
        connect(document, &MaterialDocument::memberChanged, this, &vxPropertyLinker::refreshMember);
    }
}

QList<QtProperty *> vxPropertyLinker::propertiesOf(const void *member)
{
    if (m_rowsByMemberCount != m_registeredCount) {
        m_rowsByMemberCount = m_registeredCount;
        m_rowsByMember.clear();
        m_rowsByMember.reserve(m_registeredCount);
        // Every registered row is in the tree: it is walked in tree order, so that rows of
        // one member come in the order they are shown.
        std::vector<QtProperty *> pending(m_topLevelProperties.crbegin(),
                                          m_topLevelProperties.crend());
        while (!pending.empty()) {
            QtProperty *row = pending.back();
            pending.pop_back();
            if (void *rowMember = memberAddress(row)) {
                m_rowsByMember.emplace_back(rowMember, row);
            }
            const QList<QtProperty *> &children = row->subPropertyList();
            pending.insert(pending.end(), children.crbegin(), children.crend());
        }
        std::stable_sort(m_rowsByMember.begin(), m_rowsByMember.end(),
                         [](const auto &a, const auto &b) {
                             return std::less<const void *>()(a.first, b.first);
                         });
    }
    QList<QtProperty *> rows;
    auto found = std::lower_bound(m_rowsByMember.begin(), m_rowsByMember.end(), member,
                                  [](const auto &entry, const void *wanted) {
                                      return std::less<const void *>()(entry.first, wanted);
                                  });
    for (; found != m_rowsByMember.end() && found->first == member; ++found) {
        rows.append(found->second);
    }
    return rows;
}

QString vxPropertyLinker::namedPropertyName(QtProperty *property) const
{
    // A named property's rows: Name (a text group with its Value row), Type, Version, Data.
    const QList<QtProperty *> &rows = property->subPropertyList();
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
    if (m_document == nullptr) {
        std::memcpy(member, value, size);
        return;
    }
    m_writing = true;
    m_document->changeBytes(member, value, size, editName(property), true);
    m_writing = false;
}

void vxPropertyLinker::refreshMember(const void *member)
{
    if (m_writing) {
        return;
    }
    m_writing = true;
    for (QtProperty *property : propertiesOf(member)) {
        refreshProperty(property, member);
    }
    m_writing = false;
}

void vxPropertyLinker::refreshProperty(QtProperty *property, const void *member)
{
    QtAbstractPropertyManager *manager = property->propertyManager();
    if (manager == m_intManager) {
        const qint64 maximum = m_intManager->maximum(property);
        qint64 value = 0;
        if (maximum == 255) {
            value = *static_cast<const std::uint8_t *>(member);
        } else if (maximum == 65535) {
            std::uint16_t word = 0;
            std::memcpy(&word, member, sizeof word);
            value = word;
        } else if (maximum == 4294967295) {
            std::uint32_t whole = 0;
            std::memcpy(&whole, member, sizeof whole);
            value = whole;
        } else {
            std::int32_t whole = 0;
            std::memcpy(&whole, member, sizeof whole);
            value = whole;
        }
        m_intManager->setValue(property, value);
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

void vxPropertyLinker::setValue(QtProperty *property, int value)
{
    if (m_writing) {
        return;
    }
    void *member = memberAddress(property);
    if (property->propertyManager() == m_intManager) {
        const qint64 maximum = m_intManager->maximum(property);
        if (maximum == 255) {
            if (member != nullptr) {
                const auto byte = static_cast<std::uint8_t>(value);
                writeMember(property, member, &byte, sizeof byte);
            }
        } else if (maximum == 65535) {
            if (member != nullptr) {
                const auto word = static_cast<std::uint16_t>(value);
                writeMember(property, member, &word, sizeof word);
            }
        } else if (maximum == 2147483647 || maximum == 4294967295) {
            if (member != nullptr) {
                const auto whole = static_cast<std::int32_t>(value);
                writeMember(property, member, &whole, sizeof whole);
            }
        } else {
            vxReport(sourceName, __LINE__, 7, 0, "Error (/s)", "Range not supported");
            return;
        }
    } else if (property->propertyManager() == m_enumManager) {
        if (member != nullptr) {
            const auto whole = static_cast<std::uint32_t>(value);
            writeMember(property, member, &whole, sizeof whole);
        }
    }
    emit modified();
}

void vxPropertyLinker::setValue(QtProperty *property, const QString &value)
{
    if (m_writing) {
        return;
    }
    void *member = memberAddress(property);
    if (property->propertyManager() == m_stringManager && member != nullptr) {
        // The editors take only Latin-1, so nothing is lost here.
        const QByteArray bytes = value.toLatin1();
        // The file keeps a 16-bit length: a longer text could not be written back.
        if (bytes.size() > vxMaxStringRowBytes) {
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
    if (member != nullptr && text.size() == guidTextLength) {
        std::array<std::uint8_t, 16> bytes{};
        bool valid = true;
        for (std::size_t i = 0; i < bytes.size() && valid; ++i) {
            const int position = guidDigitPositions[i];
            const int high = hexDigitValue(text[position]);
            const int low = hexDigitValue(text[position + 1]);
            valid = high >= 0 && low >= 0;
            bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        }
        // The editor only hands over hex digits; anything else keeps the stored GUID.
        if (valid) {
            writeMember(property, member, bytes.data(), bytes.size());
        }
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
        const auto single = static_cast<float>(value);
        writeMember(property, member, &single, sizeof single);
    }
    emit modified();
}
