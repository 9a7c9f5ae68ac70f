// SPDX-License-Identifier: GPL-3.0-or-later
// Every element class comes with what the editor needs of it: an object from the factory, a
// template, a walk through its fields in the graph, and its own code in the preview and the
// swatches. A class that lacks one would otherwise be shown as bytes, as a node without a
// token or as plain white, without a word.

#include "ElementClasses.h"
#include "MaterialDocument.h"
#include "NodeSwatches.h"
#include "PreviewShader.h"
#include "ShaderGraph.h"
#include "TemplateLibrary.h"
#include "ValueClasses.h"
#include "WrittenClassBase.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace vxDummyClass;

namespace {

const QString SwatchFallback = QStringLiteral("not previewed: its class is not known");

int nodeOfClass(const ShaderGraph &graph, const QString &className)
{
    for (std::size_t n = 1; n < graph.nodes.size(); ++n) {
        if (QString::fromStdString(graph.nodes[n].className) == className) {
            return int(n);
        }
    }
    return -1;
}

// The graph with the shader's diffuse input taking its value from `node`, so that the
// preview writes that node's code.
ShaderGraph diffuseFrom(ShaderGraph graph, int node)
{
    for (GraphInput &input : graph.nodes[0].inputs) {
        if (input.name == "ColorSrcDiffuse") {
            input.state = GraphInput::State::Connected;
            input.sourceNode = node;
        }
    }
    return graph;
}

bool hasNoteStartingWith(const PreviewShader &shader, const QString &start)
{
    return std::any_of(shader.notes.begin(), shader.notes.end(),
                       [&start](const QString &note) { return note.startsWith(start); });
}

} // namespace

class TestElementClasses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theListHoldsTheFactorysElementClasses();
    void everyElementClassIsComplete_data();
    void everyElementClassIsComplete();
    void otherClassesGetTheFallbacks_data();
    void otherClassesGetTheFallbacks();

private:
    std::unique_ptr<MaterialDocument> m_elements;
    ShaderGraph m_graph;
};

void TestElementClasses::initTestCase()
{
    QString error;
    m_elements = MaterialDocument::open(
        QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/templates/elements._xmat"), &error);
    QVERIFY2(m_elements, qPrintable(error));
    m_graph = ShaderGraph::extract(m_elements->file());
    QVERIFY(m_graph.isShader());
}

void TestElementClasses::theListHoldsTheFactorysElementClasses()
{
    // The names the chooser offered before there was a list: a class registered by hand
    // beside the list would be one of them.
    QStringList registered;
    for (const std::string_view name : registeredClassNames()) {
        const bool source = name.starts_with("eCColorSrc") || name.starts_with("eCTexCoordSrc");
        if (source && !name.ends_with("Base") && !name.ends_with("Proxy")) {
            registered.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
        }
    }
    QStringList listed;
    for (const ElementClassInfo &info : ElementClasses) {
        listed.append(QString::fromLatin1(info.name.data(), qsizetype(info.name.size())));
        ElementClass found{};
        QVERIFY(findElementClass(info.name, &found));
        QVERIFY(elementClassInfo(found).name == info.name);
    }
    listed.sort();
    QCOMPARE(registered, listed);
}

void TestElementClasses::everyElementClassIsComplete_data()
{
    QTest::addColumn<QString>("className");
    for (const ElementClassInfo &info : ElementClasses) {
        const QString name = QString::fromLatin1(info.name.data(), qsizetype(info.name.size()));
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestElementClasses::everyElementClassIsComplete()
{
    QFETCH(QString, className);
    const std::string name = className.toStdString();

    // The factory makes the class itself, not bytes kept under its name.
    const std::unique_ptr<WrittenClassBase> made(createClass(name, 0));
    QCOMPARE(QString::fromStdString(made->className), className);
    QVERIFY(dynamic_cast<HexData *>(made.get()) == nullptr);

    TemplateLibrary library(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/templates"));
    QString error;
    const std::unique_ptr<bCAccessorPropertyObject> element = library.element(className, &error);
    QVERIFY2(element, qPrintable(error));
    QCOMPARE(QString::fromStdString(element->ClassName.Value.str()), className);

    // The graph found the element's token only by walking its fields.
    const int node = nodeOfClass(m_graph, className);
    QVERIFY(node > 0);
    QVERIFY(m_graph.nodes[std::size_t(node)].base != nullptr);

    const PreviewShader shader = generatePreviewShader(diffuseFrom(m_graph, node), nullptr);
    QVERIFY(shader.fragmentCode.contains(QStringLiteral("    // %1 (element %2)\n")
                                             .arg(className)
                                             .arg(m_graph.nodes[std::size_t(node)].elementIndex)));
    QVERIFY2(!hasNoteStartingWith(shader, QStringLiteral("not previewed: %1;").arg(className)),
             qPrintable(shader.notes.join(QLatin1Char('\n'))));

    const std::vector<NodeSwatch> swatches = computeNodeSwatches(m_graph, TextureSource(), 4);
    QVERIFY(swatches[std::size_t(node)].note != SwatchFallback);
}

void TestElementClasses::otherClassesGetTheFallbacks_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("previewNote");

    const QString white = QStringLiteral("not previewed: %1; white stands in");
    const QString mesh = QStringLiteral("not previewed: %1; the mesh's coordinates stand in");
    // Bases and proxies are no elements, whatever their names begin with.
    QTest::newRow("colour source base") << "eCColorSrcBase" << white;
    QTest::newRow("colour proxy") << "eCColorSrcProxy" << white;
    QTest::newRow("coordinate base") << "eCTexCoordSrcBase" << mesh;
    QTest::newRow("unknown coordinate source") << "eCTexCoordSrcWobble" << mesh;
    QTest::newRow("unknown colour source") << "eCColorSrcNoise" << white;
    QTest::newRow("a shader") << "eCShaderDefault" << white;
    QTest::newRow("a name cut short") << "eCColorSrcConst" << white;
}

void TestElementClasses::otherClassesGetTheFallbacks()
{
    QFETCH(QString, className);
    QFETCH(QString, previewNote);

    // A constant's node under another name: the name alone decides.
    const int node = nodeOfClass(m_graph, QStringLiteral("eCColorSrcConstant"));
    QVERIFY(node > 0);
    ShaderGraph graph = diffuseFrom(m_graph, node);
    graph.nodes[std::size_t(node)].className = className.toStdString();

    const PreviewShader shader = generatePreviewShader(graph, nullptr);
    QVERIFY2(shader.notes.contains(previewNote.arg(className)),
             qPrintable(shader.notes.join(QLatin1Char('\n'))));

    const std::vector<NodeSwatch> swatches = computeNodeSwatches(graph, TextureSource(), 4);
    QCOMPARE(swatches[std::size_t(node)].note, SwatchFallback);
    // White for an unknown colour would pass for the element's colour.
    QVERIFY(swatches[std::size_t(node)].image.isNull());
}

QTEST_GUILESS_MAIN(TestElementClasses)
#include "tst_elementclasses.moc"
