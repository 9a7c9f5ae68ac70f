// SPDX-License-Identifier: GPL-3.0-or-later
// glazewright-cli template add, list and remove, and new from a user's template, each with
// its own template folder (--templates).
#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds an absolute path to a file in the source tree's examples folder.
QString example(const char *name)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/") + QLatin1String(name);
}

} // namespace

class CliTemplatesTest : public QObject
{
    Q_OBJECT

private slots:
    // m_dir is created once with the test object, so the templates folder carries over between
    // test functions in their declaration order, and later list checks see what earlier ones left.
    void init() { QVERIFY(m_dir.isValid()); }
    void addListNewAndRemove();
    void usageErrors_data();
    void usageErrors();
    void existingNameNeedsReplace();
    void unreadableTemplateIsNamedAndSkipped();
    void helpNamesTheCommands();

private:
    // Takes the arguments by value and appends --templates after them, so each run uses the test's
    // own folder.
    QStringList withFolder(QStringList arguments) const
    {
        arguments << QStringLiteral("--templates") << m_dir.filePath(QStringLiteral("templates"));
        return arguments;
    }
    QTemporaryDir m_dir;
};

void CliTemplatesTest::addListNewAndRemove()
{
    // A successful add prints nothing on standard output.
    Run result = run(withFolder({"template", "add", "Stone", example("typical._xmat")}));
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.isEmpty());
    // With an element path the template holds that one element; list later shows it as an element
    // of class eCTexCoordSrcScroller.
    result = run(withFolder(
        {"template", "add", "Scroll", example("typical._xmat"), "Data/ShaderElements[3]"}));
    QCOMPARE(result.exitCode, 0);

    result = run(withFolder({"template", "list"}));
    QCOMPARE(result.exitCode, 0);
    // Each line is tab-separated: name, kind, class and origin; here the two user templates come
    // before the generic "default".
    const QList<QByteArray> lines = result.out.split('\n');
    QCOMPARE(lines.value(0), QByteArray("Scroll\telement\teCTexCoordSrcScroller\tuser"));
    QCOMPARE(lines.value(1), QByteArray("Stone\tmaterial\teCShaderDefault\tuser"));
    QCOMPARE(lines.value(2), QByteArray("default\tmaterial\teCShaderDefault\tgeneric"));
    QVERIFY(result.out.contains("\neCColorSrcSampler\telement\teCColorSrcSampler\tgeneric\n"));

    // New from the user's template: the same rows apart from the tokens.
    const QString made = m_dir.filePath(QStringLiteral("made._xmat"));
    // Makes a new material from the user's Stone template.
    result = run(withFolder({"new", "Stone", made}));
    QCOMPARE(result.exitCode, 0);
    // diff runs without --templates; exit 1 means the files differ.
    result = run({"diff", example("typical._xmat"), made});
    QCOMPARE(result.exitCode, 1);
    const QList<QByteArray> changes = result.out.trimmed().split('\n');
    QVERIFY(!changes.isEmpty());
    for (const QByteArray &change : changes) {
        // Every difference is a token GUID, so new copied the rows and changed only the tokens.
        QVERIFY2(change.contains("/Token/Guid: "), change.constData());
    }
    // A generic kind is still a kind.
    result = run(withFolder({"new", "leafs", m_dir.filePath(QStringLiteral("leafs._xmat"))}));
    QCOMPARE(result.exitCode, 0);

    // Lowercase "stone" removes Stone, so names match regardless of case.
    result = run(withFolder({"template", "remove", "stone"}));
    QCOMPARE(result.exitCode, 0);
    // Removing a template that no longer exists exits 2 and names it in standard error.
    result = run(withFolder({"template", "remove", "Stone"}));
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.contains("Stone"));
    result = run(withFolder({"template", "list"}));
    QVERIFY(!result.out.contains("Stone"));
    // Scroll, added above, is still there and now heads the list.
    QVERIFY(result.out.startsWith("Scroll\t"));
}

void CliTemplatesTest::usageErrors_data()
{
    // Each row is a command line that must be refused as a usage error, exit 64, with a message.
    QTest::addColumn<QStringList>("arguments");
    const QString typical = example("typical._xmat");
    QTest::newRow("template alone") << QStringList{"template"};
    QTest::newRow("unknown action") << QStringList{"template", "rename", "a", "b"};
    QTest::newRow("add without FILE") << QStringList{"template", "add", "a"};
    QTest::newRow("add with too much") << QStringList{"template", "add", "a", typical,
                                                      "Data/ShaderElements[0]", "more"};
    QTest::newRow("list with a name") << QStringList{"template", "list", "a"};
    QTest::newRow("remove without a name") << QStringList{"template", "remove"};
    QTest::newRow("name with a slash") << QStringList{"template", "add", "a/b", typical};
    QTest::newRow("name with a colon") << QStringList{"template", "add", "c:b", typical};
    QTest::newRow("empty name") << QStringList{"template", "add", "", typical};
    // A generic kind's name cannot be taken by a user template.
    QTest::newRow("a generic kind's name") << QStringList{"template", "add", "leafs", typical};
    // Data/BlendMode names a value, not an element.
    QTest::newRow("path to no element")
        << QStringList{"template", "add", "a", typical, "Data/BlendMode"};
    QTest::newRow("new of an unknown template") << QStringList{"new", "marble", "a._xmat"};
}

void CliTemplatesTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run result = run(withFolder(arguments));
    // Usage errors exit 64, unlike the conflicts in existingNameNeedsReplace, which exit 2.
    QCOMPARE(result.exitCode, 64);
    QVERIFY(!result.err.isEmpty());
    // Nothing was kept.
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("templates/materials")))
                .entryList(QDir::Files)
                .isEmpty());
}

void CliTemplatesTest::existingNameNeedsReplace()
{
    QCOMPARE(run(withFolder({"template", "add", "Mine", example("typical._xmat")})).exitCode, 0);
    // User material templates are stored as NAME._xmat under templates/materials.
    const QString path = m_dir.filePath(QStringLiteral("templates/materials/Mine._xmat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // "mine" differs from "Mine" only in case, so it clashes; exit 2 and the message names the
    // existing Mine.
    Run result = run(withFolder({"template", "add", "mine", example("leafs._xmat")}));
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.contains("Mine"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The refused add left the stored file byte for byte as it was.
    QCOMPARE(file.readAll(), before);
    file.close();
    // An element out of range is refused too, the template kept.
    result = run(withFolder(
        {"template", "add", "Other", example("leafs._xmat"), "Data/ShaderElements[9]"}));
    QCOMPARE(result.exitCode, 2);

    // --replace overwrites the existing template even though it is placed after the file.
    result = run(withFolder({"template", "add", "Mine", example("leafs._xmat"), "--replace"}));
    QCOMPARE(result.exitCode, 0);
    result = run(withFolder({"template", "list"}));
    // Mine now holds the leafs material; it sorts before Scroll, which is left from the earlier
    // test.
    QVERIFY(result.out.startsWith("Mine\tmaterial\teCShaderLeafs\tuser\n"));
}

void CliTemplatesTest::unreadableTemplateIsNamedAndSkipped()
{
    QCOMPARE(run(withFolder({"template", "add", "Good", example("typical._xmat")})).exitCode, 0);
    // A template file is planted by hand in the elements folder, bypassing add.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("templates/elements"))));
    QFile broken(m_dir.filePath(QStringLiteral("templates/elements/Broken._xmat")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a material");
    broken.close();

    Run result = run(withFolder({"template", "list"}));
    QCOMPARE(result.exitCode, 0);
    // Good sorts before Mine and Scroll, which earlier tests left behind, so it comes first.
    QVERIFY(result.out.startsWith("Good\tmaterial\t"));
    QVERIFY(!result.out.contains("Broken"));
    // The unreadable file is named in standard error but the listing still succeeds with exit 0.
    QVERIFY(result.err.contains("template Broken: unreadable: "));
    // It can still be removed.
    QCOMPARE(run(withFolder({"template", "remove", "Broken"})).exitCode, 0);
    result = run(withFolder({"template", "list"}));
    // Once it is removed, list has nothing left to warn about.
    QVERIFY(result.err.isEmpty());
}

void CliTemplatesTest::helpNamesTheCommands()
{
    // Runs without --templates; help must name the template commands and the option.
    const Run result = run({"--help"});
    QCOMPARE(result.exitCode, 0);
    for (const char *text : {"template add NAME FILE [ELEMENT-PATH] [--replace]", "template list",
                             "template remove NAME", "new NAME OUT", "--templates <DIR>"}) {
        QVERIFY2(result.out.contains(text), text);
    }
}

QTEST_GUILESS_MAIN(CliTemplatesTest)
#include "tst_cli_templates.moc"
