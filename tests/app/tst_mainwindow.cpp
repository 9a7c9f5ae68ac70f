// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user would: file commands, their questions and failures,
// F3, the title, languages and settings.
#include "GraphDock.h"
#include "MainWindowTestSupport.h"
#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "RecoveryKeeper.h"
#include "XmatComposer.h"
#include "vxFileStream.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QStyle>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTranslator>
#include <QTreeView>

namespace {

// Title with no file open. Opening a file appends " - " and the file name, and a trailing "*"
// marks unsaved changes.
const QString BaseTitle = QStringLiteral("Kelmora Glazewright Varor");

// Writes its first bytes, then fails as a class-model error would.
class FailingFile : public vxDummyClass::xmatFile
{
public:
    // Writes the first 8 bytes and flushes them before reporting at level 7, so a partial write
    // really reaches the disk. failedSaveLeavesTheFileAsItWas then checks that the target keeps
    // its old bytes and that no other file is left beside it.
    void write(vxOutFileStream &stream) override
    {
        stream.write("GR01GD01", 8);
        stream.flush();
        vxReport("test", __LINE__, 7, 0, "Error (/s)", "Failing on purpose.");
    }
};

// A window whose every document is a FailingFile, so every Save and Save As fails. WindowUnderTest
// takes it in place of a plain MainWindow.
class FailingWindow : public MainWindow
{
protected:
    std::unique_ptr<vxDummyClass::xmatFile> createDocument() override
    {
        return std::make_unique<FailingFile>();
    }
};

// composeFile builds the file from the text description. This material has a Description string
// and no image path properties, so the F3 command has nowhere to go.
QByteArray materialWithoutImages()
{
    return QByteArray::fromStdString(xmatgen::composeFile(R"(
header eCMaterialResource2 { classdata { u16 Version 1 } }
data eCMaterialResource2 {
    property Description bCString { str "plain" }
    classdata { u16 Version 1 }
}
)"));
}

} // namespace

// Drives MainWindow through WindowUnderTest. Its script records every file dialog and question
// box, and it answers them from queues. An empty queue answers as if the user cancelled.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsBuilt();
    void noWarningsFromBuildingOrOpening();

    void firstRunDefaults_data();
    void firstRunDefaults();
    void firstRunGivesTheGraphRoom();
    void storedSettingsAreRestoredAndSavedOnClose();
    void windowPlaceWrittenWhenItChanges();
    void storedPlaceBroughtOntoTheScreen_data();
    void storedPlaceBroughtOntoTheScreen();
    void longMessagesDoNotWidenTheWindow();
    void closeWithChangesAsksFirst();
    void unsavedWorkRecovered_data();
    void unsavedWorkRecovered();
    void fileThatWasOpenReopens();
    void changesOnDiskNoticed();
    void closeDiscardingChanges();

    void openAsksOnlyWithPendingChanges();
    void cancelledOpenDialogKeepsEverything();
    void openingWhatIsNotAMaterial_data();
    void openingWhatIsNotAMaterial();

    void editSaveAndReopen();
    void saveToUnwritableTarget_data();
    void saveToUnwritableTarget();
    void failedSaveLeavesTheFileAsItWas();
    void saveFollowsTheUndoStack();
    void saveAsThenOpenStartsAtTheNewName();
    void exportAsJsonWritesTheOpenDocument();

    void gotoNextImageFilePath();
    void gotoNextDisabledWithoutImages();

    void windowTitle_data();
    void windowTitle();
    void namesOutsideLatin1_data();
    void namesOutsideLatin1();

    void languageSwitch();
    void aboutBox();

private:
    QTemporaryDir m_dir;
};

void MainWindowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    recordHandlerBoxes();
    // An empty program path with logging off: no log file is written. Boxes the handlers show are
    // still recorded in handlerBoxes.
    installReportHandlers("", false);
}

void MainWindowTest::init()
{
    // Every test starts with empty settings and no recorded boxes. First-run defaults and box
    // counts depend on both.
    clearAllSettings();
    handlerBoxes().clear();
}

void MainWindowTest::cleanup()
{
    Glazewright::setLanguage(QStringLiteral("en"));
    // windowTitle changes the current directory to open a relative name. Restoring it keeps later
    // relative paths from resolving into the temporary folder.
    QDir::setCurrent(QStringLiteral(GLAZEWRIGHT_BINARY_DIR));
}

void MainWindowTest::formAsBuilt()
{
    WindowUnderTest t;
    const WindowParts ui = t.ui();
    QCOMPARE(shownTitle(t.w()), BaseTitle);
    // Size policy, size limits, layout spacing and margins the window is built with. A change to
    // any of them shows up here.
    QCOMPARE(t.w().sizePolicy(), QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    QCOMPARE(t.w().minimumSize(), QSize(0, 0));
    QCOMPARE(t.w().maximumSize(), QSize(10000, 10000));
    QCOMPARE(t.w().centralWidget(), ui.centralWidget);
    QCOMPARE(ui.verticalLayout->spacing(), 6);
    QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins(11, 11, 11, 11));
    QCOMPARE(ui.menuHelp->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(t.w().menuBar(), ui.menuBar);

    // Each menu as it reads on screen: object names of its actions, "-" for a separator,
    // with their texts, shortcuts and enabled states at start.
    auto describe = [](QWidget *owner) {
        QStringList lines;
        for (QAction *action : owner->actions()) {
            if (action->isSeparator()) {
                lines << QStringLiteral("-");
                continue;
            }
            QString line = action->menu() ? action->menu()->objectName() : action->objectName();
            line += QStringLiteral(" \"") + action->text() + QStringLiteral("\"");
            if (!action->shortcut().isEmpty()) {
                line += QStringLiteral(" ") + action->shortcut().toString();
            }
            if (!action->isEnabled()) {
                line += QStringLiteral(" off");
            }
            if (!action->icon().isNull()) {
                line += QStringLiteral(" icon");
            }
            lines << line;
        }
        return lines;
    };
    // The language menu has an empty title and shows only its icon, the flag of the current
    // language.
    QCOMPARE(describe(ui.menuBar),
             (QStringList{"menuFile \"File\"", "menuEdit \"Edit\"", "menuView \"&View\"",
                          "menuHelp \"Help\"", "menuLanguage \"\" icon"}));
    // With no document open, every command that needs one is disabled. New, Open, Open Folder,
    // Quick Open and Exit stay enabled.
    QCOMPARE(describe(ui.menuFile),
             (QStringList{
                 "actionNew \"New...\" Ctrl+N", "actionOpen \"Open...\" Ctrl+O", "actionOpenFolder \"Open Folder...\"",
                 "actionQuickOpen \"Quick Open...\" Ctrl+P", "menuRecent \"Open Recent\" off",
                 "actionSave \"Save\" Ctrl+S off", "actionSaveAs \"Save As...\" Ctrl+Shift+S off",
                 "actionExportJson \"Export as JSON...\" off",
                 "actionSaveTemplate \"Save as Template...\" off", "-",
                 "actionRevert \"Revert\" off",
                 "-", "actionExportGraph \"Export graph...\" off",
                 "actionSaveRecipe \"Save Changes as Recipe...\" off", "-",
                 "actionExit \"Exit\" Ctrl+Q"}));
    QMenu *viewMenu = t.w().findChild<QMenu *>(QStringLiteral("menuView"));
    QVERIFY(viewMenu);
    QCOMPARE(describe(viewMenu),
             (QStringList{"actionShowGraph \"Shader graph\"",
                          "actionArrangeGraph \"Arrange graph\" Ctrl+Shift+L off",
                          "actionShowInspector \"Inspector\" Ctrl+I", "actionShowIssues \"Issues\"",
                          "actionShowTexture \"Texture\"", "actionShowMaterials \"Materials\"",
                          "actionShowPreview \"Preview\""}));
    QCOMPARE(
        describe(ui.menuEdit),
        (QStringList{"actionUndo \"Undo\" Ctrl+Z off", "actionRedo \"Redo\" Ctrl+Shift+Z off", "-",
                     "actionSkip \"Goto next 'ImageFilePath'\" F3 off", "-",
                     "actionFind \"Find...\" Ctrl+F", "actionExpandAll \"Expand all\" Ctrl+Shift+E",
                     "actionCollapseAll \"Collapse all\" Ctrl+Shift+C", "-",
                     "actionCopyValue \"Copy value\"", "actionCopyLabel \"Copy label\"",
                     "actionCopyPath \"Copy path\"", "-",
                     "actionAddElement \"Add element...\" off",
                     "actionAddProperty \"Add property...\" off",
                     "actionAddItem \"Add item\" off",
                     "actionDuplicate \"Duplicate\" Ctrl+D off", "actionDelete \"Delete\" Del off",
                     "actionCut \"Cut\" Ctrl+X off", "actionCopy \"Copy\" Ctrl+C off",
                     "actionPaste \"Paste\" Ctrl+V off", "actionMoveUp \"Move up\" Alt+Up off",
                     "actionMoveDown \"Move down\" Alt+Down off", "-",
                     "actionSettings \"Settings...\"", "actionTemplates \"Templates...\"", "-",
                     "actionFindInFolder \"Find in Folder...\" Ctrl+Shift+F",
                     "actionReplaceInFolder \"Replace in Folder...\" Ctrl+Shift+H",
                     "actionApplyRecipe \"Apply Recipe...\"",
                     "actionUndoReplaceInFolder \"Undo Folder Changes\" off",
                     "actionDiscardFolderUndo \"Forget Folder Changes\" off"}));
    QCOMPARE(describe(ui.menuHelp), (QStringList{"actionAbout \"About Glazewright...\""}));
    QCOMPARE(describe(ui.menuLanguage),
             (QStringList{"actionEnglish \"English\" icon", "actionGerman \"Deutsch\" icon"}));
}

void MainWindowTest::noWarningsFromBuildingOrOpening()
{
    // Slots named on_<object>_<signal> without such an object made Qt warn at every start.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // Debug and info output pass silently. Every warning, critical or fatal message is
            // collected.
            if (type != QtDebugMsg && type != QtInfoMsg) {
                warnings << text;
            }
        });
    {
        WindowUnderTest t;
        t.open(copyExample(m_dir, "typical._xmat", "quiet._xmat"));
        QVERIFY(t.w().propertyBrowser());
        // The explicit connection still reaches the slot.
        changeSomething(t.w());
        changeSomething(t.w());
        QVERIFY(t.ui().actionSave->isEnabled());
    }
    // The earlier handler is restored before the comparison. A failing comparison returns from the
    // test, and that would otherwise leave the collecting handler in place for later tests.
    qInstallMessageHandler(previous);
    QCOMPARE(warnings, QStringList());
}

// On a first start the graph takes at least half of the window beside the tree once a file
// shows it, and the dock edges are wide enough to grab.
void MainWindowTest::firstRunGivesTheGraphRoom()
{
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    // Dock separators at least 6 pixels wide, so a user can grab the edge between the docks.
    QVERIFY(t.w().style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &t.w()) >=
            6);
    t.open(copyExample(m_dir, "typical._xmat", "room._xmat"));
    GraphDock *dock = t.w().graphDock();
    QVERIFY(dock->isVisible());
    // QTRY is used because the dock reaches its final width only after the layout events that
    // follow the open have run.
    QTRY_VERIFY2(dock->width() >= t.w().width() / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(dock->width()).arg(t.w().width())));
    QVERIFY(t.w().propertyBrowser()->width() > 200);
}

// Values another program's shared settings store may hold: the installer language and the game
// folder. The expected columns are the locale chosen, the File menu title in that locale, and
// where the first Open dialog starts.
void MainWindowTest::firstRunDefaults_data()
{
    QTest::addColumn<QVariant>("installerLanguage");
    QTest::addColumn<QVariant>("kelmoraDir");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("fileMenu");
    QTest::addColumn<QString>("openStart");

    QTest::newRow("nothing stored") << QVariant() << QVariant() << "en"
                                    << "File"
                                    << "/data/common/materials/";
    // The Open dialog starts in the stored game folder with "/data/common/materials/" appended.
    // With no folder stored, the suffix alone is the start.
    QTest::newRow("German installer") << QVariant(1031) << QVariant("/games/Kelmora") << "de"
                                      << "Datei"
                                      << "/games/Kelmora/data/common/materials/";
    // The installer language is read as a number even when it is stored as the text "1031". A text
    // that is not a number falls back to English.
    QTest::newRow("German installer, stored as text") << QVariant("1031") << QVariant() << "de"
                                                      << "Datei"
                                                      << "/data/common/materials/";
    QTest::newRow("English installer") << QVariant(1033) << QVariant("/k") << "en"
                                       << "File"
                                       << "/k/data/common/materials/";
    QTest::newRow("not a number") << QVariant("German") << QVariant() << "en"
                                  << "File"
                                  << "/data/common/materials/";
}

void MainWindowTest::firstRunDefaults()
{
    QFETCH(QVariant, installerLanguage);
    QFETCH(QVariant, kelmoraDir);
    QFETCH(QString, locale);
    QFETCH(QString, fileMenu);
    QFETCH(QString, openStart);
    {
        // Written inside a block, so the settings object is destroyed and its values flushed
        // before the window reads them.
        QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));
        if (installerLanguage.isValid()) {
            shared.setValue(QStringLiteral("NSISLanguage"), installerLanguage);
        }
        if (kelmoraDir.isValid()) {
            shared.setValue(QStringLiteral("KelmoraDir"), kelmoraDir);
        }
    }

    WindowUnderTest t;
    QCOMPARE(t.w().locale(), locale);
    QCOMPARE(t.ui().menuFile->title(), fileMenu);
    // Room for the tree and the graph side by side, as far as the screen has room.
    const QRect free = t.w().screen()->availableGeometry();
    QVERIFY(free.contains(QRect(t.w().pos(), t.w().size())));
    // The window wants 1000 by 700 but never more than nine tenths of the free area. For example,
    // a free area 1024 wide gives min(1000, 921) = 921.
    QVERIFY(t.w().width() >= std::min(1000, free.width() * 9 / 10));
    QVERIFY(t.w().height() >= std::min(700, free.height() * 9 / 10));
    QCOMPARE(shownTitle(t.w()), BaseTitle);
    // The empty window shows the tree's columns.
    QtTreePropertyBrowser *empty = t.w().propertyBrowser();
    QVERIFY(empty);
    QVERIFY(empty->isVisibleTo(&t.w()));
    QCOMPARE(empty->treeView()->model()->headerData(0, Qt::Horizontal).toString(),
             locale == "de" ? QStringLiteral("Eigenschaft") : QStringLiteral("Property"));
    QCOMPARE(empty->treeView()->model()->headerData(1, Qt::Horizontal).toString(),
             locale == "de" ? QStringLiteral("Wert") : QStringLiteral("Value"));

    // No open answer is queued, so the dialog returns nothing and the open is cancelled. Only the
    // dialog's start and caption are recorded.
    t.ui().actionOpen->trigger(); // the dialog is cancelled
    QCOMPARE(t.script->openDialogs.size(), std::size_t(1));
    QCOMPARE(t.script->openDialogs[0].start, openStart);
    // Even with no file open, filePath holds where the dialog started.
    QCOMPARE(t.w().filePath(), openStart);
    QCOMPARE(shownTitle(t.w()), BaseTitle);
    QVERIFY(!t.ui().actionSaveAs->isEnabled());

    // The shared store is only read.
    t.w().close();
    QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));
    // The key count equals the number of values this row wrote, which is 0, 1 or 2. That proves
    // the window added nothing to the other program's store.
    QCOMPARE(shared.allKeys().size(), int(installerLanguage.isValid()) + int(kelmoraDir.isValid()));
}

void MainWindowTest::storedSettingsAreRestoredAndSavedOnClose()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("xmatFilePath"), QStringLiteral("/m/stone._xmat"));
        settings.setValue(QStringLiteral("localeStr"), QStringLiteral("de"));
        settings.setValue(QStringLiteral("MainWindow/size"), QSize(800, 600));
        settings.setValue(QStringLiteral("MainWindow/pos"), QPoint(10, 20));
        // An English installer language is stored as well. The editor's own stored locale "de"
        // still wins, as the checks below show.
        QSettings(QStringLiteral("Fennwick"), QStringLiteral("general"))
            .setValue(QStringLiteral("NSISLanguage"), 1033);
    }
    WindowUnderTest t;
    QCOMPARE(t.w().locale(), QStringLiteral("de"));
    QCOMPARE(t.ui().actionOpen->text(), QString::fromUtf8("Öffnen..."));
    QCOMPARE(t.w().size(), QSize(800, 600));
    QCOMPARE(t.w().pos(), QPoint(10, 20));
    t.ui().actionOpen->trigger();
    QCOMPARE(t.script->openDialogs.at(0).start, QStringLiteral("/m/stone._xmat"));
    QCOMPARE(t.script->openDialogs.at(0).caption,
             QString::fromUtf8("Wählen Sie die zu öffnende Kelmora-Materialdatei aus"));
    QCOMPARE(t.script->openDialogs.at(0).filter,
             QStringLiteral("Kelmora-Materialdateien (*._xmat)"));

    // Switches to English, moves the window and opens a file, so the Exit below has new values to
    // store for each of the four keys.
    t.ui().actionEnglish->trigger();
    t.w().resize(700, 500);
    t.w().move(30, 40);
    const QString opened = copyExample(m_dir, "typical._xmat", "restored._xmat");
    t.open(opened);
    t.ui().actionExit->trigger();

    QSettings settings;
    QCOMPARE(settings.value("xmatFilePath").toString(), opened);
    QCOMPARE(settings.value("localeStr").toString(), QStringLiteral("en"));
    QCOMPARE(settings.value("MainWindow/size").toSize(), QSize(700, 500));
    QCOMPARE(settings.value("MainWindow/pos").toPoint(), QPoint(30, 40));
}

void MainWindowTest::windowPlaceWrittenWhenItChanges()
{
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    // Another editor wrote its place meanwhile; this one's changes replace it, without
    // closing, and only the window's own keys are written.
    QSettings().setValue(QStringLiteral("MainWindow/size"), QSize(640, 480));
    QSettings().setValue(QStringLiteral("localeStr"), QStringLiteral("de"));
    t.w().resize(720, 530);
    QTRY_COMPARE(QSettings().value(QStringLiteral("MainWindow/size")).toSize(), QSize(720, 530));
    QVERIFY(QSettings().contains(QStringLiteral("MainWindow/state")));
    QCOMPARE(QSettings().value(QStringLiteral("localeStr")).toString(), QStringLiteral("de"));

    // A dock hidden changes the state that is written.
    const QByteArray before = QSettings().value(QStringLiteral("MainWindow/state")).toByteArray();
    // Flips the first dock's visibility either way. Any change to the docks must produce a state
    // different from the stored one.
    t.w().findChildren<QDockWidget *>().at(0)->setVisible(
        !t.w().findChildren<QDockWidget *>().at(0)->isVisible());
    QTRY_VERIFY(QSettings().value(QStringLiteral("MainWindow/state")).toByteArray() != before);
}

void MainWindowTest::storedPlaceBroughtOntoTheScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("kept");

    // A 32767-wide size cannot fit any screen, and (-9000, 4000) lies off every screen. Both are
    // pulled onto the screen. A window only partly off screen is kept exactly as stored.
    QTest::newRow("widened by a long message") << QSize(32767, 1000) << QPoint(0, 0) << false;
    QTest::newRow("on a screen since unplugged") << QSize(640, 480) << QPoint(-9000, 4000) << false;
    QTest::newRow("partly off by the user's hand") << QSize(500, 400) << QPoint(-200, 30) << true;
    QTest::newRow("on the screen") << QSize(500, 400) << QPoint(20, 30) << true;
}

void MainWindowTest::storedPlaceBroughtOntoTheScreen()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, pos);
    QFETCH(bool, kept);
    QSettings().setValue(QStringLiteral("MainWindow/size"), size);
    QSettings().setValue(QStringLiteral("MainWindow/pos"), pos);

    WindowUnderTest t;
    const QRect free = t.w().screen()->availableGeometry();
    const QRect shown(t.w().pos(), t.w().size());
    if (kept) {
        QCOMPARE(shown, QRect(pos, size));
    } else {
        QVERIFY2(free.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(shown.x()).arg(shown.y())
                                                      .arg(shown.width()).arg(shown.height())));
    }
}

void MainWindowTest::longMessagesDoNotWidenTheWindow()
{
    WindowUnderTest t;
    t.w().resize(700, 500);
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    // Every dock is shown, so the labels inside them count toward the window's width.
    for (QDockWidget *dock : t.w().findChildren<QDockWidget *>()) {
        dock->show();
    }
    QCoreApplication::processEvents();
    const int width = t.w().width();

    // A refusal that names every file of a folder, with paths that cannot be wrapped.
    QString names;
    // Two hundred long paths, over nine thousand characters in all.
    for (int i = 0; i < 200; ++i) {
        names += QStringLiteral("/mods/some/deep/folder/material_%1._xmat; ").arg(i);
    }
    // The labels are found by object name. If one is renamed, findChild returns null and the check
    // names the missing label.
    for (const char *name : {"folderSearchStatus", "textureInfo", "previewMessage", "previewNotes"}) {
        auto *label = t.w().findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label != nullptr, name);
        label->setText(names);
    }
    t.w().statusBar()->showMessage(names);
    QCoreApplication::processEvents();
    QCOMPARE(t.w().width(), width);
    // The minimum size hint must stay within the width too, otherwise a later layout pass could
    // still widen the window.
    QVERIFY2(t.w().minimumSizeHint().width() <= width,
             qPrintable(QString::number(t.w().minimumSizeHint().width())));
}

void MainWindowTest::unsavedWorkRecovered_data()
{
    QTest::addColumn<int>("answer");
    // The answers to the recovery question. Yes restores the work, Discard throws it away, and
    // Cancel stands for the box being closed, which keeps the work for the next start.
    QTest::newRow("Restore") << int(QMessageBox::Yes);
    QTest::newRow("Discard") << int(QMessageBox::Discard);
    QTest::newRow("box closed: offered again") << int(QMessageBox::Cancel);
}

// An editor that ends without closing (as in a crash) leaves its unsaved work; the next
// start offers it, and no editor running at the same time takes it.
void MainWindowTest::unsavedWorkRecovered()
{
    QFETCH(int, answer);
    const QString path = copyExample(m_dir, "typical._xmat", "recovered._xmat");
    const QByteArray original = readAll(path);
    {
        WindowUnderTest crashed;
        // With zero delays the keeper writes at once after each edit. kept fires with true once
        // the work is stored, so the wait below ends as soon as that happens.
        crashed.w().recoveryKeeper()->setDelays(0, 0);
        crashed.open(path);
        QSignalSpy kept(crashed.w().recoveryKeeper(), &RecoveryKeeper::kept);
        QVERIFY(typeIntoRow(crashed.w().propertyBrowser(), dataRowOf(crashed.w(), "Description"),
                            "Kept through a crash"));
        QVERIFY(kept.wait(5000));
        QVERIFY(kept.last().at(0).toBool());

        // A second editor started while the first still runs must neither offer that work nor show
        // any box.
        WindowUnderTest meanwhile;
        QVERIFY(!meanwhile.w().offerRecovery(true));
        QVERIFY(meanwhile.script->boxes.empty());
    }
    // Kept work is stored apart from the material: the file on disk still has its original bytes.
    QCOMPARE(readAll(path), original);

    WindowUnderTest t;
    // boxAnswers is read in order by each box as it appears. Queuing the answer before the call is
    // what lets the call return.
    t.script->boxAnswers.push_back(answer);
    const bool restored = t.w().offerRecovery(true);
    // offerRecovery returns true only when the work was restored. Discard and Cancel both leave no
    // document open.
    QCOMPARE(restored, answer == QMessageBox::Yes);
    QCOMPARE(t.script->boxes.size(), std::size_t(1));
    QVERIFY(t.script->boxes[0].text.contains(QStringLiteral("recovered._xmat")));
    QCOMPARE(t.script->boxes[0].defaultButton, QMessageBox::Yes);
    if (restored) {
        QCOMPARE(t.w().filePath(), path);
        QCOMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Kept through a crash"));
        QVERIFY(t.w().isWindowModified());
        QVERIFY(t.ui().actionSave->isEnabled());
        t.ui().actionSave->trigger();
        QVERIFY(!t.w().isWindowModified());
        QVERIFY(readAll(path).contains("Kept through a crash"));
    } else {
        QCOMPARE(t.w().materialDocument(), nullptr);
        QCOMPARE(readAll(path), original);
    }

    // Saved or discarded, it is not offered again; a closed box offers it once more.
    WindowUnderTest next;
    QVERIFY(!next.w().offerRecovery(false));
    // After Save or Discard nothing is offered again. After Cancel the next start shows the
    // question once more, even though this call still returns false.
    QCOMPARE(next.script->boxes.size(), std::size_t(answer == QMessageBox::Cancel ? 1 : 0));
}

void MainWindowTest::fileThatWasOpenReopens()
{
    const QString path = copyExample(m_dir, "typical._xmat", "reopened._xmat");
    {
        WindowUnderTest crashed;
        crashed.open(path);
        // Waits until the session's files are written, so open.json exists to copy.
        crashed.w().recoveryKeeper()->waitForWrites();
        // Ended without closing, nothing unsaved: its session names the open file.
        const QString session = crashed.w().recoveryKeeper()->store().sessionFolder();
        // open.json is copied out now because the session folder goes away with a window that has
        // nothing unsaved.
        QVERIFY(QFile::copy(session + QStringLiteral("/open.json"), m_dir.filePath("open.json")));
    }
    // The session went with the window as nothing was unsaved; a crash would have left it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/recovery/20000101-000000-crashed");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(m_dir.filePath("open.json"), folder + QStringLiteral("/open.json")));

    WindowUnderTest t;
    // A session that names an open file with no unsaved work reopens that file without asking. Its
    // folder is removed afterwards.
    QVERIFY(t.w().offerRecovery(true));
    QVERIFY(t.script->boxes.empty());
    QCOMPARE(t.w().filePath(), path);
    QVERIFY(!t.w().isWindowModified());
    QVERIFY(!QFileInfo::exists(folder));
}

// Another program saves the open file: with nothing unsaved it is
// reloaded at once; with unsaved changes the user is asked, and a later Save asks before it
// writes over the other program's changes. The window's own saves are no change.
void MainWindowTest::changesOnDiskNoticed()
{
    const QString path = copyExample(m_dir, "typical._xmat", "shared._xmat");
    WindowUnderTest t;
    t.open(path);
    // saveElsewhere opens a second document on the same path, finds the Description by its row
    // path, changes the string the row points to, and saves. That is an outside change the window
    // did not make.
    auto saveElsewhere = [&](const char *text) {
        QString error;
        std::unique_ptr<MaterialDocument> elsewhere = MaterialDocument::open(path, &error);
        QVERIFY2(elsewhere, qPrintable(error));
        const exchange::MaterialRows rows(elsewhere->file());
        std::string reason;
        const int row = rows.find("Data/Description", reason);
        QVERIFY2(row >= 0, reason.c_str());
        QVERIFY(elsewhere->changeString(*static_cast<std::string *>(rows.rows()[std::size_t(row)].member),
                                        text, QStringLiteral("Value")));
        QVERIFY2(elsewhere->save(path, &error), qPrintable(error));
    };

    saveElsewhere("Changed elsewhere");
    // The window notices the change only after the file system reports it, so the check waits for
    // the reload.
    QTRY_COMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Changed elsewhere"));
    QVERIFY(t.w().statusBar()->currentMessage().contains(QStringLiteral("reloaded")));
    QVERIFY(!t.w().isWindowModified());
    QVERIFY(t.script->boxes.empty());

    QVERIFY(typeIntoRow(t.w().propertyBrowser(), dataRowOf(t.w(), "Description"), "Mine"));
    saveElsewhere("Theirs");
    // The answer is queued before the change is noticed, because the question appears on its own.
    // No keeps the user's edit.
    t.script->boxAnswers = {QMessageBox::No}; // Keep mine
    QTRY_COMPARE(t.script->boxes.size(), std::size_t(1));
    QVERIFY(t.script->boxes[0].text.contains(QStringLiteral("shared._xmat changed on disk")));
    QCOMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Mine"));

    // Saving now asks first, because the disk holds another program's changes. Cancel writes
    // nothing and keeps the window modified. The second Save's question is answered with Save,
    // which writes "Mine".
    t.script->boxAnswers = {QMessageBox::Cancel};
    t.ui().actionSave->trigger();
    QCOMPARE(t.script->boxes.size(), std::size_t(2));
    QVERIFY(readAll(path).contains("Theirs"));
    QVERIFY(t.w().isWindowModified());
    t.script->boxAnswers = {QMessageBox::Save};
    t.ui().actionSave->trigger();
    QCOMPARE(t.script->boxes.size(), std::size_t(3));
    QVERIFY(readAll(path).contains("Mine"));
    QVERIFY(!t.w().isWindowModified());

    // Its own save asks nothing more: a further save of a new edit goes straight through.
    QVERIFY(typeIntoRow(t.w().propertyBrowser(), dataRowOf(t.w(), "Description"), "Mine again"));
    // Gives any file-change notice from the previous save time to arrive. If the window took its
    // own write for an outside change, the next Save would ask again and the box count would grow.
    QTest::qWait(500);
    t.ui().actionSave->trigger();
    QCOMPARE(t.script->boxes.size(), std::size_t(3));
    QVERIFY(readAll(path).contains("Mine again"));
}

void MainWindowTest::closeWithChangesAsksFirst()
{
    QDir folder(m_dir.filePath("closing"));
    QVERIFY(folder.mkpath("."));
    const QString path = copyExample(m_dir, "typical._xmat", "closing/close._xmat");
    const QByteArray original = readAll(path);
    WindowUnderTest t;
    t.open(path);
    changeSomething(t.w());
    QVERIFY(t.ui().actionSave->isEnabled());
    // Removing every key lets the checks below show that a cancelled or failed close writes no
    // settings at all.
    QSettings().remove(QString());

    t.script->boxAnswers = {QMessageBox::Cancel};
    QVERIFY(!t.w().close());
    QCOMPARE(t.script->boxes.size(), std::size_t(1));
    // The question is titled with the full file path. Its buttons and default button match those
    // of the question asked before an Open.
    QCOMPARE(t.script->boxes[0].title, path);
    QCOMPARE(t.script->boxes[0].text, QStringLiteral("Exit without saving your changes?"));
    QCOMPARE(t.script->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(t.script->boxes[0].buttons,
             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // An Enter typed for something else saves rather than discards.
    QCOMPARE(t.script->boxes[0].defaultButton, QMessageBox::Save);
    QVERIFY(QSettings().allKeys().isEmpty());

    // Save that cannot write keeps the window and the changes.
    QVERIFY(folder.removeRecursively());
    t.script->boxAnswers = {QMessageBox::Save};
    QVERIFY(!t.w().close());
    QVERIFY(t.w().materialDocument()->isModified());
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QVERIFY(QSettings().allKeys().isEmpty());

    // Save that writes closes with the file saved.
    QVERIFY(folder.mkpath("."));
    // The file goes back to its original bytes, so the difference after the close proves the final
    // Save wrote it.
    QVERIFY(writeAll(path, original));
    t.script->boxAnswers = {QMessageBox::Save};
    QVERIFY(t.w().close());
    QVERIFY(readAll(path) != original);
    // Only the successful close stores the file's path for the next start.
    QCOMPARE(QSettings().value("xmatFilePath").toString(), path);
}

void MainWindowTest::closeDiscardingChanges()
{
    const QString path = copyExample(m_dir, "typical._xmat", "discard._xmat");
    WindowUnderTest t;
    t.open(path);
    changeSomething(t.w());
    t.script->boxAnswers = {QMessageBox::Discard};
    QVERIFY(t.w().close());
    // Discard leaves the file byte for byte as the example it was copied from.
    QCOMPARE(readAll(path), readAll(examplePath("typical._xmat")));
}

void MainWindowTest::openAsksOnlyWithPendingChanges()
{
    const QString first = copyExample(m_dir, "typical._xmat", "first._xmat");
    const QString second = copyExample(m_dir, "leafs._xmat", "second._xmat");
    WindowUnderTest t;
    t.open(first);
    QVERIFY(t.script->boxes.empty());
    QCOMPARE(t.w().filePath(), first);

    QtBrowserItem *description = dataRowOf(t.w(), "Description");
    QVERIFY(description);
    QVERIFY(typeIntoRow(t.w().propertyBrowser(), description, "Edited"));
    QVERIFY(t.ui().actionSave->isEnabled());
    QtTreePropertyBrowser *browserBefore = t.w().propertyBrowser();

    t.script->boxAnswers = {QMessageBox::Cancel};
    t.open(second);
    QCOMPARE(t.script->boxes.size(), std::size_t(1));
    QCOMPARE(t.script->boxes[0].title, first);
    QCOMPARE(t.script->boxes[0].text, QStringLiteral("Open file without saving your changes?"));
    QCOMPARE(t.script->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(t.script->boxes[0].buttons,
             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(t.script->boxes[0].defaultButton, QMessageBox::Save);
    QCOMPARE(t.script->openDialogs.size(), std::size_t(1)); // no dialog after Cancel
    QCOMPARE(t.w().filePath(), first);
    // The tree is the same object as before, so Cancel rebuilt nothing. The edited value and the
    // enabled Save show the changes are still there.
    QCOMPARE(t.w().propertyBrowser(), browserBefore);
    QVERIFY(t.ui().actionSave->isEnabled());
    QCOMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Edited"));

    t.script->openAnswers.clear();
    t.script->boxAnswers = {QMessageBox::Discard};
    t.open(second);
    QCOMPARE(t.script->boxes.size(), std::size_t(2));
    QCOMPARE(t.w().filePath(), second);
    QVERIFY(!t.ui().actionSave->isEnabled());
    // The second material has no Description row, which shows its tree replaced the first one's.
    QVERIFY(!dataRowOf(t.w(), "Description"));
    QVERIFY(handlerBoxes().empty());
}

void MainWindowTest::cancelledOpenDialogKeepsEverything()
{
    const QString path = copyExample(m_dir, "typical._xmat", "kept._xmat");
    WindowUnderTest t;
    t.open(path);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    // The tree and its linker are compared by pointer after the cancel, to show neither was
    // rebuilt.
    vxPropertyLinker *linker = t.w().propertyLinker();
    const int rows = allItems(browser).size();

    t.ui().actionOpen->trigger(); // cancelled
    QCOMPARE(t.script->openDialogs.back().start, path);
    QCOMPARE(t.w().filePath(), path);
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - kept._xmat");
    QCOMPARE(t.w().propertyBrowser(), browser);
    QCOMPARE(t.w().propertyLinker(), linker);
    QCOMPARE(allItems(browser).size(), rows);
    QVERIFY(t.ui().actionSaveAs->isEnabled());
    QVERIFY(t.ui().actionSkip->isEnabled());
}

void MainWindowTest::openingWhatIsNotAMaterial_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("cut short") << "short";
    QTest::newRow("empty") << "empty";
    QTest::newRow("missing") << "missing";
    QTest::newRow("a directory") << "directory";
}

void MainWindowTest::openingWhatIsNotAMaterial()
{
    QFETCH(QString, kind);
    const QString good = copyExample(m_dir, "typical._xmat", "good._xmat");
    const QString bad = m_dir.filePath("bad-" + kind + "._xmat");
    // Clears anything an earlier row left under this name, whether file or folder. The "missing"
    // row depends on nothing being there.
    QFile::remove(bad);
    QDir(bad).removeRecursively();
    if (kind == "text") {
        QVERIFY(writeAll(bad, "This is not a material file at all, just some words.\n"));
    } else if (kind == "short") {
        // The first 120 bytes of a valid material, so the reader starts on a real header and runs
        // out of data.
        QVERIFY(writeAll(bad, readAll(good).left(120)));
    } else if (kind == "empty") {
        QVERIFY(writeAll(bad, {}));
    } else if (kind == "directory") {
        QVERIFY(QDir().mkpath(bad));
    }

    WindowUnderTest t;
    t.open(good);
    changeSomething(t.w());
    const int rows = allItems(t.w().propertyBrowser()).size();
    MaterialDocument *before = t.w().materialDocument();
    // Answers the question about the good file's changes. The open then goes on to try the bad
    // file.
    t.script->boxAnswers = {QMessageBox::Discard};
    t.open(bad);

    // The box names the file and says why; the material that was open stays, changes and all.
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QCOMPARE(handlerBoxes()[0].title, QStringLiteral("Message"));
    // The box text is the fixed first line, then the path and a colon. The size check after it
    // shows that a reason follows the colon.
    QVERIFY2(handlerBoxes()[0].text.startsWith(
                 QStringLiteral("<nobr>Error reading file</nobr><br><nobr>") + bad + ": "),
             qPrintable(handlerBoxes()[0].text));
    QVERIFY(handlerBoxes()[0].text.size() > QString("<nobr>Error reading file</nobr><br><nobr>" +
                                                    bad + ": </nobr>")
                                                .size());
    QCOMPARE(handlerBoxes()[0].icon, QMessageBox::NoIcon);
    QCOMPARE(t.w().materialDocument(), before);
    QVERIFY(before->isModified());
    QCOMPARE(allItems(t.w().propertyBrowser()).size(), rows);
    QVERIFY(t.ui().actionSave->isEnabled());
    QVERIFY(t.ui().actionSkip->isEnabled());
    // The title still names the good file with its "*", so the failed open changed neither the
    // name nor the modified mark.
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - good._xmat*");
    QCOMPARE(t.w().filePath(), good);

    // F3 after the failure must not reach rows of the deleted document.
    QTest::keyClick(&t.w(), Qt::Key_F3);
    // F3 is tried both as a key press and as a direct trigger of the action.
    t.ui().actionSkip->trigger();

    t.ui().actionOpen->trigger(); // cancelled
    QCOMPARE(t.script->openDialogs.back().start, good);

    // The next file opens as usual.
    t.script->boxAnswers = {QMessageBox::Discard};
    t.open(good);
    // Still a single box: opening the good file again reported nothing new.
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QVERIFY(!t.w().propertyBrowser()->topLevelItems().isEmpty());
    QVERIFY(t.ui().actionSaveAs->isEnabled());
}

void MainWindowTest::editSaveAndReopen()
{
    const QString path = copyExample(m_dir, "typical._xmat", "edit._xmat");
    const QByteArray original = readAll(path);
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.open(path);
    QVERIFY(!t.ui().actionSave->isEnabled());

    QtBrowserItem *row = dataRowOf(t.w(), "Description");
    QVERIFY(row);
    QCOMPARE(textOf(row), QStringLiteral("Rough quarry stone"));
    QVERIFY(typeIntoRow(t.w().propertyBrowser(), row, "Polished marble"));
    QCOMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Polished marble"));
    QVERIFY(t.ui().actionSave->isEnabled());

    t.ui().actionSave->trigger();
    QVERIFY(handlerBoxes().empty());
    QVERIFY(!t.ui().actionSave->isEnabled());
    QVERIFY(t.ui().actionSaveAs->isEnabled());
    // The file on disk now differs from its original bytes, so the Save really wrote it.
    QVERIFY(readAll(path) != original);
    // No temporary file is left beside the target.
    QCOMPARE(QDir(m_dir.path()).entryList({"edit*"}, QDir::Files), QStringList{"edit._xmat"});

    // Opening with nothing unsaved asks nothing, and the new tree reads the saved value back from
    // disk.
    t.open(path);
    QCOMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Polished marble"));
    QVERIFY(t.script->boxes.empty());
}

void MainWindowTest::saveToUnwritableTarget_data()
{
    QTest::addColumn<bool>("directoryInPlace");
    QTest::newRow("folder gone") << false;
    QTest::newRow("directory in the file's place") << true;
}

void MainWindowTest::saveToUnwritableTarget()
{
    QFETCH(bool, directoryInPlace);
    const QString folder = m_dir.filePath("unwritable");
    // Clears what the other row left, so each row starts from the same folder holding only the
    // target.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/target._xmat";
    QVERIFY(QFile::copy(examplePath("typical._xmat"), path));

    WindowUnderTest t;
    t.open(path);
    QtBrowserItem *row = dataRowOf(t.w(), "Description");
    QVERIFY(typeIntoRow(t.w().propertyBrowser(), row, "Changed"));
    QVERIFY(t.ui().actionSave->isEnabled());

    // The target becomes unwritable after the edit, in one of two ways: a folder stands where the
    // file was, or the whole parent folder is gone.
    if (directoryInPlace) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(QDir(folder).removeRecursively());
    }
    t.ui().actionSave->trigger();
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QCOMPARE(handlerBoxes()[0].title, path);
    QCOMPARE(handlerBoxes()[0].icon, QMessageBox::Critical);
    // The text is the catalogue's write-failure sentence wrapped in nobr. The box carries the
    // critical icon and is titled with the target path.
    QCOMPARE(handlerBoxes()[0].text,
             QStringLiteral("<nobr>Error writing to file. This might be due to write-protection "
                            "or another application having it open.</nobr>"));
    QVERIFY(t.ui().actionSave->isEnabled());
    QVERIFY(t.ui().actionSaveAs->isEnabled());

    if (directoryInPlace) {
        QVERIFY(QDir(path).removeRecursively());
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    t.ui().actionSave->trigger();
    // After the target is writable again, the same Save succeeds without another box, and Save
    // turns off.
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QVERIFY(!t.ui().actionSave->isEnabled());
    QVERIFY(QFileInfo(path).isFile());

    t.open(path);
    QCOMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Changed"));
}

void MainWindowTest::failedSaveLeavesTheFileAsItWas()
{
    const QString path = copyExample(m_dir, "typical._xmat", "precious._xmat");
    const QByteArray original = readAll(path);
    // WindowUnderTest drives the window it is given instead of building a plain one.
    WindowUnderTest t(std::make_unique<FailingWindow>());
    t.open(path);
    QVERIFY(typeIntoRow(t.w().propertyBrowser(), dataRowOf(t.w(), "Description"), "Lost?"));

    t.ui().actionSave->trigger();
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QCOMPARE(handlerBoxes()[0].title, path);
    QCOMPARE(readAll(path), original);
    QVERIFY(t.ui().actionSave->isEnabled());
    // Only the target remains under that name, so the failed write left no partial or temporary
    // file beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({"precious*"}, QDir::Files),
             QStringList{"precious._xmat"});

    // Save As keeps the old name and creates nothing when the write fails.
    const QString other = m_dir.filePath("other._xmat");
    // Save As to a new name fails the same way. The window keeps the old path, and the new file is
    // never created.
    t.saveAs(other);
    QCOMPARE(handlerBoxes().size(), std::size_t(2));
    QCOMPARE(handlerBoxes()[1].title, other);
    QVERIFY(!QFile::exists(other));
    QCOMPARE(t.w().filePath(), path);
    // Still unsaved.
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - precious._xmat*");
    QVERIFY(t.ui().actionSave->isEnabled());
}

void MainWindowTest::exportAsJsonWritesTheOpenDocument()
{
    const QString path = copyExample(m_dir, "typical._xmat", "exported._xmat");
    const QString json = m_dir.filePath("exported.json");
    WindowUnderTest t;
    QVERIFY(!t.ui().actionExportJson->isEnabled());
    t.open(path);
    QVERIFY(t.ui().actionExportJson->isEnabled());

    t.ui().actionExportJson->trigger(); // cancelled
    QCOMPARE(t.script->saveDialogs.back().caption, QStringLiteral("Select JSON file to export to"));
    // The export dialog starts at the document path with ".json" appended, in the same folder.
    QCOMPARE(t.script->saveDialogs.back().start, path + ".json");
    QCOMPARE(t.script->saveDialogs.back().filter, QStringLiteral("JSON files (*.json)"));
    QVERIFY(!QFile::exists(json));

    // saveAnswers supplies the name the next save dialog returns. A trigger with nothing queued
    // counts as cancelled, as the first export above shows.
    t.script->saveAnswers.append(json);
    t.ui().actionExportJson->trigger();
    QVERIFY(handlerBoxes().empty());
    const QByteArray text = readAll(json);
    QVERIFY(text.startsWith("{\n  \"format\": \"glazewright-material\",\n"));
    // The JSON starts with its format line, and the example's blend mode reaches the export as a
    // string value.
    QVERIFY(text.contains("\"Value\": \"eEShaderMaterialBlendMode_Masked\""));
    // Exporting is no save: the material is untouched and nothing counts as changed.
    QVERIFY(!t.ui().actionSave->isEnabled());

    // A folder that does not exist cannot take the file: the user is told, nothing is left.
    const QString nowhere = m_dir.filePath("missing/exported.json");
    // The answer names a folder that does not exist, so the write fails and one box reports it.
    t.script->saveAnswers.append(nowhere);
    t.ui().actionExportJson->trigger();
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QVERIFY(!QFile::exists(nowhere));
}

void MainWindowTest::saveAsThenOpenStartsAtTheNewName()
{
    const QString path = copyExample(m_dir, "typical._xmat", "before._xmat");
    const QString renamed = m_dir.filePath("after._xmat");
    QFile::remove(renamed);
    WindowUnderTest t;
    t.open(path);

    t.ui().actionSaveAs->trigger(); // cancelled
    QCOMPARE(t.script->saveDialogs.size(), std::size_t(1));
    // The save dialog's caption and filter differ from the open dialog's, which are checked at the
    // end. The German rows in the catalogue cover both.
    QCOMPARE(t.script->saveDialogs[0].caption,
             QStringLiteral("Select Kelmora material file to save"));
    QCOMPARE(t.script->saveDialogs[0].start, path);
    QCOMPARE(t.script->saveDialogs[0].filter, QStringLiteral("Kelmora XMAT files (*._xmat)"));
    QCOMPARE(t.w().filePath(), path);

    t.saveAs(renamed);
    QVERIFY(handlerBoxes().empty());
    // An unchanged document is written back byte for byte.
    QCOMPARE(readAll(renamed), readAll(path));
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - after._xmat");
    QVERIFY(!t.ui().actionSave->isEnabled());

    t.ui().actionOpen->trigger(); // cancelled
    // After Save As, the next open starts at the new name and not the old one.
    QCOMPARE(t.script->openDialogs.back().start, renamed);
    QCOMPARE(t.script->openDialogs.back().caption,
             QStringLiteral("Select Kelmora material file to open"));
    QCOMPARE(t.script->openDialogs.back().filter,
             QStringLiteral("Kelmora material files (*._xmat)"));
}

void MainWindowTest::gotoNextImageFilePath()
{
    WindowUnderTest t;
    t.w().show();
    // Waits for the window to be active, because key clicks reach the F3 shortcut only in the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&t.w()));
    t.open(copyExample(m_dir, "typical._xmat", "images._xmat"));
    QVERIFY(t.ui().actionSkip->isEnabled());
    QCOMPARE(t.ui().actionSkip->shortcut(), QKeySequence(Qt::Key_F3));

    // Four presses over three image paths: the fourth wraps around to the first.
    const QStringList expected{
        "Textures/Stone_Quarry_Diffuse.dds", "Textures/Stone_Quarry_Normal.dds",
        "Textures/Stone_Quarry_Specular.dds", "Textures/Stone_Quarry_Diffuse.dds"};
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    for (const QString &path : expected) {
        QTest::keyClick(&t.w(), Qt::Key_F3);
        QtBrowserItem *current = browser->currentItem();
        QVERIFY(current);
        QCOMPARE(textOf(current), path);
        // The tree view's own current index moves too, so keyboard navigation continues from the
        // row F3 reached.
        QCOMPARE(browser->treeView()->currentIndex(), browser->indexOf(current, 0));
    }
}

void MainWindowTest::gotoNextDisabledWithoutImages()
{
    const QString path = m_dir.filePath("plain._xmat");
    QVERIFY(writeAll(path, materialWithoutImages()));
    WindowUnderTest t;
    // A file with images turns F3 on first. The plain file must then turn it off again, so the
    // state is set on every open and not only once.
    t.open(copyExample(m_dir, "typical._xmat", "with-images._xmat"));
    QVERIFY(t.ui().actionSkip->isEnabled());
    t.open(path);
    QVERIFY(handlerBoxes().empty());
    QVERIFY(!t.w().propertyBrowser()->topLevelItems().isEmpty());
    QVERIFY(!t.ui().actionSkip->isEnabled());
}

void MainWindowTest::windowTitle_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("title");
    // Columns: the file name copied into the folder, whether it is opened by its bare name from
    // the current directory, and the title expected.
    QTest::newRow("full path") << "stone._xmat" << false << BaseTitle + " - stone._xmat";
    QTest::newRow("no separator at all") << "bare._xmat" << true << BaseTitle + " - bare._xmat";
    // Backslashes count as separators as well, so the title shows only the part after the last
    // one.
    QTest::newRow("backslash counts as separator")
        << "win\\dir\\marble._xmat" << false << BaseTitle + " - marble._xmat";
    // A name that itself contains " - " appears whole after the separator the title adds.
    QTest::newRow("a dash in the name") << "a - b._xmat" << false << BaseTitle + " - a - b._xmat";
}

void MainWindowTest::windowTitle()
{
    QFETCH(QString, fileName);
    QFETCH(bool, relative);
    QFETCH(QString, title);
    copyExample(m_dir, "typical._xmat", fileName);
    // A first file is opened, so the title checked at the end must have changed from
    // "first._xmat".
    copyExample(m_dir, "leafs._xmat", "first._xmat");

    WindowUnderTest t;
    t.open(m_dir.filePath("first._xmat"));
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - first._xmat");
    // Makes the bare name resolve inside the temporary folder. cleanup restores the current
    // directory afterwards.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    t.open(relative ? fileName : m_dir.filePath(fileName));
    QVERIFY(handlerBoxes().empty());
    QCOMPARE(shownTitle(t.w()), title);
}

// A name the chooser returns is used as it is, whatever its characters: it opens, and Save As
// writes under it and not under a narrowed copy ("?-out._xmat").
void MainWindowTest::namesOutsideLatin1_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("name");
    QTest::newRow("open, Greek") << false << QString::fromUtf8("Ω-out._xmat");
    QTest::newRow("open, Japanese") << false << QString::fromUtf8("素材._xmat");
    QTest::newRow("save as, Greek") << true << QString::fromUtf8("Ω-out._xmat");
    QTest::newRow("save as, without extension") << true << QString::fromUtf8("Ω-out");
}

void MainWindowTest::namesOutsideLatin1()
{
    QFETCH(bool, saveAs);
    QFETCH(QString, name);
    const QString chosen = m_dir.filePath(name);
    // Save As to a name without the extension writes under the name plus "._xmat". Every check
    // below uses that full path.
    const QString path = name.endsWith("._xmat") ? chosen : chosen + "._xmat";
    // Removing it first means the bytes read back afterwards can only come from this row.
    QFile::remove(path);
    const QByteArray example = readAll(examplePath("typical._xmat"));

    WindowUnderTest t;
    if (saveAs) {
        t.open(copyExample(m_dir, "typical._xmat", "latin._xmat"));
        t.saveAs(chosen);
    } else {
        QVERIFY(writeAll(path, example));
        t.open(chosen);
    }
    QVERIFY(handlerBoxes().empty());
    // Both ways end with the example's bytes under the chosen name, and nothing under a narrowed
    // name.
    QCOMPARE(readAll(path), example);
    QVERIFY(!QFile::exists(m_dir.filePath("?-out._xmat")));
    QCOMPARE(t.w().materialDocument()->path(), path);
    QCOMPARE(t.w().filePath(), path);
    QCOMPARE(t.w().windowFilePath(), path);
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - " + QFileInfo(path).fileName());
    // The recent-files list starts with the same full path, spelled as it was chosen.
    QCOMPARE(t.w().recentFiles().value(0), path);

    // The next open starts where the file now is.
    t.ui().actionOpen->trigger(); // cancelled
    QCOMPARE(t.script->openDialogs.back().start, path);
}

void MainWindowTest::languageSwitch()
{
    const QString path = copyExample(m_dir, "typical._xmat", "language._xmat");
    WindowUnderTest t;
    t.open(path);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    const QString title = shownTitle(t.w());
    const QString descriptionText = textOf(dataRowOf(t.w(), "Description"));
    const int rows = allItems(browser).size();
    // The flags are loaded from resources and converted to ARGB32, so the pixel comparison does
    // not depend on the format each image was stored in.
    const QImage germanFlag = QImage(":/flags/de.png").convertToFormat(QImage::Format_ARGB32);
    const QImage britishFlag = QImage(":/flags/gb.png").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!germanFlag.isNull());
    QVERIFY(!britishFlag.isNull());
    // Renders the language menu's icon at the flag's size, so it compares pixel for pixel against
    // the resource.
    auto languageFlag = [&] {
        return t.ui()
            .menuLanguage->icon()
            .pixmap(germanFlag.size())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    QCOMPARE(languageFlag(), britishFlag);

    // Two rounds, so switching back and forth works every time and not only the first time.
    for (int round = 0; round < 2; ++round) {
        t.ui().actionGerman->trigger();
        QCOMPARE(t.w().locale(), QStringLiteral("de"));
        QCOMPARE(t.ui().menuFile->title(), QStringLiteral("Datei"));
        QCOMPARE(t.ui().menuHelp->title(), QStringLiteral("Hilfe"));
        QCOMPARE(t.ui().menuEdit->title(), QStringLiteral("Bearbeiten"));
        // The language menu keeps an empty title in German as well, and the two language names
        // stay in their own languages.
        QCOMPARE(t.ui().menuLanguage->title(), QString());
        QCOMPARE(t.ui().actionOpen->text(), QString::fromUtf8("Öffnen..."));
        QCOMPARE(t.ui().actionSave->text(), QStringLiteral("Speichern"));
        QCOMPARE(t.ui().actionSaveAs->text(), QStringLiteral("Speichern unter..."));
        QCOMPARE(t.ui().actionExit->text(), QStringLiteral("Beenden"));
        QCOMPARE(t.ui().actionSkip->text(),
                 QString::fromUtf8("Gehe zum nächsten 'ImageFilePath''"));
        QCOMPARE(t.ui().actionSkip->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(t.ui().actionAbout->text(), QString::fromUtf8("Über Glazewright..."));
        QCOMPARE(t.ui().actionEnglish->text(), QStringLiteral("English"));
        QCOMPARE(t.ui().actionGerman->text(), QStringLiteral("Deutsch"));
        QVERIFY(t.ui().actionGerman->shortcut().isEmpty());
        QCOMPARE(languageFlag(), germanFlag);
        QCOMPARE(QApplication::translate("QApplication", "Message"), QStringLiteral("Mitteilung"));
        if (!Glazewright::qtCatalogue()->isEmpty()) {
            // The toolkit's own dialogs follow too.
            QCOMPARE(QApplication::translate("QPlatformTheme", "Cancel"),
                     QStringLiteral("Abbrechen"));
        }
        // Not the title, the rows or the headers of the tree already shown.
        QCOMPARE(shownTitle(t.w()), title);
        QCOMPARE(t.w().propertyBrowser(), browser);
        QCOMPARE(allItems(browser).size(), rows);
        QCOMPARE(textOf(dataRowOf(t.w(), "Description")), descriptionText);
        // The headers of the tree already on screen stay English. Only a tree built after the
        // switch takes the German labels.
        QCOMPARE(headerLabels(browser), (QStringList{"Property", "Value"}));

        t.ui().actionEnglish->trigger();
        QCOMPARE(t.w().locale(), QStringLiteral("en"));
        QCOMPARE(t.ui().menuFile->title(), QStringLiteral("File"));
        QCOMPARE(t.ui().actionSkip->text(), QStringLiteral("Goto next 'ImageFilePath'"));
        QCOMPARE(languageFlag(), britishFlag);
        QCOMPARE(QApplication::translate("QApplication", "Message"), QStringLiteral("Message"));
        // Checked without the qtCatalogue condition: with English in effect, nothing translates
        // the source, so it comes back as given.
        QCOMPARE(QApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    // A tree takes its headers from the language current when it is made.
    t.ui().actionGerman->trigger();
    // Opening again builds a new tree, whose headers are German. The open dialog's caption follows
    // the language too.
    t.open(path);
    QCOMPARE(headerLabels(t.w().propertyBrowser()), (QStringList{"Eigenschaft", "Wert"}));
    QCOMPARE(t.script->openDialogs.back().caption,
             QString::fromUtf8("Wählen Sie die zu öffnende Kelmora-Materialdatei aus"));
}

void MainWindowTest::aboutBox()
{
    WindowUnderTest t;
    t.ui().actionAbout->trigger();
    QCOMPARE(t.script->boxes.size(), std::size_t(1));
    const RecordedBox english = t.script->boxes[0];
    QCOMPARE(english.title, QStringLiteral("About Glazewright"));
    QCOMPARE(english.icon, QMessageBox::NoIcon);
    QCOMPARE(english.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // hasParent means the box was shown with a parent window rather than on its own.
    QVERIFY(english.hasParent);
    QVERIFY(english.text.startsWith("<p></p><b>Glazewright Varor (rev. 1)</b> (March 26th "
                                    "2011)<div style=\"text-indent:16px;\">"));
    QVERIFY(english.text.contains("<p>Support: "));
    QVERIFY(english.text.contains("<a href="));
    QVERIFY(english.text.endsWith("<p></p>"));
    // The About text contains neither a web link nor a mail address, only the link to the README.
    QVERIFY(!english.text.contains("http"));
    QVERIFY(!english.text.contains("@"));

    t.ui().actionGerman->trigger();
    t.ui().actionAbout->trigger();
    QCOMPARE(t.script->boxes[1].title, QString::fromUtf8("Über Glazewright"));
    const QString german = t.script->boxes[1].text;
    QVERIFY(german.startsWith(QString::fromUtf8("<p></p><b>Glazewright Varor (rev. 1)</b> (26. "
                                                "März 2011)<div style=\"text-indent:16px;\">"
                                                "Geschrieben von")));
    QVERIFY(german.contains(QStringLiteral("<p>Hilfe: ")));
    QVERIFY(german.contains(QStringLiteral("<a href=\"README.md\">")));
    QVERIFY(german.endsWith(QStringLiteral("<p></p>")));
}

// Save follows the undo stack: an edit cancelled with Escape, a value typed back, undo to the
// saved state and Revert all leave nothing unsaved; undo after a save leaves something.
void MainWindowTest::saveFollowsTheUndoStack()
{
    const QString path = copyExample(m_dir, "typical._xmat", "undo._xmat");
    const QByteArray original = readAll(path);
    WindowUnderTest t;
    t.open(path);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    QtBrowserItem *row = dataRowOf(t.w(), "Description");
    QVERIFY(row);
    const QString before = textOf(row);

    // Typed, then Escape: the value and Save are as they were.
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    browser->setCurrentItem(row);
    // F2 on the current row opens its editor, which then holds the focus. The check makes sure it
    // is not the tree view itself.
    QTest::keyClick(browser->treeView(), Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != browser->treeView());
    QTest::keyClicks(editor, "xyz");
    // Typing alone turns Save on before the value is committed. Escape must turn it off again.
    QVERIFY(t.ui().actionSave->isEnabled());
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(QApplication::focusWidget() == browser->treeView());
    QCOMPARE(textOf(row), before);
    QVERIFY(!t.ui().actionSave->isEnabled());
    QVERIFY(!t.w().isWindowModified());

    // Changed and typed back to what it was in one editor: nothing unsaved.
    browser->setCurrentItem(row);
    QTest::keyClick(browser->treeView(), Qt::Key_F2);
    editor = QApplication::focusWidget();
    QVERIFY(editor && editor != browser->treeView());
    // Ctrl+A selects the whole value, so the typed text replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Changed");
    QVERIFY(t.ui().actionSave->isEnabled());
    QVERIFY(t.w().isWindowModified());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, before);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(QApplication::focusWidget() == browser->treeView());
    QVERIFY(!t.ui().actionSave->isEnabled());
    // A value typed back to what it was leaves nothing on the undo stack, so Undo stays disabled.
    QCOMPARE(t.w().undoAction()->isEnabled(), false);

    // Saved, then undone: unsaved again, and the undo text names the property.
    QVERIFY(typeIntoRow(browser, row, "Saved text"));
    QTRY_VERIFY(t.ui().actionSave->isEnabled());
    // The undo text joins the catalogue's "Undo %1" with the command "Change '%1'", filled with
    // the property's name.
    QCOMPARE(t.w().undoAction()->text(), QStringLiteral("Undo Change 'Description'"));
    t.ui().actionSave->trigger();
    QVERIFY(!t.ui().actionSave->isEnabled());
    t.w().undoAction()->trigger();
    // Undoing past the save makes the document differ from the file again, so Save turns back on.
    QVERIFY(t.ui().actionSave->isEnabled());
    QCOMPARE(textOf(row), before);

    // Revert asks with Revert and Cancel; an Enter typed for something else keeps the work.
    t.script->boxAnswers = {QMessageBox::Cancel};
    t.w().revertAction()->trigger();
    QCOMPARE(t.script->boxes.size(), std::size_t(1));
    QCOMPARE(t.script->boxes[0].text,
             QStringLiteral("Revert to the saved file and lose your changes?"));
    // Only Discard and Cancel are offered, and Cancel is the default, so an Enter keeps the work.
    QCOMPARE(t.script->boxes[0].buttons, QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(t.script->boxes[0].defaultButton, QMessageBox::Cancel);
    QVERIFY(t.ui().actionSave->isEnabled());
    QCOMPARE(textOf(row), before);

    // Revert reads the saved file again with an empty stack.
    t.script->boxAnswers = {QMessageBox::Discard};
    t.w().revertAction()->trigger();
    QCOMPARE(t.script->boxes.size(), std::size_t(2));
    QVERIFY(!t.ui().actionSave->isEnabled());
    QVERIFY(!t.w().undoAction()->isEnabled());
    // Revert reads the file as last saved, "Saved text", not the original example. It also leaves
    // the undo stack empty.
    QCOMPARE(textOf(dataRowOf(t.w(), "Description")), QStringLiteral("Saved text"));
    QVERIFY(readAll(path) != original);
}

GLAZEWRIGHT_APP_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
