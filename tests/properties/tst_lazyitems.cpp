// SPDX-License-Identifier: GPL-3.0-or-later
// A browser makes the items below a row only when something asks for them. These cases
// change, find, select and measure rows whose items were never made, and check that the
// items made afterwards, the view and the find bar agree with the properties.
#include "kitTestSupport.h"

#include "PropertyFindBar.h"
#include "PropertyRowSearch.h"
#include "PropertyRowTexts.h"

#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kittest;

namespace {

// Root > Middle[0..2] > Leaf[0..3]; each leaf an int row valued by its place.
struct Tree
{
    QtGroupPropertyManager groups;
    QtIntPropertyManager ints;
    QtProperty *root = nullptr;
    QList<QtProperty *> middles;
    QList<QList<QtProperty *>> leaves;

    Tree()
    {
        root = groups.addProperty(QStringLiteral("Root"));
        for (int m = 0; m < 3; ++m) {
            QtProperty *middle = groups.addProperty(QStringLiteral("Middle%1").arg(m));
            root->addSubProperty(middle);
            middles.append(middle);
            leaves.append(QList<QtProperty *>());
            for (int l = 0; l < 4; ++l) {
                QtProperty *leaf = ints.addProperty(QStringLiteral("Leaf%1%2").arg(m).arg(l));
                ints.setValue(leaf, 10 * m + l);
                middle->addSubProperty(leaf);
                leaves.last().append(leaf);
            }
        }
    }
};

// The view's rows below `parent` against the properties below it: same order, one item
// each, all the way down (the view asks, so every item gets made).
void compareWithProperties(QtTreePropertyBrowser &browser, const QModelIndex &parent,
                           const QtProperty *property)
{
    const QAbstractItemModel *model = browser.treeView()->model();
    const QList<QtProperty *> children = property->subProperties();
    QCOMPARE(model->hasChildren(parent), !children.isEmpty());
    QCOMPARE(model->rowCount(parent), int(children.size()));
    for (int row = 0; row < children.size(); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        QtBrowserItem *item = browser.itemOf(index);
        QVERIFY(item != nullptr);
        QCOMPARE(item->property(), children.at(row));
        QCOMPARE(model->parent(index), parent);
        QCOMPARE(browser.indexOf(item), index);
        QCOMPARE(browser.items(children.at(row)).size(), 1);
        compareWithProperties(browser, index, children.at(row));
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

// The tree shown in a browser, with the find bar searching it for `text`.
struct Searching
{
    explicit Searching(const QString &text)
    {
        browser.addProperty(tree.root);
        bar.setBrowser(&browser);
        bar.activate();
        QTest::keyClicks(bar.lineEdit(), text);
    }

    Tree tree;
    QtTreePropertyBrowser browser;
    PropertyFindBar bar;
};

} // namespace

class tst_LazyItems : public QObject
{
    Q_OBJECT

private slots:
    void changeBelowUnopenedRows_data();
    void changeBelowUnopenedRows();
    void firstChildOfAClosedLeafShowsItsExpander();
    void itemsOfADeepPropertyMakeThePathToIt();
    void currentItemSetToADeepRow();
    void deletingAManagerWhoseRowsHaveNoItems();
    void propertyColumnCountsRowsNeverOpened();
    void findGoesToARowNeverOpened();
    void findHearsOfRowsAddedBelowUnopenedRows();
    void findHearsOfValuesChangedBelowUnopenedRows();
    void searchTellsApartARowUnderTwoParents();
    void searchFoldsTextsBeyondLatin1_data();
    void searchFoldsTextsBeyondLatin1();
    void findGathersABigTreeInSlices();
    void findSearchesABigTreeInSlices();
};

// Where the change happens: below the top row, or two levels down; and whether the rows
// around it were opened (and so made) before.
void tst_LazyItems::changeBelowUnopenedRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("openedFirst");
    for (const bool opened : {false, true}) {
        const char *state = opened ? "opened" : "never opened";
        for (const char *change :
             {"add first under middle", "add last under middle", "add under root",
              "remove from middle", "delete leaf", "delete middle", "remove middle from root"}) {
            QTest::addRow("%s, %s", change, state) << QString::fromLatin1(change) << opened;
        }
    }
}

void tst_LazyItems::changeBelowUnopenedRows()
{
    QFETCH(QString, change);
    QFETCH(bool, openedFirst);
    Tree tree;
    QtTreePropertyBrowser browser;
    browser.addProperty(tree.root);
    if (openedFirst) {
        browser.expandAll();
    }
    QSignalSpy inserted(browser.treeView()->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(browser.treeView()->model(), &QAbstractItemModel::rowsRemoved);

    QtProperty *middle = tree.middles.at(1);
    QtProperty *fresh = tree.ints.addProperty(QStringLiteral("Fresh"));
    QtProperty *gone = nullptr;
    if (change == "add first under middle") {
        middle->insertSubProperty(fresh, nullptr);
    } else if (change == "add last under middle") {
        middle->addSubProperty(fresh);
    } else if (change == "add under root") {
        tree.root->insertSubProperty(fresh, tree.middles.at(0));
    } else if (change == "remove from middle") {
        gone = tree.leaves.at(1).at(2);
        middle->removeSubProperty(gone);
    } else if (change == "delete leaf") {
        delete tree.leaves.at(1).at(0);
    } else if (change == "delete middle") {
        delete middle;
    } else {
        gone = middle;
        tree.root->removeSubProperty(middle);
    }
    // Everyone watching the rows hears of a change below a row the view may show.
    QCOMPARE(inserted.size() + removed.size(), 1);
    QCOMPARE(inserted.size(), change.startsWith("add") ? 1 : 0);

    browser.expandAll();
    compareWithProperties(browser, browser.indexOf(browser.topLevelItems().first()), tree.root);
    if (gone != nullptr) {
        QVERIFY(browser.items(gone).isEmpty());
    }
}

void tst_LazyItems::firstChildOfAClosedLeafShowsItsExpander()
{
    Tree tree;
    QtTreePropertyBrowser browser;
    showBrowser(browser);
    QtBrowserItem *top = browser.addProperty(tree.root);
    browser.setExpanded(top, true);
    QtProperty *leaf = tree.leaves.at(0).at(0);
    QtBrowserItem *middleItem = top->child(0);
    browser.setExpanded(middleItem, true);
    QtBrowserItem *leafItem = middleItem->child(0);
    const QAbstractItemModel *model = browser.treeView()->model();
    QVERIFY(!model->hasChildren(browser.indexOf(leafItem)));

    // A leaf whose (no) children were never asked for gets one: the view must learn it.
    QtProperty *below = tree.ints.addProperty(QStringLiteral("Below"));
    leaf->addSubProperty(below);
    QVERIFY(model->hasChildren(browser.indexOf(leafItem)));
    browser.setExpanded(leafItem, true);
    QVERIFY(browser.isExpanded(leafItem));
    QCOMPARE(model->rowCount(browser.indexOf(leafItem)), 1);
    QtBrowserItem *belowItem = leafItem->child(0);
    QCOMPARE(belowItem->property(), below);
    QVERIFY(browser.treeView()->visualRect(browser.indexOf(belowItem)).isValid());
}

void tst_LazyItems::itemsOfADeepPropertyMakeThePathToIt()
{
    Tree tree;
    QtTreePropertyBrowser browser;
    browser.addProperty(tree.root);
    QtProperty *leaf = tree.leaves.at(2).at(3);
    const QList<QtBrowserItem *> items = browser.items(leaf);
    QCOMPARE(items.size(), 1);
    QtBrowserItem *item = items.first();
    QCOMPARE(item->property(), leaf);
    QCOMPARE(item->parent()->property(), tree.middles.at(2));
    QCOMPARE(item->parent()->parent(), browser.topLevelItems().first());
    QCOMPARE(item->browser(), &browser);
    QCOMPARE(PropertyRowTexts::path(item), QStringLiteral("Root/Middle2/Leaf23"));
    QCOMPARE(browser.indexOf(item).row(), 3);
    // Asking again finds the same items, made once.
    QCOMPARE(browser.items(leaf), items);
    QCOMPARE(browser.items(tree.middles.at(2)), QList<QtBrowserItem *>{item->parent()});
    QCOMPARE(item->parent()->childCount(), 4);
    // A property of no shown row has none, and asking makes none.
    QtProperty *loose = tree.ints.addProperty(QStringLiteral("Loose"));
    QVERIFY(browser.items(loose).isEmpty());
    QtTreePropertyBrowser other;
    QVERIFY(other.items(leaf).isEmpty());
}

void tst_LazyItems::currentItemSetToADeepRow()
{
    Tree tree;
    QtTreePropertyBrowser browser;
    showBrowser(browser);
    browser.addProperty(tree.root);
    QSignalSpy changed(&browser, &QtAbstractPropertyBrowser::currentItemChanged);
    QtBrowserItem *deep = browser.items(tree.leaves.at(1).at(3)).first();
    browser.setCurrentItem(deep);
    QCOMPARE(browser.currentItem(), deep);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<QtBrowserItem *>(), deep);
    QTreeView *view = browser.treeView();
    QCOMPARE(browser.itemOf(view->currentIndex()), deep);
    // Brought into view: every row above it opened.
    for (QtBrowserItem *above = deep->parent(); above != nullptr; above = above->parent()) {
        QVERIFY(browser.isExpanded(above));
    }
    QVERIFY(view->viewport()->rect().intersects(view->visualRect(browser.indexOf(deep))));
    // Its value shows and its row goes when the property does.
    QCOMPARE(browser.indexOf(deep, 1).data().toString(), QStringLiteral("13"));
    delete tree.leaves.at(1).at(3);
    QVERIFY(changed.size() >= 2);
    QCOMPARE(browser.currentItem(), browser.itemOf(view->currentIndex()));
    QVERIFY(browser.currentItem() != nullptr);
    QVERIFY(PropertyRowTexts::path(browser.currentItem()) != QStringLiteral("Root/Middle1/Leaf13"));
}

void tst_LazyItems::deletingAManagerWhoseRowsHaveNoItems()
{
    auto tree = std::make_unique<Tree>();
    QtTreePropertyBrowser browser;
    showBrowser(browser);
    QtBrowserItem *top = browser.addProperty(tree->root);
    browser.setExpanded(top, true);
    // One middle row opened, the others never.
    browser.setExpanded(top->child(1), true);
    // The leaves' manager goes: none of the rows it had may stay, made or not.
    QtIntPropertyManager *ints = &tree->ints;
    delete ints->properties().values().first();
    ints->clear();
    for (const QtProperty *middle : tree->middles) {
        QVERIFY(middle->subProperties().isEmpty());
    }
    browser.expandAll();
    compareWithProperties(browser, browser.indexOf(top), tree->root);
    QCOMPARE(browser.treeView()->model()->rowCount(browser.indexOf(top)), 3);
    // And the whole tree with its groups.
    tree.reset();
    QVERIFY(browser.topLevelItems().isEmpty());
    QCOMPARE(browser.treeView()->model()->rowCount(), 0);
}

void tst_LazyItems::propertyColumnCountsRowsNeverOpened()
{
    // The widest label sits deepest, in rows nobody opened.
    Tree tree;
    QtProperty *deepest = tree.leaves.at(2).at(1);
    QtProperty *longLabel =
        tree.ints.addProperty(QStringLiteral("A label much longer than any other in the tree"));
    deepest->addSubProperty(longLabel);

    QtTreePropertyBrowser closed;
    closed.addProperty(tree.root);
    QtTreePropertyBrowser opened;
    opened.addProperty(tree.root);
    opened.expandAll();
    const int width = closed.propertyColumnWidth();
    QCOMPARE(width, opened.propertyColumnWidth());

    deepest->removeSubProperty(longLabel);
    QVERIFY(closed.propertyColumnWidth() < width);
}

void tst_LazyItems::findGoesToARowNeverOpened()
{
    Tree tree;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new PropertyFindBar(&window);
    auto *browser = new QtTreePropertyBrowser(&window);
    layout->addWidget(bar);
    layout->addWidget(browser);
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    browser->addProperty(tree.root);
    bar->setBrowser(browser);
    bar->activate();

    QTest::keyClicks(bar->lineEdit(), QStringLiteral("leaf21"));
    QCOMPARE(bar->statusText(), QStringLiteral("1 of 1"));
    QtBrowserItem *hit = browser->currentItem();
    QVERIFY(hit != nullptr);
    QCOMPARE(hit->property(), tree.leaves.at(2).at(1));
    QCOMPARE(PropertyRowTexts::path(hit), QStringLiteral("Root/Middle2/Leaf21"));
    for (QtBrowserItem *above = hit->parent(); above != nullptr; above = above->parent()) {
        QVERIFY(browser->isExpanded(above));
    }
    QCOMPARE(browser->itemOf(browser->treeView()->currentIndex()), hit);

    // Stepping through hits in rows made and rows not: values 3, 13 and 23.
    bar->lineEdit()->clear();
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("3"));
    QCOMPARE(bar->hitCount(), 3);
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        visited.append(browser->currentItem()->property()->propertyName());
        QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    }
    visited.sort();
    QCOMPARE(visited, (QStringList{"Leaf03", "Leaf13", "Leaf23"}));
}

void tst_LazyItems::findHearsOfRowsAddedBelowUnopenedRows()
{
    Searching search(QStringLiteral("needle"));
    Tree &tree = search.tree;
    QtTreePropertyBrowser &browser = search.browser;
    PropertyFindBar &bar = search.bar;
    QCOMPARE(bar.hitCount(), 0);

    // Added below a row nobody opened: the search must gather it.
    QtProperty *needle = tree.ints.addProperty(QStringLiteral("Needle"));
    tree.leaves.at(0).at(2)->addSubProperty(needle);
    bar.findNext();
    QCOMPARE(bar.hitCount(), 1);
    QCOMPARE(browser.currentItem()->property(), needle);

    // And gone again, from below a row that is now open.
    tree.leaves.at(0).at(2)->removeSubProperty(needle);
    bar.findNext();
    QCOMPARE(bar.hitCount(), 0);
}

void tst_LazyItems::findHearsOfValuesChangedBelowUnopenedRows()
{
    Searching search(QStringLiteral("4242"));
    Tree &tree = search.tree;
    QtTreePropertyBrowser &browser = search.browser;
    PropertyFindBar &bar = search.bar;
    QCOMPARE(bar.hitCount(), 0);

    // A value changed in a row nobody opened has no row in the view to tell of it.
    tree.ints.setValue(tree.leaves.at(1).at(2), 4242);
    bar.findNext();
    QCOMPARE(bar.hitCount(), 1);
    QCOMPARE(browser.currentItem()->property(), tree.leaves.at(1).at(2));

    // Its old value is no longer found.
    tree.ints.setValue(tree.leaves.at(2).at(3), 5151);
    bar.lineEdit()->setText(QStringLiteral("23"));
    QCOMPARE(bar.hitCount(), 1);
    QCOMPARE(browser.currentItem()->property()->propertyName(), QStringLiteral("Leaf23"));
}

void tst_LazyItems::searchTellsApartARowUnderTwoParents()
{
    Tree tree;
    QtProperty *shared = tree.ints.addProperty(QStringLiteral("Shared"));
    tree.middles.at(0)->addSubProperty(shared);
    tree.middles.at(2)->addSubProperty(shared);
    QtTreePropertyBrowser browser;
    browser.addProperty(tree.root);
    PropertyRowSearch search;
    search.setBrowser(&browser);
    QCOMPARE(search.find(QStringLiteral("shared")), 2);
    QtBrowserItem *first = search.itemAt(search.hitPositions().at(0));
    QtBrowserItem *second = search.itemAt(search.hitPositions().at(1));
    QVERIFY(first != nullptr && second != nullptr);
    QCOMPARE(first->property(), shared);
    QCOMPARE(second->property(), shared);
    QCOMPARE(first->parent()->property(), tree.middles.at(0));
    QCOMPARE(second->parent()->property(), tree.middles.at(2));
    QCOMPARE(search.rowPosition(first), search.hitPositions().at(0));
    QCOMPARE(search.rowPosition(second), search.hitPositions().at(1));
    QCOMPARE(browser.items(shared).size(), 2);
    // Out of range and foreign items have no place.
    QCOMPARE(search.itemAt(search.rowCount()), nullptr);
    QtTreePropertyBrowser other;
    QCOMPARE(search.rowPosition(other.addProperty(tree.root)), -1);
}

void tst_LazyItems::searchFoldsTextsBeyondLatin1_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("hits");
    // Rows: 0 Texts, 1 a label in Cyrillic and Japanese, then values: 2 German sharp s,
    // 3 A grave, 4 micro.
    QTest::newRow("Cyrillic, folded") << QStringLiteral("МРАМОР") << QList<int>{1};
    QTest::newRow("Japanese") << QStringLiteral("日本") << QList<int>{1};
    QTest::newRow("ASCII part of a wide row") << QStringLiteral("textures/") << QList<int>{1};
    QTest::newRow("sharp s") << QStringLiteral("STRAßE") << QList<int>{2};
    QTest::newRow("Latin-1 folded") << QStringLiteral("àbc") << QList<int>{3};
    // The micro sign folds to a Greek mu, outside Latin-1.
    QTest::newRow("micro sign") << QStringLiteral("µ-WERT") << QList<int>{4};
    QTest::newRow("label of every Latin-1 row") << QStringLiteral("path") << QList<int>{2, 3, 4};
    QTest::newRow("nowhere") << QStringLiteral("текст") << QList<int>{};
}

void tst_LazyItems::searchFoldsTextsBeyondLatin1()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, hits);
    // Values are Latin-1 (the string rows refuse other characters); labels may be any.
    QtGroupPropertyManager groups;
    QtStringPropertyManager strings;
    QtProperty *root = groups.addProperty(QStringLiteral("Texts"));
    QtProperty *wide = groups.addProperty(QStringLiteral("Textures/Мрамор_日本.dds"));
    root->addSubProperty(wide);
    for (const QString &value :
         {QStringLiteral("Straße"), QStringLiteral("ÀBC"), QStringLiteral("µ-Wert")}) {
        QtProperty *row = strings.addProperty(QStringLiteral("Path"));
        strings.setValue(row, value);
        root->addSubProperty(row);
    }
    QtTreePropertyBrowser browser;
    browser.addProperty(root);
    PropertyRowSearch search;
    search.setBrowser(&browser);
    QCOMPARE(search.find(text), qsizetype(hits.size()));
    QCOMPARE(QList<qsizetype>(search.hitPositions().cbegin(), search.hitPositions().cend()),
             QList<qsizetype>(hits.cbegin(), hits.cend()));
}

void tst_LazyItems::findGathersABigTreeInSlices()
{
    // 100 groups of 20 string rows: 2,101 rows, gathered 512 at a time.
    QtGroupPropertyManager groups;
    QtStringPropertyManager strings;
    QtProperty *root = groups.addProperty(QStringLiteral("Root"));
    QList<QtProperty *> rows;
    for (int g = 0; g < 100; ++g) {
        QtProperty *group = groups.addProperty(QStringLiteral("Group%1").arg(g));
        root->addSubProperty(group);
        for (int r = 0; r < 20; ++r) {
            QtProperty *row = strings.addProperty(QStringLiteral("Row"));
            strings.setValue(row, QStringLiteral("Stone_%1_%2").arg(g).arg(r));
            group->addSubProperty(row);
            rows.append(row);
        }
    }
    QtTreePropertyBrowser browser;
    PropertyFindBar bar;
    browser.addProperty(root);
    bar.setBrowser(&browser);
    bar.setGatherSliceTime(0);
    QSignalSpy gathered(&bar, &PropertyFindBar::gathered);
    bar.activate();
    // Typed while the rows are read: searched once they are.
    QVERIFY(bar.isGathering());
    bar.lineEdit()->setText(QStringLiteral("stone_42_"));
    QCOMPARE(bar.statusText(), QStringLiteral("Searching..."));
    bar.findNext();
    QCOMPARE(bar.hitCount(), 0);
    QVERIFY(gathered.wait());
    QVERIFY(!bar.isGathering());
    QCOMPARE(bar.hitCount(), 20);
    QCOMPARE(bar.statusText(), QStringLiteral("1 of 20"));
    QCOMPARE(browser.currentItem()->property(), rows.at(42 * 20));

    // A changed row is found by its new text, no longer by its old one.
    // (A micro sign folds to a Greek mu, so the row's text is kept apart from the others.)
    strings.setValue(rows.at(42 * 20 + 7), QStringLiteral("µ-Marmor"));
    bar.lineEdit()->setText(QStringLiteral("µ-MARMOR"));
    QCOMPARE(bar.hitCount(), 1);
    QCOMPARE(browser.currentItem()->property(), rows.at(42 * 20 + 7));
    bar.lineEdit()->setText(QStringLiteral("stone_42_7"));
    QCOMPARE(bar.hitCount(), 0);
    bar.lineEdit()->setText(QStringLiteral("stone_42_"));
    QCOMPARE(bar.hitCount(), 19);
}

void tst_LazyItems::findSearchesABigTreeInSlices()
{
    // 2,400 rows of a thousand characters, most of each a match: a search stops many
    // times inside a match, which must be found once all the same.
    QtGroupPropertyManager groups;
    QtStringPropertyManager strings;
    QtProperty *root = groups.addProperty(QStringLiteral("Root"));
    const QString match = QStringLiteral("marmor").repeated(80);
    QList<QtProperty *> rows;
    for (int r = 0; r < 2400; ++r) {
        QtProperty *row = strings.addProperty(QStringLiteral("Row"));
        // Every fifth row holds a match cut in two: no hit.
        const QString cut = r % 5 == 4 ? QStringLiteral(" ") : QString();
        strings.setValue(row, QString(r % 97, QLatin1Char('x')) + match.left(240) + cut +
                                  match.mid(240) + QString(500 - r % 97, QLatin1Char('y')));
        root->addSubProperty(row);
        rows.append(row);
    }
    QtTreePropertyBrowser browser;
    browser.addProperty(root);
    PropertyRowSearch search;
    search.setBrowser(&browser);
    search.prepare();
    search.startFind(match);
    int slices = 1;
    while (!search.findSome(0)) {
        ++slices;
    }
    QVERIFY2(slices > 1, "the tree is too small to be searched in slices");
    const std::vector<qsizetype> sliced = search.hitPositions();
    QCOMPARE(qsizetype(sliced.size()), 2400 - 480);
    QCOMPARE(search.find(match), qsizetype(sliced.size()));
    QVERIFY(search.hitPositions() == sliced);

    // The find bar runs such a search in slices too, then goes to the first hit; Enter
    // typed meanwhile does nothing, and after a change searches again and steps on.
    PropertyFindBar bar;
    bar.setBrowser(&browser);
    bar.setGatherSliceTime(0);
    QSignalSpy gathered(&bar, &PropertyFindBar::gathered);
    bar.activate();
    QVERIFY(gathered.isEmpty() || !bar.isGathering());
    bar.lineEdit()->setText(match.toUpper());
    QVERIFY(bar.isGathering());
    QCOMPARE(bar.statusText(), QStringLiteral("Searching..."));
    bar.findNext();
    QVERIFY(gathered.wait());
    QVERIFY(!bar.isGathering());
    QCOMPARE(bar.hitCount(), 2400 - 480);
    QCOMPARE(bar.statusText(), QStringLiteral("1 of 1920"));
    QCOMPARE(browser.currentItem()->property(), rows.at(0));
    strings.setValue(rows.at(1), QStringLiteral("stone"));
    bar.findNext();
    QVERIFY(bar.isGathering());
    QVERIFY(gathered.wait());
    QCOMPARE(bar.hitCount(), 2400 - 481);
    QCOMPARE(bar.statusText(), QStringLiteral("2 of 1919"));
    QCOMPARE(browser.currentItem()->property(), rows.at(2));
}

QTEST_MAIN(tst_LazyItems)
#include "tst_lazyitems.moc"
