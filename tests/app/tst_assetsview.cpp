// SPDX-License-Identifier: GPL-3.0-or-later
// The game's files in the window: the Settings dialog and where file dialogs start, the
// Issues dock after every change, a double-click that finds the row and the node, a fix as
// one undo step, the marks and tooltips of path rows, the browse button, the Texture dock,
// the status bar counts, and the preview's textures found through the data folders.
#include "MainWindowTestSupport.h"

#include "AssetsTool.h"
#include "DataFoldersDialog.h"
#include "GraphDock.h"
#include "GraphScene.h"
#include "IssuesDock.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "NodeSwatchItem.h"
#include "PreviewDock.h"
#include "TextureDock.h"
#include "TextureMaker.h"
#include "ThumbnailCache.h"
#include "XmatComposer.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

// A sampler whose texture is elsewhere in the data folder, a found one, and an opacity
// input that names no element.
const char *const Material = R"(
define proxy 1 { group P { u32 Version 666 u32 ColorComponent 1 u32 ColorModifier 0 guid Token $1 } }
define sampler 2 { object eCColorSrcSampler {
    property ImageFilePath bCImageResourceString { str $1 }
    classdata { u16 Version 1 group TexCoord { u32 0 guid Token "{00000000-0000-0000-0000-000000000000}" } u32 0
        group Inherited { u16 Version 1 group Inherited { u16 Version 2 guid Token $2 u32 0 u32 0 u32 50 u32 30 bool Unknown 0 } } } } }
header eCMaterialResource2 { classdata { u16 Version 1 } }
data eCShaderDefault {
    classdata {
        u16 Version 1
        use proxy "{A0000000-0000-0000-0000-00000000000A}"
        use proxy "{D0000000-0000-0000-0000-00000000000D}"
        repeat 3 { use proxy "{00000000-0000-0000-0000-000000000000}" }
        use proxy "{B0000000-0000-0000-0000-00000000000B}"
        group Inherited { u16 Version 1
            group Inherited { u16 Version 2 guid Token "{5A7E0000-0000-4000-8000-00000000FACE}" u32 0 u32 0 u32 1 u32 1 bool Unknown 0 }
            elements ShaderElements {
                use sampler "Textures/Rock.dds" "{A0000000-0000-0000-0000-00000000000A}"
                use sampler "Textures/Moss.dds" "{B0000000-0000-0000-0000-00000000000B}"
            }
        }
    }
}
)";

// Walks every row that allItems yields, in that order, and returns the first whose shown text is
// exactly `text`; returns null when no row matches, so callers QVERIFY the result before using it.
// Texture path rows are found this way by their value.
QtBrowserItem *rowShowing(QtTreePropertyBrowser *browser, const QString &text)
{
    for (QtBrowserItem *item : allItems(browser)) {
        if (textOf(item) == text) {
            return item;
        }
    }
    return nullptr;
}

// Returns the index of the first top-level issue whose message column (column 1) contains `part`,
// or -1 when none does; tests check for a row with >= 0 and for its absence with == -1.
int issueNamed(const IssuesDock *dock, const QString &part)
{
    for (int i = 0; i < dock->list()->topLevelItemCount(); ++i) {
        if (dock->list()->topLevelItem(i)->text(1).contains(part)) {
            return i;
        }
    }
    return -1;
}

// Whether a swatch is the magenta and black check of a texture that cannot be had.
bool showsMissing(const NodeSwatchItem *swatch)
{
    // A missing swatch or one whose image is not made yet counts as not showing the check, so a
    // false result alone does not prove the texture loaded.
    if (!swatch || swatch->image().isNull()) {
        return false;
    }
    // Only the top row of pixels is read, and its set of colours must be exactly magenta and
    // black: a row holding just one of them, or any third colour, does not match.
    QSet<QRgb> colours;
    for (int x = 0; x < swatch->image().width(); ++x) {
        colours.insert(swatch->image().pixel(x, 0));
    }
    return colours == QSet<QRgb>{qRgb(255, 0, 255), qRgb(0, 0, 0)};
}

// Finds the node's graphics item and returns its first child of the swatch type, or null when the
// node has no item or no swatch yet, which lets QTRY_VERIFY wait for swatches to appear.
NodeSwatchItem *swatchOf(GraphScene *scene, int node)
{
    QGraphicsItem *item = scene->nodeItem(node);
    // The empty list keeps the loop valid when the scene has no item for that node.
    for (QGraphicsItem *child : item ? item->childItems() : QList<QGraphicsItem *>()) {
        if (child->type() == NodeSwatchItem::Type) {
            return static_cast<NodeSwatchItem *>(child);
        }
    }
    return nullptr;
}

} // namespace

// QtTest calls init before each private slot, so every test starts from cleared settings, freshly
// written textures and material, and only the extra data folder set.
class AssetsViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void settingsDialog();
    void issuesFollowEveryChange();
    void issuesFollowShapeEdits();
    void doubleClickFindsRowAndNode();
    void fixIsOneUndoStep();
    void pathRowMarks();
    void browseButtonWritesThePathInTheFilesForm();
    void textureDock();
    void repaintedTextureShowsAgain();
    void previewTexturesFollowTheDataFolders();

private:
    // A window with the material open and the data folder set.
    void openMaterial(WindowUnderTest &t);

    // One temporary directory per test object: init writes into it again before each test, and
    // files from earlier tests stay beside them.
    QTemporaryDir m_dir;
    QString m_material;
};

// Writes one 64×64 picture four times: Rock.dds where the material names it, Moss.dds only under
// Textures/Old so the material's Textures/Moss.dds cannot be found, Chosen.tga for the browse
// test, and Elsewhere.dds under outside, which is no data folder.
void AssetsViewTest::init()
{
    clearAllSettings();
    QVERIFY(m_dir.isValid());
    QString error;
    const QImage picture = texgen::testPicture(64, 64);
    // Rock is the texture later expected to report DXT5 with 7 mip levels, one for each size from
    // 64 down to 1.
    QVERIFY(texgen::writeTexture(picture, m_dir.filePath("data/Textures/Rock.dds"),
                                 texgen::DdsFormat::Dxt5, true, &error));
    QVERIFY(texgen::writeTexture(picture, m_dir.filePath("data/Textures/Old/Moss.dds"),
                                 texgen::DdsFormat::Dxt1, false, &error));
    QVERIFY(texgen::writeTexture(picture, m_dir.filePath("data/Textures/Sub/Chosen.tga"), {}, false,
                                 &error));
    QVERIFY(texgen::writeTexture(picture, m_dir.filePath("outside/Elsewhere.dds"),
                                 texgen::DdsFormat::Dxt1, false, &error));
    m_material = m_dir.filePath("material._xmat");
    // The material text is composed into a file that t.open can read.
    QVERIFY(writeAll(m_material, QByteArray::fromStdString(xmatgen::composeFile(Material))));
    QSettings settings;
    // With an empty game folder only the extra data folder is searched, so lookups depend on data
    // alone.
    settings.setValue("dataFolders/gameFolder", QString());
    settings.setValue("dataFolders/extraFolders", QStringList{m_dir.filePath("data")});
}

// After the open, one pass of the event loop lets queued work run before the caller looks at the
// window.
void AssetsViewTest::openMaterial(WindowUnderTest &t)
{
    t.open(m_material);
    QVERIFY(t.w().materialDocument());
    QCoreApplication::processEvents();
}

void AssetsViewTest::settingsDialog()
{
    QSettings(QStringLiteral("Fennwick"), QStringLiteral("general"))
        .setValue("KelmoraDir", m_dir.filePath("installer"));
    // Removing the whole group leaves the tool with no stored data folders, which is what lets the
    // installer's folder show through.
    QSettings().remove("dataFolders");
    {
        WindowUnderTest t;
        AssetsTool *tool = t.w().assetsTool();
        // Without a choice of our own, the installer's folder.
        QCOMPARE(tool->dataFolders().gameFolder, m_dir.filePath("installer"));
        // The settings action runs the dialog without blocking the test, so QTRY_VERIFY waits for
        // it to show.
        tool->settingsAction()->trigger();
        auto *dialog = t.w().findChild<DataFoldersDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // Cleared first so the typed path replaces the installer's folder rather than adding to
        // it.
        dialog->gameFolderEdit()->clear();
        QTest::keyClicks(dialog->gameFolderEdit(), m_dir.filePath("game"));
        dialog->addExtraFolder(m_dir.filePath("first"));
        // data is added after first, so before the Up press the order is first, data.
        dialog->addExtraFolder(m_dir.filePath("data"));
        // The data folder goes first.
        QPushButton *up = nullptr;
        // The Up button is found by its text; if several matched, the last would be kept.
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            up = button->text() == QLatin1String("Up") ? button : up;
        }
        QVERIFY(up && up->isEnabled());
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        // Once OK is pressed the dialog leaves the window's children, which is the sign its values
        // were taken.
        QTRY_VERIFY(t.w().findChild<DataFoldersDialog *>() == nullptr);
        QCOMPARE(tool->dataFolders().gameFolder, m_dir.filePath("game"));
        QCOMPARE(tool->dataFolders().extraFolders,
                 (QStringList{m_dir.filePath("data"), m_dir.filePath("first")}));
        // The missing folders are said, and the rest still searched.
        QCOMPARE(tool->index().problems().size(), 2);
        QVERIFY(tool->index().resolve("Textures/Rock.dds").found());
    }
    // Kept, and the file dialogs start in the chosen game's materials folder.
    WindowUnderTest t;
    QCOMPARE(t.w().assetsTool()->dataFolders().extraFolders.first(), m_dir.filePath("data"));
    t.ui().actionOpen->trigger();
    QCOMPARE(t.script->openDialogs.size(), std::size_t(1));
    // The start folder is the game folder with data/common/materials/ appended.
    QCOMPARE(t.script->openDialogs[0].start, m_dir.filePath("game") + "/data/common/materials/");
}

void AssetsViewTest::issuesFollowEveryChange()
{
    WindowUnderTest t;
    openMaterial(t);
    IssuesDock *dock = t.w().assetsTool()->issuesDock();
    // Two errors: Moss.dds is not where the material names it, and the opacity input names no
    // element.
    QTRY_COMPARE(dock->list()->topLevelItemCount(), 2);
    QVERIFY(issueNamed(dock, "Texture not found: Textures/Moss.dds") >= 0);
    QVERIFY(issueNamed(dock, "ColorSrcOpacity") >= 0);
    QCOMPARE(t.w().assetsTool()->statusLabel()->text(),
             QStringLiteral("2 errors, 0 warnings, 0 notes"));

    // The path is typed into its row: the list follows, and follows the undo back.
    QtBrowserItem *row = rowShowing(t.w().propertyBrowser(), "Textures/Moss.dds");
    QVERIFY(row);
    // Textures/Old/Moss.dds is where init wrote the file, so the texture issue goes and only the
    // opacity one is left; the status text then uses the singular.
    QVERIFY(typeIntoRow(t.w().propertyBrowser(), row, "Textures/Old/Moss.dds"));
    QTRY_COMPARE(dock->list()->topLevelItemCount(), 1);
    QCOMPARE(t.w().assetsTool()->statusLabel()->text(),
             QStringLiteral("1 error, 0 warnings, 0 notes"));
    // Undo puts the unfound path back, and with it the second issue.
    t.w().undoAction()->trigger();
    QTRY_COMPARE(dock->list()->topLevelItemCount(), 2);

    // No document, no issues.
    t.w().close();
}

void AssetsViewTest::issuesFollowShapeEdits()
{
    WindowUnderTest t;
    openMaterial(t);
    IssuesDock *dock = t.w().assetsTool()->issuesDock();
    QTRY_COMPARE(dock->list()->topLevelItemCount(), 2);
    // The texture path's property goes, and its issue with it.
    QtBrowserItem *row = rowShowing(t.w().propertyBrowser(), "Textures/Moss.dds");
    QVERIFY(row);
    // The linker maps the row's property to its place in the document, whose two parts deleteEntry
    // takes to remove that entry as an edit.
    const auto entry = t.w().propertyLinker()->entryOfRow(row->property());
    QVERIFY(entry);
    MaterialDocument *document = t.w().materialDocument();
    QString error;
    QVERIFY2(shape::deleteEntry(*document, entry->first, entry->second, &error),
             qPrintable(error));
    // Before the list is made again, a fix asked for from it finds nothing to write into.
    const int steps = document->undoStack()->count();
    for (int issue = 0; issue < 2; ++issue) {
        emit dock->fixRequested(issue);
    }
    QCOMPARE(document->undoStack()->count(), steps);
    // Once the list is rebuilt, only the opacity issue remains.
    QTRY_COMPARE(dock->list()->topLevelItemCount(), 1);
    QCOMPARE(issueNamed(dock, "Moss.dds"), -1);
    // Undoing the deletion restores the entry, and the texture issue comes back with it.
    t.w().undoAction()->trigger();
    QTRY_COMPARE(dock->list()->topLevelItemCount(), 2);
    QVERIFY(issueNamed(dock, "Texture not found: Textures/Moss.dds") >= 0);
}

void AssetsViewTest::doubleClickFindsRowAndNode()
{
    WindowUnderTest t;
    openMaterial(t);
    IssuesDock *dock = t.w().assetsTool()->issuesDock();
    // The dock and window are shown and exposed so visualItemRect gives real places for the mouse
    // clicks.
    dock->show();
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    const int issue = issueNamed(dock, "ColorSrcOpacity");
    QVERIFY(issue >= 0);
    QTreeWidgetItem *entry = dock->list()->topLevelItem(issue);
    const QPoint at = dock->list()->visualItemRect(entry).center();
    // A single click before the double-click, as a user's hand gives them.
    QTest::mouseClick(dock->list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(dock->list()->viewport(), Qt::LeftButton, {}, at);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    QTRY_VERIFY(browser->currentItem());
    // The opacity issue selects the Guid row two levels under ColorSrcOpacity and highlights node
    // 0 in the graph.
    QCOMPARE(browser->currentItem()->property()->propertyName(), QStringLiteral("Guid"));
    QCOMPARE(browser->currentItem()->parent()->parent()->property()->propertyName(),
             QStringLiteral("ColorSrcOpacity"));
    QCOMPARE(t.w().graphDock()->scene()->highlightedNode(), 0);

    // The missing texture's node is the second sampler.
    const int texture = issueNamed(dock, "Texture not found");
    const QPoint textureAt =
        dock->list()->visualItemRect(dock->list()->topLevelItem(texture)).center();
    QTest::mouseClick(dock->list()->viewport(), Qt::LeftButton, {}, textureAt);
    QTest::mouseDClick(dock->list()->viewport(), Qt::LeftButton, {}, textureAt);
    // The selection may follow later, so QTRY waits for the Moss path row.
    QTRY_COMPARE(textOf(browser->currentItem()), QStringLiteral("Textures/Moss.dds"));
    QCOMPARE(t.w().graphDock()->scene()->highlightedNode(), 2);
}

void AssetsViewTest::fixIsOneUndoStep()
{
    WindowUnderTest t;
    openMaterial(t);
    IssuesDock *dock = t.w().assetsTool()->issuesDock();
    QUndoStack *undo = t.w().materialDocument()->undoStack();
    // Each issue is fixed through the button, and each fix must add exactly one step to the undo
    // stack, however much it writes.
    for (const char *part : {"ColorSrcOpacity", "Texture not found"}) {
        const int issue = issueNamed(dock, part);
        QVERIFY(issue >= 0);
        dock->list()->setCurrentItem(dock->list()->topLevelItem(issue));
        QVERIFY(dock->fixButton()->isEnabled());
        const int steps = undo->count();
        QTest::mouseClick(dock->fixButton(), Qt::LeftButton);
        QCOMPARE(undo->count(), steps + 1);
        // The list is rebuilt after the fix, so QTRY waits for that issue to leave it.
        QTRY_VERIFY(issueNamed(dock, part) < 0);
    }
    QCOMPARE(dock->list()->topLevelItemCount(), 0);
    // The texture fix wrote the path where the file really is, under Textures/Old.
    QVERIFY(rowShowing(t.w().propertyBrowser(), "Textures/Old/Moss.dds"));
    // Undo reverts only the last fix, the texture one, so its issue returns.
    undo->undo();
    QTRY_VERIFY(issueNamed(dock, "Texture not found") >= 0);
    dock->list()->setCurrentItem(nullptr);
    QVERIFY(!dock->fixButton()->isEnabled());
}

void AssetsViewTest::pathRowMarks()
{
    WindowUnderTest t;
    openMaterial(t);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    QtBrowserItem *missing = rowShowing(browser, "Textures/Moss.dds");
    QtBrowserItem *found = rowShowing(browser, "Textures/Rock.dds");
    QVERIFY(missing && found);
    // Column 1 is the value cell, which carries the mark, the tooltip and the hint.
    const QModelIndex missingCell = browser->indexOf(missing, 1);
    // An unfound path gets an icon in its cell and a tooltip giving the reason.
    QVERIFY(!missingCell.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(missingCell.data(Qt::ToolTipRole).toString().contains("Texture not found"));
    // The rows above say so in their hints, collapsed as they may be.
    QVERIFY(browser->indexOf(missing->parent()->parent(), 1)
                .data(QtTreePropertyBrowser::HintRole)
                .toString()
                .endsWith("(Texture not found)"));
    const QModelIndex foundCell = browser->indexOf(found, 1);
    // A found path has no icon, and its tooltip names the file's full place on disk.
    QVERIFY(foundCell.data(Qt::DecorationRole).isNull());
    QVERIFY(foundCell.data(Qt::ToolTipRole)
                .toString()
                .contains(m_dir.filePath("data/Textures/Rock.dds")));
    // Once decoded, the tooltip shows the picture and what it is.
    QTRY_VERIFY(foundCell.data(Qt::ToolTipRole).toString().contains("64 × 64, DXT5, 7 mip levels"));
    // The picture is embedded in the tooltip HTML as a base64 PNG data URI.
    QVERIFY(
        foundCell.data(Qt::ToolTipRole).toString().contains("<img src='data:image/png;base64,"));
}

void AssetsViewTest::browseButtonWritesThePathInTheFilesForm()
{
    WindowUnderTest t;
    openMaterial(t);
    AssetsTool *tool = t.w().assetsTool();
    QString answer = m_dir.filePath("data/Textures/Sub/Chosen.tga");
    QStringList startFolders;
    // The chooser is swapped for a lambda that records each start folder and returns `answer` by
    // reference, so changing answer later changes what the next browse gets.
    tool->setFileChooser([&](QWidget *, const QString &folder) {
        startFolders.append(folder);
        return answer;
    });
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    QtBrowserItem *row = rowShowing(browser, "Textures/Rock.dds");
    // Every ancestor is expanded and the cell scrolled to, so the button can be placed in the
    // visible row.
    for (QtBrowserItem *up = row->parent(); up; up = up->parent()) {
        browser->setExpanded(up, true);
    }
    browser->setCurrentItem(row);
    browser->treeView()->scrollTo(browser->indexOf(row, 1));
    auto *button = browser->treeView()->viewport()->findChild<QToolButton *>("browseTextureButton");
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    QUndoStack *undo = t.w().materialDocument()->undoStack();
    QTest::mouseClick(button, Qt::LeftButton);
    // The chooser starts in the folder of the row's current file, data/Textures for Rock.
    QCOMPARE(startFolders, QStringList{m_dir.filePath("data/Textures")});
    // One undo step, named after the ImageFilePath property, which the new row then shows relative
    // to the data folder.
    QCOMPARE(undo->count(), 1);
    QVERIFY(undo->text(0).contains("ImageFilePath"));
    QTRY_VERIFY(rowShowing(t.w().propertyBrowser(), "Textures/Sub/Chosen.tga"));

    // A file outside the data folders cannot be named: nothing is written.
    answer = m_dir.filePath("outside/Elsewhere.dds");
    browser = t.w().propertyBrowser();
    browser->setCurrentItem(rowShowing(browser, "Textures/Sub/Chosen.tga"));
    // Called directly, with no button click; a file outside every data folder writes nothing,
    // keeps the stack at 1 step and says why in the status bar.
    tool->browseCurrentTexture();
    QCOMPARE(undo->count(), 1);
    QVERIFY(t.w().statusBar()->currentMessage().contains("outside the data folders"));

    // A row that is no texture path gets no button.
    browser->setCurrentItem(browser->topLevelItems().first());
    QTRY_VERIFY(!browser->treeView()
                     ->viewport()
                     ->findChild<QToolButton *>("browseTextureButton")
                     ->isVisible());
}

void AssetsViewTest::textureDock()
{
    WindowUnderTest t;
    openMaterial(t);
    TextureDock *dock = t.w().assetsTool()->textureDock();
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    // The sampler's own group row is enough.
    QtBrowserItem *row = rowShowing(browser, "Textures/Rock.dds");
    QtBrowserItem *element = row;
    // Walks up from Rock's row to the group of the first shader element; selecting that group
    // alone must fill the dock.
    while (element && !element->property()->propertyName().startsWith("ShaderElements[0]")) {
        element = element->parent();
    }
    QVERIFY(element);
    browser->setCurrentItem(element);
    // Filled once decoded, so QTRY waits for the 64×64 DXT5 details.
    QTRY_VERIFY(dock->infoLabel()->text().startsWith("64 × 64, DXT5, 7 mip levels"));
    QVERIFY(!dock->pictureLabel()->pixmap().isNull());

    // For the unfound Moss the picture label shows text instead, and browsing stays enabled so it
    // can be fixed.
    browser->setCurrentItem(rowShowing(browser, "Textures/Moss.dds"));
    QCOMPARE(dock->pictureLabel()->text(), QStringLiteral("Texture not found"));
    QVERIFY(dock->browseButton()->isEnabled());
    // A row with no texture path disables the dock's browse button.
    browser->setCurrentItem(browser->topLevelItems().first());
    QVERIFY(!dock->browseButton()->isEnabled());
}

// A texture repainted in an image editor while the material is open: the Texture dock and
// the row's picture show the new one without any action in the editor.
void AssetsViewTest::repaintedTextureShowsAgain()
{
    WindowUnderTest t;
    openMaterial(t);
    TextureDock *dock = t.w().assetsTool()->textureDock();
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    browser->setCurrentItem(rowShowing(browser, "Textures/Rock.dds"));
    QTRY_VERIFY(dock->infoLabel()->text().startsWith("64 × 64, DXT5"));
    // Spy before the rewrite so no signal is missed.
    QSignalSpy changed(t.w().assetsTool(), &AssetsTool::texturesChangedOnDisk);

    QString error;
    const QString rock = m_dir.filePath("data/Textures/Rock.dds");
    // Rewritten smaller and in another format, so the new details are told apart from the old
    // ones.
    QVERIFY(texgen::writeTexture(texgen::testPicture(32, 32), rock, texgen::DdsFormat::Dxt1, false,
                                 &error));
    // Later than the picture the caches hold, however fast the machine.
    QFile file(rock);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    // The file is watched while it is open: the signal comes first, then the dock shows 32×32
    // DXT1.
    QTRY_VERIFY(changed.count() > 0);
    QTRY_VERIFY2(dock->infoLabel()->text().startsWith("32 × 32, DXT1"),
                 qPrintable(dock->infoLabel()->text()));
}

void AssetsViewTest::previewTexturesFollowTheDataFolders()
{
    // The Preview dock and the graph's node previews find textures as the checks do: Rock
    // below the data folder's Textures, Moss nowhere it is named; without a data folder,
    // beside the material, where neither is.
    WindowUnderTest t;
    // Resized and shown so the graph dock is laid out and can draw its node previews.
    t.w().resize(1200, 800);
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    openMaterial(t);
    GraphDock *graph = t.w().graphDock();
    graph->show();
    // Swatches are made only while node previews are on.
    graph->nodePreviewsAction()->setChecked(true);
    GraphScene *scene = graph->scene();
    QCOMPARE(scene->graph().nodes.size(), std::size_t(3));
    // Swatches are made after the scene, so both sampler nodes are waited for; node 1 is Rock,
    // node 2 Moss.
    QTRY_VERIFY(swatchOf(scene, 1) && swatchOf(scene, 2));
    QVERIFY(!showsMissing(swatchOf(scene, 1)));
    QVERIFY(showsMissing(swatchOf(scene, 2)));
    const TextureSource &textures = t.w().previewDock()->textureSource();
    QVERIFY(textures);
    QString reason;
    // A backslash and other letter case still find Rock at its full 64×64.
    QCOMPARE(textures(QStringLiteral("textures\\ROCK.dds"), &reason).size(), QSize(64, 64));
    // Moss fails with a reason saying it is not in the data folders.
    QVERIFY(textures(QStringLiteral("Textures/Moss.dds"), &reason).isNull());
    QVERIFY2(reason.contains(QLatin1String("not in the data folders")), qPrintable(reason));

    // With no data folders, lookups go beside the material, where no Textures folder exists, so
    // Rock's swatch turns to the check at once.
    t.w().assetsTool()->setDataFolders(assets::DataFolders());
    QVERIFY(showsMissing(swatchOf(scene, 1)));
    QVERIFY(t.w().previewDock()->textureSource()(QStringLiteral("Textures/Rock.dds"), &reason)
                .isNull());

    assets::DataFolders folders;
    folders.extraFolders = QStringList{m_dir.filePath("data")};
    // Giving the data folder back brings Rock back without any wait.
    t.w().assetsTool()->setDataFolders(folders);
    QVERIFY(!showsMissing(swatchOf(scene, 1)));
}

GLAZEWRIGHT_APP_TEST_MAIN(AssetsViewTest)
#include "tst_assetsview.moc"
