// SPDX-License-Identifier: GPL-3.0-or-later
#include "FloatSpinBox.h"
#include "InputFeedback.h"
#include "IntegerSpinBox.h"
#include "kitTestSupport.h"

#include "qteditorfactory.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

#include <cstdint>
#include <memory>

using namespace kittest;

namespace {

// A translator that answers only the two header captions of QtTreePropertyBrowser, in German.
// Every other lookup returns a null string, which leaves the source text in place.
class GermanHeaders : public QTranslator
{
public:
    // Disambiguation and plural count are ignored; only the context and the source text pick the
    // answer.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QtTreePropertyBrowser") != 0) {
            return QString();
        }
        if (qstrcmp(sourceText, "Property") == 0) {
            return QStringLiteral("Eigenschaft");
        }
        if (qstrcmp(sourceText, "Value") == 0) {
            return QStringLiteral("Wert");
        }
        return QString();
    }
    // With no file loaded, a QTranslator reports itself empty; returning false marks this one as
    // holding translations.
    bool isEmpty() const override { return false; }
};

// One row of each editable kind under a group, bound to its factory.
struct Rows
{
    // Managers are declared before factories, so the factories are destroyed first and the
    // managers that own the properties last.
    QtGroupPropertyManager groups;
    QtIntPropertyManager ints;
    QtDoublePropertyManager doubles;
    QtBoolPropertyManager bools;
    QtStringPropertyManager strings;
    QtEnumPropertyManager enums;
    // No factory is bound for this manager, so the Time row shows its text but never opens an
    // editor.
    QtDateTimePropertyManager dateTimes;

    QtSpinBoxFactory spinBoxes;
    QtDoubleSpinBoxFactory doubleSpinBoxes;
    QtCheckBoxFactory checkBoxes;
    QtLineEditFactory lineEdits;
    // The tests expect a QComboBox from this factory.
    QtEnumEditorFactory comboBoxes;

    // Owned by their managers. The constructor fills them; some tests delete or replace them.
    QtProperty *group = nullptr;
    QtProperty *integer = nullptr;
    QtProperty *floating = nullptr;
    QtProperty *boolean = nullptr;
    QtProperty *text = nullptr;
    QtProperty *choice = nullptr;
    QtProperty *time = nullptr;

    Rows()
    {
        group = groups.addProperty(QStringLiteral("Group"));
        integer = ints.addProperty(QStringLiteral("Byte"));
        // The range is set before the value, so 10 goes in unclamped.
        ints.setRange(integer, 0, 255);
        ints.setValue(integer, 10);
        floating = doubles.addProperty(QStringLiteral("Float"));
        // With eight decimals, 0.1 shows as 0.10000000.
        doubles.setDecimals(floating, 8);
        doubles.setValue(floating, 0.1);
        boolean = bools.addProperty(QStringLiteral("Flag"));
        text = strings.addProperty(QStringLiteral("Text"));
        strings.setValue(text, QStringLiteral("old"));
        choice = enums.addProperty(QStringLiteral("Choice"));
        // Once the names are set, the row shows One, index 0 (see treeShowsRowsAsText), while a
        // row without names holds -1.
        enums.setEnumNames(choice,
                           {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        time = dateTimes.addProperty(QStringLiteral("Time"));
        dateTimes.setValue(time, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        // The order matters: tests rely on Byte, Float, Flag, Text, Choice, Time, for instance to
        // know where Tab and Backtab lead.
        for (QtProperty *row : {integer, floating, boolean, text, choice, time}) {
            group->addSubProperty(row);
        }
    }

    // Binds five managers. Groups and date-times get no factory, so their rows never open an
    // editor.
    void bind(QtAbstractPropertyBrowser &browser)
    {
        browser.setFactoryForManager(&ints, &spinBoxes);
        browser.setFactoryForManager(&doubles, &doubleSpinBoxes);
        browser.setFactoryForManager(&bools, &checkBoxes);
        browser.setFactoryForManager(&strings, &lineEdits);
        browser.setFactoryForManager(&enums, &comboBoxes);
    }

    // The shown tree: the group expanded.
    QtBrowserItem *show(QtTreePropertyBrowser &browser)
    {
        // Factories are bound before the group is added, so the rows can be edited as soon as they
        // appear.
        bind(browser);
        QtBrowserItem *top = browser.addProperty(group);
        browser.setExpanded(top, true);
        return top;
    }

    // Looks only at direct children and returns null when the property is not among them.
    static QtBrowserItem *child(QtBrowserItem *parent, QtProperty *property)
    {
        for (QtBrowserItem *item : parent->children()) {
            if (item->property() == property) {
                return item;
            }
        }
        return nullptr;
    }
};

} // namespace

// As in the GUID tests, each slot builds its own rows and browser.
class tst_Kit : public QObject
{
    Q_OBJECT

private slots:
    void headersAreTranslatedAtConstruction();
    void valueTexts_data();
    void valueTexts();
    void intRangeClampsValue();
    void stringRefusesTooLongValue();
    void stringRefusesCharactersBeyondLatin1();
    void numberEditorsRefuseWhatTheRowCannotHold_data();
    void numberEditorsRefuseWhatTheRowCannotHold();
    void numberEditorsReadWhatIsTyped_data();
    void numberEditorsReadWhatIsTyped();
    void textRowsRefuseCharactersBeyondLatin1_data();
    void textRowsRefuseCharactersBeyondLatin1();
    void treeShowsRowsAsText();
    void subPropertiesAddedLaterAppear();
    void rowInsertedAnywhereTakesItsPlace_data();
    void rowInsertedAnywhereTakesItsPlace();
    void lineEditTypedValueCommitsOnEnter();
    void escapeRestoresTheRowValue_data();
    void escapeRestoresTheRowValue();
    void spinBoxKeepsRangeAndHandsOverTypingWhenItEnds();
    void doubleSpinBoxShowsDecimalsAndRange();
    void checkBoxToggles();
    void editsSurviveLeavingTheEditor_data();
    void editsSurviveLeavingTheEditor();
    void keyboardAloneEditsRowAfterRow();
    void editorOpensOnEveryKindOfRow_data();
    void editorOpensOnEveryKindOfRow();
    void comboBoxOpensWithTheCurrentChoice();
    void comboBoxChoosesName();
    void typingOnAValueRowStartsItsEdit_data();
    void typingOnAValueRowStartsItsEdit();
    void enterAndF2OpenTheEditor_data();
    void enterAndF2OpenTheEditor();
    void dateTimeRowsNeverOpenAnEditor();
    void disabledGroupDisablesItsSubtree();
    void setCurrentItemSelectsScrollsAndSignals();
    void clickingARowMakesItCurrent();
    void deletingAManagerRemovesItsRowsFromEveryBrowser();
    void deletingAManagerWhileEditingIsSafe();
    void unbindingAFactoryStopsEditors();
    void sharedFactoryStaysBoundForOtherBrowsers();
    void deletingABoundFactoryOrManager_data();
    void deletingABoundFactoryOrManager();
    void resizeModeReachesTheHeader();
    void clearAndRemoveProperty();
    void rowMadeWhereADeletedOneWasStartsAfresh_data();
    void rowMadeWhereADeletedOneWasStartsAfresh();
    void rowUnderTwoParentsInTwoBrowsers();
    void releasingManagersTogether_data();
    void releasingManagersTogether();
    void releasingABigTreeTogether();
};

void tst_Kit::headersAreTranslatedAtConstruction()
{
    {
        // In its own block, so this English browser is gone before the translator is installed.
        QtTreePropertyBrowser browser;
        QAbstractItemModel *model = browser.treeView()->model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Property"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    }
    GermanHeaders german;
    // Installed only around the construction of the second browser.
    QCoreApplication::installTranslator(&german);
    QtTreePropertyBrowser browser;
    // Removed before the captions are read, so the German text proves the header keeps what it got
    // when the browser was built.
    QCoreApplication::removeTranslator(&german);
    QAbstractItemModel *model = browser.treeView()->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Eigenschaft"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
}

void tst_Kit::valueTexts_data()
{
    // decimals -1 selects a fresh double row at the manager's default decimals, which show as two:
    // 2/3 is 0.666… and shows 0.67.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // 0.1f widened to double is about 0.1000000015. At eight decimals this still rounds to
    // 0.10000000, so the float's error stays hidden.
    QTest::newRow("float 0.1, 8 decimals")
        << "double" << QVariant(double(0.1f)) << 8 << "0.10000000";
    QTest::newRow("double default decimals") << "double" << QVariant(2.0 / 3.0) << -1 << "0.67";
    QTest::newRow("negative int") << "int" << QVariant(-5) << 0 << "-5";
    QTest::newRow("true") << "bool" << QVariant(true) << 0 << "True";
    QTest::newRow("false") << "bool" << QVariant(false) << 0 << "False";
    // Value 2 is an index into the names One, Two, Three.
    QTest::newRow("enum name") << "enum" << QVariant(2) << 0 << "Three";
    QTest::newRow("string") << "string" << QVariant(QStringLiteral("a b")) << 0 << "a b";
    // Date-times show as year-month-day and 24-hour time, separated by a space.
    QTest::newRow("date time") << "datetime"
                               << QVariant(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))) << 0
                               << "2001-02-03 04:05:06";
}

void tst_Kit::valueTexts()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);

    Rows rows;
    QtProperty *property = nullptr;
    if (kind == QLatin1String("double")) {
        property = rows.floating;
        if (decimals < 0) {
            // A fresh row, so the default decimals are what shows.
            property = rows.doubles.addProperty();
        } else {
            rows.doubles.setDecimals(property, decimals);
        }
    } else if (kind == QLatin1String("int")) {
        // A fresh int row has no 0 to 255 range, so -5 stays -5 instead of being clamped as it
        // would be on the byte row.
        property = rows.ints.addProperty();
    } else if (kind == QLatin1String("bool")) {
        property = rows.boolean;
    } else if (kind == QLatin1String("enum")) {
        property = rows.choice;
    } else if (kind == QLatin1String("string")) {
        property = rows.text;
    } else {
        property = rows.time;
    }
    // Every kind goes through the abstract manager's variant setter, one path for all.
    property->propertyManager()->setVariantValue(property, value);
    QCOMPARE(property->valueText(), text);
}

void tst_Kit::intRangeClampsValue()
{
    QtIntPropertyManager manager;
    QtProperty *property = manager.addProperty(QStringLiteral("Count"));
    // 300 is stored while no range exists yet.
    manager.setValue(property, 300);
    QSignalSpy changed(&manager, &QtIntPropertyManager::valueChanged);
    // Narrowing the range clamps 300 to 255 and reports it with a single valueChanged.
    manager.setRange(property, 0, 255);
    QCOMPARE(manager.value(property), 255);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(manager.maximum(property), 255);

    // Values are 64 bits wide: the whole unsigned 32-bit range fits, and is announced.
    manager.setRange(property, 0, 4294967295);
    manager.setValue(property, 4294967295);
    QCOMPARE(manager.value(property), Q_INT64_C(4294967295));
    QCOMPARE(property->valueText(), QStringLiteral("4294967295"));
    // The second signal argument carries the full 64-bit value, not a truncated one.
    QCOMPARE(changed.last().at(1).toLongLong(), Q_INT64_C(4294967295));
    // -1 lies below the minimum 0 and is clamped up to it.
    manager.setValue(property, -1);
    QCOMPARE(manager.value(property), Q_INT64_C(0));
}

void tst_Kit::stringRefusesTooLongValue()
{
    QtStringPropertyManager manager;
    QtProperty *property = manager.addProperty(QStringLiteral("Text"));
    // By default there is no length limit.
    QCOMPARE(manager.maxLength(property), int(QtStringPropertyManager::NoMaxLength));
    manager.setMaxLength(property, 65535);
    QSignalSpy changed(&manager, &QtStringPropertyManager::valueChanged);
    // Exactly 65535 characters is within the limit and is stored.
    manager.setValue(property, QString(65535, u'x'));
    QCOMPARE(changed.count(), 1);
    // One character more is refused: no signal, and the old value stays.
    manager.setValue(property, QString(65536, u'y'));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(manager.value(property), QString(65535, u'x'));
}

void tst_Kit::stringRefusesCharactersBeyondLatin1()
{
    QtStringPropertyManager manager;
    QtProperty *property = manager.addProperty(QStringLiteral("Text"));
    // é is in Latin-1 and is accepted.
    manager.setValue(property, QStringLiteral("caf\u00e9"));
    QSignalSpy changed(&manager, &QtStringPropertyManager::valueChanged);
    // An em dash, a euro sign and a capital omega all lie beyond Latin-1, and each setValue is
    // refused without a signal.
    for (const char16_t c : {u'\u2014', u'\u20ac', u'\u03a9'}) {
        manager.setValue(property, QStringLiteral("a") + QChar(c));
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(manager.value(property), QStringLiteral("caf\u00e9"));
}

void tst_Kit::numberEditorsRefuseWhatTheRowCannotHold_data()
{
    // The columns are: which row, the text typed, the reason expected in the tooltip and status
    // bar, and how the editor is left (Return, Tab or a click on another row).
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("leave");

    // The byte row takes 0 to 255; the float row has the default range. What is no number
    // at all says so before the range.
    const QString byteRange = QStringLiteral("0 to 255");
    // The float row keeps the manager's default range, which the tests expect as plus or minus
    // 2147483647.
    const QString floatRange = QStringLiteral("-2147483647 to 2147483647");
    // The text for input that is no number at all; it wraps the range, as the two checks below
    // show for the float row.
    const QString notByte = InputFeedback::notANumberText(byteRange);
    const QString notFloat = InputFeedback::notANumberText(floatRange);
    QVERIFY(notFloat.startsWith(QStringLiteral("Not a number")));
    QVERIFY(notFloat.endsWith(floatRange));
    // 300 lies above 255.
    QTest::newRow("above the byte range") << "int"
                                          << "300" << byteRange << "Return";
    QTest::newRow("negative in an unsigned row") << "int"
                                                 << "-5" << byteRange << "Return";
    // An exponent is refused in an integer row.
    QTest::newRow("exponent in an integer row") << "int"
                                                << "1e3" << byteRange << "Return";
    QTest::newRow("fraction in an integer row") << "int"
                                                << "2.5" << byteRange << "Tab";
    // Letters give the not-a-number text, not the bare range.
    QTest::newRow("letters in an integer row") << "int"
                                               << "ab" << notByte << "click";
    QTest::newRow("letters in a float row") << "double"
                                            << "abc" << notFloat << "Return";
    // 1e10 exceeds 2147483647.
    QTest::newRow("float beyond its range") << "double"
                                            << "1e10" << floatRange << "Return";
    // Two separators make no number.
    QTest::newRow("float with two separators") << "double"
                                               << "1,000.5" << notFloat << "Tab";
    // An exponent with no digits after it is no number.
    QTest::newRow("float that is no number") << "double"
                                             << "1e" << notFloat << "click";
}

// What a row cannot hold stays visible as typed, is marked with the row's range, and
// never reaches the row: not while typing, not when the editor closes.
void tst_Kit::numberEditorsRefuseWhatTheRowCannotHold()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, range);
    QFETCH(QString, leave);

    Rows rows;
    QMainWindow window;
    // setCentralWidget gives the window ownership of the browser, so it needs no delete here.
    auto *browser = new QtTreePropertyBrowser;
    window.setCentralWidget(browser);
    // statusBar() creates the bar that the editor's reason is written to.
    window.statusBar();
    QtBrowserItem *top = rows.show(*browser);
    window.resize(640, 480);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QtProperty *property = row == QLatin1String("int") ? rows.integer : rows.floating;
    QtAbstractPropertyManager *manager = property->propertyManager();
    const QVariant before = manager->variantValue(property);
    const QString shownBefore = property->valueText();
    // A string-based connection on the abstract manager's signal, so one spy serves either row
    // kind.
    QSignalSpy changed(manager, SIGNAL(propertyChanged(QtProperty *)));

    QWidget *editor = clickValueCell(*browser, Rows::child(top, property));
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    // Ctrl+A selects the shown value, so the typing replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);

    // The editor is a spin box, and its typed text sits in a child QLineEdit.
    auto *lineEdit = editor->findChild<QLineEdit *>();
    QVERIFY(lineEdit);
    QCOMPARE(lineEdit->text(), typed);
    QVERIFY(InputFeedback::isRefused(editor));
    QCOMPARE(editor->toolTip(), range);
    QCOMPARE(window.statusBar()->currentMessage(), range);
    // Nothing reached the row while typing.
    QCOMPARE(manager->variantValue(property), before);

    // A click on the Text row's value cell opens that row's editor and ends this one.
    if (leave == QLatin1String("click")) {
        QtBrowserItem *other = Rows::child(top, rows.text);
        QTest::mouseClick(browser->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          valueCellRect(*browser, other).center());
    } else {
        QTest::keyClick(editor, leave == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Return);
    }
    // Wait until this row's editor is gone from its cell.
    QTRY_VERIFY(browser->treeView()->indexWidget(browser->indexOf(Rows::child(top, property), 1)) ==
                nullptr);
    // Runs events posted during the close, so any late commit would have happened before the
    // checks.
    QCoreApplication::processEvents();
    QCOMPARE(manager->variantValue(property), before);
    QCOMPARE(property->valueText(), shownBefore);
    QCOMPARE(changed.count(), 0);
    // The reason stays in the status bar after the editor is gone, until the next edit
    // starts (a click or Tab opens another row's editor).
    QCOMPARE(window.statusBar()->currentMessage(),
             leave == QLatin1String("Return") ? range : QString());
}

void tst_Kit::numberEditorsReadWhatIsTyped_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");

    // Each decimal case runs under an English and a German default locale; point, comma and
    // exponent must read the same under both.
    for (const char *language : {"en_US", "de_DE"}) {
        QTest::addRow("decimal comma, %s", language) << "double" << language << "0,75" << 0.75;
        QTest::addRow("decimal point, %s", language) << "double" << language << "0.75" << 0.75;
        QTest::addRow("exponent, %s", language) << "double" << language << "1e3" << 1000.0;
        // -2,5E-1 is -2.5 × 10^-1, which is -0.25.
        QTest::addRow("negative exponent with comma, %s", language)
            << "double" << language << "-2,5E-1" << -0.25;
    }
    // 255 is the top of the byte range and is accepted.
    QTest::newRow("top of the byte range") << "int"
                                           << "en_US"
                                           << "255" << 255.0;
    // A leading plus sign is accepted.
    QTest::newRow("plus sign") << "int"
                               << "en_US"
                               << "+7" << 7.0;
}

void tst_Kit::numberEditorsReadWhatIsTyped()
{
    QFETCH(QString, row);
    QFETCH(QString, language);
    QFETCH(QString, typed);
    QFETCH(double, stored);

    // The current default locale is captured before it is changed.
    const QLocale previous;
    QLocale::setDefault(QLocale(language));
    // The guard restores it even when a failing QCOMPARE or QVERIFY returns early from the test.
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    QtProperty *property = row == QLatin1String("int") ? rows.integer : rows.floating;

    QWidget *editor = clickValueCell(browser, Rows::child(top, property));
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    // Nothing may be marked refused before Return.
    QVERIFY(!InputFeedback::isRefused(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    // Read as double for both kinds, so 255 compares as 255.0.
    QCOMPARE(property->propertyManager()->variantValue(property).toDouble(), stored);
}

void tst_Kit::textRowsRefuseCharactersBeyondLatin1_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("paste");

    // Single characters beyond Latin-1 are typed; the pasted strings mix such characters with
    // Latin-1 ones.
    QTest::newRow("typed dash") << QStringLiteral("\u2014") << false;
    QTest::newRow("typed euro sign") << QStringLiteral("\u20ac") << false;
    QTest::newRow("typed omega") << QStringLiteral("\u03a9") << false;
    QTest::newRow("pasted text with a euro sign") << QStringLiteral("12 \u20ac") << true;
    QTest::newRow("pasted dash between Latin-1") << QStringLiteral("a\u2014\u00e9") << true;
}

void tst_Kit::textRowsRefuseCharactersBeyondLatin1()
{
    QFETCH(QString, input);
    QFETCH(bool, paste);

    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    QSignalSpy changed(&rows.strings, &QtStringPropertyManager::valueChanged);

    auto *editor = qobject_cast<QLineEdit *>(clickValueCell(browser, Rows::child(top, rows.text)));
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    // End, so the input is appended to "old".
    QTest::keyClick(editor, Qt::Key_End);
    if (paste) {
        QGuiApplication::clipboard()->setText(input);
        if (QGuiApplication::clipboard()->text() != input) {
            QSKIP("No clipboard on this platform");
        }
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    } else {
        // Key_unknown with a text delivers the character itself, whatever the keyboard layout.
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, input, Qt::NoModifier);
    }
    // What was typed stays in sight, refused and not stored.
    QCOMPARE(editor->text(), "old" + input);
    QVERIFY(InputFeedback::isRefused(editor));
    // The tooltip gives the Latin-1 rule rather than a range.
    QCOMPARE(editor->toolTip(), InputFeedback::latin1Text());
    QCOMPARE(changed.count(), 0);
    // A Latin-1 character after it does not make it storable.
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("_"),
                        Qt::NoModifier);
    QVERIFY(InputFeedback::isRefused(editor));
    QCOMPARE(changed.count(), 0);
    // Enter does not take it either.
    QTest::keyClick(editor, Qt::Key_Return);
    // Return with refused text leaves the editor open.
    QVERIFY(isEditing(browser));
    QCOMPARE(rows.strings.value(rows.text), QStringLiteral("old"));

    // Once the refused characters are gone, the text goes in and the note goes away.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("\u00e9"),
                        Qt::NoModifier);
    // With only é left, the refusal mark is gone.
    QVERIFY(!InputFeedback::isRefused(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    QCOMPARE(rows.strings.value(rows.text), QStringLiteral("\u00e9"));
}

void tst_Kit::treeShowsRowsAsText()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    QAbstractItemModel *model = browser.treeView()->model();

    // Only the group is top-level; its six rows hang below it.
    QCOMPARE(browser.topLevelItems(), QList<QtBrowserItem *>{top});
    QCOMPARE(browser.properties(), QList<QtProperty *>{rows.group});
    QCOMPARE(top->children().size(), 6);
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex group = model->index(0, 0);
    QCOMPARE(model->rowCount(group), 6);

    const QStringList names = {"Byte", "Float", "Flag", "Text", "Choice", "Time"};
    // Float shows eight decimals, Flag defaults to False, Choice to index 0 (One), and Time uses
    // the date-time format.
    const QStringList values = {"10", "0.10000000", "False", "old", "One", "2020-01-02 03:04:05"};
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(model->index(row, 0, group).data().toString(), names.at(row));
        QCOMPARE(model->index(row, 1, group).data().toString(), values.at(row));
        QtBrowserItem *item = top->children().at(row);
        QCOMPARE(item->parent(), top);
        QCOMPARE(item->browser(), &browser);
        // itemOf maps a view index back to the same item the item list holds.
        QCOMPARE(browser.itemOf(model->index(row, 0, group)), item);
    }

    // A value change reaches the shown text.
    rows.ints.setValue(rows.integer, 42);
    // Row 0 is Byte.
    QCOMPARE(model->index(0, 1, group).data().toString(), QStringLiteral("42"));

    // Groups collapse and expand.
    browser.setExpanded(top, false);
    QVERIFY(!browser.isExpanded(top));
    // Collapsing through the browser reaches the view too.
    QVERIFY(!browser.treeView()->isExpanded(group));
    browser.expandAll();
    QVERIFY(browser.isExpanded(top));
    browser.collapseAll();
    QVERIFY(!browser.isExpanded(top));
}

void tst_Kit::subPropertiesAddedLaterAppear()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    QtTreePropertyBrowser second;
    // A second browser shows the same group, so changes to the properties must reach both.
    rows.show(second);

    QtProperty *nested = rows.groups.addProperty(QStringLiteral("Nested"));
    QtProperty *leaf = rows.ints.addProperty(QStringLiteral("Leaf"));
    // The leaf joins before Nested joins the group, so the whole subtree appears at once.
    nested->addSubProperty(leaf);
    rows.group->addSubProperty(nested);
    QCOMPARE(rows.group->subProperties().last(), nested);

    // Six rows plus Nested make seven.
    QCOMPARE(top->children().size(), 7);
    QtBrowserItem *nestedItem = top->children().last();
    QCOMPARE(nestedItem->property(), nested);
    QCOMPARE(nestedItem->children().size(), 1);
    QCOMPARE(nestedItem->children().first()->property(), leaf);
    // The view row for Nested holds its one child.
    QCOMPARE(browser.treeView()->model()->rowCount(browser.indexOf(nestedItem)), 1);
    QCOMPARE(second.topLevelItems().first()->children().size(), 7);

    // And go again.
    rows.group->removeSubProperty(nested);
    QCOMPARE(top->children().size(), 6);
    // The view loses the row along with the item list.
    QCOMPARE(browser.treeView()->model()->rowCount(browser.indexOf(top)), 6);
}

void tst_Kit::rowInsertedAnywhereTakesItsPlace_data()
{
    QTest::addColumn<int>("after");
    // -1 inserts first, with a null afterProperty; 2 goes after Flag, to index 3; 5 goes after
    // Time, at the end.
    QTest::newRow("first") << -1;
    QTest::newRow("middle") << 2;
    QTest::newRow("last") << 5;
}

void tst_Kit::rowInsertedAnywhereTakesItsPlace()
{
    QFETCH(int, after);
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    const QAbstractItemModel *model = browser.treeView()->model();
    // Items, view rows and the row's own children in the same order.
    const auto checkOrder = [&] {
        const QList<QtProperty *> properties = rows.group->subProperties();
        // A failing QCOMPARE here returns only from the lambda; the failure is still recorded for
        // the test.
        QCOMPARE(top->childCount(), int(properties.size()));
        QCOMPARE(model->rowCount(browser.indexOf(top)), int(properties.size()));
        for (int i = 0; i < properties.size(); ++i) {
            QCOMPARE(top->child(i)->property(), properties.at(i));
            QCOMPARE(top->child(i)->parent(), top);
            QCOMPARE(top->child(i)->browser(), &browser);
            QCOMPARE(browser.indexOf(top->child(i)).row(), i);
            QCOMPARE(browser.itemOf(model->index(i, 0, browser.indexOf(top))), top->child(i));
        }
    };

    QtProperty *fresh = rows.ints.addProperty(QStringLiteral("Fresh"));
    // The row to insert behind; for after = 2, this is Flag.
    QtProperty *afterProperty = after < 0 ? nullptr : rows.group->subProperties().at(after);
    rows.group->insertSubProperty(fresh, afterProperty);
    // The new row sits at after + 1, which is 3 for after = 2.
    QCOMPARE(rows.group->subProperties().indexOf(fresh), after + 1);
    checkOrder();
    QCOMPARE(top->child(after + 1)->property(), fresh);

    // Removal must keep items and view rows in step as well.
    rows.group->removeSubProperty(fresh);
    checkOrder();
    QCOMPARE(top->childCount(), 6);
    delete fresh;
}

void tst_Kit::lineEditTypedValueCommitsOnEnter()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);

    // The text row's editor is a QLineEdit.
    auto *editor = qobject_cast<QLineEdit *>(clickValueCell(browser, Rows::child(top, rows.text)));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("old"));
    QTRY_VERIFY(editor->hasFocus());
    // Ctrl+A selects "old", so "new" replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    QCOMPARE(rows.strings.value(rows.text), QStringLiteral("new"));
    // The view's value column shows the committed text.
    QCOMPARE(browser.indexOf(Rows::child(top, rows.text), 1).data().toString(),
             QStringLiteral("new"));
}

void tst_Kit::escapeRestoresTheRowValue_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stepKey");

    // stepKey 0 means no arrow steps, and an empty typed means no typing. On the Flag row, the
    // opening click already ticks the box (see checkBoxToggles), so Escape must undo that.
    QTest::newRow("line edit typing") << "text"
                                      << "xyz" << 0;
    QTest::newRow("spin box typing") << "int"
                                     << "99" << 0;
    QTest::newRow("spin box arrow steps") << "int" << QString() << int(Qt::Key_Up);
    QTest::newRow("double spin box arrow steps") << "double" << QString() << int(Qt::Key_Down);
    QTest::newRow("combo box") << "enum" << QString() << int(Qt::Key_Down);
    QTest::newRow("check box ticked by the opening click") << "bool" << QString() << 0;
}

void tst_Kit::escapeRestoresTheRowValue()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(int, stepKey);

    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);

    QtProperty *property = row == QLatin1String("text")   ? rows.text
                           : row == QLatin1String("int")  ? rows.integer
                           : row == QLatin1String("enum") ? rows.choice
                           : row == QLatin1String("bool") ? rows.boolean
                                                          : rows.floating;
    QtAbstractPropertyManager *manager = property->propertyManager();
    const QVariant before = manager->variantValue(property);

    // A click opens a drop-down list itself; its keys are tried once it is closed.
    QWidget *editor = row == QLatin1String("enum")
                          ? openEditor(browser, Rows::child(top, property))
                          : clickValueCell(browser, Rows::child(top, property));
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    if (stepKey != 0) {
        // Two steps, each stored at once.
        QTest::keyClick(editor, Qt::Key(stepKey));
        QTest::keyClick(editor, Qt::Key(stepKey));
        QVERIFY(manager->variantValue(property) != before); // steps go through at once
    }
    if (!typed.isEmpty()) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
    }
    // Escape must restore the value the row had when the editor opened, even after steps that were
    // already stored.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!isEditing(browser));
    // Runs anything posted by the close before the value is read.
    QCoreApplication::processEvents();
    QCOMPARE(manager->variantValue(property), before);
}

void tst_Kit::spinBoxKeepsRangeAndHandsOverTypingWhenItEnds()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    QSignalSpy changed(&rows.ints, &QtIntPropertyManager::valueChanged);

    auto *spinBox =
        qobject_cast<IntegerSpinBox *>(clickValueCell(browser, Rows::child(top, rows.integer)));
    QVERIFY(spinBox);
    QCOMPARE(spinBox->minimum(), 0);
    QCOMPARE(spinBox->maximum(), 255);
    QCOMPARE(spinBox->value(), 10);
    // Keyboard tracking is off, so typed digits are handed over only when typing ends.
    QVERIFY(!spinBox->keyboardTracking());
    QTRY_VERIFY(spinBox->hasFocus());

    // Each arrow step at once.
    QTest::keyClick(spinBox, Qt::Key_Up);
    QCOMPARE(rows.ints.value(rows.integer), 11);
    QCOMPARE(changed.count(), 1);

    // Typed digits only when typing ends.
    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    // 30 is typed but not yet handed over.
    QTest::keyClicks(spinBox, QStringLiteral("30"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rows.ints.value(rows.integer), 11);
    // Return ends the typing and hands over 30, the second change.
    QTest::keyClick(spinBox, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    QCOMPARE(rows.ints.value(rows.integer), 30);
    QCOMPARE(changed.count(), 2);

    // A range change reaches an open editor.
    spinBox =
        qobject_cast<IntegerSpinBox *>(clickValueCell(browser, Rows::child(top, rows.integer)));
    QVERIFY(spinBox);
    // Narrowing the range to 0 to 20 with the editor open: its maximum follows, and the shown 30
    // is clamped to 20.
    rows.ints.setRange(rows.integer, 0, 20);
    QCOMPARE(spinBox->maximum(), 20);
    QCOMPARE(spinBox->value(), 20);
}

void tst_Kit::doubleSpinBoxShowsDecimalsAndRange()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);

    auto *spinBox =
        qobject_cast<FloatSpinBox *>(clickValueCell(browser, Rows::child(top, rows.floating)));
    QVERIFY(spinBox);
    QCOMPARE(spinBox->decimals(), 8);
    // The row keeps the manager's default range.
    QCOMPARE(spinBox->minimum(), -2147483647.0);
    QCOMPARE(spinBox->maximum(), 2147483647.0);
    QCOMPARE(spinBox->singleStep(), 1.0);
    QVERIFY(!spinBox->keyboardTracking());
    QCOMPARE(spinBox->text(), QStringLiteral("0.10000000"));
    QTRY_VERIFY(spinBox->hasFocus());

    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    // Typing alone does not store 2.5; the row still holds 0.1.
    QTest::keyClicks(spinBox, QStringLiteral("2.5"));
    QCOMPARE(rows.doubles.value(rows.floating), 0.1);
    QTest::keyClick(spinBox, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    QCOMPARE(rows.doubles.value(rows.floating), 2.5);
    // The stored value shows with the row's eight decimals.
    QCOMPARE(rows.floating->valueText(), QStringLiteral("2.50000000"));
}

void tst_Kit::checkBoxToggles()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    // Counts every toggle that reaches the manager.
    QSignalSpy changed(&rows.bools, &QtBoolPropertyManager::valueChanged);
    QtBrowserItem *item = Rows::child(top, rows.boolean);

    // The click that opens the box ticks it.
    auto *checkBox = qobject_cast<QCheckBox *>(clickValueCell(browser, item));
    QVERIFY(checkBox);
    QVERIFY(checkBox->isChecked());
    QCOMPARE(rows.bools.value(rows.boolean), true);
    QCOMPARE(changed.count(), 1);
    // The box's label follows the value.
    QCOMPARE(checkBox->text(), QStringLiteral("True"));

    // Further clicks anywhere in the cell, and the space bar, toggle the open box.
    QTest::mouseClick(checkBox, Qt::LeftButton, Qt::NoModifier, checkBox->rect().center());
    QCOMPARE(rows.bools.value(rows.boolean), false);
    QCOMPARE(changed.count(), 2);
    QTest::keyClick(checkBox, Qt::Key_Space);
    QCOMPARE(rows.bools.value(rows.boolean), true);
    QCOMPARE(changed.count(), 3);

    // Leaving the row closes the box; the row shows the value and one click toggles again.
    QTest::keyClick(checkBox, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    // The closed row shows the value text.
    QCOMPARE(browser.indexOf(item, 1).data().toString(), QStringLiteral("True"));
    // A new click opens the box and ticks it again, here from true to false.
    QVERIFY(qobject_cast<QCheckBox *>(clickValueCell(browser, item)));
    QCOMPARE(rows.bools.value(rows.boolean), false);
    QCOMPARE(changed.count(), 4);

    // Opened from the keyboard, the box keeps its value until the user toggles it.
    QTest::keyClick(browser.treeView()->focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    browser.setCurrentItem(item);
    QTest::keyClick(browser.treeView(), Qt::Key_F2);
    QVERIFY(isEditing(browser));
    QCOMPARE(rows.bools.value(rows.boolean), false);
    QCOMPARE(changed.count(), 4);
}

void tst_Kit::editsSurviveLeavingTheEditor_data()
{
    // next is the class name of the editor open after leaving, or empty when there is none.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("next");

    // Rows in order: Byte, Float, Flag, Text, Choice, Time (no editor).
    QTest::newRow("spin box, Tab") << "int"
                                   << "42"
                                   << "42"
                                   << "Tab"
                                   << "FloatSpinBox";
    // Tab from Float reaches Flag's check box.
    QTest::newRow("double spin box, Tab") << "double"
                                          << "3.25"
                                          << "3.25000000"
                                          << "Tab"
                                          << "QCheckBox";
    // Tab from Text reaches Choice's combo box.
    QTest::newRow("line edit, Tab") << "text"
                                    << "typed"
                                    << "typed"
                                    << "Tab"
                                    << "QComboBox";
    // Byte is the first row, and the group above it edits nothing, so Backtab opens no editor.
    QTest::newRow("spin box, Backtab") << "int"
                                       << "42"
                                       << "42"
                                       << "Backtab" << QString();
    // Backtab from Float reaches Byte.
    QTest::newRow("double spin box, Backtab") << "double"
                                              << "3.25"
                                              << "3.25000000"
                                              << "Backtab"
                                              << "IntegerSpinBox";
    // Backtab from Text reaches Flag.
    QTest::newRow("line edit, Backtab") << "text"
                                        << "typed"
                                        << "typed"
                                        << "Backtab"
                                        << "QCheckBox";
    // A click on another row's name opens nothing, so next is empty in all three rows.
    for (const char *row : {"int", "double", "text"}) {
        const bool isText = qstrcmp(row, "text") == 0;
        const bool isInt = qstrcmp(row, "int") == 0;
        QTest::addRow("%s, click another row", row) << row
                                                    << (isText  ? "typed"
                                                        : isInt ? "42"
                                                                : "3.25")
                                                    << (isText  ? "typed"
                                                        : isInt ? "42"
                                                                : "3.25000000")
                                                    << "click another row" << QString();
    }
}

// Typed input that is not yet committed (the spin boxes hand it over only when typing
// ends) must not be lost when the user moves on instead of pressing Enter.
void tst_Kit::editsSurviveLeavingTheEditor()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, leave);
    QFETCH(QString, next);

    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    QtProperty *property = row == QLatin1String("text")  ? rows.text
                           : row == QLatin1String("int") ? rows.integer
                                                         : rows.floating;
    QtBrowserItem *item = Rows::child(top, property);

    QWidget *editor = clickValueCell(browser, item);
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);

    if (leave == QLatin1String("Tab")) {
        QTest::keyClick(editor, Qt::Key_Tab);
    } else if (leave == QLatin1String("Backtab")) {
        QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        // The Time row has no editor, so this click only moves the current row.
        QtBrowserItem *other = Rows::child(top, rows.time);
        // Column 0 is the name column.
        const QRect rect = browser.treeView()->visualRect(browser.indexOf(other, 0));
        QTest::mouseClick(browser.treeView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rect.center());
    }
    // Delivers the focus change and the close before the checks.
    QCoreApplication::processEvents();
    // Tab and Backtab go on to the next or previous row's editor, as in any item view;
    // a check box reached that way is not toggled.
    QWidget *now = openEditorWidget(browser);
    // The class name of whatever editor is open now, or empty.
    QCOMPARE(QString::fromLatin1(now != nullptr ? now->metaObject()->className() : ""), next);
    // Flag stays false, even when Tab or Backtab opened its check box.
    QCOMPARE(rows.bools.value(rows.boolean), false);
    // The committed value may arrive after the events run, so wait for it.
    QTRY_COMPARE(property->valueText(), shown);
    QCOMPARE(browser.indexOf(item, 1).data().toString(), shown);
    // The editor that was left must be closed.
    QVERIFY(browser.treeView()->indexWidget(browser.indexOf(item, 1)) == nullptr);
}

void tst_Kit::keyboardAloneEditsRowAfterRow()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    QTreeView *view = browser.treeView();

    // A click on a row's name makes it current without opening anything.
    QtBrowserItem *integer = Rows::child(top, rows.integer);
    // The click goes to the name column.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(browser.indexOf(integer, 0)).center());
    QVERIFY(!isEditing(browser));
    // F2 on the tree opens the current row's editor.
    QTest::keyClick(view, Qt::Key_F2);
    auto *spinBox = qobject_cast<IntegerSpinBox *>(view->indexWidget(browser.indexOf(integer, 1)));
    QVERIFY(spinBox);
    QTRY_VERIFY(spinBox->hasFocus());
    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spinBox, QStringLiteral("200"));
    QTest::keyClick(spinBox, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    QCOMPARE(rows.ints.value(rows.integer), 200);

    // The tree has the focus back: Down and Enter edit the next row.
    QTRY_VERIFY(view->hasFocus());
    // Down moves the current row from Byte to Float.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(browser.currentItem(), Rows::child(top, rows.floating));
    // Return opens Float's editor.
    QTest::keyClick(view, Qt::Key_Return);
    auto *doubleSpinBox = qobject_cast<FloatSpinBox *>(
        view->indexWidget(browser.indexOf(Rows::child(top, rows.floating), 1)));
    QVERIFY(doubleSpinBox);
    QTRY_VERIFY(doubleSpinBox->hasFocus());
    QTest::keyClick(doubleSpinBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(doubleSpinBox, QStringLiteral("-1.5"));
    QTest::keyClick(doubleSpinBox, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    QCOMPARE(rows.doubles.value(rows.floating), -1.5);
}

void tst_Kit::editorOpensOnEveryKindOfRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("editorClass");
    // The expected editor class for each row.
    QTest::newRow("integer") << "int"
                             << "IntegerSpinBox";
    QTest::newRow("float") << "double"
                           << "FloatSpinBox";
    QTest::newRow("boolean") << "bool"
                             << "QCheckBox";
    QTest::newRow("text") << "text"
                          << "QLineEdit";
    QTest::newRow("choice") << "enum"
                            << "QComboBox";
}

// F2 and Enter on the current row, and one click on its value cell, open the same editor.
void tst_Kit::editorOpensOnEveryKindOfRow()
{
    QFETCH(QString, row);
    QFETCH(QString, editorClass);

    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    QtProperty *property = row == QLatin1String("text")   ? rows.text
                           : row == QLatin1String("int")  ? rows.integer
                           : row == QLatin1String("bool") ? rows.boolean
                           : row == QLatin1String("enum") ? rows.choice
                                                          : rows.floating;
    QtBrowserItem *item = Rows::child(top, property);
    const QByteArray wanted = editorClass.toLatin1();

    // 0 stands for a click on the value cell; the keys go to the tree with the row made current.
    for (int key : {int(Qt::Key_F2), int(Qt::Key_Return), int(Qt::Key_Enter), 0}) {
        QWidget *editor = nullptr;
        if (key == 0) {
            editor = clickValueCell(browser, item);
        } else {
            browser.setCurrentItem(item);
            QTest::keyClick(browser.treeView(), Qt::Key(key));
            editor = browser.treeView()->indexWidget(browser.indexOf(item, 1));
        }
        QVERIFY(editor);
        // inherits also accepts subclasses; on failure, the message shows the actual class.
        QVERIFY2(editor->inherits(wanted.constData()), editor->metaObject()->className());
        // A click opens a drop-down list at once, the keys leave it closed.
        if (auto *list = qobject_cast<QComboBox *>(editor)) {
            // QTRY waits for the popup to show or not.
            QTRY_COMPARE(list->view()->isVisible(), key == 0);
            if (key == 0) {
                // Escape on the popup closes only the list, not the editor.
                QTest::keyClick(list->view(), Qt::Key_Escape);
                QTRY_VERIFY(!list->view()->isVisible());
            }
        }
        // Focus may sit on the editor itself or on a child, such as a spin box's line edit.
        QTRY_VERIFY(editor->isAncestorOf(QApplication::focusWidget()) ||
                    editor == QApplication::focusWidget());
        // Escape closes the editor before the next way of opening it is tried.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!isEditing(browser));
    }
}

void tst_Kit::comboBoxOpensWithTheCurrentChoice()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    // Set after the rows are shown and before the editor opens.
    rows.enums.setValue(rows.choice, 2);
    QtBrowserItem *item = Rows::child(top, rows.choice);

    auto *comboBox = qobject_cast<QComboBox *>(clickValueCell(browser, item));
    QVERIFY(comboBox);
    QCOMPARE(comboBox->currentIndex(), 2);
    QCOMPARE(comboBox->currentText(), QStringLiteral("Three"));
    QCOMPARE(rows.enums.value(rows.choice), 2); // opening changes nothing
    // The click that made the editor opened its list, at the current choice.
    QTRY_VERIFY(comboBox->view()->isVisible());
    // The popup opens on the current choice, index 2.
    QCOMPARE(comboBox->view()->currentIndex().row(), 2);
    // Up moves from 2 to 1, and Return picks it.
    QTest::keyClick(comboBox->view(), Qt::Key_Up);
    QTest::keyClick(comboBox->view(), Qt::Key_Return);
    // The pick is stored and the editor closes with it.
    QTRY_VERIFY(browser.treeView()->indexWidget(browser.indexOf(item, 1)) == nullptr);
    QVERIFY(!isEditing(browser));
    QCOMPARE(rows.enums.value(rows.choice), 1);
    QCOMPARE(browser.indexOf(item, 1).data().toString(), QStringLiteral("Two"));
}

void tst_Kit::comboBoxChoosesName()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);

    auto *comboBox =
        qobject_cast<QComboBox *>(clickValueCell(browser, Rows::child(top, rows.choice)));
    QVERIFY(comboBox);
    QCOMPARE(comboBox->count(), 3);
    QCOMPARE(comboBox->itemText(2), QStringLiteral("Three"));
    // The row's default, index 0.
    QCOMPARE(comboBox->currentIndex(), 0);
    // Down on the closed box picks the next name and stores it at once.
    QTest::keyClick(comboBox, Qt::Key_Down);
    QCOMPARE(rows.enums.value(rows.choice), 1);
    QTest::keyClick(comboBox, Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    QCOMPARE(rows.choice->valueText(), QStringLiteral("Two"));
}

void tst_Kit::typingOnAValueRowStartsItsEdit_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    // The row's value text afterwards; for a row that edits nothing, the row jumped to.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("editing");  // whether the first character opened an editor

    // Each row is named by its property name; the editing rows expect their value text after
    // Return.
    QTest::newRow("whole number") << "Byte" << "42" << "42" << true;
    QTest::newRow("float") << "Float" << "2.5" << "2.50000000" << true;
    // A minus sign opens the editor as well.
    QTest::newRow("minus first") << "Float" << "-1" << "-1.00000000" << true;
    QTest::newRow("text") << "Text" << "new" << "new" << true;
    // A group edits nothing: the view's jump to a row by its first letter stays.
    QTest::newRow("group") << "Group" << "F" << "Float" << false;
}

void tst_Kit::typingOnAValueRowStartsItsEdit()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, editing);

    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    // Starts at the group; for "Group" it stays there, since no child has that name.
    QtBrowserItem *item = top;
    for (QtBrowserItem *child : top->children()) {
        if (child->property()->propertyName() == row) {
            item = child;
        }
    }
    browser.setCurrentItem(item);
    browser.treeView()->setFocus();
    // Only the first character goes to the tree; it both opens the editor and counts as the first
    // typed character, as "42" shows.
    QTest::keyClicks(browser.treeView(), typed.left(1));
    QCOMPARE(isEditing(browser), editing);
    if (!editing) {
        // The view's keyboard search moved the current row to Float, the first row after the group
        // that starts with F.
        QCOMPARE(browser.currentItem()->property()->propertyName(), shown);
        return;
    }
    // The rest goes to whichever widget has focus, the new editor.
    QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!isEditing(browser));
    QCOMPARE(browser.indexOf(item, 1).data().toString(), shown);
    QCOMPARE(browser.currentItem(), item);
}

void tst_Kit::enterAndF2OpenTheEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("F2") << int(Qt::Key_F2);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void tst_Kit::enterAndF2OpenTheEditor()
{
    QFETCH(int, key);
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);

    QtBrowserItem *item = Rows::child(top, rows.integer);
    browser.setCurrentItem(item);
    // Keypad Enter is sent with KeypadModifier, as a real keypad key would be.
    QTest::keyClick(browser.treeView(), Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(isEditing(browser));
    QVERIFY(
        qobject_cast<IntegerSpinBox *>(browser.treeView()->indexWidget(browser.indexOf(item, 1))));
}

void tst_Kit::dateTimeRowsNeverOpenAnEditor()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);

    QtBrowserItem *item = Rows::child(top, rows.time);
    // A click opens nothing, because the date-time manager has no factory.
    QVERIFY(!clickValueCell(browser, item));
    QVERIFY(!isEditing(browser));
    browser.setCurrentItem(item);
    QTest::keyClick(browser.treeView(), Qt::Key_F2);
    QVERIFY(!isEditing(browser));
    // editItem opens nothing either.
    browser.editItem(item);
    QVERIFY(!isEditing(browser));
}

void tst_Kit::disabledGroupDisablesItsSubtree()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);

    // Only the group is disabled, not its rows.
    rows.group->setEnabled(false);
    for (QtProperty *property :
         {rows.integer, rows.floating, rows.boolean, rows.text, rows.choice}) {
        QtBrowserItem *item = Rows::child(top, property);
        // The row's own property stays enabled; the browser takes the item's state from the
        // parent.
        QVERIFY(property->isEnabled());
        QVERIFY(!browser.isItemEnabled(item));
        // No editor opens on a click.
        QVERIFY(!clickValueCell(browser, item));
        QVERIFY(!isEditing(browser));
        browser.setCurrentItem(item); // read-only rows can still be visited
        QCOMPARE(browser.currentItem(), item);
        QTest::keyClick(browser.treeView(), Qt::Key_Return);
        QVERIFY(!isEditing(browser));
        // The value cell loses ItemIsEditable.
        QVERIFY(!(browser.indexOf(item, 1).flags() & Qt::ItemIsEditable));
    }

    // The same rows edit again once the group is enabled.
    rows.group->setEnabled(true);
    QVERIFY(
        qobject_cast<IntegerSpinBox *>(clickValueCell(browser, Rows::child(top, rows.integer))));

    // Disabling the group while a row's editor is open closes it; what was typed and
    // not yet handed over stays out of the row.
    QTest::keyClick(browser.treeView()->focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!isEditing(browser));
    auto *open =
        qobject_cast<IntegerSpinBox *>(clickValueCell(browser, Rows::child(top, rows.integer)));
    QVERIFY(open);
    QTRY_VERIFY(open->hasFocus());
    QTest::keyClick(open, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(open, QStringLiteral("77"));
    // The group is disabled while 77 is typed but not yet handed over, which closes the editor.
    rows.group->setEnabled(false);
    QTRY_VERIFY(!isEditing(browser));
    // The row keeps 10.
    QCOMPARE(rows.ints.value(rows.integer), 10);
    rows.group->setEnabled(true);
    QVERIFY(
        qobject_cast<IntegerSpinBox *>(clickValueCell(browser, Rows::child(top, rows.integer))));

    // A disabled leaf alone.
    QTest::keyClick(browser.treeView()->focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!isEditing(browser));
    // Only this one leaf is disabled.
    rows.text->setEnabled(false);
    QVERIFY(!clickValueCell(browser, Rows::child(top, rows.text)));
    // A sibling row still opens its editor.
    QVERIFY(clickValueCell(browser, Rows::child(top, rows.choice)));
}

void tst_Kit::setCurrentItemSelectsScrollsAndSignals()
{
    QtGroupPropertyManager groups;
    QtIntPropertyManager ints;
    QtTreePropertyBrowser browser;
    QList<QtProperty *> groupProperties;
    // 50 groups of 10 rows are 500 rows below the groups, far more than a 640 by 480 view shows at
    // once, so reaching a deep row needs scrolling.
    for (int g = 0; g < 50; ++g) {
        QtProperty *group = groups.addProperty(QStringLiteral("Group %1").arg(g));
        for (int r = 0; r < 10; ++r) {
            group->addSubProperty(ints.addProperty(QStringLiteral("Row %1").arg(r)));
        }
        // Groups are added collapsed.
        browser.addProperty(group);
        groupProperties.append(group);
    }
    showBrowser(browser);
    QSignalSpy current(&browser, &QtAbstractPropertyBrowser::currentItemChanged);

    // A row deep down in a collapsed group.
    QtBrowserItem *target = browser.topLevelItems().at(45)->children().at(7);
    browser.setCurrentItem(target);
    QCOMPARE(browser.currentItem(), target);
    // One signal, carrying the target.
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.first().first().value<QtBrowserItem *>(), target);
    QTreeView *view = browser.treeView();
    // siblingAtColumn(0) compares rows whichever column the view holds as current.
    QCOMPARE(view->currentIndex().siblingAtColumn(0), browser.indexOf(target));
    // The target has no children, so the selected row is 7 under its group.
    QVERIFY(view->selectionModel()->isRowSelected(target->children().isEmpty() ? 7 : 0,
                                                  browser.indexOf(target->parent())));
    // The collapsed parent was expanded.
    QVERIFY(browser.isExpanded(target->parent()));
    // The target was scrolled into sight.
    QVERIFY(view->viewport()->rect().intersects(view->visualRect(browser.indexOf(target))));

    // Setting it again changes nothing; another item moves selection and signals.
    browser.setCurrentItem(target);
    QCOMPARE(current.count(), 1);
    QtBrowserItem *other = browser.topLevelItems().at(2);
    browser.setCurrentItem(other);
    QCOMPARE(current.count(), 2);
    // Only the new item stays selected.
    QCOMPARE(view->selectionModel()->selectedRows(), QModelIndexList{browser.indexOf(other)});
}

void tst_Kit::clickingARowMakesItCurrent()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    QSignalSpy current(&browser, &QtAbstractPropertyBrowser::currentItemChanged);

    // The Time row opens no editor, so the click only makes it current.
    QtBrowserItem *item = Rows::child(top, rows.time);
    const QRect rect = browser.treeView()->visualRect(browser.indexOf(item, 0));
    QTest::mouseClick(browser.treeView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rect.center());
    QCOMPARE(browser.currentItem(), item);
    // One signal for the click.
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.first().first().value<QtBrowserItem *>(), item);
}

void tst_Kit::deletingAManagerRemovesItsRowsFromEveryBrowser()
{
    auto groups = std::make_unique<QtGroupPropertyManager>();
    auto ints = std::make_unique<QtIntPropertyManager>();
    QtProperty *group = groups->addProperty(QStringLiteral("Group"));
    for (int i = 0; i < 5; ++i) {
        group->addSubProperty(ints->addProperty(QStringLiteral("Row %1").arg(i)));
    }
    // A top-level row from the same manager.
    QtProperty *loose = ints->addProperty(QStringLiteral("Loose"));
    QtTreePropertyBrowser first;
    QtTreePropertyBrowser second;
    for (QtTreePropertyBrowser *browser : {&first, &second}) {
        browser->addProperty(group);
        browser->addProperty(loose);
        browser->expandAll();
    }
    // The first browser's current item is Row 3.
    first.setCurrentItem(first.topLevelItems().first()->children().at(3));
    // The spy starts after that, so only the change caused by the deletion counts.
    QSignalSpy current(&first, &QtAbstractPropertyBrowser::currentItemChanged);

    // Deleting the int manager deletes its rows.
    ints.reset();
    for (QtTreePropertyBrowser *browser : {&first, &second}) {
        // Each browser keeps only the group, now with no children.
        QCOMPARE(browser->topLevelItems().size(), 1);
        QCOMPARE(browser->topLevelItems().first()->children().size(), 0);
        QAbstractItemModel *model = browser->treeView()->model();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);
    }
    QVERIFY(group->subProperties().isEmpty());
    QCOMPARE(first.currentItem(), nullptr);
    // The current row is gone: the current item becomes null, with one signal.
    QCOMPARE(current.count(), 1);

    // Deleting the group manager removes the last row from both browsers.
    groups.reset();
    QVERIFY(first.topLevelItems().isEmpty());
    QCOMPARE(second.treeView()->model()->rowCount(), 0);
}

void tst_Kit::deletingAManagerWhileEditingIsSafe()
{
    auto rows = std::make_unique<Rows>();
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows->show(browser);
    showBrowser(browser);
    // Opens the byte row's spin box.
    QVERIFY(clickValueCell(browser, Rows::child(top, rows->integer)));
    QVERIFY(isEditing(browser));
    // Destroys managers and factories while the editor is open.
    rows.reset();
    // Runs any deferred deletion before the checks.
    QCoreApplication::processEvents();
    QVERIFY(browser.topLevelItems().isEmpty());
    QVERIFY(!isEditing(browser));
}

void tst_Kit::unbindingAFactoryStopsEditors()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    showBrowser(browser);
    QtBrowserItem *item = Rows::child(top, rows.integer);

    // An open editor closes when its factory goes.
    QVERIFY(clickValueCell(browser, item));
    // Unbinding closes the open editor.
    browser.unsetFactoryForManager(&rows.ints);
    QTRY_VERIFY(!isEditing(browser));
    QVERIFY(!clickValueCell(browser, item));
    // This was the only browser using the factory, so the factory drops the manager.
    QVERIFY(!rows.spinBoxes.propertyManagers().contains(&rows.ints));

    // Binding again brings editors back.
    browser.setFactoryForManager(&rows.ints, &rows.spinBoxes);
    QVERIFY(qobject_cast<IntegerSpinBox *>(clickValueCell(browser, item)));
}

void tst_Kit::sharedFactoryStaysBoundForOtherBrowsers()
{
    Rows rows;
    QtTreePropertyBrowser first;
    QtTreePropertyBrowser second;
    QtBrowserItem *firstTop = rows.show(first);
    QtBrowserItem *secondTop = rows.show(second);
    showBrowser(second);

    // Unbinding happens in the first browser only.
    first.unsetFactoryForManager(&rows.ints);
    // The second browser still uses the factory, so it keeps the manager.
    QVERIFY(rows.spinBoxes.propertyManagers().contains(&rows.ints));
    // The first browser no longer edits the row.
    QVERIFY(!first.isItemEditable(Rows::child(firstTop, rows.integer)));

    auto *spinBox = qobject_cast<IntegerSpinBox *>(
        clickValueCell(second, Rows::child(secondTop, rows.integer)));
    QVERIFY(spinBox);
    // The editor follows the manager: the factory still listens to it.
    rows.ints.setValue(rows.integer, 77);
    QCOMPARE(spinBox->value(), 77);
}

void tst_Kit::deletingABoundFactoryOrManager_data()
{
    QTest::addColumn<bool>("factoryFirst");
    // Deletes the factory or the manager first, with an editor open.
    QTest::newRow("factory first") << true;
    QTest::newRow("manager first") << false;
}

void tst_Kit::deletingABoundFactoryOrManager()
{
    QFETCH(bool, factoryFirst);
    auto groups = std::make_unique<QtGroupPropertyManager>();
    auto ints = std::make_unique<QtIntPropertyManager>();
    auto factory = std::make_unique<QtSpinBoxFactory>();
    QtProperty *group = groups->addProperty(QStringLiteral("Group"));
    group->addSubProperty(ints->addProperty(QStringLiteral("Row")));
    QtTreePropertyBrowser browser;
    browser.setFactoryForManager(ints.get(), factory.get());
    QtBrowserItem *top = browser.addProperty(group);
    browser.setExpanded(top, true);
    showBrowser(browser);
    QtBrowserItem *row = top->children().first();
    QVERIFY(clickValueCell(browser, row));

    if (factoryFirst) {
        // Destroying the factory closes its editor and unbinds it.
        factory.reset();
        QTRY_VERIFY(!isEditing(browser));
        QVERIFY(!browser.factoryForManager(ints.get()));
        QVERIFY(!clickValueCell(browser, row));
        // The manager goes second.
        ints.reset();
    } else {
        // The manager goes first: its row is removed, and the factory lets go of it.
        ints.reset();
        QTRY_VERIFY(!isEditing(browser));
        QVERIFY(top->children().isEmpty());
        QVERIFY(factory->propertyManagers().isEmpty());
        factory.reset();
    }
    // The group row stays in both orders, since its manager is alive.
    QCOMPARE(browser.topLevelItems().size(), 1);
}

void tst_Kit::resizeModeReachesTheHeader()
{
    QtTreePropertyBrowser browser;
    // Set through the Qt property system by name, which shows the browser exposes resizeMode
    // there.
    browser.setProperty("resizeMode", QtTreePropertyBrowser::ResizeToContents);
    QCOMPARE(browser.resizeMode(), QtTreePropertyBrowser::ResizeToContents);
    // The header's first section follows the mode.
    QCOMPARE(browser.treeView()->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    browser.setResizeMode(QtTreePropertyBrowser::Interactive);
    QCOMPARE(browser.treeView()->header()->sectionResizeMode(0), QHeaderView::Interactive);
    // The tree view is set to uniform row heights.
    QVERIFY(browser.treeView()->uniformRowHeights());
}

void tst_Kit::clearAndRemoveProperty()
{
    Rows rows;
    QtTreePropertyBrowser browser;
    rows.show(browser);
    // A second top-level row.
    QtProperty *extra = rows.ints.addProperty(QStringLiteral("Extra"));
    browser.addProperty(extra);
    QCOMPARE(browser.properties(), (QList<QtProperty *>{rows.group, extra}));
    QCOMPARE(browser.addProperty(extra), nullptr); // shown once at top level

    // Removing the group removes the items of its whole subtree.
    browser.removeProperty(rows.group);
    QCOMPARE(browser.properties(), QList<QtProperty *>{extra});
    QCOMPARE(browser.treeView()->model()->rowCount(), 1);
    // The byte row is no longer shown anywhere.
    QVERIFY(browser.items(rows.integer).isEmpty());

    // clear removes the remaining top-level row.
    browser.clear();
    QVERIFY(browser.topLevelItems().isEmpty());
    QCOMPARE(browser.treeView()->model()->rowCount(), 0);
    // The properties themselves live on.
    QCOMPARE(rows.group->subProperties().size(), 6);
}

// Rows are numbered within their manager and a deleted row's number, room and data are
// handed to the next row: nothing of the old row may show through.
void tst_Kit::rowMadeWhereADeletedOneWasStartsAfresh_data()
{
    // One row kind per manager that had a row in Rows.
    QTest::addColumn<QString>("kind");
    QTest::newRow("integer") << "integer";
    QTest::newRow("text") << "text";
    QTest::newRow("choice") << "choice";
}

void tst_Kit::rowMadeWhereADeletedOneWasStartsAfresh()
{
    QFETCH(QString, kind);
    Rows rows;
    QtTreePropertyBrowser browser;
    QtBrowserItem *top = rows.show(browser);
    QtProperty *old = kind == "integer" ? rows.integer : kind == "text" ? rows.text : rows.choice;
    if (kind == "text") {
        // The text row gets a pattern and a limit before deletion, so a fresh row that took them
        // over would show it.
        rows.strings.setRegExp(old, QRegularExpression(QStringLiteral("[a-z]*")));
        rows.strings.setMaxLength(old, 5);
    }
    // Deleting the row removes it from the group, leaving five.
    delete old;
    QCOMPARE(top->children().size(), 5);

    QtProperty *fresh = kind == "integer" ? rows.ints.addProperty(QStringLiteral("Fresh"))
                        : kind == "text"  ? rows.strings.addProperty(QStringLiteral("Fresh"))
                                          : rows.enums.addProperty(QStringLiteral("Fresh"));
    QCOMPARE(fresh->propertyName(), QStringLiteral("Fresh"));
    QVERIFY(fresh->subProperties().isEmpty());
    QCOMPARE(fresh->parentProperty(), nullptr);
    QVERIFY(fresh->isEnabled());
    // The fresh row has no items until it is added somewhere.
    QVERIFY(browser.items(fresh).isEmpty());
    if (kind == "integer") {
        QCOMPARE(rows.ints.value(fresh), qint64(0));
        // The fresh row's maximum is 2147483647, though values are 64 bits wide.
        QCOMPARE(rows.ints.maximum(fresh), qint64(2147483647));
    } else if (kind == "text") {
        QCOMPARE(rows.strings.value(fresh), QString());
        QCOMPARE(rows.strings.regExp(fresh).pattern(), QString());
        QCOMPARE(rows.strings.maxLength(fresh), int(QtStringPropertyManager::NoMaxLength));
        // "ANY TEXT 123" has upper case, spaces, digits and twelve characters, so it would fail
        // both old limits.
        rows.strings.setValue(fresh, QStringLiteral("ANY TEXT 123"));
        QCOMPARE(rows.strings.value(fresh), QStringLiteral("ANY TEXT 123"));
    } else {
        // With no names, the fresh enum row holds -1.
        QCOMPARE(rows.enums.value(fresh), -1);
        QVERIFY(rows.enums.enumNames(fresh).isEmpty());
    }
    // Each of the three managers holds one row: the two untouched rows, plus the fresh one in
    // place of the deleted.
    QCOMPARE(rows.ints.properties().size() + rows.strings.properties().size() +
                 rows.enums.properties().size(),
             3);

    // Shown, it gets one item of its own, and the view shows its value.
    rows.group->addSubProperty(fresh);
    // Once under the group, the fresh row gets one item.
    QCOMPARE(browser.items(fresh).size(), 1);
    QCOMPARE(top->children().size(), 6);
    QCOMPARE(top->children().last()->property(), fresh);
    const QModelIndex cell = browser.indexOf(top->children().last(), 1);
    // The view shows the fresh row's own value text.
    QCOMPARE(cell.data().toString(), fresh->valueText());
}

// A row may be a child of two groups and be shown in two browsers: each place is its own
// item, and each goes when its parent lets go of the row or the row is deleted.
void tst_Kit::rowUnderTwoParentsInTwoBrowsers()
{
    Rows rows;
    QtProperty *other = rows.groups.addProperty(QStringLiteral("Other"));
    // A second parent for the text row.
    other->addSubProperty(rows.text);
    // parentProperty stays the first parent.
    QCOMPARE(rows.text->parentProperty(), rows.group);
    QtTreePropertyBrowser first;
    QtTreePropertyBrowser second;
    for (QtTreePropertyBrowser *browser : {&first, &second}) {
        browser->addProperty(rows.group);
        browser->addProperty(other);
        // Two items per browser, one under each group.
        QCOMPARE(browser->items(rows.text).size(), 2);
    }

    // One value change must reach all four items.
    rows.strings.setValue(rows.text, QStringLiteral("new"));
    for (QtTreePropertyBrowser *browser : {&first, &second}) {
        for (QtBrowserItem *item : browser->items(rows.text)) {
            QCOMPARE(item->browser(), browser);
            QCOMPARE(browser->indexOf(item, 1).data().toString(), QStringLiteral("new"));
        }
    }

    // The row is removed from the first group only.
    rows.group->removeSubProperty(rows.text);
    // The remaining parent becomes parentProperty.
    QCOMPARE(rows.text->parentProperty(), other);
    QCOMPARE(rows.group->subProperties().size(), 5);
    for (QtTreePropertyBrowser *browser : {&first, &second}) {
        const QList<QtBrowserItem *> items = browser->items(rows.text);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->parent()->property(), other);
    }

    // The second browser goes; the first still follows the row.
    {
        // A third browser is made and destroyed; its items must not disturb the other two.
        QtTreePropertyBrowser gone;
        gone.addProperty(other);
    }
    // After clear, the second browser holds no items for the row.
    second.clear();
    QVERIFY(second.items(rows.text).isEmpty());
    QCOMPARE(first.items(rows.text).size(), 1);

    // Deleting the row itself removes it from the group it is still under.
    delete rows.text;
    // Rows must not keep the deleted pointer.
    rows.text = nullptr;
    QVERIFY(other->subProperties().isEmpty());
    // The last top-level item is the group Other, now with no children.
    QCOMPARE(first.topLevelItems().last()->children().size(), 0);
    QCOMPARE(first.treeView()->model()->rowCount(first.indexOf(first.topLevelItems().last())), 0);
}

// Managers about to go together drop their rows at once, but only when nothing outside
// them can still reach a row; otherwise nothing happens and the rows go one by one.
void tst_Kit::releasingManagersTogether_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("released");
    // The columns are: which managers go, whether the rows are shown, and whether releaseTogether
    // may release.
    QTest::newRow("all managers") << "all" << false << true;
    // The browser can still reach the rows, so nothing is released.
    QTest::newRow("all managers, shown in a browser") << "all" << true << false;
    // The children in the value managers stay reachable.
    QTest::newRow("only the groups: their children stay") << "groups" << false << false;
    // The groups that hold the value rows stay.
    QTest::newRow("only the values: their parent stays") << "values" << false << false;
}

void tst_Kit::releasingManagersTogether()
{
    QFETCH(QString, which);
    QFETCH(bool, shown);
    QFETCH(bool, released);
    auto rows = std::make_unique<Rows>();
    QtProperty *other = rows->groups.addProperty(QStringLiteral("Other"));
    // The text row under two parents exercises the shared links.
    other->addSubProperty(rows->text); // under two parents
    QtTreePropertyBrowser browser;
    // The rows are shown only in the table row that asks for it.
    if (shown) {
        rows->show(browser);
    }
    QList<QtAbstractPropertyManager *> managers;
    if (which != "values") {
        managers.append(&rows->groups);
    }
    if (which != "groups") {
        managers += {&rows->ints,    &rows->doubles, &rows->bools,
                     &rows->strings, &rows->enums,   &rows->dateTimes};
    }
    // Watches the int manager for rows deleted one by one.
    QSignalSpy destroyed(&rows->ints, &QtAbstractPropertyManager::propertyDestroyed);
    // releaseTogether reports whether it released the rows.
    QCOMPARE(QtAbstractPropertyManager::releaseTogether(managers), released);
    if (released) {
        // Released rows go without propertyDestroyed.
        QCOMPARE(destroyed.size(), 0);
        for (QtAbstractPropertyManager *manager : std::as_const(managers)) {
            QVERIFY(manager->properties().isEmpty());
        }
        // The managers still work: a new row starts afresh.
        QtProperty *fresh = rows->ints.addProperty(QStringLiteral("Fresh"));
        QCOMPARE(fresh->propertyName(), QStringLiteral("Fresh"));
        QCOMPARE(fresh->parentProperty(), nullptr);
        QCOMPARE(rows->ints.value(fresh), qint64(0));
    } else {
        // Untouched: every row and link as before.
        QCOMPARE(rows->group->subProperties().size(), 6);
        QCOMPARE(rows->text->parentProperty(), rows->group);
        QCOMPARE(other->subProperties(), QList<QtProperty *>{rows->text});
        QCOMPARE(rows->strings.value(rows->text), QStringLiteral("old"));
        if (shown) {
            QCOMPARE(browser.items(rows->integer).size(), 1);
        }
    }
    // Destroying the managers leaves the browser empty in every table row.
    rows.reset();
    QVERIFY(browser.topLevelItems().isEmpty());
}

// A big tree's memory is freed beside the caller; the managers go on at once.
void tst_Kit::releasingABigTreeTogether()
{
    auto groups = std::make_unique<QtGroupPropertyManager>();
    auto strings = std::make_unique<QtStringPropertyManager>();
    // 1000 groups of 80 rows make 80,000 string rows.
    for (int g = 0; g < 1000; ++g) {
        QtProperty *group = groups->addProperty(QStringLiteral("Group%1").arg(g));
        for (int r = 0; r < 80; ++r) {
            QtProperty *row = strings->addProperty(QStringLiteral("Row"));
            strings->setValue(row, QStringLiteral("Value %1").arg(r));
            group->addSubProperty(row);
        }
    }
    // Both managers go together, so no row stays reachable from outside them.
    QVERIFY(QtAbstractPropertyManager::releaseTogether({groups.get(), strings.get()}));
    QVERIFY(strings->properties().isEmpty());
    // The manager takes new rows right after the release.
    QtProperty *fresh = strings->addProperty(QStringLiteral("Fresh"));
    QCOMPARE(strings->value(fresh), QString());
    strings->setValue(fresh, QStringLiteral("new"));
    QCOMPARE(fresh->valueText(), QStringLiteral("new"));
    // The managers are destroyed only after the release.
    groups.reset();
    strings.reset();
}

// Makes the QApplication and runs the slots; the moc include supplies the meta-object for tst_Kit.
QTEST_MAIN(tst_Kit)
#include "tst_kit.moc"
