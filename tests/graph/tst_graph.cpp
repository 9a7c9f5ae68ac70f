// SPDX-License-Identifier: GPL-3.0-or-later
// The shader graph seen from the model: nodes, inputs, edges and their labels on every
// sample file, dangling, unconnected and shared tokens, both color proxy shapes, texture
// coordinate proxies, the Graphviz text and the placement of nodes.
#include "ColorSourceClasses.h"
#include "GraphDot.h"
#include "GraphLayout.h"
#include "ShaderGraph.h"
#include "XmatComposer.h"
#include "formatGuid.h"
#include "vxFileStream.h"
#include "xmatFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <set>

using namespace vxDummyClass;

namespace {

// Parses a whole in-memory file. Only a failure to open the memory stream gives nullptr; otherwise
// the file object is returned with whatever read made of the bytes, so callers see parse trouble
// only through the graph's contents.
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

// Returns nullptr when the path cannot be opened for reading; otherwise the whole file goes
// through readBytes.
std::unique_ptr<xmatFile> readPath(const QString &path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = input.readAll();
    // The explicit length keeps any NUL bytes inside the file, which a plain C-string constructor
    // would cut at.
    return readBytes(std::string(bytes.constData(), std::size_t(bytes.size())));
}

// The names of the proxies an object's description shows at its own level or in its
// Inherited chain, read from the text rather than from the classes.
QStringList proxyNamesOf(WrittenClassBase &object)
{
    // Describes the object into a memory stream so the proxies are found the way the description
    // prints them, independently of how the graph code walks the classes.
    vxOutFileStream stream;
    stream.openMemory("description", 200000);
    object.describe(stream, std::string());
    // QString::fromLatin1 on c_str stops at the first NUL, so only text before any NUL in the
    // description is searched.
    const QString text = QString::fromLatin1(stream.memoryBytes().c_str());
    QStringList names;
    // Multiline mode lets ^ match at every line start, and only leading tabs may come before the
    // class name. Capture 2 is the proxy's member name, so a line such as "\teCColorSrcProxy
    // ColorSrcDiffuse {" yields "ColorSrcDiffuse". Being static, the pattern is compiled once for
    // all calls.
    static const QRegularExpression line(
        QStringLiteral("^\\t*(eCColorSrcProxy|eCTexCoordSrcProxy) (\\w+) \\{"),
        QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(text); match.hasNext();) {
        names << match.next().captured(2);
    }
    return names;
}

// Keeps the node's input order, so comparisons against proxyNamesOf also check order.
QStringList inputNames(const GraphNode &node)
{
    QStringList names;
    for (const GraphInput &input : node.inputs) {
        names << QString::fromStdString(input.name);
    }
    return names;
}

// A light-streaks shader whose diffuse proxy holds `diffuse` and whose elements are
// `elements` (each an "object ..." block).
std::string shaderFile(const std::string &diffuse, const std::string &elements)
{
    // The defines give the blocks used here and by the helpers below: eb writes an Inherited group
    // with a token and four zero u32s, cb wraps eb in one more Inherited level, cp666 writes a
    // proxy with component, modifier and token, and cp665 writes a proxy with a token only. The
    // shader itself carries the F0000000 token through eb.
    return xmatgen::composeFile(R"(
        define eb 1 { group Inherited { u16 Version 2 guid Token $1 u32 0 u32 0 u32 0 u32 0 bool Unknown 0 } }
        define cb 1 { group Inherited { u16 Version 1 use eb $1 } }
        define cp666 3 { u32 Version 666 u32 ColorComponent $1 u32 ColorModifier $2 guid Token $3 }
        define cp665 1 { u32 Version 665 guid Token $1 }
        header eCMaterialResource2 { classdata { u16 Version 1 } }
        data eCShaderLightStreaks {
            classdata {
                u16 Version 1
                group ColorSrcDiffuse { )" +
                                diffuse + R"( }
                group Inherited {
                    u16 Version 1
                    use eb "{F0000000-0000-0000-0000-000000000000}"
                    elements ShaderElements { )" +
                                elements + R"( }
                }
            }
        })");
}

// A mask element identified by `token`, whose Color proxy is the text `input`, so a test can point
// that proxy at any token.
std::string mask(const std::string &token, const std::string &input)
{
    return "object eCColorSrcMask { classdata { u16 Version 1 group Color { " + input +
           " } use cb \"" + token + "\" } }";
}

// A constant element whose only content is its identifying token, used as a plain source for other
// proxies.
std::string constant(const std::string &token)
{
    return "object eCColorSrcConstant { classdata { u16 Version 1 use cb \"" + token + "\" } }";
}

// TokenA and TokenB are carried by elements in the fixtures below, so proxies naming them can
// connect.
const char *const TokenA = "{A0000000-0000-0000-0000-000000000001}";
const char *const TokenB = "{B0000000-0000-0000-0000-000000000002}";
// No element in any fixture carries this token, so a proxy naming it dangles.
const char *const Missing = "{DEAD0000-0000-0000-0000-000000000009}";
// The inputStates rows expect a proxy holding this token to be unconnected rather than dangling.
const char *const Zero = "{00000000-0000-0000-0000-000000000000}";

// Wraps a token in double quotes, as the composer text expects for guid values.
std::string q(const char *token)
{
    return std::string("\"") + token + "\"";
}

} // namespace

// Qt Test runs each private slot as one test, and a slot ending in _data supplies the rows that
// QFETCH reads in the slot of the same name without the suffix.
class TestGraph : public QObject
{
    Q_OBJECT

private slots:
    void everySampleFile_data();
    void everySampleFile();
    void typicalExample();
    void inputStates_data();
    void inputStates();
    void duplicateTokens();
    void colorProxyLabels_data();
    void colorProxyLabels();
    void texCoordProxies();
    void leafShaderAndNonShader();
    void listEntriesThatAreNoElements();
    void dotText();
    void placement_data();
    void placement();
    void linkRefusal_data();
    void linkRefusal();
    void refreshedInputAgreesWithAFreshGraph_data();
    void refreshedInputAgreesWithAFreshGraph();
};

// One row per *._xmat file in the examples folder and in tests/material/data below the source
// directory, named after the file; a folder that does not exist adds no rows.
void TestGraph::everySampleFile_data()
{
    QTest::addColumn<QString>("path");
    const QString source = QStringLiteral(GLAZEWRIGHT_SOURCE_DIR);
    for (const QString &folder : {source + "/examples", source + "/tests/material/data"}) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*._xmat")}, QDir::Files);
        for (const QString &name : names) {
            QTest::newRow(qPrintable(name)) << folder + "/" + name;
        }
    }
}

// Nodes are the output plus one per element; each node's inputs are exactly the proxies its
// description names; every input whose token an element carries is one edge with the proxy's
// name, from that element.
void TestGraph::everySampleFile()
{
    QFETCH(QString, path);
    const auto file = readPath(path);
    QVERIFY(file);
    const ShaderGraph graph = ShaderGraph::extract(*file);
    auto *shaderData = file->Data.ClassData.get();
    QVERIFY(shaderData);
    // A file that is not a shader must give an empty graph, and then either its description shows
    // no proxies or its class name does not begin with eCShader.
    if (!graph.isShader()) {
        QVERIFY(graph.nodes.empty());
        QVERIFY(graph.edges.empty());
        QVERIFY(proxyNamesOf(*shaderData).isEmpty() ||
                !shaderData->className.starts_with("eCShader"));
        return;
    }
    // The output node's inputs must equal the first inputs.size() proxy names of the description,
    // in order; names after those in the text are not checked against the output node.
    QCOMPARE(inputNames(graph.nodes[0]),
             proxyNamesOf(*shaderData).mid(0, graph.nodes[0].inputs.size()));
    QCOMPARE(graph.nodes[0].className, shaderData->className);

    std::size_t connected = 0;
    for (std::size_t i = 1; i < graph.nodes.size(); ++i) {
        const GraphNode &node = graph.nodes[i];
        // Node i stands for element i - 1, so element nodes follow the element list with no gaps.
        QCOMPARE(node.elementIndex, int(i) - 1);
        // Only nodes that hold an object are checked against their description.
        if (node.object) {
            QCOMPARE(inputNames(node), proxyNamesOf(*node.object));
        }
    }
    for (const GraphNode &node : graph.nodes) {
        for (const GraphInput &input : node.inputs) {
            if (input.state == GraphInput::State::Connected) {
                ++connected;
                // A connected input's source node must carry exactly the token the input holds.
                QCOMPARE(graph.nodes[std::size_t(input.sourceNode)].tokenText(), input.tokenText());
            }
        }
    }
    // Every connected input yields one edge and no other input yields any, so the counts match;
    // dangling and unconnected inputs add nothing.
    QCOMPARE(graph.edges.size(), connected);
    for (const GraphEdge &edge : graph.edges) {
        const GraphInput &input = graph.nodes[std::size_t(edge.to)].inputs[std::size_t(edge.input)];
        QCOMPARE(edge.from, input.sourceNode);
        // A label is the input name possibly followed by a suffix, as "ColorSrcDiffuse (RGB)"
        // begins with "ColorSrcDiffuse".
        QVERIFY(edge.label.starts_with(input.name));
    }
}

void TestGraph::typicalExample()
{
    // Seven elements give nodes 0 to 7, with node 0 the output and node i element i - 1.
    const auto file = readPath(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"));
    QVERIFY(file);
    const ShaderGraph graph = ShaderGraph::extract(*file);
    QVERIFY(graph.isShader());
    QCOMPARE(graph.elementCount(), 7);
    QCOMPARE(graph.nodes[0].className, std::string("eCShaderDefault"));
    QCOMPARE(graph.nodes[1].detail, std::string("Textures/Stone_Quarry_Diffuse.dds"));
    QVERIFY(graph.nodes[5].hasColor);
    // QCOMPARE on floats compares fuzzily, so 0.82f need not match bit for bit.
    QCOMPARE(graph.nodes[5].color[0], 0.82f);
    QCOMPARE(graph.nodes[6].detail, std::string("CombinerType: Multiply"));
    // The node's stored rectangle, read as left, top, right, bottom.
    QCOMPARE(graph.nodes[1].layout(), (std::array<std::uint32_t, 4>{10, 10, 110, 60}));

    // Comparing sets checks the edges as (from, to, label) triples regardless of their order.
    std::set<std::tuple<int, int, std::string>> edges;
    for (const GraphEdge &edge : graph.edges) {
        edges.insert({edge.from, edge.to, edge.label});
        QVERIFY(!edge.ambiguous);
    }
    // Node 6, the multiply combiner, feeds the diffuse input and itself takes nodes 1 and 5; node
    // 4 feeds the coordinates of nodes 1, 2 and 3, whose edges carry the bare name TexCoord with
    // no component.
    const std::set<std::tuple<int, int, std::string>> expected = {
        {6, 0, "ColorSrcDiffuse (RGB)"},
        {1, 0, "ColorSrcOpacity (A)"},
        {3, 0, "ColorSrcSpecular (R)"},
        {7, 0, "ColorSrcSpecularPower (Default, Saturate)"},
        {2, 0, "ColorSrcNormal (RGB)"},
        {4, 1, "TexCoord"},
        {4, 2, "TexCoord"},
        {4, 3, "TexCoord"},
        {1, 6, "ColorSrc1 (RGB)"},
        {5, 6, "ColorSrc2 (RGB)"},
    };
    QCOMPARE(edges, expected);
    // Input 2 of the output exists but is unconnected, and it gives no edge in the expected set.
    QCOMPARE(graph.nodes[0].inputs[2].name, std::string("ColorSrcSelfIllumination"));
    QCOMPARE(graph.nodes[0].inputs[2].state, GraphInput::State::Unconnected);
    QCOMPARE(graph.nodes[4].inputs[0].state, GraphInput::State::Unconnected);
    QVERIFY(graph.duplicates.empty());
}

void TestGraph::inputStates_data()
{
    // source is the expected sourceNode of the output's diffuse input, -1 when it has none.
    QTest::addColumn<QByteArray>("diffuse");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("source");
    // TokenB is carried by the constant, which is element 1 and so node 2.
    QTest::newRow("connected") << QByteArray(TokenB) << int(GraphInput::State::Connected) << 2;
    QTest::newRow("all zero") << QByteArray(Zero) << int(GraphInput::State::Unconnected) << -1;
    QTest::newRow("dangling") << QByteArray(Missing) << int(GraphInput::State::Dangling) << -1;
    // The element identity is the token alone; the shader's own token is no element.
    QTest::newRow("shader's own token") << QByteArray("{F0000000-0000-0000-0000-000000000000}")
                                        << int(GraphInput::State::Dangling) << -1;
}

void TestGraph::inputStates()
{
    QFETCH(QByteArray, diffuse);
    QFETCH(int, state);
    QFETCH(int, source);
    // The output's diffuse proxy holds the row's token; element 0 is mask A whose Color names
    // Missing, and element 1 is constant B, giving three nodes.
    const auto file =
        readBytes(shaderFile("use cp665 \"" + diffuse.toStdString() + "\"",
                             mask(TokenA, "use cp665 " + q(Missing)) + constant(TokenB)));
    const ShaderGraph graph = ShaderGraph::extract(*file);
    QCOMPARE(graph.nodes.size(), std::size_t(3));
    const GraphInput &input = graph.nodes[0].inputs.at(0);
    QCOMPARE(int(input.state), state);
    QCOMPARE(input.sourceNode, source);
    // The mask's dangling input adds no edge, so only a connected diffuse input makes the count 1.
    QCOMPARE(graph.edges.size(), std::size_t(source < 0 ? 0 : 1));
    // A dangling input is kept on its node, with its token, and not turned into an edge.
    const GraphInput &maskInput = graph.nodes[1].inputs.at(0);
    QCOMPARE(maskInput.state, GraphInput::State::Dangling);
    QCOMPARE(maskInput.tokenText(), std::string(Missing));
}

void TestGraph::duplicateTokens()
{
    // Constants A, B, A become nodes 1, 2 and 3, so token A is carried twice, and the output's
    // diffuse input names A.
    const auto file = readBytes(shaderFile("use cp665 " + q(TokenA),
                                           constant(TokenA) + constant(TokenB) + constant(TokenA)));
    const ShaderGraph graph = ShaderGraph::extract(*file);
    QCOMPARE(graph.duplicates.size(), std::size_t(1));
    QCOMPARE(graph.duplicates[0].token, std::string(TokenA));
    // Each duplicate lists every node carrying the token, in node order.
    QCOMPARE(graph.duplicates[0].nodes, (std::vector<int>{1, 3}));
    QVERIFY(graph.nodes[1].duplicateToken);
    QVERIFY(!graph.nodes[2].duplicateToken);
    QVERIFY(graph.nodes[3].duplicateToken);
    // The input still draws from the first carrier, marked as ambiguous.
    QCOMPARE(graph.edges.size(), std::size_t(1));
    QCOMPARE(graph.edges[0].from, 1);
    QVERIFY(graph.edges[0].ambiguous);
}

void TestGraph::colorProxyLabels_data()
{
    // proxy is the text of the mask's Color proxy up to its token, which the test appends; choice
    // is the expected hasColorChoice.
    QTest::addColumn<QByteArray>("proxy");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("choice");
    // A Version 665 proxy has no component or modifier, so its label is the bare input name.
    QTest::newRow("665") << QByteArray("use cp665 ") << "Color" << false;
    // As these rows show, component 0 reads Default, 1 RGB and 4 A, modifier 0 adds nothing and 2
    // adds Invert.
    QTest::newRow("666 default") << QByteArray("use cp666 0 0 ") << "Color (Default)" << true;
    QTest::newRow("666 component") << QByteArray("use cp666 4 0 ") << "Color (A)" << true;
    QTest::newRow("666 modifier") << QByteArray("use cp666 1 2 ") << "Color (RGB, Invert)" << true;
    // Values without a name are printed as raw numbers, 4294967295 being the largest u32.
    QTest::newRow("666 out of range")
        << QByteArray("use cp666 99 4294967295 ") << "Color (99, 4294967295)" << true;
    // Written out by hand because cp665 and cp666 fix the version; its two unnamed u32s, 2 and 0,
    // give the R component.
    QTest::newRow("1000") << QByteArray("u32 Version 1000 u32 2 u32 0 guid Token ") << "Color (R)"
                          << true;
}

void TestGraph::colorProxyLabels()
{
    QFETCH(QByteArray, proxy);
    QFETCH(QString, label);
    QFETCH(bool, choice);
    const auto file =
        readBytes(shaderFile("use cp665 " + q(TokenA),
                             mask(TokenA, proxy.toStdString() + q(TokenB)) + constant(TokenB)));
    const ShaderGraph graph = ShaderGraph::extract(*file);
    const GraphInput &input = graph.nodes[1].inputs.at(0);
    QCOMPARE(input.hasColorChoice, choice);
    QCOMPARE(QString::fromStdString(input.label()), label);
    QCOMPARE(graph.edges.size(), std::size_t(2));
    // The test expects the output's edge first and the mask's second, so edges[1] is the edge
    // drawn from this proxy.
    QCOMPARE(QString::fromStdString(graph.edges[1].label), label);
}

void TestGraph::texCoordProxies()
{
    // Bump offset carrying A through eb: its Height proxy names B and its TexCoord names C.
    const std::string bump = R"(object eCTexCoordSrcBumpOffset { classdata {
        u16 Version 1
        group Height { use cp666 2 0 )" +
                             q(TokenB) + R"( }
        group TexCoord { u32 VertexTexCoord 3 guid Token "{C0000000-0000-0000-0000-000000000003}" }
        group Inherited { u16 Version 1 use eb )" +
                             q(TokenA) + R"( } } })";
    // Oscillator carrying C, whose TexCoord names A; this closes a loop with the bump offset.
    const std::string oscillator = R"(object eCTexCoordSrcOscillator { classdata {
        group TexCoord { u32 VertexTexCoord 0 guid Token )" +
                                   q(TokenA) + R"( }
        group Inherited { u16 Version 1 use eb "{C0000000-0000-0000-0000-000000000003}" } } })";
    // Sampler carrying B, with an image path property and a TexCoord naming A.
    const std::string sampler = R"(object eCColorSrcSampler {
        property ImageFilePath bCImageResourceString { str "Textures/Bumps.dds" }
        classdata { u16 Version 1
        group TexCoord { u32 VertexTexCoord 1 guid Token )" +
                                q(TokenA) + R"( }
        u32 Unknown 0 use cb )" +
                                q(TokenB) + R"( } })";
    const auto file = readBytes(shaderFile("use cp665 " + q(TokenB), bump + oscillator + sampler));
    const ShaderGraph graph = ShaderGraph::extract(*file);
    // Nodes: 1 bump offset, 2 oscillator, 3 sampler.
    QCOMPARE(graph.nodes.size(), std::size_t(4));
    QCOMPARE(inputNames(graph.nodes[1]), (QStringList{"Height", "TexCoord"}));
    QVERIFY(!graph.nodes[1].inputs[0].texCoord);
    // Only the TexCoord group counts as a texture coordinate input, not the Height color proxy.
    QVERIFY(graph.nodes[1].inputs[1].texCoord);
    // Height draws from the sampler (node 3) and TexCoord from the oscillator (node 2); both the
    // oscillator and the sampler draw their coordinates from the bump offset (node 1).
    QCOMPARE(graph.nodes[1].inputs[0].sourceNode, 3);
    QCOMPARE(graph.nodes[1].inputs[1].sourceNode, 2);
    QCOMPARE(graph.nodes[2].inputs[0].sourceNode, 1);
    QCOMPARE(graph.nodes[3].inputs[0].sourceNode, 1);
    // A texture coordinate input's label is its bare name, with no component suffix.
    QCOMPARE(graph.nodes[3].inputs[0].label(), std::string("TexCoord"));
    QCOMPARE(graph.nodes[3].detail, std::string("Textures/Bumps.dds"));
    // Five edges: output from sampler, bump from sampler and oscillator, oscillator and sampler
    // from bump.
    QCOMPARE(graph.edges.size(), std::size_t(5));
}

void TestGraph::leafShaderAndNonShader()
{
    const auto leafs = readPath(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/leafs._xmat"));
    QVERIFY(leafs);
    const ShaderGraph graph = ShaderGraph::extract(*leafs);
    QVERIFY(graph.isShader());
    QCOMPARE(graph.nodes[0].className, std::string("eCShaderLeafs"));
    // Only a lower bound on the count, with the diffuse proxy first.
    QVERIFY(graph.nodes[0].inputs.size() >= 6);
    QCOMPARE(graph.nodes[0].inputs[0].name, std::string("ColorSrcDiffuse"));

    const auto resource = readBytes(xmatgen::composeFile(R"(
        header eCMaterialResource2 { classdata { u16 Version 1 } }
        data eCMaterialResource2 { classdata { u16 Version 1 } })"));
    const ShaderGraph none = ShaderGraph::extract(*resource);
    QVERIFY(!none.isShader());
    QVERIFY(none.nodes.empty());
    // A non-shader still gives valid Graphviz: an empty graph name, the shared header lines and no
    // nodes.
    QCOMPARE(QString::fromStdString(graphToDot(none)),
             QStringLiteral("digraph \"\" {\n    rankdir=LR;\n    node [shape=box, "
                            "fontname=\"sans-serif\"];\n}\n"));
}

void TestGraph::listEntriesThatAreNoElements()
{
    // A ramp and a proxy standing in the element list are nodes without identity: nothing
    // links to them, and a proxy naming their would-be token dangles.
    const auto file = readBytes(shaderFile(
        "use cp665 " + q(TokenA), "object eCColorScale { classdata { colorscale version 3 { } } }"
                                  "object eCColorSrcProxy { classdata { use cp665 " +
                                      q(TokenA) +
                                      " } }"
                                      "object eCColorSrcBase { has 0 }"));
    const ShaderGraph graph = ShaderGraph::extract(*file);
    // The three list entries still take node places 1 to 3, keeping node positions aligned with
    // element positions.
    QCOMPARE(graph.nodes.size(), std::size_t(4));
    for (std::size_t i = 1; i < 4; ++i) {
        QVERIFY(!graph.nodes[i].base);
        QVERIFY(graph.nodes[i].inputs.empty());
    }
    QCOMPARE(graph.nodes[0].inputs[0].state, GraphInput::State::Dangling);
    QVERIFY(graph.edges.empty());
}

void TestGraph::dotText()
{
    // The output's diffuse names mask A with component 1; mask A's Color names Missing, so it
    // dangles; mask B's Color holds Zero, so it stays unconnected.
    const auto file = readBytes(
        shaderFile("use cp666 1 0 " + q(TokenA),
                   mask(TokenA, "use cp665 " + q(Missing)) + mask(TokenB, "use cp665 " + q(Zero))));
    const std::string dot = graphToDot(ShaderGraph::extract(*file));
    // The output is named shader and elements e plus their index. Every layout is 0,0,0,0 because
    // the eb block writes zeros there. Mask B has no edge to anything, and its unconnected input
    // shows only as an attribute. The dangling input becomes a red plaintext node named after
    // element 0 and input 0, showing the missing token, with a dashed red edge labelled with the
    // input's label.
    const std::string expected =
        "digraph \"eCShaderLightStreaks\" {\n"
        "    rankdir=LR;\n"
        "    node [shape=box, fontname=\"sans-serif\"];\n"
        "    shader [label=\"eCShaderLightStreaks\", "
        "token=\"{F0000000-0000-0000-0000-000000000000}\", "
        "layout=\"0,0,0,0\", shape=doubleoctagon];\n"
        "    e0 [label=\"eCColorSrcMask\", token=\"" +
        std::string(TokenA) +
        "\", layout=\"0,0,0,0\"];\n"
        "    e1 [label=\"eCColorSrcMask\", token=\"" +
        std::string(TokenB) +
        "\", layout=\"0,0,0,0\", "
        "unconnected=\"Color\"];\n"
        "    e0 -> shader [label=\"ColorSrcDiffuse (RGB)\"];\n"
        "    missing_e0_0 [label=\"" +
        std::string(Missing) +
        "\\nno such element\", "
        "shape=plaintext, fontcolor=red];\n"
        "    missing_e0_0 -> e0 [label=\"Color\", style=dashed, color=red];\n"
        "}\n";
    QCOMPARE(QString::fromStdString(dot), QString::fromStdString(expected));
}

void TestGraph::placement_data()
{
    QTest::addColumn<QByteArray>("layouts"); // four numbers per node: shader, e0, e1
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<QString>("expected"); // x,y per node
    // All empty: the output on the right, its input to its left, the input's input further.
    QTest::newRow("all empty") << QByteArray("0 0 0 0  0 0 0 0  0 0 0 0") << true
                               << "320,0 160,0 0,0";
    // Rectangles that are all the same are treated like empty ones and laid out afresh.
    QTest::newRow("all the same") << QByteArray("5 5 50 50  5 5 50 50  5 5 50 50") << true
                                  << "320,0 160,0 0,0";
    // Distinct, non-overlapping rectangles are kept: each corner is the rectangle's left and top,
    // and laidOut is false.
    QTest::newRow("stored") << QByteArray("400 0 500 50  200 30 300 90  10 30 110 90") << false
                            << "400,0 200,30 10,30";
    // The output's own rectangle covers an element: it moves right of the elements.
    QTest::newRow("output covering")
        << QByteArray("0 0 120 80  200 30 300 90  10 30 110 90") << false << "360,20 200,30 10,30";
    // An element without a rectangle takes its place in the columns.
    QTest::newRow("one empty") << QByteArray("400 0 500 50  200 30 200 30  10 30 110 90") << false
                               << "400,0 160,0 10,30";
}

void TestGraph::placement()
{
    QFETCH(QByteArray, layouts);
    QFETCH(bool, laidOut);
    QFETCH(QString, expected);
    // simplified() folds the double spaces between nodes, so split yields exactly four numbers per
    // node.
    const QList<QByteArray> n = layouts.simplified().split(' ');
    auto rect = [&](int node) {
        return "u32 " + n[node * 4].toStdString() + " u32 " + n[node * 4 + 1].toStdString() +
               " u32 " + n[node * 4 + 2].toStdString() + " u32 " + n[node * 4 + 3].toStdString();
    };
    // Written out by hand rather than with cb, so the four rectangle values can follow the token
    // inside the innermost Inherited group.
    auto element = [&](int node, const char *token, const std::string &input) {
        return "object eCColorSrcMask { classdata { u16 Version 1 group Color { " + input +
               " } group Inherited { u16 Version 1 group Inherited { u16 Version 1 guid Token " +
               q(token) + " " + rect(node) + " } } } }";
    };
    // The output takes e0 (token A), e0 takes e1 (token B), and e1's input holds Zero, so the
    // chain runs output, e0, e1.
    const auto file = readBytes(xmatgen::composeFile(
        R"(header eCMaterialResource2 { classdata { u16 Version 1 } }
        data eCShaderLightStreaks { classdata { u16 Version 1
            group ColorSrcDiffuse { u32 Version 665 guid Token )" +
        q(TokenA) + R"( }
            group Inherited { u16 Version 1
                group Inherited { u16 Version 1 guid Token "{F0000000-0000-0000-0000-000000000000}" )" +
        rect(0) + R"( }
                elements ShaderElements { )" +
        element(1, TokenA, "u32 Version 665 guid Token " + q(TokenB)) +
        element(2, TokenB, "u32 Version 665 guid Token " + q(Zero)) + " } } } }"));
    const ShaderGraph graph = ShaderGraph::extract(*file);
    // Every node is given the same GraphRect{0, 0, 100, 60} as its size.
    const std::vector<GraphRect> sizes(3, GraphRect{0, 0, 100, 60});
    const GraphPlacement placement = placeNodes(graph, sizes);
    QCOMPARE(placement.laidOut, laidOut);
    QStringList corners;
    for (const GraphRect &r : placement.rects) {
        corners << QStringLiteral("%1,%2").arg(r.x).arg(r.y);
        // Every placed rectangle must be non-empty, whichever way the row was placed.
        QVERIFY(!r.isEmpty());
    }
    QCOMPARE(corners.join(' '), expected);
}

namespace {

const char *const TokenC = "{C0000000-0000-0000-0000-000000000003}";
const char *const TokenD = "{D0000000-0000-0000-0000-000000000004}";
const char *const TokenE = "{E0000000-0000-0000-0000-000000000005}";

// Node 1 (mask A) takes 2 (mask B), which takes 3 (constant C); 4 is a scroller D that
// takes nothing; 5 and 6 share the token E. The output takes A.
std::string linkFixture()
{
    // Mask A's proxy is a Version 666 one with component 1, and the scroller's TexCoord holds
    // Zero, so it starts out unconnected.
    return shaderFile(
        "u32 Version 665 guid Token " + q(TokenA),
        mask(TokenA, "u32 Version 666 u32 ColorComponent 1 u32 ColorModifier 0 "
                     "guid Token " +
                         q(TokenB)) +
            mask(TokenB, "u32 Version 665 guid Token " + q(TokenC)) + constant(TokenC) +
            "object eCTexCoordSrcScroller { classdata { u16 Version 1 group "
            "TexCoord { u32 0 guid Token " +
            q(Zero) + " } use cb \"" + TokenD + "\" } }" + constant(TokenE) + constant(TokenE));
}

} // namespace

void TestGraph::linkRefusal_data()
{
    // from is the node that would give, to and input the input that would take it.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("input");
    QTest::addColumn<LinkRefusal>("refusal");
    QTest::newRow("colour into colour") << 3 << 1 << 0 << LinkRefusal::None;
    // The output already takes node 1; pointing it at node 2 instead is allowed.
    QTest::newRow("relink a linked input") << 2 << 0 << 0 << LinkRefusal::None;
    // Node 4 into itself is refused as a cycle, not for its types, since both ends are coordinate
    // nodes.
    QTest::newRow("coordinates into coordinates") << 4 << 4 << 0 << LinkRefusal::Cycle;
    QTest::newRow("coordinates into colour") << 4 << 0 << 0 << LinkRefusal::Incompatible;
    QTest::newRow("colour into coordinates") << 3 << 4 << 0 << LinkRefusal::Incompatible;
    QTest::newRow("the output gives nothing") << 0 << 1 << 0 << LinkRefusal::Incompatible;
    QTest::newRow("onto itself") << 1 << 1 << 0 << LinkRefusal::Cycle;
    // Node 1 already takes node 2, so feeding 1 into 2 would close a loop.
    QTest::newRow("round the chain") << 1 << 2 << 0 << LinkRefusal::Cycle;
    // Node 2 already takes node 3; linking it again is allowed.
    QTest::newRow("the end of the chain") << 3 << 2 << 0 << LinkRefusal::None;
    // Token E is carried by nodes 5 and 6, so a link from either could not be told apart.
    QTest::newRow("shared token") << 5 << 0 << 0 << LinkRefusal::SharedToken;
    // An input index or node index that does not exist gives NoToken.
    QTest::newRow("no such input") << 3 << 1 << 7 << LinkRefusal::NoToken;
    QTest::newRow("no such node") << 30 << 1 << 0 << LinkRefusal::NoToken;
}

void TestGraph::linkRefusal()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, input);
    QFETCH(LinkRefusal, refusal);
    const auto file = readBytes(linkFixture());
    QVERIFY(file);
    const ShaderGraph graph = ShaderGraph::extract(*file);
    // Six elements confirm the fixture has been read as the comment above linkFixture describes.
    QCOMPARE(graph.elementCount(), 6);
    QCOMPARE(graph.linkRefusal(from, to, input), refusal);
}

void TestGraph::refreshedInputAgreesWithAFreshGraph_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("token");
    // Each row writes a new token into one input: the output to C, mask A's input to Zero, mask
    // B's to Missing, the scroller's to its own token D, and the output to the shared token E.
    QTest::newRow("relinked") << 0 << 0 << TokenC;
    QTest::newRow("unlinked") << 1 << 0 << Zero;
    QTest::newRow("dangling") << 2 << 0 << Missing;
    QTest::newRow("newly linked") << 4 << 0 << TokenD;
    QTest::newRow("to a shared token") << 0 << 0 << TokenE;
}

void TestGraph::refreshedInputAgreesWithAFreshGraph()
{
    QFETCH(int, node);
    QFETCH(int, input);
    QFETCH(QString, token);
    const auto file = readBytes(linkFixture());
    QVERIFY(file);
    ShaderGraph graph = ShaderGraph::extract(*file);
    // A reference into this graph, so writing the token changes the input in place.
    GraphInput &changed = graph.nodes[std::size_t(node)].inputs[std::size_t(input)];
    std::uint8_t bytes[16];
    QVERIFY(parseGuid(token.toStdString(), bytes));
    // The test relies on these bytes being the file's own, since the fresh extraction below reads
    // the file and must see the new token.
    std::copy(bytes, bytes + 16, changed.token);
    int foundNode = -1;
    int foundInput = -1;
    // findInput is given an address inside the changed token's bytes and must map it back to the
    // same node and input.
    QVERIFY(graph.findInput(changed.token + 5, &foundNode, &foundInput));
    QCOMPARE(foundNode, node);
    QCOMPARE(foundInput, input);
    // Recomputes only the changed input and its edges, which must then equal what a full
    // extraction gives.
    graph.refreshInput(node, input);

    const ShaderGraph fresh = ShaderGraph::extract(*file);
    QCOMPARE(graph.edges.size(), fresh.edges.size());
    // Compared in order, so refreshInput must also keep the edge order a fresh extraction gives.
    for (std::size_t i = 0; i < fresh.edges.size(); ++i) {
        QCOMPARE(graph.edges[i].from, fresh.edges[i].from);
        QCOMPARE(graph.edges[i].to, fresh.edges[i].to);
        QCOMPARE(graph.edges[i].input, fresh.edges[i].input);
        QCOMPARE(graph.edges[i].label, fresh.edges[i].label);
        QCOMPARE(graph.edges[i].ambiguous, fresh.edges[i].ambiguous);
    }
    for (std::size_t n = 0; n < fresh.nodes.size(); ++n) {
        for (std::size_t k = 0; k < fresh.nodes[n].inputs.size(); ++k) {
            QCOMPARE(graph.nodes[n].inputs[k].state, fresh.nodes[n].inputs[k].state);
            QCOMPARE(graph.nodes[n].inputs[k].sourceNode, fresh.nodes[n].inputs[k].sourceNode);
        }
    }
}

// Builds a main that runs TestGraph without a GUI application; the moc include below is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestGraph)
#include "tst_graph.moc"
