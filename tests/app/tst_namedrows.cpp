// SPDX-License-Identifier: GPL-3.0-or-later
// Values edited on the rows that name them ("SpecularIntensity = 0.34999999"), drop-down
// lists that open on the first click, rows that come into view as they open or are chosen,
// and a file read again that keeps what was open.
#include "MainWindowTestSupport.h"

#include "PropertyRowTexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QUndoStack>

namespace {

// The row of the engine property called `name` ("Properties[n]"), the first one found.
QtBrowserItem *namedRow(MainWindow &window, const QString &name)
{
    // Walks every row in the browser's order and returns the first whose property the linker names
    // `name`. It returns nullptr when none does, which the callers catch with QVERIFY.
    for (QtBrowserItem *item : allItems(window.propertyBrowser())) {
        if (window.propertyLinker()->namedPropertyName(item->property()) == name) {
            return item;
        }
    }
    return nullptr;
}

QtBrowserItem *childNamed(QtBrowserItem *item, const QString &label)
{
    // Only direct children are searched, matched on the shown label; the first match wins.
    for (QtBrowserItem *child : item->children()) {
        if (child->property()->propertyName() == label) {
            return child;
        }
    }
    return nullptr;
}

// The one value a named row stands for: Data > Value.
QtBrowserItem *datumOf(QtBrowserItem *named)
{
    // Each step tolerates a missing row, so a null or oddly shaped named row gives nullptr instead
    // of a crash.
    QtBrowserItem *data = named ? childNamed(named, QStringLiteral("Data")) : nullptr;
    return data ? childNamed(data, QStringLiteral("Value")) : nullptr;
}

QString hintOf(QtTreePropertyBrowser *browser, QtBrowserItem *item)
{
    // Column 1 is the value cell; the tests expect its hint to read "name = value", taken from the
    // datum.
    return browser->indexOf(item, 1).data(QtTreePropertyBrowser::HintRole).toString();
}

// Makes the row current and shows it, as a user would have it before clicking.
QRect shownValueCell(QtTreePropertyBrowser *browser, QtBrowserItem *item)
{
    QTreeView *view = browser->treeView();
    const QModelIndex index = browser->indexOf(item, 1);
    // Scrolling first keeps the rectangle inside the viewport. A click at its centre then lands on
    // the cell rather than outside the visible area.
    view->scrollTo(index);
    return view->visualRect(index);
}

struct OpenWindow
{
    explicit OpenWindow(const QString &path)
    {
        // A fixed size gives the layout tests a known viewport height to measure against.
        t.w().resize(900, 500);
        t.w().show();
        // The file is opened only once the window is exposed. If that wait fails, no document is
        // loaded and the first QVERIFY on a row fails in its place.
        if (QTest::qWaitForWindowExposed(&t.w())) {
            t.open(path);
        }
    }
    QtTreePropertyBrowser *browser() { return t.w().propertyBrowser(); }
    QTreeView *view() { return browser()->treeView(); }
    WindowUnderTest t;
};

} // namespace

class NamedRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void editOnTheNamedRow_data();
    void editOnTheNamedRow();
    void escapeOnTheNamedRowKeepsTheValue();
    void severalValuesOpenInstead();
    void dropDownOpensOnTheFirstClick_data();
    void dropDownOpensOnTheFirstClick();
    void dropDownFromTheKeyboardStaysClosed();

    void openedRowsComeIntoView();
    void chosenRowsComeToTheMiddle();
    void readingTheSameFileAgainKeepsTheView_data();
    void readingTheSameFileAgainKeepsTheView();

private:
    // Each test copies the example under its own name here, so no test edits a file another test
    // reads.
    QTemporaryDir m_dir;
};

void NamedRowsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    recordHandlerBoxes();
}

void NamedRowsTest::init()
{
    // Stored settings are wiped before each test so nothing one test saved changes the view of the
    // next.
    clearAllSettings();
    handlerBoxes().clear();
}

void NamedRowsTest::editOnTheNamedRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // A float is stored and shown with eight decimals: typing 0.5 must come back as 0.50000000.
    // Whole numbers and text come back as typed.
    QTest::newRow("float") << "SpecularIntensity"
                           << "0.5"
                           << "0.50000000";
    QTest::newRow("whole number") << "RenderPriority"
                                  << "7"
                                  << "7";
    QTest::newRow("text") << "Description"
                          << "Polished marble"
                          << "Polished marble";
}

void NamedRowsTest::editOnTheNamedRow()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    OpenWindow o(copyExample(m_dir, "typical._xmat", "named._xmat"));
    QtBrowserItem *named = namedRow(o.t.w(), name);
    QVERIFY(named);
    QtBrowserItem *datum = datumOf(named);
    QVERIFY(datum);
    const QString before = textOf(datum);
    // Before any edit, the named row's hint already mirrors the datum's value.
    QCOMPARE(hintOf(o.browser(), named), name + " = " + before);

    // One click on the named row's value cell opens the datum's own editor there.
    const QRect cell = shownValueCell(o.browser(), named);
    QTest::mouseClick(o.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QWidget *editor = QApplication::focusWidget();
    // The focus must be on some widget inside the viewport other than the view itself. That shows
    // one click opened an editor rather than only selecting the row.
    QVERIFY(editor && editor != o.view());
    QVERIFY(o.view()->viewport()->isAncestorOf(editor));
    // Ctrl+A selects the old text so the typed value replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);

    QCOMPARE(textOf(datum), shown);
    // The edit reaches the datum and the named row's hint alike.
    QCOMPARE(hintOf(o.browser(), named), name + " = " + shown);
    // One undo step, named after the property, as an edit on the datum's row would be.
    QUndoStack *stack = o.t.w().materialDocument()->undoStack();
    // Exactly one command on the stack, labelled with the property name. Undoing it restores both
    // the datum and the hint.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(o.t.w().undoAction()->text(), "Undo Change '" + name + "'");
    o.t.w().undoAction()->trigger();
    QCOMPARE(textOf(datum), before);
    QCOMPARE(hintOf(o.browser(), named), name + " = " + before);
}

void NamedRowsTest::escapeOnTheNamedRowKeepsTheValue()
{
    OpenWindow o(copyExample(m_dir, "typical._xmat", "escape._xmat"));
    QtBrowserItem *named = namedRow(o.t.w(), "SpecularIntensity");
    QVERIFY(named);
    const QString before = textOf(datumOf(named));
    const QRect cell = shownValueCell(o.browser(), named);
    QTest::mouseClick(o.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != o.view());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "0.9");
    // Escape drops the typed 0.9: the stored value is unchanged and the document never becomes
    // modified.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(textOf(datumOf(named)), before);
    QVERIFY(!o.t.w().materialDocument()->isModified());
}

void NamedRowsTest::severalValuesOpenInstead()
{
    OpenWindow o(copyExample(m_dir, "typical._xmat", "colour._xmat"));
    QtBrowserItem *named = namedRow(o.t.w(), "Color");
    QVERIFY(named);
    // A property with several values offers no editor on its named row; its value cell is not
    // editable.
    QVERIFY(!(o.browser()->indexOf(named, 1).flags() & Qt::ItemIsEditable));
    // Collapsed first so that the later expansion is visible in isExpanded.
    o.view()->collapse(o.browser()->indexOf(named));

    // A click shows no editor; a double-click opens the row.
    const QRect cell = shownValueCell(o.browser(), named);
    QTest::mouseClick(o.view()->viewport(), Qt::LeftButton, {}, cell.center());
    // After a single click the focus stays on the tree view, so no editor opened.
    QCOMPARE(QApplication::focusWidget(), o.view());
    QTest::mouseDClick(o.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(o.view()->isExpanded(o.browser()->indexOf(named)));

    // And so does the arrow key.
    o.view()->collapse(o.browser()->indexOf(named));
    o.browser()->setCurrentItem(named);
    QTest::keyClick(o.view(), Qt::Key_Right);
    QVERIFY(o.view()->isExpanded(o.browser()->indexOf(named)));
    QVERIFY(!o.t.w().materialDocument()->isModified());
}

void NamedRowsTest::dropDownOpensOnTheFirstClick_data()
{
    QTest::addColumn<bool>("onNamedRow");
    QTest::newRow("the named row") << true;
    QTest::newRow("the value's own row") << false;
}

void NamedRowsTest::dropDownOpensOnTheFirstClick()
{
    QFETCH(bool, onNamedRow);
    OpenWindow o(copyExample(m_dir, "typical._xmat", "list._xmat"));
    QtBrowserItem *named = namedRow(o.t.w(), "BlendMode");
    QVERIFY(named);
    QtBrowserItem *datum = datumOf(named);
    QVERIFY(datum);
    const QString before = textOf(datum);

    QtBrowserItem *clicked = onNamedRow ? named : datum;
    const QRect cell = shownValueCell(o.browser(), clicked);
    QTest::mouseClick(o.view()->viewport(), Qt::LeftButton, {}, cell.center());
    // The drop-down is the index widget in the clicked row's value cell. The popup opens later,
    // hence the QTRY wait.
    auto *list = qobject_cast<QComboBox *>(o.view()->indexWidget(o.browser()->indexOf(clicked, 1)));
    QVERIFY(list);
    QTRY_VERIFY(list->view()->isVisible());
    // Down one entry and take it: the list closes with the new value stored.
    const int chosen = list->currentIndex() + 1;
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(textOf(datum), list->itemText(chosen));
    QVERIFY(textOf(datum) != before);
    // Whichever row was clicked, the undo step is named after the property, as in
    // editOnTheNamedRow.
    QCOMPARE(o.t.w().undoAction()->text(), QStringLiteral("Undo Change 'BlendMode'"));
}

void NamedRowsTest::dropDownFromTheKeyboardStaysClosed()
{
    OpenWindow o(copyExample(m_dir, "typical._xmat", "keys._xmat"));
    QtBrowserItem *named = namedRow(o.t.w(), "BlendMode");
    QVERIFY(named);
    QtBrowserItem *datum = datumOf(named);
    const QString before = textOf(datum);
    o.browser()->setCurrentItem(named);
    // F2 opens the editor from the keyboard. The list stays closed, unlike after a mouse click.
    QTest::keyClick(o.view(), Qt::Key_F2);
    auto *list = qobject_cast<QComboBox *>(QApplication::focusWidget());
    QVERIFY(list);
    QVERIFY(!list->view()->isVisible());
    // The arrows step through the names in place.
    QTest::keyClick(list, Qt::Key_Down);
    // On the closed list each arrow step stores the value at once, and Up returns to the starting
    // value.
    QCOMPARE(textOf(datum), list->itemText(list->currentIndex()));
    QVERIFY(textOf(datum) != before);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(textOf(datum), before);
}

void NamedRowsTest::openedRowsComeIntoView()
{
    OpenWindow o(copyExample(m_dir, "typical._xmat", "open._xmat"));
    QTreeView *view = o.view();
    // Everything is closed so that the rows opened below are the only ones expanded.
    o.browser()->collapseAll();
    // The last top-level row's last child, opened with "*", at the bottom edge.
    QtBrowserItem *top = o.browser()->topLevelItems().constLast();
    QtBrowserItem *row = top;
    view->expand(o.browser()->indexOf(top));
    // Descends along last children while the last child itself has children. The loop stops at the
    // deepest row on that path that still has something to open, expanding each one on the way so
    // its children exist in the view.
    while (!row->children().isEmpty()) {
        QtBrowserItem *last = row->children().constLast();
        if (last->children().isEmpty()) {
            break;
        }
        row = last;
        view->expand(o.browser()->indexOf(row));
    }
    view->collapse(o.browser()->indexOf(row));
    // Events are processed so the collapse has been laid out before scrollTo measures where the
    // row sits.
    QApplication::processEvents();
    view->scrollTo(o.browser()->indexOf(row), QAbstractItemView::PositionAtBottom);
    o.browser()->setCurrentItem(row);
    // "*" on the current row expands it and everything below it at once.
    QTest::keyClick(view, Qt::Key_Asterisk);
    QApplication::processEvents();

    // The row stays in sight and as much of what it opened as fits below it.
    const QRect shown = view->visualRect(o.browser()->indexOf(row));
    // The opened row's top is still inside the viewport.
    QVERIFY(shown.top() >= 0);
    QtBrowserItem *deepest = row;
    while (!deepest->children().isEmpty()) {
        deepest = deepest->children().constLast();
    }
    const QRect last = view->visualRect(o.browser()->indexOf(deepest));
    const int height = view->viewport()->height();
    // Either the deepest last descendant ends above the viewport's bottom, or the row was moved to
    // the very top because its subtree is taller than the view.
    QVERIFY2(last.bottom() < height || shown.top() < shown.height(),
             qPrintable(QString("row at %1, last at %2").arg(shown.top()).arg(last.bottom())));
    // The row must have moved up from the bottom edge by at least two row heights, so the view
    // scrolled to show what opened.
    QVERIFY(shown.top() < height - 2 * shown.height());
}

void NamedRowsTest::chosenRowsComeToTheMiddle()
{
    OpenWindow o(copyExample(m_dir, "typical._xmat", "middle._xmat"));
    QTreeView *view = o.view();
    o.browser()->expandAll();
    view->scrollToTop();
    const QList<QtBrowserItem *> items = allItems(o.browser());
    // A row two thirds of the way down the fully expanded list, for example index 20 of 30, far
    // enough down that choosing it must scroll.
    QtBrowserItem *far = items.at(items.size() * 2 / 3);
    o.browser()->setCurrentItem(far);
    const QRect shown = view->visualRect(o.browser()->indexOf(far));
    const int middle = view->viewport()->height() / 2;
    // The chosen row's centre lies within one row height of the viewport's middle.
    QVERIFY2(qAbs(shown.center().y() - middle) <= shown.height(),
             qPrintable(QString("row at %1, middle %2").arg(shown.center().y()).arg(middle)));

    // A row already in sight stays where it is.
    const int scrolled = view->verticalScrollBar()->value();
    // Two rows further down is already visible, so the scroll bar value must not change.
    o.browser()->setCurrentItem(items.at(items.indexOf(far) + 2));
    QCOMPARE(view->verticalScrollBar()->value(), scrolled);
}

void NamedRowsTest::readingTheSameFileAgainKeepsTheView_data()
{
    QTest::addColumn<bool>("revert");
    // The file is read again either through Revert or through a second open of the same path.
    QTest::newRow("Revert") << true;
    QTest::newRow("opened again") << false;
}

void NamedRowsTest::readingTheSameFileAgainKeepsTheView()
{
    QFETCH(bool, revert);
    const QString path = copyExample(m_dir, "typical._xmat", "again._xmat");
    OpenWindow o(path);
    QtBrowserItem *named = namedRow(o.t.w(), "ImageFilePath");
    QVERIFY(named);
    QtBrowserItem *datum = datumOf(named);
    o.browser()->setCurrentItem(datum);
    o.view()->expand(o.browser()->indexOf(named));
    QApplication::processEvents();
    // Scrolled halfway so that the restored scroll position is a nonzero value.
    o.view()->verticalScrollBar()->setValue(o.view()->verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
    const QtTreePropertyBrowser::ViewState before = o.browser()->viewState();
    // The view is far enough from its initial state that matching it afterwards means something:
    // it is scrolled and has more than three rows open.
    QVERIFY(before.scroll > 0);
    QVERIFY(before.expanded.size() > 3);
    const QString currentPath = PropertyRowTexts::path(o.browser()->currentItem());
    // A change makes the reload ask about unsaved work; the scripted Discard lets it proceed.
    changeSomething(o.t.w());

    o.t.script->boxAnswers = {int(QMessageBox::Discard)};
    if (revert) {
        o.t.w().revertAction()->trigger();
    } else {
        o.t.open(path);
    }
    QVERIFY(!o.t.w().materialDocument()->isModified());
    const QtTreePropertyBrowser::ViewState after = o.browser()->viewState();
    QCOMPARE(after.expanded, before.expanded);
    QCOMPARE(after.current, before.current);
    QCOMPARE(PropertyRowTexts::path(o.browser()->currentItem()), currentPath);
    // The scroll value is restored only after the rows are laid out, so it is polled.
    QTRY_COMPARE(o.view()->verticalScrollBar()->value(), before.scroll);

    // Another file starts closed and at the top.
    o.t.open(copyExample(m_dir, "leafs._xmat", "other._xmat"));
    // A different file does not inherit the open rows of the previous one.
    QVERIFY(o.browser()->viewState().expanded.size() < before.expanded.size());
}

GLAZEWRIGHT_APP_TEST_MAIN(NamedRowsTest)
#include "tst_namedrows.moc"
