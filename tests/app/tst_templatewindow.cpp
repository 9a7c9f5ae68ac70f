// SPDX-License-Identifier: GPL-3.0-or-later
// The user's templates in the window: Save as Template on an element and on the material,
// the element and File > New from them, Add property offering what the data folders'
// materials carry, the manager and the template folder setting.
#include "MainWindowTestSupport.h"

#include "DataFolders.h"
#include "DataFoldersDialog.h"
#include "GraphDock.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "ShaderGraph.h"
#include "MaterialShape.h"
#include "ModelList.h"
#include "PropertyRowTexts.h"
#include "ShaderClasses.h"
#include "ShapeActions.h"
#include "TemplateStore.h"
#include "TemplatesDialog.h"
#include "XmatComposer.h"

#include <QContextMenuEvent>
#include <QStatusBar>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QUndoStack>

#include <cstring>
#include <functional>

namespace {

// Walks every item the browser holds and returns the first whose row path equals `path`. It
// returns nullptr when none matches, which the callers turn into a failed check.
QtBrowserItem *rowAt(QtTreePropertyBrowser *browser, const QString &path)
{
    for (QtBrowserItem *item : allItems(browser)) {
        if (PropertyRowTexts::path(item) == path) {
            return item;
        }
    }
    return nullptr;
}

// Builds the tree path of element `index` in the material's element list, whose own bracket
// carries `count`. The same list therefore reads differently once it grows: elementPath(7, 3)
// names the fourth of seven elements, and after one is added the new last one is elementPath(8,
// 7).
QString elementPath(int count, int index)
{
    return QStringLiteral("Data/ClassData/Inherited/ShaderElements[%1]/ShaderElements[%2]")
        .arg(count)
        .arg(index);
}

// The names of the actions of the popup menu that `open` shows (the menu is then closed).
QStringList offeredActions(const std::function<void()> &open)
{
    // Filled by the timer below and returned once `open` comes back. It stays empty when no popup
    // is active as the timer fires, so the callers' contains() checks then fail.
    QStringList offered;
    // The zero-delay timer is queued before `open` runs. If `open` shows the menu in its own event
    // loop, the timer fires inside that loop, reads the menu's actions and closes it, which lets
    // `open` return.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        for (QAction *action : menu->actions()) {
            // Object names rather than texts are collected, so the checks compare names such as
            // actionSaveElementTemplate.
            offered << action->objectName();
        }
        menu->close();
    });
    open();
    return offered;
}

} // namespace

// Drives a real main window. Each test gets a fresh temporary folder and window from init and
// loses both in cleanup, so templates saved by one test never reach the next.
class TemplateWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installReportHandlers("", false); }
    void init();
    void cleanup();

    void elementSavedAndAddedBack();
    void rowMenuOffersSaveAsTemplate();
    void graphNodeMenuSavesTheElement();
    void newMaterialFromTheUsersTemplate_data();
    void newMaterialFromTheUsersTemplate();
    void addPropertyOffersWhatTheDataFoldersCarry();
    void managerRenamesAndDeletes();
    void templateFolderSetting();

private:
    void openTypical();
    void makeCurrent(const QString &path);
    // The user template folder sits inside the test's temporary folder and is handed to the shape
    // actions in init, so every test starts with no user templates.
    QString templates() const { return m_dir->filePath(QStringLiteral("templates")); }
    ShapeActions *actions() { return m_window->w().shapeActions(); }
    QtTreePropertyBrowser *browser() { return m_window->w().propertyBrowser(); }
    MaterialDocument *document() { return m_window->w().materialDocument(); }
    // Counts the elements in the open material's element list, so a material must be open; each
    // caller opens one first.
    std::size_t elementCount() { return ModelList::shaderElements(document()->file())->size(); }

    // Owns the temporary folder that holds the copied example, the saved templates and any
    // settings files of one test.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WindowUnderTest> m_window;
};

void TemplateWindowTest::init()
{
    // A new folder for each test; isValid fails the test when the folder could not be made.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<WindowUnderTest>();
    // The template folder is set before the window is shown and before any material opens, so
    // every save and lookup below goes to the temporary folder.
    actions()->setUserTemplateFolder(templates());
    QVERIFY(m_window->showActive());
}

void TemplateWindowTest::cleanup()
{
    // The window goes first, while its folder still exists, then the folder and everything written
    // into it.
    m_window.reset();
    m_dir.reset();
}

void TemplateWindowTest::openTypical()
{
    // Opens a copy inside the test's folder, never the example itself, so edits and saves leave
    // the shared example unchanged.
    m_window->open(copyExample(*m_dir, QStringLiteral("typical._xmat")));
    QVERIFY(browser() != nullptr);
}

void TemplateWindowTest::makeCurrent(const QString &path)
{
    // The row must exist; its path is printed when it does not.
    QtBrowserItem *item = rowAt(browser(), path);
    QVERIFY2(item, qPrintable(path));
    browser()->setCurrentItem(item);
    // Gives the tree focus as well as the current row, so the state matches a user who clicked
    // that row.
    browser()->treeView()->setFocus();
}

// Element 3 of the seven, a texture coordinate scroller, is saved as a template. It is saved again
// only when replacing, then added back, and refused under an unknown name.
void TemplateWindowTest::elementSavedAndAddedBack()
{
    openTypical();
    makeCurrent(elementPath(7, 3));
    QVERIFY(actions()->saveElementTemplate(QStringLiteral("Scroll"), false));
    // Saving changes nothing in the material.
    QVERIFY(!document()->isModified());
    const std::optional<TemplateStore::Entry> entry =
        actions()->templateStore().userEntry(QStringLiteral("Scroll"));
    QVERIFY(entry);
    QCOMPARE(entry->className, QStringLiteral("eCTexCoordSrcScroller"));
    // A second time is refused unless replacing.
    QVERIFY(!actions()->saveElementTemplate(QStringLiteral("scroll"), false));
    QVERIFY(actions()->saveElementTemplate(QStringLiteral("scroll"), true));

    // The added element goes to the end: seven elements become eight, and the new one is the row
    // at index 7 of eight. The add is one undo step named after its class.
    QVERIFY(actions()->addTemplateElement(QStringLiteral("scroll")));
    QCOMPARE(elementCount(), std::size_t(8));
    QCOMPARE(document()->undoStack()->undoText(), QStringLiteral("Add 'eCTexCoordSrcScroller'"));
    QVERIFY(rowAt(browser(), elementPath(8, 7)) != nullptr);
    auto &elements = ModelList::shaderElements(document()->file())->shader()->ShaderElements;
    // The copy carries a new 16-byte token, not the token of the element it was saved from.
    QVERIFY(std::memcmp(shape::elementBase(*elements[3])->Token.Guid,
                        shape::elementBase(*elements[7])->Token.Guid, 16) != 0);
    // A name with no template behind it adds nothing and returns false.
    QVERIFY(!actions()->addTemplateElement(QStringLiteral("missing")));
}

void TemplateWindowTest::rowMenuOffersSaveAsTemplate()
{
    openTypical();
    QTreeView *view = browser()->treeView();
    QtBrowserItem *item = rowAt(browser(), elementPath(7, 3));
    QVERIFY(item);
    // The row is scrolled into view first, so the centre of its rectangle lies inside the viewport
    // where the menu is asked for.
    view->scrollTo(browser()->indexOf(item));
    const QRect rect = view->visualRect(browser()->indexOf(item));
    const QStringList offered =
        offeredActions([&] { emit view->customContextMenuRequested(rect.center()); });
    QVERIFY(offered.contains(QStringLiteral("actionSaveElementTemplate")));
    // File and Edit hold the material's Save as Template and the manager.
    QVERIFY(m_window->w().action(MainWindow::ActionId::SaveTemplate)->isEnabled());
    QCOMPARE(m_window->w().action(MainWindow::ActionId::Templates)->objectName(),
             QStringLiteral("actionTemplates"));
}

void TemplateWindowTest::graphNodeMenuSavesTheElement()
{
    // The window is made large enough for the graph dock's nodes before the material opens.
    m_window->w().resize(1400, 800);
    openTypical();
    GraphDock *dock = m_window->w().graphDock();
    // The graph dock may start hidden, so the action shows it and QTRY_VERIFY waits until it is
    // visible.
    if (!dock->isVisible()) {
        m_window->w().action(MainWindow::ActionId::ShowGraph)->trigger();
    }
    QTRY_VERIFY(dock->isVisible());
    // Fitting the whole graph and then processing events puts every node in the viewport, so the
    // point mapped below lands on the node.
    dock->view()->fitToView();
    QApplication::processEvents();
    // Node 4 is the scroller (element 3); the menu opens on its title.
    int node = -1;
    // Finds the node drawn for element 3. Node indexes and element indexes are not the same, so
    // the graph is searched rather than assumed.
    for (std::size_t i = 0; i < dock->scene()->graph().nodes.size(); ++i) {
        if (dock->scene()->graph().nodes[i].elementIndex == 3) {
            node = int(i);
        }
    }
    QVERIFY(node >= 0);
    QGraphicsItem *item = dock->scene()->nodeItem(node);
    const QPoint at = dock->view()->mapFromScene(
        item->mapToScene(QPointF(item->boundingRect().width() / 2, 6)));
    const QStringList offered = offeredActions([&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                dock->view()->viewport()->mapToGlobal(at));
        // sendEvent delivers the event at once to the viewport, where the view receives its
        // context menu events.
        QApplication::sendEvent(dock->view()->viewport(), &event);
    });
    QVERIFY(offered.contains(QStringLiteral("actionSaveElementTemplate")));
    // The right click also selected the node, which is what the menu's save then acts on.
    QVERIFY(item->isSelected());
    // What the menu's entry does once named, while the menu is the graph's: the graph's
    // chosen element is kept.
    actions()->setMenuView(dock);
    QVERIFY2(actions()->saveElementTemplate(QStringLiteral("From graph"), false),
             qPrintable(m_window->w().statusBar()->currentMessage()));
    // Cleared again so the actions do not stay pointed at the graph after the menu's entry has
    // run.
    actions()->setMenuView(nullptr);
    QCOMPARE(actions()->templateStore().userEntry(QStringLiteral("From graph"))->className,
             QStringLiteral("eCTexCoordSrcScroller"));
}

// Each row gives the answer picked when File > New asks for a template. It also says whether that
// answer is the user's own template saved in the test.
void TemplateWindowTest::newMaterialFromTheUsersTemplate_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("users");
    // The user's template is listed by its name and shader class; a generic one is matched either
    // marked as generic or by its kind alone.
    QTest::newRow("the user's, by name and shader") << "Stone - eCShaderDefault" << true;
    QTest::newRow("generic, marked") << "leafs (generic)" << false;
    QTest::newRow("generic, by kind") << "leafs" << false;
}

void TemplateWindowTest::newMaterialFromTheUsersTemplate()
{
    QFETCH(QString, answer);
    QFETCH(bool, users);
    openTypical();
    // The material is saved as a user template named "Stone" before New runs, so it is among the
    // choices.
    QVERIFY(actions()->saveMaterialTemplate(QStringLiteral("Stone"), false));
    // Copies of the sixteen-byte token of every element, to compare with the tokens of the new
    // material.
    std::vector<std::array<std::uint8_t, 16>> before;
    for (const auto &element :
         ModelList::shaderElements(document()->file())->shader()->ShaderElements) {
        std::array<std::uint8_t, 16> token;
        std::memcpy(token.data(), shape::elementBase(*element)->Token.Guid, 16);
        before.push_back(token);
    }

    // A queued answer for the choice the New action asks, used in place of a user's pick.
    m_window->script->itemAnswers.append(answer);
    m_window->w().action(MainWindow::ActionId::New)->trigger();
    QVERIFY(document() != nullptr);
    // The new material has no file: the title calls it Untitled, and no path under the template
    // folder enters the recent files.
    QVERIFY(document()->path().isEmpty());
    QVERIFY(shownTitle(m_window->w()).endsWith(QStringLiteral(" - Untitled")));
    for (const QString &recent : m_window->w().recentFiles()) {
        QVERIFY(!recent.startsWith(templates()));
    }
    // A generic answer is checked only by the class of the material it makes.
    if (!users) {
        QCOMPARE(QString::fromStdString(document()->file().Data.ClassName.Value.str()),
                 QStringLiteral("eCShaderLeafs"));
        return;
    }
    // The new material has as many elements as the template, each with a new token, so it shares
    // no token with the material it came from.
    QCOMPARE(elementCount(), before.size());
    const auto &elements = ModelList::shaderElements(document()->file())->shader()->ShaderElements;
    for (std::size_t i = 0; i < before.size(); ++i) {
        QVERIFY(std::memcmp(shape::elementBase(*elements[i])->Token.Guid, before[i].data(), 16) !=
                0);
    }
    // Save As asks for a name and leaves the template as it was.
    const QString path = m_dir->filePath(QStringLiteral("new._xmat"));
    // Saving under a new path leaves the template entry readable.
    m_window->saveAs(path);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(actions()->templateStore().userEntry(QStringLiteral("Stone"))->usable());
}

void TemplateWindowTest::addPropertyOffersWhatTheDataFoldersCarry()
{
    // A data folder whose samplers carry a property the generic template does not know.
    QFile source(examplePath(QStringLiteral("typical.xmatgen")));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray description = source.readAll();
    // The new property is inserted right after an existing line of the description. replace() does
    // nothing when that line is absent, hence the contains check that follows.
    description.replace("property UseMipMaps bool { bool 1 }",
                        "property UseMipMaps bool { bool 1 }\n"
                        "property Glint float { f32 0.5 }");
    QVERIFY(description.contains("Glint"));
    // The composed material goes into a data folder of its own inside the test's folder.
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    QFile made(data + QStringLiteral("/glint._xmat"));
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.write(QByteArray::fromStdString(xmatgen::composeFile(description.toStdString())));
    made.close();

    openTypical();
    makeCurrent(elementPath(7, 0));
    // Element 0 is current, and without data folders Glint is not offered.
    QVERIFY(actions()->offeredProperties().filter(QStringLiteral("Glint")).isEmpty());
    actions()->setDataFolders({data});
    const QStringList offered = actions()->offeredProperties().filter(QStringLiteral("Glint"));
    // The offer names the property, its type and value, and how many objects in the folders carry
    // it: here both of two.
    QCOMPARE(offered, QStringList{QStringLiteral("Glint (float) = 0.5, in 2 of 2 objects")});
    // The offer's own text is passed back to add it, and the add is one undo step.
    QVERIFY(actions()->addOfferedProperty(offered.front()));
    QCOMPARE(document()->undoStack()->undoText(), QStringLiteral("Add property 'Glint'"));
    // Held now, so no longer offered.
    QVERIFY(actions()->offeredProperties().filter(QStringLiteral("Glint")).isEmpty());
}

void TemplateWindowTest::managerRenamesAndDeletes()
{
    openTypical();
    QVERIFY(actions()->saveMaterialTemplate(QStringLiteral("Stone"), false));
    makeCurrent(elementPath(7, 0));
    QVERIFY(actions()->saveElementTemplate(QStringLiteral("Sampler"), false));
    // Two saved templates plus an empty file in the elements folder, which cannot be read as a
    // template.
    QVERIFY(QDir().mkpath(templates() + QStringLiteral("/elements")));
    QFile broken(templates() + QStringLiteral("/elements/Broken._xmat"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.close();

    // The dialog works on its own store over the same folder, separate from the window's. The last
    // check shows the window's store sees the rename on disk.
    TemplateStore store(templates());
    TemplatesDialog dialog(store);
    QListWidget *list = dialog.list();
    // Entries are listed in name order. An unreadable entry shows its reason in place of a kind
    // and class.
    QCOMPARE(list->count(), 3);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Broken - cannot be read: ")));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Sampler - element, eCColorSrcSampler"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("Stone - material, eCShaderDefault"));

    // Renaming to a name that differs from an existing one only in case is refused and sets the
    // problem text. A successful rename clears that text and keeps the renamed entry current.
    QVERIFY(!dialog.renameTemplate(QStringLiteral("Stone"), QStringLiteral("sampler")));
    QVERIFY(!dialog.problemText().isEmpty());
    QVERIFY(dialog.renameTemplate(QStringLiteral("Stone"), QStringLiteral("Quarry")));
    QVERIFY(dialog.problemText().isEmpty());
    QCOMPARE(list->currentItem()->text(), QStringLiteral("Quarry - material, eCShaderDefault"));
    // An unreadable entry can still be removed.
    QVERIFY(dialog.removeTemplate(QStringLiteral("Broken")));
    QCOMPARE(list->count(), 2);
    QVERIFY(actions()->templateStore().userEntry(QStringLiteral("Quarry")));
}

void TemplateWindowTest::templateFolderSetting()
{
    // A default-constructed value has no folder of its own and falls back to the default, which
    // ends in /templates.
    assets::DataFolders folders;
    QVERIFY(folders.userTemplateFolder().endsWith(QStringLiteral("/templates")));
    QCOMPARE(folders.userTemplateFolder(), assets::DataFolders::defaultTemplateFolder());
    // The application's names are the window's afterwards, as before.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Glazewright Varor"));

    folders.templateFolder = m_dir->filePath(QStringLiteral("mine"));
    DataFoldersDialog dialog(folders);
    // The dialog shows the folder it was given. Clearing its field falls back to the default
    // rather than to an empty path.
    QCOMPARE(dialog.templateFolderEdit()->text(), folders.templateFolder);
    QCOMPARE(dialog.folders().templateFolder, folders.templateFolder);
    dialog.templateFolderEdit()->clear();
    QCOMPARE(dialog.folders().userTemplateFolder(), assets::DataFolders::defaultTemplateFolder());

    // Kept in the settings; the default is kept as none, so it follows the program.
    QSettings settings(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    folders.save(settings);
    const QSettings shared(m_dir->filePath(QStringLiteral("shared.ini")), QSettings::IniFormat);
    QCOMPARE(assets::DataFolders::load(settings, shared).userTemplateFolder(),
             folders.templateFolder);
    // Saving the default folder stores none, so loading gives an empty folder. userTemplateFolder
    // turns that into whatever the default then is.
    folders.templateFolder = assets::DataFolders::defaultTemplateFolder();
    folders.save(settings);
    QVERIFY(assets::DataFolders::load(settings, shared).templateFolder.isEmpty());
}

GLAZEWRIGHT_APP_TEST_MAIN(TemplateWindowTest)
#include "tst_templatewindow.moc"
