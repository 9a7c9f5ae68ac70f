// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor does when it opens a file: the document reads it from disk, a linker
// builds its rows, the shader graph is extracted and its scene built and drawn (offscreen).
//
// Input: the bytes of a material file.
//
// Findings besides a sanitizer report or an abort: a file that does not open without a
// reason; rows that cannot be built for a file that opened; a drop-down row whose value has
// no entry or an empty one; a graph whose edges lead nowhere, whose colour inputs name no
// component, or whose scene lacks an item for a node, an edge or a dangling input.

#include "GraphDot.h"
#include "GraphScene.h"
#include "MaterialDocument.h"
#include "ShaderGraph.h"
#include "vxPropertyLinker.h"
#include "vxPropertyRowsText.h"
#include "xmatFile.h"

#include "qtpropertybrowser.h"
#include "qtpropertymanager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<QTemporaryDir> workFolder;
QString inputPath;

[[noreturn]] void finding(const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// Every enumeration row must show a text for its value: the editor's drop-down has an
// entry for each value it can hold.
void checkRows(const QList<QtProperty *> &topLevel)
{
    std::vector<QtProperty *> pending(topLevel.cbegin(), topLevel.cend());
    while (!pending.empty()) {
        QtProperty *row = pending.back();
        pending.pop_back();
        if (auto *enums = qobject_cast<QtEnumPropertyManager *>(row->propertyManager())) {
            const QStringList names = enums->enumNames(row);
            const int value = enums->value(row);
            if (value < 0 || value >= names.size() || names.at(value).isEmpty()) {
                finding("The drop-down row " + row->propertyName().toStdString() + " shows " +
                        std::to_string(value) + " with no text.");
            }
        }
        const QList<QtProperty *> &children = row->subProperties();
        pending.insert(pending.end(), children.cbegin(), children.cend());
    }
}

void checkGraph(const ShaderGraph &graph)
{
    const int nodeCount = int(graph.nodes.size());
    for (const GraphEdge &edge : graph.edges) {
        if (edge.from < 0 || edge.from >= nodeCount || edge.to < 0 || edge.to >= nodeCount ||
            edge.input < 0 || edge.input >= int(graph.nodes[std::size_t(edge.to)].inputs.size())) {
            finding("An edge leads out of the graph.");
        }
    }
    for (const GraphNode &node : graph.nodes) {
        for (const GraphInput &input : node.inputs) {
            if (input.hasColorChoice && colorComponentName(input.colorComponent).empty()) {
                finding("The colour input " + input.name + " names no component.");
            }
        }
    }
}

int danglingInputs(const ShaderGraph &graph)
{
    int count = 0;
    for (const GraphNode &node : graph.nodes) {
        for (const GraphInput &input : node.inputs) {
            count += input.state == GraphInput::State::Dangling;
        }
    }
    return count;
}

// At full size, where labels and titles are drawn with their texts. Uncached, as the
// picture export draws: a cached item keeps a picture of its whole size, which only a view
// clips to what it shows, and a stored layout may make a node as large as the file likes.
void draw(GraphScene &scene)
{
    scene.followZoom(GraphScene::FarOutZoom / 2);
    QImage picture(320, 240, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    scene.render(&painter, QRectF(picture.rect()),
                 QRectF(scene.sceneRect().topLeft(), QSizeF(picture.size())));
}

} // namespace

// Font look-ups keep caches for the life of the process; they are not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QApplication application(*argc, *argv);
    // Opens read from disk; a folder in memory keeps that cheap.
    const QString parent =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    workFolder =
        std::make_unique<QTemporaryDir>(parent + QStringLiteral("/glazewright-fuzz-XXXXXX"));
    if (!workFolder->isValid()) {
        finding("No temporary work folder.");
    }
    inputPath = workFolder->filePath(QStringLiteral("in._xmat"));
    std::atexit([] { workFolder.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        QFile file(inputPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
            finding("Cannot write the input file.");
        }
    }
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(inputPath, &error);
    if (!document) {
        if (error.isEmpty()) {
            finding("A file did not open, and no reason was given.");
        }
        return 0;
    }

    {
        vxPropertyLinker linker;
        linker.setDocument(document.get());
        try {
            document->file().assignMemberProperties(&linker);
        } catch (const std::exception &exception) {
            finding(std::string("The rows of a file that opened failed: ") + exception.what());
        }
        checkRows(linker.topLevelProperties());
        if (rowsText(linker.topLevelProperties()).isEmpty()) {
            finding("A file that opened shows no rows.");
        }

        ShaderGraph graph = ShaderGraph::extract(document->file());
        checkGraph(graph);
        if (graphToDot(graph).empty()) {
            finding("The graph has no text.");
        }
        const int nodes = int(graph.nodes.size());
        const int edges = int(graph.edges.size()) + danglingInputs(graph);
        GraphScene scene;
        scene.setGraph(std::move(graph));
        for (int node = 0; node < nodes; ++node) {
            if (scene.nodeItem(node) == nullptr) {
                finding("A node has no item in the scene.");
            }
        }
        // Every edge and stub has its item, and there are no more.
        bool sameEdges = scene.edgeItem(edges) == nullptr;
        for (int edge = 0; edge < edges && sameEdges; ++edge) {
            sameEdges = scene.edgeItem(edge) != nullptr;
        }
        if (!sameEdges) {
            finding("The scene has another number of edges and stubs than the graph.");
        }
        draw(scene);
    }
    return 0;
}
