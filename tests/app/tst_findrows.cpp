// SPDX-License-Identifier: GPL-3.0-or-later
// Rows that say what they hold (hints, tooltips), finding rows, expanding and collapsing
// all, copying rows and the width of the Property column, in the main window.
#include "MainWindowTestSupport.h"

#include "MaterialShape.h"
#include "ModelList.h"
#include "PropertyFindBar.h"
#include "PropertyRowTexts.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <functional>
#include <set>

namespace {

// Walks every item that allItems yields and returns the first whose path text equals the given
// path. It returns nullptr when no row has that path, which is why each caller checks the result
// with QVERIFY before using it. If two rows shared a path, the one earlier in allItems order would
// win.
QtBrowserItem *rowAt(QtTreePropertyBrowser *browser, const QString &path)
{
    for (QtBrowserItem *item : allItems(browser)) {
        if (PropertyRowTexts::path(item) == path) {
            return item;
        }
    }
    return nullptr;
}

// Reads HintRole from column 1, the value column, of the row. A row without a hint gives an empty
// QVariant, and toString turns that into an empty string, so "no hint" and "empty hint" compare
// alike.
QString hintOf(QtTreePropertyBrowser *browser, QtBrowserItem *item)
{
    return browser->indexOf(item, 1).data(QtTreePropertyBrowser::HintRole).toString();
}

using ShapeEdit = std::function<bool(MaterialDocument &)>;

// Counts the entries of the shader element list whose entry name is eCColorSrcSampler; each
// comparison adds 0 or 1. It dereferences the pointer that shaderElements returns, so the document
// must have a shader element list.
int samplerCount(MaterialDocument &document)
{
    const ModelList list = *ModelList::shaderElements(document.file());
    int samplers = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        samplers += shape::entryName(list, int(i)) == QLatin1String("eCColorSrcSampler");
    }
    return samplers;
}

// Shared by the hint, tool tip, edit, copy and column tests; its value row is this path plus
// "/Data/Value".
const QString specularPath = QStringLiteral("Data/Properties[13]/Properties[10]");
// The first child of the element list: hints expects its hint to name the class and the texture,
// and expandAndCollapseAll reaches a deep row below it.
const QString samplerPath =
    QStringLiteral("Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]");

} // namespace

// Lets QTest::addColumn and QFETCH carry the std::function through the data table of
// findAndF3FollowShapeEdits.
Q_DECLARE_METATYPE(ShapeEdit)

class FindRowsTest : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once; init runs before each test function and each data row; cleanup runs
    // after each of them.
    void initTestCase();
    void init();
    void cleanup();

    void hints_data();
    void hints();
    void hintFollowsEditAndUndo();
    void toolTips_data();
    void toolTips();

    void findOpensAndGoesToCollapsedHit();
    void findSteps();
    void findWithoutHit();
    void findEscapeKeepsHitAndF3KeepsItsMeaning();
    void findFollowsAnEdit();
    void findAndF3FollowShapeEdits_data();
    void findAndF3FollowShapeEdits();

    void expandAndCollapseAll();

    void copyKey_data();
    void copyKey();
    void copyActions_data();
    void copyActions();
    void rowMenuOffersTheCopies();

    void propertyColumnFitsEveryLabel_data();
    void propertyColumnFitsEveryLabel();
    void germanTexts();

private:
    void openTypical();
    // Fetches the browser afresh on every call instead of keeping a pointer.
    QtTreePropertyBrowser *browser() { return m_window->w().propertyBrowser(); }

    // Both are held by unique_ptr so that init can build a new pair for each test and cleanup can
    // drop them in a chosen order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WindowUnderTest> m_window;
};

void FindRowsTest::initTestCase()
{
    installReportHandlers("", false);
}

void FindRowsTest::init()
{
    // A fresh temporary directory for each test, so the examples that copyExample puts in it never
    // carry over from one test to the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<WindowUnderTest>();
    // The key clicks and focus checks below depend on an active window, so the test stops here if
    // the window cannot be shown active.
    QVERIFY(m_window->showActive());
}

void FindRowsTest::cleanup()
{
    // The language goes back to English before the window is dropped, so germanTexts does not
    // leave later tests reading German texts. The window is dropped before the directory that
    // holds the file it opened.
    Glazewright::setLanguage(QStringLiteral("en"));
    m_window.reset();
    m_dir.reset();
}

void FindRowsTest::openTypical()
{
    // A failing QVERIFY here returns only from this helper, so the calling test carries on and
    // then calls browser() itself.
    m_window->open(copyExample(*m_dir, "typical._xmat"));
    QVERIFY(browser() != nullptr);
}

void FindRowsTest::hints_data()
{
    // An empty hint in a row of this table means that the row must show no hint at all.
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hint");
    const QString typical = QStringLiteral("typical._xmat");
    QTest::newRow("enum property") << typical << "Data/Properties[13]/Properties[0]"
                                   << "BlendMode = eEShaderMaterialBlendMode_Masked";
    QTest::newRow("bool property") << typical << "Data/Properties[13]/Properties[2]"
                                   << "DisableCulling = False";
    QTest::newRow("float property") << typical << specularPath << "SpecularIntensity = 0.34999999";
    QTest::newRow("header object") << typical << "Header"
                                   << "eCMaterialResource2";
    QTest::newRow("data object") << typical << "Data"
                                 << "eCShaderDefault";
    QTest::newRow("sampler element")
        << typical << samplerPath << "eCColorSrcSampler (Textures/Stone_Quarry_Diffuse.dds)";
    // For these list rows the number in brackets matches the count in the hint: Properties[13]
    // gives "13 items" and Alignment[3] gives "3 items".
    QTest::newRow("property list") << typical << "Data/Properties[13]"
                                   << "13 items";
    QTest::newRow("element list") << typical << "Data/ClassData/Inherited/ShaderElements[7]"
                                  << "7 items";
    QTest::newRow("byte list") << typical << "Data/ClassData/ColorSrcDiffuse/Token/Alignment[3]"
                               << "3 items";
    QTest::newRow("group without a class") << typical << "Data/ClassData/ColorSrcDiffuse"
                                           << "";
    QTest::newRow("row with a value") << typical << "Header/Version"
                                      << "";
    QTest::newRow("wrapper of a value") << typical << "Header/ClassName"
                                        << "";
    // These rows leave path and hint empty; hints() ignores both for them and runs the general
    // check over the whole file instead.
    for (const char *example : {"leafs._xmat", "particle._xmat", "sky-dome._xmat"}) {
        QTest::newRow(example) << example << "Data/Properties[0]"
                               << "";
    }
}

void FindRowsTest::hints()
{
    QFETCH(QString, example);
    QFETCH(QString, path);
    QFETCH(QString, hint);
    m_window->open(copyExample(*m_dir, example));
    QVERIFY(browser() != nullptr);
    if (example != QLatin1String("typical._xmat")) {
        // Other examples: every property row tells its name and every list its size.
        int propertyRows = 0;
        for (QtBrowserItem *item : allItems(browser())) {
            const QString label = item->property()->propertyName();
            const QString shown = hintOf(browser(), item);
            // A property row is a "Properties[...]" row whose parent is also one, that is, an
            // entry inside a property list rather than the list itself. Its expected name is the
            // value text of its first child's first child, and the hint must start with that name.
            if (label.startsWith(QLatin1String("Properties[")) &&
                item->parent()->property()->propertyName().startsWith(
                    QLatin1String("Properties["))) {
                ++propertyRows;
                const QString name =
                    item->children().first()->children().first()->property()->valueText();
                QVERIFY2(shown.startsWith(name),
                         qPrintable(PropertyRowTexts::path(item) + ": " + shown));
            }
            // Any row that holds a value has no hint.
            if (item->property()->hasValue()) {
                QVERIFY2(shown.isEmpty(), qPrintable(PropertyRowTexts::path(item)));
            }
        }
        // Keeps the loop from passing without having checked a single property row.
        QVERIFY(propertyRows > 0);
        return;
    }
    QtBrowserItem *item = rowAt(browser(), path);
    QVERIFY(item);
    QCOMPARE(hintOf(browser(), item), hint);
    // The hint is painted beside the value, never taken for it.
    if (!item->property()->hasValue()) {
        // For a row without a value, column 1 shows nothing through DisplayRole; the hint lives
        // only in HintRole.
        QCOMPARE(browser()->indexOf(item, 1).data(Qt::DisplayRole).toString(), QString());
    }
}

void FindRowsTest::hintFollowsEditAndUndo()
{
    openTypical();
    QtBrowserItem *property = rowAt(browser(), specularPath);
    QtBrowserItem *value = rowAt(browser(), specularPath + "/Data/Value");
    QVERIFY(property && value);
    // Made before the typing starts, so that it records every dataChanged signal the edit causes.
    QSignalSpy changed(browser()->treeView()->model(), &QAbstractItemModel::dataChanged);
    QVERIFY(typeIntoRow(browser(), value, QStringLiteral("0.5")));
    // The new value is shown with eight decimals, 0.5 as 0.50000000, in the same form as the
    // opened 0.34999999.
    QCOMPARE(hintOf(browser(), property), QStringLiteral("SpecularIntensity = 0.50000000"));
    // The hint's cell is told to repaint, not only the edited one.
    const QModelIndex hintCell = browser()->indexOf(property, 1);
    // Looks for a recorded dataChanged whose first argument, the top-left index, is the hint cell.
    // A range that covers the cell without starting at it would not count.
    const auto announced = [&] {
        return std::any_of(changed.cbegin(), changed.cend(), [&](const QList<QVariant> &args) {
            return args.at(0).toModelIndex() == hintCell;
        });
    };
    QVERIFY(announced());
    // Emptied so that the undo's signals are judged on their own. The redo below checks only the
    // text, not the signal.
    changed.clear();
    m_window->w().undoAction()->trigger();
    QCOMPARE(hintOf(browser(), property), QStringLiteral("SpecularIntensity = 0.34999999"));
    QVERIFY(announced());
    m_window->w().redoAction()->trigger();
    QCOMPARE(hintOf(browser(), property), QStringLiteral("SpecularIntensity = 0.50000000"));
}

void FindRowsTest::toolTips_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("toolTip");
    const QString properties = QStringLiteral("Data/Properties[13]/");
    // A label's tool tip is just the row's path, and so is that of the read-only value. Value rows
    // add a second line after "\n" that gives the type's width and range or the enum's name.
    QTest::newRow("label") << properties + "Properties[0]" << 0 << properties + "Properties[0]";
    QTest::newRow("read-only value") << "Header/Version" << 1 << "Header/Version";
    QTest::newRow("byte") << properties + "Properties[1]/Data/Value" << 1
                          << properties + "Properties[1]/Data/Value\n8-bit unsigned, 0 to 255";
    QTest::newRow("enum") << properties + "Properties[0]/Data/Value" << 1
                          << properties + "Properties[0]/Data/Value\neEShaderMaterialBlendMode";
    QTest::newRow("int")
        << properties + "Properties[11]/Data/Value" << 1
        << properties + "Properties[11]/Data/Value\n32-bit signed, -2147483648 to 2147483647";
    QTest::newRow("float") << properties + "Properties[10]/Data/Value" << 1
                           << properties + "Properties[10]/Data/Value\n32-bit floating point";
}

void FindRowsTest::toolTips()
{
    QFETCH(QString, path);
    QFETCH(int, column);
    QFETCH(QString, toolTip);
    openTypical();
    QtBrowserItem *item = rowAt(browser(), path);
    QVERIFY(item);
    QCOMPARE(browser()->indexOf(item, column).data(Qt::ToolTipRole).toString(), toolTip);
}

void FindRowsTest::findOpensAndGoesToCollapsedHit()
{
    openTypical();
    QtTreePropertyBrowser *tree = browser();
    // Every row is collapsed first, so the hit lies inside collapsed rows and the test proves that
    // finding it opens its parents.
    tree->collapseAll();
    PropertyFindBar *bar = m_window->w().findBar();
    QVERIFY(!bar->isVisible());
    // The focus sits on the tree, so Ctrl+F reaches the window's shortcut and not a line edit.
    tree->treeView()->setFocus();
    QTest::keyClick(&m_window->w(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    // QTRY_COMPARE waits because the focus may move only once events have been processed.
    QTRY_COMPARE(QApplication::focusWidget(), bar->lineEdit());
    // The bar sits above the tree.
    QVERIFY(bar->mapTo(&m_window->w(), QPoint()).y() < tree->mapTo(&m_window->w(), QPoint()).y());

    QTest::keyClicks(bar->lineEdit(), QStringLiteral("stone_quarry_normal"));
    // Three rows hold this text. The first hit made current is the element row itself, and the two
    // Return presses below walk on to the second and the third hit.
    QCOMPARE(bar->statusText(), QStringLiteral("1 of 3"));
    QtBrowserItem *hit = tree->currentItem();
    QVERIFY(hit);
    QCOMPARE(PropertyRowTexts::path(hit),
             QStringLiteral("Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[1]"));
    // Every ancestor of the hit, up to the top level, must be expanded.
    for (QtBrowserItem *above = hit->parent(); above != nullptr; above = above->parent()) {
        QVERIFY2(tree->isExpanded(above), qPrintable(PropertyRowTexts::path(above)));
    }
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    QCOMPARE(PropertyRowTexts::path(tree->currentItem()),
             QStringLiteral("Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[1]/"
                            "Properties[4]/Properties[0]"));
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    QCOMPARE(PropertyRowTexts::path(tree->currentItem()),
             QStringLiteral("Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[1]/"
                            "Properties[4]/Properties[0]/Data/Value"));
    QCOMPARE(bar->statusText(), QStringLiteral("3 of 3"));
}

void FindRowsTest::findSteps()
{
    openTypical();
    PropertyFindBar *bar = m_window->w().findBar();
    // Triggers the action directly instead of pressing Ctrl+F; it has to open the bar in the same
    // way.
    m_window->w().findChild<QAction *>("actionFind")->trigger();
    // Two rows per texture: the name row and the property's hint.
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("IMAGEFILEPATH"));
    // The count is not fixed here, only that it is at least 4 and even. The status reads "<index>
    // of <count>".
    const qsizetype count = bar->hitCount();
    QVERIFY(count >= 4 && count % 2 == 0);
    const QString of = QStringLiteral(" of ") + QString::number(count);
    QCOMPARE(bar->statusText(), "1" + of);
    QtBrowserItem *first = browser()->currentItem();
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    QCOMPARE(bar->statusText(), "2" + of);
    // Shift+Return steps back, and at the ends the stepping wraps around: with 4 hits the status
    // goes 1, 2, 1, 4 and then 1 again.
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(bar->statusText(), "1" + of);
    QCOMPARE(browser()->currentItem(), first);
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(bar->statusText(), QString::number(count) + of);
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    QCOMPARE(bar->statusText(), "1" + of);
    QCOMPARE(browser()->currentItem(), first);
    // The arrows do what the keys do.
    bar->findChild<QToolButton *>("findNext")->click();
    QCOMPARE(bar->statusText(), "2" + of);
    // Two steps back from hit 2 wrap past hit 1 to the last hit.
    bar->findChild<QToolButton *>("findPrevious")->click();
    bar->findChild<QToolButton *>("findPrevious")->click();
    QCOMPARE(bar->statusText(), QString::number(count) + of);
    // Matches in values ("Stone" in paths and the description) and hints count too.
    bar->lineEdit()->clear();
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("eCShaderDefault"));
    QCOMPARE(bar->hitCount(), 2); // the ClassName value and the Data row's hint
}

void FindRowsTest::findWithoutHit()
{
    openTypical();
    PropertyFindBar *bar = m_window->w().findBar();
    QTest::keyClick(&m_window->w(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("no such text anywhere"));
    // Taken after the typing, so that Return and Shift+Return with no hits are shown to leave the
    // current row where it is.
    QtBrowserItem *before = browser()->currentItem();
    QCOMPARE(bar->statusText(), QStringLiteral("No matches"));
    QCOMPARE(bar->hitCount(), 0);
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(bar->statusText(), QStringLiteral("No matches"));
    QCOMPARE(browser()->currentItem(), before);
    bar->lineEdit()->clear();
    // An empty field gives an empty status, unlike "No matches".
    QCOMPARE(bar->statusText(), QString());
}

void FindRowsTest::findEscapeKeepsHitAndF3KeepsItsMeaning()
{
    openTypical();
    PropertyFindBar *bar = m_window->w().findBar();
    QTest::keyClick(&m_window->w(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("SpecularIntensity"));
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    QtBrowserItem *hit = browser()->currentItem();
    QVERIFY(hit);
    // Escape hides the bar but keeps the last hit as the current row, and it gives the focus back
    // to the tree view.
    QTest::keyClick(bar->lineEdit(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QCOMPARE(browser()->currentItem(), hit);
    QTRY_COMPARE(QApplication::focusWidget(), browser()->treeView());
    // Ctrl+F again: the text is there, selected, and the hits count again.
    QTest::keyClick(&m_window->w(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(bar->lineEdit()->selectedText(), QStringLiteral("SpecularIntensity"));
    QCOMPARE(bar->hitCount(), 2);
    // F3 still steps through the texture paths, with the bar open.
    QTest::keyClick(bar->lineEdit(), Qt::Key_F3);
    QCOMPARE(browser()->currentItem()->property()->valueText(),
             QStringLiteral("Textures/Stone_Quarry_Diffuse.dds"));
}

void FindRowsTest::findFollowsAnEdit()
{
    openTypical();
    PropertyFindBar *bar = m_window->w().findBar();
    QTest::keyClick(&m_window->w(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("quarry stone"));
    QCOMPARE(bar->hitCount(), 2); // the value and its property's hint
    // dataRowOf finds the Description row, whose value holds both words searched for.
    QtBrowserItem *description = dataRowOf(m_window->w(), "Description");
    QVERIFY(description);
    QVERIFY(typeIntoRow(browser(), description, QStringLiteral("Smooth marble")));
    // Typing into the row moved the focus to its editor, so the line edit takes the focus back
    // before Return.
    bar->lineEdit()->setFocus();
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    // Return searches the edited document again, and the new text no longer matches.
    QCOMPARE(bar->statusText(), QStringLiteral("No matches"));
    m_window->w().undoAction()->trigger();
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    // After the undo the old text is back, and the next Return finds both hits again.
    QCOMPARE(bar->hitCount(), 2);
}

void FindRowsTest::findAndF3FollowShapeEdits_data()
{
    QTest::addColumn<ShapeEdit>("edit");
    // With lazy rows (as a big file opens), the rows are made as F3 and the find want them.
    QTest::addColumn<bool>("lazy");
    // Reads the element list afresh on each call, because an edit changes the document. Each edit
    // lambda captures it by value.
    const auto elements = [](MaterialDocument &document) {
        return *ModelList::shaderElements(document.file());
    };
    // Element 0 of the typical material is a sampler with a texture path.
    const std::pair<const char *, ShapeEdit> edits[] = {
        {"delete the sampler",
         [=](MaterialDocument &d) { return shape::deleteElements(d, elements(d), {0}, nullptr); }},
        {"duplicate the sampler",
         [=](MaterialDocument &d) {
             return shape::duplicateElements(d, elements(d), {0}, nullptr);
         }},
        {"paste the sampler",
         [=](MaterialDocument &d) {
             // Copies element 0 and pastes the copy into the list, adding one more sampler.
             return shape::pasteElements(d, elements(d), shape::copyElements(elements(d), {0}),
                                         nullptr);
         }},
        {"move the sampler down",
         [=](MaterialDocument &d) { return shape::moveEntry(d, elements(d), 0, 1, nullptr); }},
    };
    // Eight rows: each of the four edits with and without lazy rows, tagged for example "delete
    // the sampler, lazy rows".
    for (const bool lazy : {false, true}) {
        for (const auto &[name, edit] : edits) {
            QTest::addRow("%s%s", name, lazy ? ", lazy rows" : "") << edit << lazy;
        }
    }
}

void FindRowsTest::findAndF3FollowShapeEdits()
{
    // The hits of the find bar and the rows F3 steps through were collected before the
    // edit; rows of removed elements must not be visited, rows of new ones must.
    QFETCH(ShapeEdit, edit);
    QFETCH(bool, lazy);
    if (lazy) {
        // Set before openTypical, so that the setting is in place when the file opens.
        m_window->w().setLazyRowsFrom(0);
    }
    openTypical();
    MaterialDocument &document = *m_window->w().materialDocument();
    PropertyFindBar *bar = m_window->w().findBar();
    // Triggers actionSkip 40 times and counts the distinct properties it lands on. Stepping wraps
    // and revisits rows, and the set counts each of them once, so the result is the number of rows
    // reached within 40 steps.
    const auto pathRowsVisitedByF3 = [&] {
        std::set<QtProperty *> visited;
        for (int i = 0; i < 40; ++i) {
            m_window->w().findChild<QAction *>("actionSkip")->trigger();
            if (QtBrowserItem *current = browser()->currentItem()) {
                visited.insert(current->property());
            }
        }
        return int(visited.size());
    };
    // F3 first: with lazy rows it makes just the paths' rows, the find all rows after.
    const int samplersBefore = samplerCount(document);
    const int pathsBefore = pathRowsVisitedByF3();
    // At least one path row is reached for every sampler.
    QVERIFY(pathsBefore >= samplersBefore);
    m_window->w().findChild<QAction *>("actionFind")->trigger();
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("eCColorSrcSampler"));
    // Integer division: for example, 6 hits over 3 samplers gives 2 per sampler. The comparisons
    // below multiply this back, so they hold only if every sampler has the same number of hits.
    const qsizetype hitsPerSampler = bar->hitCount() / samplersBefore;
    QVERIFY(hitsPerSampler > 0);
    // The edit with every element collapsed, so that the tree has no items for most rows.
    m_window->w().findChild<QAction *>("actionCollapseAll")->trigger();
    // The edit goes straight to the document, not through the tree or the bar.
    QVERIFY(edit(document));
    const int samplersAfter = samplerCount(document);
    bar->lineEdit()->setFocus();
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    // For example, with 2 hits per sampler and a delete that leaves 2 of 3 samplers, 4 hits are
    // expected; a duplicate or a paste adds one sampler's hits.
    QCOMPARE(bar->hitCount(), hitsPerSampler * samplersAfter);
    QVERIFY(browser()->currentItem() != nullptr);
    // Path rows change by as many as the samplers do: +1 for a duplicate or a paste, -1 for a
    // delete, 0 for a move.
    QCOMPARE(pathRowsVisitedByF3(), pathsBefore + samplersAfter - samplersBefore);
    // Undo brings both counts back to their values before the edit.
    m_window->w().undoAction()->trigger();
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    QCOMPARE(bar->hitCount(), hitsPerSampler * samplersBefore);
    QCOMPARE(pathRowsVisitedByF3(), pathsBefore);
}

void FindRowsTest::expandAndCollapseAll()
{
    openTypical();
    QtTreePropertyBrowser *tree = browser();
    // A row several levels below the first sampler element, so expanding all has to open a long
    // chain of ancestors.
    QtBrowserItem *deep = rowAt(tree, samplerPath + "/ClassData/Inherited/Inherited/Token");
    QVERIFY(deep);
    tree->treeView()->setFocus();
    // Ctrl+Shift+E must expand the row and every ancestor up to the top level.
    QTest::keyClick(&m_window->w(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    for (QtBrowserItem *row = deep; row != nullptr; row = row->parent()) {
        QVERIFY(tree->isExpanded(row));
    }
    // Ctrl+Shift+C must leave no item expanded anywhere in the tree.
    QTest::keyClick(&m_window->w(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    for (QtBrowserItem *item : allItems(tree)) {
        QVERIFY2(!tree->isExpanded(item), qPrintable(PropertyRowTexts::path(item)));
    }
    // The actions must do what the keys do.
    m_window->w().findChild<QAction *>("actionExpandAll")->trigger();
    QVERIFY(tree->isExpanded(deep));
    m_window->w().findChild<QAction *>("actionCollapseAll")->trigger();
    QVERIFY(!tree->isExpanded(rowAt(tree, "Data")));
}

void FindRowsTest::copyKey_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("copied");
    // Ctrl+C copies the value text for a value row, the hint for a row with a hint, and otherwise
    // the label: ColorSrcDiffuse has no hint, as the hints table expects.
    QTest::newRow("value") << specularPath + "/Data/Value"
                           << "0.34999999";
    QTest::newRow("read-only value") << "Header/ClassName/Value"
                                     << "eCMaterialResource2";
    QTest::newRow("hint") << specularPath << "SpecularIntensity = 0.34999999";
    QTest::newRow("label") << "Data/ClassData/ColorSrcDiffuse"
                           << "ColorSrcDiffuse";
}

void FindRowsTest::copyKey()
{
    QFETCH(QString, path);
    QFETCH(QString, copied);
    openTypical();
    QtBrowserItem *item = rowAt(browser(), path);
    QVERIFY(item);
    browser()->setCurrentItem(item);
    // Something else is put on the clipboard first, so a copy that does nothing fails the compare
    // instead of passing on old text.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    browser()->treeView()->setFocus();
    QTest::keyClick(browser()->treeView(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

void FindRowsTest::copyActions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("copied");
    const QString value = QStringLiteral("Data/Properties[13]/Properties[0]/Data/Value");
    QTest::newRow("value") << value << "actionCopyValue"
                           << "eEShaderMaterialBlendMode_Masked";
    // The label of a value row is its own name, "Value", not the property's name.
    QTest::newRow("label") << value << "actionCopyLabel"
                           << "Value";
    QTest::newRow("path") << value << "actionCopyPath" << value;
    // Data has no value, so Copy Value copies its hint, the class name.
    QTest::newRow("hint as value") << "Data"
                                   << "actionCopyValue"
                                   << "eCShaderDefault";
    QTest::newRow("top-level path") << "Header"
                                    << "actionCopyPath"
                                    << "Header";
}

void FindRowsTest::copyActions()
{
    QFETCH(QString, path);
    QFETCH(QString, action);
    QFETCH(QString, copied);
    openTypical();
    QtBrowserItem *item = rowAt(browser(), path);
    QVERIFY(item);
    browser()->setCurrentItem(item);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QAction *copy = m_window->w().findChild<QAction *>(action);
    QVERIFY(copy);
    // Each copy action must also appear in menuEdit.
    QVERIFY(m_window->ui().menuEdit->actions().contains(copy));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

void FindRowsTest::rowMenuOffersTheCopies()
{
    openTypical();
    QtTreePropertyBrowser *tree = browser();
    QtBrowserItem *header = rowAt(tree, "Header");
    QTreeView *view = tree->treeView();
    const QPoint at = view->visualRect(tree->indexOf(header, 0)).center();
    QStringList offered;
    // The menu is read and closed from a zero timer, which runs only once events are processed,
    // that is, while the popup opened by the signal is showing. If no popup is active, offered
    // stays empty and the compare below fails.
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu != nullptr) {
            for (QAction *action : menu->actions()) {
                offered.append(action->objectName());
            }
            menu->close();
        }
    });
    emit view->customContextMenuRequested(at);
    // The order matters: the value, then the label, then the path.
    QCOMPARE(offered, QStringList({"actionCopyValue", "actionCopyLabel", "actionCopyPath"}));
    // Asking for the row's menu also makes that row the current one.
    QCOMPARE(tree->currentItem(), header);
}

void FindRowsTest::propertyColumnFitsEveryLabel_data()
{
    // With lazy rows (as a big file opens), the column widens as rows are made and opened.
    QTest::addColumn<bool>("lazy");
    QTest::newRow("rows made at once") << false;
    QTest::newRow("lazy rows") << true;
}

void FindRowsTest::propertyColumnFitsEveryLabel()
{
    QFETCH(bool, lazy);
    if (lazy) {
        m_window->w().setLazyRowsFrom(0);
    }
    openTypical();
    QtTreePropertyBrowser *tree = browser();
    QTreeView *view = tree->treeView();
    QHeaderView *header = view->header();
    // The width fitted when the file opens, before any row is expanded.
    const int fitted = header->sectionSize(0);
    m_window->w().findChild<QAction *>("actionExpandAll")->trigger();
    const int width = header->sectionSize(0);
    // Without lazy rows, expanding everything must not change the width. With lazy rows, the
    // column may widen as rows are made, so only the fit checked below counts.
    if (!lazy) {
        QCOMPARE(width, fitted);
    }
    const QFontMetrics metrics = view->fontMetrics();
    for (QtBrowserItem *item : allItems(tree)) {
        const QRect cell = view->visualRect(tree->indexOf(item, 0));
        // The label's text width plus the cell's left edge, which grows with the indentation, plus
        // an 8 px margin. For example, a 100 px label at x = 40 needs 148 px.
        const int needed =
            metrics.horizontalAdvance(item->property()->propertyName()) + cell.left() + 8;
        QVERIFY2(needed <= width, qPrintable(PropertyRowTexts::path(item)));
    }
    // The user can widen it, and an editor opening keeps it where it is.
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    // The column is widened by 40 px by hand; opening an editor afterwards must keep that width.
    header->resizeSection(0, width + 40);
    QtBrowserItem *value = rowAt(tree, specularPath + "/Data/Value");
    tree->editItem(value);
    // The focus leaving the view shows that an editor really opened.
    QVERIFY(QApplication::focusWidget() != view);
    QCOMPARE(header->sectionSize(0), width + 40);
}

void FindRowsTest::germanTexts()
{
    openTypical();
    // Switches the texts to German; cleanup switches them back to English.
    m_window->ui().actionGerman->trigger();
    MainWindow &window = m_window->w();
    QCOMPARE(window.findChild<QAction *>("actionFind")->text(), QStringLiteral("Suchen..."));
    QCOMPARE(window.findChild<QAction *>("actionExpandAll")->text(),
             QStringLiteral("Alle aufklappen"));
    QCOMPARE(window.findChild<QAction *>("actionCollapseAll")->text(),
             QStringLiteral("Alle zuklappen"));
    QCOMPARE(window.findChild<QAction *>("actionCopyValue")->text(),
             QStringLiteral("Wert kopieren"));
    QCOMPARE(window.findChild<QAction *>("actionCopyLabel")->text(),
             QStringLiteral("Bezeichnung kopieren"));
    QCOMPARE(window.findChild<QAction *>("actionCopyPath")->text(),
             QStringLiteral("Pfad kopieren"));
    // The count text has a plural, "13 Einträge", and a singular, "1 Eintrag", checked on
    // Header/Properties[1].
    QCOMPARE(hintOf(browser(), rowAt(browser(), "Data/Properties[13]")),
             QStringLiteral("13 Einträge"));
    QCOMPARE(hintOf(browser(), rowAt(browser(), "Header/Properties[1]")),
             QStringLiteral("1 Eintrag"));
    // section('\n', 1) keeps the second line of the tool tip, the type's description, and drops
    // the path.
    QCOMPARE(browser()
                 ->indexOf(rowAt(browser(), "Data/Properties[13]/Properties[1]/Data/Value"), 1)
                 .data(Qt::ToolTipRole)
                 .toString()
                 .section(QLatin1Char('\n'), 1),
             QStringLiteral("8 Bit ohne Vorzeichen, 0 bis 255"));
    PropertyFindBar *bar = window.findBar();
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("SpecularIntensity"));
    QCOMPARE(bar->statusText(), QStringLiteral("1 von 2"));
    // keyClicks appends, so the field now reads "SpecularIntensityxyz", which nothing matches.
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("xyz"));
    QCOMPARE(bar->statusText(), QStringLiteral("Keine Treffer"));
}

// The class is declared with Q_OBJECT in this .cpp file, so the generated moc file has to be
// included here.
GLAZEWRIGHT_APP_TEST_MAIN(FindRowsTest)
#include "tst_findrows.moc"
