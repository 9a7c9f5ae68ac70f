// SPDX-License-Identifier: GPL-3.0-or-later
// The material classes: every class and version shape reads and writes back byte for
// byte with a matching write size, describes and shows its rows as the engine's field
// tables say, fails cleanly on damaged data, and survives an edit-and-revert through the
// property tree.
#include "ColorSourceClasses.h"
#include "ShaderClasses.h"
#include "TexCoordSourceClasses.h"
#include "XmatComposer.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "vxFileStream.h"
#include "vxPropertyLinker.h"
#include "vxPropertyRowsText.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <ctime>
#include <functional>
#include <memory>

using namespace vxDummyClass;

namespace {

// Built from the size, so embedded zero bytes in the data survive the conversion.
QByteArray fromStd(const std::string &bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

std::string toStd(const QByteArray &bytes)
{
    // Built from the size, so embedded zero bytes survive the conversion.
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QByteArray fields(const char *description)
{
    return fromStd(xmatgen::composeFields(description));
}

QByteArray composedFile(const QByteArray &description)
{
    return fromStd(xmatgen::composeFile(toStd(description)));
}

// Message of the most recent level-7 report; failureOf clears it before each action and
// rememberError fills it.
QString lastError;

// Report handler registered in initTestCase; it keeps only the message, and a later report
// replaces an earlier one.
void rememberError(std::uint32_t, std::uint32_t, const std::string &, const std::string &,
                   const std::string &message)
{
    lastError = QString::fromLatin1(message.data(), qsizetype(message.size()));
}

// The message of the report that aborted `action`, or an empty text when it succeeded.
QString failureOf(const std::function<void()> &action)
{
    // Cleared so a report left from an earlier action cannot be taken for this one.
    lastError.clear();
    try {
        action();
    } catch (const std::exception &exception) {
        // A recorded report wins over the exception's own text; exceptions not derived from
        // std::exception are not caught here.
        return lastError.isEmpty() ? QString::fromLatin1(exception.what()) : lastError;
    }
    return QString();
}

// Reads `object` from `bytes`; returns how many bytes it took.
std::uint32_t readFrom(WrittenClassBase &object, const QByteArray &bytes,
                       std::uint32_t bufferSize = 200000)
{
    // bufferSize goes to openMemory as given; the malformed and cut tests pass 512.
    vxInFileStream stream;
    stream.openMemory("fixture", toStd(bytes), bufferSize);
    object.read(stream);
    // The stream position after reading is the number of bytes the object consumed.
    return stream.tell();
}

QByteArray writtenBytes(WrittenClassBase &object)
{
    vxOutFileStream stream;
    stream.openMemory("output", 200000);
    object.write(stream);
    return fromStd(stream.memoryBytes());
}

QByteArray describedMember(WrittenClassBase &object, const char *memberName)
{
    vxOutFileStream stream;
    stream.openMemory("description", 200000);
    describeMember(object, stream, "", memberName);
    return fromStd(stream.memoryBytes());
}

QByteArray described(WrittenClassBase &object)
{
    vxOutFileStream stream;
    stream.openMemory("description", 200000);
    object.describe(stream, "");
    return fromStd(stream.memoryBytes());
}

// The rows of `object` as the editor builds them.
QByteArray rowsOf(WrittenClassBase &object, bool asMember = false)
{
    // As a member, the object is added as one row named "Member" holding its fields, the form
    // memberRows expects; otherwise its own members become the top-level rows.
    vxPropertyLinker linker;
    if (asMember) {
        vxRowTarget(linker).addObjectProperty(object, "Member", true);
    } else {
        object.assignMemberProperties(&linker);
    }
    return rowsText(linker.topLevelProperties());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sourcePath(const QString &relative)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/") + relative;
}

QStringList sampleFiles(const char *folder)
{
    QStringList files;
    QDir dir(sourcePath(QString::fromLatin1(folder)));
    // Sorted by name, so the data rows come in a stable order.
    for (const QString &name : dir.entryList({"*._xmat"}, QDir::Files, QDir::Name)) {
        files << dir.filePath(name);
    }
    return files;
}

QStringList allSampleFiles()
{
    return sampleFiles("examples") + sampleFiles("tests/material/data");
}

// Shared pieces of the fixtures below.
const char *const Definitions = R"(
define eb1 0 { u16 1 guid "{00112233-4455-6677-8899-AABBCCDDEEFF}" u32 1 u32 2 u32 3 u32 4 }
define eb2 1 { u16 2 guid "{00112233-4455-6677-8899-AABBCCDDEEFF}" u32 1 u32 2 u32 3 u32 4 bool $1 }
define cp665 0 { u32 665 guid "{10000000-0000-0000-0000-000000000001}" }
define cp666 2 { u32 666 u32 $1 u32 $2 guid "{10000000-0000-0000-0000-000000000002}" }
define tp 0 { u32 3 guid "{20000000-0000-0000-0000-000000000003}" }
define cb 0 { u16 1 use eb2 1 }
define tb 0 { u16 1 use eb1 }
define sampler 0 { object eCColorSrcSampler { property ImageFilePath bCImageResourceString { str "x.dds" } classdata { u16 1 use tp u32 0 use cb } } }
define base 0 { u16 1 use eb2 0 u32 1 use sampler }
)";

// Prefixes the shared definitions, which add no bytes themselves, so a description can use them:
// "use eb1" alone gives 38 bytes, a 2-byte version, a 20-byte token and four 4-byte values.
QByteArray classBytes(const char *description)
{
    return fields((QByteArray(Definitions) + description).constData());
}

} // namespace

class MaterialTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void classRoundTrip_data();
    void classRoundTrip();
    void normalizes_data();
    void normalizes();
    void memberDescription_data();
    void memberDescription();
    void memberRows_data();
    void memberRows();
    void fileGoldens_data();
    void fileGoldens();
    void samplesRoundTrip_data();
    void samplesRoundTrip();
    void malformed_data();
    void malformed();
    void samplesCutAtEveryOffset_data();
    void samplesCutAtEveryOffset();
    void editAndRevert_data();
    void editAndRevert();
};

void MaterialTest::initTestCase()
{
    // Descriptions and rows show file times as local time; the goldens are in UTC.
    qputenv("TZ", "UTC");
    tzset();
    vxReportHandler handler;
    // Only reports at level 7, at both ends of the range, reach rememberError.
    handler.kind = AllFields;
    handler.lowestLevel = 7;
    handler.highestLevel = 7;
    handler.allFields = &rememberError;
    vxAddReportHandler(handler);
}

void MaterialTest::classRoundTrip_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("size");

    // A size of 0 skips the size check; it is used for descriptions that include the sampler,
    // whose length is not spelled out here.
    auto row = [](const char *name, const char *className, const char *description, int size) {
        QTest::newRow(name) << className << classBytes(description) << size;
    };
    row("material resource", "eCMaterialResource2", "u16 7", 2);
    row("element base 1", "eCShaderEllementBase", "use eb1", 38);
    row("element base 2", "eCShaderEllementBase", "use eb2 1", 39);
    row("element base 65535", "eCShaderEllementBase",
        "u16 65535 guid \"{00000000-0000-0000-0000-000000000001}\" u32 0 u32 0 u32 0 u32 0 bool 0",
        39);
    // Proxy version 665 holds the version and a token, 4 + 20 = 24 bytes; version 666 adds
    // component and modifier, 32.
    row("color proxy 665", "eCColorSrcProxy", "use cp665", 24);
    row("color proxy 666", "eCColorSrcProxy", "use cp666 1 0", 32);
    row("color proxy component without name", "eCColorSrcProxy", "use cp666 5 7", 32);
    row("color proxy values out of range", "eCColorSrcProxy", "use cp666 4294967295 8", 32);
    row("color proxy 0", "eCColorSrcProxy",
        "u32 0 guid \"{00000000-0000-0000-0000-000000000000}\" valid 9 align 1 2 3", 24);
    row("texture coordinate proxy", "eCTexCoordSrcProxy", "use tp", 24);
    // 44 bytes: a 2-byte version, element base 1 of 38 and a 4-byte element count of 0.
    row("shader base without elements", "eCShaderBase", "u16 1 use eb1 u32 0", 44);
    row("shader base with an element", "eCShaderBase", "use base", 0);
    row("shader default 1", "eCShaderDefault",
        "u16 1 use cp665 use cp665 use cp665 use cp665 use cp665 use cp665 u16 1 use eb1 u32 0",
        2 + 6 * 24 + 44);
    row("shader default 2", "eCShaderDefault",
        "u16 2 use cp665 use cp665 use cp665 use cp665 use cp665 use cp665 use cp666 1 1 "
        "u16 1 use eb1 u32 0",
        2 + 6 * 24 + 32 + 44);
    row("shader default 3", "eCShaderDefault",
        "u16 3 use cp665 use cp665 use cp665 use cp665 use cp665 use cp665 use cp666 1 1 "
        "use cp665 use base",
        0);
    row("shader default 9", "eCShaderDefault",
        "u16 9 use cp666 0 0 use cp666 0 0 use cp666 0 0 use cp666 0 0 use cp666 0 0 "
        "use cp666 0 0 use cp666 0 0 use cp666 0 0 u16 1 use eb2 0 u32 0",
        2 + 8 * 32 + 45);
    row("leafs", "eCShaderLeafs",
        "u16 1 use cp665 use cp665 use cp665 use cp665 use cp665 use cp665 use base", 0);
    row("light streaks", "eCShaderLightStreaks", "u16 1 use cp666 1 0 use base", 0);
    row("particle", "eCShaderParticle", "u16 1 use cp665 u16 1 use eb1 u32 0", 2 + 24 + 44);
    row("sky dome", "eCShaderSkyDome", "u16 1 use cp665 use cp666 2 2 use base", 0);
    // A ramp is three 4-byte header fields, 12 bytes, plus 20 bytes per item of five floats; two
    // items give 12 + 40 = 52.
    row("color scale empty", "eCColorScale", "colorscale version 1 arraysize 0 itemcount 3 { }",
        12);
    row("color scale two items", "eCColorScale",
        "colorscale version 2 { item 0 1 0 0 1 item 1 0 1 0.5 0.25 }", 52);
    row("color source base", "eCColorSrcBase", "use cb", 41);
    row("color source base over element base 1", "eCColorSrcBase", "u16 1 use eb1", 40);
    for (const char *name :
         {"eCColorSrcCamDistance", "eCColorSrcCamObstacle", "eCColorSrcConstant",
          "eCColorSrcConstantSwitch", "eCColorSrcCubeSampler", "eCColorSrcFresnel",
          "eCColorSrcSkydomeSampler", "eCColorSrcVertexColor"}) {
        // The eight field-less colour sources are a 2-byte version over a colour source base of 41
        // bytes, 43 in all.
        QTest::newRow(name) << name << classBytes("u16 1 use cb") << 43;
    }
    row("blend", "eCColorSrcBlend", "u16 1 use cp666 1 0 use cp665 use cp666 2 3 use cb",
        2 + 32 + 24 + 32 + 41);
    row("combiner", "eCColorSrcCombiner", "u16 1 use cp665 use cp665 use cb", 2 + 48 + 41);
    row("mask", "eCColorSrcMask", "u16 1 use cp666 4 4 use cb", 2 + 32 + 41);
    row("constant animation", "eCColorSrcConstantAnimation",
        "u16 1 colorscale { item 0 1 1 1 1 } use cb", 2 + 32 + 41);
    row("constant animation empty ramp", "eCColorSrcConstantAnimation",
        "u16 1 colorscale arraysize 0 itemcount 0 { } use cb", 2 + 12 + 41);
    // The sampler adds a 4-byte value after its proxy, so 6 bytes of its own with the version.
    row("sampler", "eCColorSrcSampler", "u16 1 use tp u32 4294967295 use cb", 6 + 24 + 41);
    row("texture coordinate base", "eCTexCoordSrcBase", "use tb", 40);
    row("bump offset", "eCTexCoordSrcBumpOffset", "u16 1 use cp666 1 1 use tp use tb",
        2 + 32 + 24 + 40);
    row("texture coordinate color", "eCTexCoordSrcColor", "u16 1 use cp665 use cp666 0 0 use tb",
        2 + 24 + 32 + 40);
    for (const char *name :
         {"eCTexCoordSrcRotator", "eCTexCoordSrcScale", "eCTexCoordSrcScroller"}) {
        QTest::newRow(name) << name << classBytes("u16 1 use tp use tb") << 2 + 24 + 40;
    }
    // The oscillator has no version field of its own, only its proxy and base.
    row("oscillator", "eCTexCoordSrcOscillator", "use tp use tb", 24 + 40);
    row("reflect over element base 1", "eCTexCoordSrcReflect", "use tb", 40);
    row("reflect over element base 2", "eCTexCoordSrcReflect", "u16 1 use eb2 0", 41);
}

// Reads exactly the bytes of the class, writes them back unchanged, and the write
// size, the copy and a second read agree.
void MaterialTest::classRoundTrip()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, bytes);
    QFETCH(int, size);
    if (size != 0) {
        QCOMPARE(bytes.size(), size);
    }
    // Built by name alone with NoSize; the stored class name must round-trip unchanged.
    std::unique_ptr<WrittenClassBase> object(createClass(className.toStdString(), NoSize));
    QCOMPARE(QString::fromStdString(object->className), className);
    QVERIFY(!object->singleLine);
    // A trailing byte shows that the class stops at its own end.
    std::uint32_t consumed = 0;
    // One extra byte, 0x5A, follows the class; consumed must still equal the class's own length,
    // so reading stops at its end.
    QCOMPARE(failureOf([&] { consumed = readFrom(*object, bytes + '\x5A'); }), QString());
    QCOMPARE(consumed, std::uint32_t(bytes.size()));
    QCOMPARE(writtenBytes(*object), bytes);
    // The size the class reports before writing must equal what write actually produced.
    QCOMPARE(object->getWriteSize(), std::uint32_t(bytes.size()));
    std::unique_ptr<WrittenClassBase> copy(object->clone());
    QCOMPARE(QString::fromStdString(copy->className), className);
    QCOMPARE(writtenBytes(*copy), bytes);
    // The clone must describe and show its rows exactly like the object it came from.
    QCOMPARE(described(*copy), described(*object));
    QCOMPARE(rowsOf(*copy), rowsOf(*object));
    // For every class here, assigning itself as a single property named "x" with an empty target
    // is refused.
    QVERIFY(!object->assignAsProperty({}, "x"));
}

void MaterialTest::normalizes_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    auto row = [](const char *name, const char *className, const char *in, const char *out) {
        QTest::newRow(name) << className << classBytes(in) << classBytes(out);
    };
    // Any non-zero Unknown byte is written back as 1, e.g. 2 and 255 become 1.
    row("element base Unknown byte 2", "eCShaderEllementBase", "use eb2 2", "use eb2 1");
    row("nested Unknown byte 255", "eCTexCoordSrcReflect", "u16 1 use eb2 255", "u16 1 use eb2 1");
    // The ramp's ArraySize is written as the byte length of the items held.
    row("ramp ArraySize larger than its items", "eCColorScale",
        "colorscale arraysize 100 { item 1 2 3 4 5 }", "colorscale { item 1 2 3 4 5 }");
    // Two items take 40 bytes, so an ArraySize of 7 is written as 40; one item writes 20 in place
    // of 100.
    row("ramp ArraySize smaller than its items", "eCColorScale",
        "colorscale arraysize 7 { item 1 2 3 4 5 item 6 7 8 9 10 }",
        "colorscale { item 1 2 3 4 5 item 6 7 8 9 10 }");
    // With no items ArraySize becomes 0 while ItemCount keeps what was read.
    row("ramp ArraySize without items", "eCColorScale",
        "colorscale version 4 arraysize 20 itemcount 0 { }",
        "colorscale version 4 arraysize 0 itemcount 0 { }");
}

// Where a class normalizes, exactly those bytes change, and the write size still
// matches what is written.
void MaterialTest::normalizes()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    std::unique_ptr<WrittenClassBase> object(createClass(className.toStdString(), NoSize));
    std::uint32_t consumed = 0;
    QCOMPARE(failureOf([&] { consumed = readFrom(*object, bytes); }), QString());
    // Reading still takes every byte even when the values are later rewritten.
    QCOMPARE(consumed, std::uint32_t(bytes.size()));
    const QByteArray written = writtenBytes(*object);
    QCOMPARE(written, expected);
    QCOMPARE(object->getWriteSize(), std::uint32_t(written.size()));
    // Reading the normalized bytes again and writing them changes nothing: normalizing is done
    // once.
    std::unique_ptr<WrittenClassBase> again(createClass(className.toStdString(), NoSize));
    QCOMPARE(readFrom(*again, written), std::uint32_t(written.size()));
    QCOMPARE(writtenBytes(*again), written);
}

void MaterialTest::memberDescription_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("memberName");
    QTest::addColumn<QByteArray>("text");

    // Each token's text: its guid, its valid flag and its three alignment bytes.
    const QByteArray guid = "{00112233-4455-6677-8899-AABBCCDDEEFF}, true, 0, 0, 0";
    // The EditorLayout block of an element base whose own lines are `depth` tabs deep.
    auto layout = [](int depth) {
        // Description lines are indented with tabs and end in CRLF; the layout block nests one tab
        // deeper than its owner's lines.
        const QByteArray outer(depth, '\t');
        const QByteArray inner(depth + 1, '\t');
        return outer + "bCRect EditorLayout {\r\n" + inner + "GEU32 Unknown1 // 1\r\n" + inner +
               "GEU32 Unknown2 // 2\r\n" + inner + "GEU32 Unknown3 // 3\r\n" + inner +
               "GEU32 Unknown4 // 4\r\n" + outer + "}\r\n";
    };
    QTest::newRow("element base 1")
        << "eCShaderEllementBase" << classBytes("use eb1") << "Inherited"
        << "eCShaderEllementBase Inherited {\r\n\tGEU16 Version // 1\r\n\tbCGuid Token // " + guid +
               "\r\n" + layout(1) + "}\r\n";
    QTest::newRow("element base 2")
        << "eCShaderEllementBase" << classBytes("use eb2 2") << "Inherited"
        << "eCShaderEllementBase Inherited {\r\n\tGEU16 Version // 2\r\n\tbCGuid Token // " + guid +
               "\r\n" + layout(1) + "\tGEBool Unknown // true\r\n}\r\n";
    QTest::newRow("color proxy 666")
        << "eCColorSrcProxy" << classBytes("use cp666 1 0") << "ColorSrcDiffuse"
        << QByteArray(
               "eCColorSrcProxy ColorSrcDiffuse {\r\n\tGEU32 Version // 666\r\n"
               "\teEShaderColorSrcComponent ColorComponent // 1 = "
               "eEShaderColorSrcComponent_RGB\r\n"
               "\teEShaderColorModifier ColorModifier // 0 = eEShaderColorModifier_Default\r\n"
               "\tbCGuid Token // {10000000-0000-0000-0000-000000000002}, true, 0, 0, 0\r\n"
               "}\r\n");
    QTest::newRow("color proxy 665")
        << "eCColorSrcProxy" << classBytes("use cp665") << "ColorSrcDiffuse"
        << QByteArray("eCColorSrcProxy ColorSrcDiffuse {\r\n\tGEU32 Version // 665\r\n"
                      "\tbCGuid Token // {10000000-0000-0000-0000-000000000001}, true, 0, 0, 0\r\n"
                      "}\r\n");
    // A modifier of 4294967295 is described as -1 here, while the rows below show it as
    // 4294967295.
    QTest::newRow("color proxy unnamed and out of range")
        << "eCColorSrcProxy" << classBytes("use cp666 5 4294967295") << "P"
        << QByteArray(
               "eCColorSrcProxy P {\r\n\tGEU32 Version // 666\r\n"
               "\teEShaderColorSrcComponent ColorComponent // 5 = <unknown representation>\r\n"
               "\teEShaderColorModifier ColorModifier // -1 = <unknown representation>\r\n"
               "\tbCGuid Token // {10000000-0000-0000-0000-000000000002}, true, 0, 0, 0\r\n"
               "}\r\n");
    QTest::newRow("texture coordinate proxy")
        << "eCTexCoordSrcProxy" << classBytes("use tp") << "TexCoord"
        << QByteArray("eCTexCoordSrcProxy TexCoord {\r\n\tGEU32 VertexTexCoord // 3\r\n"
                      "\tbCGuid Token // {20000000-0000-0000-0000-000000000003}, true, 0, 0, 0\r\n"
                      "}\r\n");
    QTest::newRow("shader base without elements")
        << "eCShaderBase" << classBytes("u16 1 use eb1 u32 0") << "Inherited"
        << "eCShaderBase Inherited {\r\n\tGEU16 Version // 1\r\n"
           "\teCShaderEllementBase Inherited {\r\n\t\tGEU16 Version // 1\r\n\t\tbCGuid Token // " +
               guid + "\r\n" + layout(2) +
               "\t}\r\n\tGEU32 ShaderElementCount // 0\r\n"
               "\tbCAccessorPropertyObject <ShaderElements> {\r\n\t}\r\n}\r\n";
    QTest::newRow("empty ramp") << "eCColorScale"
                                << classBytes("colorscale version 3 arraysize 0 itemcount 3 { }")
                                << "ColorScale"
                                << QByteArray(
                                       "eCColorScale ColorScale {\r\n\tGEFl Version // 3\r\n"
                                       "\tGEU32 ArraySize // 0\r\n\tGEU32 ItemCount // 3\r\n}\r\n");
    // ArraySize 40 is two items of 20 bytes; 3e38 is printed as 3e+38.
    QTest::newRow("ramp with two items")
        << "eCColorScale"
        << classBytes("colorscale version 1 { item 0 1 0.5 0.25 1 item 1 0.1 0 -2 3e38 }")
        << "ColorScale"
        << QByteArray("eCColorScale ColorScale {\r\n\tGEFl Version // 1\r\n"
                      "\tGEU32 ArraySize // 40\r\n\tGEU32 ItemCount // 2\r\n"
                      "\t<unknown type> Items[2] {\r\n"
                      "\t\t<unknown type> Items[0] {\r\n\t\t\tGEFloat Time // 0\r\n"
                      "\t\t\tGEFloat Red // 1\r\n\t\t\tGEFloat Green // 0.5\r\n"
                      "\t\t\tGEFloat Blue // 0.25\r\n\t\t\tGEFloat Varor // 1\r\n\t\t}\r\n"
                      "\t\t<unknown type> Items[1] {\r\n\t\t\tGEFloat Time // 1\r\n"
                      "\t\t\tGEFloat Red // 0.1\r\n\t\t\tGEFloat Green // 0\r\n"
                      "\t\t\tGEFloat Blue // -2\r\n\t\t\tGEFloat Varor // 3e+38\r\n\t\t}\r\n"
                      "\t}\r\n}\r\n");
    QTest::newRow("oscillator")
        << "eCTexCoordSrcOscillator" << classBytes("use tp use tb") << "ClassData"
        << "eCTexCoordSrcOscillator ClassData {\r\n"
           "\teCTexCoordSrcProxy TexCoord {\r\n\t\tGEU32 VertexTexCoord // 3\r\n"
           "\t\tbCGuid Token // {20000000-0000-0000-0000-000000000003}, true, 0, 0, 0\r\n\t}\r\n"
           "\teCTexCoordSrcBase Inherited {\r\n\t\tGEU16 Version // 1\r\n"
           "\t\teCShaderEllementBase Inherited {\r\n\t\t\tGEU16 Version // 1\r\n"
           "\t\t\tbCGuid Token // " +
               guid + "\r\n" + layout(3) + "\t\t}\r\n\t}\r\n}\r\n";
    // A colour source version other than 1, here 4, still reads and is described as stored.
    QTest::newRow("field-less color source")
        << "eCColorSrcFresnel" << classBytes("u16 4 u16 1 use eb1") << "ClassData"
        << "eCColorSrcFresnel ClassData {\r\n\tGEU16 Version // 4\r\n"
           "\teCColorSrcBase Inherited {\r\n\t\tGEU16 Version // 1\r\n"
           "\t\teCShaderEllementBase Inherited {\r\n\t\t\tGEU16 Version // 1\r\n"
           "\t\t\tbCGuid Token // " +
               guid + "\r\n" + layout(3) + "\t\t}\r\n\t}\r\n}\r\n";
    QTest::newRow("sampler")
        << "eCColorSrcSampler" << classBytes("u16 1 use tp u32 4294967295 u16 1 use eb1") << "S"
        << "eCColorSrcSampler S {\r\n\tGEU16 Version // 1\r\n"
           "\teCTexCoordSrcProxy TexCoord {\r\n\t\tGEU32 VertexTexCoord // 3\r\n"
           "\t\tbCGuid Token // {20000000-0000-0000-0000-000000000003}, true, 0, 0, 0\r\n\t}\r\n"
           "\tGEU32 Unknown // -1\r\n"
           "\teCColorSrcBase Inherited {\r\n\t\tGEU16 Version // 1\r\n"
           "\t\teCShaderEllementBase Inherited {\r\n\t\t\tGEU16 Version // 1\r\n"
           "\t\t\tbCGuid Token // " +
               guid + "\r\n" + layout(3) + "\t\t}\r\n\t}\r\n}\r\n";
}

void MaterialTest::memberDescription()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, memberName);
    QFETCH(QByteArray, text);
    std::unique_ptr<WrittenClassBase> object(createClass(className.toStdString(), NoSize));
    QCOMPARE(failureOf([&] { readFrom(*object, bytes); }), QString());
    QCOMPARE(describedMember(*object, memberName.toLatin1().constData()), text);
}

void MaterialTest::memberRows_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("rows");

    // Rows of a proxy's token; the 666 rows below reuse it with the guid's last digits switched to
    // 00002.
    const QByteArray token = "    Guid = {10000000-0000-0000-0000-000000000001}\n"
                             "    Valid = True\n"
                             "    Alignment[3]\n"
                             "      Alignment[0] = 0\n"
                             "      Alignment[1] = 0\n"
                             "      Alignment[2] = 0\n";
    QTest::newRow("color proxy 665") << "eCColorSrcProxy" << classBytes("use cp665")
                                     << "Member\n  Version = 665 (read-only)\n  Token\n" + token;
    // An unnamed component row shows its bare number, 5, while a named modifier shows its name.
    QTest::newRow("color proxy 666 with an unnamed component")
        << "eCColorSrcProxy" << classBytes("use cp666 5 2")
        << "Member\n  Version = 666 (read-only)\n  ColorComponent = 5\n"
           "  ColorModifier = eEShaderColorModifier_Invert\n  Token\n" +
               QByteArray(token).replace("00001}", "00002}");
    QTest::newRow("color proxy component out of range is a number")
        << "eCColorSrcProxy" << classBytes("use cp666 6 4294967295")
        << "Member\n  Version = 666 (read-only)\n  ColorComponent = 6\n"
           "  ColorModifier = 4294967295\n  Token\n" +
               QByteArray(token).replace("00001}", "00002}");
    QTest::newRow("element base 1")
        << "eCShaderEllementBase"
        << classBytes("u16 1 guid \"{00000000-0000-0000-0000-000000000000}\" valid 2 u32 1 u32 2 "
                      "u32 3 u32 4294967295")
        << QByteArray("Member\n  Version = 1 (read-only)\n  Token\n"
                      "    Guid = {00000000-0000-0000-0000-000000000000}\n    Valid = True\n"
                      "    Alignment[3]\n      Alignment[0] = 0\n      Alignment[1] = 0\n"
                      "      Alignment[2] = 0\n  EditorLayout\n    Unknown1 = 1\n"
                      "    Unknown2 = 2\n    Unknown3 = 3\n    Unknown4 = 4294967295\n");
    QTest::newRow("element base 2")
        << "eCShaderEllementBase"
        << classBytes("u16 2 guid \"{00000000-0000-0000-0000-000000000000}\" u32 1 u32 2 u32 3 u32 "
                      "4 bool 0")
        << QByteArray("Member\n  Version = 2 (read-only)\n  Token\n"
                      "    Guid = {00000000-0000-0000-0000-000000000000}\n    Valid = True\n"
                      "    Alignment[3]\n      Alignment[0] = 0\n      Alignment[1] = 0\n"
                      "      Alignment[2] = 0\n  EditorLayout\n    Unknown1 = 1\n"
                      "    Unknown2 = 2\n    Unknown3 = 3\n    Unknown4 = 4\n  Unknown = False\n");
    // 32-bit rows show the stored value over the whole width of their field.
    QTest::newRow("rect at the ends of the unsigned range")
        << "bCRect" << classBytes("u32 0 u32 2147483647 u32 2147483648 u32 4294967295")
        << QByteArray("Member\n  Unknown1 = 0\n  Unknown2 = 2147483647\n"
                      "  Unknown3 = 2147483648\n  Unknown4 = 4294967295\n");
    // Float rows print eight decimals, and values beyond the 32-bit integer range print in full.
    QTest::newRow("float beyond the 32-bit integers")
        << "float" << classBytes("f32 10000000000")
        << QByteArray("Member\n  Value = 10000000000.00000000\n");
    QTest::newRow("negative float beyond the 32-bit integers")
        << "float" << classBytes("f32 -3000000000")
        << QByteArray("Member\n  Value = -3000000000.00000000\n");
    // The item group follows the items held, none here, and not the ItemCount of 3.
    QTest::newRow("empty ramp keeps its item group")
        << "eCColorScale" << classBytes("colorscale version 3 arraysize 0 itemcount 3 { }")
        << QByteArray("Member\n  Version = 3 (read-only)\n  ArraySize = 0 (read-only)\n"
                      "  ItemCount = 3 (read-only)\n  Items[0]\n");
    QTest::newRow("ramp items")
        << "eCColorScale" << classBytes("colorscale version 1 { item 0 0.1 0.5 1 -1 }")
        << QByteArray("Member\n  Version = 1 (read-only)\n  ArraySize = 20 (read-only)\n"
                      "  ItemCount = 1 (read-only)\n  Items[1]\n    Items[0]\n"
                      "      Time = 0.00000000\n      Red = 0.10000000\n      Green = 0.50000000\n"
                      "      Blue = 1.00000000\n      Varor = -1.00000000\n");
    QTest::newRow("texture coordinate proxy and sampler Unknown are editable")
        << "eCColorSrcSampler" << classBytes("u16 1 use tp u32 7 u16 1 use eb1")
        << QByteArray("Member\n  Version = 1 (read-only)\n  TexCoord\n    VertexTexCoord = 3\n"
                      "    Token\n      Guid = {20000000-0000-0000-0000-000000000003}\n"
                      "      Valid = True\n      Alignment[3]\n        Alignment[0] = 0\n"
                      "        Alignment[1] = 0\n        Alignment[2] = 0\n  Unknown = 7\n"
                      "  Inherited\n    Version = 1 (read-only)\n    Inherited\n"
                      "      Version = 1 (read-only)\n      Token\n"
                      "        Guid = {00112233-4455-6677-8899-AABBCCDDEEFF}\n"
                      "        Valid = True\n        Alignment[3]\n          Alignment[0] = 0\n"
                      "          Alignment[1] = 0\n          Alignment[2] = 0\n"
                      "      EditorLayout\n        Unknown1 = 1\n        Unknown2 = 2\n"
                      "        Unknown3 = 3\n        Unknown4 = 4\n");
    QTest::newRow("reflect has only its Inherited group")
        << "eCTexCoordSrcReflect" << classBytes("u16 1 use eb1")
        << QByteArray("Member\n  Inherited\n    Version = 1 (read-only)\n    Inherited\n"
                      "      Version = 1 (read-only)\n      Token\n"
                      "        Guid = {00112233-4455-6677-8899-AABBCCDDEEFF}\n"
                      "        Valid = True\n        Alignment[3]\n          Alignment[0] = 0\n"
                      "          Alignment[1] = 0\n          Alignment[2] = 0\n"
                      "      EditorLayout\n        Unknown1 = 1\n        Unknown2 = 2\n"
                      "        Unknown3 = 3\n        Unknown4 = 4\n");
}

// The rows of one class as a member named "Member", in the text form of the
// command-line companion.
void MaterialTest::memberRows()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, rows);
    std::unique_ptr<WrittenClassBase> object(createClass(className.toStdString(), NoSize));
    QCOMPARE(failureOf([&] { readFrom(*object, bytes); }), QString());
    // Compared as one byte array, so indentation and order must match exactly.
    QCOMPARE(rowsOf(*object, true), rows);
}

void MaterialTest::fileGoldens_data()
{
    QTest::addColumn<QString>("sample");
    for (const char *name :
         {"every-color-source", "every-texcoord-source", "every-value-type", "smallest-shapes"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// Whole descriptions and row trees, kept as reviewed golden files.
void MaterialTest::fileGoldens()
{
    QFETCH(QString, sample);
    // The sample, its description and its rows are read from the source tree, and must be present
    // and non-empty.
    const QByteArray bytes = fileBytes(sourcePath("tests/material/data/" + sample + "._xmat"));
    QVERIFY(!bytes.isEmpty());
    xmatFile file;
    QCOMPARE(failureOf([&] { readFrom(file, bytes); }), QString());
    const QByteArray description =
        fileBytes(sourcePath("tests/material/golden/" + sample + ".describe.txt"));
    const QByteArray rows = fileBytes(sourcePath("tests/material/golden/" + sample + ".rows.txt"));
    QVERIFY(!description.isEmpty() && !rows.isEmpty());
    // Goldens are compared byte for byte, CRLF line endings and local times included.
    QCOMPARE(described(file), description);
    QCOMPARE(rowsOf(file), rows);
}

void MaterialTest::samplesRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &path : allSampleFiles()) {
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
}

void MaterialTest::samplesRoundTrip()
{
    QFETCH(QString, path);
    const QByteArray bytes = fileBytes(path);
    xmatFile file;
    QCOMPARE(failureOf([&] { readFrom(file, bytes); }), QString());
    const QByteArray written = writtenBytes(file);
    // Size is compared first so a mismatch shows both numbers; the full content is then checked by
    // QVERIFY.
    QCOMPARE(written.size(), bytes.size());
    QVERIFY(written == bytes);
    QCOMPARE(file.getWriteSize(), std::uint32_t(bytes.size()));
    // A clone of the whole file writes the same bytes and the same description.
    std::unique_ptr<WrittenClassBase> copy(file.clone());
    QVERIFY(writtenBytes(*copy) == bytes);
    QCOMPARE(described(*copy), described(file));
}

void MaterialTest::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // Every malformed file shares the definitions and this header before its own data.
    const QByteArray header = "header eCMaterialResource2 { classdata { u16 1 } }\n";
    auto file = [&](const char *data) {
        return composedFile(QByteArray(Definitions) + header + data);
    };
    QTest::newRow("unknown data class") << file("data eCShaderNope { classdata { u16 1 } }")
                                        << "Unknown class and size: eCShaderNope";
    QTest::newRow("misspelt element base")
        << file("data eCShaderElementBase { classdata { use eb2 0 } }")
        << "Unknown class and size: eCShaderElementBase";
    QTest::newRow("unknown element class")
        << file("data eCShaderParticle { classdata { u16 1 use cp665 u16 1 use eb1 "
                "elements { object eCColorSrcRainbow { classdata { u16 1 use cb } } } } }")
        << "Unknown class and size: eCColorSrcRainbow";
    QTest::newRow("class name with '>' but no '<'")
        << file("data eCShaderDefault> { classdata { } }")
        << "Malformed template class name: eCShaderDefault>";
    // A count far past the data must end in the stream's end-of-file report and no other outcome.
    QTest::newRow("absurd element count")
        << file("data eCShaderParticle { classdata { u16 1 use cp665 u16 1 use eb1 "
                "elements count 4294967295 { use sampler } } }")
        << "Read over end of file.";
    // A count of 2 with only one element given also runs off the end.
    QTest::newRow("element count one too many")
        << file("data eCShaderParticle { classdata { u16 1 use cp665 u16 1 use eb1 "
                "elements count 2 { use sampler } } }")
        << "Read over end of file.";
    QTest::newRow("absurd ramp item count")
        << file("data eCColorSrcConstantAnimation { classdata { u16 1 "
                "colorscale itemcount 4294967295 { item 1 1 1 1 1 } use cb } }")
        << "Read over end of file.";
    QTest::newRow("absurd property count in an element")
        << file("data eCShaderParticle { classdata { u16 1 use cp665 u16 1 use eb1 "
                "elements { object eCColorSrcVertexColor { count 4294967295 classdata { u16 1 "
                "use cb } } } } }")
        << "Read over end of file.";
    QTest::newRow("proxy version 666 cut before its values")
        << file("data eCColorSrcProxy { classdata { u32 666 } }") << "Read over end of file.";
}

void MaterialTest::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    xmatFile file;
    // Read with a 512-byte buffer; the recorded report must equal the expected message exactly.
    QCOMPARE(failureOf([&] { readFrom(file, bytes, 512); }), message);
}

void MaterialTest::samplesCutAtEveryOffset_data()
{
    samplesRoundTrip_data();
}

// Every sample cut anywhere fails with the stream's end-of-file report, never a crash,
// a hang or another message.
void MaterialTest::samplesCutAtEveryOffset()
{
    QFETCH(QString, path);
    const QByteArray bytes = fileBytes(path);
    // Every prefix from 0 bytes up to one short of the file is read, so an n-byte sample takes n
    // reads.
    for (int length = 0; length < bytes.size(); ++length) {
        xmatFile file;
        const QString failure = failureOf([&] { readFrom(file, bytes.left(length), 512); });
        // QFAIL only on a mismatch keeps thousands of passing offsets out of the log.
        if (failure != QLatin1String("Read over end of file.")) {
            QFAIL(qPrintable(QStringLiteral("cut at %1: '%2'").arg(length).arg(failure)));
        }
    }
}

namespace {

bool editable(QtProperty *property, const QList<QtProperty *> &ancestors)
{
    // A row counts as editable only when it and each of its ancestors is enabled.
    if (!property->isEnabled()) {
        return false;
    }
    for (QtProperty *ancestor : ancestors) {
        if (!ancestor->isEnabled()) {
            return false;
        }
    }
    return true;
}

// Calls `visit` for every editable value row, in pre-order.
void forEachEditableRow(const QList<QtProperty *> &rows, QList<QtProperty *> &ancestors,
                        const std::function<void(QtProperty *)> &visit)
{
    // Disabled rows are not visited, but their sub-rows are still walked and refused through the
    // ancestors check.
    for (QtProperty *row : rows) {
        if (editable(row, ancestors)) {
            visit(row);
        }
        // ancestors acts as a stack: pushed before going down and popped after, so on return it
        // holds what the caller passed.
        ancestors.append(row);
        forEachEditableRow(row->subProperties(), ancestors, visit);
        ancestors.removeLast();
    }
}

} // namespace

void MaterialTest::editAndRevert_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &path : sampleFiles("examples")) {
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
}

// Every editable value changed through its row (which writes it back into the model),
// saved, changed back, saved again: the original bytes.
void MaterialTest::editAndRevert()
{
    QFETCH(QString, path);
    const QByteArray original = fileBytes(path);
    xmatFile file;
    QCOMPARE(failureOf([&] { readFrom(file, original); }), QString());
    // Saved once before the edits, as a user may: nothing of that save may linger.
    QVERIFY(writtenBytes(file) == original);

    vxPropertyLinker linker;
    file.assignMemberProperties(&linker);
    QtTreePropertyBrowser browser;
    linker.attachToBrowser(&browser);
    int modifications = 0;
    // Counts the linker's modified signals, one expected for each value set below.
    connect(&linker, &vxPropertyLinker::modified, this, [&] { ++modifications; });

    // A row and its value before the edit, so the edit can be undone.
    struct Edit
    {
        QtProperty *row;
        QVariant before;
    };
    QList<Edit> edits;
    QList<QtProperty *> ancestors;
    forEachEditableRow(linker.topLevelProperties(), ancestors, [&](QtProperty *row) {
        QtAbstractPropertyManager *manager = row->propertyManager();
        if (auto *ints = qobject_cast<QtIntPropertyManager *>(manager)) {
            const int value = ints->value(row);
            edits.append({row, value});
            // Goes up by one unless at the maximum, then down, so the value stays in range; e.g.
            // 10 with maximum 10 becomes 9.
            ints->setValue(row, value < ints->maximum(row) ? value + 1 : value - 1);
        } else if (auto *bools = qobject_cast<QtBoolPropertyManager *>(manager)) {
            edits.append({row, bools->value(row)});
            bools->setValue(row, !bools->value(row));
        } else if (auto *doubles = qobject_cast<QtDoublePropertyManager *>(manager)) {
            edits.append({row, doubles->value(row)});
            doubles->setValue(row, doubles->value(row) + 1.0);
        } else if (auto *enums = qobject_cast<QtEnumPropertyManager *>(manager)) {
            const int value = enums->value(row);
            edits.append({row, value});
            // Moves to the next entry and wraps at the end; with six names, entry 5 becomes 0.
            enums->setValue(row, (value + 1) % int(enums->enumNames(row).size()));
        } else if (auto *strings = qobject_cast<QtStringPropertyManager *>(manager)) {
            const QString value = strings->value(row);
            edits.append({row, value});
            // A guid keeps its form: the character after '{' flips between 'F' and 'E'. Other
            // texts get an "x" appended, which changes their length.
            if (manager->metaObject()->className() == QByteArray("QtGuidPropertyManager")) {
                QString changed = value;
                changed[1] = changed[1] == QLatin1Char('F') ? QLatin1Char('E') : QLatin1Char('F');
                strings->setValue(row, changed);
            } else {
                strings->setValue(row, value + QStringLiteral("x"));
            }
        }
    });
    // More than 20 edited rows shows the walk reached a wide spread of value types.
    QVERIFY(edits.size() > 20);
    // Each set value must have raised exactly one modified signal.
    QCOMPARE(modifications, int(edits.size()));
    const QByteArray edited = writtenBytes(file);
    QVERIFY(edited != original);
    // Longer texts moved every size and offset after them: the edited file states them
    // right, so reading and writing it again changes nothing.
    xmatFile reread;
    QCOMPARE(failureOf([&] { readFrom(reread, edited); }), QString());
    QVERIFY(writtenBytes(reread) == edited);

    // The old values are restored through the same rows in the same order as they were edited.
    for (const Edit &edit : edits) {
        QtAbstractPropertyManager *manager = edit.row->propertyManager();
        if (auto *ints = qobject_cast<QtIntPropertyManager *>(manager)) {
            ints->setValue(edit.row, edit.before.toInt());
        } else if (auto *bools = qobject_cast<QtBoolPropertyManager *>(manager)) {
            bools->setValue(edit.row, edit.before.toBool());
        } else if (auto *doubles = qobject_cast<QtDoublePropertyManager *>(manager)) {
            doubles->setValue(edit.row, edit.before.toDouble());
        } else if (auto *enums = qobject_cast<QtEnumPropertyManager *>(manager)) {
            enums->setValue(edit.row, edit.before.toInt());
        } else if (auto *strings = qobject_cast<QtStringPropertyManager *>(manager)) {
            strings->setValue(edit.row, edit.before.toString());
        }
    }
    // Restoring raised one more modified signal per edit.
    QCOMPARE(modifications, 2 * int(edits.size()));
    const QByteArray reverted = writtenBytes(file);
    // Size first, then content: every length and offset changed by the longer texts must be back
    // to the original.
    QCOMPARE(reverted.size(), original.size());
    QVERIFY(reverted == original);
    // Detached from the browser before the locals are destroyed; browser, declared after linker,
    // goes first.
    linker.detachFromBrowser();
}

QTEST_MAIN(MaterialTest)
#include "tst_material.moc"
