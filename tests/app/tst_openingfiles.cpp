// SPDX-License-Identifier: GPL-3.0-or-later
// The ways a file reaches the window besides File, Open...: the command line, a drop onto
// the window, File > Open Recent; Save As completing a bare name; and the reason of a
// failed open or save in the status bar.
#include "MainWindowTestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

namespace {

// The title with no document; with one, " - " and the file name follow, plus "*" while it is
// modified.
const QString BaseTitle = QStringLiteral("Kelmora Glazewright Varor");

// The widget a drop at `pos` (window coordinates) is delivered to: the innermost widget
// there that takes drops, as the toolkit looks for it.
QWidget *dropTargetAt(QWidget *window, const QPoint &pos)
{
    // childAt finds no widget over empty window area, and then the window itself is the candidate.
    QWidget *widget = window->childAt(pos);
    if (!widget) {
        widget = window;
    }
    // Climbs toward the window until a widget accepts drops. If the window itself does not, the
    // drop has no target and nullptr is returned.
    while (!widget->acceptDrops()) {
        if (widget->isWindow()) {
            return nullptr;
        }
        widget = widget->parentWidget();
    }
    return widget;
}

// Drags `urls` over the middle of the window's tree and drops them there; false when the
// window refused the drag. The open itself runs once the drop has finished.
bool dropOnto(MainWindow &window, const QList<QUrl> &urls)
{
    // The window must be shown and exposed so that child geometry, and with it childAt and mapTo,
    // are meaningful.
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    QWidget *over = window.propertyBrowser() ? static_cast<QWidget *>(window.propertyBrowser())
                                             : window.centralWidget();
    const QPoint pos = over->mapTo(&window, over->rect().center());
    QWidget *target = dropTargetAt(&window, pos);
    if (!target) {
        return false;
    }
    const QPointF local = target->mapFrom(&window, pos);
    QMimeData data;
    data.setUrls(urls);
    // All three actions are offered; the target picks one when it accepts the enter event.
    QDragEnterEvent enter(local.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused drag still gets its leave event, as a real drag that moves away would.
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return false;
    }
    // The drop carries the action the target chose on enter.
    QDropEvent drop(local, enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// Lists the visible file entries as shown, each with its "&n " prefix, leaving out separators,
// hidden slots and the Clear List action.
QStringList shownRecentEntries(MainWindow &window)
{
    QStringList entries;
    for (QAction *action : window.recentFilesMenu()->actions()) {
        if (action->isVisible() && !action->isSeparator() &&
            action->objectName() != QLatin1String("actionClearRecent")) {
            entries << action->text();
        }
    }
    return entries;
}

QAction *recentEntryFor(MainWindow &window, const QString &path)
{
    for (QAction *action : window.recentFilesMenu()->actions()) {
        // Matched on the path held in the action's data, not on its text, which carries a number
        // and doubled ampersands.
        if (action->isVisible() && action->data().toString() == path) {
            return action;
        }
    }
    return nullptr;
}

QStringList storedRecentFiles()
{
    // Reads the settings store directly, so the tests see what was saved, not only the window's
    // in-memory list.
    return QSettings().value(QStringLiteral("recentFiles")).toStringList();
}

} // namespace

class OpeningFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupFilePath_data();
    void startupFilePath();
    void commandLineFileOpens();

    void drop_data();
    void drop();
    void dropRefused_data();
    void dropRefused();

    void recentFilesOrderAndLimit();
    void recentFileChosenFromTheMenu();
    void missingRecentFileIsRemoved();
    void recentEntryAsksAboutUnsavedChanges();
    void clearRecentFiles();

    void saveAsAddsTheExtension_data();
    void saveAsAddsTheExtension();
    void saveAsAskedBeforeReplacingTheCompletedName_data();
    void saveAsAskedBeforeReplacingTheCompletedName();

    void failedOpenShowsTheReason_data();
    void failedOpenShowsTheReason();
    void failedSaveShowsTheReason();

private:
    QTemporaryDir m_dir;
};

void OpeningFilesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Boxes raised through the report handler are recorded. The tests below expect none for
    // ordinary user mistakes.
    recordHandlerBoxes();
    installReportHandlers("", false);
}

void OpeningFilesTest::init()
{
    // Settings are cleared so the recent-files list starts empty in every test.
    clearAllSettings();
    handlerBoxes().clear();
}

void OpeningFilesTest::cleanup()
{
    // Some tests change into the temporary folder to resolve relative names; the current folder is
    // put back afterwards.
    QDir::setCurrent(QStringLiteral(GLAZEWRIGHT_BINARY_DIR));
}

void OpeningFilesTest::startupFilePath_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    const QString absolute = m_dir.filePath("a._xmat");
    // Only an exact "log" as the first argument is skipped as the switch. Then the first remaining
    // argument is the file, made absolute against the current folder with "sub/.." removed. "Log"
    // is taken as a file name, and an empty file argument gives no path.
    QTest::newRow("no argument") << QStringList{} << QString();
    QTest::newRow("only log") << QStringList{"log"} << QString();
    QTest::newRow("file") << QStringList{"a._xmat"} << absolute;
    QTest::newRow("log, file") << QStringList{"log", "a._xmat"} << absolute;
    QTest::newRow("file, then log") << QStringList{"a._xmat", "log"} << absolute;
    QTest::newRow("Log is a file name") << QStringList{"Log", "a._xmat"} << m_dir.filePath("Log");
    QTest::newRow("absolute path") << QStringList{absolute} << absolute;
    QTest::newRow("relative folder")
        << QStringList{"log", "sub/../b._xmat"} << m_dir.filePath("b._xmat");
    QTest::newRow("empty file argument") << QStringList{"log", ""} << QString();
}

void OpeningFilesTest::startupFilePath()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // Relative arguments resolve against the current folder, so it is set to the temporary one.
    QVERIFY(QDir::setCurrent(m_dir.path()));

    std::vector<QByteArray> storage{"glazewright"};
    for (const QString &argument : std::as_const(arguments)) {
        // Encoded with the file-name encoding, as the system hands arguments to main.
        storage.push_back(QFile::encodeName(argument));
    }
    std::vector<const char *> argv;
    for (const QByteArray &argument : storage) {
        argv.push_back(argument.constData());
    }
    argv.push_back(nullptr);
    // The leading :: calls the global function rather than this test slot of the same name.
    QCOMPARE(::startupFilePath(int(storage.size()), argv.data()), expected);
}

void OpeningFilesTest::commandLineFileOpens()
{
    const QString path = copyExample(m_dir, "typical._xmat", "start._xmat");
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // argc of 3 counts the program, the switch and the file, not the terminating null.
    const char *argv[] = {"glazewright", "log", "start._xmat", nullptr};

    WindowUnderTest t;
    QVERIFY(t.w().openPath(::startupFilePath(3, argv)));
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - start._xmat");
    QCOMPARE(t.w().filePath(), path);
    QVERIFY(!t.w().propertyBrowser()->topLevelItems().isEmpty());
    QCOMPARE(t.w().recentFiles(), QStringList{path});
    // No dialog was involved.
    QVERIFY(t.script->openDialogs.empty());
    QVERIFY(t.script->boxes.empty());
}

void OpeningFilesTest::drop_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opens");

    // With nothing unsaved no question is asked, so the Cancel answer is never used and the drop
    // opens.
    QTest::newRow("nothing unsaved") << false << int(QMessageBox::Cancel) << true;
    QTest::newRow("unsaved, Discard") << true << int(QMessageBox::Discard) << true;
    QTest::newRow("unsaved, Save") << true << int(QMessageBox::Save) << true;
    QTest::newRow("unsaved, Cancel") << true << int(QMessageBox::Cancel) << false;
}

void OpeningFilesTest::drop()
{
    QFETCH(bool, unsaved);
    QFETCH(int, answer);
    QFETCH(bool, opens);
    const QString first = copyExample(m_dir, "typical._xmat", "first._xmat");
    // The upper-case extension is still recognised as a material.
    const QString dropped = copyExample(m_dir, "typical._xmat", "dropped._XMAT");

    WindowUnderTest t;
    t.open(first);
    if (unsaved) {
        changeSomething(t.w());
    }
    t.script->boxAnswers = {answer};
    // A text file travels along; the material is the one opened.
    QVERIFY(dropOnto(
        t.w(), {QUrl::fromLocalFile(m_dir.filePath("notes.txt")), QUrl::fromLocalFile(dropped)}));
    // The question and the open both come after the drop returns, so they are polled for.
    QTRY_COMPARE(t.script->boxes.size(), std::size_t(unsaved ? 1 : 0));
    if (unsaved) {
        QCOMPARE(t.script->boxes[0].text, QStringLiteral("Open file without saving your changes?"));
        // The question's title is the path of the document that would be left.
        QCOMPARE(t.script->boxes[0].title, first);
        QCOMPARE(t.script->boxes[0].icon, QMessageBox::Warning);
    }
    if (opens) {
        QTRY_COMPARE(t.w().filePath(), dropped);
        QCOMPARE(shownTitle(t.w()), BaseTitle + " - dropped._XMAT");
        // The newly opened file is unmodified, so Save is disabled; after Cancel the first file
        // stays modified with "*" in its title.
        QVERIFY(!t.ui().actionSave->isEnabled());
    } else {
        QCoreApplication::processEvents();
        QCOMPARE(t.w().filePath(), first);
        QCOMPARE(shownTitle(t.w()), BaseTitle + " - first._xmat*");
        QVERIFY(t.ui().actionSave->isEnabled());
    }
    // Only Save wrote the first file before the drop opened.
    QCOMPARE(readAll(first) == readAll(examplePath("typical._xmat")),
             answer != QMessageBox::Save);
    // Only the first file went through the open dialog.
    QCOMPARE(t.script->openDialogs.size(), std::size_t(1));
    QVERIFY(handlerBoxes().empty());
}

void OpeningFilesTest::dropRefused_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::newRow("text file") << QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath("notes.txt"))};
    // Refused: a file that is not a material, a material that is not a local file, and an empty
    // URL list.
    QTest::newRow("remote material") << QList<QUrl>{QUrl("https://example.org/far._xmat")};
    QTest::newRow("no urls") << QList<QUrl>{};
}

void OpeningFilesTest::dropRefused()
{
    QFETCH(QList<QUrl>, urls);
    WindowUnderTest t;
    QVERIFY(!dropOnto(t.w(), urls));
    QCoreApplication::processEvents();
    // No document was created and the title still has no file part.
    QVERIFY(!t.w().materialDocument());
    QCOMPARE(shownTitle(t.w()), BaseTitle);
    QVERIFY(handlerBoxes().empty());
}

void OpeningFilesTest::recentFilesOrderAndLimit()
{
    QStringList paths;
    // Ten files are opened but only eight are kept, so the expected list runs from paths[9] down
    // to paths[2].
    for (int i = 0; i < 10; ++i) {
        paths << copyExample(m_dir, "typical._xmat", QStringLiteral("recent%1._xmat").arg(i));
    }
    {
        WindowUnderTest t;
        // With an empty list the menu is disabled.
        QVERIFY(!t.w().recentFilesMenu()->isEnabled());
        for (const QString &path : std::as_const(paths)) {
            t.open(path);
        }
        // Newest first, eight at most.
        QStringList expected;
        for (int i = 9; i >= 2; --i) {
            expected << paths[i];
        }
        QCOMPARE(t.w().recentFiles(), expected);
        QVERIFY(t.w().recentFilesMenu()->isEnabled());
        const QStringList shown = shownRecentEntries(t.w());
        QCOMPARE(shown.size(), 8);
        // Entries are numbered from 1 with a mnemonic and show native separators.
        QCOMPARE(shown[0], "&1 " + QDir::toNativeSeparators(paths[9]));
        QCOMPARE(shown[7], "&8 " + QDir::toNativeSeparators(paths[2]));

        // Opening one again moves it to the top instead of listing it twice.
        t.open(paths[5]);
        expected.removeAll(paths[5]);
        expected.prepend(paths[5]);
        QCOMPARE(t.w().recentFiles(), expected);

        // Save As puts the new name first.
        const QString renamed = m_dir.filePath("renamed._xmat");
        // The target is removed first so Save As does not ask about replacing it.
        QFile::remove(renamed);
        t.saveAs(renamed);
        QCOMPARE(t.w().recentFiles().first(), renamed);
        // The list stays at eight when the new name enters.
        QCOMPARE(t.w().recentFiles().size(), 8);
        expected = t.w().recentFiles();
        // A failed open adds nothing.
        t.open(m_dir.filePath("not-there._xmat"));
        QCOMPARE(t.w().recentFiles(), expected);
        // Stored as it changes, not only when the window closes.
        QCOMPARE(storedRecentFiles(), expected);

        // A second editor running meanwhile keeps the files the first one added.
        WindowUnderTest other;
        const QString elsewhere = copyExample(m_dir, "leafs._xmat", "elsewhere._xmat");
        other.open(elsewhere);
        t.open(paths[9]);
        // The second window's file follows directly after paths[9], so the first window merged
        // what the second had stored instead of keeping only its own list.
        QCOMPARE(t.w().recentFiles().mid(0, 2), (QStringList{paths[9], elsewhere}));
        QVERIFY(other.w().close());
        QVERIFY(t.w().close());
        expected = t.w().recentFiles();
        // After both windows close, the store holds the list of the last one to close.
        QCOMPARE(storedRecentFiles(), expected);
    }
    // The next start finds the list.
    const QStringList stored = storedRecentFiles();
    WindowUnderTest again;
    QCOMPARE(again.w().recentFiles(), stored);
    QCOMPARE(shownRecentEntries(again.w()).size(), 8);
}

void OpeningFilesTest::recentFileChosenFromTheMenu()
{
    const QString older = copyExample(m_dir, "typical._xmat", "older._xmat");
    // An ampersand in a file name is doubled in the entry's text so it shows literally instead of
    // marking a mnemonic.
    const QString newer = copyExample(m_dir, "typical._xmat", "new & shiny._xmat");
    WindowUnderTest t;
    t.open(older);
    t.open(newer);
    QCOMPARE(shownRecentEntries(t.w()),
             (QStringList{"&1 " + QDir::toNativeSeparators(newer).replace("&", "&&"),
                          "&2 " + QDir::toNativeSeparators(older)}));

    // Through the menus with the mouse: File, Open Recent, the second entry.
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    QMenu *file = t.ui().menuFile;
    QMenu *recent = t.w().recentFilesMenu();
    // File is opened as a popup and Open Recent is clicked through its submenu action, so the
    // entry is chosen by mouse as a user would.
    file->popup(t.w().mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY(file->isVisible());
    QTest::mouseClick(file, Qt::LeftButton, {},
                      file->actionGeometry(recent->menuAction()).center());
    QTRY_VERIFY(recent->isVisible());
    QAction *entry = recentEntryFor(t.w(), older);
    QVERIFY(entry);
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(entry).center());

    QTRY_COMPARE(t.w().filePath(), older);
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - older._xmat");
    QCOMPARE(t.w().recentFiles(), (QStringList{older, newer}));
    // Two dialogs for the two t.open calls; choosing from the menu opened none.
    QCOMPARE(t.script->openDialogs.size(), std::size_t(2));
}

void OpeningFilesTest::missingRecentFileIsRemoved()
{
    const QString kept = copyExample(m_dir, "typical._xmat", "kept._xmat");
    const QString gone = copyExample(m_dir, "typical._xmat", "gone._xmat");
    WindowUnderTest t;
    t.open(gone);
    t.open(kept);
    changeSomething(t.w());
    // The file disappears after it entered the list and while the current document has unsaved
    // changes.
    QVERIFY(QFile::remove(gone));

    QAction *entry = recentEntryFor(t.w(), gone);
    QVERIFY(entry);
    entry->trigger();
    // Nothing to open, so nothing to ask about; the document stays as it was.
    QVERIFY(t.script->boxes.empty());
    QVERIFY(handlerBoxes().empty());
    QCOMPARE(t.w().filePath(), kept);
    QVERIFY(t.ui().actionSave->isEnabled());
    // The missing file is dropped from the list and from the menu, and the status bar tells why.
    QCOMPARE(t.w().recentFiles(), QStringList{kept});
    QCOMPARE(shownRecentEntries(t.w()), QStringList{"&1 " + QDir::toNativeSeparators(kept)});
    QCOMPARE(t.w().statusBar()->currentMessage(),
             QDir::toNativeSeparators(gone) +
                 " no longer exists and was removed from the recent files.");
}

void OpeningFilesTest::recentEntryAsksAboutUnsavedChanges()
{
    const QString first = copyExample(m_dir, "typical._xmat", "one._xmat");
    const QString second = copyExample(m_dir, "typical._xmat", "two._xmat");
    WindowUnderTest t;
    t.open(first);
    t.open(second);
    changeSomething(t.w());

    // No answer is scripted, so the question ends in Cancel and the second file stays open and
    // modified.
    recentEntryFor(t.w(), first)->trigger(); // cancelled
    QCOMPARE(t.script->boxes.size(), std::size_t(1));
    QCOMPARE(t.script->boxes[0].text, QStringLiteral("Open file without saving your changes?"));
    QCOMPARE(t.w().filePath(), second);
    QVERIFY(t.ui().actionSave->isEnabled());

    // With Discard scripted the entry opens the first file, which arrives unmodified.
    t.script->boxAnswers = {QMessageBox::Discard};
    recentEntryFor(t.w(), first)->trigger();
    QCOMPARE(t.script->boxes.size(), std::size_t(2));
    QCOMPARE(t.w().filePath(), first);
    QVERIFY(!t.ui().actionSave->isEnabled());
}

void OpeningFilesTest::clearRecentFiles()
{
    const QString path = copyExample(m_dir, "typical._xmat", "cleared._xmat");
    WindowUnderTest t;
    t.open(path);
    QAction *clear = t.w().recentFilesMenu()->findChild<QAction *>("actionClearRecent");
    QVERIFY(clear);
    QCOMPARE(clear->text(), QStringLiteral("Clear List"));
    QCOMPARE(t.w().recentFilesMenu()->title(), QStringLiteral("Open Recent"));
    clear->trigger();
    QVERIFY(t.w().recentFiles().isEmpty());
    QVERIFY(shownRecentEntries(t.w()).isEmpty());
    QVERIFY(!t.w().recentFilesMenu()->isEnabled());
    // The open document is not touched.
    QCOMPARE(t.w().filePath(), path);

    // Switching the language retranslates both the submenu title and the Clear List action.
    t.ui().actionGerman->trigger();
    QCOMPARE(t.w().recentFilesMenu()->title(), QString::fromUtf8("Zuletzt geöffnet"));
    QCOMPARE(clear->text(), QStringLiteral("Liste leeren"));
    t.ui().actionEnglish->trigger();
    QCOMPARE(t.w().recentFilesMenu()->title(), QStringLiteral("Open Recent"));

    // Cleared in the store at once; what another editor stores later is its own.
    QVERIFY(storedRecentFiles().isEmpty());
    // Written directly to the store, as another editor would. Closing this window leaves that
    // value in place rather than writing back its own empty list.
    QSettings().setValue("recentFiles", QStringList{path});
    QVERIFY(t.w().close());
    QCOMPARE(storedRecentFiles(), QStringList{path});
}

void OpeningFilesTest::saveAsAddsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    // A bare name gets "._xmat"; a name that already has that or any other extension is kept. A
    // dot only in the folder part does not count as an extension.
    QTest::newRow("bare name") << "plain"
                               << "plain._xmat";
    QTest::newRow("with the extension") << "given._xmat"
                                        << "given._xmat";
    QTest::newRow("another extension") << "other.bin"
                                       << "other.bin";
    QTest::newRow("dot only in the folder") << "folder.d/bare"
                                            << "folder.d/bare._xmat";
}

void OpeningFilesTest::saveAsAddsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    const QString source = copyExample(m_dir, "typical._xmat", "source._xmat");
    // The folder for the last row; it must exist for the save to succeed.
    QVERIFY(QDir(m_dir.path()).mkpath("folder.d"));
    const QString typedPath = m_dir.filePath(typed);
    const QString writtenPath = m_dir.filePath(written);
    // Both names are removed so no replace question interrupts the save.
    QFile::remove(typedPath);
    QFile::remove(writtenPath);

    WindowUnderTest t;
    t.open(source);
    t.saveAs(typedPath);
    QVERIFY(handlerBoxes().empty());
    QCOMPARE(t.w().filePath(), writtenPath);
    QCOMPARE(readAll(writtenPath), readAll(source));
    if (typed != written) {
        QVERIFY(!QFile::exists(typedPath));
    }
    QCOMPARE(shownTitle(t.w()), BaseTitle + " - " + QFileInfo(writtenPath).fileName());
    QCOMPARE(t.w().recentFiles().first(), writtenPath);
}

void OpeningFilesTest::saveAsAskedBeforeReplacingTheCompletedName_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes replaces") << int(QMessageBox::Yes);
    QTest::newRow("No keeps the file") << int(QMessageBox::No);
}

void OpeningFilesTest::saveAsAskedBeforeReplacingTheCompletedName()
{
    QFETCH(int, answer);
    const QString source = copyExample(m_dir, "typical._xmat", "mine._xmat");
    const QString existing = m_dir.filePath("taken._xmat");
    QVERIFY(writeAll(existing, "somebody else's file"));

    WindowUnderTest t;
    t.open(source);
    t.script->boxAnswers = {answer};
    // "taken" is completed to taken._xmat, which already exists, so replacing is asked about for
    // the completed name, not the typed one.
    t.saveAs(m_dir.filePath("taken"));
    QCOMPARE(t.script->boxes.size(), std::size_t(1));
    QCOMPARE(t.script->boxes[0].text,
             QStringLiteral("taken._xmat already exists.\nDo you want to replace it?"));
    QCOMPARE(t.script->boxes[0].icon, QMessageBox::Warning);
    if (answer == QMessageBox::Yes) {
        QCOMPARE(readAll(existing), readAll(source));
        QCOMPARE(t.w().filePath(), existing);
    } else {
        // No leaves the other file untouched and the document keeps its own path and title.
        QCOMPARE(readAll(existing), QByteArray("somebody else's file"));
        QCOMPARE(t.w().filePath(), source);
        QCOMPARE(shownTitle(t.w()), BaseTitle + " - mine._xmat");
    }
    QVERIFY(handlerBoxes().empty());
}

void OpeningFilesTest::failedOpenShowsTheReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A line in plain words below, where the file's first bytes tell why.
    QTest::addColumn<QString>("detail");
    // Size of the example in bytes; the cut row expects it announced in full, e.g. for 500 bytes
    // "ends after 499 of the 500".
    const qsizetype whole = readAll(examplePath("typical._xmat")).size();
    QTest::newRow("cut short") << "short"
                               << "Read over end of file."
                               << "The file ends after 20 of the 40 bytes it announces.";
    QTest::newRow("cut in Data")
        << "cut"
        << "Read over end of file."
        << QStringLiteral("The file ends after %1 of the %2 bytes it announces.")
               .arg(whole - 1)
               .arg(whole);
    QTest::newRow("a text") << "text"
                            << "Read over end of file."
                            << "This is not a material file (it does not begin with a material "
                               "header).";
    // A missing file has no first bytes to explain it, so no detail line; "%1" is filled with the
    // path in the test.
    QTest::newRow("missing") << "missing"
                             << "Unable to open \"%1\"." << QString();
}

void OpeningFilesTest::failedOpenShowsTheReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(QString, detail);
    const QString path = m_dir.filePath("typical._xmat");
    // Removed first so the missing row finds no file, whatever an earlier row left behind.
    QFile::remove(path);
    const QByteArray whole = readAll(examplePath("typical._xmat"));
    if (kind == "short") {
        QVERIFY(writeAll(path, whole.left(20)));
    } else if (kind == "cut") {
        QVERIFY(writeAll(path, whole.left(whole.size() - 1)));
    } else if (kind == "text") {
        QVERIFY(writeAll(path, "Kelmora materials, a list of what is still to do.\n"));
    }

    WindowUnderTest t;
    t.open(path);
    // Only the missing row's reason carries "%1".
    if (reason.contains("%1")) {
        reason = reason.arg(path);
    }
    // The status bar and the first lines of the box are as they were without the detail.
    QCOMPARE(t.w().statusBar()->currentMessage(), "typical._xmat: " + reason);
    // The message box keeps its title and first line, then names the file and the reason.
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QCOMPARE(handlerBoxes()[0].title, QStringLiteral("Message"));
    // The box body is HTML: a fixed first line, then "path: reason" escaped, so the quotes around
    // the path become entities, then the detail line when there is one.
    QString shown = "<nobr>Error reading file</nobr><br><nobr>" + path + ": " +
                    reason.toHtmlEscaped() + "</nobr>";
    if (!detail.isEmpty()) {
        shown += "<br><nobr>" + detail.toHtmlEscaped() + "</nobr>";
    }
    QCOMPARE(handlerBoxes()[0].text, shown);

    // A later successful open clears it.
    t.open(copyExample(m_dir, "typical._xmat", "fine._xmat"));
    // A successful open clears the previous failure from the status bar.
    QCOMPARE(t.w().statusBar()->currentMessage(), QString());
}

void OpeningFilesTest::failedSaveShowsTheReason()
{
    const QString folder = m_dir.filePath("vanishing");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/target._xmat";
    QVERIFY(QFile::copy(examplePath("typical._xmat"), path));
    WindowUnderTest t;
    t.open(path);
    changeSomething(t.w());
    // The folder is removed after opening, so the save cannot create its file there.
    QVERIFY(QDir(folder).removeRecursively());

    t.ui().actionSave->trigger();
    const QString shown = t.w().statusBar()->currentMessage();
    // 14 is the length of "target._xmat: " (12 characters of name plus colon and space), so some
    // reason must follow it.
    QVERIFY2(shown.startsWith("target._xmat: ") && shown.size() > 14, qPrintable(shown));
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    // The failed save's box is titled with the file's path and shows the Critical icon.
    QCOMPARE(handlerBoxes()[0].title, path);
    QCOMPARE(handlerBoxes()[0].icon, QMessageBox::Critical);
}

GLAZEWRIGHT_APP_TEST_MAIN(OpeningFilesTest)
#include "tst_openingfiles.moc"
