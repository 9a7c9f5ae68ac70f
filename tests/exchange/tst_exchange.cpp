// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON exchange against the binary form: export then import gives the bytes a resave
// gives, an edit in the JSON lands in the file, and bad JSON is refused with its path.
#include "MaterialFiles.h"
#include "MaterialJson.h"
#include "MaterialRows.h"
#include "XmatComposer.h"

#include "xmatFile.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

#include <unordered_map>
#include <unordered_set>

namespace {

// Values the model keeps byte for byte: a GUID's Valid byte of 2, float bit patterns
// without a short decimal form, and the bytes of a class the model does not know.
const char *const OddValues = R"(
revision "R\x00\xFF1"
header eCMaterialResource2 { classdata { u16 1 } }
data eCShaderDefault {
    property Flag bool { bool 1 }
    property Letter char { char 255 }
    property Amount int { i32 -5 }
    property Ratio float { f32 0.1 }
    property QuietNan float { u32 0x7FC00000 }
    property PayloadNan float { u32 0xFFC00123 }
    property SignalNan float { u32 0x7F800001 }
    property Infinite float { u32 0xFF800000 }
    property NegativeZero float { u32 0x80000000 }
    property Tiny float { u32 0x00000001 }
    property Largest float { u32 0x7F7FFFFF }
    property Label bCString { str "tab\there \"quoted\" \xE9\x01" }
    property Id bCGuid { guid "{33221100-5544-7766-8899-AABBCCDDEEFF}" valid 2 align 1 2 255 }
    property Area bCRect { u32 1 u32 2147483648 u32 4294967295 u32 0 }
    property Blob bCUnknownThing { hex "0A FF 00" }
    property Nothing bCUnknownThing { }
    property Blend "bTPropertyContainer<enum eEShaderMaterialBlendMode>" { u16 Version 3 u32 1 }
    property Beyond "bTPropertyContainer<enum eEShapeMaterial>" { u16 Version 1 u32 77 }
    classdata {
        u16 Version 1
        group ColorSrcDiffuse { u32 665 guid "{D0000001-0000-0000-0000-000000000000}" }
        group ColorSrcOpacity { u32 665 guid "{00000000-0000-0000-0000-000000000000}" }
        group ColorSrcSelfIllumination { u32 665 guid "{00000000-0000-0000-0000-000000000000}" }
        group ColorSrcSpecular { u32 665 guid "{00000000-0000-0000-0000-000000000000}" }
        group ColorSrcSpecularPower { u32 665 guid "{00000000-0000-0000-0000-000000000000}" }
        group ColorSrcNormal { u32 665 guid "{00000000-0000-0000-0000-000000000000}" }
        group Inherited {
            u16 Version 1
            group Inherited { u16 1 guid "{E0000000-0000-0000-0000-000000000000}" u32 1 u32 2 u32 3 u32 4 }
            elements ShaderElements {
                object eCColorSrcConstant {
                    property Color bCFloatColor { u32 0 f32 1 f32 0.5 f32 0 }
                    classdata {
                        u16 Version 1
                        group Inherited { u16 1 group Inherited {
                            u16 Version 2 guid "{D0000001-0000-0000-0000-000000000000}" valid 9
                            u32 1 u32 2 u32 3 u32 4 bool 1 } }
                    }
                }
            }
        }
    }
}
)";

// Forwards a text description to xmatgen::composeFile and hands back the binary bytes it builds,
// so fixtures such as OddValues never need a file on disk.
std::string composed(const char *description)
{
    return xmatgen::composeFile(description);
}

// The reference road: bytes are loaded and written straight back with no JSON in between, and the
// JSON road must reproduce this result. Failures come back as text starting "unreadable: " or
// "error: " instead of an empty string, so a mismatch shows the reason; roundTrip checks for the
// "unreadable" prefix before trusting the result.
std::string resaved(const std::string &bytes)
{
    exchange::LoadedMaterial material = exchange::loadMaterialBytes("fixture", bytes);
    if (!material.file) {
        return "unreadable: " + material.error;
    }
    std::string written;
    std::string error;
    // materialBytes reports success by its return value and fills either written or error, never
    // both in the code paths used here.
    return exchange::materialBytes(*material.file, written, error) ? written : "error: " + error;
}

// Yields an empty string when loading fails; roundTrip treats an empty export as failure, and the
// badJson and jsonEdit rows then cannot find their edit text.
std::string exported(const std::string &bytes)
{
    exchange::LoadedMaterial material = exchange::loadMaterialBytes("fixture", bytes);
    return material.file ? exchange::materialToJson(*material.file) : std::string();
}

// exchange::JsonError from materialFromJson is not caught here, so every caller wraps the call in
// its own try to turn a refusal into a failure or an expected outcome.
std::string imported(const std::string &json)
{
    std::unique_ptr<vxDummyClass::xmatFile> file = exchange::materialFromJson(json);
    std::string written;
    std::string error;
    return exchange::materialBytes(*file, written, error) ? written : "error: " + error;
}

// `json` with `from` replaced by `to`; the text must occur exactly once.
std::string edited(const std::string &json, const std::string &from, const std::string &to)
{
    // Finds the first occurrence of the edit text; the second search starts one byte later, so an
    // overlapping repeat also counts. For example, "aa" in "aaa" is found at 0 and again at 1, so
    // the edit is refused.
    const std::size_t at = json.find(from);
    if (at == std::string::npos || json.find(from, at + 1) != std::string::npos) {
        // The message starts with "edit text"; badJson checks for that prefix so a stale fixture
        // string fails loudly instead of being parsed as JSON.
        return "edit text \"" + from + "\" not found once";
    }
    // Splices `to` in place of exactly from.size() bytes at the found offset, so the rest of the
    // JSON keeps its layout.
    return json.substr(0, at) + to + json.substr(at + from.size());
}

// An unreadable file gives an empty array, so its row is still created and fails in the test
// instead of silently vanishing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    // Reuses the round-trip rows so that every fixture checked for byte equality is also checked
    // for member paths.
    void memberPaths_data() { roundTrip_data(); }
    void memberPaths();
    void floatTexts();
    void jsonEdit_data();
    void jsonEdit();
    void badJson_data();
    void badJson();
};

void ExchangeTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each folder is read from the source tree with a "*._xmat" filter and no subdirectory flag,
    // so only files at the top level of each folder become rows.
    for (const char *folder : {"examples", "tests/material/data", "fuzz/seeds"}) {
        QDirIterator it(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*._xmat")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            // Row names join the folder and file name, for example "examples/typical._xmat",
            // keeping names unique across the three folders.
            QTest::newRow(qPrintable(QLatin1String(folder) + "/" + QFileInfo(path).fileName()))
                << fileBytes(path);
        }
    }
    const std::string odd = composed(OddValues);
    // The composed OddValues bytes join the rows from disk, so their unusual values go through the
    // same round-trip and member-path checks.
    QTest::newRow("odd values") << QByteArray(odd.data(), qsizetype(odd.size()));
    // Stored sizes and counts that disagree with the content are recomputed on both roads.
    const std::string forced = composed(
        "offset 41 headersize 3 datasize 9\n"
        "header eCMaterialResource2 { datasize 77 classdata { u16 1 } }\n"
        "data eCColorSrcProxy { property P float { f32 1 } classdata { u32 666 u32 1 u32 2 "
        "guid \"{00000000-0000-0000-0000-000000000001}\" } }\n");
    // The stored offset and sizes in this row deliberately disagree with the content, so resaved
    // and imported must both recompute them to agree.
    QTest::newRow("forced sizes") << QByteArray(forced.data(), qsizetype(forced.size()));
}

void ExchangeTest::roundTrip()
{
    QFETCH(QByteArray, bytes);
    const std::string original(bytes.constData(), std::size_t(bytes.size()));
    // The expected result is the plain resave, not the original bytes, because writing may
    // normalise data such as the recomputed sizes of the "forced sizes" row.
    const std::string expected = resaved(original);
    // rfind with position 0 only matches at the start, so this is a starts-with test for the
    // "unreadable" prefix.
    QVERIFY2(expected.rfind("unreadable", 0) != 0, expected.c_str());
    const std::string json = exported(original);
    QVERIFY(!json.empty());
    std::string rebuilt;
    try {
        // A JsonError here means the exporter wrote JSON its own importer refuses; the error's
        // text becomes the failure message.
        rebuilt = imported(json);
    } catch (const exchange::JsonError &error) {
        QFAIL(error.what());
    }
    QVERIFY(rebuilt == expected);
    // A file written as it was read exports to the same text again: exports are stable.
    if (expected == original) {
        QCOMPARE(exported(rebuilt), json);
    }
}

// The one-walk path look-up the checks use names every member by the same row as the full
// table of rows: the first row showing it.
void ExchangeTest::memberPaths()
{
    QFETCH(QByteArray, bytes);
    // The loaded file must stay alive while its addresses serve as map keys, since rows name
    // members by their addresses inside it.
    exchange::LoadedMaterial material = exchange::loadMaterialBytes(
        "fixture", std::string(bytes.constData(), std::size_t(bytes.size())));
    QVERIFY(material.file);
    const exchange::MaterialRows rows(*material.file);
    std::unordered_map<const void *, std::string> expected;
    std::unordered_set<const void *> members;
    for (std::size_t i = 0; i < rows.rows().size(); ++i) {
        if (const void *member = rows.rows()[i].member) {
            // emplace keeps the first row for an address seen again, which defines "the first row
            // showing it": if rows 4 and 9 both show member m, row 4's path is stored and row 9 is
            // ignored.
            expected.emplace(member, rows.path(int(i)));
            members.insert(member);
        }
    }
    QVERIFY(!members.empty());
    // The whole set is asked for at once and must yield exactly the same address-to-path map as
    // the full table.
    QCOMPARE(exchange::memberRowPaths(*material.file, members), expected);
    // Asked for a few, it names just those; an address no row shows is left out.
    const void *some = *members.begin();
    // A local int whose address no row of the file can show, so the look-up must leave it out of
    // the result.
    const int elsewhere = 0;
    const auto few = exchange::memberRowPaths(*material.file, {some, &elsewhere});
    QCOMPARE(few.size(), std::size_t(1));
    QCOMPARE(few.at(some), expected.at(some));
}

void ExchangeTest::floatTexts()
{
    // Exports OddValues and looks for each expected text form. A pattern ending in a newline
    // requires the value to end its line, so "0.1" cannot match a longer digit string.
    const std::string json = exported(composed(OddValues));
    // Each NaN keeps its bit pattern as a "nan(0x...)" string, -0 and the smallest and largest
    // floats print in short decimal form, the Valid byte stays 2, and an enum value with a name
    // (Blend's 1) exports as that name while 77, which has none, stays a number.
    for (const char *line :
         {"\"Value\": 0.1\n", "\"Value\": \"nan(0x7FC00000)\"", "\"Value\": \"nan(0xFFC00123)\"",
          "\"Value\": \"nan(0x7F800001)\"", "\"Value\": \"-inf\"", "\"Value\": -0\n",
          "\"Value\": 1e-45\n", "\"Value\": 3.4028235e+38\n", "\"Valid\": 2,",
          "\"Value\": \"tab\\there \\\"quoted\\\" \xC3\xA9\\u0001\"",
          "\"<unknown data format>\": \"0AFF00\"", "\"Value\": 77\n",
          "\"Value\": \"eEShaderMaterialBlendMode_Masked\""}) {
        QVERIFY2(json.find(line) != std::string::npos, line);
    }
}

void ExchangeTest::jsonEdit_data()
{
    // rowPath names a MaterialRows path and value is the text valueText must then report; an empty
    // rowPath skips that look-up.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("rowPath");
    QTest::addColumn<QString>("value");
    QTest::newRow("boolean") << "\"Value\": true\n"
                             << "\"Value\": false\n"
                             << "Data/Flag"
                             << "false";
    QTest::newRow("char") << "\"Value\": 255"
                          << "\"Value\": 7"
                          << "Data/Letter"
                          << "7";
    QTest::newRow("int") << "\"Value\": -5"
                         << "\"Value\": -2147483648"
                         << "Data/Amount"
                         << "-2147483648";
    QTest::newRow("float") << "\"Value\": 0.1\n"
                           << "\"Value\": 2500\n"
                           << "Data/Ratio"
                           << "2500";
    QTest::newRow("float NaN") << "\"Value\": -0\n"
                               << "\"Value\": \"nan(0x7FC0BEEF)\"\n"
                               << "Data/NegativeZero"
                               << "nan(0x7FC0BEEF)";
    QTest::newRow("text") << "\"tab\\there \\\"quoted\\\" \xC3\xA9\\u0001\""
                          << "\"\xC3\xBC"
                             "ber\""
                          << "Data/Label"
                          << "\xC3\xBC"
                             "ber";
    // The GUID goes in lower case and reads back upper case, which is why jsonEdit cannot look for
    // this `to` text in the re-export.
    QTest::newRow("guid") << "{33221100-5544-7766-8899-AABBCCDDEEFF}"
                          << "{abcdef01-2345-6789-abcd-ef0123456789}"
                          << "Data/Id/Guid"
                          << "{ABCDEF01-2345-6789-ABCD-EF0123456789}";
    QTest::newRow("byte flag") << "\"Valid\": 2,"
                               << "\"Valid\": false,"
                               << "Data/Id/Valid"
                               << "false";
    QTest::newRow("enum name") << "eEShaderMaterialBlendMode_Masked"
                               << "eEShaderMaterialBlendMode_Darken"
                               << "Data/Blend"
                               << "eEShaderMaterialBlendMode_Darken";
    // The number 2 is written in place of 77 and reads back from the row as a name, showing that
    // numbers are accepted for enums.
    QTest::newRow("enum number") << "\"Value\": 77"
                                 << "\"Value\": 2"
                                 << "Data/Beyond"
                                 << "eEShapeMaterial_Metal";
    QTest::newRow("u32 full width") << "\"Unknown2\": 2147483648,"
                                    << "\"Unknown2\": 4294967295,"
                                    << "Data/Area/Unknown2"
                                    << "4294967295";
    // Neither this row nor the hex row has a rowPath, so only the re-export text check covers
    // them.
    QTest::newRow("u16") << "\"Version\": 3,"
                         << "\"Version\": 65535,"
                         << ""
                         << "";
    QTest::newRow("hex") << "\"0AFF00\""
                         << "\"01020304\""
                         << ""
                         << "";
    QTest::newRow("file time") << "\"RawModificationTime\": 0"
                               << "\"RawModificationTime\": 18446744073709551615"
                               << "RawModificationTime"
                               << "18446744073709551615";
    QTest::newRow("header text") << "\"Revision\": \"R\\u0000\xC3\xBF"
                                    "1\""
                                 << "\"Revision\": \"GR02\""
                                 << "Revision"
                                 << "GR02";
}

void ExchangeTest::jsonEdit()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, rowPath);
    QFETCH(QString, value);
    const std::string json =
        edited(exported(composed(OddValues)), from.toStdString(), to.toStdString());
    std::string bytes;
    try {
        bytes = imported(json);
    } catch (const exchange::JsonError &error) {
        QFAIL(error.what());
    }
    exchange::LoadedMaterial material = exchange::loadMaterialBytes("edited", bytes);
    QVERIFY2(material.file, material.error.c_str());
    // The edit reads back from the written bytes; without a row to ask, the new JSON
    // text itself must come back.
    const std::string again = exchange::materialToJson(*material.file);
    // The re-export must contain the edited text; only the GUID row is exempt, because its value
    // comes back in upper case.
    QVERIFY(again.find(to.toStdString()) != std::string::npos ||
            to.contains(QLatin1String("abcdef")));
    if (!rowPath.isEmpty()) {
        exchange::MaterialRows rows(*material.file);
        std::string reason;
        // find returns a negative row on failure and fills reason, which becomes the failure
        // message.
        const int row = rows.find(rowPath.toStdString(), reason);
        QVERIFY2(row >= 0, reason.c_str());
        QCOMPARE(QString::fromStdString(rows.valueText(row)), value);
    }
}

void ExchangeTest::badJson_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    // Property indexes count OddValues' properties in order from 0: Flag is 0, Letter 1, Amount 2,
    // Ratio 3, Id 12, Blob 14, and Blend 16.
    const QString property = QStringLiteral("$.Data.Data.PropertyData.Properties[%1]");
    QTest::newRow("syntax") << "\"Value\": 255"
                            << "\"Value\": 255,," << property.arg(1) + ".Data"
                            << "expected a member name";
    QTest::newRow("unbalanced") << "\"Value\": 255"
                                << "\"Value\": 255 }" << property.arg(1) << "expected ',' or ']'";
    QTest::newRow("cut short") << "\"Value\": 255"
                               << "\"Value\": [255" << property.arg(1) + ".Data.Value[0]"
                               << "expected ',' or ']'";
    QTest::newRow("wrong type") << "\"Value\": true\n"
                                << "\"Value\": \"yes\"\n"
                                << property.arg(0) + ".Data.Value"
                                << "expected true or false";
    // An unknown key beside Count is refused by name, with the path ending at the bad member.
    QTest::newRow("object expected") << "\"Count\": 18,"
                                     << "\"Count\": 18, \"Nope\": 1,"
                                     << "$.Data.Data.PropertyData.Nope"
                                     << "unknown member";
    QTest::newRow("unknown enum name")
        << "eEShaderMaterialBlendMode_Masked"
        << "eEShaderMaterialBlendMode_Shiny" << property.arg(16) + ".Data.Value"
        << "unknown name \"eEShaderMaterialBlendMode_Shiny\"";
    QTest::newRow("char out of range") << "\"Value\": 255"
                                       << "\"Value\": 256" << property.arg(1) + ".Data.Value"
                                       << "expected an integer from 0 to 255, got 256";
    QTest::newRow("int out of range") << "\"Value\": -5"
                                      << "\"Value\": -2147483649" << property.arg(2) + ".Data.Value"
                                      << "expected an integer from -2147483648";
    QTest::newRow("fraction for an integer") << "\"Value\": 255"
                                             << "\"Value\": 2.5" << property.arg(1) + ".Data.Value"
                                             << "expected an integer";
    QTest::newRow("float out of range") << "\"Value\": 0.1\n"
                                        << "\"Value\": 1e39\n"
                                        << property.arg(3) + ".Data.Value"
                                        << "outside the range of a 32-bit float";
    QTest::newRow("missing member") << "\"Value\": 255"
                                    << "\"Valu\": 255" << property.arg(1) + ".Data"
                                    << "missing member \"Value\"";
    QTest::newRow("guid form") << "{33221100-5544-7766-8899-AABBCCDDEEFF}"
                               << "{33221100-5544-7766-8899-AABBCCDDEEF}"
                               << property.arg(12) + ".Data.Guid"
                               << "expected a GUID";
    QTest::newRow("text beyond Latin-1")
        << "\"Value\": \"Blob\""
        << "\"Value\": \"Bl\xE2\x82\xAC\"" << property.arg(14) + ".Name.Value"
        << "outside Latin-1";
    QTest::newRow("fixed width") << "\"DataRevision\": \"GD01\""
                                 << "\"DataRevision\": \"GD1\""
                                 << "$.DataRevision"
                                 << "expected exactly 4 bytes, got 3";
    QTest::newRow("odd hex") << "\"0AFF00\""
                             << "\"0AFF0\"" << property.arg(14) + ".Data[\"<unknown data format>\"]"
                             << "odd count";
    QTest::newRow("unknown class") << "\"bTPropertyContainer<enum eEShaderMaterialBlendMode>\""
                                   << "\"bTPropertyContainer<enum eEUnheard>\"" << property.arg(16)
                                   << "Unknown class and size: eEUnheard";
    // Only format version 1 is read; any other version is refused with a path to that member.
    QTest::newRow("format version") << "\"formatVersion\": 1"
                                    << "\"formatVersion\": 2"
                                    << "$.formatVersion"
                                    << "reads format version 1";
}

void ExchangeTest::badJson()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const std::string json =
        edited(exported(composed(OddValues)), from.toStdString(), to.toStdString());
    // If the edit text was not found exactly once, the test stops with the helper's message
    // instead of importing that message as JSON.
    QVERIFY2(json.rfind("edit text", 0) != 0, json.c_str());
    try {
        imported(json);
        // Reached only when the import did not throw, which is itself the failure.
        QFAIL("the JSON was accepted");
    } catch (const exchange::JsonError &error) {
        // The path must match exactly, while the reason only needs to contain the expected words.
        QCOMPARE(QString::fromStdString(error.path()), path);
        QVERIFY2(QString::fromStdString(error.reason()).contains(reason), error.what());
    }
}

// The tests need no windows, so the test main runs without a GUI application.
QTEST_GUILESS_MAIN(ExchangeTest)
#include "tst_exchange.moc"
