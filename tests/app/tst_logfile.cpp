// SPDX-License-Identifier: GPL-3.0-or-later
// The log file written with the "log" switch. Its own program: handlers are process-wide
// and can only be added once.
#include "LogFile.h"
#include "MainWindowTestSupport.h"
#include "vxReport.h"

#include <QProcess>
#include <QRegularExpression>

// Every test in this program uses the one set of report handlers that initTestCase installs, with
// logging turned on. Each test reads the log next to the program path it names.
class LogFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startTruncatesAnEarlierLog();
    void failedOpenLeavesItsLinesInOrder();
    void lineFormat_data();
    void lineFormat();
    void programStartedWithLog();

private:
    // Reads the whole log. Tests other than the truncation check compare only the bytes after
    // m_logStart.
    QByteArray logBytes() const { return readAll(m_programDir.filePath("log.txt")); }

    QTemporaryDir m_programDir;
    // Size of the log when the current test began. Slicing the log here shows each test only the
    // lines it produced itself.
    qsizetype m_logStart = 0;
};

void LogFileTest::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    // Leaves a line as an earlier run would have, so startTruncatesAnEarlierLog can show that
    // installing the handlers empties the file.
    QVERIFY(writeAll(m_programDir.filePath("log.txt"), "a line of an earlier run\r\n"));
    recordHandlerBoxes();
    // The program path is given in the file system's encoding, and log.txt is read from the same
    // temporary folder. true turns logging on.
    installReportHandlers(QFile::encodeName(m_programDir.filePath("glazewright")).toStdString(),
                          true);
}

void LogFileTest::init()
{
    // handlerBoxes records the message boxes the handlers show. Clearing it makes the box counts
    // belong to this test alone.
    handlerBoxes().clear();
    m_logStart = logBytes().size();
}

void LogFileTest::startTruncatesAnEarlierLog()
{
    // Nothing was reported since the start, and the open of the log is not logged.
    QCOMPARE(logBytes(), QByteArray());
}

void LogFileTest::failedOpenLeavesItsLinesInOrder()
{
    const QString missing = m_programDir.filePath("missing._xmat");
    WindowUnderTest t;
    t.open(missing);
    QCOMPARE(handlerBoxes().size(), std::size_t(1));
    QCOMPARE(handlerBoxes()[0].title, QStringLiteral("Message"));

    const QString lines = QString::fromLatin1(logBytes().mid(m_logStart));
    // The path is escaped so its dots, slashes and quotes match literally inside the pattern.
    const QString quoted = QRegularExpression::escape("\"" + missing + "\".");
    // Entries must appear in this order: log, warning and error from the file stream, then the
    // message box text. Source line numbers match any digits. The box entry holds a bare \n inside
    // its text, and only \r\n ends an entry.
    const QRegularExpression expected(
        "^<1>\tvxFileStream, line: \\d+, \\[Log\\] Opening " + quoted +
        "\r\n"
        "<4>\tvxFileStream, line: \\d+, \\[Warning \\(/s\\)\\] Unable to open " +
        quoted +
        "\r\n"
        "<7>\tvxFileStream, line: \\d+, \\[Error \\(/s\\)\\] Read in closed file stream\\.\r\n"
        "<16>\tmainwindow, line: \\d+, \\[Message\\] Error reading file\n" +
        QRegularExpression::escape(missing + ": Unable to open \"" + missing + "\".") +
        "\r\n$");
    QVERIFY2(expected.match(lines).hasMatch(), qPrintable(lines));
}

void LogFileTest::lineFormat_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("line");
    // The line number is passed as unsigned 4294967295, and the text carries a byte 0xff that must
    // reach the file unchanged. Levels 0 and 17 are written, and level 18 writes nothing.
    QTest::newRow("0") << 0 << QByteArray("<0>\tunit, line: 4294967295, [Log] bytes \xff\r\n");
    QTest::newRow("17") << 17 << QByteArray("<17>\tunit, line: -1, [Log] bytes \xff\r\n");
    QTest::newRow("18 is not logged") << 18 << QByteArray();
}

void LogFileTest::lineFormat()
{
    QFETCH(int, level);
    QFETCH(QByteArray, line);
    // Every row reports the same call; only the level changes. The result depends only on how the
    // handler treats that level.
    vxReport("unit", 4294967295u, std::uint32_t(level), -1, "Log", "bytes \xff");
    QByteArray written = logBytes().mid(m_logStart);
    if (level == 0) {
        // "%d" of the line number: the same bits as a signed number.
        line.replace("4294967295", "-1");
    }
    QCOMPARE(written, line);
}

void LogFileTest::programStartedWithLog()
{
    // The built program is copied into a temporary folder before it runs. That way its log lands
    // in that folder rather than beside the build output, and the earlier line written there can
    // be checked.
    const QString program = QStringLiteral(GLAZEWRIGHT_BINARY_DIR "/app/glazewright");
    if (!QFile::exists(program)) {
        QSKIP("the editor program is not built");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath("glazewright");
    QVERIFY(QFile::copy(program, copy));
    QVERIFY(writeAll(dir.filePath("log.txt"), "earlier\r\n"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the editor start without a display. A private XDG_CONFIG_HOME
    // keeps its settings away from the user's.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(copy, {"log"});
    QVERIFY(process.waitForStarted());
    // The start truncates the log; it stays empty while nothing is reported.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(dir.filePath("log.txt")).isEmpty(), 60000);
    // Still running shows that the empty log does not come from an early exit. Afterwards the
    // process is killed and waited for, so the temporary folder can be removed.
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

GLAZEWRIGHT_APP_TEST_MAIN(LogFileTest)
#include "tst_logfile.moc"
