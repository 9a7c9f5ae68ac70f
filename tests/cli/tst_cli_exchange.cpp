// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange and batch commands as a user runs them: export and import, get and set by
// both path forms, set over a folder with an unreadable file, diff, and folder checks.
#include "CliRun.h"
#include "XmatComposer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Shared read-only input. Tests that modify a file first copy this one or write to another path
// with -o.
const QString Typical = QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat");

} // namespace

class CliExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exportThenImport();
    void importRefusesBadJson_data();
    void importRefusesBadJson();
    void get_data();
    void get();
    void fileTimesShowTheirTrueDate_data();
    void fileTimesShowTheirTrueDate();
    void setInPlaceAndToOutput();
    void setTakesWhatTheEditorTakes_data();
    void setTakesWhatTheEditorTakes();
    void setRefusesBadValues_data();
    void setRefusesBadValues();
    void setOverFolderWithUnreadableFile();
    void diff();
    void checkFolder();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CliExchangeTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void CliExchangeTest::exportThenImport()
{
    // With no output path, export writes the JSON to standard output.
    const Run toStdout = run({"export", Typical});
    QCOMPARE(toStdout.exitCode, 0);
    QVERIFY(toStdout.out.startsWith("{\n  \"format\": \"glazewright-material\",\n"));
    const QString json = path("typical.json");
    QCOMPARE(run({"export", Typical, json}).exitCode, 0);
    // Writing to a file gives the same bytes as standard output.
    QCOMPARE(fileBytes(json), toStdout.out);

    // Importing the exported JSON gives the same bytes as resaving Typical. The round trip is
    // compared with resave's output, not with Typical's own bytes.
    QCOMPARE(run({"import", json, path("imported._xmat")}).exitCode, 0);
    QCOMPARE(run({"resave", Typical, path("resaved._xmat")}).exitCode, 0);
    QCOMPARE(fileBytes(path("imported._xmat")), fileBytes(path("resaved._xmat")));
}

void CliExchangeTest::importRefusesBadJson_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("message");
    // Each row replaces the text in from with the text in to inside Typical's export. The message
    // column is the expected error, located by a JSON path starting at $.
    QTest::newRow("syntax") << QByteArray("\"Version\": 1,") << QByteArray("\"Version\": 1,,")
                            << QByteArray("$.Header: line 13, column 18: expected a member name");
    // Enum values must use the full name; the short name Masked is refused.
    QTest::newRow("enum name") << QByteArray("eEShaderMaterialBlendMode_Masked")
                               << QByteArray("Masked")
                               << QByteArray("$.Data.Data.PropertyData.Properties[0].Data.Value: "
                                             "unknown name \"Masked\"");
}

void CliExchangeTest::importRefusesBadJson()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, message);
    QByteArray json = run({"export", Typical}).out;
    // Only the first occurrence is replaced. The check ensures the export still contains the text
    // to replace.
    const qsizetype at = json.indexOf(from);
    QVERIFY(at >= 0);
    json.replace(at, from.size(), to);
    QVERIFY(writeBytes(path("bad.json"), json));
    const QString out = path("never._xmat");
    const Run result = run({"import", path("bad.json"), out});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(message), result.err.constData());
    // A refused import does not create OUT.
    QVERIFY(!QFile::exists(out));
    // An existing OUT keeps its bytes.
    QVERIFY(writeBytes(out, "keep"));
    QCOMPARE(run({"import", path("bad.json"), out}).exitCode, 2);
    QCOMPARE(fileBytes(out), QByteArray("keep"));
}

void CliExchangeTest::get_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QByteArray>("out");
    // Row paths and property names reach the same values: Properties[13]/Properties[0] is
    // BlendMode and Properties[13]/Properties[1] is MaskReference.
    QTest::newRow("row labels") << QStringList{"Data/Properties[13]/Properties[0]/Data/Value",
                                               "Data/Properties[13]/Properties[1]/Data/Value"}
                                << QByteArray("eEShaderMaterialBlendMode_Masked\n128\n");
    QTest::newRow("property names")
        << QStringList{"Data/BlendMode", "Data/MaskReference", "Header/ShaderMaterialVersion"}
        << QByteArray("eEShaderMaterialBlendMode_Masked\n128\n"
                      "eEShaderMaterialVersion_2_0\n");
    QTest::newRow("list element") << QStringList{"Data/ShaderElements[2]/ImageFilePath"}
                                  << QByteArray("Textures/Stone_Quarry_Specular.dds\n");
    // Header rows are named without the Data/ prefix.
    QTest::newRow("header row") << QStringList{"Revision", "RawModificationTime"}
                                << QByteArray("GR01\n132514560000000000\n");
    // The same rows as the tree and `rows` show them.
    QTest::newRow("display") << QStringList{"--display", "Data/SpecularIntensity",
                                            "Data/FlipTangents", "Data/BlendMode",
                                            "Data/MaskReference", "Revision"}
                             << QByteArray("0.34999999\nTrue\neEShaderMaterialBlendMode_Masked\n"
                                           "128\nGR01\n");
    // Without --display, get prints exchange form: 0.35 and lowercase true, against 0.34999999 and
    // True under --display.
    QTest::newRow("exchange form") << QStringList{"Data/SpecularIntensity", "Data/FlipTangents"}
                                   << QByteArray("0.35\ntrue\n");
}

void CliExchangeTest::get()
{
    QFETCH(QStringList, paths);
    QFETCH(QByteArray, out);
    // The paths follow the file, and one output line is printed per path, in order.
    const Run result = run(QStringList{"get", Typical} + paths);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, out);
}

void CliExchangeTest::fileTimesShowTheirTrueDate_data()
{
    QTest::addColumn<quint64>("ticks");
    QTest::addColumn<QByteArray>("shown");
    // 100 ns ticks from 1601: none at all, some before 1970, and after 2106, where 32 bits of
    // seconds from 1970 end.
    QTest::newRow("0 ticks") << quint64(0) << QByteArray("1601-01-01 00:00:00");
    QTest::newRow("1900") << quint64(94355280000000000ULL) << QByteArray("1900-01-01 12:00:00");
    QTest::newRow("1970") << quint64(116444736000000000ULL) << QByteArray("1970-01-01 00:00:00");
    QTest::newRow("2200") << quint64(189185202150000000ULL) << QByteArray("2200-07-04 08:30:15");
}

void CliExchangeTest::fileTimesShowTheirTrueDate()
{
    QFETCH(quint64, ticks);
    QFETCH(QByteArray, shown);
    QByteArray bytes = fileBytes(Typical);
    // Writes ticks low byte first into the eight bytes starting at offset 24 of Typical's bytes;
    // get then reads them as RawModificationTime. For example, 116444736000000000 ticks show as
    // 1970-01-01 00:00:00.
    for (int i = 0; i < 8; ++i) {
        bytes[24 + i] = char((ticks >> (8 * i)) & 0xFF);
    }
    const QString file = path("dated._xmat");
    QVERIFY(writeBytes(file, bytes));
    // The --display option may follow the file name.
    const Run result = run({"get", file, "--display", "RawModificationTime"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, shown + '\n');
}

void CliExchangeTest::setInPlaceAndToOutput()
{
    const QString file = path("edit._xmat");
    QVERIFY(QFile::copy(Typical, file));
    const QByteArray original = fileBytes(file);

    // With --dry-run, set reports each change by its row path even when given a property name, and
    // leaves the file's bytes unchanged.
    Run result = run({"set", file, "Data/MaskReference=7", "--dry-run"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out,
             file.toUtf8() + ": Data/Properties[13]/Properties[1]/Data/Value: 128 -> 7\n");
    QCOMPARE(fileBytes(file), original);

    const QString out = path("out._xmat");
    // One assignment uses a property name and one uses a row path. Properties[13]/Properties[10]
    // is SpecularIntensity, as the get below shows, so it reads back 0.5. With -o, the input file
    // keeps its bytes.
    result = run({"set", file, "Data/BlendMode=eEShaderMaterialBlendMode_Darken",
                  "Data/Properties[13]/Properties[10]/Data/Value=0.5", "-o", out});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(fileBytes(file), original);
    QCOMPARE(run({"get", out, "Data/BlendMode", "Data/SpecularIntensity"}).out,
             QByteArray("eEShaderMaterialBlendMode_Darken\n0.5\n"));

    // Without -o or --dry-run, set writes the change back into the file itself.
    result = run({"set", file, "Data/ShaderElements[2]/ImageFilePath=Textures/Other.dds"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(run({"get", file, "Data/ShaderElements[2]/ImageFilePath"}).out,
             QByteArray("Textures/Other.dds\n"));
    QCOMPARE(run({"check", file}).exitCode, 0);
}

void CliExchangeTest::setTakesWhatTheEditorTakes_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("value");
    const QString vertexTexCoord = "Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]/"
                                   "ClassData/TexCoord/VertexTexCoord";
    // A 32-bit unsigned row takes its whole range, as its number field does.
    QTest::newRow("u32 above the signed range")
        << vertexTexCoord + "=3000000000" << vertexTexCoord << QByteArray("3000000000\n");
    QTest::newRow("u32 largest") << vertexTexCoord + "=4294967295" << vertexTexCoord
                                 << QByteArray("4294967295\n");
    // A decimal comma is accepted and stored as the number 0.75.
    QTest::newRow("decimal comma") << "Data/SpecularIntensity=0,75"
                                   << "Data/SpecularIntensity" << QByteArray("0.75\n");
}

void CliExchangeTest::setTakesWhatTheEditorTakes()
{
    QFETCH(QString, assignment);
    QFETCH(QString, path);
    QFETCH(QByteArray, value);
    // this->path is needed because the fetched QString named path hides the member function.
    const QString file = this->path("edit._xmat");
    QVERIFY(QFile::copy(Typical, file));
    const Run result = run({"set", file, assignment});
    // On failure, standard error is printed with the test message.
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QCOMPARE(run({"get", file, path}).out, value);
    QCOMPARE(run({"check", file}).exitCode, 0);
}

void CliExchangeTest::setRefusesBadValues_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QByteArray>("message");
    // MaskReference holds 0 to 255, so 256 is refused. The u32 row refuses 4294967296, one past
    // its largest value.
    QTest::newRow("range") << "Data/MaskReference=256"
                           << QByteArray("expected an integer from 0 to 255, got 256");
    QTest::newRow("u32 range")
        << "Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]/ClassData/TexCoord/"
           "VertexTexCoord=4294967296"
        << QByteArray("expected an integer from 0 to 4294967295, got 4294967296");
    QTest::newRow("enum name") << "Data/BlendMode=Shiny" << QByteArray("unknown name \"Shiny\"");
    QTest::newRow("read-only") << "Data/Version=2" << QByteArray("is read-only");
    QTest::newRow("no such row") << "Data/Nothing=1"
                                 << QByteArray("no row or property \"Nothing\"");
    // Description takes only Latin-1 text; a character outside it is refused.
    QTest::newRow("text beyond Latin-1")
        << QString::fromUtf8("Data/Description=\xE2\x82\xAC") << QByteArray("outside Latin-1");
    // The text nan is refused as a number.
    QTest::newRow("not a number") << "Data/SpecularIntensity=nan"
                                  << QByteArray("expected a number");
}

void CliExchangeTest::setRefusesBadValues()
{
    QFETCH(QString, assignment);
    QFETCH(QByteArray, message);
    const QString file = path("edit._xmat");
    QVERIFY(QFile::copy(Typical, file));
    // A good change beside the bad one is not stored either.
    const Run result = run({"set", file, "Data/MaskReference=9", assignment});
    // Exit 2 and Typical's unchanged bytes show that the valid MaskReference=9 was not stored
    // either.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(message), result.err.constData());
    QCOMPARE(fileBytes(file), fileBytes(Typical));
}

void CliExchangeTest::setOverFolderWithUnreadableFile()
{
    // The folder holds two good files at two depths, one file cut to 100 bytes, and a .txt file.
    QVERIFY(QDir(m_dir->path()).mkpath("mod/sub"));
    const QStringList good = {path("mod/a._xmat"), path("mod/sub/b._xmat")};
    for (const QString &file : good) {
        QVERIFY(QFile::copy(Typical, file));
    }
    const QString broken = path("mod/sub/broken._xmat");
    QVERIFY(writeBytes(broken, fileBytes(Typical).left(100)));
    QVERIFY(writeBytes(path("mod/notes.txt"), "not a material"));

    // set walks subfolders and counts only the three ._xmat files; notes.txt is left out of the
    // summary. One failed file makes the exit code 2, while the good files are still changed.
    const Run result = run({"set", path("mod"), "Data/MaskReference=3", "--jobs", "2"});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(broken.toUtf8() + ": Read over end of file."),
             result.err.constData());
    // Two values changed: one MaskReference in each of the two good files.
    QVERIFY2(result.err.endsWith("set: 3 files: 2 changed, 0 unchanged, 1 failed (unreadable, "
                                 "refused or not written); 2 values changed\n"),
             result.err.constData());
    for (const QString &file : good) {
        QCOMPARE(run({"get", file, "Data/MaskReference"}).out, QByteArray("3\n"));
    }
    // The unreadable file keeps its truncated bytes.
    QCOMPARE(fileBytes(broken), fileBytes(Typical).left(100));
    // Without a terminal there is no progress bar: standard error holds only the lines.
    QVERIFY(!result.err.contains('\r'));
}

void CliExchangeTest::diff()
{
    const QString other = path("other._xmat");
    // Builds the second file with -o, so Typical itself is not changed.
    QCOMPARE(run({"set", Typical, "Data/MaskReference=5", "Data/UseDepthBias=true", "-o", other})
                 .exitCode,
             0);
    // --rows prints row paths with no kind prefix. The default form prints property names with
    // changed in front.
    Run result = run({"diff", "--rows", Typical, other});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out,
             QByteArray("Data/Properties[13]/Properties[1]/Data/Value: 128 -> 5\n"
                        "Data/Properties[13]/Properties[5]/Data/Value: false -> true\n"));
    result = run({"diff", Typical, other});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray("changed Data/MaskReference: 128 -> 5\n"
                                    "changed Data/UseDepthBias: false -> true\n"));
    result = run({"diff", Typical, Typical});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.isEmpty());
    result = run({"diff", Typical, path("missing._xmat")});
    QCOMPARE(result.exitCode, 2);
    // The open error is reported on standard error with exit 2.
    QVERIFY(result.err.contains("Unable to open"));
}

void CliExchangeTest::checkFolder()
{
    QVERIFY(QDir(m_dir->path()).mkpath("set"));
    QVERIFY(QFile::copy(Typical, path("set/a._xmat")));
    QVERIFY(QFile::copy(Typical, path("set/b._xmat")));
    // Even with three jobs, the per-file lines come out in a then b order, and the summary goes to
    // standard error.
    Run result = run({"check", path("set"), "--jobs", "3"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, path("set/a._xmat").toUtf8() + ": identical\n" +
                             path("set/b._xmat").toUtf8() + ": identical\n");
    QVERIFY(result.err.endsWith("check: 2 files: 2 identical, 0 differ, 0 unreadable\n"));
    // A five-byte file cannot be read, so check over the folder exits 2.
    QVERIFY(writeBytes(path("set/c._xmat"), "short"));
    result = run({"check", path("set")});
    QCOMPARE(result.exitCode, 2);
    // export over the folder also exits 2 because of that file, yet it still writes a .json beside
    // the readable files.
    QCOMPARE(run({"export", path("set")}).exitCode, 2);
    QVERIFY(QFile::exists(path("set/a._xmat.json")));
}

// Builds main on QCoreApplication. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(CliExchangeTest)
#include "tst_cli_exchange.moc"
