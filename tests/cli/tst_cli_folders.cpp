// SPDX-License-Identifier: GPL-3.0-or-later
// find, replace and apply as a user runs them over a folder: what they print, their exit
// codes and summary lines, queries refused before any file is read, a dry run that writes
// nothing, an unreadable file that is reported while the others go on, recipes applied
// twice, and get and set with wildcards.
#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so tests take
// before-and-after snapshots with it and compare them byte for byte.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when the file opens and every byte is written, so a short write fails the QVERIFY
// around it instead of leaving a partial file unnoticed.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The macro is pasted next to a string literal, so it must expand to a string literal itself; the
// result is the source tree's examples folder plus the name.
QString example(const char *name)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/") + QLatin1String(name);
}

// Full path of the diffuse texture value in typical._xmat. It is a QByteArray so that tests can
// join it straight onto the UTF-8 output they compare against.
const QByteArray DiffusePath =
    "Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]/Properties[4]/Properties[0]/"
    "Data/Value";

} // namespace

// Each slot starts from a fresh temporary folder made by init, so a file changed by one test is
// never seen by the next.
class CliFoldersTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and before every data row, so each row also
    // gets its own fresh copy of the three examples.
    void init();
    void find_data();
    void find();
    void refusedBeforeReading_data();
    void refusedBeforeReading();
    void findGoesOnPastAnUnreadableFile();
    void replaceDryRunThenForReal();
    void replaceRefusedValueLeavesFile();
    void patternTooComplexIsAnError_data();
    void patternTooComplexIsAnError();
    void wildcardGetAndSet();
    void applyRecipeTwice();
    void recipeRefusedWhole();
    void propertyStepsDryRunThenTwice();
    void onlyFilesThatWriteBackAreChanged_data();
    void onlyFilesThatWriteBackAreChanged();

private:
    // Resolves a name inside the current temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Folder runs are given "mod", while the materials lie one level down in mod/sub, so every
    // folder run must descend into subfolders to find them.
    QString mod() const { return path(QStringLiteral("mod")); }
    // Replaced in each init; the previous QTemporaryDir is destroyed then and, with its default
    // auto-removal, takes its files with it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CliFoldersTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("mod/sub")));
    for (const char *name : {"typical._xmat", "leafs._xmat", "sky-dome._xmat"}) {
        QVERIFY(QFile::copy(example(name), path(QStringLiteral("mod/sub/")) + QLatin1String(name)));
    }
}

// Each row holds the query arguments put before the folder, the expected exit code, the matching
// lines without their folder prefix, and the exact summary on stderr.
void CliFoldersTest::find_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("summary");
    // Only leafs and typical have a texture feeding the diffuse input, so the summary reads 3
    // files: 2 with rows, 1 without, 2 rows in all.
    QTest::newRow("texture of the diffuse input, at any distance")
        << QStringList{"--feeds-any", "ColorSrcDiffuse", "**/ImageFilePath"} << 0
        << QByteArrayList{"leafs._xmat: Data/ClassData/eCShaderDefault/Inherited/ShaderElements[1]/"
                          "ShaderElements[0]/Properties[3]/Properties[0]/Data/Value: "
                          "Textures/Birch_Leaves_Diffuse.dds",
                          "typical._xmat: " + DiffusePath + ": Textures/Stone_Quarry_Diffuse.dds"}
        << QByteArray(
               "find: 3 files: 2 with matching rows, 1 without, 0 unreadable; 2 rows found\n");
    // --class and --value narrow together: only the sky-dome sampler whose value contains "Sky_C"
    // is left, giving 1 row from 1 file.
    QTest::newRow("value pattern and class")
        << QStringList{"--class", "eCColorSrcSkydomeSampler", "--value", "Sky_C", "**/*"} << 0
        << QByteArrayList{"sky-dome._xmat: "
                          "Data/ClassData/Inherited/ShaderElements[5]/ShaderElements[0]/"
                          "Properties[1]/Properties[0]/Data/Value: Textures/Sky_Clouds.dds"}
        << QByteArray(
               "find: 3 files: 1 with matching rows, 2 without, 0 unreadable; 1 rows found\n");
    // Finding no row is not an error, but it exits 1 rather than 0, which tells it apart from a
    // run that found rows.
    QTest::newRow("nothing found")
        << QStringList{"--value", "Marble", "**/ImageFilePath"} << 1 << QByteArrayList{}
        << QByteArray(
               "find: 3 files: 0 with matching rows, 3 without, 0 unreadable; 0 rows found\n");
}

// Appends the folder and "--jobs 2" after the query. Because stdout is compared exactly, the lines
// must come out leafs first, then typical, even though two workers read the files.
void CliFoldersTest::find()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, summary);
    const Run result = run(QStringList{"find"} + arguments + QStringList{mod(), "--jobs", "2"});
    QCOMPARE(result.exitCode, exitCode);
    QByteArray expected;
    // Each expected line gets the absolute folder prefix, e.g. "<tmp>/mod/sub/leafs._xmat:
    // Data/...: Textures/Birch_Leaves_Diffuse.dds".
    for (const QByteArray &line : lines) {
        expected += path(QStringLiteral("mod/sub/")).toUtf8() + line + '\n';
    }
    QCOMPARE(result.out, expected);
    // stderr must hold the summary and nothing else, so a clean run prints no warnings.
    QCOMPARE(result.err, summary);
}

// Each row is a full command line without the file, paired with a fragment that must appear in the
// error message.
void CliFoldersTest::refusedBeforeReading_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown class") << QStringList{"find", "--class", "eCNoSuch", "**/Value"}
                                   << QByteArray("find: unknown class \"eCNoSuch\"");
    QTest::newRow("bad value pattern") << QStringList{"find", "--value", "(", "**/Value"}
                                       << QByteArray("is no regular expression");
    // "Data//Value" has an empty part between the slashes; the pattern is refused because no row
    // path could ever match it.
    QTest::newRow("pattern that cannot match")
        << QStringList{"replace", "Data//Value", "a", "b"} << QByteArray("has an empty part");
    // With --regex the FROM text is compiled as an expression, and the unbalanced "(" is rejected
    // before any file is opened.
    QTest::newRow("bad FROM expression") << QStringList{"replace", "--regex", "**/Value", "(", "b"}
                                         << QByteArray("replace: \"(\" is no regular expression");
    QTest::newRow("both feeds") << QStringList{"find",        "--feeds",         "ColorSrcDiffuse",
                                               "--feeds-any", "ColorSrcDiffuse", "**/Value"}
                                << QByteArray("--feeds or --feeds-any, not both");
}

// A query that is not valid is the only message: the file named after it, which does not
// exist, is never reached.
void CliFoldersTest::refusedBeforeReading()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    // The file named last does not exist, so any attempt to read it would add a message about it
    // to stderr.
    const Run result = run(arguments + QStringList{path(QStringLiteral("missing._xmat"))});
    // The tests use 64 for a query refused as given, and 2 for a run in which some file failed.
    QCOMPARE(result.exitCode, 64);
    QVERIFY2(result.err.contains(message), result.err.constData());
    QVERIFY2(!result.err.contains("missing._xmat"), result.err.constData());
    QVERIFY(result.out.isEmpty());
}

// broken._xmat goes into mod itself, beside sub, so the folder now holds four materials, one of
// them cut short.
void CliFoldersTest::findGoesOnPastAnUnreadableFile()
{
    const QString broken = path(QStringLiteral("mod/broken._xmat"));
    // Only the first 100 bytes of a valid material are kept, so reading it runs past the end.
    QVERIFY(writeBytes(broken, fileBytes(example("typical._xmat")).left(100)));
    const Run result = run({"find", "--feeds", "ColorSrcNormal", "**/ImageFilePath", mod()});
    // The exit code is 2 even though a row was found: one unreadable file makes the whole run
    // fail, yet the other files are still searched.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(broken.toUtf8() + ": Read over end of file."),
             result.err.constData());
    QVERIFY(result.out.endsWith("Textures/Stone_Quarry_Normal.dds\n"));
    QVERIFY2(result.err.endsWith(
                 "find: 4 files: 1 with matching rows, 2 without, 1 unreadable; 1 rows found\n"),
             result.err.constData());
}

// The --class filter keeps only sampler rows. With --regex, "\1" in TO refers to the group in
// FROM.
void CliFoldersTest::replaceDryRunThenForReal()
{
    const QString typical = path(QStringLiteral("mod/sub/typical._xmat"));
    const QByteArray before = fileBytes(typical);
    // Worked example: in "Textures/Stone_Quarry_Diffuse.dds", \w+ also matches underscores, so it
    // first takes "Quarry_Diffuse". It then backs off until a "_" follows, capturing "Quarry",
    // which gives "Textures/HD/Rock_Quarry_Diffuse.dds".
    const QStringList replace = {"replace",
                                 "--regex",
                                 "--class",
                                 "eCColorSrcSampler",
                                 "**/ImageFilePath",
                                 "Textures/Stone_(\\w+)_",
                                 "Textures/HD/Rock_\\1_",
                                 typical};
    const Run dry = run(replace + QStringList{"--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    // Three texture paths in typical start with "Textures/Stone_", one line each, and the diffuse
    // one comes first.
    QCOMPARE(dry.out.count('\n'), 3);
    QVERIFY(dry.out.startsWith(
        typical.toUtf8() + ": " + DiffusePath +
        ": Textures/Stone_Quarry_Diffuse.dds -> Textures/HD/Rock_Quarry_Diffuse.dds\n"));
    // A dry run lists the changes but leaves every byte of the file as it was.
    QCOMPARE(fileBytes(typical), before);

    const Run real = run(replace);
    QCOMPARE(real.exitCode, 0);
    // The real run prints exactly the lines the dry run promised.
    QCOMPARE(real.out, dry.out);
    QCOMPARE(run({"get", typical, QString::fromUtf8(DiffusePath)}).out,
             QByteArray("Textures/HD/Rock_Quarry_Diffuse.dds\n"));
    // The rewritten file must still pass check, so the writer produced a valid material.
    QCOMPARE(run({"check", typical}).exitCode, 0);
    // A second run finds nothing of the old form left.
    const Run again = run(replace);
    // Unlike find, a replace that matches nothing exits 0 with empty output.
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.isEmpty());
}

// Every MaskReference equal to 128 in the folder would become 256. In typical that value is out of
// the 0 to 255 range, so the whole file is refused.
void CliFoldersTest::replaceRefusedValueLeavesFile()
{
    const QString folder = mod();
    const QString typical = path(QStringLiteral("mod/sub/typical._xmat"));
    const QByteArray before = fileBytes(typical);
    const Run result = run({"replace", "**/MaskReference", "128", "256", folder});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(typical.toUtf8() +
                                 ": Data/Properties[13]/Properties[1]/Data/Value: "
                                 "\"256\": expected an integer from 0 to 255"),
             result.err.constData());
    // The other two files have no MaskReference of 128 and count as unchanged; typical counts as
    // failed, and no values change.
    QVERIFY2(result.err.endsWith("replace: 3 files: 0 changed, 2 unchanged, 1 failed (unreadable, "
                                 "refused or not written); 0 values changed\n"),
             result.err.constData());
    // The refusal leaves typical untouched rather than half written.
    QCOMPARE(fileBytes(typical), before);
}

// The recipe column is empty for rows that pass everything on the command line; only the apply row
// fills it.
void CliFoldersTest::patternTooComplexIsAnError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("recipe");
    // "(a+)+x" backtracks without end over a run of a's with no x after it; with the other
    // branch there is no "x" the matcher could look for first. The value does end in "!": a
    // filter that took the limit for "no match" would leave it out, and a replace that
    // stopped there would have replaced the first "!" only.
    QTest::newRow("find --value") << QStringList{"find", "--value", "(a+)+x|!$", "**/*"}
                                  << QByteArray();
    QTest::newRow("replace --regex")
        << QStringList{"replace", "--regex", "**/ImageFilePath", "(a+)+x|!", "?"} << QByteArray();
    // This row passes only "apply"; the test writes the recipe to hard.json and adds its path.
    QTest::newRow("recipe value")
        << QStringList{"apply"}
        << QByteArray(R"({"format": "glazewright-recipe", "formatVersion": 1, "steps": [
            {"query": {"path": "**/ImageFilePath", "value": "(a+)+x|!$"}, "action": "set",
             "value": "x"}]})");
}

// The matcher's limit on backtracking tells nothing about the value: it is an error for that
// value, never "no match" nor a text replaced up to where the matcher gave up.
void CliFoldersTest::patternTooComplexIsAnError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, recipe);
    const QString typical = path(QStringLiteral("mod/sub/typical._xmat"));
    // A 32-character value: "!", then 30 a's, then "!". (a+)+ can split 30 a's in a vast number of
    // ways, which drives the matcher into its backtracking limit.
    const QString hard = QLatin1Char('!') + QString(30, QLatin1Char('a')) + QLatin1Char('!');
    // The hard value is first stored with set, which must succeed, so that the commands under test
    // meet it as the diffuse value.
    QCOMPARE(run({"set", typical, QString::fromUtf8(DiffusePath) + QLatin1Char('=') + hard})
                 .exitCode,
             0);
    // Snapshot taken after the set, so the final comparison checks only the command under test.
    const QByteArray before = fileBytes(typical);
    if (!recipe.isEmpty()) {
        QVERIFY(writeBytes(path(QStringLiteral("hard.json")), recipe));
        // The recipe path goes right after "apply" and before the material file appended below.
        arguments << path(QStringLiteral("hard.json"));
    }
    const Run result = run(arguments + QStringList{typical});
    QCOMPARE(result.exitCode, 2);
    // The error must name both the file and the row, so the user can find the value that tripped
    // the limit.
    QVERIFY2(result.err.contains(typical.toUtf8() + ": ") &&
                 result.err.contains(DiffusePath + ": the pattern is too complex for this value"),
             result.err.constData());
    // The row must not show up as a match or as a change on stdout.
    QVERIFY2(!result.out.contains(DiffusePath), result.out.constData());
    QCOMPARE(fileBytes(typical), before);
}

void CliFoldersTest::wildcardGetAndSet()
{
    const QString typical = path(QStringLiteral("mod/sub/typical._xmat"));
    // typical has three UseMipMaps rows, and at least one of them is true.
    const Run got = run({"get", typical, "**/UseMipMaps"});
    QCOMPARE(got.exitCode, 0);
    QCOMPARE(got.out.count('\n'), 3);
    QVERIFY(got.out.contains("Properties[3]/Data/Value: true\n"));
    const Run set = run({"set", typical, "**/UseMipMaps=false"});
    QCOMPARE(set.exitCode, 0);
    // set reports only the rows it changes: two become false, so the third was already false, as
    // the next get confirms.
    QCOMPARE(set.out.count(" -> false\n"), 2);
    QCOMPARE(run({"get", typical, "**/UseMipMaps"}).out.count(": false\n"), 3);
    // For get, a path that matches no row is a failure (2), unlike find's 1.
    QCOMPARE(run({"get", typical, "**/NoSuchRow"}).exitCode, 2);
    QCOMPARE(run({"set", typical, "Data//*=1"}).exitCode, 64);
    // A bare "**" is refused as a query before the file is opened, so the message never names
    // missing._xmat.
    const Run refused = run({"get", path(QStringLiteral("missing._xmat")), "**"});
    QCOMPARE(refused.exitCode, 64);
    QVERIFY2(refused.err.contains("ends in \"**\"") && !refused.err.contains("missing._xmat"),
             refused.err.constData());
}

void CliFoldersTest::applyRecipeTwice()
{
    const QString recipe = path(QStringLiteral("hd.json"));
    // The lookahead (?!HD/) skips values already under Textures/HD/. A second run then finds
    // nothing to rewrite: "Textures/HD/Stone_..." fails the match instead of becoming
    // "Textures/HD/HD/...".
    const QByteArray json = R"json({
        "format": "glazewright-recipe", "formatVersion": 1, "name": "HD",
        "comment": "Diffuse textures to the HD folder; samplers clamp.",
        "steps": [
            {"name": "HD diffuse", "query": {"path": "**/ImageFilePath", "feeds-any": "ColorSrcDiffuse"},
             "action": "replace", "from": "^Textures/(?!HD/)", "to": "Textures/HD/", "regex": true},
            {"name": "Clamp", "query": {"path": "**/TexRepeatU", "class": "eCColorSrcSampler"},
             "action": "set", "value": "eEColorSrcSampleTexRepeat_Clamp"}
        ]})json";
    QVERIFY(writeBytes(recipe, json));
    const QString typical = path(QStringLiteral("mod/sub/typical._xmat"));
    const QByteArray before = fileBytes(typical);
    const Run dry = run({"apply", "--dry-run", recipe, typical});
    QCOMPARE(dry.exitCode, 0);
    const QByteArray name = typical.toUtf8();
    // The dry run prints a diff-like block: "---" and "+++" headers naming the file, one "@@ step
    // N: name @@" line per step, then each row as a "-" old line and a "+" new line.
    QCOMPARE(dry.out,
             "--- " + name + "\n+++ " + name + "\n@@ step 1: HD diffuse @@\n-" + DiffusePath +
                 ": Textures/Stone_Quarry_Diffuse.dds\n+" + DiffusePath +
                 ": Textures/HD/Stone_Quarry_Diffuse.dds\n@@ step 2: Clamp @@\n"
                 "-Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]/Properties[4]/"
                 "Properties[1]/Data/Value: eEColorSrcSampleTexRepeat_Wrap\n"
                 "+Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]/Properties[4]/"
                 "Properties[1]/Data/Value: eEColorSrcSampleTexRepeat_Clamp\n"
                 "-Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[1]/Properties[4]/"
                 "Properties[1]/Data/Value: eEColorSrcSampleTexRepeat_Wrap\n"
                 "+Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[1]/Properties[4]/"
                 "Properties[1]/Data/Value: eEColorSrcSampleTexRepeat_Clamp\n");
    QCOMPARE(fileBytes(typical), before);

    // Over the folder, leafs and typical change. The four values are typical's diffuse path and
    // two TexRepeatU rows, plus one value in leafs.
    const Run first = run({"apply", recipe, mod()});
    QCOMPARE(first.exitCode, 0);
    // The sky has no sampler behind its diffuse input, nor a TexRepeatU.
    QVERIFY2(first.err.endsWith("apply: 3 files: 2 changed, 1 unchanged, 0 failed (unreadable, "
                                "refused or not written); 4 values changed, 0 properties "
                                "added, 0 removed\n"),
             first.err.constData());
    // Snapshot after the first real run, to prove the second run changes no byte.
    const QByteArray after = fileBytes(typical);
    const Run second = run({"apply", recipe, mod()});
    QCOMPARE(second.exitCode, 0);
    QVERIFY(second.out.isEmpty());
    QVERIFY2(second.err.endsWith("apply: 3 files: 0 changed, 3 unchanged, 0 failed (unreadable, "
                                 "refused or not written); 0 values changed, 0 properties "
                                 "added, 0 removed\n"),
             second.err.constData());
    QCOMPARE(fileBytes(typical), after);
}

void CliFoldersTest::recipeRefusedWhole()
{
    const QString recipe = path(QStringLiteral("next.json"));
    // Step 2 lacks its "property" name, so the whole recipe is refused; step 1, though valid, must
    // not run either.
    const QByteArray json = R"({"format": "glazewright-recipe", "formatVersion": 1, "steps": [
        {"query": {"path": "**/UseMipMaps"}, "action": "set", "value": "false"},
        {"query": {"path": "Data"}, "action": "add-property"}]})";
    QVERIFY(writeBytes(recipe, json));
    const QString typical = path(QStringLiteral("mod/sub/typical._xmat"));
    const QByteArray before = fileBytes(typical);
    const Run result = run({"apply", recipe, mod()});
    QCOMPARE(result.exitCode, 64);
    QVERIFY2(result.err.contains("step 2: \"add-property\" needs a \"property\" name"),
             result.err.constData());
    // Refusal happens before any file is written, so typical keeps its UseMipMaps values.
    QCOMPARE(fileBytes(typical), before);
    // A recipe file that does not exist is a failed run (2), not a refused query (64).
    QCOMPARE(run({"apply", path(QStringLiteral("nothing.json")), mod()}).exitCode, 2);
}

// A property removed shows only its old line, one added only its new line; a second run
// finds every sampler as the recipe leaves it.
void CliFoldersTest::propertyStepsDryRunThenTwice()
{
    const QString recipe = path(QStringLiteral("shape.json"));
    // Step 1 queries by a short path to ClassName, yet the output names the full path under
    // Data/ClassData/Inherited/ShaderElements[7].
    const QByteArray json = R"json({
        "format": "glazewright-recipe", "formatVersion": 1, "steps": [
            {"name": "No mip maps", "query": {"path": "Data/ShaderElements[0]/ClassName"},
             "action": "remove-property", "property": "UseMipMaps"},
            {"name": "Repeat", "query": {"path": "**/ClassName", "class": "eCColorSrcSampler"},
             "action": "add-property", "property": "TexRepeatV"}
        ]})json";
    QVERIFY(writeBytes(recipe, json));
    const QString typical = path(QStringLiteral("mod/sub/typical._xmat"));
    const QByteArray before = fileBytes(typical);
    const QByteArray name = typical.toUtf8();
    const Run dry = run({"apply", "--dry-run", recipe, typical});
    QCOMPARE(dry.exitCode, 0);
    // typical shows only step 1, so no sampler in it lacks TexRepeatV. The one addition and the
    // second removal in the folder summary come from the other files.
    QCOMPARE(dry.out, "--- " + name + "\n+++ " + name +
                          "\n@@ step 1: No mip maps @@\n"
                          "-Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]/"
                          "UseMipMaps: true\n");
    QCOMPARE(fileBytes(typical), before);
    // Over the folder the summary counts properties added and removed apart from values.
    const Run folder = run({"apply", "--dry-run", recipe, mod()});
    QCOMPARE(folder.exitCode, 0);
    QVERIFY2(folder.err.endsWith("apply: 3 files: 2 would change, 1 unchanged, 0 failed "
                                 "(unreadable, refused or not written); 0 values would change, "
                                 "1 properties would be added, 2 would be removed\n"),
             folder.err.constData());

    const Run first = run({"apply", recipe, typical});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out, name + ": Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]/"
                               "UseMipMaps: true -> (absent)\n");
    // Removing a property makes the file shorter.
    QVERIFY(fileBytes(typical).size() < before.size());
    // After the removal, UseMipMaps is gone from element 0 but still present in element 1.
    QVERIFY(run({"get", typical, "Data/ShaderElements[0]/UseMipMaps"}).exitCode != 0);
    QCOMPARE(run({"get", typical, "Data/ShaderElements[1]/UseMipMaps"}).exitCode, 0);
    const QByteArray after = fileBytes(typical);
    // Run twice, the recipe finds nothing to remove or add and leaves every byte.
    const Run second = run({"apply", recipe, typical});
    QCOMPARE(second.exitCode, 0);
    QVERIFY(second.out.isEmpty());
    QCOMPARE(fileBytes(typical), after);

    // Added back from the template, the property comes with the template's value.
    const QByteArray addBack = R"json({
        "format": "glazewright-recipe", "formatVersion": 1, "steps": [
            {"query": {"path": "**/ImageFilePath"}, "action": "add-property", "property": "UseMipMaps"}
        ]})json";
    QVERIFY(writeBytes(recipe, addBack));
    const Run added = run({"apply", "--dry-run", recipe, typical});
    QCOMPARE(added.exitCode, 0);
    // A step with no name gets a header without one, "@@ step 1 @@".
    QVERIFY2(added.out.endsWith("@@ step 1 @@\n+Data/ClassData/Inherited/ShaderElements[7]/"
                                "ShaderElements[0]/UseMipMaps: true\n"),
             added.out.constData());
    QCOMPARE(run({"apply", recipe, typical}).exitCode, 0);
    // Adding the property back with its template value restores the file to its original bytes
    // exactly.
    QCOMPARE(fileBytes(typical), before);
}

void CliFoldersTest::onlyFilesThatWriteBackAreChanged_data()
{
    // FILE and RECIPE in each list are replaced by real paths inside the test.
    QTest::addColumn<QStringList>("arguments"); // FILE and RECIPE stand for their paths
    QTest::addColumn<bool>("trailing");         // bytes after the material, never written back
    QTest::addColumn<int>("exitCode");
    QTest::newRow("replace") << QStringList{"replace", "Data/MaskReference", "128", "100", "FILE"}
                             << false << 0;
    QTest::newRow("replace, trailing bytes")
        << QStringList{"replace", "Data/MaskReference", "128", "100", "FILE"} << true << 2;
    // A dry run never writes, so trailing bytes cannot block it, and it exits 0.
    QTest::newRow("replace --dry-run, trailing bytes")
        << QStringList{"replace", "--dry-run", "Data/MaskReference", "128", "100", "FILE"} << true
        << 0;
    QTest::newRow("apply") << QStringList{"apply", "RECIPE", "FILE"} << false << 0;
    QTest::newRow("apply, trailing bytes") << QStringList{"apply", "RECIPE", "FILE"} << true << 2;
}

// A file is rewritten only when it writes back to its own bytes unchanged, so that nothing
// but the values changed moves; otherwise the change is still listed, the file is named
// with the first byte that would differ, and it keeps every byte.
void CliFoldersTest::onlyFilesThatWriteBackAreChanged()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, trailing);
    QFETCH(int, exitCode);
    const QString file = path(QStringLiteral("mod/sub/typical._xmat"));
    const QByteArray material = fileBytes(file);
    // Appends the eight bytes "trailing" after a complete material; the reader accepts them, but
    // the writer would not produce them.
    const QByteArray before = trailing ? material + "trailing" : material;
    QVERIFY(writeBytes(file, before));
    const QString recipe = path(QStringLiteral("mask.json"));
    // The recipe sets MaskReference to 100, the same change the replace rows make, so every row
    // expects the same change line.
    QVERIFY(writeBytes(recipe, R"({"format": "glazewright-recipe", "formatVersion": 1, "steps": [
        {"query": {"path": "Data/MaskReference"}, "action": "set", "value": "100"}]})"));
    arguments.replaceInStrings(QStringLiteral("FILE"), file);
    arguments.replaceInStrings(QStringLiteral("RECIPE"), recipe);

    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // The change is printed in every row, even when the file is then refused.
    const QByteArray change = file.toUtf8() + ": Data/Properties[13]/Properties[1]/Data/Value: 128 -> 100\n";
    QCOMPARE(result.out, change);
    // The first differing byte is material.size(): e.g. for a material of N bytes, bytes 0 to N-1
    // write back unchanged, and byte N is the first "t" of the trailing text.
    const QByteArray refusal = file.toUtf8() +
                               ": the file does not write back to the same bytes (it differs at "
                               "byte " +
                               QByteArray::number(material.size()) + "); left as it is\n";
    // The refusal appears exactly in the rows that exit 2.
    QCOMPARE(result.err.contains(refusal), exitCode != 0);
    // A file is written only when the run succeeds and is not a dry run.
    const bool written = exitCode == 0 && !arguments.contains(QStringLiteral("--dry-run"));
    // Refused and dry-run files keep every byte, trailing text included.
    QCOMPARE(fileBytes(file) == before, !written);
    if (written) {
        // When the file was written, its new value reads back through get.
        QCOMPARE(run({"get", file, "Data/MaskReference"}).out, QByteArray("100\n"));
    }
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(CliFoldersTest)
#include "tst_cli_folders.moc"
