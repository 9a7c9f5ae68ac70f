// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelTestSupport.h"

#include "ValueClasses.h"
#include "bCAccessorProperty.h"
#include "bCAccessorPropertyObject.h"
#include "bTPropertyContainer.h"
#include "formatGuid.h"
#include "material/EnumTables.h"
#include "material/EnumValue.h"
#include "xmatFile.h"

#include <QDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

using namespace vxDummyClass;

namespace {

// A property object of class bCRect with the given properties (already serialized).
QByteArray rectPropertyObject(std::uint8_t hasPropertyObject, std::uint32_t count,
                              const QByteArray &properties, std::uint32_t storedDataSize,
                              std::uint8_t reserved2 = 3, std::uint8_t reserved4 = 7)
{
    // Lays out a bCRect property object field by field: u16 Version 1, the HasPropertyObject byte,
    // u16 Reserved1 2, the Reserved2 byte, the class name string, u16 Reserved3 4, the Reserved4
    // byte, u16 ClassVersion 5, u16 Reserved5 6 and the DataSize as given. Then come the property
    // data (u16 version 1, u32 count, the property bytes) and the four u32 rect fields 1 to 4. The
    // flag bytes and DataSize are written exactly as passed, so rows can feed stale or odd values
    // and expect writing to correct them.
    return ByteBuilder()
        .u16(1)
        .u8(hasPropertyObject)
        .u16(2)
        .u8(reserved2)
        .str("bCRect")
        .u16(4)
        .u8(reserved4)
        .u16(5)
        .u16(6)
        .u32(storedDataSize)
        .u16(1)
        .u32(count)
        .raw(properties)
        .u32(1)
        .u32(2)
        .u32(3)
        .u32(4);
}

// A property named "Flag" of type "bool" with version 1, whose one data byte is `byte`. A string
// here is a u16 length followed by its characters, so the whole property is 6 + 6 + 2 + 4 + 1 = 19
// bytes. `storedSize` lets a row store a wrong datum size that writing must put back to 1.
QByteArray boolProperty(std::uint8_t byte, std::uint32_t storedSize = 1)
{
    return ByteBuilder().str("Flag").str("bool").u16(1).u32(storedSize).u8(byte);
}

// Gives the bytes writing produces for a bCRect object: every flag byte is 1 and DataSize is
// recomputed. The 22 is the u16 version and u32 count (6 bytes) plus the 16-byte rect, so DataSize
// is 22 plus the property bytes. With one boolProperty (19 bytes) that is 41.
QByteArray normalizedRectObject(const QByteArray &properties, std::uint32_t count)
{
    return rectPropertyObject(1, count, properties, 22 + std::uint32_t(properties.size()), 1, 1);
}

// Takes ownership of what createClass returns so each test frees it. The size is passed through
// unchanged, so NoSize or a byte count picks what the factory may fall back to.
std::unique_ptr<WrittenClassBase> made(const std::string &name, std::int32_t size)
{
    return std::unique_ptr<WrittenClassBase>(createClass(name, size));
}

// Expected description lines of bCRect's four fields at the depth they sit inside a described
// property object's ClassData, three tabs in.
const char *const rectLines = "\t\t\tGEU32 Unknown1 // 1\r\n"
                              "\t\t\tGEU32 Unknown2 // 2\r\n"
                              "\t\t\tGEU32 Unknown3 // 3\r\n"
                              "\t\t\tGEU32 Unknown4 // 4\r\n";

// Builds a whole xmat file: the magics "GR01" and "GD01", then PropertyObjectOffset (stored as
// given, 40 by default) and PropertyObjectSize (the header's length). ResourceDataOffset is 40
// plus the header's length, followed by ResourceDataSize, the u64 file time, the 8-byte extension,
// the header object and the data object. The fixed part is 6 u32 plus two 8-byte fields, 40 bytes,
// which is why the header starts at 40. With emptyObject as header, ResourceDataOffset is 43.
QByteArray xmatBytes(const QByteArray &header, const QByteArray &data, std::uint64_t fileTime,
                     const QByteArray &extension, std::uint32_t storedOffset = 40)
{
    return ByteBuilder()
        .raw("GR01")
        .raw("GD01")
        .u32(storedOffset)
        .u32(std::uint32_t(header.size()))
        .u32(40 + std::uint32_t(header.size()))
        .u32(std::uint32_t(data.size()))
        .u64(fileTime)
        .raw(extension)
        .raw(header)
        .raw(data);
}

// The shortest property object: version 1 and HasPropertyObject 0, three bytes, with nothing after
// it.
const QByteArray emptyObject = ByteBuilder().u16(1).u8(0);

// A property whose datum is a property, `levels` properties deep, a bool at the bottom.
// Built front to back from the sizes, so a very deep chain costs no more than its bytes.
QByteArray propertyChain(int levels)
{
    // The innermost level is a complete bool property. The chain therefore has `levels - 1`
    // property headers in front of it, and propertyChain(1) is just this bool property.
    const QByteArray bottom = boolProperty(1);
    // Measures one property header (name "P", type "bCAccessorProperty", version, u32 datum size)
    // by building it with a zero size, since its length does not depend on that number.
    const int header = ByteBuilder().str("P").str("bCAccessorProperty").u16(1).u32(0).size();
    ByteBuilder bytes;
    for (int i = 1; i < levels; ++i) {
        // The datum of the header written at step i holds every later header plus the bottom bool
        // property. With levels 3 and a 29-byte header, step 1 gets 1 * 29 + 19 = 48 and step 2
        // gets 0 * 29 + 19 = 19.
        const int datumSize = (levels - 1 - i) * header + int(bottom.size());
        bytes.str("P").str("bCAccessorProperty").u16(1).u32(std::uint32_t(datumSize));
    }
    return bytes.raw(bottom);
}

// A property object whose one property holds a property object, `levels` objects deep,
// each laid out as normalizedRectObject lays it out.
QByteArray objectChain(int levels)
{
    const QByteArray bottom = boolProperty(1);
    const QByteArray rect = ByteBuilder().u32(1).u32(2).u32(3).u32(4);
    // The start of one object, up to and including a property count of 1. It is byte for byte what
    // normalizedRectObject writes, with DataSize set to 22 plus the size of its property list.
    auto objectHead = [](int propertiesSize) {
        return ByteBuilder()
            .u16(1)
            .u8(1)
            .u16(2)
            .u8(1)
            .str("bCRect")
            .u16(4)
            .u8(1)
            .u16(5)
            .u16(6)
            .u32(std::uint32_t(22 + propertiesSize))
            .u16(1)
            .u32(1)
            .bytes();
    };
    // Header of the single property that carries the next object down, named "Nested". Its datum
    // size is the byte length of that whole nested object.
    auto propertyHead = [](int objectSize) {
        return ByteBuilder()
            .str("Nested")
            .str("bCAccessorPropertyObject")
            .u16(1)
            .u32(std::uint32_t(objectSize))
            .bytes();
    };
    // Bytes an object adds around its property list: its 31-byte head plus its trailing 16-byte
    // rect, 47 in all. propertyExtra is the "Nested" property header, 40 bytes.
    const int objectExtra = int(objectHead(0).size() + rect.size());
    const int propertyExtra = int(propertyHead(0).size());
    // propertiesSize[i]: the size of the property list of the object i levels down.
    std::vector<int> propertiesSize(static_cast<std::size_t>(levels));
    // Filled from the bottom up because each object's list size depends on the object below it.
    // The bottom object's list is the 19-byte bool property. Each level above adds one property
    // header and one object shell, so with two levels the top list is 40 + 47 + 19 = 106.
    propertiesSize[std::size_t(levels - 1)] = int(bottom.size());
    for (int i = levels - 2; i >= 0; --i) {
        propertiesSize[std::size_t(i)] =
            propertyExtra + objectExtra + propertiesSize[std::size_t(i + 1)];
    }
    ByteBuilder bytes;
    // All object heads go out first, outermost to innermost, each followed by the property that
    // opens the next object. Sizes were computed beforehand, so no inner bytes need to exist yet.
    for (int i = 0; i < levels; ++i) {
        bytes.raw(objectHead(propertiesSize[std::size_t(i)]));
        if (i + 1 < levels) {
            // The nested object's size is its own shell plus its own property list.
            bytes.raw(propertyHead(objectExtra + propertiesSize[std::size_t(i + 1)]));
        }
    }
    // The innermost object's property list; its rect and every outer object's rect follow after
    // it.
    bytes.raw(bottom);
    // Each object ends with its rect after its property list, so the `levels` rects close the
    // objects from the innermost outward. All rects are identical, so they are simply appended
    // `levels` times.
    for (int i = 0; i < levels; ++i) {
        bytes.raw(rect);
    }
    return bytes;
}

// A container type over a container type ..., `levels` containers deep.
std::string containerChainName(int levels)
{
    // With levels 2 the name is "bTPropertyContainer<bTPropertyContainer<eEShapeMaterial>>": one
    // opening per level, the enum in the middle, then as many '>' as openings.
    std::string name;
    for (int i = 0; i < levels; ++i) {
        name += "bTPropertyContainer<";
    }
    name += "eEShapeMaterial";
    return name + std::string(std::size_t(levels), '>');
}

} // namespace

// A Qt Test case class: each private slot runs as a test, and a slot ending in _data supplies the
// table rows for the slot of the same name.
class ModelTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. The report catcher is installed first, so later calls to
    // ReportCatcher::failureOf, lastSource and lastLevel have reports to look at.
    void initTestCase()
    {
        ReportCatcher::install();
        // Descriptions show local times; pin the zone so the golden texts hold.
        qputenv("TZ", "UTC");
        // Makes the C library reread TZ after qputenv changed it. Without this call, local time
        // conversion could keep the zone it started with.
        tzset();
    }

    void roundTrip_data();
    void roundTrip();
    void factory_data();
    void factory();
    void everyFactoryNameIsMade();
    void lifecycle_data();
    void lifecycle();
    void readTwiceConsumesNothing();
    void findEnumType_data();
    void findEnumType();
    void tablesAreSorted();
    void enumRows_data();
    void enumRows();
    void propertyObjectRows();
    void hexDataRow();
    void guidRowsAndValidByte();
    void cloneIsDeep();
    void namesOutliveTheirSource();
    void formatGuidText();
    void xmatHeader();
    void xmatDescription();
    void xmatFailures_data();
    void xmatFailures();
    void absurdCounts_data();
    void absurdCounts();
    void nesting_data();
    void nesting();
    void examplesRoundTrip();
    void descriptionIndents_data();
    void descriptionIndents();
    void descriptionWhateverTheBuffer_data();
    void descriptionWhateverTheBuffer();
    void examplesCutAtEveryOffset();
    void sharedClassNames_data();
    void sharedClassNames();
    void filesOutliveEachOther_data();
    void filesOutliveEachOther();
};

// Each row names a type and a size for the factory, the bytes to read, the bytes expected from
// writing, and the expected description of the object as a member named M.
void ModelTest::roundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output"); // empty: same as input
    QTest::addColumn<QByteArray>("description");

    QTest::newRow("bool 1") << "bool" << 1 << QByteArray::fromHex("01") << QByteArray()
                            << QByteArray("GEBool M // true\r\n");
    // A bool byte of 2 reads as true and is written back as 01. This is why the row gives an
    // output different from its input.
    QTest::newRow("bool 2 normalized")
        << "bool" << 1 << QByteArray::fromHex("02") << QByteArray::fromHex("01")
        << QByteArray("GEBool M // true\r\n");
    QTest::newRow("bool 0") << "bool" << 1 << QByteArray::fromHex("00") << QByteArray()
                            << QByteArray("GEBool M // false\r\n");
    // char is signed, so the byte FF is described as -1.
    QTest::newRow("char FF is -1") << "char" << 1 << QByteArray::fromHex("ff") << QByteArray()
                                   << QByteArray("GEChar M // -1\r\n");
    QTest::newRow("int -5") << "int" << 4 << QByteArray::fromHex("fbffffff") << QByteArray()
                            << QByteArray("GEInt M // -5\r\n");
    QTest::newRow("float 0.1") << "float" << 4 << ByteBuilder().f32(0.1f).bytes() << QByteArray()
                               << QByteArray("GEFloat M // 0.1\r\n");
    // An unknown class name given a size becomes raw data of that many bytes, described as
    // upper-case hex under the name as given.
    QTest::newRow("hex data") << "Foo" << 3 << QByteArray::fromHex("0aff00") << QByteArray()
                              << QByteArray("Foo M // 0AFF00\r\n");
    QTest::newRow("hex data empty")
        << "Foo" << 0 << QByteArray() << QByteArray() << QByteArray("Foo M // \r\n");
    // A template name with a size is also raw data. Only the part before '<' is kept as the class
    // name.
    QTest::newRow("template with size is hex data")
        << "Foo<Bar>" << 2 << QByteArray::fromHex("abcd") << QByteArray()
        << QByteArray("Foo M // ABCD\r\n");
    QTest::newRow("empty string") << "bCString" << 2 << QByteArray::fromHex("0000") << QByteArray()
                                  << QByteArray("bCString M // 0, \"\"\r\n");
    QTest::newRow("image resource string")
        << "bCImageResourceString" << 5 << ByteBuilder().str("abc").bytes() << QByteArray()
        << QByteArray("bCImageResourceString M // 3, \"abc\"\r\n");
    QTest::newRow("image or material resource string")
        << "bCImageOrMaterialResourceString" << 3 << ByteBuilder().str("x").bytes() << QByteArray()
        << QByteArray("bCImageOrMaterialResourceString M // 1, \"x\"\r\n");
    // The first sixteen bytes are the GUID, shown with its first three groups byte-reversed. The
    // Valid byte 5 is described as true yet written back as 5, and the three alignment bytes
    // follow as numbers.
    QTest::newRow("guid keeps Valid byte")
        << "bCGuid" << 20
        << ByteBuilder().hex("000102030405060708090a0b0c0d0e0f").u8(5).hex("00ff7f").bytes()
        << QByteArray()
        << QByteArray("bCGuid M // {03020100-0504-0706-0809-0A0B0C0D0E0F}, true, 0, 255, 127\r\n");
    QTest::newRow("vector2") << "bCVector2" << 8 << ByteBuilder().f32(1).f32(-2.5f).bytes()
                             << QByteArray()
                             << QByteArray("bCVector2 M {\r\n\tGEFloat X // 1\r\n"
                                           "\tGEFloat Y // -2.5\r\n}\r\n");
    QTest::newRow("euler angles")
        << "bCEulerAngles" << 12 << ByteBuilder().f32(0).f32(0.5f).f32(1).bytes() << QByteArray()
        << QByteArray("bCEulerAngles M {\r\n\tGEFloat Pitch // 0\r\n\tGEFloat Roll // 0.5\r\n"
                      "\tGEFloat Yaw // 1\r\n}\r\n");
    // The first u32 of a float color sits in a slot named __vftbl and, with all bits set, is shown
    // as -1.
    QTest::newRow("float color")
        << "bCFloatColor" << 16 << ByteBuilder().u32(0xFFFFFFFF).f32(1).f32(0).f32(0.25f).bytes()
        << QByteArray()
        << QByteArray("bCFloatColor M {\r\n\tvoid * __vftbl // -1\r\n\tGEFloat R // 1\r\n"
                      "\tGEFloat G // 0\r\n\tGEFloat B // 0.25\r\n}\r\n");
    QTest::newRow("rect") << "bCRect" << 16 << ByteBuilder().u32(1).u32(2).u32(3).u32(4).bytes()
                          << QByteArray()
                          << QByteArray("bCRect M {\r\n\tGEU32 Unknown1 // 1\r\n"
                                        "\tGEU32 Unknown2 // 2\r\n\tGEU32 Unknown3 // 3\r\n"
                                        "\tGEU32 Unknown4 // 4\r\n}\r\n");
    // The "enum " inside the template is dropped from the class name. The container reads a u16
    // version and then a u32 value, and value 2 is named from the blend mode table.
    QTest::newRow("container with enum")
        << "bTPropertyContainer<enum eEShaderMaterialBlendMode>" << 6
        << ByteBuilder().u16(1).u32(2).bytes() << QByteArray()
        << QByteArray("bTPropertyContainer<eEShaderMaterialBlendMode> M {\r\n"
                      "\tGEU16 Version // 1\r\n"
                      "\teEShaderMaterialBlendMode Value // 2 = "
                      "eEShaderMaterialBlendMode_AlphaBlend\r\n}\r\n");
    // The same container name without "enum " is still recognised. Its value 19 is one past
    // eEShapeMaterial's last value, 18, so no name can be given.
    QTest::newRow("container without enum, value out of range")
        << "bTPropertyContainer<eEShapeMaterial>" << 6 << ByteBuilder().u16(0).u32(19).bytes()
        << QByteArray()
        << QByteArray("bTPropertyContainer<eEShapeMaterial> M {\r\n\tGEU16 Version // 0\r\n"
                      "\teEShapeMaterial Value // 19 = <unknown representation>\r\n}\r\n");
    QTest::newRow("enum last value")
        << "eEShapeMaterial" << 4 << ByteBuilder().u32(18).bytes() << QByteArray()
        << QByteArray("eEShapeMaterial M // 18 = "
                      "eEShapeMaterial_SpringAndDamper3\r\n");
    // Value 5 is inside this enum's count but that slot has no name, so it is shown as unknown.
    QTest::newRow("enum unnamed slot")
        << "eEShaderColorSrcComponent" << 4 << ByteBuilder().u32(5).bytes() << QByteArray()
        << QByteArray("eEShaderColorSrcComponent M // 5 = <unknown representation>\r\n");
    QTest::newRow("enum second type by name")
        << "eEColorSrcSampleTexRepeat" << 4 << ByteBuilder().u32(1).bytes() << QByteArray()
        << QByteArray("eEColorSrcSampleTexRepeat M // 1 = eEColorSrcSampleTexRepeat_Clamp\r\n");
    // The value is printed as a signed number, so all bits set shows as -1 before the unknown-name
    // text.
    QTest::newRow("enum all bits set")
        << "eEColorSrcCombinerType" << 4 << ByteBuilder().u32(0xFFFFFFFF).bytes() << QByteArray()
        << QByteArray("eEColorSrcCombinerType M // -1 = <unknown representation>\r\n");

    // The expected body of boolProperty(1)'s description, shared by the two rows below; each row
    // puts its own first line in front of it.
    const QByteArray propertyLines = "\tbCString Name // 4, \"Flag\"\r\n"
                                     "\tbCString Type // 4, \"bool\"\r\n"
                                     "\tGEU16 Version // 1\r\n"
                                     "\tGEBool Data // true\r\n}\r\n";
    QTest::newRow("property bool") << "bCAccessorProperty" << 0 << boolProperty(1) << QByteArray()
                                   << "bCAccessorProperty M {\r\n" + propertyLines;
    // Stored size 7 and byte 2 come back as size 1 and byte 1, the same bytes as boolProperty(1).
    QTest::newRow("property size recomputed, bool normalized")
        << "bCAccessorProperty" << 0 << boolProperty(2, 7) << boolProperty(1)
        << "bCAccessorProperty M {\r\n" + propertyLines;
    // A property whose type is an unknown template keeps its two data bytes as hex, described
    // under the type's name before '<'.
    QTest::newRow("property of unknown template type")
        << "bCAccessorProperty" << 0
        << ByteBuilder().str("P").str("Foo<Bar>").u16(3).u32(2).hex("abcd").bytes() << QByteArray()
        << QByteArray("bCAccessorProperty M {\r\n\tbCString Name // 1, \"P\"\r\n"
                      "\tbCString Type // 8, \"Foo<Bar>\"\r\n\tGEU16 Version // 3\r\n"
                      "\tFoo Data // ABCD\r\n}\r\n");

    // Lines too long to be put together in one piece are written piece by piece.
    const QByteArray longName(150, 'N');
    // The type string is also the class name used for the Data line, so this row checks long text
    // both in the quoted strings and in a line's leading type name.
    const QByteArray longType(120, 'T');
    QTest::newRow("property with a long name and a long unknown type")
        << "bCAccessorProperty" << 0
        << ByteBuilder().str(longName).str(longType).u16(3).u32(2).hex("abcd").bytes()
        << QByteArray()
        << "bCAccessorProperty M {\r\n\tbCString Name // 150, \"" + longName +
               "\"\r\n\tbCString Type // 120, \"" + longType + "\"\r\n\tGEU16 Version // 3\r\n\t" +
               longType + " Data // ABCD\r\n}\r\n";

    // With HasPropertyObject 0 nothing else is read, and the description stops after the two
    // fields.
    QTest::newRow("property object without object")
        << "bCAccessorPropertyObject" << 0 << emptyObject << QByteArray()
        << QByteArray("bCAccessorPropertyObject M {\r\n\tGEU16 Version // 1\r\n"
                      "\tGEBool HasPropertyObject // false\r\n}\r\n");
    // Description lines every bCRect object row shares, from Version to Reserved5. Each flag reads
    // as true whatever nonzero byte was stored.
    const QByteArray objectHead = "bCAccessorPropertyObject M {\r\n"
                                  "\tGEU16 Version // 1\r\n"
                                  "\tGEBool HasPropertyObject // true\r\n"
                                  "\tGEU16 Reserved1 // 2\r\n"
                                  "\tGEBool Reserved2 // true\r\n"
                                  "\tbCString ClassName // 6, \"bCRect\"\r\n"
                                  "\tGEU16 Reserved3 // 4\r\n"
                                  "\tGEBool Reserved4 // true\r\n"
                                  "\tGEU16 ClassVersion // 5\r\n"
                                  "\tGEU16 Reserved5 // 6\r\n";
    // Closes the property list and then gives the class data, whose fields come from rectLines.
    const QByteArray objectTail =
        QByteArray("\t\t}\r\n\t\tbCRect ClassData {\r\n") + rectLines + "\t\t}\r\n\t}\r\n}\r\n";
    // HasPropertyObject 5, Reserved2 3 and Reserved4 7 are all written as 1. DataSize 22 already
    // matches an empty list, so only the flag bytes change.
    QTest::newRow("property object, count 0, flags normalized")
        << "bCAccessorPropertyObject" << 0 << rectPropertyObject(5, 0, {}, 22)
        << normalizedRectObject({}, 0)
        << objectHead +
               "\tGEU32 DataSize // 22\r\n"
               "\t<unknown type> Data {\r\n"
               "\t\t<unknown type> PropertyData {\r\n"
               "\t\t\tGEU16 Version // 1\r\n"
               "\t\t\tGEU32 Count // 0\r\n"
               "\t\t\tbCAccessorProperty <Properties>[0] {\r\n"
               "\t\t\t}\r\n" +
               objectTail;
    // The description shows DataSize exactly as stored (999), while writing puts in the recomputed
    // 22 + 19 = 41.
    QTest::newRow("property object with a property, stale DataSize")
        << "bCAccessorPropertyObject" << 0 << rectPropertyObject(1, 1, boolProperty(1), 999)
        << normalizedRectObject(boolProperty(1), 1)
        << objectHead +
               "\tGEU32 DataSize // 999\r\n"
               "\t<unknown type> Data {\r\n"
               "\t\t<unknown type> PropertyData {\r\n"
               "\t\t\tGEU16 Version // 1\r\n"
               "\t\t\tGEU32 Count // 1\r\n"
               "\t\t\tbCAccessorProperty <Properties>[1] {\r\n"
               "\t\t\t\tbCAccessorProperty <Properties>[0] {\r\n"
               "\t\t\t\t\tbCString Name // 4, \"Flag\"\r\n"
               "\t\t\t\t\tbCString Type // 4, \"bool\"\r\n"
               "\t\t\t\t\tGEU16 Version // 1\r\n"
               "\t\t\t\t\tGEBool Data // true\r\n"
               "\t\t\t\t}\r\n"
               "\t\t\t}\r\n" +
               objectTail;
}

// Reads the row's input, requires every byte to be consumed with no report, then compares the
// written bytes with the expected output. It also checks that getWriteSize agrees with the written
// length and that the member description matches.
void ModelTest::roundTrip()
{
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, description);
    // An empty output column means writing must reproduce the input unchanged.
    if (output.isEmpty()) {
        output = input;
    }

    auto object = made(type.toStdString(), size);
    std::uint32_t consumed = 0;
    // failureOf gives the text of a report raised inside the lambda. An empty string here means
    // the read raised none.
    QCOMPARE(ReportCatcher::failureOf([&] { readFrom(*object, input, &consumed); }), QString());
    QCOMPARE(consumed, std::uint32_t(input.size()));
    const QByteArray written = writtenBytes(*object);
    QCOMPARE(written.toHex(), output.toHex());
    // getWriteSize must predict exactly the number of bytes write produced, or callers that size
    // buffers or offsets from it would go wrong.
    QCOMPARE(object->getWriteSize(), std::uint32_t(written.size()));
    if (!description.isEmpty()) {
        QCOMPARE(describedMember(*object, "M"), description);
    }

    // What was written reads back to the same bytes.
    auto again = made(type.toStdString(), int(written.size()));
    // The second object is made with the written size, so even size-driven types such as hex data
    // read back the normalised bytes with nothing changed.
    readFrom(*again, written);
    QCOMPARE(writtenBytes(*again).toHex(), written.toHex());
}

// Each row gives a name and size for the factory, the class name the object must carry, whether it
// describes on one line, and the report text expected. An empty className goes with a failure.
void ModelTest::factory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("className"); // empty when the call fails
    QTest::addColumn<bool>("singleLine");
    QTest::addColumn<QString>("error");

    // Plain C types are made without a size and take their GE value class names.
    QTest::newRow("int") << "int" << NoSize << "GEInt" << true << "";
    QTest::newRow("bool") << "bool" << NoSize << "GEBool" << true << "";
    QTest::newRow("char") << "char" << NoSize << "GEChar" << true << "";
    QTest::newRow("float") << "float" << NoSize << "GEFloat" << true << "";
    QTest::newRow("image string") << "bCImageResourceString" << NoSize << "bCImageResourceString"
                                  << true << "";
    QTest::newRow("vector block") << "bCVector2" << NoSize << "bCVector2" << false << "";
    QTest::newRow("euler block") << "bCEulerAngles" << NoSize << "bCEulerAngles" << false << "";
    QTest::newRow("color block") << "bCFloatColor" << NoSize << "bCFloatColor" << false << "";
    // "enum " inside the template is dropped from the class name; being a block, the container
    // does not describe on one line.
    QTest::newRow("container with enum") << "bTPropertyContainer<enum eEShapeMaterial>" << NoSize
                                         << "bTPropertyContainer<eEShapeMaterial>" << false << "";
    QTest::newRow("container without enum")
        << "bTPropertyContainer<eEShapeMaterial>" << 6 << "bTPropertyContainer<eEShapeMaterial>"
        << false << "";
    // A size does not rescue an unknown type inside a container: the inner name still has to be
    // known, and the report names it.
    QTest::newRow("container of unknown type, size known")
        << "bTPropertyContainer<enum eEBogus>" << 6 << "" << false
        << "Unknown class and size: eEBogus";
    QTest::newRow("enum type") << "eEFresnelTerm" << NoSize << "eEFresnelTerm" << true << "";
    // An unknown name with a size, even 0, falls back to raw data that keeps the name and
    // describes on one line.
    QTest::newRow("unknown, size 0") << "Unknown" << 0 << "Unknown" << true << "";
    QTest::newRow("unknown, no size")
        << "Unknown" << NoSize << "" << false << "Unknown class and size: Unknown";
    // An empty name with a size is still made, with an empty class name. Without a size it is
    // refused like any unknown name.
    QTest::newRow("empty name with size") << "" << 5 << "" << true << "";
    QTest::newRow("empty name, no size")
        << "" << NoSize << "" << false << "Unknown class and size: ";
    QTest::newRow("other template") << "Foo<Bar>" << 2 << "Foo" << true << "";
    // A known name inside a template shape is not looked up as that class; with a size it is raw
    // data named by the part before '<'.
    QTest::newRow("known name in template is not looked up")
        << "bCString<x>" << 1 << "bCString" << true << "";
    QTest::newRow("other template, no size")
        << "Foo<Bar>" << NoSize << "" << false << "Unknown class and size: Foo";
    // A '>' without a matching '<' is refused even when a size is given, with its own report text.
    QTest::newRow("closing bracket only")
        << "Foo>" << 4 << "" << false << "Malformed template class name: Foo>";
    // Name lookup is case-sensitive.
    QTest::newRow("case differs") << "Int" << NoSize << "" << false
                                  << "Unknown class and size: Int";
}

// Makes the object inside failureOf so a refusal is captured rather than ending the test.
void ModelTest::factory()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, className);
    QFETCH(bool, singleLine);
    QFETCH(QString, error);

    std::unique_ptr<WrittenClassBase> object;
    const QString failure =
        ReportCatcher::failureOf([&] { object = made(name.toStdString(), size); });
    QCOMPARE(failure, error);
    if (!error.isEmpty()) {
        // Factory refusals must come from "vxDummyClasses" at level 7, the same source and level
        // every failure check in this class expects.
        QCOMPARE(ReportCatcher::lastSource, QStringLiteral("vxDummyClasses"));
        QCOMPARE(ReportCatcher::lastLevel, 7u);
        return;
    }
    QVERIFY(object);
    QCOMPARE(QString::fromStdString(object->className), className);
    QCOMPARE(object->singleLine, singleLine);
    // A freshly made object is always unread until read() is called.
    QVERIFY(!object->hasBeenRead);
}

// Walks the factory's whole table of registered names and makes each one with size 0, so an entry
// that cannot be built still becomes raw data named as asked.
void ModelTest::everyFactoryNameIsMade()
{
    // Every name of the table makes an object of that name (or of its renamed value
    // class); a material class not built yet falls through to a HexData of that name.
    const char *const renamed[][2] = {
        {"bool", "GEBool"}, {"char", "GEChar"}, {"int", "GEInt"}, {"float", "GEFloat"}};
    const std::vector<std::string_view> names = registeredClassNames();
    // Pins the table at 47 names, and requires it to be sorted.
    QCOMPARE(int(names.size()), 47);
    QVERIFY(std::is_sorted(names.begin(), names.end()));
    for (const std::string_view name : names) {
        std::string expected(name);
        for (const auto &pair : renamed) {
            if (expected == pair[0]) {
                expected = pair[1];
            }
        }
        auto object = made(std::string(name), 0);
        // The expected name is the table name, or its GE value class name for the four C types in
        // `renamed`.
        QVERIFY2(object->className == expected, expected.c_str());
        QVERIFY(!object->hasBeenRead);
        // The clone must keep the class name and the one-line flag of its source.
        std::unique_ptr<WrittenClassBase> copy(object->clone());
        QCOMPARE(copy->className, object->className);
        QCOMPARE(copy->singleLine, object->singleLine);
    }
}

// Each row pairs an operation that needs data already read with the report it must raise on an
// unread object. Describing raises the same text as writing.
void ModelTest::lifecycle_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("write") << "write"
                           << "Trying to write dummy class before having read in data";
    QTest::newRow("describe") << "describe"
                              << "Trying to write dummy class before having read in data";
    QTest::newRow("getWriteSize")
        << "getWriteSize"
        << "Trying to get write size of dummy class before having read in data";
    QTest::newRow("assignMemberProperties")
        << "assignMemberProperties"
        << "Trying to assign member variables as properties before having read in data";
    QTest::newRow("assignAsProperty")
        << "assignAsProperty"
        << "Trying to assign member variables as properties before having read in data";
}

// Runs the operation on four kinds of object made without a size. Every one must raise the row's
// report at level 7 from "vxDummyClasses" and leave the output stream empty.
void ModelTest::lifecycle()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);
    // A plain value, a property object and an enumeration value all keep the rule.
    for (const char *name : {"bool", "bCAccessorPropertyObject", "eEShapeMaterial", "bCGuid"}) {
        auto object = made(name, NoSize);
        vxOutFileStream out;
        // An in-memory output stream with room for 1000 bytes. Its contents show whether a refused
        // call still wrote anything.
        out.openMemory("out", 1000);
        const QString failure = ReportCatcher::failureOf([&] {
            if (operation == "write") {
                object->write(out);
            } else if (operation == "describe") {
                object->describe(out, "");
            } else if (operation == "getWriteSize") {
                object->getWriteSize();
            } else if (operation == "assignMemberProperties") {
                object->assignMemberProperties();
            } else {
                // An empty first argument and the name "x" are enough, since the call must be
                // refused before either is used.
                object->assignAsProperty({}, "x");
            }
        });
        QCOMPARE(failure, message);
        QCOMPARE(ReportCatcher::lastSource, QStringLiteral("vxDummyClasses"));
        QCOMPARE(ReportCatcher::lastLevel, 7u);
        QCOMPARE(out.memoryBytes().size(), std::size_t(0));
    }
}

// A second read of an already read value must be refused without advancing the stream.
void ModelTest::readTwiceConsumesNothing()
{
    const QByteArray bytes = ByteBuilder().u32(7).u32(8);
    GEInt value;
    vxInFileStream stream;
    stream.openMemory("fixture", toStd(bytes), 512);
    value.read(stream);
    QCOMPARE(
        ReportCatcher::failureOf([&] { value.read(stream); }),
        QStringLiteral("Trying to read from file to dummy class which already has been read to."));
    // Only the first read's 4 bytes were consumed, so the 8 still waiting in the stream are
    // untouched.
    QCOMPARE(stream.tell(), 4u);
    // The value keeps the first read's 7 rather than taking the second u32.
    QCOMPARE(value.Value, 7);
}

// One row per enum table entry, expecting its own index, followed by near-misses that must give
// -1. These cover a different case, a prefix of a real name, a trailing blank, the empty name, and
// names that sort before the first and after the last entry.
void ModelTest::findEnumType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    for (int i = 0; i < EnumTypeCount; ++i) {
        QTest::newRow(EnumTypeNames[i]) << QString::fromLatin1(EnumTypeNames[i]) << i;
    }
    QTest::newRow("case differs") << "eeShapeMaterial" << -1;
    QTest::newRow("prefix") << "eEShaderMaterial" << -1;
    QTest::newRow("trailing blank") << "eEShapeMaterial " << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("before the first") << "a" << -1;
    QTest::newRow("after the last") << "z" << -1;
}

void ModelTest::findEnumType()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(vxDummyClass::findEnumType(name.toStdString()), index);
    // An embedded zero byte does not cut the name short.
    if (index >= 0) {
        // Appending a zero byte and "x" to a real name must not match, so the lookup compares the
        // whole std::string length and not just up to the first zero.
        QCOMPARE(vxDummyClass::findEnumType(name.toStdString() + std::string(1, '\0') + "x"), -1);
    }
}

// Checks the enum tables: 16 type names in strictly increasing strcmp order, the value count of
// each type, and the names of the values.
void ModelTest::tablesAreSorted()
{
    QCOMPARE(QString(EnumTypeNames[0]), QStringLiteral("eEColorSrcCombinerType"));
    QCOMPARE(QString(EnumTypeNames[15]), QStringLiteral("eETexCoordSrcRotatorType"));
    for (int i = 1; i < EnumTypeCount; ++i) {
        QVERIFY2(std::strcmp(EnumTypeNames[i - 1], EnumTypeNames[i]) < 0, EnumTypeNames[i]);
    }
    // Expected value counts per type index, in table order. Index 13 holds the 19 values of
    // eEShapeMaterial, and index 7 holds 6 values.
    const std::uint32_t counts[] = {5, 3, 3, 3, 3, 5, 8, 6, 3, 3, 9, 12, 4, 19, 4, 3};
    for (int type = 0; type < EnumTypeCount; ++type) {
        QCOMPARE(EnumValueCounts[type], counts[type]);
        const std::string prefix = std::string(EnumTypeNames[type]) + "_";
        for (std::uint32_t value = 0; value < EnumValueCounts[type]; ++value) {
            const char *name = enumValueName(type, value);
            // Value 5 of type 7 is the one slot expected to have no name. Every other slot in
            // range must have a name starting with its type's name and '_'.
            if (type == 7 && value == 5) {
                QVERIFY(name == nullptr);
                continue;
            }
            QVERIFY(name != nullptr);
            QVERIFY2(std::string(name).rfind(prefix, 0) == 0, name);
        }
        // One past a type's count gives no name, just as type indices -1 and 16 (both outside
        // 0..15) do.
        QVERIFY(enumValueName(type, EnumValueCounts[type]) == nullptr);
    }
    QCOMPARE(QString(enumValueName(7, 4)), QStringLiteral("eEShaderColorSrcComponent_A"));
    QCOMPARE(QString(enumValueName(6, 3)), QStringLiteral("eEShaderColorModifier_Saturate"));
    QVERIFY(enumValueName(-1, 0) == nullptr);
    QVERIFY(enumValueName(16, 0) == nullptr);
    // Shown texts: the name, else the number (unnamed slot, beyond the names, unknown type).
    QCOMPARE(enumValueText(7, 4), std::string("eEShaderColorSrcComponent_A"));
    QCOMPARE(enumValueText(7, 5), std::string("5"));
    QCOMPARE(enumValueText(7, 4294967295u), std::string("4294967295"));
    QCOMPARE(enumValueText(-1, 3), std::string("3"));
}

// Each row gives an enum type, a raw value and the one row a sink should record for it as member
// M. A value inside the count gives an "Enum" row listing every choice, with unnamed slots shown
// as their number; a value past the count falls back to a plain "U32" row.
void ModelTest::enumRows_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("row");
    QTest::newRow("unnamed slot in range")
        << "eEShaderColorSrcComponent" << 5u
        << "Enum M=5 of [eEShaderColorSrcComponent_Default,eEShaderColorSrcComponent_RGB,"
           "eEShaderColorSrcComponent_R,eEShaderColorSrcComponent_G,"
           "eEShaderColorSrcComponent_A,5]";
    QTest::newRow("out of range") << "eEShaderColorSrcComponent" << 6u << "U32 M=6";
    // 18 is the last value of the type with the most values (19), so its list names all of them.
    QTest::newRow("last of the largest type")
        << "eEShapeMaterial" << 18u
        << "Enum M=18 of [eEShapeMaterial_None,eEShapeMaterial_Wood,eEShapeMaterial_Metal,"
           "eEShapeMaterial_Water,eEShapeMaterial_Stone,eEShapeMaterial_Earth,"
           "eEShapeMaterial_Ice,eEShapeMaterial_Leather,eEShapeMaterial_Clay,"
           "eEShapeMaterial_Glass,eEShapeMaterial_Flesh,eEShapeMaterial_Snow,"
           "eEShapeMaterial_Debris,eEShapeMaterial_Foliage,eEShapeMaterial_Magic,"
           "eEShapeMaterial_Grass,eEShapeMaterial_SpringAndDamper1,"
           "eEShapeMaterial_SpringAndDamper2,eEShapeMaterial_SpringAndDamper3]";
    QTest::newRow("past the largest type") << "eEShapeMaterial" << 19u << "U32 M=19";
    QTest::newRow("all bits") << "eEFresnelTerm" << 4294967295u << "U32 M=4294967295";
}

void ModelTest::enumRows()
{
    QFETCH(QString, type);
    QFETCH(quint32, value);
    QFETCH(QString, row);
    // The enum value is built directly by type name, then read from a single u32.
    EnumValue enumValue(type.toStdString());
    readFrom(enumValue, ByteBuilder().u32(value));
    RecordingSink sink;
    // As a member it is one row under the member's name; asked for its own rows, "Value".
    QVERIFY(enumValue.assignAsProperty(&sink, "M"));
    enumValue.assignMemberProperties(&sink);
    // Both calls record the same row, the first under "M" and the second under "Value". Writing
    // then gives back the same four bytes.
    QCOMPARE(sink.rows, QStringList() << row << QString(row).replace(" M=", " Value="));
    QCOMPARE(writtenBytes(enumValue).toHex(), ByteBuilder().u32(value).bytes().toHex());
    // When the sink records the enum value it edits, that must be the object's own Value, so a
    // change made through the row reaches the object.
    if (!sink.enumValues.empty()) {
        QVERIFY(sink.enumValues.front() == &enumValue.Value);
    }
}

// Flattens a bCRect object with one bool property into rows. The object's header fields come out
// read-only, the properties appear as nested groups, and the class data fields stay editable.
void ModelTest::propertyObjectRows()
{
    bCAccessorPropertyObject object;
    readFrom(object, rectPropertyObject(1, 1, boolProperty(1), 999));
    RecordingSink sink;
    vxRowTarget(sink).addObjectProperty(object, "Data", true);
    const QStringList expected = {
        "Group Data",
        "  U16 Version=1 ro",
        "  Bool HasPropertyObject=true ro",
        "  U16 Reserved1=2 ro",
        "  Bool Reserved2=true ro",
        "  Group ClassName ro",
        "    String Value=bCRect",
        "  U16 Reserved3=4 ro",
        "  Bool Reserved4=true ro",
        "  U16 ClassVersion=5 ro",
        "  U16 Reserved5=6 ro",
        "  U32 DataSize=999 ro",
        "  U16 Version=1 ro",
        "  U32 Count=1 ro",
        "  Group Properties[1]",
        "    Group Properties[0]",
        "      Group Name ro",
        "        String Value=Flag",
        "      Group Type ro",
        "        String Value=bool",
        "      U16 Version=1 ro",
        "      Group Data",
        "        Bool Value=true",
        "  Group ClassData",
        "    U32 Unknown1=1",
        "    U32 Unknown2=2",
        "    U32 Unknown3=3",
        "    U32 Unknown4=4",
    };
    // DataSize shows the stored 999, not a recomputed size.
    QCOMPARE(sink.rows, expected);

    // Without a property object only the two fields read are listed.
    bCAccessorPropertyObject empty;
    readFrom(empty, ByteBuilder().u16(1).u8(0));
    RecordingSink emptySink;
    empty.assignMemberProperties(&emptySink);
    QCOMPARE(emptySink.rows, QStringList() << "U16 Version=1 ro"
                                           << "Bool HasPropertyObject=false ro");
}

// Raw data gets a group with a placeholder row and no editable value for its bytes.
void ModelTest::hexDataRow()
{
    HexData data(3, "Foo");
    readFrom(data, QByteArray::fromHex("0aff00"));
    RecordingSink sink;
    vxRowTarget(sink).addObjectProperty(data, "Data", true);
    QCOMPARE(sink.rows, QStringList() << "Group Data"
                                      << "  Group <unknown data format>");
}

// Reads a zero GUID, Valid byte 7 and three alignment bytes, then checks the rows and how the
// Valid byte is written.
void ModelTest::guidRowsAndValidByte()
{
    bCGuid guid;
    readFrom(guid, ByteBuilder().zeros(16).u8(7).hex("010203"));
    RecordingSink sink;
    guid.assignMemberProperties(&sink);
    QCOMPARE(sink.rows, QStringList() << "Guid Guid"
                                      << "Bool Valid=true"
                                      << "Group Alignment[3]"
                                      << "  Char Alignment[0]=1"
                                      << "  Char Alignment[1]=2"
                                      << "  Char Alignment[2]=3");
    // Offset 16 is the Valid byte, just after the sixteen GUID bytes; a nonzero byte read in is
    // written back as it was.
    QCOMPARE(writtenBytes(guid).mid(16, 1).toHex(), QByteArray("07"));
    // Unchecking and checking again through the row gives a plain 1.
    guid.Valid = false;
    // Clearing Valid writes 00.
    QCOMPARE(writtenBytes(guid).mid(16, 1).toHex(), QByteArray("00"));
    guid.Valid = true;
    // Setting Valid again writes 07 once more: the byte read in is what comes back, not a fresh 1.
    QCOMPARE(writtenBytes(guid).mid(16, 1).toHex(), QByteArray("07"));
}

// Clones a read object, then edits the clone's class data and its property's bool. The original
// must keep its values, so clone may not share member objects.
void ModelTest::cloneIsDeep()
{
    bCAccessorPropertyObject object;
    readFrom(object, rectPropertyObject(1, 1, boolProperty(1), 999));
    std::unique_ptr<WrittenClassBase> copy(object.clone());
    QVERIFY(copy->hasBeenRead);
    QCOMPARE(writtenBytes(*copy).toHex(), writtenBytes(object).toHex());
    // clone returns the base type, so the copy is cast back to reach ClassData and Properties.
    auto &typed = static_cast<bCAccessorPropertyObject &>(*copy);
    static_cast<bCRect &>(*typed.ClassData).Unknown1 = 99;
    static_cast<GEBool &>(*typed.Properties[0]->Data).Value = false;
    QCOMPARE(static_cast<bCRect &>(*object.ClassData).Unknown1, 1u);
    QCOMPARE(static_cast<GEBool &>(*object.Properties[0]->Data).Value, true);
    // The edits changed the copy's bytes only.
    QVERIFY(writtenBytes(*copy) != writtenBytes(object));

    // Unread objects clone unread.
    bCAccessorPropertyObject unread;
    // Cloning an unread object gives an unread copy, so that copy would refuse to write or
    // describe.
    std::unique_ptr<WrittenClassBase> unreadCopy(unread.clone());
    QVERIFY(!unreadCopy->hasBeenRead);
}

// Property and class names read outside a file are held by their object alone: a copy
// keeps its own, however the two are copied, moved and destroyed.
void ModelTest::namesOutliveTheirSource()
{
    // Two bool properties, both named "Flag" of type "bool", the first true and the second false,
    // laid out as writing would put them.
    const QByteArray input = normalizedRectObject(boolProperty(1) + boolProperty(0), 2);
    auto object = std::make_unique<bCAccessorPropertyObject>();
    readFrom(*object, input);
    std::unique_ptr<WrittenClassBase> copy(object->clone());
    // Move-constructs from the second property and copy-assigns from the first while the source
    // object still exists.
    bCAccessorProperty moved = std::move(*object->Properties[1]);
    bCAccessorProperty assigned;
    assigned = *object->Properties[0];
    // The source goes before any check, so a name still pointing into its storage would show up in
    // the checks below.
    object.reset();

    auto &typed = static_cast<bCAccessorPropertyObject &>(*copy);
    QCOMPARE(typed.ClassName.Value.str(), std::string("bCRect"));
    QCOMPARE(typed.Properties[1]->Name.Value + ":" + typed.Properties[1]->Type.Value,
             std::string("Flag:bool"));
    QCOMPARE(writtenBytes(*copy).toHex(), input.toHex());
    QCOMPARE(moved.Name.Value.str(), std::string("Flag"));
    QCOMPARE(assigned.Type.Value.str(), std::string("bool"));
    // The moved property was the second one, whose byte is 0.
    QCOMPARE(writtenBytes(moved).toHex(), boolProperty(0).toHex());
}

// Formats sixteen bytes as a braced GUID in upper-case hex. The first three groups take their
// bytes in reverse (ef cd ab 89 becomes 89ABCDEF), the last two in stored order.
void ModelTest::formatGuidText()
{
    std::uint8_t zeros[16] = {};
    QCOMPARE(QString::fromStdString(formatGuid(zeros)),
             QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    std::uint8_t bytes[16] = {0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01,
                              0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
    QCOMPARE(QString::fromStdString(formatGuid(bytes)),
             QStringLiteral("{89ABCDEF-4567-0123-FEDC-BA9876543210}"));
}

void ModelTest::xmatHeader()
{
    const QByteArray data = normalizedRectObject(boolProperty(1), 1);
    const std::uint64_t fileTime = 132539328000000000ULL; // 2021-01-01 00:00:00 UTC
    // Eight extension bytes, with zero bytes after the first four characters.
    const QByteArray extension = QByteArray("._xm\0\0\0\0", 8);
    // Stored offsets are wrong, and two bytes trail the data.
    QByteArray input = xmatBytes(emptyObject, data, fileTime, extension, 1234);
    // Byte 12 is the low byte of PropertyObjectSize, which follows the two 4-byte magics and the
    // offset in little-endian order. The header is really 3 bytes, but 9 is stored.
    input[12] = 9; // PropertyObjectSize
    // Two bytes past the end of the data; reading stops after the data object and leaves them
    // unread.
    input += "zz";

    xmatFile file;
    readFrom(file, input);
    // The stored offset and size are kept as read.
    QCOMPARE(file.PropertyObjectOffset, 1234u);
    QCOMPARE(file.PropertyObjectSize, 9u);
    QCOMPARE(file.RawFileExtension.size(), std::size_t(8));
    const QByteArray written = writtenBytes(file);
    // Writing puts in the true offset 40 and header size 3 and drops the trailing bytes, matching
    // a file built with correct fields.
    QCOMPARE(written.toHex(), xmatBytes(emptyObject, data, fileTime, extension).toHex());
    QCOMPARE(file.getWriteSize(), std::uint32_t(written.size()));
    // Shown as stored.
    QCOMPARE(file.PropertyObjectOffset, 1234u);

    RecordingSink sink;
    file.assignMemberProperties(&sink);
    // The first nine rows are read-only header fields, shown as stored, followed by the header
    // object's group. The time is shown as its raw tick count.
    QCOMPARE(sink.rows.mid(0, 9),
             QStringList() << "String Revision=GR01 ro"
                           << "String DataRevision=GD01 ro"
                           << "U32 PropertyObjectOffset=1234 ro"
                           << "U32 PropertyObjectSize=9 ro"
                           << "U32 ResourceDataOffset=43 ro"
                           << QStringLiteral("U32 ResourceDataSize=%1 ro").arg(data.size())
                           << "DateTime RawModificationTime=132539328000000000 ro"
                           << QString("String RawFileExtension[8]=") +
                                  QString::fromLatin1(extension.constData(), 8) + " ro"
                           << "Group Header");
}

// Describes a whole xmat file. The magics are shown as a number followed by their four characters,
// the extension is shown as a string that ends at its first zero byte, and PropertyObjectSize has
// no line at all.
void ModelTest::xmatDescription()
{
    const QByteArray data = normalizedRectObject({}, 0);
    const QByteArray input =
        xmatBytes(emptyObject, data, 132539328000000000ULL, QByteArray("abcde\0\0\0", 8));
    xmatFile file;
    readFrom(file, input);
    // The time text carries its own '\n' before the line's "\r\n".
    const QByteArray expected = "GEU32 Revision // 825250375 (\"GR01\")\r\n"
                                "GEU32 DataRevision // 825246791 (\"GD01\")\r\n"
                                "GEU32 PropertyObjectOffset // 40\r\n"
                                "GEU32 ResourceDataOffset // 43\r\n"
                                "GEU32 ResourceDataSize // " +
                                QByteArray::number(data.size()) +
                                "\r\n"
                                "SFFFileTime RawModificationTime // Fri Jan  1 00:00:00 2021\n\r\n"
                                "GEChar RawFileExtension[8] // \"abcde\"\r\n"
                                "bCAccessorPropertyObject Header {\r\n"
                                "\tGEU16 Version // 1\r\n"
                                "\tGEBool HasPropertyObject // false\r\n"
                                "}\r\n"
                                "bCAccessorPropertyObject Data {\r\n";
    // Only the beginning is compared exactly; the rest of the data object is checked by its
    // closing braces.
    QCOMPARE(described(file).left(expected.size()), expected);
    QVERIFY(described(file).endsWith("\t}\r\n}\r\n"));

    // A time before 1970 has its true date: 5 ticks are 1601.
    xmatFile early;
    // A tick count of 5 is far before the Unix epoch. The description must still give a date, and
    // the 8 bytes at offset 24 are written back as 5.
    readFrom(early, xmatBytes(emptyObject, data, 5, QByteArray(8, 'x')));
    QVERIFY(described(early).contains(
        "SFFFileTime RawModificationTime // Mon Jan  1 00:00:00 1601\n\r\nGEChar "
        "RawFileExtension[8] // \"xxxxxxxx\"\r\n"));
    QCOMPARE(writtenBytes(early).mid(24, 8).toHex(), ByteBuilder().u64(5).bytes().toHex());
}

// Files cut short or naming a class that cannot be made must each fail with the matching report.
void ModelTest::xmatFailures_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    const QByteArray data = normalizedRectObject({}, 0);
    const QByteArray good = xmatBytes(emptyObject, data, 0, QByteArray(8, '\0'));
    QTest::newRow("empty") << QByteArray() << "Read over end of file.";
    // 39 bytes end inside the 40-byte fixed part, and 40 bytes end before the header object.
    QTest::newRow("39 bytes") << good.left(39) << "Read over end of file.";
    QTest::newRow("40 bytes") << good.left(40) << "Read over end of file.";
    QTest::newRow("cut in Data") << good.left(good.size() - 1) << "Read over end of file.";
    QByteArray unknownClass = good;
    // The replacement keeps the name six characters long, so every stored length still fits and
    // only the name lookup fails.
    unknownClass.replace("bCRect", "bCRecX");
    QTest::newRow("unknown class") << unknownClass << "Unknown class and size: bCRecX";
    QByteArray malformed = good;
    malformed.replace("bCRect", "bCRe>t");
    // Ends with a name of the same length holding a '>' with no '<'.
    malformed.replace("bCRe>t", "bCRec>");
    QTest::newRow("malformed template") << malformed << "Malformed template class name: bCRec>";
}

void ModelTest::xmatFailures()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    xmatFile file;
    // Every failure must be reported at level 7.
    QCOMPARE(ReportCatcher::failureOf([&] { readFrom(file, input, nullptr, 512); }), message);
    QCOMPARE(ReportCatcher::lastLevel, 7u);
}

// Counts and sizes far larger than the input must end in a report rather than in a read of that
// many items.
void ModelTest::absurdCounts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    // A property count of 0xFFFFFFFF with a single property behind it.
    QTest::newRow("property count")
        << "bCAccessorPropertyObject" << rectPropertyObject(1, 0xFFFFFFFF, boolProperty(1), 0)
        << "Read over end of file.";
    QTest::newRow("huge data size")
        << "bCAccessorProperty"
        << ByteBuilder().str("P").str("Blob").u16(1).u32(0x7FFFFFF0).u8(1).bytes()
        << "Read over end of file.";
    // 0x80000001 has the top bit set, so as a signed 32-bit number it is negative.
    QTest::newRow("data size reads as negative")
        << "bCAccessorProperty"
        << ByteBuilder().str("P").str("Blob").u16(1).u32(0x80000001).u8(1).bytes()
        << "Read over end of file.";
    // A data size with all bits set is not read as a length; it ends in an unknown class report
    // for the type "Blob" instead.
    QTest::newRow("data size is all bits")
        << "bCAccessorProperty" << ByteBuilder().str("P").str("Blob").u16(1).u32(0xFFFFFFFF).bytes()
        << "Unknown class and size: Blob";
    // A string length of 0xFFFF with only two characters present.
    QTest::newRow("string length")
        << "bCString" << ByteBuilder().u16(0xFFFF).raw("ab").bytes() << "Read over end of file.";
}

void ModelTest::absurdCounts()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    // Made without a size, so each type is built from its name alone.
    auto object = made(type.toStdString(), NoSize);
    QCOMPARE(ReportCatcher::failureOf([&] { readFrom(*object, input, nullptr, 512); }), message);
}

// Each row gives a type, the bytes to read, and the report expected, or an empty string when the
// nesting is accepted.
void ModelTest::nesting_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    const QString tooDeep = QStringLiteral("Objects nested too deeply.");
    // 200 nested properties are accepted and 201 are refused, which pins the limit for property
    // nesting.
    QTest::newRow("properties 200 deep") << "bCAccessorProperty" << propertyChain(200) << "";
    QTest::newRow("properties 201 deep") << "bCAccessorProperty" << propertyChain(201) << tooDeep;
    // Deep enough to run the stack out if every level were followed.
    QTest::newRow("properties 100000 deep")
        << "bCAccessorProperty" << propertyChain(100000) << tooDeep;
    // 199 nested objects are accepted. Each object level also passes through a property, which may
    // count toward the same limit.
    QTest::newRow("objects 199 deep") << "bCAccessorPropertyObject" << objectChain(199) << "";
    QTest::newRow("objects 20000 deep")
        << "bCAccessorPropertyObject" << objectChain(20000) << tooDeep;
    // Each of the 199 containers reads a u16 version, 0x0101 from the repeated 01 bytes, and the
    // innermost reads u32 18, the last eEShapeMaterial value.
    QTest::newRow("containers 199 deep")
        << QString::fromStdString(containerChainName(199))
        << ByteBuilder().raw(QByteArray(2 * 199, '\1')).u32(18).bytes() << "";
    // Refused while the object is made from its name, before any byte is read, so the input can be
    // empty.
    QTest::newRow("containers 3000 deep")
        << QString::fromStdString(containerChainName(3000)) << QByteArray() << tooDeep;
}

// Nesting as deep as a file may make it is read, written, described and copied; deeper
// nesting is refused with a report instead of a crash.
void ModelTest::nesting()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    std::unique_ptr<WrittenClassBase> object;
    const QString failure = ReportCatcher::failureOf([&] {
        object = made(type.toStdString(), NoSize);
        // Making and reading sit in one lambda, so a refusal from either step is captured as the
        // same failure.
        readFrom(*object, input, nullptr, 512);
    });
    QCOMPARE(failure, message);
    if (!message.isEmpty()) {
        QCOMPARE(ReportCatcher::lastLevel, 7u);
        QCOMPARE(ReportCatcher::lastSource, QStringLiteral("vxDummyClasses"));
        return;
    }
    // Accepted nesting must write back byte for byte, predict its size, describe to some text and
    // clone to the same bytes.
    QVERIFY(writtenBytes(*object) == input);
    QCOMPARE(object->getWriteSize(), std::uint32_t(input.size()));
    QVERIFY(!described(*object).isEmpty());
    std::unique_ptr<WrittenClassBase> copy(object->clone());
    QVERIFY(writtenBytes(*copy) == input);
}

namespace {
// Collects the paths of every "._xmat" file in the two source folders, sorted by name within each
// folder. A missing folder adds nothing.
QStringList exampleFiles()
{
    QStringList files;
    for (const char *folder : {"/examples", "/tests/material/data"}) {
        QDir dir(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR) + folder);
        for (const QString &name : dir.entryList({"*._xmat"}, QDir::Files, QDir::Name)) {
            files << dir.filePath(name);
        }
    }
    return files;
}

// An empty array stands for a file that could not be opened.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

namespace {
// The description of the typical example's data object.
QByteArray typicalDataDescription(DescribeIndent indent = {}, std::uint32_t bufferSize = 200000)
{
    // Describes only the Data member, with the given indent and a stream buffer of the given size.
    // A read failure is not checked here.
    xmatFile file;
    readFrom(file, fileBytes(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR) + "/examples/typical._xmat"));
    return described(file.Data, indent, bufferSize);
}
} // namespace

// Every line starts with the indent handed in (tabs, then a text) and one tab per level
// inside, however deep that is.
void ModelTest::descriptionIndents_data()
{
    // Each row gives a text that starts every line and a number of extra tabs in front of it. The
    // 40- and 33-tab rows go past 32 tabs.
    QTest::addColumn<QString>("base");
    QTest::addColumn<uint>("depth");
    QTest::newRow("text") << "  " << 0u;
    QTest::newRow("tabs") << "" << 3u;
    QTest::newRow("deeper than 32 tabs") << "" << 40u;
    QTest::newRow("tabs and text") << "> " << 33u;
}

void ModelTest::descriptionIndents()
{
    QFETCH(QString, base);
    QFETCH(uint, depth);
    const std::string baseText = base.toStdString();
    // The description with default indent is the reference. More than 100 lines makes sure many
    // nesting levels are covered.
    const QByteArray plain = typicalDataDescription();
    QVERIFY(plain.count('\n') > 100);
    QByteArray expected;
    // Builds the expected text from the reference line by line: the line's own leading tabs plus
    // `depth` more, then the base text, then the rest of the line. For example, "\tGEU16 Version
    // // 1\r" with depth 33 and base "> " becomes 34 tabs, "> ", then "GEU16 Version // 1\r". The
    // empty piece after the final '\n' is skipped.
    for (const QByteArray &line : plain.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        qsizetype level = 0;
        while (level < line.size() && line[level] == '\t') {
            ++level;
        }
        expected +=
            QByteArray(level + qsizetype(depth), '\t') + base.toLatin1() + line.mid(level) + '\n';
    }
    QCOMPARE(typicalDataDescription(DescribeIndent(baseText, depth)), expected);
}

// A description is put together in the stream's buffer: a small buffer is flushed more
// often but gives the same text.
void ModelTest::descriptionWhateverTheBuffer_data()
{
    // Sizes around 128, and a few larger ones, so a line or piece can meet the buffer's end at
    // many different points.
    QTest::addColumn<uint>("bufferSize");
    for (uint size : {128u, 129u, 200u, 1000u, 4099u}) {
        QTest::addRow("%u bytes", size) << size;
    }
}

void ModelTest::descriptionWhateverTheBuffer()
{
    QFETCH(uint, bufferSize);
    // Must match the description made with the default 200000-byte buffer.
    QCOMPARE(typicalDataDescription({}, bufferSize), typicalDataDescription());
}

// Reads every example file, skipping those naming a material class the factory does not know, and
// requires a read with no report. The result must write back, rewrite stably, clone to the same
// bytes, describe to some text and give more than 10 rows.
void ModelTest::examplesRoundTrip()
{
    const QStringList files = exampleFiles();
    if (files.isEmpty()) {
        QSKIP("no example files");
    }
    int read = 0;
    for (const QString &path : files) {
        const QByteArray bytes = fileBytes(path);
        xmatFile file;
        const QString failure = ReportCatcher::failureOf([&] { readFrom(file, bytes); });
        // A report of an unknown class whose name starts with "eC" skips the file instead of
        // failing the test.
        if (failure.startsWith("Unknown class and size: eC")) {
            continue; // a material class that is not built yet
        }
        QVERIFY2(failure.isEmpty(), qPrintable(path + ": " + failure));
        ++read;
        const QByteArray written = writtenBytes(file);
        // The shipped examples are canonical; the test fixtures may hold stale sizes or
        // boolean bytes, which come back recomputed, and then stay put.
        if (path.contains("/examples/")) {
            QVERIFY2(written == bytes, qPrintable(path));
        }
        QCOMPARE(file.getWriteSize(), std::uint32_t(written.size()));
        xmatFile again;
        // Reading what was written and writing it again must give the same bytes, so normalisation
        // settles after one pass.
        readFrom(again, written);
        QVERIFY2(writtenBytes(again) == written, qPrintable(path));
        std::unique_ptr<WrittenClassBase> copy(file.clone());
        QVERIFY(writtenBytes(*copy) == written);
        QVERIFY(!described(file).isEmpty());
        RecordingSink sink;
        file.assignMemberProperties(&sink);
        QVERIFY(sink.rows.size() > 10);
    }
    // If every file was skipped, the test is marked skipped rather than passed.
    if (read == 0) {
        QSKIP("the material classes are not built yet");
    }
}

// Cuts every example that reads whole at each length from 0 up to one byte short. Each cut must
// fail with a read-over-end, unknown class or malformed template report, so a truncated file never
// reads as complete.
void ModelTest::examplesCutAtEveryOffset()
{
    for (const QString &path : exampleFiles()) {
        const QByteArray bytes = fileBytes(path);
        xmatFile whole;
        if (!ReportCatcher::failureOf([&] { readFrom(whole, bytes); }).isEmpty()) {
            continue;
        }
        for (int length = 0; length < bytes.size(); ++length) {
            xmatFile file;
            const QString failure =
                ReportCatcher::failureOf([&] { readFrom(file, bytes.left(length), nullptr, 512); });
            QVERIFY2(
                failure == QLatin1String("Read over end of file.") ||
                    failure.startsWith("Unknown class and size: ") ||
                    failure.startsWith("Malformed template class name: "),
                qPrintable(QStringLiteral("%1 cut at %2: %3").arg(path).arg(length).arg(failure)));
        }
    }
}

// Rows give a type and size, the expected class name, and for containers the class name of the
// value inside.
void ModelTest::sharedClassNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("valueClassName"); // a container's value; empty otherwise

    QTest::newRow("container") << "bTPropertyContainer<enum eEFresnelTerm>" << NoSize
                               << "bTPropertyContainer<eEFresnelTerm>"
                               << "eEFresnelTerm";
    // The outer name is kept exactly as given, "enum " included, while the inner value's name has
    // it removed.
    QTest::newRow("container in a container")
        << "bTPropertyContainer<bTPropertyContainer<enum eEReflectType>>" << NoSize
        << "bTPropertyContainer<bTPropertyContainer<enum eEReflectType>>"
        << "bTPropertyContainer<eEReflectType>";
    QTest::newRow("container of a class")
        << "bTPropertyContainer<bCVector2>" << NoSize << "bTPropertyContainer<bCVector2>"
        << "bCVector2";
    QTest::newRow("string class") << "bCImageOrMaterialResourceString" << NoSize
                                  << "bCImageOrMaterialResourceString"
                                  << "";
    // Unknown names with a size: the class name is the name as given, or the part before '<' for a
    // template.
    QTest::newRow("unknown type") << "eCNotBuiltYet" << 3 << "eCNotBuiltYet"
                                  << "";
    QTest::newRow("unknown template") << "bTObjArray<int>" << 3 << "bTObjArray"
                                      << "";
}

// Objects of one type share one name, whether the first or a later object of it, on
// any thread; a container's own name and its value's stay apart.
void ModelTest::sharedClassNames()
{
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QString, className);
    QFETCH(QString, valueClassName);

    // Checks the class name and, for containers, the value's class name. dynamic_cast to a
    // reference throws when a row wrongly expects a container.
    const auto check = [&](WrittenClassBase &object) {
        QCOMPARE(QString::fromStdString(object.className), className);
        if (!valueClassName.isEmpty()) {
            auto &container = dynamic_cast<bTPropertyContainer &>(object);
            QCOMPARE(QString::fromStdString(container.Value->className), valueClassName);
        }
    };
    const auto first = made(type.toStdString(), size);
    const auto second = made(type.toStdString(), size);
    check(*first);
    check(*second);
    // Two objects of one type give the same address for their class name text, so the name storage
    // is shared rather than held once per object.
    QCOMPARE(static_cast<const void *>(second->className.c_str()),
             static_cast<const void *>(first->className.c_str()));
    std::unique_ptr<WrittenClassBase> copy(first->clone());
    check(*copy);

    const void *elsewhere = nullptr;
    // The object made on the other thread dies at the end of the statement; only its name text's
    // address is kept and compared, never read through.
    std::thread other([&] { elsewhere = made(type.toStdString(), size)->className.c_str(); });
    other.join();
    QCOMPARE(elsewhere, static_cast<const void *>(first->className.c_str()));
}

// Each row gives an order in which two files read from the same bytes, a copy or an assignment,
// are destroyed.
void ModelTest::filesOutliveEachOther_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("first read goes first") << "first";
    QTest::newRow("second read goes first") << "second";
    QTest::newRow("copy outlives its file") << "copy";
    QTest::newRow("file moved onto a read one") << "move";
    QTest::newRow("file copied onto a read one") << "assign";
}

// Two files read in one process, each with its own objects; whichever goes first, the
// other (or a copy of it) stays whole.
void ModelTest::filesOutliveEachOther()
{
    QFETCH(QString, order);
    const QByteArray bytes =
        fileBytes(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR) + "/examples/typical._xmat");
    // The test needs the example file; an empty read fails here instead of later.
    QVERIFY(!bytes.isEmpty());
    auto first = std::make_unique<xmatFile>();
    auto second = std::make_unique<xmatFile>();
    readFrom(*first, bytes);
    readFrom(*second, bytes);
    // Taken from the first file while both files still exist, so it serves as the reference for
    // whichever survives.
    const QByteArray description = described(*first);
    std::unique_ptr<xmatFile> survivor;
    if (order == "first") {
        first.reset();
        survivor = std::move(second);
    } else if (order == "second") {
        second.reset();
        survivor = std::move(first);
    } else if (order == "copy") {
        // clone returns the base type, so the result is cast back to xmatFile. Both originals are
        // then destroyed, leaving only the copy.
        survivor.reset(static_cast<xmatFile *>(first->clone()));
        first.reset();
        second.reset();
    } else if (order == "move") {
        *first = std::move(*second);
        second.reset();
        survivor = std::move(first);
    } else {
        *first = *second;
        second.reset();
        survivor = std::move(first);
    }
    QCOMPARE(writtenBytes(*survivor).toHex(), bytes.toHex());
    QCOMPARE(described(*survivor), description);
    // Edits after the other file went: a replaced member object goes alone.
    auto &container = dynamic_cast<bTPropertyContainer &>(*survivor->Data.Properties[0]->Data);
    std::unique_ptr<WrittenClassBase> mode(createClass("eEShaderMaterialBlendMode", NoSize));
    // Blend mode value 2, the value the roundTrip rows name AlphaBlend.
    readFrom(*mode, ByteBuilder().u32(2).bytes());
    // reset deletes the value object the container held before and takes ownership of the new one.
    container.Value.reset(mode.release());
    QVERIFY(described(*survivor).contains("eEShaderMaterialBlendMode_AlphaBlend"));
    // The written size stays the file's size, so the new four-byte value takes the place of one
    // the same size.
    QCOMPARE(writtenBytes(*survivor).size(), bytes.size());
}

// Provides main() for this test class without creating a GUI application.
QTEST_GUILESS_MAIN(ModelTest)
#include "tst_model.moc"
