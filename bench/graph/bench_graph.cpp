// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a default shader of 1,000 elements (samplers with scrollers, constants and
// combiners that take two earlier elements), then times reading it, extracting the graph,
// building the scene (stored layouts and laid out), redrawing the view while panning, and
// a link made and undone through the document with the scene following, and Arrange (the
// layout alone, then the whole step through the document with the scene following).
//
//   QT_QPA_PLATFORM=offscreen ./bench_graph [elements]

#include "GraphArrange.h"
#include "GraphDock.h"
#include "GraphItems.h"
#include "GraphLayout.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "XmatComposer.h"
#include "vxFileStream.h"
#include "xmatFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Formats index + 1 as eight upper-case hex digits inside a quoted, braced guid text with a fixed
// tail, so index 0 gives a token beginning "{00000001-" and index 255 one beginning "{00000100-".
// Each element is then referred to by its own distinct token.
std::string token(int index)
{
    // The quoted text is 40 characters (two quotes around a 38-character braced guid) plus the
    // terminator, which fits in 48 bytes.
    char text[48];
    std::snprintf(text, sizeof text, "\"{%08X-0000-4000-8000-00000000BE00}\"", index + 1);
    return text;
}

// Places elements in columns of 40: the column is index / 40 and the row is index % 40, with cells
// 130 by 70 holding a 110 by 55 rectangle. Index 85 gives column 2, row 5 and the rectangle 260,
// 350 to 370, 405. Without a layout all four values are 0.
std::string base(int index, bool withLayout)
{
    const int column = index / 40;
    const int row = index % 40;
    const std::string layout =
        withLayout
            ? "u32 " + std::to_string(column * 130) + " u32 " + std::to_string(row * 70) + " u32 " +
                  std::to_string(column * 130 + 110) + " u32 " + std::to_string(row * 70 + 55)
            : "u32 0 u32 0 u32 0 u32 0";
    return "group Inherited { u16 Version 1 group Inherited { u16 Version 2 guid Token " +
           token(index) + " " + layout + " bool Unknown 0 } }";
}

// A colour source that refers to an element only through that element's token; every other field
// is the same on each call.
std::string proxy(int index)
{
    return "u32 Version 666 u32 ColorComponent 1 u32 ColorModifier 0 guid Token " + token(index);
}

// Elements cycle with i % 4: a scroller, a sampler whose TexCoord refers to the scroller just
// before it, a constant, and a combiner. The combiner takes element i - 2 (always a sampler) and
// element i - 5 (a constant), clamped to 0 for the first combiner. For i = 7 it takes 5 and 2; for
// i = 3 it takes 1 and the scroller 0. So every reference points to an earlier element.
std::string shader(int count, bool withLayout)
{
    std::string elements;
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0:
            elements += "object eCTexCoordSrcScroller { classdata { u16 Version 1 group TexCoord { "
                        "u32 0 guid Token \"{00000000-0000-0000-0000-000000000000}\" } " +
                        base(i, withLayout) + " } }\n";
            break;
        case 1:
            elements += "object eCColorSrcSampler { property ImageFilePath bCImageResourceString "
                        "{ str \"Textures/Bench_" +
                        std::to_string(i) +
                        ".dds\" } classdata { u16 Version 1 group TexCoord { u32 0 guid Token " +
                        token(i - 1) + " } u32 0 " + base(i, withLayout) + " } }\n";
            break;
        case 2:
            elements += "object eCColorSrcConstant { property Color bCFloatColor { u32 0 f32 0.5 "
                        "f32 0.25 f32 0.75 } classdata { u16 Version 1 " +
                        base(i, withLayout) + " } }\n";
            break;
        default:
            elements += "object eCColorSrcCombiner { classdata { u16 Version 1 group ColorSrc1 { " +
                        proxy(i - 2) + " } group ColorSrc2 { " + proxy(std::max(0, i - 5)) + " } " +
                        base(i, withLayout) + " } }\n";
            break;
        }
    }
    // The shader's six inputs refer to the last six elements, last down to last - 5, so count must
    // be at least 6; main never passes fewer than 8.
    const int last = count - 1;
    return "header eCMaterialResource2 { classdata { u16 Version 1 } }\n"
           "data eCShaderDefault { classdata { u16 Version 1\n"
           "group ColorSrcDiffuse { " +
           proxy(last) + " }\n" + "group ColorSrcOpacity { " + proxy(last - 1) + " }\n" +
           "group ColorSrcSelfIllumination { " + proxy(last - 2) + " }\n" +
           "group ColorSrcSpecular { " + proxy(last - 3) + " }\n" +
           "group ColorSrcSpecularPower { " + proxy(last - 4) + " }\n" + "group ColorSrcNormal { " +
           proxy(last - 5) + " }\n" +
           "group Inherited { u16 Version 1 group Inherited { u16 Version 2 guid Token "
           "\"{FFFFFFFF-0000-0000-0000-000000000000}\" u32 0 u32 0 u32 0 u32 0 bool Unknown 0 }\n"
           "elements ShaderElements {\n" +
           elements + "} } } }\n";
}

// nsecsElapsed keeps the sub-millisecond precision that the whole milliseconds of elapsed() would
// drop.
double millisecondsOf(QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One timer is restarted between phases, so each time covers only its own phase. Composing the
// file text into bytes happens before the first start and is not timed.
void measure(const char *title, int count, bool withLayout)
{
    const std::string bytes = xmatgen::composeFile(shader(count, withLayout));
    QElapsedTimer timer;

    timer.start();
    vxInFileStream stream;
    stream.openMemory("bench", bytes, 200000);
    auto file = std::make_unique<vxDummyClass::xmatFile>();
    file->read(stream);
    const double read = millisecondsOf(timer);

    timer.restart();
    ShaderGraph graph = ShaderGraph::extract(*file);
    const double extract = millisecondsOf(timer);
    // Counted here, before the graph is moved into the scene; after the move this local no longer
    // holds them.
    const std::size_t nodes = graph.nodes.size();
    const std::size_t edges = graph.edges.size();

    GraphScene scene;
    timer.restart();
    scene.setGraph(std::move(graph));
    const double build = millisecondsOf(timer);

    GraphView view;
    view.setScene(&scene);
    // As the dock does: far out, items are drawn without pictures of themselves.
    QObject::connect(&view, &GraphView::zoomChanged, &scene, &GraphScene::followZoom);
    view.resize(1280, 800);
    view.show();
    // Scale 1:1, as the printed pan heading states, set before the scroll bars are read.
    view.resetTransform();
    QApplication::processEvents();
    QScrollBar *horizontal = view.horizontalScrollBar();
    QScrollBar *vertical = view.verticalScrollBar();
    // Starting both scroll bars at their minimum makes each run pan over the same stretch of the
    // scene.
    horizontal->setValue(horizontal->minimum());
    vertical->setValue(vertical->minimum());
    // One paint outside the loop, so the first timed frame is not the view's first paint.
    view.viewport()->repaint();

    // Panning as a drag does it: move the scroll bars, then paint the viewport at once.
    const int frames = 120;
    std::vector<double> frameTimes;
    for (int frame = 0; frame < frames; ++frame) {
        timer.restart();
        // Each frame moves 37 pixels right and 23 down, 4440 and 2760 over 120 frames. setValue
        // stops at the scroll bar's maximum, so once that is reached, later frames repaint without
        // moving on that axis.
        horizontal->setValue(horizontal->value() + 37);
        vertical->setValue(vertical->value() + 23);
        view.viewport()->repaint();
        frameTimes.push_back(millisecondsOf(timer));
    }
    // After sorting, frameTimes[60] of the 120 is the upper median and back() is the slowest
    // frame.
    std::sort(frameTimes.begin(), frameTimes.end());
    double total = 0;
    for (double t : frameTimes) {
        total += t;
    }

    // The whole graph at once: the worst case for a redraw.
    view.fitToView();
    timer.restart();
    view.viewport()->repaint();
    const double whole = millisecondsOf(timer);

    // Letting go of it, as opening another file does.
    timer.restart();
    // Replacing the built graph with an empty one, so this times the scene letting go of what it
    // built.
    scene.setGraph(ShaderGraph());
    const double release = millisecondsOf(timer);

    std::printf("%s: %d elements, %zu nodes, %zu edges, %.0f KiB file, laid out: %s\n", title,
                count, nodes, edges, double(bytes.size()) / 1024, scene.laidOut() ? "yes" : "no");
    std::printf("  read file                 %8.2f ms\n", read);
    std::printf("  extract graph             %8.2f ms\n", extract);
    std::printf("  build scene               %8.2f ms\n", build);
    std::printf("  extract + scene           %8.2f ms\n", extract + build);
    std::printf("  pan redraw (1280x800, 1:1) mean %.2f ms, median %.2f ms, worst %.2f ms "
                "over %d frames\n",
                total / frames, frameTimes[frames / 2], frameTimes.back(), frames);
    std::printf("  redraw of the whole graph %8.2f ms (zoom %.3f)\n", whole, view.zoom());
    std::printf("  release scene             %8.2f ms\n", release);
}

// Takes the vector by value, so sorting leaves the caller's order untouched. For an even size it
// returns the upper of the two middle values (index 2 of 4). It must not be given an empty vector.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Links the shader's diffuse input to one element after another and undoes each, as a drag
// and Ctrl+Z would: the document's command and the scene's update of that one link.
void measureConnect(int count)
{
    // Composes and reads its own file with stored layouts, so this run shares no document with
    // measure.
    const std::string bytes = xmatgen::composeFile(shader(count, true));
    vxInFileStream stream;
    stream.openMemory("bench", bytes, 200000);
    MaterialDocument::Contents contents;
    contents.file = std::make_unique<vxDummyClass::xmatFile>();
    contents.file->read(stream);
    const std::unique_ptr<MaterialDocument> document =
        MaterialDocument::adopt(QStringLiteral("bench._xmat"), std::move(contents));
    GraphDock dock;
    dock.showDocument(document.get());
    const ShaderGraph &graph = dock.scene()->graph();

    std::vector<double> connects;
    std::vector<double> undos;
    QElapsedTimer timer;
    // Node 0 is skipped because the link goes into its input 0, which is checked below through
    // inputItem(0, 0). At most 100 links are timed.
    for (int node = 1; node < int(graph.nodes.size()) && connects.size() < 100; ++node) {
        // Only nodes that give a colour, and for which linkRefusal(node, 0, 0) reports None, are
        // tried, so the timings are of links expected to be made.
        if (!graph.givesColor(node) || graph.linkRefusal(node, 0, 0) != LinkRefusal::None) {
            continue;
        }
        timer.start();
        // A connect that still fails is dropped before its time is recorded.
        if (!dock.connectInput(node, 0, 0)) {
            continue;
        }
        connects.push_back(millisecondsOf(timer));
        const GraphEdgeItem *drawn = dock.scene()->inputItem(0, 0);
        // The scene must show an edge at node 0's input 0 coming from this node; otherwise the
        // measurement stops with no summary.
        if (!drawn || !drawn->source() || drawn->source()->node() != node) {
            std::printf("connect: the scene does not show the link from node %d\n", node);
            return;
        }
        timer.restart();
        // Undoing before the next node restores the earlier link, so each connect starts from the
        // same document.
        document->undoStack()->undo();
        undos.push_back(millisecondsOf(timer));
    }
    if (connects.empty()) {
        std::printf("connect: no link could be made\n");
        return;
    }
    std::printf("connect and undo: %d elements, %zu links made\n", count, connects.size());
    std::printf("  connect (command + scene) median %.3f ms, worst %.3f ms\n", median(connects),
                *std::max_element(connects.begin(), connects.end()));
    std::printf("  undo    (command + scene) median %.3f ms, worst %.3f ms\n", median(undos),
                *std::max_element(undos.begin(), undos.end()));

    // Reading the graph again and comparing it with what is shown, which every shape command
    // costs the scene once.
    std::vector<double> refreshes;
    for (int round = 0; round < 20; ++round) {
        timer.restart();
        dock.refresh();
        refreshes.push_back(millisecondsOf(timer));
    }
    std::printf("  graph read again, nothing changed: median %.3f ms\n", median(refreshes));

    // Ten elements from the middle of the list duplicated or deleted, and undone, with the
    // scene following, and the same on the document alone.
    std::vector<int> ten;
    // The ten indices start at count / 2; for 1000 elements they are 500 to 509.
    for (int i = 0; i < 10; ++i) {
        ten.push_back(count / 2 + i);
    }
    // A second document read from the same bytes, which no dock shows, so its edits time the
    // command without a scene following.
    MaterialDocument::Contents alone;
    alone.file = std::make_unique<vxDummyClass::xmatFile>();
    vxInFileStream again;
    again.openMemory("bench", bytes, 200000);
    alone.file->read(again);
    const std::unique_ptr<MaterialDocument> unseen =
        MaterialDocument::adopt(QStringLiteral("alone._xmat"), std::move(alone));
    for (MaterialDocument *target : {document.get(), unseen.get()}) {
        const auto list = ModelList::shaderElements(target->file());
        for (const char *edit : {"duplicate", "delete"}) {
            std::vector<double> edits;
            std::vector<double> reverts;
            for (int round = 0; round < 5; ++round) {
                QString error;
                timer.restart();
                // The second letter tells the edits apart: 'u' in "duplicate", 'e' in "delete".
                const bool done = edit[1] == 'u'
                                      ? shape::duplicateElements(*target, *list, ten, &error)
                                      : shape::deleteElements(*target, *list, ten, &error);
                edits.push_back(millisecondsOf(timer));
                // A failed edit prints its error and ends the whole measurement.
                if (!done) {
                    std::printf("%s: %s\n", edit, qPrintable(error));
                    return;
                }
                timer.restart();
                // The undo after each round returns the document to where it started, so all five
                // rounds edit the same ten elements.
                target->undoStack()->undo();
                reverts.push_back(millisecondsOf(timer));
            }
            std::printf("  %-9s 10 elements (%s) median %.3f ms, undo median %.3f ms\n", edit,
                        target == document.get() ? "command + scene" : "command alone",
                        median(edits), median(reverts));
        }
    }
}

// Arrange: Graphviz's layout of the graph alone, then the whole step (layout, one command of
// every rectangle, the scene following) and its undo.
void measureArrange(int count)
{
    const std::string bytes = xmatgen::composeFile(shader(count, true));
    vxInFileStream stream;
    stream.openMemory("bench", bytes, 200000);
    MaterialDocument::Contents contents;
    contents.file = std::make_unique<vxDummyClass::xmatFile>();
    contents.file->read(stream);
    const std::unique_ptr<MaterialDocument> document =
        MaterialDocument::adopt(QStringLiteral("bench._xmat"), std::move(contents));
    const ShaderGraph graph = ShaderGraph::extract(document->file());
    QElapsedTimer timer;
    std::vector<double> layouts;
    for (int round = 0; round < 5; ++round) {
        std::string error;
        timer.start();
        // Each round lays out the same extracted graph, with no scene involved, from its natural
        // node sizes and drawn rectangles.
        const std::vector<GraphRect> rects =
            arrangeNodes(graph, naturalNodeSizes(graph), drawnRects(graph), {}, &error);
        layouts.push_back(millisecondsOf(timer));
        // A result whose rectangle count differs from the node count is taken as failure, and the
        // error string gives the message.
        if (rects.size() != graph.nodes.size()) {
            std::printf("arrange: %s\n", error.c_str());
            return;
        }
    }
    GraphDock dock;
    dock.showDocument(document.get());
    timer.start();
    // The whole step is timed once rather than as a median, and its undo is timed right after it.
    const bool done = dock.arrange();
    const double step = millisecondsOf(timer);
    timer.restart();
    document->undoStack()->undo();
    const double undo = millisecondsOf(timer);
    std::printf("arrange: %d elements, %zu links%s\n", count, graph.edges.size(),
                done ? "" : " (failed)");
    std::printf("  layout alone (Graphviz dot) median %.2f ms\n", median(layouts));
    std::printf("  whole step (layout + command + scene) %.2f ms, undo %.2f ms\n", step, undo);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // A given count below 8, or one atoi cannot read (giving 0), becomes 8, enough for shader's
    // six inputs. With no argument, 1000 is used.
    const int count = argc > 1 ? std::max(8, std::atoi(argv[1])) : 1000;
    // Every measurement composes and reads its own file, so running them in this order changes no
    // document they use.
    measure("stored layouts", count, true);
    measure("empty layouts", count, false);
    measureConnect(count);
    measureArrange(count);
    return 0;
}
