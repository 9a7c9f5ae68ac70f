// SPDX-License-Identifier: GPL-3.0-or-later
// The property linker: rows made from model members, edits written back through the
// real tree browser and its editors, and the text form of the rows.

#include "FloatSpinBox.h"
#include "InputFeedback.h"
#include "IntegerSpinBox.h"
#include "MemberRowIndex.h"
#include "WrittenClassBase.h"
#include "formatGuid.h"
#include "kitTestSupport.h"
#include "qteditorfactory.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"
#include "vxPropertyRowsText.h"
#include "vxReport.h"
#include "vxRowTarget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A model object whose rows are whatever the test says.
class FakeObject : public vxDummyClass::WrittenClassBase
{
public:
    // The callback may be left empty; assignMemberProperties then adds no rows, so the object
    // shows only as its own row.
    explicit FakeObject(std::function<void(vxRowTarget)> rows = {}) : m_rows(std::move(rows))
    {
        hasBeenRead = true;
    }

    // Hands the target on to the test's callback unchanged. The rows it adds therefore go wherever
    // that target currently points; under addObjectProperty they come out as children of the
    // object's row, as disabledGroupDisablesSubtree and rowsTextOfSmallTree show.
    void assignMemberProperties(vxRowTarget rows) override
    {
        if (m_rows) {
            m_rows(rows);
        }
    }

private:
    std::function<void(vxRowTarget)> m_rows;
};

// A model object that shows as one row of its own, like an enumeration value.
class OneRowObject : public vxDummyClass::WrittenClassBase
{
public:
    OneRowObject() { hasBeenRead = true; }
    // Adds a single char row under the name it is given, always as editable, and returns true. So
    // even when addObjectProperty is passed false, the one row stays enabled and has no children.
    bool assignAsProperty(vxRowTarget rows, std::string name) override
    {
        rows.addCharProperty(value, name, true);
        return true;
    }
    std::uint8_t value = 7;
};

// One report as the handler registered in initTestCase receives it, field by field, so a test can
// check each field on its own.
struct ReportRecord
{
    std::uint32_t level = 0;
    std::uint32_t line = 0;
    std::string sourceName;
    std::string category;
    std::string message;
};
// Cleared in init before every test function and data row, so a test sees only the reports its own
// steps caused.
std::vector<ReportRecord> reports;

void recordReport(std::uint32_t level, std::uint32_t line, const std::string &sourceName,
                  const std::string &category, const std::string &message)
{
    reports.push_back({level, line, sourceName, category, message});
}

// Depth-first, each item before its children. With duplicate labels the earliest in tree order
// wins. It returns nullptr when no item has the label.
QtBrowserItem *findItem(const QList<QtBrowserItem *> &items, const QString &label)
{
    for (QtBrowserItem *item : items) {
        if (item->property()->propertyName() == label) {
            return item;
        }
        if (QtBrowserItem *found = findItem(item->children(), label)) {
            return found;
        }
    }
    return nullptr;
}

// The same search over properties rather than browser items, so it also works on a linker that was
// never attached to a browser.
QtProperty *findProperty(const QList<QtProperty *> &properties, const QString &label)
{
    for (QtProperty *property : properties) {
        if (property->propertyName() == label) {
            return property;
        }
        if (QtProperty *found = findProperty(property->subProperties(), label)) {
            return found;
        }
    }
    return nullptr;
}

// A linker filled by `fill`, shown in a tree browser.
class Shown
{
public:
    // Fills the linker before attaching it, so the browser gets the whole tree in one go, then
    // expands every item so nested rows are on screen when a test opens or clicks their editors.
    explicit Shown(const std::function<void(vxRowTarget)> &fill)
    {
        linker = std::make_unique<vxPropertyLinker>();
        fill(linker.get());
        linker->attachToBrowser(&browser);
        browser.expandAll();
    }
    // Members are destroyed in reverse order, so the browser outlives the linker either way.
    // Detaching first takes the rows and factories out of the browser before the linker goes.
    ~Shown()
    {
        linker->detachFromBrowser();
        linker.reset();
    }

    // Returns nullptr for an unknown label. property() dereferences that result, so it may only be
    // called with labels that exist.
    QtBrowserItem *item(const QString &label) { return findItem(browser.topLevelItems(), label); }
    QtProperty *property(const QString &label) { return item(label)->property(); }

    QtTreePropertyBrowser browser;
    std::unique_ptr<vxPropertyLinker> linker;
};

// Ends the edit in `editor` with Enter and lets the closed editor go.
void commit(QWidget *editor)
{
    // Enter ends the edit. Posting DeferredDelete runs the pending deleteLater of the closed
    // editor, so the next openEditor and any QPointer check see it gone.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Copies the raw object representation, so comparisons check exact bits, padding and float bit
// patterns included, not just values that compare equal.
template <class T> std::array<std::uint8_t, sizeof(T)> bytesOf(const T &value)
{
    std::array<std::uint8_t, sizeof(T)> bytes{};
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Integer members side by side with filler bytes, to see exactly which bytes an edit touches.
struct IntegerBlock
{
    // Offsets: fillers at 0 to 3, charValue at 4, filler at 5, u16Value at 6, u32Value at 8,
    // intValue at 12, fillers at 16 to 19. That is 20 bytes with no padding, and the static_assert
    // below holds the layout to that.
    std::uint8_t fillerBefore[4];
    std::uint8_t charValue;
    std::uint8_t fillerMiddle;
    std::uint16_t u16Value;
    std::uint32_t u32Value;
    std::int32_t intValue;
    std::uint8_t fillerAfter[4];
};
static_assert(sizeof(IntegerBlock) == 20);

// The line of the source holding the "Range not supported" report.
int rangeReportLine()
{
    // The directory comes from a macro given at compile time and is joined to the literal path.
    QFile source(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/properties/vxPropertyLinker.cpp"));
    if (!source.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Lines are counted from 1. The first line holding the quoted text wins; -1 comes back when
    // the file cannot be opened or has no such line, so the comparison in rangeNotSupported fails
    // instead of matching by chance.
    int line = 0;
    while (!source.atEnd()) {
        ++line;
        if (source.readLine().contains("\"Range not supported\"")) {
            return line;
        }
    }
    return -1;
}

} // namespace

// Each private slot is run by QTest as one test. A slot ending in _data supplies the data rows for
// the slot of the same name, and init and cleanup run around every row.
class TestLinker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void memberRowIndexKeepsRowsInTheOrderAdded();

    void integerEdit_data();
    void integerEdit();
    void unsignedRowsShowAndTakeTheirWholeRange();
    void refusedNumbersLeaveTheMembersAsTheyWere_data();
    void refusedNumbersLeaveTheMembersAsTheyWere();
    void floatRowsShowEveryStoredSize_data();
    void floatRowsShowEveryStoredSize();
    void floatReadsCommaAndPoint_data();
    void floatReadsCommaAndPoint();
    void floatShowsEightDecimalsAndStoresNearestSingle();
    void booleanByteTwoIsTickedAndStoresOne();
    void enumChoiceStoresIndex();
    void disabledGroupDisablesSubtree();
    void oneRowObjectIgnoresEditableFlag();
    void listLabels();
    void stringWithZeroByte();
    void stringLongerThanSixteenBitsIsRefused_data();
    void stringLongerThanSixteenBitsIsRefused();
    void dateTimeRowsNeverOpenAnEditor();
    void guidEditWritesBytes();
    void guidTextParse_data();
    void guidTextParse();
    void guidTextParseInvertsFormat();
    void openingAndLeavingEditorsChangesNothing_data();
    void openingAndLeavingEditorsChangesNothing();
    void rangeNotSupported();
    void cacheAcrossTwoRows();
    void membersAndRowsFindEachOther();
    void parentStackEdgeCases();
    void linkersKeepTheirOwnParents();
    void emptyLinkerLeavesBrowserEmpty();
    void detachUnbindsAndClears();
    void noTargetAddsNothing();
    void metaObjectOrder();
    void rowsTextOfSmallTree();
    void rowsTextInPieces_data();
    void rowsTextInPieces();
    void sharedTextsStayApart();
};

void TestLinker::initTestCase()
{
    // Registered once for the whole run. It asks for every field of every report from level 0 up
    // to 100 and sends each one to recordReport.
    vxReportHandler handler;
    handler.kind = AllFields;
    handler.lowestLevel = 0;
    handler.highestLevel = 100;
    handler.allFields = recordReport;
    vxAddReportHandler(handler);
}

void TestLinker::init()
{
    reports.clear();
}

void TestLinker::cleanup() {}

void TestLinker::integerEdit_data()
{
    // The expected bytes are the member's value least significant first, as on a little-endian
    // machine. For example 258 is 0x0102, so it is stored as 02 then 01.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("8-bit to 255") << "Char"
                                  << "255" << int(offsetof(IntegerBlock, charValue))
                                  << QByteArray("\xFF", 1);
    QTest::newRow("16-bit to 65535")
        << "U16"
        << "65535" << int(offsetof(IntegerBlock, u16Value)) << QByteArray("\xFF\xFF", 2);
    QTest::newRow("16-bit to 258")
        << "U16"
        << "258" << int(offsetof(IntegerBlock, u16Value)) << QByteArray("\x02\x01", 2);
    QTest::newRow("32-bit to 2147483647") << "U32"
                                          << "2147483647" << int(offsetof(IntegerBlock, u32Value))
                                          << QByteArray("\xFF\xFF\xFF\x7F", 4);
    // 2147483648 is one past the signed 32-bit maximum, so this row fails if the unsigned row were
    // capped at the int range.
    QTest::newRow("32-bit to 2147483648") << "U32"
                                          << "2147483648" << int(offsetof(IntegerBlock, u32Value))
                                          << QByteArray("\x00\x00\x00\x80", 4);
    QTest::newRow("32-bit to 4294967295") << "U32"
                                          << "4294967295" << int(offsetof(IntegerBlock, u32Value))
                                          << QByteArray("\xFF\xFF\xFF\xFF", 4);
    // The lowest signed value is stored as 00 00 00 80, the same bytes as 2147483648 in the
    // unsigned row, which shows the two rows differ only in their range.
    QTest::newRow("signed to -2147483648") << "Int"
                                           << "-2147483648" << int(offsetof(IntegerBlock, intValue))
                                           << QByteArray("\x00\x00\x00\x80", 4);
    QTest::newRow("signed to -5") << "Int"
                                  << "-5" << int(offsetof(IntegerBlock, intValue))
                                  << QByteArray("\xFB\xFF\xFF\xFF", 4);
}

void TestLinker::integerEdit()
{
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(int, offset);
    QFETCH(QByteArray, stored);

    // 0xAA goes into every byte and then the four members are set to zero. A stray write into a
    // filler byte or a neighbouring member therefore shows as a changed byte.
    IntegerBlock block;
    std::memset(&block, 0xAA, sizeof block);
    block.charValue = 0;
    block.u16Value = 0;
    block.u32Value = 0;
    block.intValue = 0;
    const auto before = bytesOf(block);

    Shown shown([&](vxRowTarget rows) {
        rows.addCharProperty(block.charValue, "Char", true);
        rows.addU16Property(block.u16Value, "U16", true);
        rows.addU32Property(block.u32Value, "U32", true);
        rows.addIntProperty(block.intValue, "Int", true);
    });
    kittest::showBrowser(shown.browser);
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);

    QWidget *editor = kittest::openEditor(shown.browser, shown.item(label));
    auto *spinBox = qobject_cast<IntegerSpinBox *>(editor);
    QVERIFY(spinBox != nullptr);
    // Ctrl+A selects the text already in the spin box, so the typed digits replace it instead of
    // being added to it.
    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spinBox, typed);
    commit(spinBox);

    // The number of modified signals is not pinned here, only that the edit caused at least one.
    QVERIFY(modified.count() >= 1);
    const auto after = bytesOf(block);
    // For each byte: inside the edited member it must equal the expected stored byte, anywhere
    // else it must equal its value before. For "U16" the offset is 6 and the length 2, so bytes 6
    // and 7 are checked against the data, and byte 4 (charValue) must still be 0.
    for (int i = 0; i < int(after.size()); ++i) {
        const bool inMember = i >= offset && i < offset + stored.size();
        const std::uint8_t expected =
            inMember ? std::uint8_t(stored.at(i - offset)) : before[std::size_t(i)];
        QVERIFY2(after[std::size_t(i)] == expected,
                 qPrintable(QStringLiteral("byte %1 is %2, expected %3")
                                .arg(i)
                                .arg(after[std::size_t(i)])
                                .arg(expected)));
    }
}

void TestLinker::unsignedRowsShowAndTakeTheirWholeRange()
{
    std::uint32_t value = 2147483648u;
    std::uint32_t other = 4294967295u;
    Shown shown([&](vxRowTarget rows) {
        rows.addU32Property(value, "Big", true);
        rows.addU32Property(other, "Biggest", true);
    });
    // The shown text must reach past 2147483647 without turning negative.
    QCOMPARE(shown.property("Big")->valueText(), QStringLiteral("2147483648"));
    QCOMPARE(shown.property("Biggest")->valueText(), QStringLiteral("4294967295"));

    kittest::showBrowser(shown.browser);
    auto *spinBox =
        qobject_cast<IntegerSpinBox *>(kittest::openEditor(shown.browser, shown.item("Big")));
    QVERIFY(spinBox != nullptr);
    // The editor's maximum is read as a 64-bit value, since 4294967295 does not fit in an int.
    QCOMPARE(spinBox->maximum(), Q_INT64_C(4294967295));
    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spinBox, "4000000000");
    commit(spinBox);
    QCOMPARE(value, 4000000000u);
    QCOMPARE(other, 4294967295u);

    // Arrow steps stop at the top of the range and go down from it.
    spinBox =
        qobject_cast<IntegerSpinBox *>(kittest::openEditor(shown.browser, shown.item("Biggest")));
    QVERIFY(spinBox != nullptr);
    // Arrow keys write straight away, with no commit. Up at the maximum leaves the member as it
    // is, and Down takes it one below.
    QTest::keyClick(spinBox, Qt::Key_Up);
    QCOMPARE(other, 4294967295u);
    QTest::keyClick(spinBox, Qt::Key_Down);
    QCOMPARE(other, 4294967294u);
    QCOMPARE(shown.property("Biggest")->valueText(), QStringLiteral("4294967294"));
}

void TestLinker::refusedNumbersLeaveTheMembersAsTheyWere_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");

    QTest::newRow("300 in a byte") << "Char"
                                   << "300";
    QTest::newRow("-5 in a byte") << "Char"
                                  << "-5";
    QTest::newRow("65536 in 16 bits") << "U16"
                                      << "65536";
    QTest::newRow("-1 in unsigned 32 bits") << "U32"
                                            << "-1";
    QTest::newRow("4294967296 in unsigned 32 bits") << "U32"
                                                    << "4294967296";
    QTest::newRow("2147483648 in signed 32 bits") << "Int"
                                                  << "2147483648";
    // An exponent is refused in an integer row, while float rows accept it (see
    // floatReadsCommaAndPoint).
    QTest::newRow("1e3 in signed 32 bits") << "Int"
                                           << "1e3";
    QTest::newRow("1e39 in a float") << "Float"
                                     << "1e39";
    QTest::newRow("0,7,5 in a float") << "Float"
                                      << "0,7,5";
}

void TestLinker::refusedNumbersLeaveTheMembersAsTheyWere()
{
    QFETCH(QString, label);
    QFETCH(QString, typed);

    // Every member starts at 7, so a refused edit that still wrote something would show in the
    // byte comparison at the end.
    struct
    {
        std::uint8_t charValue = 7;
        std::uint16_t u16Value = 7;
        std::uint32_t u32Value = 7;
        std::int32_t intValue = 7;
        float floatValue = 7.0f;
    } block;
    const auto before = bytesOf(block);
    Shown shown([&](vxRowTarget rows) {
        rows.addCharProperty(block.charValue, "Char", true);
        rows.addU16Property(block.u16Value, "U16", true);
        rows.addU32Property(block.u32Value, "U32", true);
        rows.addIntProperty(block.intValue, "Int", true);
        rows.addFloatProperty(block.floatValue, "Float", true);
    });
    kittest::showBrowser(shown.browser);
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);
    // Taken before the editor opens, to check that the row's shown text is also the same after the
    // refused edit.
    const QString shownBefore = shown.property(label)->valueText();

    QWidget *editor = kittest::openEditor(shown.browser, shown.item(label));
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    // The editor has to flag the text as refused, and give a tooltip, while the text is still in
    // it and before Enter is pressed.
    QVERIFY(InputFeedback::isRefused(editor));
    QVERIFY(!editor->toolTip().isEmpty());
    // Enter on refused text ends the edit with no write: no modified signal, the same bytes and
    // the same shown text.
    commit(editor);

    QCOMPARE(modified.count(), 0);
    QCOMPARE(bytesOf(block), before);
    QCOMPARE(shown.property(label)->valueText(), shownBefore);
}

void TestLinker::floatRowsShowEveryStoredSize_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    // Fixed notation with eight decimals, so no exponent appears and every integer digit is shown,
    // up to the largest float.
    QTest::newRow("1e10") << 1e10f << "10000000000.00000000";
    QTest::newRow("-3e9") << -3e9f << "-3000000000.00000000";
    QTest::newRow("largest float")
        << std::numeric_limits<float>::max() << "340282346638528859811704183484516925440.00000000";
}

void TestLinker::floatRowsShowEveryStoredSize()
{
    QFETCH(float, value);
    QFETCH(QString, text);

    float member = value;
    Shown shown([&](vxRowTarget rows) { rows.addFloatProperty(member, "Float", true); });
    QCOMPARE(shown.property("Float")->valueText(), text);
    // Building and showing the row must not touch the member.
    QCOMPARE(member, value);
}

void TestLinker::floatReadsCommaAndPoint_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("stored");

    // Both comma and point are read as the decimal separator, whatever the locale.
    QTest::newRow("comma") << "0,75" << 0.75f;
    QTest::newRow("point") << "0.75" << 0.75f;
    QTest::newRow("exponent") << "1e3" << 1000.0f;
    QTest::newRow("large exponent") << "1e9" << 1e9f;
}

void TestLinker::floatReadsCommaAndPoint()
{
    QFETCH(QString, typed);
    QFETCH(float, stored);

    float member = 0.5f;
    Shown shown([&](vxRowTarget rows) { rows.addFloatProperty(member, "Float", true); });
    kittest::showBrowser(shown.browser);
    QWidget *editor = kittest::openEditor(shown.browser, shown.item("Float"));
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    commit(editor);
    // Bit patterns are compared, not float values, so the exact nearest single-precision value is
    // checked.
    QCOMPARE(bytesOf(member), bytesOf(stored));
}

void TestLinker::floatShowsEightDecimalsAndStoresNearestSingle()
{
    float shown = 0.1f;
    float edited = 0.5f;
    Shown floats([&](vxRowTarget rows) {
        rows.addFloatProperty(shown, "Shown", true);
        rows.addFloatProperty(edited, "Edited", true);
    });
    // 0.1f is not exact in binary, yet the row shows it rounded to eight decimals as 0.10000000.
    QCOMPARE(floats.property("Shown")->valueText(), QStringLiteral("0.10000000"));

    kittest::showBrowser(floats.browser);
    auto *spinBox =
        qobject_cast<FloatSpinBox *>(kittest::openEditor(floats.browser, floats.item("Edited")));
    QVERIFY(spinBox != nullptr);
    QCOMPARE(spinBox->decimals(), 8);
    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spinBox, "0.1");
    commit(spinBox);
    // Typing "0.1" must store the same bits as the literal 0.1f, which is the nearest
    // single-precision value.
    QCOMPARE(bytesOf(edited), bytesOf(0.1f));
    // The row that was only shown keeps its bits.
    QCOMPARE(bytesOf(shown), bytesOf(0.1f));
}

void TestLinker::booleanByteTwoIsTickedAndStoresOne()
{
    // memcpy puts the byte 2 into the bool's storage, a value neither true (1) nor false (0),
    // without going through a bool assignment.
    bool value = false;
    const std::uint8_t two = 2;
    std::memcpy(&value, &two, 1);
    Shown shown([&](vxRowTarget rows) { rows.addBoolProperty(value, "Flag", true); });
    // Any nonzero byte counts as ticked.
    QCOMPARE(shown.property("Flag")->valueText(), QStringLiteral("True"));

    kittest::showBrowser(shown.browser);
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);
    auto *checkBox =
        qobject_cast<QCheckBox *>(kittest::openEditor(shown.browser, shown.item("Flag")));
    QVERIFY(checkBox != nullptr);
    QVERIFY(checkBox->isChecked());
    // Space toggles the check box and writes at once: the first toggle stores 0, the second stores
    // 1 rather than the original 2, and each gives one modified signal.
    QTest::keyClick(checkBox, Qt::Key_Space);
    QCOMPARE(bytesOf(value)[0], std::uint8_t(0));
    QTest::keyClick(checkBox, Qt::Key_Space);
    QCOMPARE(bytesOf(value)[0], std::uint8_t(1));
    QCOMPARE(modified.count(), 2);
}

void TestLinker::enumChoiceStoresIndex()
{
    std::uint32_t value = 1;
    Shown shown([&](vxRowTarget rows) {
        // The member holds the index of the chosen label. The empty third label still counts as an
        // entry, so the combo has three items.
        rows.addEnumRow(value, {"Zero", "One", ""}, "Choice", true);
    });
    QCOMPARE(shown.property("Choice")->valueText(), QStringLiteral("One"));

    kittest::showBrowser(shown.browser);
    auto *combo =
        qobject_cast<QComboBox *>(kittest::openEditor(shown.browser, shown.item("Choice")));
    QVERIFY(combo != nullptr);
    QCOMPARE(combo->count(), 3);
    // Each arrow key writes the new index straight away: Down from 1 gives 2, and Up twice from
    // there gives 0.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(value, 2u);
    QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(value, 0u);
}

void TestLinker::disabledGroupDisablesSubtree()
{
    std::uint8_t inner = 1;
    std::uint8_t outside = 2;
    // The object's rows use the same member twice ("Inner" and "Deeper") and hold a group with a
    // child, so the check covers all depths.
    FakeObject object([&](vxRowTarget rows) {
        rows.addCharProperty(inner, "Inner", true);
        rows.addGroupProperty("Nested", true);
        rows.pushParent();
        rows.addCharProperty(inner, "Deeper", true);
        rows.popParent();
    });
    Shown shown([&](vxRowTarget rows) {
        // The object row is added as not editable, while its inner rows were added as editable.
        rows.addObjectProperty(object, "Locked", false);
        rows.addCharProperty(outside, "Outside", true);
    });
    kittest::showBrowser(shown.browser);

    // The property itself stays enabled. Only the browser items of the locked object and
    // everything below it are disabled.
    QVERIFY(shown.property("Inner")->isEnabled());
    for (const char *label : {"Locked", "Inner", "Nested", "Deeper"}) {
        QVERIFY2(!shown.browser.isItemEnabled(shown.item(label)), label);
    }
    // Neither openEditor nor editItem may start an edit on a row inside the locked object.
    for (const char *label : {"Inner", "Deeper"}) {
        QVERIFY2(kittest::openEditor(shown.browser, shown.item(label)) == nullptr, label);
        QVERIFY(!kittest::isEditing(shown.browser));
        shown.browser.editItem(shown.item(label));
        QVERIFY(!kittest::isEditing(shown.browser));
    }
    // A row next to the locked object, outside it, still opens its editor.
    QVERIFY(kittest::openEditor(shown.browser, shown.item("Outside")) != nullptr);
}

void TestLinker::oneRowObjectIgnoresEditableFlag()
{
    OneRowObject object;
    Shown shown([&](vxRowTarget rows) { rows.addObjectProperty(object, "Single", false); });
    // Exactly one top-level item: the object shows as its one row, not as a group holding it.
    QCOMPARE(shown.browser.topLevelItems().size(), 1);
    QtBrowserItem *item = shown.item("Single");
    QVERIFY(item->children().isEmpty());
    QVERIFY(shown.browser.isItemEnabled(item));
}

void TestLinker::listLabels()
{
    std::vector<std::uint8_t> three = {1, 2, 3};
    std::vector<std::uint8_t> none;
    std::vector<FakeObject> objects(2);
    // As the field lists add a list: a counted group, then its numbered elements.
    const auto addList = [](vxRowTarget rows, auto &list, const std::string &name) {
        rows.addListGroup(name, list.size());
        vxRowParentScope parent(rows);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Byte vectors get char rows and anything else gets object rows, chosen at compile
            // time from the element type.
            if constexpr (std::is_same_v<std::decay_t<decltype(list[i])>, std::uint8_t>) {
                rows.addCharProperty(list[i], vxRowTarget::listElementName(name, i), true);
            } else {
                rows.addObjectProperty(list[i], vxRowTarget::listElementName(name, i), true);
            }
        }
    };
    Shown shown([&](vxRowTarget rows) {
        addList(rows, three, "Bytes");
        addList(rows, none, "Empty");
        addList(rows, objects, "Objects");
    });
    // Groups show their count in the label. An empty list still gets its group, "Empty[0]", with
    // no children. Object elements whose objects add no rows are bare labels with no " = ".
    const QByteArray expected = "Bytes[3]\n"
                                "  Bytes[0] = 1\n"
                                "  Bytes[1] = 2\n"
                                "  Bytes[2] = 3\n"
                                "Empty[0]\n"
                                "Objects[2]\n"
                                "  Objects[0]\n"
                                "  Objects[1]\n";
    QCOMPARE(rowsText(shown.linker->topLevelProperties()), expected);
    QVERIFY(shown.item("Empty[0]")->children().isEmpty());
}

void TestLinker::stringWithZeroByte()
{
    // Five bytes with a zero byte inside, built with an explicit length so the tail after the zero
    // byte is kept.
    std::string value("ab\0cd", 5);
    Shown shown([&](vxRowTarget rows) { rows.addStringProperty(value, "Text", true); });
    // The shown text stops at the zero byte.
    QCOMPARE(shown.property("Text")->valueText(), QStringLiteral("ab"));

    kittest::showBrowser(shown.browser);
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);
    auto *lineEdit =
        qobject_cast<QLineEdit *>(kittest::openEditor(shown.browser, shown.item("Text")));
    QVERIFY(lineEdit != nullptr);
    QCOMPARE(lineEdit->text(), QStringLiteral("ab"));
    QTest::keyClick(lineEdit, Qt::Key_End);
    // Typed one key at a time, like a keyboard with these characters would.
    for (const QChar c : QString::fromUtf8("x\u00e9\u20ac")) {
        QTest::sendKeyEvent(QTest::Click, lineEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    commit(lineEdit);
    // Latin-1 bytes; a character outside Latin-1 is refused, never stored as '?'.
    QCOMPARE(value, std::string("abx\xE9"));
    QCOMPARE(modified.count(), 2);
}

void TestLinker::stringLongerThanSixteenBitsIsRefused_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");
    // 65535 is the longest length a 16-bit count can hold; one byte more is refused.
    QTest::newRow("65535 bytes") << 65535 << true;
    QTest::newRow("65536 bytes") << 65536 << false;
    QTest::newRow("100000 bytes") << 100000 << false;
}

void TestLinker::stringLongerThanSixteenBitsIsRefused()
{
    QFETCH(int, length);
    QFETCH(bool, stored);

    std::string value = "keep";
    Shown shown([&](vxRowTarget rows) { rows.addStringProperty(value, "Text", true); });
    QtProperty *property = shown.property("Text");
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);
    // A text of length 'z' characters, each a single Latin-1 byte.
    const QString text(length, QLatin1Char('z'));

    // Through the row's manager, as an editor hands its text over.
    shown.linker->stringManager()->setValue(property, text);
    // And straight into the write-back, whatever the manager let through.
    shown.linker->setValue(property, text);

    if (stored) {
        QCOMPARE(value.size(), std::size_t(length));
        // Two modified signals, one for each of the two writes above, when the length fits.
        QCOMPARE(modified.count(), 2);
    } else {
        QCOMPARE(value, std::string("keep"));
        QCOMPARE(modified.count(), 0);
    }

    // The row's editor cannot take more either.
    kittest::showBrowser(shown.browser);
    auto *lineEdit =
        qobject_cast<QLineEdit *>(kittest::openEditor(shown.browser, shown.item("Text")));
    QVERIFY(lineEdit != nullptr);
    // The editor itself caps its input at the same 65535 characters.
    QCOMPARE(lineEdit->maxLength(), 65535);
}

void TestLinker::dateTimeRowsNeverOpenAnEditor()
{
    // One day after 1970-01-01 00:00:00 UTC, in file-time ticks.
    std::uint64_t fileTime = 116444736000000000ULL + 864000000000ULL;
    const std::uint64_t original = fileTime;
    Shown shown([&](vxRowTarget rows) { rows.addDateTimeProperty(fileTime, "Stamp", true); });
    // The expected text is computed in local time with the same format, so the test passes in any
    // time zone.
    const QString expected = QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC)
                                 .toLocalTime()
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(shown.property("Stamp")->valueText(), expected);

    kittest::showBrowser(shown.browser);
    QtBrowserItem *item = shown.item("Stamp");
    // The row is not editable even though it was added as editable: neither openEditor nor F2 on
    // the current index opens an editor, and the member stays the same.
    QVERIFY(!shown.browser.isItemEditable(item));
    QVERIFY(kittest::openEditor(shown.browser, item) == nullptr);
    shown.browser.treeView()->setCurrentIndex(shown.browser.indexOf(item, 0));
    QTest::keyClick(shown.browser.treeView(), Qt::Key_F2);
    QVERIFY(!kittest::isEditing(shown.browser));
    QCOMPARE(fileTime, original);
}

void TestLinker::guidEditWritesBytes()
{
    std::array<std::uint8_t, 16> guid{};
    std::uint8_t after = 0x5A;
    Shown shown([&](vxRowTarget rows) {
        rows.addGuidProperty(guid.data(), "Guid", true);
        rows.addCharProperty(after, "After", true);
    });
    kittest::showBrowser(shown.browser);
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);
    auto *lineEdit =
        qobject_cast<QLineEdit *>(kittest::openEditor(shown.browser, shown.item("Guid")));
    QVERIFY(lineEdit != nullptr);
    // All-zero bytes are shown in the braced, dashed form, and merely opening the editor gives no
    // modified signal.
    QCOMPARE(lineEdit->text(), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    QCOMPARE(modified.count(), 0);

    // The first digit on screen is the high nibble of byte 3.
    QTest::keyClick(lineEdit, Qt::Key_Home);
    // The two digits overwrite the first two zeros instead of being inserted, so only byte 3
    // changes, to 0xA1, and the other bytes stay 0.
    QTest::keyClicks(lineEdit, "a1");
    commit(lineEdit);
    std::array<std::uint8_t, 16> expected{};
    expected[3] = 0xA1;
    QCOMPARE(guid, expected);
    // The row covers exactly 16 bytes, so the member right after it is not touched.
    QCOMPARE(after, std::uint8_t(0x5A));
    QVERIFY(modified.count() >= 1);
}

void TestLinker::guidTextParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // How the digits map to bytes: the first group "33221100" gives bytes 3, 2, 1, 0, so byte 0 is
    // 00 and byte 3 is 33. "5544" gives bytes 5 then 4, "7766" gives bytes 7 then 6, and the last
    // two groups are in order, 88 to FF.
    const QByteArray ascending = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    // Any text that is refused leaves the 0x77 fill in place.
    const QByteArray untouched(16, '\x77');
    QTest::newRow("upper case") << "{33221100-5544-7766-8899-AABBCCDDEEFF}" << ascending;
    QTest::newRow("lower case") << "{33221100-5544-7766-8899-aabbccddeeff}" << ascending;
    // The row reads the 32 digits at their places and passes over the six between them;
    // set and JSON are the strict ones.
    QTest::newRow("separators ignored") << "x33221100y5544z7766_8899:AABBCCDDEEFF)" << ascending;
    QTest::newRow("parentheses for braces")
        << "(33221100-5544-7766-8899-AABBCCDDEEFF)" << ascending;
    QTest::newRow("underscores for dashes")
        << "{33221100_5544_7766_8899_AABBCCDDEEFF}" << ascending;
    QTest::newRow("hex digits as separators")
        << "A33221100B5544C7766D8899EAABBCCDDEEFFF" << ascending;
    QTest::newRow("separators beyond Latin-1")
        << QStringLiteral("\u300C33221100\u20135544\u20137766\u20138899\u2013AABBCCDDEEFF\u300D")
        << ascending;
    QTest::newRow("a dash in a digit's place")
        << "{33221100-5544-7766-8899-AABBCCDDEE-F}" << untouched;
    QTest::newRow("digit beyond Latin-1")
        << QStringLiteral("{33221100-5544-7766-8899-AABBCCDDEE\uFF26F}") << untouched;
    // The text has to be 38 characters long: 32 digits alone are refused, and so are 37 and 39.
    QTest::newRow("digits alone") << "33221100554477668899AABBCCDDEEFF" << untouched;
    QTest::newRow("all zero") << "{00000000-0000-0000-0000-000000000000}" << QByteArray(16, '\0');
    QTest::newRow("37 characters") << "{33221100-5544-7766-8899-AABBCCDDEEF}" << untouched;
    QTest::newRow("39 characters") << "{33221100-5544-7766-8899-AABBCCDDEEFF}}" << untouched;
    QTest::newRow("empty") << "" << untouched;
    QTest::newRow("not hex") << "{3322110G-5544-7766-8899-AABBCCDDEEFF}" << untouched;
}

void TestLinker::guidTextParse()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    std::array<std::uint8_t, 16> guid;
    guid.fill(0x77);
    Shown shown([&](vxRowTarget rows) { rows.addGuidProperty(guid.data(), "Guid", true); });
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);
    // Called straight on the linker's slot, without an editor.
    shown.linker->setGuidValue(shown.property("Guid"), text);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(guid.data()), 16).toHex(), bytes.toHex());
    // Exactly one modified signal is expected for every data row, including the refused texts
    // where the bytes stay 0x77.
    QCOMPARE(modified.count(), 1);
}

void TestLinker::guidTextParseInvertsFormat()
{
    std::array<std::uint8_t, 16> source;
    std::array<std::uint8_t, 16> target{};
    Shown shown([&](vxRowTarget rows) { rows.addGuidProperty(target.data(), "Guid", true); });
    QtProperty *property = shown.property("Guid");
    // 64 rounds of varied bytes. The cast to uint8_t takes each value modulo 256. Formatting and
    // then parsing must give back the same 16 bytes, which checks the digit order both ways.
    for (int round = 0; round < 64; ++round) {
        for (std::size_t i = 0; i < source.size(); ++i) {
            source[i] = std::uint8_t(round * 37 + int(i) * 11 + (round >> 2) * int(i));
        }
        shown.linker->setGuidValue(property, QString::fromLatin1(formatGuid(source.data())));
        QCOMPARE(target, source);
    }
}

void TestLinker::openingAndLeavingEditorsChangesNothing_data()
{
    QTest::addColumn<int>("leaveKey");
    QTest::addColumn<bool>("byClick");
    // Enter, Tab and Escape each end an edit in a different way; the last row opens the editor by
    // clicking the value cell instead of with F2.
    QTest::newRow("F2, Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("F2, Tab") << int(Qt::Key_Tab) << false;
    QTest::newRow("F2, Escape") << int(Qt::Key_Escape) << false;
    QTest::newRow("click, Enter") << int(Qt::Key_Return) << true;
}

// Looking at a row's editor is no edit: values the editor shows rounded or clamped (a
// float with more decimals than shown, an unsigned 32-bit value above the row's range, a
// text cut at a zero byte) must come back untouched and the document stays unmodified.
void TestLinker::openingAndLeavingEditorsChangesNothing()
{
    QFETCH(int, leaveKey);
    QFETCH(bool, byClick);

    struct Members
    {
        std::uint8_t charValue = 200;
        std::uint16_t u16Value = 40000;
        std::uint32_t u32Value = 0x80000001u;
        std::int32_t intValue = -5;
        // 1.0e-9f shows as 0.00000000 with eight decimals. Leaving the editor must not write that
        // rounded value back.
        float floatValue = 1.0e-9f;
        float exactValue = 0.1f;
        // The text is cut at the zero byte when shown, so writing it back would lose "tail".
        std::string text = std::string("path\0tail", 9);
        std::array<std::uint8_t, 16> guid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
        std::uint32_t choice = 2;
    } members;
    // The check box is left out of the click rows: a click on it is a toggle.
    const QStringList labels = {"Char",  "U16",  "U32",  "Int",   "Float",
                                "Exact", "Text", "Guid", "Choice"};
    // The two floats are kept as raw bytes so their bits can be compared exactly at the end.
    std::vector<std::uint8_t> before(sizeof(float) * 2);
    std::memcpy(before.data(), &members.floatValue, sizeof(float));
    std::memcpy(before.data() + sizeof(float), &members.exactValue, sizeof(float));

    Shown shown([&](vxRowTarget rows) {
        rows.addCharProperty(members.charValue, "Char", true);
        rows.addU16Property(members.u16Value, "U16", true);
        rows.addU32Property(members.u32Value, "U32", true);
        rows.addIntProperty(members.intValue, "Int", true);
        rows.addFloatProperty(members.floatValue, "Float", true);
        rows.addFloatProperty(members.exactValue, "Exact", true);
        rows.addStringProperty(members.text, "Text", true);
        rows.addGuidProperty(members.guid.data(), "Guid", true);
        rows.addEnumRow(members.choice, {"Zero", "One", "Two"}, "Choice", true);
    });
    kittest::showBrowser(shown.browser);
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);

    for (const QString &label : labels) {
        QtBrowserItem *item = shown.item(label);
        QWidget *editor = byClick ? kittest::clickValueCell(shown.browser, item)
                                  : kittest::openEditor(shown.browser, item);
        QVERIFY2(editor != nullptr, qPrintable(label));
        // A click on a combo row opens its popup list, which would take the leave key. Escape
        // closes it first without picking an entry.
        if (auto *list = qobject_cast<QComboBox *>(editor); list != nullptr && byClick) {
            // The click opened the list itself; Escape closes it without a choice.
            QTRY_VERIFY(list->view()->isVisible());
            QTest::keyClick(list->view(), Qt::Key_Escape);
            QTRY_VERIFY(!list->view()->isVisible());
        }
        // The test waits until focus is in the editor, so that the leave key goes to it and not to
        // the tree.
        QTRY_VERIFY(editor == QApplication::focusWidget() ||
                    editor->isAncestorOf(QApplication::focusWidget()));
        // Tab moves on to the next row's editor (on the last row it opens the same row's
        // again); the editor that was open is gone either way.
        const QPointer<QWidget> closing = editor;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(leaveKey));
        // Waits until the editor is deleted, whichever key left it, before going on to the next
        // row.
        QTRY_VERIFY2(closing.isNull(), qPrintable(label));
        // Checked after every row, so the row that caused a write is known.
        QCOMPARE(modified.count(), 0);
    }

    QCOMPARE(members.charValue, std::uint8_t(200));
    QCOMPARE(members.u16Value, std::uint16_t(40000));
    QCOMPARE(members.u32Value, 0x80000001u);
    QCOMPARE(members.intValue, -5);
    QCOMPARE(std::memcmp(before.data(), &members.floatValue, sizeof(float)), 0);
    QCOMPARE(std::memcmp(before.data() + sizeof(float), &members.exactValue, sizeof(float)), 0);
    QCOMPARE(members.text, std::string("path\0tail", 9));
    // Only the first and last GUID bytes are checked here; any write would have shown already as a
    // modified signal.
    QCOMPARE(members.guid[0], std::uint8_t(0x00));
    QCOMPARE(members.guid[15], std::uint8_t(0xFF));
    QCOMPARE(members.choice, 2u);
}

void TestLinker::rangeNotSupported()
{
    std::uint8_t value = 5;
    Shown shown([&](vxRowTarget rows) { rows.addCharProperty(value, "Odd", true); });
    QtProperty *property = shown.property("Odd");
    auto *manager = qobject_cast<QtIntPropertyManager *>(property->propertyManager());
    QVERIFY(manager != nullptr);
    // A range is given to the char row from outside the linker.
    manager->setRange(property, 0, 1000);
    QSignalSpy modified(shown.linker.get(), &vxPropertyLinker::modified);

    // Setting a value through the manager reaches the linker, which throws. The member stays 5,
    // there is no modified signal, and exactly one report comes with these fields.
    QVERIFY_THROWS_EXCEPTION(vxException, manager->setValue(property, 300));
    QCOMPARE(value, std::uint8_t(5));
    QCOMPARE(modified.count(), 0);
    QCOMPARE(reports.size(), std::size_t(1));
    const ReportRecord &report = reports.front();
    QCOMPARE(report.sourceName, std::string("vxPropertyLinker"));
    // The expected line is read from the source file, so the check follows the report when lines
    // move.
    QCOMPARE(int(report.line), rangeReportLine());
    QCOMPARE(report.level, 7u);
    QCOMPARE(report.category, std::string("Error (/s)"));
    QCOMPARE(report.message, std::string("Range not supported"));

    try {
        // The linker's own slot throws as well, here with code 0, and still emits no modified
        // signal.
        shown.linker->setValue(property, 300);
        QFAIL("no exception");
    } catch (const vxException &exception) {
        QCOMPARE(exception.code(), 0);
    }
    QCOMPARE(modified.count(), 0);
}

void TestLinker::cacheAcrossTwoRows()
{
    std::uint16_t first = 1;
    std::uint16_t second = 2;
    std::uint16_t third = 3;
    Shown shown([&](vxRowTarget rows) {
        rows.addU16Property(first, "First", true);
        rows.addU16Property(second, "Second", true);
        rows.addU16Property(third, "Third", true);
    });
    QtProperty *a = shown.property("First");
    QtProperty *b = shown.property("Second");
    auto *manager = qobject_cast<QtIntPropertyManager *>(a->propertyManager());
    QVERIFY(manager != nullptr);

    // Writes alternate between rows, and each must land in its own member only, with the third
    // member never touched.
    manager->setValue(a, 10);
    manager->setValue(a, 11);
    QCOMPARE(first, std::uint16_t(11));
    manager->setValue(b, 20);
    QCOMPARE(second, std::uint16_t(20));
    QCOMPARE(first, std::uint16_t(11));
    manager->setValue(a, 12);
    QCOMPARE(first, std::uint16_t(12));
    QCOMPARE(second, std::uint16_t(20));
    QCOMPARE(third, std::uint16_t(3));

    // Look-ups in mixed order, one repeated, must each give the address of that row's own member.
    QCOMPARE(shown.linker->memberAddress(b), static_cast<void *>(&second));
    QCOMPARE(shown.linker->memberAddress(a), static_cast<void *>(&first));
    QCOMPARE(shown.linker->memberAddress(a), static_cast<void *>(&first));
    QCOMPARE(shown.linker->memberAddress(shown.property("Third")), static_cast<void *>(&third));
}

// Each kind of row finds its member and each member its rows, also for a member shown twice
// and for rows that come after the first look-up.
void TestLinker::membersAndRowsFindEachOther()
{
    struct Members
    {
        std::uint8_t byte = 1;
        std::uint16_t word = 2;
        std::uint32_t whole = 3;
        std::int32_t signedWhole = -4;
        float single = 0.5f;
        bool flag = true;
        std::string text = "text";
        std::array<std::uint8_t, 16> guid{};
        std::uint64_t fileTime = 130000000000000000ULL;
        std::uint32_t choice = 1;
        std::uint16_t late = 9;
    } m;
    const std::vector<std::string> names = {"eEMode_A", "eEMode_B"};
    Shown shown([&](vxRowTarget rows) {
        rows.addGroupProperty("Group", true);
        rows.pushParent();
        rows.addCharProperty(m.byte, "Byte", true);
        rows.addU16Property(m.word, "Word", true);
        rows.addU32Property(m.whole, "Whole", true);
        rows.addIntProperty(m.signedWhole, "Signed", true);
        rows.addFloatProperty(m.single, "Single", true);
        rows.addBoolProperty(m.flag, "Flag", true);
        rows.addStringProperty(m.text, "Text", true);
        rows.addGuidProperty(m.guid.data(), "Guid", true);
        rows.addDateTimeProperty(m.fileTime, "Time", false);
        rows.addEnumRow(m.choice, names, "Choice", true);
        rows.addU16Property(m.word, "Word again", true);
        rows.popParent();
    });
    vxPropertyLinker &linker = *shown.linker;
    // One row of each kind with its member. For the GUID the member is the first byte of the
    // array.
    const std::vector<std::pair<const char *, const void *>> rows = {
        {"Byte", &m.byte},          {"Word", &m.word},       {"Whole", &m.whole},
        {"Signed", &m.signedWhole}, {"Single", &m.single},   {"Flag", &m.flag},
        {"Text", &m.text},          {"Guid", m.guid.data()}, {"Time", &m.fileTime},
        {"Choice", &m.choice}};
    for (const auto &[label, member] : rows) {
        QtProperty *row = shown.property(QString::fromLatin1(label));
        QCOMPARE(linker.memberAddress(row), member);
        // The word member has two rows, so it is checked apart from the loop, below.
        if (member != &m.word) {
            QCOMPARE(linker.propertiesOf(member), QList<QtProperty *>{row});
        }
    }
    // A member shown twice gets both rows, in the order they were added.
    QCOMPARE(linker.propertiesOf(&m.word),
             (QList<QtProperty *>{shown.property("Word"), shown.property("Word again")}));
    QtProperty *group = shown.property("Group");
    // A group row has no member, and a null row gives null rather than failing.
    QCOMPARE(linker.memberAddress(group), nullptr);
    QCOMPARE(linker.memberAddress(nullptr), nullptr);
    QVERIFY(linker.propertiesOf(&m.late).isEmpty());

    // A row filled later, while shown, is found both ways too.
    vxRowTarget(linker).addU16Property(m.late, "Late", true);
    QtProperty *late = linker.topLevelProperties().last();
    QCOMPARE(late->propertyName(), QStringLiteral("Late"));
    QCOMPARE(linker.memberAddress(late), static_cast<void *>(&m.late));
    QCOMPARE(linker.propertiesOf(&m.late), QList<QtProperty *>{late});
    // A row of a manager that is not the linker's has a member only if registered.
    QtIntPropertyManager foreign;
    QtProperty *stranger = foreign.addProperty(QStringLiteral("Stranger"));
    QCOMPARE(linker.memberAddress(stranger), nullptr);
    linker.registerProperty(stranger, &m.late, true);
    QCOMPARE(linker.memberAddress(stranger), static_cast<void *>(&m.late));
}

void TestLinker::parentStackEdgeCases()
{
    vxPropertyLinker linker;
    vxRowTarget rows(linker);
    // A pop on an empty stack does nothing, and the push that follows leaves "Top" at the top
    // level.
    rows.popParent();
    rows.pushParent();
    std::uint8_t value = 1;
    rows.addCharProperty(value, "Top", true);
    QCOMPARE(linker.topLevelProperties().size(), 1);

    // A second pop after the stack is empty again must not disturb anything.
    rows.addGroupProperty("Group", true);
    rows.pushParent();
    rows.addCharProperty(value, "Child", true);
    rows.popParent();
    rows.popParent();
    rows.addCharProperty(value, "Last", true);
    // "Top", "Group" and "Last" are at the top level and "Child" alone is under "Group", so
    // neither the extra pop nor the earlier push moved any row.
    QCOMPARE(linker.topLevelProperties().size(), 3);
    QCOMPARE(findProperty(linker.topLevelProperties(), "Group")->subProperties().size(), 1);
}

void TestLinker::linkersKeepTheirOwnParents()
{
    std::uint8_t value = 1;
    // One fill ends by an error with a group still open; another tree is filled meanwhile.
    vxPropertyLinker broken;
    // Each vxRowTarget is a new temporary, yet the push below opens "Open" for the linker itself,
    // not for that one target.
    vxRowTarget(broken).addGroupProperty("Open", true);
    vxRowTarget(broken).pushParent();
    vxPropertyLinker next;
    vxRowTarget(next).addCharProperty(value, "Row", true);
    QCOMPARE(next.topLevelProperties().size(), 1);
    // Rows added to the other linker meanwhile go to its own top level, not into this open group.
    QVERIFY(findProperty(broken.topLevelProperties(), "Open")->subProperties().isEmpty());
    // The open group of the first is still its own.
    vxRowTarget(broken).addCharProperty(value, "Inside", true);
    QCOMPARE(findProperty(broken.topLevelProperties(), "Open")->subProperties().size(), 1);
    QCOMPARE(next.topLevelProperties().size(), 1);

    // A model object that throws halfway leaves no open group behind either.
    FakeObject failing([&](vxRowTarget rows) {
        rows.addCharProperty(value, "Before", true);
        throw vxException(0);
    });
    QVERIFY_THROWS_EXCEPTION(vxException,
                             vxRowTarget(next).addObjectProperty(failing, "Failing", true));
    vxRowTarget(next).addCharProperty(value, "After", true);
    // "Row", "Failing" and "After" are at the top level, so the throw left no open parent behind.
    QCOMPARE(next.topLevelProperties().size(), 3);
}

void TestLinker::emptyLinkerLeavesBrowserEmpty()
{
    QtTreePropertyBrowser browser;
    QtGroupPropertyManager strayManager;
    // A row from another manager is put into the browser before attaching.
    browser.addProperty(strayManager.addProperty("Stray"));
    QCOMPARE(browser.topLevelItems().size(), 1);

    vxPropertyLinker linker;
    linker.attachToBrowser(&browser);
    // Attaching an empty linker clears the browser, stray row included, down to the tree model
    // having no rows.
    QVERIFY(browser.topLevelItems().isEmpty());
    QCOMPARE(browser.treeView()->model()->rowCount(), 0);
    linker.detachFromBrowser();
}

void TestLinker::detachUnbindsAndClears()
{
    std::uint8_t value = 1;
    std::string text = "t";
    auto browser = std::make_unique<QtTreePropertyBrowser>();
    {
        vxPropertyLinker linker;
        vxRowTarget(linker).addCharProperty(value, "Char", true);
        vxRowTarget(linker).addStringProperty(text, "Text", true);
        linker.attachToBrowser(browser.get());
        QtAbstractPropertyManager *intManager =
            linker.topLevelProperties().at(0)->propertyManager();
        // Attaching sets up an editor factory for each manager; detaching removes the rows and the
        // factories of both the int and the string manager.
        QVERIFY(browser->factoryForManager(intManager) != nullptr);
        QCOMPARE(browser->topLevelItems().size(), 2);

        linker.detachFromBrowser();
        QVERIFY(browser->topLevelItems().isEmpty());
        QVERIFY(browser->factoryForManager(intManager) == nullptr);
        QVERIFY(browser->factoryForManager(linker.stringManager()) == nullptr);
        // A second detach is allowed and changes nothing.
        linker.detachFromBrowser();
    }
    // A linker deleted while attached takes its rows out of the browser with it.
    {
        vxPropertyLinker linker;
        vxRowTarget(linker).addCharProperty(value, "Char", true);
        linker.attachToBrowser(browser.get());
        QCOMPARE(browser->topLevelItems().size(), 1);
    }
    // The linker went out of scope while still attached, and its row is gone from the browser too.
    QVERIFY(browser->topLevelItems().isEmpty());
}

void TestLinker::noTargetAddsNothing()
{
    // Without a target the objects are still walked (their checks run), and nothing else.
    std::uint8_t value = 1;
    int walked = 0;
    FakeObject object([&](vxRowTarget rows) {
        ++walked;
        rows.addGroupProperty("Nowhere", true);
        rows.pushParent();
        rows.addCharProperty(value, "Nowhere", true);
        rows.popParent();
    });
    // A target made with no linker still calls the object's callback, and the group, push, row and
    // pop inside it add nothing and fail nowhere.
    vxRowTarget().addObjectProperty(object, "Object", true);
    // An empty target passed straight to the object behaves the same way, so the callback runs
    // twice in all.
    object.assignMemberProperties({});
    QCOMPARE(walked, 2);
}

void TestLinker::metaObjectOrder()
{
    const QMetaObject &meta = vxPropertyLinker::staticMetaObject;
    const QList<QByteArray> expected = {
        "modified()",
        "setValue(QtProperty*,int)",
        "setValue(QtProperty*,QString)",
        "setGuidValue(QtProperty*,QString)",
        "setValue(QtProperty*,bool)",
        "setValue(QtProperty*,double)",
    };
    // Only the linker's own methods, from methodOffset on, are counted: exactly one signal first
    // and then five slots in this order. Adding, removing or reordering any of them fails this
    // test.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(method.methodSignature(), expected.at(i));
        if (i == 0) {
            QCOMPARE(method.methodType(), QMetaMethod::Signal);
            QVERIFY(method.parameterNames().isEmpty());
        } else {
            QCOMPARE(method.methodType(), QMetaMethod::Slot);
            // Every slot must name its parameters "property" and "value".
            QCOMPARE(method.parameterNames(), (QList<QByteArray>{"property", "value"}));
        }
    }
    QCOMPARE(meta.className(), "vxPropertyLinker");
}

void TestLinker::rowsTextOfSmallTree()
{
    std::uint8_t charValue = 200;
    std::uint32_t big = 2147483648u;
    std::int32_t negative = -5;
    float floatValue = 0.1f;
    bool flag = true;
    // 16 bytes: a tab, a 0x7F byte, then a zero byte and "hidden", which the text form must cut
    // off.
    std::string text("tab\there\x7F\0hidden", 16);
    std::array<std::uint8_t, 16> guid{};
    for (std::size_t i = 0; i < guid.size(); ++i) {
        // Bytes 00, 11, 22 up to FF, so the formatted GUID shows the same digit order as
        // guidTextParse.
        guid[i] = std::uint8_t(i * 0x11);
    }
    std::uint32_t component = 5;
    std::uint32_t modifier = 1;
    float scale[5] = {0.0f, 1.0f, 0.5f, 0.25f, 1.0f};
    FakeObject inner([&](vxRowTarget rows) {
        rows.addIntProperty(negative, "Negative", true);
        rows.addBoolProperty(flag, "Flag", true);
    });
    Shown shown([&](vxRowTarget rows) {
        // A read-only group marks itself and every row under it " (read-only)", although its
        // children were added as editable.
        rows.addGroupProperty("Header", false);
        rows.pushParent();
        rows.addCharProperty(charValue, "Char", true);
        rows.addU32Property(big, "Big", true);
        rows.popParent();
        rows.addObjectProperty(inner, "Inner", true);
        rows.addFloatProperty(floatValue, "Float", false);
        rows.addStringProperty(text, "Text", true);
        rows.addGuidProperty(guid.data(), "Guid", true);
        // Index 5 picks the empty label, so the line ends right after "= ".
        rows.addEnumRow(component, {"A", "B", "C", "D", "E", ""}, "Component", true);
        rows.addEnumRow(modifier, {"Default", "Negate"}, "Modifier", false);
        // The five floats come out as five child rows with fixed labels, in array order, each with
        // eight decimals.
        rows.addColorScaleItemProperty(scale, "Scale");
    });
    // Each level indents two spaces. Values follow " = ", and group or object rows have none. Tab
    // and 0x7F are written as \x with two hex digits, and the text stops at the zero byte.
    const QByteArray expected = "Header (read-only)\n"
                                "  Char = 200 (read-only)\n"
                                "  Big = 2147483648 (read-only)\n"
                                "Inner\n"
                                "  Negative = -5\n"
                                "  Flag = True\n"
                                "Float = 0.10000000 (read-only)\n"
                                "Text = tab\\x09here\\x7F\n"
                                "Guid = {33221100-5544-7766-8899-AABBCCDDEEFF}\n"
                                "Component = \n"
                                "Modifier = Negate (read-only)\n"
                                "Scale\n"
                                "  Time = 0.00000000\n"
                                "  Red = 1.00000000\n"
                                "  Green = 0.50000000\n"
                                "  Blue = 0.25000000\n"
                                "  Varor = 1.00000000\n";
    QCOMPARE(rowsText(shown.linker->topLevelProperties()), expected);
}

// The text handed on in pieces is the whole text, however small the pieces; a sink that
// refuses a piece gets no more.
void TestLinker::rowsTextInPieces_data()
{
    // Piece sizes from a single byte up to more than the whole text.
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("one byte") << 1;
    QTest::newRow("shorter than a row") << 7;
    QTest::newRow("some rows") << 100;
    QTest::newRow("more than the text") << (1 << 20);
}

void TestLinker::rowsTextInPieces()
{
    QFETCH(int, pieceSize);
    std::vector<std::uint32_t> numbers(300);
    std::vector<std::string> texts(300);
    // i * 7919 stays well within 32 bits for 300 rows. Each text holds a Latin-1 é and a 0x01
    // control byte.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = std::uint32_t(i * 7919);
        texts[i] = "Caf\xE9 \x01" + std::to_string(i);
    }
    Shown shown([&](vxRowTarget rows) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            // Every third group, those with i divisible by 3, is read-only, and its rows inherit
            // that.
            rows.addGroupProperty("Group[" + std::to_string(i) + "]", i % 3 != 0);
            rows.pushParent();
            rows.addU32Property(numbers[i], "Number", true);
            rows.addStringProperty(texts[i], "Caf\xE9", true);
            rows.popParent();
        }
    });
    const QList<QtProperty *> &rows = shown.linker->topLevelProperties();
    const QByteArray whole = rowsText(rows);
    // The Latin-1 é in labels and texts comes out as the UTF-8 bytes C3 A9, and the 0x01 byte is
    // escaped as \x01.
    QVERIFY(whole.startsWith("Group[0] (read-only)\n"
                             "  Number = 0 (read-only)\n"
                             "  Caf\xC3\xA9 = Caf\xC3\xA9 \\x010 (read-only)\n"
                             "Group[1]\n"
                             "  Number = 7919\n"));
    // 300 groups, each with its line and two child lines, make 900 lines.
    QCOMPARE(whole.count('\n'), 900);

    QByteArray joined;
    int pieces = 0;
    QVERIFY(writeRowsText(
        rows,
        [&](const char *data, qsizetype size) {
            ++pieces;
            // A piece ends at a row's end once it has reached the size.
            [&] { QVERIFY(size > 0 && data[size - 1] == '\n'); }();
            joined.append(data, size);
            return true;
        },
        pieceSize));
    QCOMPARE(joined, whole);
    // A piece size larger than the text gives a single piece; otherwise, as the text is longer
    // than every other size, more than one.
    QVERIFY(pieceSize > whole.size() ? pieces == 1 : pieces > 1);

    int calls = 0;
    QVERIFY(!writeRowsText(
        rows,
        [&](const char *, qsizetype) {
            ++calls;
            return false;
        },
        pieceSize));
    // A sink that returns false gets no further pieces, and writeRowsText then returns false.
    QCOMPARE(calls, 1);
}

// Labels and texts that recur share one string in the rows; an edit of one row changes
// that row alone.
void TestLinker::sharedTextsStayApart()
{
    std::string first = "Textures/Stone.dds";
    std::string second = "Textures/Stone.dds";
    Shown shown([&](vxRowTarget rows) {
        rows.addStringProperty(first, "Path", true);
        rows.addStringProperty(second, "Path", true);
    });
    const QList<QtProperty *> &rows = shown.linker->topLevelProperties();
    QCOMPARE(rows.size(), 2);
    QtStringPropertyManager *strings = shown.linker->stringManager();
    // The first row is written through the string manager, just as its editor would hand over
    // text.
    strings->setValue(rows[0], QStringLiteral("Textures/Moss.dds"));
    QCOMPARE(first, std::string("Textures/Moss.dds"));
    QCOMPARE(second, std::string("Textures/Stone.dds"));
    // The second row, with the same label and text, keeps both its member and its shown value.
    QCOMPARE(strings->value(rows[1]), QStringLiteral("Textures/Stone.dds"));
    QCOMPARE(rowsText(rows), QByteArray("Path = Textures/Moss.dds\nPath = Textures/Stone.dds\n"));
}

void TestLinker::memberRowIndexKeepsRowsInTheOrderAdded()
{
    // Tens of thousands of rows over a few hundred members, some taken out again, then
    // hundreds of thousands more: enough for many runs, merges, a drop of the rows taken out
    // and runs that grow no more, checked against a plain list.
    MemberRowIndex index;
    // The same pairs of member and row in a plain list, in the order added. The expected rows are
    // taken from it.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> plain;
    // A fixed seed, so every run makes the same sequence and a failure can be repeated.
    QRandomGenerator random(7);
    // These turn small numbers into distinct 16-aligned pointer values. The test never
    // dereferences them.
    const auto member = [](std::uintptr_t m) { return reinterpret_cast<const void *>(m * 16); };
    const auto row = [](std::uintptr_t r) { return reinterpret_cast<QtProperty *>(r * 16); };
    std::uintptr_t next = 1;
    for (int step = 0; step < 60000; ++step) {
        const std::uintptr_t m = 1 + random.bounded(300);
        // About a quarter of the steps, once there is anything to remove, take out a pair chosen
        // at random. The other steps add a new row, with a row number never used before, under a
        // random member from 1 to 300.
        if (!plain.empty() && random.bounded(4) == 0) {
            const std::size_t gone = random.bounded(quint32(plain.size()));
            index.remove(member(plain[gone].first), row(plain[gone].second));
            plain.erase(plain.begin() + std::ptrdiff_t(gone));
        } else {
            index.add(member(m), row(next));
            plain.emplace_back(m, next++);
        }
        // About every thousand steps and at the last one, every member is checked. Members 0 and
        // 301 never get rows and must give empty lists.
        if (step % 997 == 0 || step == 59999) {
            for (std::uintptr_t wanted = 0; wanted <= 301; ++wanted) {
                QList<QtProperty *> expected;
                for (const auto &[m2, r] : plain) {
                    if (m2 == wanted) {
                        expected.append(row(r));
                    }
                }
                QCOMPARE(index.rowsOf(member(wanted)), expected);
            }
        }
    }
    // Past a quarter million rows the runs stop growing: still every row, in order.
    for (int step = 0; step < 600000; ++step) {
        const std::uintptr_t m = 1 + random.bounded(300);
        index.add(member(m), row(next));
        plain.emplace_back(m, next++);
    }
    // The plain list grouped by member, keeping the order added, to compare every member in one
    // pass.
    QHash<std::uintptr_t, QList<QtProperty *>> expected;
    for (const auto &[m, r] : plain) {
        expected[m].append(row(r));
    }
    for (std::uintptr_t wanted = 0; wanted <= 301; ++wanted) {
        QCOMPARE(index.rowsOf(member(wanted)), expected.value(wanted));
    }

    // A row not there, or under another member, is left alone.
    const std::size_t size = index.size();
    // Row next + 1 was never added, and the second call pairs an existing row with a member that
    // never got one. Neither call may change the index's size.
    index.remove(member(1), row(next + 1));
    index.remove(member(plain.front().first + 1000), row(plain.front().second));
    QCOMPARE(index.size(), size);
}

// Creates the application object the widgets need and runs each test slot in declaration order.
QTEST_MAIN(TestLinker)
#include "tst_linker.moc"
