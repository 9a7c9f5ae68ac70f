// SPDX-License-Identifier: GPL-3.0-or-later
#include "kitTestSupport.h"

#include "GuidLineEdit.h"
#include "QtGuidPropertyManager.h"
#include "qteditorfactory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

using namespace kittest;

namespace {

// The 38-character written form that every test starts from. The opening brace is at 0, the dashes
// at 9, 14, 19 and 24, and the closing brace at 37; hex digits fill 1–8, 10–13, 15–18, 20–23 and
// 25–36. Every cursor position and expected text below counts on this layout. For example,
// position 8 holds the 7 that ends the first group, and position 10 holds the 8 just after the
// first dash.
const QString Initial = QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}");

// A tree with one GUID row and one plain text row, both edited by one line-edit factory.
struct GuidTree
{
    // Declared before the factory and the browser, so destruction runs in reverse: the browser
    // goes first, then the factory, then the managers that own the two rows.
    QtGuidPropertyManager guids;
    QtStringPropertyManager strings;
    // One factory serves both managers. The tests show it gives both rows a GuidLineEdit, with an
    // input mask only on the GUID row (see plainRowsGetAPlainLineEdit).
    QtLineEditFactory lineEdits;
    QtTreePropertyBrowser browser;
    // Owned by their managers; set once in the constructor and only read afterwards.
    QtProperty *guid = nullptr;
    QtProperty *text = nullptr;

    GuidTree()
    {
        guid = guids.addProperty(QStringLiteral("Guid"));
        // Values are set before the rows are added, so the value cells already show them when a
        // test opens an editor; the tests' spies are created only after this.
        guids.setValue(guid, Initial);
        text = strings.addProperty(QStringLiteral("Text"));
        strings.setValue(text, QStringLiteral("abc"));
        browser.setFactoryForManager(&guids, &lineEdits); // the GUID manager, uncast
        browser.setFactoryForManager(&strings, &lineEdits);
        // Two top-level rows, GUID first; open() reaches each one through topLevelItem.
        browser.addProperty(guid);
        browser.addProperty(text);
    }

    // Clicks the row's value cell and returns the editor only if it is a GuidLineEdit that takes
    // keyboard focus. A missing editor, another editor class, or focus not arriving within
    // qWaitFor's default timeout all give null, so a caller's QVERIFY(editor) catches each case.
    // The tests then send keys straight to the editor, and these start only once it is focused.
    GuidLineEdit *open(QtProperty *property)
    {
        auto *editor =
            qobject_cast<GuidLineEdit *>(clickValueCell(browser, browser.topLevelItem(property)));
        if (editor != nullptr && !QTest::qWaitFor([editor] { return editor->hasFocus(); })) {
            return nullptr;
        }
        return editor;
    }
};

// Places the cursor with arrow keys, as a user would.
bool moveCursorTo(GuidLineEdit *editor, int position)
{
    // Home puts the cursor on the first digit, 1, and each Right steps on, jumping dashes. The cap
    // of 40 lies above the 38-character length. Without it, moveCursorTo(editor, 37) would press
    // Right forever at 36, the last place the cursor reaches. An unreachable target makes the
    // function return false: moveCursorTo(editor, 9) stops at 10 once Right jumps the dash.
    QTest::keyClick(editor, Qt::Key_Home);
    for (int i = 0; i < 40 && editor->cursorPosition() < position; ++i) {
        QTest::keyClick(editor, Qt::Key_Right);
    }
    return editor->cursorPosition() == position;
}

} // namespace

// QTest runs the private slots in declaration order, and each *_data slot fills the table for the
// slot of the same name. Every test builds its own GuidTree, so no state passes from one test to
// the next.
class tst_GuidLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void metaObjects();
    void newGuidEditorShowsTheRowUnchanged();
    void editing_data();
    void editing();
    void separatorsInPlaceChangeNothing_data();
    void separatorsInPlaceChangeNothing();
    void typingTheWrittenFormGivesThatGuid_data();
    void typingTheWrittenFormGivesThatGuid();
    void pasting_data();
    void pasting();
    void anySelectionBecomesTheWholeText_data();
    void anySelectionBecomesTheWholeText();
    void cursorSkipsBracesAndDashes();
    void clicksOnBracesMoveOntoDigits();
    void rowValueChangesReachTheEditor();
    void plainRowsGetAPlainLineEdit();
    void plainRowHoldingTheGuidMarkerStaysPlain();
    void plainEditorTakesTheRowsLimits();
};

void tst_GuidLineEdit::initTestCase()
{
    // A flash time of zero turns off the blinking text cursor, so no blink timer repaints editors
    // while events are simulated.
    QApplication::setCursorFlashTime(0);
}

void tst_GuidLineEdit::metaObjects()
{
    // The factory and the linker tell GUID rows apart by this class name alone.
    const QMetaObject &manager = QtGuidPropertyManager::staticMetaObject;
    QCOMPARE(manager.className(), "QtGuidPropertyManager");
    QCOMPARE(manager.superClass(), &QtStringPropertyManager::staticMetaObject);
    // Equal counts and offsets mean the manager declares no signal, slot, invokable or property of
    // its own over QtStringPropertyManager.
    QCOMPARE(manager.methodCount(), manager.methodOffset());
    QCOMPARE(manager.propertyCount(), manager.propertyOffset());

    const QMetaObject &edit = GuidLineEdit::staticMetaObject;
    QCOMPARE(edit.superClass(), &QLineEdit::staticMetaObject);
    // Each entry is a method signature, a colon and the parameter names joined by commas.
    // guidChanged's parameter is unnamed, so nothing follows its colon. The order is the order moc
    // records: the signals first, then the slots.
    const QStringList expected = {"guidChanged(QString):", "storableTextEdited(QString):text",
                                  "onNonGuidTextChanged(QString):text",
                                  "onTextChanged(QString):text",
                                  "onCursorPosChanged(int,int):oldP,newP"};
    QStringList actual;
    // Starting at methodOffset skips everything inherited from QLineEdit and above, so only
    // GuidLineEdit's own five methods are compared.
    for (int i = edit.methodOffset(); i < edit.methodCount(); ++i) {
        const QMetaMethod method = edit.method(i);
        actual << QString::fromLatin1(method.methodSignature() + ':' +
                                      method.parameterNames().join(','));
    }
    QCOMPARE(actual, expected);
    // The first two own methods, guidChanged and storableTextEdited, must be signals.
    QCOMPARE(edit.method(edit.methodOffset()).methodType(), QMetaMethod::Signal);
    QCOMPARE(edit.method(edit.methodOffset() + 1).methodType(), QMetaMethod::Signal);
    // Every remaining own method, the three text and cursor handlers, must be private.
    for (int i = edit.methodOffset() + 2; i < edit.methodCount(); ++i) {
        QCOMPARE(edit.method(i).access(), QMetaMethod::Private);
    }
}

void tst_GuidLineEdit::newGuidEditorShowsTheRowUnchanged()
{
    GuidTree tree;
    showBrowser(tree.browser);
    // The spy uses QtStringPropertyManager's signal, since the GUID manager adds no signal of its
    // own (see metaObjects).
    QSignalSpy changed(&tree.guids, &QtStringPropertyManager::valueChanged);

    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);
    // A non-empty input mask marks the GUID editor; plain rows get none.
    QVERIFY(!editor->inputMask().isEmpty());
    QCOMPARE(editor->text(), Initial);
    // Opening the editor and filling it with the row's text must not write the row back.
    QCOMPARE(changed.count(), 0);

    // Position 3 holds the 2 of the first group. Typing C overwrites it rather than inserting, and
    // this one keystroke reaches the manager as exactly one valueChanged.
    QVERIFY(moveCursorTo(editor, 3));
    QTest::keyClick(editor, Qt::Key_C);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tree.guids.value(tree.guid), QStringLiteral("{01C34567-89AB-CDEF-0123-456789ABCDEF}"));
}

void tst_GuidLineEdit::editing_data()
{
    // The columns are: the cursor position to start from, the keys to send, the expected text
    // (also the expected stored value and the last guidChanged argument), and the cursor position
    // afterwards.
    QTest::addColumn<int>("start");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");

    // Builds bare key clicks, for keys with no text such as Backspace and Delete.
    auto keys = [](std::initializer_list<Qt::Key> list) {
        QTestEventList events;
        for (Qt::Key key : list) {
            events.addKeyClick(key);
        }
        return events;
    };
    // Builds key clicks from characters, so each one arrives with its text.
    auto typed = [](const QString &characters) {
        QTestEventList events;
        events.addKeyClicks(characters);
        return events;
    };

    // Start 2 holds the 1. The typed a is stored as A, and the cursor moves on to 3.
    QTest::newRow("hex letter is upper-cased")
        << 2 << typed("a") << "{0A234567-89AB-CDEF-0123-456789ABCDEF}" << 3;
    QTest::newRow("lower-case f is a digit")
        << 2 << typed("f") << "{0F234567-89AB-CDEF-0123-456789ABCDEF}" << 3;
    // A character that is not a hex digit writes 0 over the digit under the cursor.
    QTest::newRow("non-hex letter becomes 0")
        << 2 << typed("g") << "{00234567-89AB-CDEF-0123-456789ABCDEF}" << 3;
    // Position 21 is the 1 of the fourth group. A dash there is not in a separator place, so it
    // writes 0: 0123 becomes 0023, and the cursor moves to 22.
    QTest::newRow("non-hex sign becomes 0")
        << 21 << typed("-") << "{01234567-89AB-CDEF-0023-456789ABCDEF}" << 22;
    // Braces and dashes anywhere but where the written form puts them are like any sign.
    QTest::newRow("dash inside a group becomes 0")
        << 11 << typed("-") << "{01234567-80AB-CDEF-0123-456789ABCDEF}" << 12;
    // Position 8 is the 7 that ends the first group. The dash writes 0 there, and the cursor moves
    // over the real dash at 9 to 10.
    QTest::newRow("dash on the last digit of a group becomes 0")
        << 8 << typed("-") << "{01234560-89AB-CDEF-0123-456789ABCDEF}" << 10;
    QTest::newRow("opening brace inside a group becomes 0")
        << 5 << typed("{") << "{01230567-89AB-CDEF-0123-456789ABCDEF}" << 6;
    // End puts the cursor on 36, the last digit. A closing brace typed there writes 0, and the
    // cursor stays on 36 because no digit follows.
    QTest::newRow("closing brace on the last digit reached with End becomes 0")
        << 36 << typed("}") << "{01234567-89AB-CDEF-0123-456789ABCDE0}" << 36;
    // Typing 1 on 36 also leaves the cursor on 36. The brace typed after it is taken as the brace
    // and changes nothing, unlike the row above.
    QTest::newRow("closing brace after typing the last digit is the brace")
        << 36 << typed("1}") << "{01234567-89AB-CDEF-0123-456789ABCDE1}" << 36;
    // A on 8 moves the cursor to 10. The dash then stands where the written form has one and is
    // ignored, so B lands on 10 and the cursor ends on 11.
    QTest::newRow("dash after typing a group's last digit is the dash")
        << 8 << typed("A-B") << "{0123456A-B9AB-CDEF-0123-456789ABCDEF}" << 11;
    QTest::newRow("eighth digit moves on to the second group")
        << 8 << typed("f") << "{0123456F-89AB-CDEF-0123-456789ABCDEF}" << 10;
    QTest::newRow("typing runs across a dash")
        << 8 << typed("ff") << "{0123456F-F9AB-CDEF-0123-456789ABCDEF}" << 11;
    QTest::newRow("last digit keeps the cursor on it")
        << 36 << typed("1") << "{01234567-89AB-CDEF-0123-456789ABCDE1}" << 36;
    // Backspace from 10 removes the digit before the dash, the 7 at 8. Every later digit moves one
    // place left across the dashes, a 0 fills the last place, and the cursor ends on 8.
    QTest::newRow("backspace over a dash removes the digit before it")
        << 10 << keys({Qt::Key_Backspace}) << "{01234568-9ABC-DEF0-1234-56789ABCDEF0}" << 8;
    // From 20, the digit before the dash at 19 is the F at 18. Removing it shifts the rest left,
    // so CDEF becomes CDE0 and the cursor ends on 18.
    QTest::newRow("backspace over the third dash")
        << 20 << keys({Qt::Key_Backspace}) << "{01234567-89AB-CDE0-1234-56789ABCDEF0}" << 18;
    QTest::newRow("backspace on a digit")
        << 3 << keys({Qt::Key_Backspace}) << "{02345678-9ABC-DEF0-1234-56789ABCDEF0}" << 2;
    // Delete removes the 1 under the cursor at 2 and shifts the rest left; the cursor stays in
    // place.
    QTest::newRow("delete removes the digit at the cursor")
        << 2 << keys({Qt::Key_Delete}) << "{02345678-9ABC-DEF0-1234-56789ABCDEF0}" << 2;
    // On the last digit Delete only zeroes it, since nothing follows to shift in.
    QTest::newRow("delete on the last digit")
        << 36 << keys({Qt::Key_Delete}) << "{01234567-89AB-CDEF-0123-456789ABCDE0}" << 36;
    // Two Deletes at 1 remove the 0 and then the 1, and two zeros fill the end.
    QTest::newRow("two deletes") << 1 << keys({Qt::Key_Delete, Qt::Key_Delete})
                                 << "{23456789-ABCD-EF01-2345-6789ABCDEF00}" << 1;
}

void tst_GuidLineEdit::editing()
{
    QFETCH(int, start);
    QFETCH(QTestEventList, events);
    QFETCH(QString, text);
    QFETCH(int, cursor);

    GuidTree tree;
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);
    QVERIFY(moveCursorTo(editor, start));
    // The spy starts after the cursor is placed, so only the simulated events count.
    QSignalSpy guidChanged(editor, &GuidLineEdit::guidChanged);

    events.simulate(editor);
    QCOMPARE(editor->text(), text);
    QCOMPARE(editor->cursorPosition(), cursor);
    // lastCursorPosition is a public member of the editor and must agree with the real cursor
    // after each edit.
    QCOMPARE(editor->lastCursorPosition, cursor);
    // Every edit has reached the manager by the time simulate returns, with no Return pressed.
    QCOMPARE(tree.guids.value(tree.guid), text);
    // Rows with several keys may emit more than once; only the last signal has to carry the final
    // text.
    QVERIFY(guidChanged.count() >= 1);
    QCOMPARE(guidChanged.last().first().toString(), text);
}

void tst_GuidLineEdit::separatorsInPlaceChangeNothing_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("typed");

    // Each start is the digit just after a separator: 1 after the opening brace, and 10, 15, 20
    // and 25 after the four dashes. Typing that separator there matches the written form.
    QTest::newRow("opening brace on the first digit") << 1 << "{";
    QTest::newRow("dash on the first digit of the second group") << 10 << "-";
    QTest::newRow("dash on the first digit of the third group") << 15 << "-";
    QTest::newRow("dash on the first digit of the fourth group") << 20 << "-";
    QTest::newRow("dash on the first digit of the last group") << 25 << "-";
}

void tst_GuidLineEdit::separatorsInPlaceChangeNothing()
{
    QFETCH(int, start);
    QFETCH(QString, typed);

    GuidTree tree;
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);
    QVERIFY(moveCursorTo(editor, start));
    QSignalSpy guidChanged(editor, &GuidLineEdit::guidChanged);
    QSignalSpy changed(&tree.guids, &QtStringPropertyManager::valueChanged);

    // Text, cursor, tracked position and both signals must all stay as they were.
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), Initial);
    QCOMPARE(editor->cursorPosition(), start);
    QCOMPARE(editor->lastCursorPosition, start);
    QCOMPARE(guidChanged.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void tst_GuidLineEdit::typingTheWrittenFormGivesThatGuid_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // Three spellings of one GUID, typed from the first digit: the full written form, the same in
    // lower case, and the 32 digits alone. Each must be stored upper-cased in the written form.
    QTest::newRow("written form") << "{FEDCBA98-7654-3210-0F1E-2D3C4B5A6978}"
                                  << "{FEDCBA98-7654-3210-0F1E-2D3C4B5A6978}";
    QTest::newRow("written form in lower case") << "{fedcba98-7654-3210-0f1e-2d3c4b5a6978}"
                                                << "{FEDCBA98-7654-3210-0F1E-2D3C4B5A6978}";
    QTest::newRow("digits only") << "FEDCBA98765432100F1E2D3C4B5A6978"
                                 << "{FEDCBA98-7654-3210-0F1E-2D3C4B5A6978}";
}

void tst_GuidLineEdit::typingTheWrittenFormGivesThatGuid()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    GuidTree tree;
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);
    // Home puts the cursor on 1, so a typed opening brace meets the digit after the brace and is
    // ignored, as in separatorsInPlaceChangeNothing. The bare 32 digits need no separators,
    // because the cursor jumps each dash.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClicks(editor, typed);
    // The row already holds the value before Return is pressed.
    QCOMPARE(editor->text(), stored);
    QCOMPARE(tree.guids.value(tree.guid), stored);
    // Return closes the editor, and the stored value must survive the close.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(tree.browser));
    QCOMPARE(tree.guids.value(tree.guid), stored);
}

void tst_GuidLineEdit::pasting_data()
{
    // The columns are: start cursor, whether Ctrl+A selects first, clipboard text, and the
    // expected text and cursor after Ctrl+V.
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");

    // abcd overwrites digits 1 to 4, upper-cased, and leaves the cursor on 5.
    QTest::newRow("hex inside a group") << 1 << false << "abcd"
                                        << "{ABCD4567-89AB-CDEF-0123-456789ABCDEF}" << 5;
    // The pasted digits over the dash push out as many digits after them.
    QTest::newRow("over a dash") << 7 << false << "FFFF"
                                 << "{012345FF-FFAB-CDEF-0123-456789ABCDEF}" << 12;
    // x-y gives three zeros over digits 1 to 3 and the cursor on 4; inside a paste, the dash is
    // not treated as a separator.
    QTest::newRow("non-hex characters become zeros")
        << 1 << false << "x-y"
        << "{00034567-89AB-CDEF-0123-456789ABCDEF}" << 4;
    // 32 digits pasted at 1 fill every digit, skipping the dashes, and the cursor stays on the
    // last digit, 36.
    QTest::newRow("32 digits over all dashes") << 1 << false << "fedcba9876543210FEDCBA9876543210"
                                               << "{FEDCBA98-7654-3210-FEDC-BA9876543210}" << 36;
    // "f" is the mask's blank character: it must still arrive as a digit.
    QTest::newRow("lower-case f") << 1 << false << "abcdef12"
                                  << "{ABCDEF12-89AB-CDEF-0123-456789ABCDEF}" << 10;
    // The selection is always the whole text, so a paste replaces all of it; what is
    // missing is filled with zeros.
    QTest::newRow("short text over the whole text")
        << 1 << true << "abc"
        << "{ABC00000-0000-0000-0000-000000000000}" << 4;
    // Ctrl+A from 12 shows that the start position does not matter once everything is selected.
    // The expected text keeps only the 1 of x1, with the cursor after it on 2.
    QTest::newRow("short text over the whole text, cursor further on")
        << 12 << true << "x1"
        << "{10000000-0000-0000-0000-000000000000}" << 2;
}

void tst_GuidLineEdit::pasting()
{
    QFETCH(int, start);
    QFETCH(bool, selectAll);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QFETCH(int, cursor);

    GuidTree tree;
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);
    QVERIFY(moveCursorTo(editor, start));
    if (selectAll) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A from any start must select the whole text, braces included.
        QCOMPARE(editor->selectedText(), Initial);
    }
    QGuiApplication::clipboard()->setText(clipboard);
    // Reading the text back shows whether setText took effect on this platform; if not, the row is
    // skipped rather than failed.
    if (QGuiApplication::clipboard()->text() != clipboard) {
        QSKIP("No clipboard on this platform");
    }

    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->text(), text);
    QCOMPARE(editor->cursorPosition(), cursor);
    // The paste reaches the row at once, with no Return.
    QCOMPARE(tree.guids.value(tree.guid), text);
}

void tst_GuidLineEdit::anySelectionBecomesTheWholeText_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // Key and modifiers are stored as ints and cast back. The rows cover shift-arrows in both
    // directions, shift-End and Ctrl+A, each from a start inside the text.
    QTest::newRow("shift right") << 5 << int(Qt::Key_Right) << int(Qt::ShiftModifier);
    QTest::newRow("shift left") << 20 << int(Qt::Key_Left) << int(Qt::ShiftModifier);
    QTest::newRow("shift end") << 3 << int(Qt::Key_End) << int(Qt::ShiftModifier);
    QTest::newRow("select all") << 12 << int(Qt::Key_A) << int(Qt::ControlModifier);
}

void tst_GuidLineEdit::anySelectionBecomesTheWholeText()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    GuidTree tree;
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);
    QVERIFY(moveCursorTo(editor, start));

    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A selection start of 0 means the selection begins at the opening brace, not at a digit.
    QCOMPARE(editor->selectionStart(), 0);
    QCOMPARE(editor->selectedText(), Initial);
    // Widening the selection must not alter the text.
    QCOMPARE(editor->text(), Initial);
}

void tst_GuidLineEdit::cursorSkipsBracesAndDashes()
{
    GuidTree tree;
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);

    // Home lands on 1 and End on 36: the braces at 0 and 37 are never cursor positions.
    QTest::keyClick(editor, Qt::Key_Home);
    QCOMPARE(editor->cursorPosition(), 1);
    QTest::keyClick(editor, Qt::Key_End);
    QCOMPARE(editor->cursorPosition(), 36);

    QVERIFY(moveCursorTo(editor, 8));
    QTest::keyClick(editor, Qt::Key_Right); // onto the dash at 9, moving right
    QCOMPARE(editor->cursorPosition(), 10);
    // The tracked position follows the jump over the dash, in both directions.
    QCOMPARE(editor->lastCursorPosition, 10);
    QTest::keyClick(editor, Qt::Key_Left); // onto the dash at 9, moving left
    QCOMPARE(editor->cursorPosition(), 8);
    QCOMPARE(editor->lastCursorPosition, 8);

    // The same check for the other three dashes: from the digit before each one, Right lands one
    // past it and Left comes back.
    for (int dash : {14, 19, 24}) {
        QVERIFY(moveCursorTo(editor, dash - 1));
        QTest::keyClick(editor, Qt::Key_Right);
        QCOMPARE(editor->cursorPosition(), dash + 1);
        QTest::keyClick(editor, Qt::Key_Left);
        QCOMPARE(editor->cursorPosition(), dash - 1);
    }
}

void tst_GuidLineEdit::clicksOnBracesMoveOntoDigits()
{
    GuidTree tree;
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);
    // Starting at 20 means both clicks below must move the cursor.
    QVERIFY(moveCursorTo(editor, 20));

    // An x of 1 falls on the opening brace; the click puts the cursor on the first digit, 1.
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(1, editor->height() / 2));
    QCOMPARE(editor->cursorPosition(), 1);
    // A click near the right edge, at or past the closing brace, must land on the last digit, 36.
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier,
                      QPoint(editor->width() - 2, editor->height() / 2));
    QCOMPARE(editor->cursorPosition(), 36);
    QCOMPARE(editor->text(), Initial);
}

void tst_GuidLineEdit::rowValueChangesReachTheEditor()
{
    GuidTree tree;
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.guid);
    QVERIFY(editor);
    const QString other = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    // A value set on the manager while the editor is open must show in the editor at once.
    tree.guids.setValue(tree.guid, other);
    QCOMPARE(editor->text(), other);
}

void tst_GuidLineEdit::plainRowsGetAPlainLineEdit()
{
    GuidTree tree;
    showBrowser(tree.browser);
    QSignalSpy changed(&tree.strings, &QtStringPropertyManager::valueChanged);
    // The text row's editor is also a GuidLineEdit, told apart by having no input mask.
    GuidLineEdit *editor = tree.open(tree.text);
    QVERIFY(editor);
    QVERIFY(editor->inputMask().isEmpty());
    QCOMPARE(editor->text(), QStringLiteral("abc"));

    QTest::keyClick(editor, Qt::Key_End);
    // g and - are not hex digits, yet they go in unchanged on a plain row.
    QTest::keyClicks(editor, QStringLiteral("g-"));
    QCOMPARE(changed.count(), 2); // one value per keystroke
    QCOMPARE(tree.strings.value(tree.text), QStringLiteral("abcg-"));
    // Removing the dash is a third change, so the count rises to 3.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(tree.strings.value(tree.text), QStringLiteral("abcg"));
    QCOMPARE(changed.count(), 3);

    // "#GUID" typed later is only text.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("#GUID"));
    // Typing the marker text does not give the open editor a mask.
    QVERIFY(editor->inputMask().isEmpty());
    QCOMPARE(tree.strings.value(tree.text), QStringLiteral("#GUID"));
}

void tst_GuidLineEdit::plainRowHoldingTheGuidMarkerStaysPlain()
{
    GuidTree tree;
    // The value is set before the editor exists, so the editor is made for a row that already
    // holds #GUID; it still gets no mask and edits as plain text.
    tree.strings.setValue(tree.text, QStringLiteral("#GUID"));
    showBrowser(tree.browser);
    GuidLineEdit *editor = tree.open(tree.text);
    QVERIFY(editor);
    QVERIFY(editor->inputMask().isEmpty());
    QCOMPARE(editor->text(), QStringLiteral("#GUID"));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_X);
    QCOMPARE(tree.strings.value(tree.text), QStringLiteral("#GUIDx"));
}

void tst_GuidLineEdit::plainEditorTakesTheRowsLimits()
{
    GuidTree tree;
    showBrowser(tree.browser);

    // No limit by default: longer than QLineEdit's own default of 32767.
    GuidLineEdit *editor = tree.open(tree.text);
    QVERIFY(editor);
    QVERIFY(editor->maxLength() > 65535);
    // Escape closes this editor, so the next open makes a new one that takes the limits set below.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!isEditing(tree.browser));

    tree.strings.setMaxLength(tree.text, 5);
    // The pattern allows lower-case letters only.
    tree.strings.setRegExp(tree.text, QRegularExpression(QStringLiteral("[a-z]*")));
    editor = tree.open(tree.text);
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 5);
    QTest::keyClick(editor, Qt::Key_End);
    // From End after abc, the 1 is refused by the pattern while d and e go in, which gives five
    // characters.
    QTest::keyClicks(editor, QStringLiteral("1de"));
    QCOMPARE(editor->text(), QStringLiteral("abcde"));
    // An f would be a sixth character, so maxLength refuses it and the row keeps abcde.
    QTest::keyClicks(editor, QStringLiteral("f"));
    QCOMPARE(tree.strings.value(tree.text), QStringLiteral("abcde"));
}

// QTEST_MAIN makes the QApplication the widgets need and runs the slots. The moc include supplies
// the meta-object for the test class, which is declared in this .cpp.
QTEST_MAIN(tst_GuidLineEdit)
#include "tst_guidlineedit.moc"
