// SPDX-License-Identifier: GPL-3.0-or-later
// Long opens and saves: the progress dialog with Cancel, what a cancelled open or save
// leaves behind, and the window while they run.
#include "MainWindowTestSupport.h"

#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <chrono>
#include <functional>

namespace {

// Every step of opens and saves is slow while it lives.
struct SlowSteps
{
    // Sets the document's shared step delay for as long as this object lives; the destructor puts
    // it back to zero even when a QVERIFY returns early, so later tests run at full speed. Copying
    // is deleted so no copy can reset the delay too soon.
    explicit SlowSteps(int milliseconds)
    {
        MaterialDocument::setStepDelay(std::chrono::milliseconds(milliseconds));
    }
    ~SlowSteps() { MaterialDocument::setStepDelay(std::chrono::milliseconds(0)); }
    SlowSteps(const SlowSteps &) = delete;
    SlowSteps &operator=(const SlowSteps &) = delete;
};

// The window's progress dialog is found by its object name and only counts while visible; a hidden
// one gives null.
QProgressDialog *shownProgress(MainWindow &window)
{
    auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("fileProgress"));
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

// Watches the window while an open or save runs in it: once its progress dialog shows with
// a value in [from, to), runs `act` once (given the dialog).
class WhileBusy : public QObject
{
public:
    // The 5 ms timer polls during the open or save, which keeps events flowing, and look does the
    // rest. The object lives in a block around the call it watches.
    WhileBusy(MainWindow &window, int from, int to, std::function<void(QProgressDialog *)> act)
        : m_window(window), m_from(from), m_to(to), m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, &WhileBusy::look);
        m_timer.start(5);
    }
    bool acted() const { return m_acted; }

private:
    void look()
    {
        QProgressDialog *dialog = shownProgress(m_window);
        // The range is half-open: with 10 to 250 a value of 250 belongs to the next row, and
        // m_acted keeps act to one run even as later ticks match.
        if (m_acted || dialog == nullptr || dialog->value() < m_from || dialog->value() >= m_to) {
            return;
        }
        m_acted = true;
        m_act(dialog);
    }

    MainWindow &m_window;
    int m_from;
    int m_to;
    std::function<void(QProgressDialog *)> m_act;
    QTimer m_timer;
    bool m_acted = false;
};

void pressCancel(QProgressDialog *dialog)
{
    // The dialog's first push button is taken as Cancel; a failed QVERIFY here only returns from
    // this helper.
    auto *button = dialog->findChild<QPushButton *>();
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Counts progress dialogs that showed themselves.
class ShownDialogs : public QObject
{
public:
    // An application-wide filter counts Show events of any progress dialog; returning false lets
    // each event go on to its widget.
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched) != nullptr) {
            ++m_count;
        }
        return false;
    }

private:
    int m_count = 0;
};

// What a user sees of the window's state: its file, title and commands.
QString stateOf(MainWindow &window)
{
    // Everything in one string, so a single QCOMPARE reports all differences at once; the
    // two-string arg fills %2 and %3.
    const WindowParts ui(window);
    return QStringLiteral("document %1, path %2, title '%3', save %4, save as %5, revert %6, "
                          "next image %7, undo %8, recent %9")
        .arg(window.materialDocument() != nullptr)
        .arg(window.filePath(), shownTitle(window))
        .arg(ui.actionSave->isEnabled())
        .arg(ui.actionSaveAs->isEnabled())
        .arg(window.revertAction()->isEnabled())
        .arg(ui.actionSkip->isEnabled())
        .arg(window.undoAction()->isEnabled())
        .arg(window.recentFiles().join(QLatin1Char(';')));
}

} // namespace

class FileProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cancelledOpenLeavesTheWindowAsAFailedOpen_data();
    void cancelledOpenLeavesTheWindowAsAFailedOpen();
    void cancelledSaveLeavesTheOldFile_data();
    void cancelledSaveLeavesTheOldFile();
    void slowOpenEndsNormallyAndTheWindowKeepsRunning();
    void fastOpenAndSaveShowNoDialog();
    void failureAfterALongOpenCanBeConfirmed();
    void nothingElseStartsWhileAnOpenRuns_data();
    void nothingElseStartsWhileAnOpenRuns();

private:
    QTemporaryDir m_dir;
};

void FileProgressTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    recordHandlerBoxes();
    installReportHandlers("", false);
}

void FileProgressTest::init()
{
    // Boxes recorded by earlier tests are dropped, so each test's empty check concerns only
    // itself.
    clearAllSettings();
    handlerBoxes().clear();
}

void FileProgressTest::cancelledOpenLeavesTheWindowAsAFailedOpen_data()
{
    // Reading fills the bar from 10 to 250 thousandths, the rows and the tree the rest; the
    // old file goes only once the new one is complete, past the point a cancel reaches.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("while reading") << 10 << 250;
    // The upper bound 1001 makes a bar at 1000 still count.
    QTest::newRow("while making rows") << 250 << 1001;
}

void FileProgressTest::cancelledOpenLeavesTheWindowAsAFailedOpen()
{
    QFETCH(int, from);
    QFETCH(int, to);
    // Two copies of the same example, so only the cancel can make the second open differ from the
    // first.
    const QString first = copyExample(m_dir, "typical._xmat", "first._xmat");
    const QString second = copyExample(m_dir, "typical._xmat", "second._xmat");

    // The same window state after an open that failed...
    WindowUnderTest failed;
    failed.open(first);
    QVERIFY(failed.w().materialDocument());
    // A path that does not exist makes this open fail.
    failed.open(m_dir.filePath("missing._xmat"));
    // The material that was open stays.
    QVERIFY(failed.w().materialDocument());
    // That failure's box is dropped so the empty check at 669 looks only at the cancelled window.
    handlerBoxes().clear();

    // ...as after one that was cancelled.
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.open(first);
    QVERIFY(t.w().materialDocument());
    {
        // 400 ms per step leaves the 5 ms poll time to land inside the wanted range.
        const SlowSteps slow(400);
        const WhileBusy cancel(t.w(), from, to, pressCancel);
        t.open(second);
        // Without this, a run where no cancel happened would pass without testing anything.
        QVERIFY(cancel.acted());
    }
    QCOMPARE(stateOf(t.w()), stateOf(failed.w()));
    QCOMPARE(t.w().filePath(), first);
    QVERIFY(!t.w().isBusy());
    QVERIFY(!shownProgress(t.w()));
    QCOMPARE(t.w().statusBar()->currentMessage(),
             QStringLiteral("second._xmat: The open was cancelled."));
    // A cancel is no failure: nothing to confirm.
    QVERIFY(handlerBoxes().empty());

    // The next open works as ever.
    t.open(second);
    QVERIFY(t.w().materialDocument());
    QCOMPARE(t.w().filePath(), second);
    QVERIFY(t.w().propertyBrowser()->isVisible());
}

void FileProgressTest::cancelledSaveLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("Save") << false << "stone._xmat";
    // The message names the file that was not written.
    QTest::newRow("Save As") << true << "other._xmat";
}

void FileProgressTest::cancelledSaveLeavesTheOldFile()
{
    QFETCH(bool, saveAs);
    QFETCH(QString, shownName);
    // A directory of its own, so its listing holds only this test's files.
    QTemporaryDir dir;
    const QString path = copyExample(dir, "typical._xmat", "stone._xmat");
    const QString other = dir.filePath("other._xmat");
    const QByteArray before = readAll(path);
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.open(path);
    changeSomething(t.w());
    QVERIFY(t.ui().actionSave->isEnabled());
    {
        const SlowSteps slow(400);
        // Any value from 0 to 1000 will do; the cancel only has to come while the save runs.
        const WhileBusy cancel(t.w(), 0, 1001, pressCancel);
        if (saveAs) {
            t.saveAs(other);
        } else {
            t.ui().actionSave->trigger();
        }
        QVERIFY(cancel.acted());
    }
    QCOMPARE(readAll(path), before);
    // No temporary file is left and nothing was renamed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"stone._xmat"});
    QCOMPARE(t.w().filePath(), path);
    // Still marked modified, which is the asterisk in the title.
    QVERIFY(t.w().materialDocument()->isModified());
    QVERIFY(t.ui().actionSave->isEnabled());
    QCOMPARE(shownTitle(t.w()), QStringLiteral("Kelmora Glazewright Varor - stone._xmat*"));
    QCOMPARE(t.w().statusBar()->currentMessage(), shownName + ": The save was cancelled.");
    QVERIFY(handlerBoxes().empty());

    // Saving afterwards still works.
    t.ui().actionSave->trigger();
    QVERIFY(!t.w().materialDocument()->isModified());
    // After the normal save the file's bytes differ from the copy.
    QVERIFY(readAll(path) != before);
}

void FileProgressTest::slowOpenEndsNormallyAndTheWindowKeepsRunning()
{
    const QString path = copyExample(m_dir, "typical._xmat", "slow._xmat");
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    int ticks = 0;
    // A 16 ms timer counts ticks while the open runs; 20 ticks means it fired for at least 320 ms.
    QTimer clock;
    connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    const ShownDialogs shown;
    {
        const SlowSteps slow(150);
        clock.start(16);
        t.open(path);
        clock.stop();
    }
    QVERIFY(t.w().materialDocument());
    QCOMPARE(t.w().filePath(), path);
    QCOMPARE(shownTitle(t.w()), QStringLiteral("Kelmora Glazewright Varor - slow._xmat"));
    QVERIFY(t.ui().actionSaveAs->isEnabled());
    QCOMPARE(t.w().statusBar()->currentMessage(), QString());
    // One dialog showed for the whole open, not one per step.
    QCOMPARE(shown.count(), 1);
    QVERIFY(!shownProgress(t.w()));
    // The open took well over a second, and the window's timer kept firing all along.
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    QVERIFY(handlerBoxes().empty());
}

void FileProgressTest::fastOpenAndSaveShowNoDialog()
{
    const QString path = copyExample(m_dir, "typical._xmat", "fast._xmat");
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    const ShownDialogs shown;
    // No delay is set, so open and save end too soon for any progress dialog to show.
    t.open(path);
    QVERIFY(t.w().materialDocument());
    changeSomething(t.w());
    t.ui().actionSave->trigger();
    QVERIFY(!t.w().materialDocument()->isModified());
    QCOMPARE(shown.count(), 0);
}

void FileProgressTest::failureAfterALongOpenCanBeConfirmed()
{
    const QString path = m_dir.filePath("short._xmat");
    // Only the first 200 bytes of the example are kept, so reading runs past the end.
    QVERIFY(writeAll(path, readAll(examplePath("typical._xmat")).left(200)));
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    const ShownDialogs shown;
    // The error box takes a click as a user would give it.
    bool confirmed = false;
    // The runner shows the box and clicks Ok, and only an Ok click counts as confirmed.
    setMessageBoxRunner([&confirmed](QMessageBox &box) {
        box.show();
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        confirmed = box.clickedButton() == box.button(QMessageBox::Ok);
    });
    {
        const SlowSteps slow(300);
        t.open(path);
    }
    recordHandlerBoxes();
    // The progress dialog showed once before the failure; no material was open before, so none is
    // after.
    QCOMPARE(shown.count(), 1);
    QVERIFY(!t.w().materialDocument());
    QVERIFY(confirmed);
    QCOMPARE(t.w().statusBar()->currentMessage(),
             QStringLiteral("short._xmat: Read over end of file."));
}

void FileProgressTest::nothingElseStartsWhileAnOpenRuns_data()
{
    QTest::addColumn<QString>("attempt");
    for (const char *attempt :
         {"File, Open", "Ctrl+O", "openPath", "Revert", "Save As", "close", "recent file"}) {
        // Each attempt is its own data row, run in a fresh window.
        QTest::newRow(attempt) << attempt;
    }
}

void FileProgressTest::nothingElseStartsWhileAnOpenRuns()
{
    QFETCH(QString, attempt);
    const QString first = copyExample(m_dir, "typical._xmat", "first._xmat");
    const QString other = copyExample(m_dir, "leafs._xmat", "other._xmat");
    WindowUnderTest t;
    t.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.w()));
    t.open(other);
    QVERIFY(t.w().materialDocument());
    // File dialogs are counted before the test so only those made later are compared.
    const std::size_t fileDialogs = t.script->openDialogs.size() + t.script->saveDialogs.size();
    bool refused = true;
    {
        const SlowSteps slow(150);
        // Answers are queued so a dialog, were one shown, could return a file; elsewhere._xmat
        // must still not exist at the end.
        const WhileBusy meanwhile(t.w(), 1, 1001, [&](QProgressDialog *) {
            t.script->openAnswers.append(other);
            t.script->saveAnswers.append(m_dir.filePath("elsewhere._xmat"));
            if (attempt == "File, Open") {
                t.ui().actionOpen->trigger();
            } else if (attempt == "Ctrl+O") {
                QTest::keyClick(&t.w(), Qt::Key_O, Qt::ControlModifier);
            } else if (attempt == "openPath") {
                // openPath and close report refusal by returning false; for the other attempts
                // refused stays true.
                refused = !t.w().openPath(other);
            } else if (attempt == "Revert") {
                t.w().revertAction()->trigger();
            } else if (attempt == "Save As") {
                t.ui().actionSaveAs->trigger();
            } else if (attempt == "close") {
                refused = !t.w().close();
            } else if (attempt == "recent file") {
                // The recent entry is found by the path held in its data.
                for (QAction *entry : t.w().recentFilesMenu()->actions()) {
                    if (entry->data().toString() == other) {
                        entry->trigger();
                    }
                }
            }
        });
        t.open(first);
        QVERIFY(meanwhile.acted());
    }
    QVERIFY(refused);
    // Exactly one file dialog more than before is allowed.
    QCOMPARE(t.script->openDialogs.size() + t.script->saveDialogs.size(), fileDialogs + 1);
    QVERIFY(t.w().isVisible());
    QVERIFY(t.w().materialDocument());
    // The running open ended normally, and no attempt replaced its file or document.
    QCOMPARE(t.w().filePath(), first);
    QCOMPARE(t.w().materialDocument()->path(), first);
    QVERIFY(!QFileInfo::exists(m_dir.filePath("elsewhere._xmat")));
    QVERIFY(handlerBoxes().empty());
}

GLAZEWRIGHT_APP_TEST_MAIN(FileProgressTest)
#include "tst_fileprogress.moc"
