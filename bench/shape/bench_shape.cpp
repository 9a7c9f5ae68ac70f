// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of shape edits on a shader of many elements shown in a tree and a graph: add, delete,
// duplicate of ten, connect and their undo, and a paste of a hundred, each with the updates
// of both views.
// Goals: each under 10 ms, the paste under 50 ms, at 1,000 elements.
//
// bench_shape [elements, default 1000]

#include "GraphDock.h"
#include "GraphScene.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "ModelList.h"
#include "TemplateLibrary.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"
#include "xmatFile.h"

#include <QApplication>
#include <QUndoStack>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The best of a few runs of `work` and of the undo that follows, in milliseconds, each with
// the events it leaves for the views (a repaint of what changed) handled.
void measure(const char *name, MaterialDocument &document, const std::function<void()> &work)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    double bestUndo = 1e9;
    for (int run = 0; run < 5; ++run) {
        Clock::time_point start = Clock::now();
        work();
        QCoreApplication::processEvents();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        document.undoStack()->undo();
        QCoreApplication::processEvents();
        bestUndo = std::min(bestUndo,
                            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("%-28s %8.2f ms   undo %8.2f ms\n", name, best, bestUndo);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    TemplateLibrary templates;
    QString error;
    std::unique_ptr<MaterialDocument> document =
        templates.newMaterial(QStringLiteral("default"), &error);
    if (!document) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const ModelList list = *ModelList::shaderElements(document->file());
    const QString classes[] = {QStringLiteral("eCColorSrcSampler"),
                               QStringLiteral("eCColorSrcCombiner"),
                               QStringLiteral("eCTexCoordSrcScroller")};
    for (int i = 0; i < count; ++i) {
        shape::addElement(*document, list, templates.element(classes[i % 3], &error), i * 10, 0,
                          &error);
    }
    document->undoStack()->clear();

    vxPropertyLinker linker;
    document->file().assignMemberProperties(&linker);
    linker.setDocument(document.get());
    QtTreePropertyBrowser browser;
    linker.attachToBrowser(&browser);
    browser.resize(800, 600);
    browser.show();
    GraphDock graph;
    graph.resize(800, 600);
    graph.show();
    graph.showDocument(document.get());
    application.processEvents();
    std::printf("%d elements\n", count);

    measure("add element", *document, [&] {
        shape::addElement(*document, list, templates.element(classes[0], &error), 5, 5, &error);
    });
    measure("delete element", *document,
            [&] { shape::deleteElements(*document, list, {count / 2}, &error); });
    std::vector<int> ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(count / 3 + i);
    }
    measure("duplicate 10 elements", *document,
            [&] { shape::duplicateElements(*document, list, ten, &error); });
    // A combiner's first input to a sampler it is not linked to yet; refused or no-op
    // connects would measure nothing, so they end the run.
    std::size_t combiner = 0;
    while (combiner < list.size() &&
           (shape::entryName(list, static_cast<int>(combiner)) != classes[1] ||
            shape::proxiesOf(*list.entryObject(combiner)).empty())) {
        ++combiner;
    }
    const int sampler = count / 2 - (count / 2) % 3;
    if (combiner == list.size() ||
        shape::entryName(list, sampler) != classes[0]) {
        std::fprintf(stderr, "no combiner and sampler to connect\n");
        return 1;
    }
    measure("connect", *document, [&] {
        const std::vector<shape::ProxyRef> inputs = shape::proxiesOf(*list.entryObject(combiner));
        const int before = document->undoStack()->index();
        if (!shape::connectProxy(*document, list, inputs.front(), sampler, &error) ||
            document->undoStack()->index() == before) {
            std::fprintf(stderr, "connect did nothing: %s\n", qPrintable(error));
            std::exit(1);
        }
    });
    std::vector<int> hundred;
    for (int i = 0; i < std::min(100, count); ++i) {
        hundred.push_back(i);
    }
    const std::string text = shape::copyElements(list, hundred);
    measure("paste 100 elements", *document,
            [&] { shape::pasteElements(*document, list, text, &error); });
    return 0;
}
