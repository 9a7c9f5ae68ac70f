// SPDX-License-Identifier: GPL-3.0-or-later
// The Inspector in the window: rows by name, the filter and Tab into the first value, the
// editors that fit each value, refusals with their reason, and edits of several elements as
// one undo step.

#include "EditorContext.h"
#include "InputFeedback.h"
#include "InspectorDock.h"
#include "InspectorItems.h"
#include "MainWindowTestSupport.h"
#include "MaterialDocument.h"
#include "MaterialRows.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>

namespace {

// typical._xmat: elements 0-2 samplers, 3 a scroller, 4 a constant colour, 5 a combiner of
// 0 and 4, 6 a fresnel.
constexpr int ConstantElement = 4;
// Element 5 combines elements 0 and 4, so following its second input from the Inspector must land
// on ConstantElement, which inputsGoToTheirSource checks.
constexpr int CombinerElement = 5;

// Reads the value straight from the document's file rather than from any editor, so a check sees
// what an edit or undo really wrote. A path that is not found gives "(none: reason)" instead of an
// empty string, so a failing QCOMPARE shows why the lookup failed.
QString valueAt(MaterialDocument *document, const QString &path)
{
    // Rows are rebuilt from the file on each call, so no earlier lookup can go stale after an
    // edit.
    exchange::MaterialRows rows(document->file());
    std::string reason;
    // A negative row means no match; only then is reason filled in and used.
    const int row = rows.find(path.toStdString(), reason);
    return row < 0 ? QStringLiteral("(none: %1)").arg(QString::fromStdString(reason))
                   : QString::fromStdString(rows.valueText(row));
}

// The line edit a row's editor types into.
QLineEdit *typingField(QWidget *editor)
{
    // A plain line edit is its own typing field.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        return line;
    }
    // Spin boxes and other composite editors type into a QLineEdit child, found by a recursive
    // search; a null editor gives null, which the caller's QVERIFY catches.
    return editor ? editor->findChild<QLineEdit *>() : nullptr;
}

} // namespace

// Each test slot builds its own WindowUnderTest, so windows, docks and undo stacks never carry
// over from one test to the next.
class InspectorTest : public QObject
{
    Q_OBJECT

private slots:
    // Checks the shared temporary folder, then records the handler's message boxes so a test can
    // count them instead of having them shown.
    void initTestCase();
    void init();
    // Each _data slot fills the table that the test slot of the same name reads row by row with
    // QFETCH.
    void shortEnumNames_data();
    void shortEnumNames();
    void filterTabTypeEnter();
    void bookkeepingOnlyWhenAskedFor();
    void refusedInput_data();
    void refusedInput();
    void enumerationByShortName();
    void colourTyped_data();
    void colourTyped();
    void severalElementsInOneStep();
    void inputsGoToTheirSource();

private:
    // Returns null as soon as any step fails, so each caller only needs QVERIFY(dock).
    InspectorDock *openTypical(WindowUnderTest &t);
    // Makes the given elements the editor's selection, the first of them current.
    void select(WindowUnderTest &t, std::vector<int> elements);
    QTemporaryDir m_dir;
};

void InspectorTest::initTestCase()
{
    // copyExample writes into this folder, so every test depends on it being usable.
    QVERIFY(m_dir.isValid());
    recordHandlerBoxes();
    installReportHandlers("", false);
}

void InspectorTest::init()
{
    // Settings are cleared before each test so that no choice saved by an earlier test changes
    // what this one sees.
    clearAllSettings();
    handlerBoxes().clear();
}

InspectorDock *InspectorTest::openTypical(WindowUnderTest &t)
{
    // The window must be shown and active before focus checks such as the filter field's can hold.
    if (!t.showActive(QSize(1200, 800))) {
        return nullptr;
    }
    // A copy is opened so that saves and edits never touch the example itself.
    t.open(copyExample(m_dir, QStringLiteral("typical._xmat")));
    auto *dock = t.w().findChild<InspectorDock *>(QStringLiteral("inspectorDock"));
    auto *show = t.w().findChild<QAction *>(QStringLiteral("actionShowInspector"));
    // The dock and action are looked up by object name; a missing one, or no document after the
    // open, fails the caller's check.
    if (!dock || !show || !t.w().materialDocument()) {
        return nullptr;
    }
    // The Inspector is shown through its action, as a user would do it; processEvents then lets it
    // lay out its rows before the test reads them.
    show->trigger();
    QApplication::processEvents();
    return dock;
}

void InspectorTest::select(WindowUnderTest &t, std::vector<int> elements)
{
    EditorSelection &selection = t.w().editorContext()->selection();
    selection.setSelectedElements(elements);
    // An empty list makes NoElement current, which leaves the Inspector on the shader's own rows.
    selection.setCurrent({elements.empty() ? EditorSelection::NoElement : elements.front(), -1,
                          nullptr});
    // Lets the dock rebuild its rows for the new selection before the caller looks at them.
    QApplication::processEvents();
}

void InspectorTest::shortEnumNames_data()
{
    // "names" is an enumeration's table and "shown" the short names expected back. The prefix is
    // cut up to the last underscore that all non-empty names share, e.g. "eEVersion_1_0" and
    // "eEVersion_2_0" share "eEVersion_", leaving "1_0".
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("blend modes")
        << QStringList{"eEShaderMaterialBlendMode_Normal", "eEShaderMaterialBlendMode_AlphaBlend",
                       "eEShaderMaterialBlendMode_Masked"}
        << QStringList{"Normal", "AlphaBlend", "Masked"};
    QTest::newRow("parts after the underscore in common stay")
        << QStringList{"eEVersion_1_0", "eEVersion_2_0"} << QStringList{"1_0", "2_0"};
    // An empty entry is kept at its place and does not stop the other names from losing their
    // prefix.
    QTest::newRow("a gap stays empty") << QStringList{"eEA_One", "", "eEA_Other"}
                                       << QStringList{"One", "", "Other"};
    QTest::newRow("a lone name keeps its last part") << QStringList{"eEThing_Only"}
                                                     << QStringList{"Only"};
    QTest::newRow("no underscore") << QStringList{"Alpha", "Beta"} << QStringList{"Alpha", "Beta"};
}

void InspectorTest::shortEnumNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, shown);
    std::vector<std::string> table;
    for (const QString &name : names) {
        table.push_back(name.toStdString());
    }
    QStringList result;
    // The leading :: reaches the free function; the unqualified name would resolve to this slot,
    // which has the same name.
    for (const QString &name : ::shortEnumNames(table)) {
        result << name;
    }
    QCOMPARE(result, shown);
}

void InspectorTest::filterTabTypeEnter()
{
    WindowUnderTest t;
    InspectorDock *dock = openTypical(t);
    QVERIFY(dock);
    QVERIFY(dock->isVisible());
    // Focus lands on the filter field only after the dock's events run, hence the retrying
    // compare.
    QTRY_COMPARE(QApplication::focusWidget(), dock->filterField());
    const QStringList all = dock->shownNames();
    QVERIFY(all.contains(QStringLiteral("BlendMode")));
    // Rows come in a fixed order: the shader's own values before the rows under its inputs.
    QVERIFY(all.indexOf(QStringLiteral("BlendMode")) < all.indexOf(QStringLiteral("ColorSrcDiffuse/ColorComponent")));

    // The filter matches regardless of case and on part of a name.
    QTest::keyClicks(dock->filterField(), QStringLiteral("specularint"));
    QCOMPARE(dock->shownNames(), QStringList{QStringLiteral("SpecularIntensity")});
    QTest::keyClick(dock->filterField(), Qt::Key_Tab);
    QWidget *editor = dock->editorOf(QStringLiteral("SpecularIntensity"));
    QVERIFY(qobject_cast<QAbstractSpinBox *>(editor));
    // Focus may be on the spin box's inner line edit, so its ancestor counts too.
    QTRY_VERIFY(editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()));

    MaterialDocument *document = t.w().materialDocument();
    // Steps are counted from this baseline, so only the edit made below is measured.
    const int steps = document->undoStack()->count();
    QWidget *typing = QApplication::focusWidget();
    QTest::keyClicks(typing, QStringLiteral("0.75"));
    QTest::keyClick(typing, Qt::Key_Return);
    QCOMPARE(valueAt(document, QStringLiteral("Data/SpecularIntensity")), QStringLiteral("0.75"));
    QCOMPARE(document->undoStack()->count(), steps + 1);
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Change 'SpecularIntensity'"));
    // Leaving the field adds nothing.
    QTest::keyClick(typing, Qt::Key_Tab);
    QCOMPARE(document->undoStack()->count(), steps + 1);

    // Undone in the document: the editor follows.
    document->undoStack()->undo();
    // 0.35 is the value that typical._xmat holds, so undo must restore exactly it, and the editor
    // must follow.
    QCOMPARE(valueAt(document, QStringLiteral("Data/SpecularIntensity")), QStringLiteral("0.35"));
    QCOMPARE(static_cast<QAbstractSpinBox *>(editor)->text(), QStringLiteral("0.35"));
}

void InspectorTest::bookkeepingOnlyWhenAskedFor()
{
    WindowUnderTest t;
    InspectorDock *dock = openTypical(t);
    QVERIFY(dock);
    select(t, {0});
    QStringList names = dock->shownNames();
    // Element 0 is a sampler, whose rows begin with its image and repeat settings.
    QCOMPARE(names.mid(0, 4), (QStringList{"ImageFilePath", "TexRepeatU", "TexRepeatV", "UseMipMaps"}));
    for (const char *hidden : {"Version", "DataSize", "Count", "Reserved1", "ClassName",
                               "ImageFilePath/Type", "Token/Guid"}) {
        QVERIFY2(!names.contains(QLatin1String(hidden)), hidden);
    }
    // A row below an input is named by the input and the field, joined with '/'.
    QVERIFY(names.contains(QStringLiteral("TexCoord/VertexTexCoord")));
    // The input itself, with what feeds it.
    QVERIFY(names.contains(QStringLiteral("TexCoord")));
    dock->showAllBox()->setChecked(true);
    QApplication::processEvents();
    names = dock->shownNames();
    // With everything shown, the token's Guid appears below its input as "TexCoord/Token/Guid".
    for (const char *shown : {"Version", "DataSize", "Count", "Reserved1", "ImageFilePath/Type",
                              "TexCoord/Token/Guid"}) {
        QVERIFY2(names.contains(QLatin1String(shown)), shown);
    }
    // Read-only rows stay read-only.
    auto *size = qobject_cast<QLineEdit *>(dock->editorOf(QStringLiteral("DataSize")));
    QVERIFY(size && size->isReadOnly());
}

void InspectorTest::refusedInput_data()
{
    // An element of -2, like any negative value, skips select(), so the row is one of the shader's
    // own.
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");

    QTest::newRow("letters in a float") << -2 << "SpecularIntensity" << "abc" << "Not a number";
    QTest::newRow("letters in a whole number") << -2 << "RenderPriority" << "abc" << "Not a number";
    // A byte field takes 0 to 255, so 300 is refused with its range as the reason.
    QTest::newRow("beyond a byte") << -2 << "MaskReference" << "300" << "0 to 255";
    QTest::newRow("no colour") << ConstantElement << "Color" << "reddish" << "Not a colour";
    // A colour needs all three parts; two are refused.
    QTest::newRow("a colour short of a part") << ConstantElement << "Color" << "0.5, 1" << "Not a colour";
}

void InspectorTest::refusedInput()
{
    QFETCH(int, element);
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, reason);

    WindowUnderTest t;
    InspectorDock *dock = openTypical(t);
    QVERIFY(dock);
    if (element >= 0) {
        select(t, {element});
    }
    QWidget *editor = dock->editorOf(row);
    QLineEdit *field = typingField(editor);
    QVERIFY(field);
    MaterialDocument *document = t.w().materialDocument();
    const int steps = document->undoStack()->count();
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    // A refusal marks the editor and puts its reason in the tooltip, pushes no undo step and
    // leaves the document unmodified.
    QVERIFY(InputFeedback::isRefused(editor));
    QVERIFY2(editor->toolTip().contains(reason), qPrintable(editor->toolTip()));
    QCOMPARE(document->undoStack()->count(), steps);
    QVERIFY(!document->isModified());
}

void InspectorTest::enumerationByShortName()
{
    WindowUnderTest t;
    InspectorDock *dock = openTypical(t);
    QVERIFY(dock);
    auto *combo = qobject_cast<QComboBox *>(dock->editorOf(QStringLiteral("BlendMode")));
    QVERIFY(combo);
    // The combo shows the short name, while the file and the item's tooltip keep the full one.
    QCOMPARE(combo->currentText(), QStringLiteral("Masked"));
    const int alpha = combo->findText(QStringLiteral("AlphaBlend"));
    QVERIFY(alpha >= 0);
    QCOMPARE(combo->itemData(alpha, Qt::ToolTipRole).toString(),
             QStringLiteral("eEShaderMaterialBlendMode_AlphaBlend"));
    MaterialDocument *document = t.w().materialDocument();
    combo->setFocus();
    // Steps towards the wanted item one key press at a time, Down while below it and Up while
    // above it.
    while (combo->currentIndex() != alpha) {
        QTest::keyClick(combo, combo->currentIndex() < alpha ? Qt::Key_Down : Qt::Key_Up);
    }
    QCOMPARE(valueAt(document, QStringLiteral("Data/BlendMode")),
             QStringLiteral("eEShaderMaterialBlendMode_AlphaBlend"));
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Change 'BlendMode'"));

    // A check box for a boolean.
    auto *check = qobject_cast<QCheckBox *>(dock->editorOf(QStringLiteral("DisableCulling")));
    QVERIFY(check);
    QVERIFY(!check->isChecked());
    // The click lands near the left edge, where the check box's indicator is drawn.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    // The boolean is stored and read back as "true".
    QCOMPARE(valueAt(document, QStringLiteral("Data/DisableCulling")), QStringLiteral("true"));
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Change 'DisableCulling'"));
}

void InspectorTest::colourTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("green");
    QTest::addColumn<QString>("blue");

    // #FF8000 is read as bytes over 255: FF gives 1, 80 (128) gives 128/255 = 0.5019608, and 00
    // gives 0.
    QTest::newRow("#RRGGBB") << "#FF8000" << "1" << "0.5019608" << "0";
    // Typed components are kept as they are, even above 1.
    QTest::newRow("red, green, blue") << "0.25, 0.5, 1.5" << "0.25" << "0.5" << "1.5";
}

void InspectorTest::colourTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, red);
    QFETCH(QString, green);
    QFETCH(QString, blue);

    WindowUnderTest t;
    InspectorDock *dock = openTypical(t);
    QVERIFY(dock);
    select(t, {ConstantElement});
    auto *field = qobject_cast<QLineEdit *>(dock->editorOf(QStringLiteral("Color")));
    QVERIFY(field);
    // The colour is shown as its three components, separated by commas.
    QCOMPARE(field->text(), QStringLiteral("0.82, 0.78, 0.7"));
    MaterialDocument *document = t.w().materialDocument();
    const int steps = document->undoStack()->count();
    field->setFocus(Qt::TabFocusReason);
    // Selecting the whole text makes the typing replace it rather than add to it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    // ShaderElements[4] is ConstantElement, the element selected above.
    const QString color = QStringLiteral("Data/ShaderElements[4]/Color/");
    QCOMPARE(valueAt(document, color + u'R'), red);
    QCOMPARE(valueAt(document, color + u'G'), green);
    QCOMPARE(valueAt(document, color + u'B'), blue);
    // All three components change in one undo step.
    QCOMPARE(document->undoStack()->count(), steps + 1);
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Change 'Color'"));
    document->undoStack()->undo();
    QCOMPARE(field->text(), QStringLiteral("0.82, 0.78, 0.7"));
}

void InspectorTest::severalElementsInOneStep()
{
    WindowUnderTest t;
    InspectorDock *dock = openTypical(t);
    QVERIFY(dock);
    MaterialDocument *document = t.w().materialDocument();
    // typical._xmat's third sampler clamps, the others wrap.
    QCOMPARE(valueAt(document, QStringLiteral("Data/ShaderElements[2]/TexRepeatU")),
             QStringLiteral("eEColorSrcSampleTexRepeat_Clamp"));
    const int steps = document->undoStack()->count();
    select(t, {0, 1, 2});
    // Only what all three have; the one that differs shows as mixed.
    QVERIFY(!dock->shownNames().contains(QStringLiteral("Color")));
    auto *combo = qobject_cast<QComboBox *>(dock->editorOf(QStringLiteral("TexRepeatU")));
    QVERIFY(combo);
    // The third sampler clamps while the others wrap, so no item is current and the label carries
    // "(mixed)".
    QCOMPARE(combo->currentIndex(), -1);
    bool mixedLabel = false;
    for (const QLabel *label : dock->findChildren<QLabel *>()) {
        mixedLabel = mixedLabel || label->text() == u"TexRepeatU (mixed)";
    }
    QVERIFY(mixedLabel);
    auto *mipMaps = qobject_cast<QCheckBox *>(dock->editorOf(QStringLiteral("UseMipMaps")));
    QVERIFY(mipMaps);
    // The partial state shows that the selected elements differ in this boolean.
    QCOMPARE(mipMaps->checkState(), Qt::PartiallyChecked);

    const int mirror = combo->findText(QStringLiteral("Mirror"));
    QVERIFY(mirror >= 0);
    combo->setCurrentIndex(mirror);
    // setCurrentIndex does not emit activated, which is what the Inspector's edit follows, so the
    // test emits it by hand.
    emit combo->activated(mirror);
    for (int element = 0; element < 3; ++element) {
        QCOMPARE(valueAt(document, QStringLiteral("Data/ShaderElements[%1]/TexRepeatU").arg(element)),
                 QStringLiteral("eEColorSrcSampleTexRepeat_Mirror"));
    }
    QCOMPARE(document->undoStack()->count(), steps + 1);
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Change 'TexRepeatU' of 3 elements"));
    // The new step sits at the old count and holds one child command for each of the three
    // elements.
    QCOMPARE(document->undoStack()->command(steps)->childCount(), 3);
    document->undoStack()->undo();
    QCOMPARE(valueAt(document, QStringLiteral("Data/ShaderElements[0]/TexRepeatU")),
             QStringLiteral("eEColorSrcSampleTexRepeat_Wrap"));
    QCOMPARE(valueAt(document, QStringLiteral("Data/ShaderElements[2]/TexRepeatU")),
             QStringLiteral("eEColorSrcSampleTexRepeat_Clamp"));
    // After undo each element has its own value again, so the combo is back to mixed.
    QCOMPARE(combo->currentIndex(), -1);

    // A text typed into a shared float sets all of them too.
    select(t, {0, 1, 2});
    auto *path = qobject_cast<QLineEdit *>(dock->editorOf(QStringLiteral("ImageFilePath")));
    QVERIFY(path);
    QVERIFY(path->text().isEmpty());
    path->setFocus();
    QTest::keyClicks(path, QStringLiteral("Textures/Same.dds"));
    QTest::keyClick(path, Qt::Key_Return);
    for (int element = 0; element < 3; ++element) {
        QCOMPARE(valueAt(document, QStringLiteral("Data/ShaderElements[%1]/ImageFilePath").arg(element)),
                 QStringLiteral("Textures/Same.dds"));
    }
    QCOMPARE(document->undoStack()->undoText(),
             QStringLiteral("Change 'ImageFilePath' of 3 elements"));

    // Two that agree show their value.
    select(t, {0, 1});
    auto *repeatV = qobject_cast<QComboBox *>(dock->editorOf(QStringLiteral("TexRepeatV")));
    QVERIFY(repeatV);
    QCOMPARE(repeatV->currentText(), QStringLiteral("Wrap"));
}

void InspectorTest::inputsGoToTheirSource()
{
    WindowUnderTest t;
    InspectorDock *dock = openTypical(t);
    QVERIFY(dock);
    // The shader's inputs with what feeds them.
    auto *diffuse = qobject_cast<QPushButton *>(dock->inputButton(QStringLiteral("ColorSrcDiffuse")));
    QVERIFY(diffuse);
    QVERIFY2(diffuse->text().contains(QStringLiteral("eCColorSrcCombiner")), qPrintable(diffuse->text()));
    auto *none = qobject_cast<QPushButton *>(dock->inputButton(QStringLiteral("ColorSrcSelfIllumination")));
    // An input that nothing feeds gets a disabled button.
    QVERIFY(none && !none->isEnabled());

    select(t, {CombinerElement});
    QCOMPARE(dock->shownNames().first(), QStringLiteral("CombinerType"));
    auto *second = qobject_cast<QPushButton *>(dock->inputButton(QStringLiteral("ColorSrc2")));
    QVERIFY(second);
    // Clicking an input's button selects its source; the selection and the rebuilt rows arrive
    // after events run, hence the retrying checks.
    QTest::mouseClick(second, Qt::LeftButton);
    QTRY_COMPARE(t.w().editorContext()->selection().current().element, ConstantElement);
    QTRY_VERIFY(dock->editorOf(QStringLiteral("Color")) != nullptr);
}

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
GLAZEWRIGHT_APP_TEST_MAIN(InspectorTest)
#include "tst_inspector.moc"
