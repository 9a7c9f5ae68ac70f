// SPDX-License-Identifier: GPL-3.0-or-later
// The editor context as its tools see it: the order in which they hear of a new document,
// the selection between two documents, the work hooks of an open, and the shared selection's
// changes with their origins.
#include "EditorContext.h"
#include "EditorSelection.h"
#include "MaterialDocument.h"
#include "xmatFile.h"

#include <QMainWindow>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<MaterialDocument> openExample()
{
    QString error;
    auto document = MaterialDocument::open(
        QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"), &error);
    if (!document) {
        qWarning() << error;
    }
    return document;
}

} // namespace

class EditorContextTest : public QObject
{
    Q_OBJECT

private slots:
    void toolsFollowInTurn();
    void preparedGraphLastsOneShow();
    void workHooks();
    void selectionChanges();
};

void EditorContextTest::toolsFollowInTurn()
{
    QMainWindow window;
    EditorContext context(&window);
    const std::unique_ptr<MaterialDocument> first = openExample();
    const std::unique_ptr<MaterialDocument> second = openExample();
    QVERIFY(first && second);

    // Two tools record what they see; the second attached hears each signal after the first.
    QStringList heard;
    for (const QString &tool : {QStringLiteral("graph"), QStringLiteral("assets")}) {
        QObject::connect(&context, &EditorContext::documentAboutToChange, &window,
                         [&, tool] {
                             heard << tool + QStringLiteral(" lets go of ") +
                                          (context.document() == first.get()   ? "first"
                                           : context.document() == second.get() ? "second"
                                                                                : "none");
                         });
        QObject::connect(&context, &EditorContext::documentChanged, &window, [&, tool] {
            heard << tool + QStringLiteral(" shows ") +
                         (context.document() == first.get()   ? "first"
                          : context.document() == second.get() ? "second"
                                                               : "none");
            // What the old document's views chose is gone before anyone shows the new one.
            QVERIFY(context.selection().current().isEmpty());
            QVERIFY(context.selection().selectedElements().empty());
        });
    }

    context.showDocument(first.get(), nullptr, nullptr);
    context.selection().setCurrent({2, 1, nullptr});
    context.selection().setSelectedElements({3, 1});
    context.showDocument(second.get(), nullptr, nullptr);
    context.showDocument(nullptr, nullptr, nullptr);
    QCOMPARE(heard, (QStringList{"graph lets go of none", "assets lets go of none",
                                 "graph shows first", "assets shows first",
                                 "graph lets go of first", "assets lets go of first",
                                 "graph shows second", "assets shows second",
                                 "graph lets go of second", "assets lets go of second",
                                 "graph shows none", "assets shows none"}));
}

void EditorContextTest::preparedGraphLastsOneShow()
{
    QMainWindow window;
    EditorContext context(&window);
    const std::unique_ptr<MaterialDocument> document = openExample();
    QVERIFY(document);
    const ShaderGraph graph = ShaderGraph::extract(document->file());
    QVERIFY(graph.nodes.size() > 1);

    // The graph's tool takes it while the document is shown; it is not taken twice.
    std::size_t taken = 0;
    QObject::connect(&context, &EditorContext::documentChanged, &window, [&] {
        if (const auto prepared = context.takePreparedGraph()) {
            taken = prepared->nodes.size();
        }
        QVERIFY(!context.takePreparedGraph());
    });
    context.setPreparedGraph(graph);
    context.showDocument(document.get(), nullptr, nullptr);
    QCOMPARE(taken, graph.nodes.size());

    // One nobody took does not reach the next document.
    QObject::disconnect(&context, &EditorContext::documentChanged, &window, nullptr);
    context.setPreparedGraph(graph);
    context.showDocument(nullptr, nullptr, nullptr);
    QVERIFY(!context.takePreparedGraph());
}

void EditorContextTest::workHooks()
{
    QMainWindow window;
    EditorContext context(&window);
    int ran = 0;
    context.runBeside([&] { ++ran; });
    context.pulse();
    QCOMPARE(ran, 1);

    int throughRunner = 0;
    int pulses = 0;
    context.setWorkHooks(
        [&](const std::function<void()> &work) {
            ++throughRunner;
            work();
        },
        [&] { ++pulses; });
    context.runBeside([&] { ++ran; });
    context.pulse();
    QCOMPARE(ran, 2);
    QCOMPARE(throughRunner, 1);
    QCOMPARE(pulses, 1);

    context.setWorkHooks(nullptr, nullptr);
    context.runBeside([&] { ++ran; });
    context.pulse();
    QCOMPARE(ran, 3);
    QCOMPARE(throughRunner, 1);
    QCOMPARE(pulses, 1);
}

void EditorContextTest::selectionChanges()
{
    EditorSelection selection;
    QList<const void *> current;
    QList<const void *> selected;
    QObject::connect(&selection, &EditorSelection::currentChanged,
                     [&](const void *origin) { current << origin; });
    QObject::connect(&selection, &EditorSelection::selectedElementsChanged,
                     [&](const void *origin) { selected << origin; });
    int origin = 0;

    // The graph's node 3 is element 2; its output node is the shader's own.
    const EditorSelection::Place input = EditorSelection::Place::ofGraphNode(3, 1);
    QCOMPARE(input.element, 2);
    QCOMPARE(input.graphNode(), 3);
    QCOMPARE(EditorSelection::Place::ofGraphNode(0).element, EditorSelection::ShaderOwn);
    QCOMPARE(EditorSelection::Place::ofGraphNode(-1).graphNode(), -1);
    QVERIFY(EditorSelection::Place::ofGraphNode(-1).isEmpty());

    // A place chosen again is announced again, for the views to show it again.
    selection.setCurrent(input, &origin);
    selection.setCurrent(input, nullptr);
    QCOMPARE(current, (QList<const void *>{&origin, nullptr}));

    selection.setSelectedElements({4, 1, 4}, &origin);
    selection.setSelectedElements({1, 4});
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selection.selectedElements(), (std::vector<int>{1, 4}));

    selection.clear();
    QCOMPARE(current.size(), 3);
    QCOMPARE(selected.size(), 2);
    QVERIFY(selection.current().isEmpty());
    selection.clear();
    QCOMPARE(current.size(), 3);
}

QTEST_MAIN(EditorContextTest)
#include "tst_editorcontext.moc"
