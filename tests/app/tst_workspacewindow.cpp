// SPDX-License-Identifier: GPL-3.0-or-later
// Many materials from the window: the materials panel lists a folder, filters and opens;
// quick open ranks and opens; Find in Folder streams its results and opens a row; Replace
// in Folder writes the checked changes, changes the open material through its document,
// and its undo puts every file back unless it changed on disk since; the open material's
// changes saved as a recipe.
#include "MainWindowTestSupport.h"

#include "FolderSearchDock.h"
#include "MaterialRows.h"
#include "MaterialsDock.h"
#include "PropertyRowTexts.h"
#include "QuickOpenDialog.h"
#include "Recipe.h"
#include "WorkspaceTool.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

// Leaves below `parent` in the view, through the filter.
int visibleLeaves(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    // A row counts as one leaf when it has no children and carries a non-empty value in
    // Qt::UserRole + 1; any other row adds the leaves found below it. With the five examples and
    // the filter "SKY" this gives 1.
    int leaves = 0;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        leaves += model->rowCount(index) == 0 && !index.data(Qt::UserRole + 1).toString().isEmpty()
                      ? 1
                      : visibleLeaves(model, index);
    }
    return leaves;
}

// Depth first, in row order: returns the first row at any depth whose shown text equals `name`, or
// an invalid index. It is called again after each change, since a plain model index may not
// survive one.
QModelIndex leafNamed(const QAbstractItemModel *model, const QString &name,
                      const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name) {
            return index;
        }
        const QModelIndex below = leafNamed(model, name, index);
        if (below.isValid()) {
            return below;
        }
    }
    return {};
}

// The five examples init copies into the mod folder: typical._xmat goes into the stone sub folder,
// the rest into the folder itself.
const char *const Examples[] = {"typical._xmat", "leafs._xmat", "particle._xmat", "sky-dome._xmat",
                                "light-streaks._xmat"};

} // namespace

// Each test starts from cleared settings, a temporary mod folder holding the five examples and a
// new window. cleanup removes the window and folder again.
class WorkspaceWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void materialsPanel();
    void quickOpen();
    void findInFolderOpensTheRow();
    void secondFindFromTheIndex();
    void refusedQueryReadsNothing();
    void modeChangedWhileSearching_data();
    void modeChangedWhileSearching();
    void replaceInFolderAndUndo();
    void folderUndoAfterRestart();
    void changesSavedAsRecipe();
    void recipeAppliedFromTheWindow();
    void recipeRefusedInTheWindow();

private:
    // A path under the mod folder of the test's temporary folder, where init copies the examples.
    QString mod(const QString &name) const
    {
        return m_dir->filePath(QStringLiteral("mod/") + name);
    }
    WorkspaceTool &tool() { return *m_window->w().workspaceTool(); }
    bool runSearch();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WindowUnderTest> m_window;
};

void WorkspaceWindowTest::initTestCase()
{
    installReportHandlers("", false);
}

void WorkspaceWindowTest::init()
{
    // Settings are cleared before the window exists, so nothing an earlier test's window kept
    // reaches this one.
    clearAllSettings();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("mod/stone")));
    for (const char *name : Examples) {
        // Only typical._xmat lands in a sub folder, which gives the panel and the searches a
        // nested file.
        const QString target = mod(QString::fromLatin1(name) == QLatin1String("typical._xmat")
                                       ? QStringLiteral("stone/typical._xmat")
                                       : QString::fromLatin1(name));
        QVERIFY(QFile::copy(examplePath(QString::fromLatin1(name)), target));
        // The copies are made writable by their owner, since the replace and recipe tests write
        // into them.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    m_window = std::make_unique<WindowUnderTest>();
    m_window->w().resize(900, 700);
    m_window->w().show();
    // All five materials are found from this one folder; the panel, quick open and the searches
    // all read it.
    tool().setFolders({m_dir->filePath(QStringLiteral("mod"))});
}

void WorkspaceWindowTest::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

bool WorkspaceWindowTest::runSearch()
{
    // The spy is made before the click, so a finished signal sent during the click is still
    // counted. wait() runs only when none came yet; it waits up to thirty seconds and returns
    // false on timeout.
    FolderSearchDock *dock = tool().searchDock();
    QSignalSpy finished(dock, &FolderSearchDock::finished);
    QTest::mouseClick(dock->runButton(), Qt::LeftButton);
    return finished.count() > 0 || finished.wait(30000);
}

void WorkspaceWindowTest::materialsPanel()
{
    MaterialsDock *dock = tool().materialsDock();
    m_window->w().action(MainWindow::ActionId::ShowMaterials)->trigger();
    QVERIFY(dock->isVisible());
    // All five examples are listed, the nested one included.
    QCOMPARE(dock->materials().size(), 5);
    const QAbstractItemModel *model = dock->view()->model();
    QCOMPARE(visibleLeaves(model), 5);

    // Filtering ignores case: "SKY" keeps sky-dome._xmat only. Adding "x" makes "SKYx", which
    // matches nothing, and clearing the field brings all five back.
    QTest::keyClicks(dock->filterField(), QStringLiteral("SKY"));
    QCOMPARE(visibleLeaves(model), 1);
    QTest::keyClicks(dock->filterField(), QStringLiteral("x"));
    QCOMPARE(visibleLeaves(model), 0);
    dock->filterField()->clear();
    QCOMPARE(visibleLeaves(model), 5);

    // A material in a sub folder opens from the panel and is shown as the open one.
    const QModelIndex typical = leafNamed(model, QStringLiteral("typical._xmat"));
    QVERIFY(typical.isValid());
    // The open material is shown in bold, and none is open yet.
    QVERIFY(!typical.data(Qt::FontRole).value<QFont>().bold());
    // The view's activated signal stands in for a double click or Enter; QTRY_COMPARE waits until
    // the material has opened.
    emit dock->view()->activated(typical);
    QTRY_COMPARE(m_window->w().filePath(), mod(QStringLiteral("stone/typical._xmat")));
    // Looked up again rather than reusing the earlier index; only the open material is bold.
    QVERIFY(
        leafNamed(model, QStringLiteral("typical._xmat")).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(
        !leafNamed(model, QStringLiteral("leafs._xmat")).data(Qt::FontRole).value<QFont>().bold());
}

void WorkspaceWindowTest::quickOpen()
{
    // The dialog lists all five names before anything is typed.
    m_window->w().action(MainWindow::ActionId::QuickOpen)->trigger();
    QuickOpenDialog *dialog = tool().quickOpenDialog();
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->list()->count(), 5);
    QTest::keyClicks(dialog->nameField(), QStringLiteral("s"));
    // A name that starts with it, then one with a word that does, then one that holds it.
    QCOMPARE(dialog->list()->item(0)->text(), QStringLiteral("sky-dome._xmat"));
    QCOMPARE(dialog->list()->item(1)->text(), QStringLiteral("light-streaks._xmat"));
    QCOMPARE(dialog->list()->item(2)->text(), QStringLiteral("leafs._xmat"));
    // With "str", only light-streaks._xmat is left. Return opens the first row and closes the
    // dialog.
    QTest::keyClicks(dialog->nameField(), QStringLiteral("tr"));
    QCOMPARE(dialog->list()->count(), 1);
    QCOMPARE(dialog->list()->item(0)->text(), QStringLiteral("light-streaks._xmat"));
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    QTRY_COMPARE(m_window->w().filePath(), mod(QStringLiteral("light-streaks._xmat")));
    QVERIFY(!dialog->isVisible());
}

void WorkspaceWindowTest::findInFolderOpensTheRow()
{
    // Find in Folder opens the dock in find mode, not replace mode.
    m_window->w().action(MainWindow::ActionId::FindInFolder)->trigger();
    FolderSearchDock *dock = tool().searchDock();
    QVERIFY(dock->isVisible());
    QVERIFY(!dock->replaceMode());
    // Rows are ImageFilePath values at any depth; the feeds field, with its any box checked,
    // narrows them by ColorSrcDiffuse.
    dock->pathField()->setText(QStringLiteral("**/ImageFilePath"));
    dock->feedsField()->setText(QStringLiteral("ColorSrcDiffuse"));
    dock->feedsAnyBox()->setChecked(true);
    QVERIFY(runSearch());
    QTreeWidget *results = dock->results();
    // Grouped by file, in name order: every example but the sky has one such texture.
    QCOMPARE(results->topLevelItemCount(), 4);
    // The stone sub folder sorts after leafs, light-streaks and particle, so the typical material
    // is the fourth and last group.
    QTreeWidgetItem *file = results->topLevelItem(3);
    QCOMPARE(file->text(0), mod(QStringLiteral("stone/typical._xmat")));
    QCOMPARE(file->childCount(), 1);
    QVERIFY(file->child(0)->text(0).endsWith(QLatin1String(": Textures/Stone_Quarry_Diffuse.dds")));
    // The status counts rows and files found, files searched, and files that could not be read.
    QVERIFY2(dock->status()->text().contains(
                 QLatin1String("4 rows found in 4 files; 5 files searched, 0 could not")),
             qPrintable(dock->status()->text()));

    // Double-clicking the row opens its file. It also makes current the tree row whose path starts
    // the result's text before ": ".
    emit results->itemDoubleClicked(file->child(0), 0);
    QTRY_COMPARE(m_window->w().filePath(), mod(QStringLiteral("stone/typical._xmat")));
    QtBrowserItem *current = m_window->w().propertyBrowser()->currentItem();
    QVERIFY(current != nullptr);
    QVERIFY(
        file->child(0)->text(0).startsWith(PropertyRowTexts::path(current) + QStringLiteral(": ")));
}

// The second search of the session reads no file again, a replacement's files are read
// again after Apply, and the results are those of a first search.
void WorkspaceWindowTest::secondFindFromTheIndex()
{
    m_window->w().action(MainWindow::ActionId::FindInFolder)->trigger();
    FolderSearchDock *dock = tool().searchDock();
    dock->pathField()->setText(QStringLiteral("**/ImageFilePath"));
    // The first search reads each of the five files once.
    QVERIFY(runSearch());
    const QString firstStatus = dock->status()->text();
    QCOMPARE(tool().index().reads(), std::size_t(5));
    // The same query again is answered without reading: the read count stays at 5 and the status
    // is identical.
    dock->pathField()->setText(QStringLiteral("**/ImageFilePath"));
    QVERIFY(runSearch());
    QCOMPARE(tool().index().reads(), std::size_t(5));
    QCOMPARE(dock->status()->text(), firstStatus);

    m_window->w().action(MainWindow::ActionId::ReplaceInFolder)->trigger();
    dock->fromField()->setText(QStringLiteral("Textures/"));
    dock->toField()->setText(QStringLiteral("Textures/HD/"));
    QVERIFY(runSearch());
    // Apply writes all five files, since every row is left checked.
    QTest::mouseClick(dock->applyButton(), Qt::LeftButton);
    m_window->w().action(MainWindow::ActionId::FindInFolder)->trigger();
    // Only values now starting with Textures/HD/ match. This search reads the five written files
    // again, so reads reach 10, and it finds eight rows in them.
    dock->valueField()->setText(QStringLiteral("^Textures/HD/"));
    QVERIFY(runSearch());
    QCOMPARE(tool().index().reads(), std::size_t(10));
    QVERIFY2(dock->status()->text().startsWith(QLatin1String("8 rows found in 5 files")),
             qPrintable(dock->status()->text()));
}

void WorkspaceWindowTest::modeChangedWhileSearching_data()
{
    // Chooses whether the first search runs in replace mode and the switch goes to find, or the
    // other way round.
    QTest::addColumn<bool>("replaceFirst");
    QTest::newRow("find, then Replace in Folder") << false;
    QTest::newRow("replace, then Find in Folder") << true;
}

// Results of a search started before the dock changed between find and replace are not
// shown: a find's rows would otherwise be listed, checked, as changes to apply.
void WorkspaceWindowTest::modeChangedWhileSearching()
{
    QFETCH(bool, replaceFirst);
    using Id = MainWindow::ActionId;
    m_window->w().action(replaceFirst ? Id::ReplaceInFolder : Id::FindInFolder)->trigger();
    FolderSearchDock *dock = tool().searchDock();
    // Both the find and replace fields are filled, so the search can run in either mode.
    dock->pathField()->setText(QStringLiteral("**/ImageFilePath"));
    dock->fromField()->setText(QStringLiteral("Textures/"));
    dock->toField()->setText(QStringLiteral("Textures/HD/"));
    // Made before the click for the same reason as in runSearch.
    QSignalSpy finished(dock, &FolderSearchDock::finished);
    QTest::mouseClick(dock->runButton(), Qt::LeftButton);
    QVERIFY(dock->isRunning());
    // Before the first result is delivered (they come as queued calls), the other mode.
    m_window->w().action(replaceFirst ? Id::FindInFolder : Id::ReplaceInFolder)->trigger();
    QCOMPARE(dock->replaceMode(), !replaceFirst);
    // Once the stale search ends, processEvents runs whatever it still had queued. The checks then
    // see its results dropped: no rows, no Apply, no checked changes and no counts in the status.
    QVERIFY(finished.count() > 0 || finished.wait(30000));
    QCoreApplication::processEvents();
    QCOMPARE(dock->results()->topLevelItemCount(), 0);
    QVERIFY(!dock->applyButton()->isEnabled());
    QVERIFY(dock->checkedChanges().empty());
    QVERIFY2(!dock->status()->text().contains(QLatin1String("found")) &&
                 !dock->status()->text().contains(QLatin1String("changes")),
             qPrintable(dock->status()->text()));

    // The next search shows its own results.
    QVERIFY(runSearch());
    QCOMPARE(dock->results()->topLevelItemCount(), 5);
}

void WorkspaceWindowTest::refusedQueryReadsNothing()
{
    m_window->w().action(MainWindow::ActionId::FindInFolder)->trigger();
    FolderSearchDock *dock = tool().searchDock();
    // The class field names no known class, so start() refuses at once: nothing runs, the status
    // names the class and no rows appear.
    dock->pathField()->setText(QStringLiteral("**/Value"));
    dock->classField()->setText(QStringLiteral("eCNoSuchClass"));
    QVERIFY(!dock->start());
    QVERIFY(!dock->isRunning());
    QVERIFY(dock->status()->text().contains(QLatin1String("unknown class \"eCNoSuchClass\"")));
    QCOMPARE(dock->results()->topLevelItemCount(), 0);
}

void WorkspaceWindowTest::replaceInFolderAndUndo()
{
    // The typical material is opened first, so the replace has an open document to change.
    const QString typical = mod(QStringLiteral("stone/typical._xmat"));
    m_window->open(typical);
    QTRY_VERIFY(m_window->w().materialDocument() != nullptr);
    // The bytes of all five files before anything runs, compared after the preview and again after
    // the undo.
    QMap<QString, QByteArray> before;
    for (const QString &path : tool().materialsDock()->materials()) {
        before.insert(path, readAll(path));
    }

    m_window->w().action(MainWindow::ActionId::ReplaceInFolder)->trigger();
    FolderSearchDock *dock = tool().searchDock();
    QVERIFY(dock->replaceMode());
    dock->pathField()->setText(QStringLiteral("**/ImageFilePath"));
    dock->fromField()->setText(QStringLiteral("Textures/"));
    dock->toField()->setText(QStringLiteral("Textures/HD/"));
    // The preview lists one group per file, five in all, and writes nothing.
    QVERIFY(runSearch());
    QTreeWidget *results = dock->results();
    QCOMPARE(results->topLevelItemCount(), 5);
    // The preview wrote nothing.
    for (auto it = before.begin(); it != before.end(); ++it) {
        QCOMPARE(readAll(it.key()), it.value());
    }
    // The sky's second sampler is left out.
    QTreeWidgetItem *sky = nullptr;
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
        if (results->topLevelItem(i)->text(0).endsWith(QLatin1String("sky-dome._xmat"))) {
            sky = results->topLevelItem(i);
        }
    }
    QVERIFY(sky != nullptr);
    QCOMPARE(sky->childCount(), 2);
    QVERIFY(sky->child(1)->text(0).endsWith(
        QStringLiteral("Textures/Sky_Cube.dds \u2192 Textures/HD/Sky_Cube.dds")));
    sky->child(1)->setCheckState(0, Qt::Unchecked);

    QVERIFY(dock->applyButton()->isEnabled());
    // Four files are written. The fifth, the open material, changes in its document instead, and
    // its file keeps its old bytes.
    QTest::mouseClick(dock->applyButton(), Qt::LeftButton);
    QVERIFY2(dock->status()->text().startsWith(
                 QLatin1String("Replaced in 4 files; the open material changed")),
             qPrintable(dock->status()->text()));
    // The open material changed through its document, as one undo step; its file did not.
    MaterialDocument *document = m_window->w().materialDocument();
    QVERIFY(document->isModified());
    QCOMPARE(document->undoStack()->count(), 1);
    QCOMPARE(readAll(typical), before.value(typical));
    const QString skyPath = mod(QStringLiteral("sky-dome._xmat"));
    QVERIFY(readAll(skyPath).contains("Textures/HD/Sky_Clouds.dds"));
    QVERIFY(readAll(skyPath).contains("Textures/Sky_Cube.dds"));
    QVERIFY(!readAll(skyPath).contains("Textures/HD/Sky_Cube.dds"));

    // A second Apply of the now stale preview is refused and keeps the way back.
    const QByteArray skyReplaced = readAll(skyPath);
    QTest::mouseClick(dock->applyButton(), Qt::LeftButton);
    QVERIFY2(dock->status()->text().startsWith(QLatin1String("Replaced in 0 files")),
             qPrintable(dock->status()->text()));
    QCOMPARE(readAll(skyPath), skyReplaced);
    // The folder undo stays enabled after the refused Apply, and the document still holds one
    // step.
    QAction *undo = m_window->w().action(MainWindow::ActionId::UndoReplaceInFolder);
    QVERIFY(undo->isEnabled());
    QCOMPARE(document->undoStack()->count(), 1);

    // The open material's part is undone with the rest, and the two entries differ.
    QVERIFY(undo->text() != m_window->w().findChild<QAction *>(QStringLiteral("actionUndo"))->text());
    // Undo restores the four written files and undoes the open document's step, so the document is
    // no longer modified. Every file then matches the bytes taken at the start.
    undo->trigger();
    QVERIFY2(dock->status()->text().startsWith(QLatin1String("Restored 4 files")),
             qPrintable(dock->status()->text()));
    QVERIFY(!document->isModified());
    QVERIFY(!undo->isEnabled());
    for (auto it = before.begin(); it != before.end(); ++it) {
        QCOMPARE(readAll(it.key()), it.value());
    }
}

// The way back of a Replace in Folder outlives the window; a file changed on disk since is
// named and left as it is.
void WorkspaceWindowTest::folderUndoAfterRestart()
{
    // No material is open here, so Apply writes all five files.
    QMap<QString, QByteArray> before;
    for (const QString &path : tool().materialsDock()->materials()) {
        before.insert(path, readAll(path));
    }
    m_window->w().action(MainWindow::ActionId::ReplaceInFolder)->trigger();
    FolderSearchDock *dock = tool().searchDock();
    dock->pathField()->setText(QStringLiteral("**/ImageFilePath"));
    dock->fromField()->setText(QStringLiteral("Textures/"));
    dock->toField()->setText(QStringLiteral("Textures/HD/"));
    QVERIFY(runSearch());
    QTest::mouseClick(dock->applyButton(), Qt::LeftButton);
    QVERIFY2(dock->status()->text().startsWith(QLatin1String("Replaced in 5 files")),
             qPrintable(dock->status()->text()));

    // The window is destroyed, then leafs._xmat is changed on disk by appending bytes, as another
    // program might.
    m_window.reset();
    const QString leafs = mod(QStringLiteral("leafs._xmat"));
    const QByteArray changedLater = readAll(leafs) + QByteArray("later");
    QVERIFY(writeAll(leafs, changedLater));

    // A new window still offers the undo of the earlier Replace in Folder.
    m_window = std::make_unique<WindowUnderTest>();
    QAction *undo = m_window->w().action(MainWindow::ActionId::UndoReplaceInFolder);
    QVERIFY(undo->isEnabled());
    QVERIFY(undo->toolTip().contains(QLatin1String("Replace in Folder")));
    // Four files are restored. leafs._xmat, changed since, is named in the status and keeps its
    // appended bytes.
    undo->trigger();
    dock = tool().searchDock();
    QVERIFY2(
        dock->status()->text().startsWith(QLatin1String("Restored 4 files; changed on disk since")),
        qPrintable(dock->status()->text()));
    QVERIFY(dock->status()->text().contains(leafs));
    QVERIFY(!undo->isEnabled());
    for (auto it = before.begin(); it != before.end(); ++it) {
        QCOMPARE(readAll(it.key()), it.key() == leafs ? changedLater : it.value());
    }
}

void WorkspaceWindowTest::changesSavedAsRecipe()
{
    const QString typical = mod(QStringLiteral("stone/typical._xmat"));
    m_window->open(typical);
    QTRY_VERIFY(m_window->w().materialDocument() != nullptr);
    MaterialDocument *document = m_window->w().materialDocument();
    QVERIFY(m_window->w().action(MainWindow::ActionId::SaveRecipe)->isEnabled());
    // Two edits, as the tree makes them.
    const exchange::MaterialRows rows(document->file());
    std::string reason;
    const int mask = rows.find("Data/MaskReference", reason);
    const int texture = rows.find("Data/ShaderElements[1]/ImageFilePath", reason);
    QVERIFY(mask >= 0 && texture >= 0);
    // Each row's member pointer is cast to the type of its value: a byte for the mask reference, a
    // string for the texture path. Both are changed through the document, as the tree does.
    document->changeValue(*static_cast<std::uint8_t *>(rows.rows()[std::size_t(mask)].member),
                          std::uint8_t(64), QStringLiteral("Value"));
    document->changeString(*static_cast<std::string *>(rows.rows()[std::size_t(texture)].member),
                           "Textures/Rock_N.dds", QStringLiteral("Value"));
    const QString recipePath = m_dir->filePath(QStringLiteral("changes.json"));
    QString error;
    // The recipe is built from the open material's changes; on failure, the error text is shown.
    QVERIFY2(tool().saveRecipe(recipePath, &error), qPrintable(error));

    const std::optional<workspace::Recipe> recipe =
        workspace::Recipe::fromJson(readAll(recipePath).toStdString(), reason);
    QVERIFY2(recipe, reason.c_str());
    QCOMPARE(int(recipe->steps.size()), 2);
    // Applied to another copy of the file, the recipe makes the same material.
    const auto checked = workspace::CheckedRecipe::check(*recipe, reason);
    QVERIFY(checked);
    // The copy is opened from the file on disk, which lacks the unsaved edits until the recipe
    // adds them.
    std::unique_ptr<MaterialDocument> copy = MaterialDocument::open(typical, &error);
    QVERIFY(copy);
    std::vector<workspace::CheckedRecipe::StepChanges> changes;
    QVERIFY2(checked->apply(*copy, changes, reason), reason.c_str());
    std::string edited;
    std::string replayed;
    // Both documents are written to memory and compared byte for byte.
    QVERIFY(document->writeToMemory(edited, &error));
    QVERIFY(copy->writeToMemory(replayed, &error));
    QVERIFY(edited == replayed);
}

// A recipe loaded in the window: its preview lists every change of every step, a file left
// unchecked stays as it is, the open material (with an unsaved edit the preview already
// sees) changes as one undo step, and Undo Replace in Folder puts the written files back.
void WorkspaceWindowTest::recipeAppliedFromTheWindow()
{
    const QString typical = mod(QStringLiteral("stone/typical._xmat"));
    m_window->open(typical);
    QTRY_VERIFY(m_window->w().materialDocument() != nullptr);
    MaterialDocument *document = m_window->w().materialDocument();
    {
        // The unsaved edit is made first; the rows object lives only inside this block.
        const exchange::MaterialRows rows(document->file());
        std::string reason;
        const int texture = rows.find("Data/ShaderElements[1]/ImageFilePath", reason);
        QVERIFY(texture >= 0);
        document->changeString(
            *static_cast<std::string *>(rows.rows()[std::size_t(texture)].member),
            "Textures/Rock_N.dds", QStringLiteral("Value"));
    }
    // Taken after the unsaved edit, which stays in the document, so the files still hold their
    // saved bytes.
    QMap<QString, QByteArray> before;
    for (const QString &path : tool().materialsDock()->materials()) {
        before.insert(path, readAll(path));
    }
    const QString recipePath = m_dir->filePath(QStringLiteral("hd.json"));
    // Two steps. The first is a regex replace whose lookahead leaves paths already under
    // Textures/HD/ alone. The second removes the UseMipMaps property from element 0.
    QVERIFY(writeAll(recipePath, R"json({
        "format": "glazewright-recipe", "formatVersion": 1, "name": "HD",
        "steps": [
            {"query": {"path": "**/ImageFilePath"}, "action": "replace",
             "from": "^Textures/(?!HD/)", "to": "Textures/HD/", "regex": true},
            {"query": {"path": "Data/ShaderElements[0]/ImageFilePath"},
             "action": "remove-property", "property": "UseMipMaps"}
        ]})json"));
    FolderSearchDock *dock = tool().searchDock();
    QSignalSpy finished(dock, &FolderSearchDock::finished);
    // Loading starts the preview search, which the spy waits for.
    QVERIFY(tool().loadRecipe(recipePath));
    QVERIFY(finished.count() > 0 || finished.wait(30000));
    QVERIFY(dock->isVisible());
    // The dock is titled Apply Recipe and hides the path field, since the queries come from the
    // recipe.
    QCOMPARE(dock->windowTitle(), QStringLiteral("Apply Recipe"));
    QVERIFY(!dock->pathField()->isVisible());
    QTreeWidget *results = dock->results();
    QCOMPARE(results->topLevelItemCount(), 5);
    for (auto it = before.begin(); it != before.end(); ++it) {
        QCOMPARE(readAll(it.key()), it.value());
    }
    QTreeWidgetItem *open = nullptr;
    QTreeWidgetItem *leafs = nullptr;
    // Every file in the preview starts checked. The open material and leafs._xmat are picked out
    // by name.
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = results->topLevelItem(i);
        QCOMPARE(item->checkState(0), Qt::Checked);
        if (item->text(0) == typical) {
            open = item;
        } else if (item->text(0).endsWith(QLatin1String("leafs._xmat"))) {
            leafs = item;
        }
    }
    QVERIFY(open != nullptr && leafs != nullptr);
    QStringList shown;
    for (int i = 0; i < open->childCount(); ++i) {
        shown << open->child(i)->text(0);
    }
    // The unsaved edit is what the recipe sees; the property step follows the replacements.
    QVERIFY2(shown.contains(QStringLiteral(
                 "Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[1]/Properties[4]/"
                 "Properties[0]/Data/Value: Textures/Rock_N.dds \u2192 Textures/HD/Rock_N.dds")),
             qPrintable(shown.join(QLatin1Char('\n'))));
    QCOMPARE(shown.last(), QStringLiteral("Data/ClassData/Inherited/ShaderElements[7]/"
                                          "ShaderElements[0]/UseMipMaps: true \u2192 (absent)"));
    // leafs._xmat is left out, so Apply writes three files: the five, less the open material and
    // the unchecked one.
    leafs->setCheckState(0, Qt::Unchecked);

    QVERIFY(dock->applyButton()->isEnabled());
    QTest::mouseClick(dock->applyButton(), Qt::LeftButton);
    QVERIFY2(dock->status()->text().startsWith(
                 QLatin1String("Recipe applied to 3 files; the open material changed")),
             qPrintable(dock->status()->text()));
    // The open document now holds two steps: the earlier edit, and the recipe as one step named
    // after it.
    QCOMPARE(document->undoStack()->count(), 2);
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Apply recipe 'HD'"));
    QCOMPARE(readAll(typical), before.value(typical));
    const QString leafsPath = mod(QStringLiteral("leafs._xmat"));
    QCOMPARE(readAll(leafsPath), before.value(leafsPath));
    const QString skyPath = mod(QStringLiteral("sky-dome._xmat"));
    QVERIFY(readAll(skyPath).contains("Textures/HD/Sky_Clouds.dds"));
    std::string reason;
    QVERIFY(exchange::MaterialRows(document->file())
                .find("Data/ShaderElements[0]/UseMipMaps", reason) < 0);

    // Undo Replace in Folder restores the three written files and undoes only the recipe's step of
    // the document. That leaves index 1, so UseMipMaps is back and the edit remains.
    m_window->w().action(MainWindow::ActionId::UndoReplaceInFolder)->trigger();
    QVERIFY2(dock->status()->text().startsWith(QLatin1String("Restored 3 files")),
             qPrintable(dock->status()->text()));
    for (auto it = before.begin(); it != before.end(); ++it) {
        QCOMPARE(readAll(it.key()), it.value());
    }
    // The open material's part went with the rest; the edit before it stays.
    QCOMPARE(document->undoStack()->index(), 1);
    QVERIFY(exchange::MaterialRows(document->file())
                .find("Data/ShaderElements[0]/UseMipMaps", reason) >= 0);
}

void WorkspaceWindowTest::recipeRefusedInTheWindow()
{
    const QString recipePath = m_dir->filePath(QStringLiteral("next.json"));
    // The recipe declares format version 2. loadRecipe returns false, yet the dock opens to show
    // why, with no rows and no search running.
    QVERIFY(writeAll(recipePath,
                     R"({"format": "glazewright-recipe", "formatVersion": 2, "steps": []})"));
    QVERIFY(!tool().loadRecipe(recipePath));
    FolderSearchDock *dock = tool().searchDock();
    QVERIFY(dock->isVisible());
    QVERIFY2(dock->status()->text().contains(QLatin1String("version 2 is not the version")),
             qPrintable(dock->status()->text()));
    QCOMPARE(dock->results()->topLevelItemCount(), 0);
    QVERIFY(!dock->isRunning());
}

GLAZEWRIGHT_APP_TEST_MAIN(WorkspaceWindowTest)
#include "tst_workspacewindow.moc"
