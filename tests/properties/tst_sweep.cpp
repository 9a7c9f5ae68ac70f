// SPDX-License-Identifier: GPL-3.0-or-later
// Expand all and Collapse all over a tree too big for one slice: the rows are gone through
// with the event loop running between slices, and the tree ends as Qt's own expandAll or
// collapseAll would leave it. Each slice is cut at 256 rows here, so the cases do not
// depend on the machine's speed.
#include "kitTestSupport.h"

#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

using namespace kittest;

namespace {

// Top[0..1] > Group[0..groupCount-1] > Pair[0..9] > Leaf[0..1]: 31 rows per group. Expand
// all lays out a subtree of up to 2048 rows in one step: 40 groups make each top row such
// a subtree, 140 make the top rows bigger, so that their groups are laid out one by one.
struct BigTree
{
    QtGroupPropertyManager groups;
    QtIntPropertyManager ints;
    QList<QtProperty *> top;

    explicit BigTree(int groupCount = 40)
    {
        for (int t = 0; t < 2; ++t) {
            QtProperty *topRow = groups.addProperty(QStringLiteral("Top%1").arg(t));
            top.append(topRow);
            for (int g = 0; g < groupCount; ++g) {
                QtProperty *group = groups.addProperty(QStringLiteral("Group%1").arg(g));
                topRow->addSubProperty(group);
                for (int p = 0; p < 10; ++p) {
                    QtProperty *pair = groups.addProperty(QStringLiteral("Pair%1").arg(p));
                    group->addSubProperty(pair);
                    for (int l = 0; l < 2; ++l) {
                        QtProperty *leaf = ints.addProperty(QStringLiteral("Leaf%1").arg(l));
                        ints.setValue(leaf, l);
                        pair->addSubProperty(leaf);
                    }
                }
            }
        }
    }
};

// Rows with children in the view, and how many of them are open.
struct Openness
{
    int parents = 0;
    int open = 0;
};

Openness openness(QTreeView *view, const QModelIndex &parent = QModelIndex())
{
    Openness result;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (!model->hasChildren(child)) {
            continue;
        }
        ++result.parents;
        result.open += view->isExpanded(child) ? 1 : 0;
        const Openness below = openness(view, child);
        result.parents += below.parents;
        result.open += below.open;
    }
    return result;
}

// The rows the view shows from the top, by walking its rows one below the other.
int shownRows(QTreeView *view)
{
    int rows = 0;
    for (QModelIndex index = view->model()->index(0, 0); index.isValid();
         index = view->indexBelow(index)) {
        ++rows;
    }
    return rows;
}

} // namespace

class tst_Sweep : public QObject
{
    Q_OBJECT

private slots:
    void sweepsInSlices_data();
    void sweepsInSlices();
    void escapeStopsAnExpandAll();
    void rowsRemovedDuringASweep();
    void collapseAllClosesRowsBelowClosedOnes();
};

void tst_Sweep::sweepsInSlices_data()
{
    QTest::addColumn<bool>("expand");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("shown");
    QTest::newRow("expand all, small top rows") << true << 40 << 2 + 2 * 40 * (1 + 10 * 3);
    QTest::newRow("expand all, big top rows") << true << 140 << 2 + 2 * 140 * (1 + 10 * 3);
    QTest::newRow("collapse all") << false << 40 << 2;
}

void tst_Sweep::sweepsInSlices()
{
    QFETCH(bool, expand);
    QFETCH(int, groups);
    QFETCH(int, shown);
    BigTree tree(groups);
    QtTreePropertyBrowser browser;
    for (QtProperty *top : std::as_const(tree.top)) {
        browser.addProperty(top);
    }
    browser.setSweepSliceTime(0);
    showBrowser(browser);
    if (!expand) {
        browser.expandAll();
        QSignalSpy opened(&browser, &QtTreePropertyBrowser::rowsSweepFinished);
        QVERIFY(opened.wait());
    }
    QSignalSpy finished(&browser, &QtTreePropertyBrowser::rowsSweepFinished);
    if (expand) {
        browser.expandAll();
    } else {
        browser.collapseAll();
    }
    // Not done within the call: the rest comes from the event loop.
    QVERIFY(browser.isSweeping());
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait());
    QCOMPARE(finished.count(), 1);
    QVERIFY(!browser.isSweeping());
    const Openness result = openness(browser.treeView());
    QCOMPARE(result.parents, 2 + 2 * groups * (1 + 10));
    QCOMPARE(result.open, expand ? result.parents : 0);
    // The view laid its rows out again at the end.
    QCOMPARE(shownRows(browser.treeView()), shown);
}

void tst_Sweep::escapeStopsAnExpandAll()
{
    BigTree tree(140);
    QtTreePropertyBrowser browser;
    for (QtProperty *top : std::as_const(tree.top)) {
        browser.addProperty(top);
    }
    browser.setSweepSliceTime(0);
    showBrowser(browser);
    QSignalSpy finished(&browser, &QtTreePropertyBrowser::rowsSweepFinished);
    browser.expandAll();
    QVERIFY(browser.isSweeping());
    // Stopped once the first rows are open.
    QTRY_VERIFY(browser.isExpanded(browser.topLevelItems().at(0)));
    QVERIFY(browser.isSweeping());
    QTest::keyClick(browser.treeView(), Qt::Key_Escape);
    QVERIFY(!browser.isSweeping());
    QCOMPARE(finished.count(), 1);
    // What was opened stays open and is shown; the rest stays closed.
    const Openness result = openness(browser.treeView());
    QVERIFY(result.open > 0);
    QVERIFY(result.open < result.parents);
    QVERIFY(shownRows(browser.treeView()) > 2);
    QTest::qWait(20);
    QCOMPARE(finished.count(), 1);
}

void tst_Sweep::rowsRemovedDuringASweep()
{
    BigTree tree;
    QtTreePropertyBrowser browser;
    for (QtProperty *top : std::as_const(tree.top)) {
        browser.addProperty(top);
    }
    browser.setSweepSliceTime(0);
    showBrowser(browser);
    QSignalSpy finished(&browser, &QtTreePropertyBrowser::rowsSweepFinished);
    browser.expandAll();
    QVERIFY(browser.isSweeping());
    // The rows the sweep still meant to go through go away under it.
    browser.removeProperty(tree.top.at(1));
    QVERIFY(finished.wait());
    QCOMPARE(browser.topLevelItems().size(), 1);
    QVERIFY(shownRows(browser.treeView()) >= 1);
}

void tst_Sweep::collapseAllClosesRowsBelowClosedOnes()
{
    BigTree tree;
    QtTreePropertyBrowser browser;
    for (QtProperty *top : std::as_const(tree.top)) {
        browser.addProperty(top);
    }
    showBrowser(browser);
    // A small tree goes in one slice, within the call.
    QtBrowserItem *top = browser.topLevelItems().at(0);
    QtBrowserItem *group = top->children().at(3);
    browser.setExpanded(top, true);
    browser.setExpanded(group, true);
    browser.setExpanded(top, false);
    browser.collapseAll();
    QVERIFY(!browser.isSweeping());
    browser.setExpanded(top, true);
    QVERIFY(!browser.isExpanded(group));
}

QTEST_MAIN(tst_Sweep)
#include "tst_sweep.moc"
