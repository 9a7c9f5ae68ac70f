// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxReport.h"

#include <QtTest>

#include <climits>
#include <stdexcept>

namespace {

// Every call of every handler below, in the order the dispatcher made them.
QStringList calls;

// Copies the bytes one to one and passes the length, so text from the dispatcher reaches the
// comparisons unchanged.
QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

void recordFormatted(const std::string &text)
{
    // The prefix tells which kind of handler made an entry in calls.
    calls << "F:" + latin1(text);
}

void recordCategoryAndText(const std::string &category, const std::string &text)
{
    calls << "C:" + latin1(category) + "|" + latin1(text);
}

void recordAllFields(std::uint32_t level, std::uint32_t line, const std::string &sourceName,
                     const std::string &category, const std::string &message)
{
    // Fields come in the order level, line, source, category, message, e.g.
    // "A:8,236,vxFileStream,Error (/s),Read over end of file.".
    calls << QStringLiteral("A:%1,%2,%3,%4,%5")
                 .arg(level)
                 .arg(line)
                 .arg(latin1(sourceName), latin1(category), latin1(message));
}

// Throws std::runtime_error rather than vxException, so callbackExceptionStopsDispatch can tell
// the callback's exception from the report's own.
void throwFromCallback(std::uint32_t, std::uint32_t, const std::string &, const std::string &,
                       const std::string &)
{
    throw std::runtime_error("callback failed");
}

void recordAfterThrower(const std::string &text)
{
    calls << "after:" + latin1(text);
}

void recordLate(const std::string &text)
{
    calls << "late:" + latin1(text);
}

// Registers a level-200 handler while a report is being dispatched; every call adds one more such
// handler.
void addLateHandler(const std::string &)
{
    vxReportHandler late;
    late.kind = FormattedText;
    late.lowestLevel = 200;
    late.highestLevel = 200;
    late.formattedText = recordLate;
    vxAddReportHandler(late);
}

// Sets only the kind and the inclusive level range; the caller assigns the callback that matches
// the kind.
vxReportHandler handler(vxReportHandlerKind kind, std::uint32_t lowest, std::uint32_t highest)
{
    vxReportHandler record;
    record.kind = kind;
    record.lowestLevel = lowest;
    record.highestLevel = highest;
    return record;
}

} // namespace

// The slots share one process-wide registry that grows and is never emptied, so they rely on
// QtTest running them in declaration order.
class ReportTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs first, while the registry is still empty.
    void withoutHandlers();
    void dispatch_data();
    void dispatch();
    void callbackExceptionStopsDispatch();
    void handlerAddedDuringDispatchWaitsForTheNextReport();
    void whatTexts_data();
    void whatTexts();
    void whatSharesOneBuffer();

private:
    // Registers every handler the dispatch tests need, once per process.
    void installHandlers();
};

void ReportTest::installHandlers()
{
    // Each slot calls installHandlers; registering a second time would duplicate every entry in
    // calls.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;

    // Ranges: formatted 0..17, category 8..17, all fields 0..UINT32_MAX, thrower and afterThrower
    // 100 only, adder 200 only; level 18 therefore reaches only the all-fields handler.
    vxReportHandler formatted = handler(FormattedText, 0, 17);
    formatted.formattedText = recordFormatted;
    vxAddReportHandler(formatted);

    vxReportHandler categoryAndText = handler(CategoryAndText, 8, 17);
    categoryAndText.categoryAndText = recordCategoryAndText;
    vxAddReportHandler(categoryAndText);

    // Any kind value other than 0 and 1 means all fields.
    vxReportHandler allFields = handler(static_cast<vxReportHandlerKind>(7), 0, UINT32_MAX);
    allFields.allFields = recordAllFields;
    vxAddReportHandler(allFields);

    // A record without its callback is passed over, not called.
    vxAddReportHandler(handler(FormattedText, 0, UINT32_MAX));

    // Registered before afterThrower, so a report at level 100 shows whether handlers after a
    // failing one still run.
    vxReportHandler thrower = handler(AllFields, 100, 100);
    thrower.allFields = throwFromCallback;
    vxAddReportHandler(thrower);

    vxReportHandler afterThrower = handler(FormattedText, 100, 100);
    afterThrower.formattedText = recordAfterThrower;
    vxAddReportHandler(afterThrower);

    vxReportHandler adder = handler(FormattedText, 200, 200);
    adder.formattedText = addLateHandler;
    vxAddReportHandler(adder);
}

void ReportTest::withoutHandlers()
{
    // Code -1 returns quietly; codes 0 and up throw even with no handler registered.
    vxReport("unit", 1, 7, -1, "Error (/s)", "silent");

    try {
        vxReport("unit", 1, 7, 0, "Error (/s)", "thrown");
        QFAIL("a report with code 0 did not throw");
    } catch (const vxException &exception) {
        QCOMPARE(exception.code(), 0);
    }
    try {
        vxReport("unit", 1, 20, 42, "Anything", "thrown");
        QFAIL("a report with code 42 did not throw");
    } catch (const vxException &exception) {
        QCOMPARE(exception.code(), 42);
    }
}

void ReportTest::dispatch_data()
{
    QTest::addColumn<uint>("level");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expected");

    const QString error = "Error (/s)";
    const QString over = "Read over end of file.";
    // Levels up to 8 get the "**category** source, line N: message" form; from level 9 the text is
    // the bare message.
    QTest::newRow("level 0 located")
        << 0u << -1 << "Log"
        << "Opening \"a\"."
        << QStringList{"F:**Log** vxFileStream, line 236: Opening \"a\".",
                       "A:0,236,vxFileStream,Log,Opening \"a\"."};
    // Code 0 throws, yet both entries are recorded, so the handlers run before the throw.
    QTest::newRow("level 7 throws after the handlers")
        << 7u << 0 << error << over
        << QStringList{"F:**Error (/s)** vxFileStream, line 236: Read over end of file.",
                       "A:7,236,vxFileStream,Error (/s),Read over end of file."};
    QTest::newRow("level 8 located")
        << 8u << -1 << error << over
        << QStringList{"F:**Error (/s)** vxFileStream, line 236: Read over end of file.",
                       "C:Error (/s)|vxFileStream, line 236: Read over end of file.",
                       "A:8,236,vxFileStream,Error (/s),Read over end of file."};
    QTest::newRow("level 9 plain")
        << 9u << -1 << error << over
        << QStringList{"F:Read over end of file.", "C:Error (/s)|Read over end of file.",
                       "A:9,236,vxFileStream,Error (/s),Read over end of file."};
    QTest::newRow("level 16 message")
        << 16u << -1 << "Message"
        << "Error reading file"
        << QStringList{"F:Error reading file", "C:Message|Error reading file",
                       "A:16,236,vxFileStream,Message,Error reading file"};
    QTest::newRow("level 17 highest bound")
        << 17u << 3 << "Message"
        << "x" << QStringList{"F:x", "C:Message|x", "A:17,236,vxFileStream,Message,x"};
    QTest::newRow("level 18 beyond both ranges")
        << 18u << -1 << "Message"
        << "x" << QStringList{"A:18,236,vxFileStream,Message,x"};
    // Only the all-fields range reaches UINT32_MAX, printed as 4294967295.
    QTest::newRow("highest level") << uint(UINT32_MAX) << -1 << "C"
                                   << "m" << QStringList{"A:4294967295,236,vxFileStream,C,m"};
}

void ReportTest::dispatch()
{
    QFETCH(uint, level);
    QFETCH(int, code);
    QFETCH(QString, category);
    QFETCH(QString, message);
    QFETCH(QStringList, expected);
    // Installed here rather than in an init slot, so withoutHandlers still sees an empty registry.
    installHandlers();
    // calls gathers entries across slots and rows.
    calls.clear();

    bool thrown = false;
    try {
        // toStdString gives UTF-8, which latin1 turns back into the same text only because every
        // row is ASCII.
        vxReport("vxFileStream", 236, level, code, category.toStdString(), message.toStdString());
    } catch (const vxException &exception) {
        thrown = true;
        QCOMPARE(exception.code(), code);
    }
    // Rows with code -1 must return; every other row must throw with its own code.
    QCOMPARE(thrown, code >= 0);
    QCOMPARE(calls, expected);
}

void ReportTest::callbackExceptionStopsDispatch()
{
    installHandlers();
    calls.clear();
    try {
        // Level 100 reaches allFields, thrower and afterThrower in that order: allFields records,
        // thrower throws, and neither afterThrower nor the vxException for code 0 follows.
        vxReport("unit", 5, 100, 0, "Error (/s)", "boom");
        QFAIL("nothing was thrown");
    } catch (const vxException &) {
        QFAIL("the report's own exception was thrown after a callback failed");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString(error.what()), QString("callback failed"));
    }
    // The handlers before the failing one ran; the one after it did not.
    QCOMPARE(calls, QStringList{"A:100,5,unit,Error (/s),boom"});
}

void ReportTest::handlerAddedDuringDispatchWaitsForTheNextReport()
{
    installHandlers();
    calls.clear();
    // Level 200 reaches allFields and the adder; the handler the adder registers is not called for
    // this report.
    vxReport("unit", 9, 200, -1, "Log", "first");
    QCOMPARE(calls, QStringList{"A:200,9,unit,Log,first"});

    calls.clear();
    // Now the handler added during the first report runs, after those registered earlier. This
    // report's adder call registers yet another one.
    vxReport("unit", 9, 200, -1, "Log", "second");
    QCOMPARE(calls, (QStringList{"A:200,9,unit,Log,second", "late:second"}));
}

void ReportTest::whatTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("minus one") << -1 << "-1";
    QTest::newRow("minus five") << -5 << "-5";
    QTest::newRow("largest") << INT_MAX << "2147483647";
    QTest::newRow("smallest") << INT_MIN << "-2147483648";
}

void ReportTest::whatTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // The copy must keep the code, and what() is read through the std::exception base to reach the
    // override.
    const vxException exception(code);
    const vxException copy = exception;
    QCOMPARE(copy.code(), code);
    const std::exception &base = copy;
    QCOMPARE(QString(base.what()), text);
}

void ReportTest::whatSharesOneBuffer()
{
    // Both exceptions' what() write to one buffer, so a pointer kept from the first shows the text
    // of the latest call.
    const vxException first(12);
    const vxException second(-3);
    const char *firstText = first.what();
    QCOMPARE(QString(firstText), QString("12"));
    QCOMPARE(QString(second.what()), QString("-3"));
    // The earlier text now shows the latest what(): the buffer is shared.
    QCOMPARE(QString(firstText), QString("-3"));
}

QTEST_APPLESS_MAIN(ReportTest)
#include "tst_report.moc"
