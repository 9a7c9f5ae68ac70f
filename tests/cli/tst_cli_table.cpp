// SPDX-License-Identifier: GPL-3.0-or-later
// The table of glazewright-cli's commands against what documents them: the manual page
// describes every command the tool runs, and no other.
#include "CliCommand.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The commands the manual page's COMMANDS section describes: the first word of each tag.
QSet<QString> manPageCommands()
{
    // The manual page is read from the source tree, not from an installed copy.
    QFile file(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/packaging/glazewright-cli.1"));
    // A page that cannot be opened yields an empty set; manPageNamesNoOtherCommand fails on that,
    // and everyCommandIsDocumented fails on the missing name.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // indexOf returns -1 when the section is absent, and the loop's start >= 0 condition then ends
    // it before the first pass.
    const qsizetype start = lines.indexOf(QStringLiteral(".SH COMMANDS"));
    // Matches a .B or .BI tag and captures the lowercase, hyphenated first word after it.
    static const QRegularExpression tag(QStringLiteral("^\\.BI? ([a-z-]+)"));
    QSet<QString> names;
    // index + 1 < lines.size() ensures the line after a .TP exists before it is read.
    for (qsizetype index = start + 1; start >= 0 && index + 1 < lines.size(); ++index) {
        // The next section heading ends COMMANDS, so tags in later sections do not count.
        if (lines[index].startsWith(QLatin1String(".SH"))) {
            break;
        }
        if (lines[index] == QLatin1String(".TP")) {
            const QRegularExpressionMatch match = tag.match(lines[index + 1]);
            // e.g. ".TP" then ".B lint [--data DIR]" adds "lint". A tag line that does not match
            // is added whole, so it names no command and manPageNamesNoOtherCommand reports it.
            names.insert(match.hasMatch() ? match.captured(1) : lines[index + 1]);
        }
    }
    return names;
}

} // namespace

class CliTableTest : public QObject
{
    Q_OBJECT

private slots:
    void everyCommandIsDocumented_data();
    void everyCommandIsDocumented();
    void manPageNamesNoOtherCommand();
};

void CliTableTest::everyCommandIsDocumented_data()
{
    QTest::addColumn<QString>("name");
    // An empty table would give no rows and let the test pass without checking anything.
    QVERIFY(!commands::cliCommands().empty());
    for (const commands::CliCommand &command : commands::cliCommands()) {
        QTest::newRow(qPrintable(command.name)) << command.name;
    }
}

void CliTableTest::everyCommandIsDocumented()
{
    QFETCH(QString, name);
    const commands::CliCommand *command = commands::findCliCommand(name);
    QVERIFY(command != nullptr);
    QVERIFY(command->run != nullptr);
    QVERIFY(!command->usages.empty());
    // --help shows each usage under the command's name.
    for (const commands::CliUsage &usage : command->usages) {
        // e.g. the synopsis "lint [--data DIR]... [--json] FILE|FOLDER..." starts with "lint ",
        // followed by a space.
        QVERIFY2(QString::fromLatin1(usage.synopsis).startsWith(name + QLatin1Char(' ')),
                 usage.synopsis);
    }
    QVERIFY2(manPageCommands().contains(name), "missing from packaging/glazewright-cli.1");
}

void CliTableTest::manPageNamesNoOtherCommand()
{
    const QSet<QString> documented = manPageCommands();
    // An empty set would make the loop below check nothing, so it fails here.
    QVERIFY(!documented.isEmpty());
    for (const QString &name : documented) {
        QVERIFY2(commands::findCliCommand(name) != nullptr, qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(CliTableTest)
#include "tst_cli_table.moc"
