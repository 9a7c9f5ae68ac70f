// SPDX-License-Identifier: GPL-3.0-or-later
// glazewright-cli lint and refs as a user runs them: the lines and exit codes, the data
// folders from --data or from the editor's settings, a missing data folder said once,
// the JSON document, and which materials use which textures.
#include "CliRun.h"
#include "TextureMaker.h"
#include "XmatComposer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tool with its settings in `config` (XDG_CONFIG_HOME), so that the user's own never
// take part.
Run run(const QStringList &arguments, const QString &config)
{
    // Qualified with :: so that lookup skips this two-argument overload and reaches the run from
    // CliRun.h that takes an environment map; an unqualified call here would find this same
    // function first.
    return ::run(arguments, {{QStringLiteral("XDG_CONFIG_HOME"), config}});
}

// Writes the exact bytes to path. A QVERIFY or QCOMPARE that fails here returns from this helper
// only, so the failure is recorded but the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    // The targets sit in nested folders of the temporary tree, such as game/data/common/Textures,
    // which do not exist until this creates them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Comparing the written count with the size catches a short write as well as an outright
    // failure.
    QCOMPARE(file.write(bytes), bytes.size());
}

// A sampler whose texture is missing and an opacity input that names no element.
const char *const Broken = R"(
define proxy 1 { group P { u32 Version 666 u32 ColorComponent 1 u32 ColorModifier 0 guid Token $1 } }
header eCMaterialResource2 { classdata { u16 Version 1 } }
data eCShaderDefault {
    classdata {
        u16 Version 1
        use proxy "{A0000000-0000-0000-0000-00000000000A}"
        use proxy "{D0000000-0000-0000-0000-00000000000D}"
        repeat 4 { use proxy "{00000000-0000-0000-0000-000000000000}" }
        group Inherited { u16 Version 1
            group Inherited { u16 Version 2 guid Token "{5A7E0000-0000-4000-8000-00000000FACE}" u32 0 u32 0 u32 1 u32 1 bool Unknown 0 }
            elements ShaderElements {
                object eCColorSrcSampler {
                    property ImageFilePath bCImageResourceString { str "Textures\\Moss.dds" }
                    classdata { u16 Version 1 group TexCoord { u32 0 guid Token "{00000000-0000-0000-0000-000000000000}" } u32 0
                        group Inherited { u16 Version 1 group Inherited { u16 Version 2
                            guid Token "{A0000000-0000-0000-0000-00000000000A}" u32 0 u32 0 u32 1 u32 1 bool Unknown 0 } } }
                }
            }
        }
    }
}
)";

} // namespace

// Every test function shares one temporary tree, built once in initTestCase: textures under
// game/data/common, two materials under mod, a garbage file under bad and an empty config folder.
class tst_CliLint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void help();
    void lint_data();
    void lint();
    void dataFoldersFromTheEditorsSettings();
    void missingDataFolderSaidOnce();
    void json();
    void refs();
    void unusedImages();

private:
    // Resolves a path relative to the temporary tree, e.g. "mod/typical._xmat" becomes that file
    // inside m_dir.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Lives as long as the test object, so the files initTestCase writes stay in place for every
    // later test function.
    QTemporaryDir m_dir;
    // An empty folder passed as XDG_CONFIG_HOME, so that no editor or installer settings apply
    // unless a test writes them itself.
    QString m_config;
};

// QtTest runs this once, before the first test function.
void tst_CliLint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_config = path(QStringLiteral("config"));
    QDir().mkpath(m_config);
    // One 16 by 16 picture serves as the content of every texture written below.
    const QImage picture = texgen::testPicture(16, 16);
    QString error;
    // These three names are the textures typical._xmat uses, as the refs test expects; they are
    // written as DXT1 DDS files under the data folder.
    for (const char *name :
         {"Stone_Quarry_Diffuse", "Stone_Quarry_Normal", "Stone_Quarry_Specular"}) {
        QVERIFY(texgen::writeTexture(
            picture,
            path(QStringLiteral("game/data/common/Textures/%1.dds").arg(QLatin1String(name))),
            texgen::DdsFormat::Dxt1, false, &error));
    }
    // A fourth image in another format, with the default DDS format argument; no material names
    // it, which is what unusedImages looks for.
    QVERIFY(texgen::writeTexture(
        picture, path(QStringLiteral("game/data/common/Textures/Unused.tga")), {}, false, &error));
    // The typical example is copied from the source tree so that the mod folder holds it beside
    // the broken material.
    QFile typical(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"));
    QVERIFY(typical.open(QIODevice::ReadOnly));
    writeBytes(path(QStringLiteral("mod/typical._xmat")), typical.readAll());
    // composeFile turns the Broken text into material bytes. Its Moss.dds texture is absent from
    // game/data/common, so linting this file always reports problems.
    writeBytes(path(QStringLiteral("mod/broken._xmat")),
               QByteArray::fromStdString(xmatgen::composeFile(Broken)));
    // Kept in a folder of its own so that a run can name mod alone, with no unreadable file among
    // its inputs.
    writeBytes(path(QStringLiteral("bad/garbage._xmat")), "not a material");
}

void tst_CliLint::help()
{
    // Runs --help with the isolated settings and checks that each usage line and the output line
    // format appear on standard output.
    const Run result = run({QStringLiteral("--help")}, m_config);
    QCOMPARE(result.exitCode, 0);
    for (const char *text :
         {"lint [--data DIR]... [--json] FILE|FOLDER...",
          "refs [--data DIR]... [--unused] FOLDER...", "FILE: SEVERITY: ROW-PATH"}) {
        QVERIFY2(result.out.contains(text), text);
    }
    // lint with no file or folder is a usage error, exit code 64.
    QCOMPARE(run({QStringLiteral("lint")}, m_config).exitCode, 64);
    // A trailing --data with no folder after it is a usage error as well.
    QCOMPARE(run({QStringLiteral("refs"), QStringLiteral("--data")}, m_config).exitCode, 64);
}

void tst_CliLint::lint_data()
{
    // Each row gives the relative files or folders to lint, the expected exit code, the prefixes
    // of standard output lines in order, and a text expected within standard error.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // each a line of standard output, in order
    QTest::addColumn<QString>("summary");

    // A clean file prints nothing on standard output and exits 0; the summary goes to standard
    // error.
    QTest::newRow("clean") << QStringList{"mod/typical._xmat"} << 0 << QStringList()
                           << "lint: 1 files read; problems found: 0 errors, 0 warnings, 0 notes";
    // The prefix of every line reported for the broken material, relative because lint() runs from
    // inside the temporary tree.
    const QString broken = QStringLiteral("mod/broken._xmat: ");
    // Problems found give exit 1. The texture error has the full row path to the image string; the
    // opacity error has the input's token path.
    QTest::newRow("errors")
        << QStringList{"mod/broken._xmat"} << 1
        << QStringList{broken +
                           "error: Data/ClassData/Inherited/ShaderElements[1]/ShaderElements[0]/"
                           "Properties[1]/Properties[0]/Data/Value: Texture not found: "
                           "Textures\\Moss.dds",
                       broken + "error: Data/ClassData/ColorSrcOpacity/Token/Guid: Input "
                                "ColorSrcOpacity "
                                "of eCShaderDefault names no element "
                                "({D0000000-0000-0000-0000-00000000000D})"}
        << "1 files read; problems found: 2 errors, 0 warnings, 0 notes";
    // A file that cannot be read gives exit 2 and no lines at all; only the start of the summary
    // is checked.
    QTest::newRow("unreadable") << QStringList{"bad/garbage._xmat"} << 2 << QStringList()
                                << "1 files read";
    // The mod and bad folders give three files. Broken alone yields the two errors, garbage is
    // unreadable, and the exit code is the worse of 1 and 2; only the first line's prefix is
    // checked.
    QTest::newRow("folders, the worst counts")
        << QStringList{"mod", "bad"} << 2 << QStringList{broken + "error: "}
        << "3 files read; problems found: 2 errors";
}

void tst_CliLint::lint()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, summary);
    // The data folder is always named with --data here, so the settings never decide where
    // textures are looked for.
    QStringList arguments{QStringLiteral("lint"), QStringLiteral("--data"),
                          path(QStringLiteral("game/data/common"))};
    arguments += files;
    // The rows use relative paths, so the tool runs from inside the temporary tree. The old
    // directory comes back before any check, since a failed QCOMPARE returns at once and would
    // otherwise leave it changed.
    const QString old = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    const Run result = run(arguments, m_config);
    QDir::setCurrent(old);
    QCOMPARE(result.exitCode, exitCode);
    // SkipEmptyParts drops the empty piece after the final newline, so out holds only real lines.
    const QStringList out =
        QString::fromUtf8(result.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Checked first so that out[i] below never indexes past the end; the whole output is shown on
    // failure.
    QVERIFY2(out.size() >= lines.size(), result.out.constData());
    for (int i = 0; i < lines.size(); ++i) {
        // Only prefixes are compared, e.g. the folders row checks just "mod/broken._xmat: error: "
        // and ignores the rest of that line.
        QVERIFY2(out[i].startsWith(lines[i]), qPrintable(out[i]));
    }
    // An empty list means standard output must be entirely empty, not merely free of matching
    // lines.
    if (lines.isEmpty()) {
        QVERIFY2(result.out.isEmpty(), result.out.constData());
    }
    // The summary is looked for anywhere in standard error, so a row may give just its start, as
    // "1 files read".
    QVERIFY2(result.err.contains(summary.toUtf8()), result.err.constData());
}

void tst_CliLint::dataFoldersFromTheEditorsSettings()
{
    // No folder anywhere: paths are not judged, and that is said.
    QTemporaryDir config;
    // A fresh empty config folder means no data folder at all; the tool still exits 0 and says the
    // paths go unchecked.
    Run unset =
        run({QStringLiteral("lint"), path(QStringLiteral("mod/typical._xmat"))}, config.path());
    QCOMPARE(unset.exitCode, 0);
    QVERIFY2(unset.err.contains("texture paths are not checked"), unset.err.constData());

    // The installer's game folder, in the shared store; nothing of the editor's own.
    writeBytes(config.filePath(QStringLiteral("Fennwick/general.conf")),
               "[General]\nKelmoraDir=" + path(QStringLiteral("game")).toUtf8() + "\n");
    // With only the installer's setting pointing at the game folder, typical's textures are found
    // and the run is clean.
    const QString typical = path(QStringLiteral("mod/typical._xmat"));
    Run result = run({QStringLiteral("lint"), typical}, config.path());
    // Exit 0 shows the installer's KelmoraDir alone is enough to locate the game's textures.
    QCOMPARE(result.exitCode, 0);

    // The editor's extra folders come first and its game folder replaces the installer's.
    writeBytes(path(QStringLiteral("extra/Textures/Moss.dds")), "not looked at");
    // The editor's own file overrides the game folder with one that does not exist and adds the
    // extra folder holding Moss.dds.
    writeBytes(config.filePath(QStringLiteral("Fennwick/Glazewright Varor.conf")),
               "[dataFolders]\ngameFolder=" + path(QStringLiteral("nowhere")).toUtf8() +
                   "\nextraFolders=" + path(QStringLiteral("extra")).toUtf8() + "\n");
    // Both materials are linted together under the editor's settings.
    result = run({QStringLiteral("lint"), typical, path(QStringLiteral("mod/broken._xmat"))},
                 config.path());
    // Exit 1: problems were found, but both files were read.
    QCOMPARE(result.exitCode, 1);
    // No line mentions Moss, so broken's texture was found in the extra folder.
    QVERIFY2(!result.out.contains("Moss"), result.out.constData());
    // Three misses, one for each of typical's three textures, because the game folder now points
    // nowhere instead of at the installer's folder.
    QCOMPARE(result.out.count("Texture not found"), 3);

    // --data wins over the settings.
    result = run({QStringLiteral("lint"), QStringLiteral("--data"),
                  path(QStringLiteral("game/data/common")), typical},
                 config.path());
    // With --data given, the settings' folder that points nowhere is not used, so typical's
    // textures are found again.
    QCOMPARE(result.out.count("Texture not found"), 0);
}

void tst_CliLint::missingDataFolderSaidOnce()
{
    const QString missing = path(QStringLiteral("missing-folder"));
    // Two --data folders, the first missing, and typical named both directly and through the mod
    // folder, so it is checked more than once.
    const Run result = run({QStringLiteral("lint"), QStringLiteral("--data"), missing,
                            QStringLiteral("--data"), path(QStringLiteral("game/data/common")),
                            path(QStringLiteral("mod/typical._xmat")), path(QStringLiteral("mod"))},
                           m_config);
    // Exit 1 comes from broken's errors; the missing data folder does not raise it to 2.
    QCOMPARE(result.exitCode, 1);
    // The missing folder's path occurs exactly once in standard error however many files are
    // linted.
    QCOMPARE(result.err.count(missing.toUtf8()), 1);
    QVERIFY(result.err.contains("data folder not found"));
}

void tst_CliLint::json()
{
    const Run result = run({QStringLiteral("lint"), QStringLiteral("--json"),
                            QStringLiteral("--data"), path(QStringLiteral("game/data/common")),
                            path(QStringLiteral("mod")), path(QStringLiteral("bad"))},
                           m_config);
    // Exit 2 because garbage._xmat is unreadable, even though the others were read.
    QCOMPARE(result.exitCode, 2);
    QJsonParseError error;
    // All of standard output must parse as a single JSON document, with nothing else around it.
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject root = document.object();
    // The top-level error count is broken's two errors.
    QCOMPARE(root.value(QStringLiteral("errors")).toInt(), 2);
    const QJsonArray files = root.value(QStringLiteral("files")).toArray();
    // Three entries: mod's broken and typical, then bad's garbage.
    QCOMPARE(files.size(), 3);
    // In the order the folders were named, each folder's files by name.
    QVERIFY(files[2]
                .toObject()
                .value(QStringLiteral("file"))
                .toString()
                .endsWith(QLatin1String("bad/garbage._xmat")));
    // The unreadable entry is marked by the presence of this key; its value is not checked.
    QVERIFY(files[2].toObject().contains(QStringLiteral("unreadable")));
    // broken._xmat sorts before typical._xmat, so it comes first and carries the two errors.
    const QJsonArray problems = files[0].toObject().value(QStringLiteral("problems")).toArray();
    QCOMPARE(problems.size(), 2);
    QCOMPARE(problems[0].toObject().value(QStringLiteral("severity")).toString(),
             QStringLiteral("error"));
    // The JSON path is the same row path as in the text output, ending at the image string's
    // Data/Value.
    QVERIFY(problems[0]
                .toObject()
                .value(QStringLiteral("path"))
                .toString()
                .endsWith(QLatin1String("/Data/Value")));
    // A clean file still has an entry, with an empty problems array.
    QCOMPARE(files[1].toObject().value(QStringLiteral("problems")).toArray().size(), 0);
}

void tst_CliLint::refs()
{
    const Run result = run({QStringLiteral("refs"), QStringLiteral("--data"),
                            path(QStringLiteral("game/data/common")), path(QStringLiteral("mod"))},
                           m_config);
    QCOMPARE(result.exitCode, 0);
    // Again skipping the empty piece after the last newline, so the count below is of real lines.
    const QStringList lines =
        QString::fromUtf8(result.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Materials are listed under each texture, indented by two spaces.
    const QString broken = QStringLiteral("  ") + path(QStringLiteral("mod/broken._xmat"));
    const QString typical = QStringLiteral("  ") + path(QStringLiteral("mod/typical._xmat"));
    // Each texture line gives the name as the material writes it and the file it resolves to, or
    // says it was not found; the line after it names the material that uses it.
    const QStringList expected{
        QStringLiteral("Textures/Stone_Quarry_Diffuse.dds: ") +
            path(QStringLiteral("game/data/common/Textures/Stone_Quarry_Diffuse.dds")),
        typical,
        QStringLiteral("Textures/Stone_Quarry_Normal.dds: ") +
            path(QStringLiteral("game/data/common/Textures/Stone_Quarry_Normal.dds")),
        typical,
        QStringLiteral("Textures/Stone_Quarry_Specular.dds: ") +
            path(QStringLiteral("game/data/common/Textures/Stone_Quarry_Specular.dds")),
        typical,
        QStringLiteral("Textures\\Moss.dds: not found (not in the data folders)"),
        broken,
    };
    // Eight lines exactly, four textures with one material each; contains() below checks presence,
    // not order.
    QCOMPARE(lines.size(), expected.size());
    for (const QString &line : expected) {
        QVERIFY2(lines.contains(line), qPrintable(line));
    }
    // Four textures: the three stone images and Moss.dds, the last not found.
    QVERIFY(result.err.contains("2 materials read; 4 textures used, 1 of them not found"));
}

void tst_CliLint::unusedImages()
{
    const Run result =
        run({QStringLiteral("refs"), QStringLiteral("--unused"), QStringLiteral("--data"),
             path(QStringLiteral("game/data/common")), path(QStringLiteral("mod"))},
            m_config);
    QCOMPARE(result.exitCode, 0);
    // Standard output is exactly one line, the absolute path of Unused.tga, since typical uses the
    // three DDS files.
    QCOMPARE(result.out,
             path(QStringLiteral("game/data/common/Textures/Unused.tga")).toUtf8() + "\n");
    // Four images are counted: the three DDS files and the TGA.
    QVERIFY(
        result.err.contains("4 image files in the data folders, 1 of them used by no material"));
}

// Builds main with a QCoreApplication, since no test here needs a GUI.
QTEST_GUILESS_MAIN(tst_CliLint)
#include "tst_cli_lint.moc"
