// SPDX-License-Identifier: GPL-3.0-or-later
// An enumeration value that falls on a slot without a name (colour component 5) is a
// valid value: every place that shows values shows its number, and every place that takes
// values back takes it.
#include "GraphDot.h"
#include "MaterialJson.h"
#include "MaterialRows.h"
#include "RowsText.h"
#include "ShaderGraph.h"
#include "XmatComposer.h"
#include "qtpropertybrowser.h"
#include "qtpropertymanager.h"
#include "vxFileStream.h"
#include "vxPropertyLinker.h"
#include "xmatFile.h"

#include <QtTest>

#include <memory>

using namespace vxDummyClass;

namespace {

// A light-streaks shader whose diffuse proxy (component 5, modifier Saturate) takes a
// constant, and a mask whose colour proxy (component 5) names no element.
const char *const Fixture = R"(
    define eb 1 { group Inherited { u16 Version 2 guid Token $1 u32 0 u32 0 u32 0 u32 0 bool Unknown 0 } }
    define cb 1 { group Inherited { u16 Version 1 use eb $1 } }
    define cp666 3 { u32 Version 666 u32 ColorComponent $1 u32 ColorModifier $2 guid Token $3 }
    header eCMaterialResource2 { classdata { u16 Version 1 } }
    data eCShaderLightStreaks {
        classdata {
            u16 Version 1
            group ColorSrcDiffuse { use cp666 5 3 "{A0000000-0000-0000-0000-000000000001}" }
            group Inherited {
                u16 Version 1
                use eb "{F0000000-0000-0000-0000-000000000000}"
                elements ShaderElements {
                    object eCColorSrcConstant { classdata { u16 Version 1
                        use cb "{A0000000-0000-0000-0000-000000000001}" } }
                    object eCColorSrcMask { classdata { u16 Version 1
                        group Color { use cp666 5 0 "{DEAD0000-0000-0000-0000-000000000009}" }
                        use cb "{B0000000-0000-0000-0000-000000000002}" } }
                }
            }
        }
    })";

// Address of the diffuse proxy's component, in the path form MaterialRows::find takes.
const char *const DiffuseComponent = "Data/ClassData/ColorSrcDiffuse/ColorComponent";

// Reads the composed bytes into a file object; nullptr only when the in-memory stream cannot be
// opened.
std::unique_ptr<xmatFile> readBytes(const std::string &bytes)
{
    vxInFileStream stream;
    if (!stream.openMemory("fixture", bytes, 200000)) {
        return nullptr;
    }
    auto file = std::make_unique<xmatFile>();
    file->read(stream);
    return file;
}

// Bytes written back from file, compared with the composed fixture to show a round trip.
std::string writtenBytes(xmatFile &file)
{
    vxOutFileStream stream;
    stream.openMemory("written", 200000);
    file.write(stream);
    return stream.memoryBytes();
}

// The first line of `text` that holds `part`, without its indentation.
QString lineWith(const std::string &text, const QString &part)
{
    // Splits on '\n' only and trims each line, so a trailing '\r' or indentation is dropped; when
    // no line holds part the empty result fails the comparison that follows.
    const QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.contains(part)) {
            return line.trimmed();
        }
    }
    return QString();
}

// The first drop-down row labelled `label`, depth first.
QtProperty *enumRow(const QList<QtProperty *> &rows, const QString &label)
{
    // Checks a row before its sub-rows and goes down fully before the next sibling; only rows
    // backed by an enum manager count, so a plain row with the same label is passed over.
    for (QtProperty *row : rows) {
        if (row->propertyName() == label &&
            qobject_cast<QtEnumPropertyManager *>(row->propertyManager()) != nullptr) {
            return row;
        }
        if (QtProperty *found = enumRow(row->subProperties(), label)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

class EnumTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void unnamedSlotShowsItsNumber_data();
    void unnamedSlotShowsItsNumber();
};

void EnumTextsTest::unnamedSlotShowsItsNumber_data()
{
    // Each row names one place that shows or takes the value, with the exact text expected there.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("shown");
    QTest::newRow("graph label") << "graph label"
                                 << "ColorSrcDiffuse (5, Saturate)";
    QTest::newRow("graph label of a dangling input") << "dangling label"
                                                     << "Color (5)";
    QTest::newRow("dot edge") << "dot edge"
                              << "e0 -> shader [label=\"ColorSrcDiffuse (5, Saturate)\"];";
    QTest::newRow("dot dangling input")
        << "dot dangling"
        << "missing_e1_0 -> e1 [label=\"Color (5)\", style=dashed, color=red];";
    QTest::newRow("drop-down row") << "drop-down"
                                   << "5";
    QTest::newRow("rows text") << "rows"
                               << "ColorComponent = 5";
    QTest::newRow("get and set") << "get"
                                 << "5";
    QTest::newRow("json") << "json"
                          << "\"ColorComponent\": 5,";
}

void EnumTextsTest::unnamedSlotShowsItsNumber()
{
    QFETCH(QString, place);
    QFETCH(QString, shown);
    // The fixture is composed afresh for every row, so nothing one row changes reaches another.
    const std::string bytes = xmatgen::composeFile(Fixture);
    const std::unique_ptr<xmatFile> file = readBytes(bytes);
    QVERIFY(file);

    if (place == QLatin1String("graph label") || place == QLatin1String("dangling label")) {
        const ShaderGraph graph = ShaderGraph::extract(*file);
        QCOMPARE(graph.nodes.size(), std::size_t(3));
        // Judged by the expected labels, node 0 is the shader, whose first input is the diffuse
        // proxy, and node 2 is the mask, whose colour input names no element.
        const GraphInput &input = place == QLatin1String("graph label")
                                      ? graph.nodes[0].inputs.at(0)
                                      : graph.nodes[2].inputs.at(0);
        QCOMPARE(QString::fromStdString(input.label()), shown);
    } else if (place.startsWith(QLatin1String("dot"))) {
        const std::string dot = graphToDot(ShaderGraph::extract(*file));
        // The line is found by its text before '[', e.g. "e0 -> shader " for the edge row, then
        // compared whole, so the label and the dashed red style must match too.
        QCOMPARE(lineWith(dot, shown.left(shown.indexOf(QLatin1Char('[')))), shown);
    } else if (place == QLatin1String("drop-down")) {
        vxPropertyLinker linker;
        file->assignMemberProperties(&linker);
        QtProperty *row = enumRow(linker.topLevelProperties(), QStringLiteral("ColorComponent"));
        QVERIFY(row);
        QCOMPARE(row->valueText(), shown);
        // The entry can be chosen like any other: each is distinct and none is empty.
        const QStringList names =
            static_cast<QtEnumPropertyManager *>(row->propertyManager())->enumNames(row);
        // Six names cover slots 0 to 5; the unnamed slot 5 is listed as its number, while slot 4
        // keeps its enumeration name.
        QCOMPARE(names.size(), 6);
        QCOMPARE(names.at(5), shown);
        QCOMPARE(names.at(4), QStringLiteral("eEShaderColorSrcComponent_A"));
    } else if (place == QLatin1String("rows")) {
        std::string text;
        // The writer hands its text over in pieces; each is appended and accepted by returning
        // true, and finish must report success.
        exchange::RowsTextWriter writer([&text](const char *data, std::size_t size) {
            text.append(data, size);
            return true;
        });
        file->assignMemberProperties(&writer);
        QVERIFY(writer.finish());
        // The trailing newline is part of the search, so a longer number such as "= 50" cannot
        // match.
        QVERIFY2(text.find(shown.toStdString() + "\n") != std::string::npos, text.c_str());
    } else if (place == QLatin1String("get")) {
        const exchange::MaterialRows rows(*file);
        std::string reason;
        // A negative row means the path did not resolve, and reason holds the explanation.
        const int row = rows.find(DiffuseComponent, reason);
        QVERIFY2(row >= 0, reason.c_str());
        QCOMPARE(QString::fromStdString(rows.valueText(row)), shown);
        // What get shows, set takes; a name still takes the named slots.
        exchange::RowValue value;
        QVERIFY2(rows.parseValue(row, shown.toStdString(), value, reason), reason.c_str());
        QCOMPARE(value.unsignedValue, std::uint64_t(5));
        // A named slot is still taken by name; "eEShaderColorSrcComponent_A" gives 4.
        QVERIFY(rows.parseValue(row, "eEShaderColorSrcComponent_A", value, reason));
        QCOMPARE(value.unsignedValue, std::uint64_t(4));
        // 6 lies past the last slot, 5, and is refused.
        QVERIFY(!rows.parseValue(row, "6", value, reason));
    } else if (place == QLatin1String("json")) {
        const std::string json = exchange::materialToJson(*file);
        QCOMPARE(lineWith(json, QStringLiteral("\"ColorComponent\"")), shown);
        // The number travels back to the same value and the same bytes.
        const std::unique_ptr<xmatFile> imported = exchange::materialFromJson(json);
        QVERIFY(imported);
        // Importing the JSON and writing it back gives exactly the composed bytes, so the number
        // loses nothing.
        QVERIFY(writtenBytes(*imported) == bytes);
    } else {
        QFAIL("unknown place");
    }
}

QTEST_MAIN(EnumTextsTest)
#include "tst_enumtexts.moc"
