// SPDX-License-Identifier: GPL-3.0-or-later
// The message-box handler, its installation and the log switch.
#include "AppTestSupport.h"
#include "vxReport.h"

#include <QTemporaryDir>

// Writes an earlier log beside the program path before installing the handlers with the switch
// off. Its bytes must come back unchanged, which shows the installation neither created, truncated
// nor wrote to log.txt. recordHandlerBoxes comes first so every box the handler raises from then
// on lands in handlerBoxes().
class MessageBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titleAndIconFollowTheCategory_data();
    void titleAndIconFollowTheCategory();
    void germanTitles();
    void levelsReachingTheBox_data();
    void levelsReachingTheBox();
    void secondInstallationRegistersNothing();
    void logSwitch_data();
    void logSwitch();

private:
    // Folder that stands in for the program's own folder: installReportHandlers gets a path inside
    // it and the log is looked for beside that path as log.txt.
    QTemporaryDir m_programDir;
};

void MessageBoxesTest::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    // A log from an earlier run must neither be created nor truncated without the switch.
    QVERIFY(writeAll(m_programDir.filePath("log.txt"), "earlier run\r\n"));
    recordHandlerBoxes();
    installReportHandlers(QFile::encodeName(m_programDir.filePath("glazewright")).toStdString(),
                          false);
    QCOMPARE(readAll(m_programDir.filePath("log.txt")), QByteArray("earlier run\r\n"));
}

void MessageBoxesTest::init()
{
    // Emptied before every test so each size check counts only the boxes that test raised.
    handlerBoxes().clear();
}

void MessageBoxesTest::cleanup()
{
    // germanTitles switches the language, and the other tests compare English titles, so English
    // is restored after each test whatever it did.
    Glazewright::setLanguage(QStringLiteral("en"));
}

void MessageBoxesTest::titleAndIconFollowTheCategory_data()
{
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("body");

    // The three known categories map to their own icons: Message to NoIcon, Warning to Warning,
    // Error to Critical. Every body is wrapped in a nobr element.
    QTest::newRow("Message") << QByteArray("Message") << QByteArray("Error reading file")
                             << "Message" << int(QMessageBox::NoIcon)
                             << "<nobr>Error reading file</nobr>";
    QTest::newRow("Warning") << QByteArray("Warning") << QByteArray("careful") << "Warning"
                             << int(QMessageBox::Warning) << "<nobr>careful</nobr>";
    QTest::newRow("Error") << QByteArray("Error") << QByteArray("broken") << "Error"
                           << int(QMessageBox::Critical) << "<nobr>broken</nobr>";
    // Any other category gets the Critical icon and is shown as the title unchanged. The match is
    // exact, so "Warning (/s)" and the lower-case "message" both take this branch.
    QTest::newRow("Warning (/s) is its own category")
        << QByteArray("Warning (/s)") << QByteArray("x") << "Warning (/s)"
        << int(QMessageBox::Critical) << "<nobr>x</nobr>";
    QTest::newRow("compared byte for byte") << QByteArray("message") << QByteArray("x") << "message"
                                            << int(QMessageBox::Critical) << "<nobr>x</nobr>";
    // The title and text may arrive in either encoding. A lone \xfc byte must come out as ü, while
    // the two-byte UTF-8 sequences in the next row must come out as single characters.
    QTest::newRow("a path as title, Latin-1")
        << QByteArray("/home/m\xfcller/stone._xmat") << QByteArray("Fehler \xe4")
        << QString::fromUtf8("/home/müller/stone._xmat") << int(QMessageBox::Critical)
        << QString::fromUtf8("<nobr>Fehler ä</nobr>");
    // The window's own reports come as UTF-8: a path keeps characters Latin-1 has not.
    QTest::newRow("a path as title, UTF-8")
        << QByteArray("/home/mods/\xce\xa9-out._xmat") << QByteArray("Fehler \xc3\xa4 in \xce\xa9")
        << QString::fromUtf8("/home/mods/Ω-out._xmat") << int(QMessageBox::Critical)
        << QString::fromUtf8("<nobr>Fehler ä in Ω</nobr>");
}

void MessageBoxesTest::titleAndIconFollowTheCategory()
{
    QFETCH(QByteArray, category);
    QFETCH(QByteArray, text);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, body);

    // Both arguments go in as std::string, the same type the reporting layer passes, so the
    // byte-level decoding is what is under test.
    messageBoxHandler(category.toStdString(), text.toStdString());
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    const RecordedBox &box = handlerBoxes().front();
    QCOMPARE(box.title, title);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.text, body);
    // Each box offers only Ok and has no parent widget, so it is not tied to any window that may
    // be closing.
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!box.hasParent);
}

void MessageBoxesTest::germanTitles()
{
    // With German chosen, the three known categories get translated titles, while the fourth, an
    // unknown category, still shows its own text.
    Glazewright::setLanguage(QStringLiteral("de"));
    messageBoxHandler("Message", "a");
    messageBoxHandler("Warning", "b");
    messageBoxHandler("Error", "c");
    messageBoxHandler("Warning (/s)", "d");
    QCOMPARE(handlerBoxes().size(), std::size_t(4));
    QCOMPARE(handlerBoxes()[0].title, QStringLiteral("Mitteilung"));
    QCOMPARE(handlerBoxes()[1].title, QStringLiteral("Warnung"));
    QCOMPARE(handlerBoxes()[2].title, QStringLiteral("Fehler"));
    QCOMPARE(handlerBoxes()[3].title, QStringLiteral("Warning (/s)"));
}

void MessageBoxesTest::levelsReachingTheBox_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("shown");
    // Levels 9 to 17 inclusive reach the box; the rows sit on both edges, so 8 and 18 fall just
    // outside and must raise nothing.
    QTest::newRow("8: located, not for the user") << 8 << false;
    QTest::newRow("9") << 9 << true;
    QTest::newRow("16") << 16 << true;
    QTest::newRow("17") << 17 << true;
    QTest::newRow("18") << 18 << false;
}

void MessageBoxesTest::levelsReachingTheBox()
{
    QFETCH(int, level);
    QFETCH(bool, shown);
    // vxReport with category "Warning" and text "Look here" at the row's level; when shown, the
    // category becomes the title just as it does for messageBoxHandler.
    vxReport("mainwindow", 12, std::uint32_t(level), -1, "Warning", "Look here");
    QCOMPARE(handlerBoxes().size(), std::size_t(shown ? 1 : 0));
    if (shown) {
        QCOMPARE(handlerBoxes().front().title, QStringLiteral("Warning"));
        QCOMPARE(handlerBoxes().front().text, QStringLiteral("<nobr>Look here</nobr>"));
    }
}

void MessageBoxesTest::secondInstallationRegistersNothing()
{
    QTemporaryDir otherDir;
    QVERIFY(otherDir.isValid());
    // A second installation, this time with the log switch on and in a different folder. The
    // checks below show it changed nothing.
    installReportHandlers(QFile::encodeName(otherDir.filePath("glazewright")).toStdString(), true);
    vxReport("mainwindow", 1, 16, -1, "Message", "once");
    // Exactly one box rather than two, so no second handler was registered for the same report.
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    // No log appeared in the second folder, and the first folder's log still holds only the
    // earlier run.
    QVERIFY(!QFile::exists(otherDir.filePath("log.txt")));
    QCOMPARE(readAll(m_programDir.filePath("log.txt")), QByteArray("earlier run\r\n"));
}

void MessageBoxesTest::logSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("on");
    // Only the first argument counts, and only when it is exactly "log". Case, a leading dash,
    // extra letters, a trailing space, a later position and an empty string all leave it off.
    QTest::newRow("log") << QStringList{"log"} << true;
    QTest::newRow("log, then more") << QStringList{"log", "other"} << true;
    QTest::newRow("no argument") << QStringList{} << false;
    QTest::newRow("Log") << QStringList{"Log"} << false;
    QTest::newRow("LOG") << QStringList{"LOG"} << false;
    QTest::newRow("prefix") << QStringList{"-log"} << false;
    QTest::newRow("suffix") << QStringList{"logs"} << false;
    QTest::newRow("trailing space") << QStringList{"log "} << false;
    QTest::newRow("second argument") << QStringList{"other", "log"} << false;
    QTest::newRow("empty") << QStringList{""} << false;
}

void MessageBoxesTest::logSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, on);
    // argv[0] is a program path as the system would pass it. The byte arrays live in storage for
    // the whole test, so the pointers taken from them below stay valid during the call.
    std::vector<QByteArray> storage{QByteArray("/opt/glazewright/glazewright")};
    for (const QString &argument : std::as_const(arguments)) {
        storage.push_back(argument.toLatin1());
    }
    std::vector<const char *> argv;
    for (const QByteArray &bytes : storage) {
        argv.push_back(bytes.constData());
    }
    // A terminating null pointer, as a real argv has; argc (storage.size()) does not count it.
    argv.push_back(nullptr);
    QCOMPARE(isLogSwitchOn(int(storage.size()), argv.data()), on);
}

GLAZEWRIGHT_APP_TEST_MAIN(MessageBoxesTest)
#include "tst_messageboxes.moc"
