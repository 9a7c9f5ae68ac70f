// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of shape edits on a shader of many elements shown in a tree: add, delete, duplicate
// of ten, connect and their undo, and a paste of a hundred, each with the tree's update.
// Goals: each under 10 ms, the paste under 50 ms, at 1,000 elements.
//
// bench_shape [elements, default 1000]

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
#include <functional>
#include <vector>

namespace {

// The best of a few runs of `work` and of the undo that follows, in milliseconds.
void measure(const char *name, MaterialDocument &document, const std::function<void()> &work)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    double bestUndo = 1e9;
    for (int run = 0; run < 5; ++run) {
        Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        document.undoStack()->undo();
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
    // A combiner's first input to a sampler.
    measure("connect", *document, [&] {
        const std::vector<shape::ProxyRef> inputs = shape::proxiesOf(*list.entryObject(1));
        shape::connectProxy(*document, list, inputs.front(), 0, &error);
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
