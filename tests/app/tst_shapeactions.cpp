// SPDX-License-Identifier: GPL-3.0-or-later
// The shape actions in the window: keys and the rows' context menu on list entries, the tree
// following each step, the clipboard, sizes after a save, and File > New.
#include "MainWindowTestSupport.h"

#include "MaterialShape.h"
#include "ModelList.h"
#include "PropertyRowTexts.h"
#include "ShapeActions.h"
#include "TemplateLibrary.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>

#include <functional>

namespace {

// A linear search over every item the browser has made, matched by the row's joined labels; it
// gives null when no item has that path, so rows of collapsed parts the tree has not made are
// missed.
QtBrowserItem *rowAt(QtTreePropertyBrowser *browser, const QString &path)
{
    for (QtBrowserItem *item : allItems(browser)) {
        if (PropertyRowTexts::path(item) == path) {
            return item;
        }
    }
    return nullptr;
}

// The row at `path` (labels joined by '/') among `rows`, whether the tree made its item or not.
QtProperty *propertyAt(const QList<QtProperty *> &rows, const QString &path)
{
    // "A/B/C" splits into "A" and "B/C", and the rest is looked up among the matched row's
    // children; the first row with a matching label wins, and an empty rest means the row itself
    // was asked for.
    const QString first = path.section(QLatin1Char('/'), 0, 0);
    const QString rest = path.section(QLatin1Char('/'), 1);
    for (QtProperty *row : rows) {
        if (row->propertyName() == first) {
            return rest.isEmpty() ? row : propertyAt(row->subProperties(), rest);
        }
    }
    return nullptr;
}

// Every row below `rows` as "path=value", in tree order.
void appendRowTexts(const QList<QtProperty *> &rows, const QString &parent, QStringList &texts)
{
    for (QtProperty *row : rows) {
        // The parent starts empty, so every path begins with '/', e.g. "/Data/DataSize=…"; both
        // trees compared are built the same way.
        const QString path = parent + QLatin1Char('/') + row->propertyName();
        texts << path + QLatin1Char('=') + row->valueText();
        appendRowTexts(row->subProperties(), path, texts);
    }
}

// Rows whose linker does not find them by their member: the index a shape step keeps
// up to date has lost them.
QStringList unfoundRows(vxPropertyLinker &linker, const QList<QtProperty *> &rows)
{
    QStringList unfound;
    for (QtProperty *row : rows) {
        // Rows that map to no member are not checked; a row counts as unfound only when the linker
        // names a member for it but the member's list of rows no longer holds it.
        if (const void *member = linker.memberAddress(row);
            member != nullptr && !linker.propertiesOf(member).contains(row)) {
            unfound << row->propertyName();
        }
        unfound << unfoundRows(linker, row->subProperties());
    }
    return unfound;
}

using ShapeEdit = std::function<bool(MaterialDocument &, QString *)>;

// %1 is the list's entry count as the label shows it; elementPath(7, 5) gives
// ".../ShaderElements[7]/ShaderElements[5]", so the path changes when the count does.
const QString elementList = QStringLiteral("Data/ClassData/Inherited/ShaderElements[%1]");

QString elementPath(int count, int index)
{
    return elementList.arg(count) + QStringLiteral("/ShaderElements[%1]").arg(index);
}

} // namespace

// Declaring the metatype lets ShapeEdit values travel through a QTest data column.
Q_DECLARE_METATYPE(ShapeEdit)

class ShapeActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysActOnTheCurrentEntry_data();
    void keysActOnTheCurrentEntry();
    void rowMenuOnAnEntry();
    void copyAndPasteThroughTheClipboard();
    void pasteOfOtherTextSaysWhy();
    void sizesShownAfterSave();
    void treeKeepsExpansionElsewhere();
    void colourScaleItems_data();
    void colourScaleItems();
    void treeFollowsLikeAFreshOne_data();
    void treeFollowsLikeAFreshOne();
    void newMaterial_data();
    void newMaterial();

private:
    void openTypical();
    void makeCurrent(const QString &path);
    QtTreePropertyBrowser *browser() { return m_window->w().propertyBrowser(); }
    MaterialDocument *document() { return m_window->w().materialDocument(); }
    std::size_t elementCount()
    {
        // The element count is read from the document's model, not from the tree.
        return ModelList::shaderElements(document()->file())->size();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WindowUnderTest> m_window;
};

void ShapeActionsTest::initTestCase()
{
    installReportHandlers("", false);
}

void ShapeActionsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<WindowUnderTest>();
    QVERIFY(m_window->showActive());
}

void ShapeActionsTest::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void ShapeActionsTest::openTypical()
{
    // A copy is opened so edits and saves never touch the example itself.
    m_window->open(copyExample(*m_dir, "typical._xmat"));
    QVERIFY(browser() != nullptr);
}

void ShapeActionsTest::makeCurrent(const QString &path)
{
    QtBrowserItem *item = rowAt(browser(), path);
    QVERIFY2(item, qPrintable(path));
    browser()->setCurrentItem(item);
    // Key clicks go to the tree view, so it needs the focus as well as the current item.
    browser()->treeView()->setFocus();
}

void ShapeActionsTest::keysActOnTheCurrentEntry_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("shown"); // a row that shows the result

    // Duplicating element 5 of 7 makes the list 8 long with a row at index 7, checked through its
    // new label.
    QTest::newRow("Ctrl+D on an element")
        << elementPath(7, 5) << (Qt::CTRL | Qt::Key_D) << "Duplicate 'eCColorSrcCombiner'"
        << elementPath(8, 7);
    // An empty step means no undo entry: the duplicate is refused.
    QTest::newRow("Ctrl+D inside an element's property")
        << elementPath(7, 4) + "/Properties[2]/Properties[1]/Data" << (Qt::CTRL | Qt::Key_D)
        << "" << elementPath(7, 4) + "/Properties[2]/Properties[1]";
    // Deleting element 6 of 7 leaves 6, whose last index is 5.
    QTest::newRow("Del on an element") << elementPath(7, 6) << QKeyCombination(Qt::Key_Delete)
                                       << "Delete 'eCColorSrcFresnel'" << elementPath(6, 5);
    // The deletion shrinks Properties[13] to Properties[12], whose last row is index 11.
    QTest::newRow("Del inside a property of the data")
        << "Data/Properties[13]/Properties[3]/Data" << QKeyCombination(Qt::Key_Delete)
        << "Delete property 'DisableLighting'"
        << "Data/Properties[12]/Properties[11]";
    QTest::newRow("Alt+Down on an element")
        << elementPath(7, 0) << (Qt::ALT | Qt::Key_Down) << "Move 'eCColorSrcSampler' down"
        << elementPath(7, 6);
}

void ShapeActionsTest::keysActOnTheCurrentEntry()
{
    QFETCH(QString, current);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, step);
    QFETCH(QString, shown);
    openTypical();
    std::string before;
    QString error;
    // The bytes before the key are the reference that undo must give back.
    QVERIFY(document()->writeToMemory(before, &error));
    makeCurrent(current);
    QTest::keyClick(browser()->treeView(), key.key(), key.keyboardModifiers());
    // The undo text names the step the key made; when refused, nothing is pushed and the text
    // stays empty.
    QCOMPARE(document()->undoStack()->undoText(), step);
    QVERIFY2(rowAt(browser(), shown) != nullptr, qPrintable(shown));
    if (step.isEmpty()) {
        // Refused (a property is held once), and the status bar says why.
        QVERIFY(!m_window->w().statusBar()->currentMessage().isEmpty());
        return;
    }
    // Undo goes back to the very bytes, and the tree follows.
    QTest::keyClick(browser()->treeView(), Qt::Key_Z, Qt::ControlModifier);
    std::string after;
    QVERIFY(document()->writeToMemory(after, &error));
    // Comparing serialized bytes rather than rows also catches changes the tree does not show.
    QCOMPARE(after, before);
    QVERIFY(rowAt(browser(), current) != nullptr);
}

void ShapeActionsTest::rowMenuOnAnEntry()
{
    openTypical();
    QTreeView *view = browser()->treeView();
    QtBrowserItem *item = rowAt(browser(), elementPath(7, 3));
    QVERIFY(item);
    view->scrollTo(browser()->indexOf(item));
    const QRect rect = view->visualRect(browser()->indexOf(item));
    QStringList offered;
    // The lambda runs only from an event loop; the checks after the emit expect its effects, so
    // the menu opened by the slot must run its own loop before the emit returns.
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator()) {
                offered << action->objectName();
            }
        }
        // Making Duplicate the active action lets Return trigger it, as a user choosing it would.
        for (QAction *action : menu->actions()) {
            if (action->objectName() == QLatin1String("actionDuplicate")) {
                menu->setActiveAction(action);
            }
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit view->customContextMenuRequested(rect.center());
    QVERIFY(offered.contains(QStringLiteral("actionDuplicate")));
    QVERIFY(offered.contains(QStringLiteral("actionAddElement")));
    QVERIFY(offered.contains(QStringLiteral("actionCopyValue")));
    // Element 3 is the scroller, and its copy is counted as one more element.
    QCOMPARE(document()->undoStack()->undoText(), QStringLiteral("Duplicate 'eCTexCoordSrcScroller'"));
    QCOMPARE(elementCount(), std::size_t(8));
    QVERIFY(rowAt(browser(), elementPath(8, 7)) != nullptr);
}

void ShapeActionsTest::copyAndPasteThroughTheClipboard()
{
    openTypical();
    // A value row copies its value as it always did.
    makeCurrent(elementPath(7, 5) + "/ClassName/Value");
    // A known text is put on the clipboard first so the copy is seen to replace it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(browser()->treeView(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("eCColorSrcCombiner"));
    // Copying a value puts plain text only, without the elements' MIME format.
    QVERIFY(!QApplication::clipboard()->mimeData()->hasFormat(ShapeActions::ElementsMimeType));
    // An element's own row copies the element.
    makeCurrent(elementPath(7, 5));
    QTest::keyClick(browser()->treeView(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(ShapeActions::ElementsMimeType));
    // The text part of the element copy also carries a marker, besides the dedicated format.
    QVERIFY(data->text().contains(QLatin1String("glazewright-elements")));
    QTest::keyClick(browser()->treeView(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(document()->undoStack()->undoText(), QStringLiteral("Paste 'eCColorSrcCombiner'"));
    QCOMPARE(elementCount(), std::size_t(8));
    // Cut takes it out again as one step.
    makeCurrent(elementPath(8, 7));
    QTest::keyClick(browser()->treeView(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(document()->undoStack()->undoText(), QStringLiteral("Delete 'eCColorSrcCombiner'"));
    QCOMPARE(elementCount(), std::size_t(7));
}

void ShapeActionsTest::pasteOfOtherTextSaysWhy()
{
    openTypical();
    makeCurrent(elementPath(7, 0));
    // Text with no elements' format and no marker; count 0 shows nothing was pushed onto the undo
    // stack.
    QApplication::clipboard()->setText(QStringLiteral("{\"not\": \"elements\"}"));
    QTest::keyClick(browser()->treeView(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(document()->undoStack()->count(), 0);
    QVERIFY(m_window->w().statusBar()->currentMessage().contains(QLatin1String("no elements")));
}

void ShapeActionsTest::sizesShownAfterSave()
{
    openTypical();
    QtBrowserItem *sizeRow = rowAt(browser(), QStringLiteral("Data/DataSize"));
    QVERIFY(sizeRow);
    // The size is read before the deletion to show it shrinks.
    const int shownBefore = sizeRow->property()->valueText().toInt();
    makeCurrent(elementPath(7, 6));
    QTest::keyClick(browser()->treeView(), Qt::Key_Delete);
    // The stored size follows at once, and after a save it is what was written.
    const int shownAfter = sizeRow->property()->valueText().toInt();
    QVERIFY(shownAfter < shownBefore);
    m_window->w().action(MainWindow::ActionId::Save)->trigger();
    // After the save the shown size equals the size held in the file's data and did not move from
    // the value shown before saving.
    QCOMPARE(sizeRow->property()->valueText().toInt(),
             static_cast<int>(document()->file().Data.DataSize));
    QCOMPARE(sizeRow->property()->valueText().toInt(), shownAfter);
    QtBrowserItem *count = rowAt(browser(), QStringLiteral("Data/ClassData/Inherited/ShaderElementCount"));
    QVERIFY(count);
    // Deleting one of 7 elements leaves the count row at 6.
    QCOMPARE(count->property()->valueText(), QStringLiteral("6"));
}

void ShapeActionsTest::treeKeepsExpansionElsewhere()
{
    openTypical();
    QtBrowserItem *other = rowAt(browser(), elementPath(7, 1));
    browser()->setExpanded(other, true);
    QtBrowserItem *properties = rowAt(browser(), QStringLiteral("Data/Properties[13]"));
    browser()->setExpanded(properties, false);
    // The property object is kept to check it is reused rather than rebuilt.
    QtProperty *kept = other->property();
    makeCurrent(elementPath(7, 4));
    QTest::keyClick(browser()->treeView(), Qt::Key_D, Qt::ControlModifier);
    // The rows of other elements are the same rows, as they were.
    QtBrowserItem *again = rowAt(browser(), elementPath(8, 1));
    QVERIFY(again);
    QCOMPARE(again->property(), kept);
    QVERIFY(browser()->isExpanded(again));
    // The collapsed properties branch stays collapsed though the edit was elsewhere.
    QVERIFY(!browser()->isExpanded(rowAt(browser(), QStringLiteral("Data/Properties[13]"))));
}

void ShapeActionsTest::colourScaleItems_data()
{
    QTest::addColumn<QString>("action"); // the action's object name
    QTest::addColumn<int>("item");       // the item whose row is current
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("items");     // items after the step
    QTest::addColumn<QString>("times"); // every item's time after the step
    // The colour scale starts with times 0, 0.5 and 1; adding after item 0 puts 0.25 between 0 and
    // 0.5, adding after the last repeats 1, and moving item 0 down swaps its time with item 1's,
    // giving "0.5 0 1".
    QTest::newRow("add between") << "actionAddItem" << 0 << "Add item 1" << 4
                                 << "0 0.25 0.5 1";
    QTest::newRow("add after the last") << "actionAddItem" << 2 << "Add item 3" << 4
                                        << "0 0.5 1 1";
    QTest::newRow("duplicate") << "actionDuplicate" << 1 << "Duplicate item 1" << 4
                               << "0 0.5 0.5 1";
    QTest::newRow("delete") << "actionDelete" << 1 << "Delete item 1" << 2 << "0 1";
    QTest::newRow("move down") << "actionMoveDown" << 0 << "Move 'item 0' down" << 3
                               << "0.5 0 1";
    QTest::newRow("move up") << "actionMoveUp" << 2 << "Move 'item 2' up" << 3 << "0 1 0.5";
}

// Every command on a colour scale's items from the tree, with the count and sizes above them
// following and undo giving back the bytes.
void ShapeActionsTest::colourScaleItems()
{
    QFETCH(QString, action);
    QFETCH(int, item);
    QFETCH(QString, step);
    QFETCH(int, items);
    QFETCH(QString, times);
    m_window->open(copyExample(*m_dir, QStringLiteral("../tests/material/data/every-color-source._xmat"),
                               QStringLiteral("colors._xmat")));
    QVERIFY(browser() != nullptr);
    std::string before;
    QString error;
    QVERIFY(document()->writeToMemory(before, &error));
    const QString scale = QStringLiteral(
        "Data/ClassData/Inherited/ShaderElements[19]/ShaderElements[12]/ClassData/ColorScale");
    // The item's Red row is made current, so the action works on that item.
    makeCurrent(scale + QStringLiteral("/Items[3]/Items[%1]/Red").arg(item));
    // The action is found by object name and triggered directly, acting on the current row.
    m_window->w().findChild<QAction *>(action)->trigger();
    QCOMPARE(document()->undoStack()->undoText(), step);
    const QList<QtProperty *> &rows = m_window->w().propertyLinker()->topLevelProperties();
    // propertyAt searches the linker's rows, so rows the tree has not made items for are found
    // too.
    const auto row = [&](const QString &path) { return propertyAt(rows, scale + path); };
    const QString list = QStringLiteral("/Items[%1]").arg(items);
    QStringList shown;
    for (int i = 0; i < items; ++i) {
        QtProperty *time = row(list + QStringLiteral("/Items[%1]/Time").arg(i));
        QVERIFY2(time, qPrintable(list));
        shown << QString::number(time->valueText().toDouble());
    }
    QCOMPARE(shown.join(QLatin1Char(' ')), times);
    QCOMPARE(row("/ItemCount")->valueText(), QString::number(items));
    // Each item takes 20, so 4 items give an ArraySize of 80.
    QCOMPARE(row("/ArraySize")->valueText(), QString::number(20 * items));
    m_window->w().undoAction()->trigger();
    std::string undone;
    QVERIFY(document()->writeToMemory(undone, &error));
    QVERIFY(undone == before);
    // After undo the list is three items again, so Items[3]/Items[2] exists once more.
    QVERIFY(row("/Items[3]/Items[2]/Time") != nullptr);
    QCOMPARE(row("/ItemCount")->valueText(), QStringLiteral("3"));
}

void ShapeActionsTest::treeFollowsLikeAFreshOne_data()
{
    QTest::addColumn<ShapeEdit>("edit");
    // The list is read from the document each time the edit runs, so it reflects the file at that
    // moment.
    const auto elements = [](MaterialDocument &document) {
        return *ModelList::shaderElements(document.file());
    };
    QTest::newRow("duplicate two in the middle") << ShapeEdit([=](MaterialDocument &d, QString *e) {
        // Elements at indices 2 and 4 are duplicated in one step.
        return shape::duplicateElements(d, elements(d), {2, 4}, e);
    });
    QTest::newRow("delete one in the middle") << ShapeEdit([=](MaterialDocument &d, QString *e) {
        return shape::deleteElements(d, elements(d), {3}, e);
    });
    QTest::newRow("delete the first and the last") << ShapeEdit([=](MaterialDocument &d, QString *e) {
        return shape::deleteElements(d, elements(d), {0, 6}, e);
    });
    QTest::newRow("paste three") << ShapeEdit([=](MaterialDocument &d, QString *e) {
        // Elements 0, 1 and 5 are copied and pasted back as one step.
        return shape::pasteElements(d, elements(d), shape::copyElements(elements(d), {0, 1, 5}), e);
    });
    QTest::newRow("move one up") << ShapeEdit([=](MaterialDocument &d, QString *e) {
        // A step of -1 moves element 5 one place up.
        return shape::moveEntry(d, elements(d), 5, -1, e);
    });
    // The first properties list with more than two entries loses entry 1; with no such list the
    // edit gives false and the test fails.
    QTest::newRow("delete a property") << ShapeEdit([](MaterialDocument &d, QString *e) {
        for (const ModelList &list : ModelList::allIn(d.file())) {
            if (list.kind == ModelList::Kind::Properties && list.size() > 2) {
                return shape::deleteEntry(d, list, 1, e);
            }
        }
        return false;
    });
}

void ShapeActionsTest::treeFollowsLikeAFreshOne()
{
    QFETCH(ShapeEdit, edit);
    openTypical();
    vxPropertyLinker &linker = *m_window->w().propertyLinker();
    // Every row once looked up, so that the step has an index to keep up to date.
    QVERIFY(unfoundRows(linker, linker.topLevelProperties()).isEmpty());
    const auto check = [&](const char *when) {
        QStringList followed;
        appendRowTexts(linker.topLevelProperties(), QString(), followed);
        // A linker freshly filled from the current file is the reference: the followed tree must
        // show the same paths and values in the same order.
        vxPropertyLinker fresh;
        document()->file().assignMemberProperties(&fresh);
        QStringList made;
        appendRowTexts(fresh.topLevelProperties(), QString(), made);
        QVERIFY2(followed == made, when);
        const QStringList unfound = unfoundRows(linker, linker.topLevelProperties());
        QVERIFY2(unfound.isEmpty(), qPrintable(QString::fromLatin1(when) + QLatin1String(": ") +
                                               unfound.join(QLatin1Char(' '))));
    };
    QString error;
    // The edit's error text is shown if it fails.
    QVERIFY2(edit(*document(), &error), qPrintable(error));
    check("after the edit");
    // Undo and redo go through the document's stack directly; each must leave the tree as a fresh
    // one would be.
    document()->undoStack()->undo();
    check("after undo");
    document()->undoStack()->redo();
    check("after redo");
}

void ShapeActionsTest::newMaterial_data()
{
    QTest::addColumn<QString>("kind");
    // One data row per template kind the library offers.
    for (const QString &kind : TemplateLibrary::shaderKinds()) {
        QTest::newRow(qPrintable(kind)) << kind;
    }
}

void ShapeActionsTest::newMaterial()
{
    QFETCH(QString, kind);
    // The scripted answer picks the kind when the new-material chooser asks.
    m_window->script->itemAnswers.append(kind);
    QTest::keyClick(&m_window->w(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(document() != nullptr);
    // A new material has no file, so the title shows it as untitled.
    QVERIFY(shownTitle(m_window->w()).endsWith(QStringLiteral(" - Untitled")));
    // The template is no file of the user's: it is not among the recent ones.
    for (const QString &recent : m_window->w().recentFiles()) {
        // Only file names are compared, so the template is not listed under any folder.
        QVERIFY(QFileInfo(recent).fileName() != QFileInfo(TemplateLibrary().materialPath(kind)).fileName());
    }
    QVERIFY(m_window->w().shapeActions()->addElement(QStringLiteral("eCColorSrcSampler")));
    // The trailing asterisk marks the unsaved change the added element made.
    QVERIFY(shownTitle(m_window->w()).endsWith(QStringLiteral(" - Untitled*")));
    // Save asks for a name.
    const QString path = m_dir->filePath(QStringLiteral("new._xmat"));
    // An untitled document asks for a path on save; the script answers it.
    m_window->script->saveAnswers.append(path);
    m_window->w().action(MainWindow::ActionId::Save)->trigger();
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(document()->path(), path);
}

QTEST_MAIN(ShapeActionsTest)
#include "tst_shapeactions.moc"
