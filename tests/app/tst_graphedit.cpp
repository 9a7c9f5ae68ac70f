// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the shader graph with the mouse: links dragged from outputs to inputs (refused
// when incompatible or circular, with the reason in the status bar), input ends dragged off
// or to another input, Disconnect from an input's menu, every change one undo step that puts
// the bytes back; the scene follows by changing just the links concerned. Rubber-band and
// Ctrl+click select, the middle button pans. The element list ranks names that are or start
// with the typed text first and takes the arrow keys from its search field; new, duplicated
// and pasted nodes go to free space and are selected, nothing is after a delete; Arrange
// lays the graph out as one step that changes nothing but the layout rectangles.
#include "ElementClassChooser.h"
#include "GraphDock.h"
#include "GraphItems.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "MainWindowTestSupport.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

namespace {

// Where a press or a release lands: an input port, the output port, a node's body or the
// empty canvas.
enum Place { Output = -1, Canvas = -2, Body = -3 };

QPointF scenePointOf(GraphScene *scene, int node, int place)
{
    auto *item = static_cast<GraphNodeItem *>(scene->nodeItem(node));
    if (place == Output) {
        return item->outputPoint();
    }
    if (place == Body) {
        // The title: no port, no label there.
        return item->mapToScene(QPointF(item->boundingRect().width() / 2, 6));
    }
    return item->inputPoint(place);
}

// A point of the view with nothing of the graph under it.
QPoint emptyViewPoint(GraphView *view)
{
    // Empty canvas over a tile that holds items if there is some, else anywhere: a tile
    // alone is empty canvas.
    const QRect area = view->viewport()->rect().adjusted(10, 10, -10, -10);
    for (const bool inside : {true, false}) {
        for (int y = area.bottom(); y > area.top(); y -= 15) {
            for (int x = area.right(); x > area.left(); x -= 15) {
                const QPointF at = view->mapToScene(QPoint(x, y));
                const QList<QGraphicsItem *> under =
                    view->scene()->items(QRectF(at - QPointF(20, 20), QSizeF(40, 40)));
                if ((!inside || !view->items(QPoint(x, y)).isEmpty()) &&
                    std::all_of(under.cbegin(), under.cend(), [](const QGraphicsItem *item) {
                        return item->type() == GraphTileItem::Type;
                    })) {
                    return QPoint(x, y);
                }
            }
        }
    }
    return QPoint(-1, -1);
}

void moveWithButton(QWidget *viewport, const QPoint &at, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, button,
                     modifiers);
    QApplication::sendEvent(viewport, &move);
}

// A press, four moves and a release, as a hand would drag.
void drag(GraphView *view, const QPoint &start, const QPoint &end,
          Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(view->viewport(), button, modifiers, start);
    for (int step = 1; step <= 4; ++step) {
        moveWithButton(view->viewport(), start + (end - start) * step / 4, button, modifiers);
    }
    QTest::mouseRelease(view->viewport(), button, modifiers, end);
}

QByteArray tokenOf(const std::uint8_t *token)
{
    return QByteArray(reinterpret_cast<const char *>(token), 16);
}

QByteArray bytesOf(MaterialDocument *document)
{
    std::string bytes;
    QString error;
    if (!document->writeToMemory(bytes, &error)) {
        return QByteArray();
    }
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The scene shows what a graph read afresh from the file holds: the same links, each drawn
// from its source to its input.
bool sceneAgreesWithFile(GraphScene *scene, MaterialDocument *document, QString *why)
{
    const ShaderGraph fresh = ShaderGraph::extract(document->file());
    const ShaderGraph &shown = scene->graph();
    if (fresh.edges.size() != shown.edges.size()) {
        *why = QStringLiteral("%1 links shown, %2 in the file")
                   .arg(shown.edges.size())
                   .arg(fresh.edges.size());
        return false;
    }
    for (std::size_t i = 0; i < fresh.edges.size(); ++i) {
        const GraphEdge &edge = fresh.edges[i];
        const GraphEdge &drawn = shown.edges[i];
        auto *item = scene->inputItem(edge.to, edge.input);
        if (drawn.from != edge.from || drawn.to != edge.to || drawn.input != edge.input ||
            drawn.label != edge.label || !item || !item->source() ||
            item->source()->node() != edge.from || item->target()->node() != edge.to) {
            *why = QStringLiteral("link %1 differs").arg(i);
            return false;
        }
    }
    for (std::size_t n = 0; n < fresh.nodes.size(); ++n) {
        for (std::size_t k = 0; k < fresh.nodes[n].inputs.size(); ++k) {
            const bool unconnected =
                fresh.nodes[n].inputs[k].state == GraphInput::State::Unconnected;
            if (unconnected != (scene->inputItem(int(n), int(k)) == nullptr)) {
                *why = QStringLiteral("input %1.%2 is drawn wrongly").arg(n).arg(k);
                return false;
            }
        }
    }
    return true;
}

// The body of a node as drawn, without the reach of its ports.
QRectF nodeBody(GraphScene *scene, int node)
{
    const QGraphicsItem *item = scene->nodeItem(node);
    return item->mapRectToScene(
        item->boundingRect().adjusted(GraphNodeItem::PortReach, 1, -GraphNodeItem::PortReach, -1));
}

// "" when no two nodes overlap, else which do.
QString overlaps(GraphScene *scene)
{
    const int count = int(scene->graph().nodes.size());
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            if (nodeBody(scene, a).intersects(nodeBody(scene, b))) {
                return QStringLiteral("nodes %1 and %2 overlap").arg(a).arg(b);
            }
        }
    }
    return QString();
}

QList<int> selectedNodes(GraphScene *scene)
{
    QList<int> nodes;
    for (QGraphicsItem *item : scene->selectedItems()) {
        if (auto *node = dynamic_cast<GraphNodeItem *>(item)) {
            nodes << node->node();
        }
    }
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

QList<QGraphicsItem *> nodeItems(GraphScene *scene)
{
    QList<QGraphicsItem *> items;
    for (std::size_t i = 0; i < scene->graph().nodes.size(); ++i) {
        items << scene->nodeItem(int(i));
    }
    return items;
}

} // namespace

class GraphEditTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dragLinks_data();
    void dragLinks();
    void disconnectFromTheMenu_data();
    void disconnectFromTheMenu();
    void tokenEditsMoveJustTheirLink();
    void shapeEditsChangeJustTheirNodes_data();
    void shapeEditsChangeJustTheirNodes();
    void selectAndPan();
    void keysActOnTheSelection_data();
    void keysActOnTheSelection();
    void addFromTheCanvas_data();
    void addFromTheCanvas();
    void elementListRanksAndTakesArrows_data();
    void elementListRanksAndTakesArrows();
    void arrangeIsOneStepOfLayouts();
    void keysMoveFrameAndEdit();

private:
    GraphDock *openTypical(WindowUnderTest &t);
    QTemporaryDir m_dir;
};

void GraphEditTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    recordHandlerBoxes();
    installReportHandlers("", false);
}

void GraphEditTest::init()
{
    clearAllSettings();
    handlerBoxes().clear();
}

GraphDock *GraphEditTest::openTypical(WindowUnderTest &t)
{
    t.w().resize(1400, 800);
    t.w().show();
    if (!QTest::qWaitForWindowExposed(&t.w())) {
        return nullptr;
    }
    t.open(copyExample(m_dir, QStringLiteral("typical._xmat")));
    GraphDock *dock = t.w().graphDock();
    if (dock && dock->isVisible()) {
        // Wide enough for the whole graph at a readable size.
        t.w().resizeDocks({dock}, {950}, Qt::Horizontal);
        QApplication::processEvents();
        dock->view()->fitToView();
    }
    return dock;
}

void GraphEditTest::dragLinks_data()
{
    // typical._xmat: node 0 the shader (inputs Diffuse, Opacity, SelfIllumination, ...),
    // 1-3 samplers taking coordinates from 4 (a scroller), 5 a constant, 6 a combiner of
    // 1 and 5 that feeds Diffuse, 7 a fresnel.
    QTest::addColumn<int>("pressNode");
    QTest::addColumn<int>("pressAt");
    QTest::addColumn<int>("releaseNode");
    QTest::addColumn<int>("releaseAt");
    QTest::addColumn<QString>("step");    // the undo step's name; empty: nothing changes
    QTest::addColumn<QString>("tokens");  // "node.input=source" after the step, 0: none
    QTest::addColumn<QString>("refusal"); // a part of the status bar's note

    QTest::newRow("new link") << 5 << int(Output) << 0 << 2 << "Connect 'ColorSrcSelfIllumination'"
                              << "0.2=5"
                              << "";
    QTest::newRow("a linked input is relinked")
        << 3 << int(Output) << 0 << 0 << "Connect 'ColorSrcDiffuse'"
        << "0.0=3"
        << "";
    QTest::newRow("dropped on the row's name")
        << 5 << int(Output) << 0 << 2 << "Connect 'ColorSrcSelfIllumination'"
        << "0.2=5"
        << "";
    QTest::newRow("the link it has") << 4 << int(Output) << 1 << 0 << ""
                                     << "1.0=4"
                                     << "";
    QTest::newRow("colour into coordinates") << 5 << int(Output) << 4 << 0 << ""
                                             << "4.0=0"
                                             << "texture coordinates";
    QTest::newRow("coordinates into colour") << 4 << int(Output) << 0 << 2 << ""
                                             << "0.2=0"
                                             << "gives no colour";
    QTest::newRow("onto itself") << 6 << int(Output) << 6 << 0 << ""
                                 << "6.0=1"
                                 << "cycle";
    QTest::newRow("new link dropped on a node") << 5 << int(Output) << 7 << int(Body) << ""
                                                << "0.2=0"
                                                << "";
    QTest::newRow("input end dragged off")
        << 0 << 0 << 0 << int(Canvas) << "Disconnect 'ColorSrcDiffuse'"
        << "0.0=0"
        << "";
    QTest::newRow("input end put back") << 0 << 0 << 0 << 0 << ""
                                        << "0.0=6"
                                        << "";
    QTest::newRow("input end dropped on a node") << 0 << 0 << 7 << int(Body) << ""
                                                 << "0.0=6"
                                                 << "";
    QTest::newRow("input end moved to another input")
        << 0 << 0 << 0 << 2 << "Connect 'ColorSrcSelfIllumination'"
        << "0.2=6 0.0=0"
        << "";
    QTest::newRow("input end moved where it cannot go") << 6 << 0 << 4 << 0 << ""
                                                        << "6.0=1 4.0=0"
                                                        << "texture coordinates";
}

void GraphEditTest::dragLinks()
{
    QFETCH(int, pressNode);
    QFETCH(int, pressAt);
    QFETCH(int, releaseNode);
    QFETCH(int, releaseAt);
    QFETCH(QString, step);
    QFETCH(QString, tokens);
    QFETCH(QString, refusal);
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphView *view = dock->view();
    GraphScene *scene = dock->scene();
    MaterialDocument *document = t.w().materialDocument();
    const QByteArray opened = bytesOf(document);
    const QList<QGraphicsItem *> nodes = nodeItems(scene);
    t.w().statusBar()->clearMessage();

    const QPoint start = view->mapFromScene(scenePointOf(scene, pressNode, pressAt));
    QPoint end = releaseAt == Canvas
                     ? emptyViewPoint(view)
                     : view->mapFromScene(scenePointOf(scene, releaseNode, releaseAt));
    if (QTest::currentDataTag() == QByteArray("dropped on the row's name")) {
        end += QPoint(30, 0);
    }
    QVERIFY2(view->viewport()->rect().contains(start) && view->viewport()->rect().contains(end),
             qPrintable(QStringLiteral("%1,%2 -> %3,%4 in %5x%6")
                            .arg(start.x())
                            .arg(start.y())
                            .arg(end.x())
                            .arg(end.y())
                            .arg(view->viewport()->width())
                            .arg(view->viewport()->height())));
    drag(view, start, end);

    QUndoStack *undo = document->undoStack();
    QCOMPARE(undo->count(), step.isEmpty() ? 0 : 1);
    QCOMPARE(undo->undoText(), step);
    if (refusal.isEmpty()) {
        QVERIFY2(t.w().statusBar()->currentMessage().isEmpty(),
                 qPrintable(t.w().statusBar()->currentMessage()));
    } else {
        QVERIFY2(t.w().statusBar()->currentMessage().contains(refusal),
                 qPrintable(t.w().statusBar()->currentMessage()));
    }
    const std::uint8_t zero[16] = {};
    for (const QString &expected : tokens.split(' ')) {
        const int node = expected.section('.', 0, 0).toInt();
        const int input = expected.section('.', 1).section('=', 0, 0).toInt();
        const int source = expected.section('=', 1).toInt();
        const GraphNode &graphNode = scene->graph().nodes[std::size_t(node)];
        QCOMPARE(
            tokenOf(graphNode.inputs[std::size_t(input)].token),
            tokenOf(source ? scene->graph().nodes[std::size_t(source)].base->Token.Guid : zero));
    }
    QString why;
    QVERIFY2(sceneAgreesWithFile(scene, document, &why), qPrintable(why));
    // Followed, not rebuilt: the very same nodes are shown.
    QCOMPARE(nodeItems(scene), nodes);
    QVERIFY(!scene->draggingLink());
    if (step.isEmpty()) {
        QCOMPARE(bytesOf(document), opened);
        return;
    }

    const QByteArray changed = bytesOf(document);
    undo->undo();
    QCOMPARE(bytesOf(document), opened);
    QVERIFY2(sceneAgreesWithFile(scene, document, &why), qPrintable(why));
    undo->redo();
    QCOMPARE(bytesOf(document), changed);
    QVERIFY2(sceneAgreesWithFile(scene, document, &why), qPrintable(why));
    QCOMPARE(nodeItems(scene), nodes);
}

void GraphEditTest::disconnectFromTheMenu_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("linked input") << 0 << true;
    QTest::newRow("unlinked input") << 2 << false;
}

void GraphEditTest::disconnectFromTheMenu()
{
    QFETCH(int, input);
    QFETCH(bool, enabled);
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphView *view = dock->view();
    GraphScene *scene = dock->scene();
    MaterialDocument *document = t.w().materialDocument();
    const QByteArray opened = bytesOf(document);

    // On the input's name, beside its port.
    const QPoint at = view->mapFromScene(scenePointOf(scene, 0, input)) + QPoint(30, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *disconnect = menu->findChild<QAction *>(QStringLiteral("actionDisconnectInput"));
    QVERIFY(disconnect);
    QCOMPARE(disconnect->isEnabled(), enabled);
    if (!enabled) {
        menu->close();
        QCOMPARE(document->undoStack()->count(), 0);
        return;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(disconnect).center());

    const std::uint8_t zero[16] = {};
    QCOMPARE(tokenOf(scene->graph().nodes[0].inputs[std::size_t(input)].token), tokenOf(zero));
    QCOMPARE(document->undoStack()->count(), 1);
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Disconnect 'ColorSrcDiffuse'"));
    QCOMPARE(scene->inputItem(0, input), nullptr);
    t.w().undoAction()->trigger();
    QCOMPARE(bytesOf(document), opened);
    QString why;
    QVERIFY2(sceneAgreesWithFile(scene, document, &why), qPrintable(why));
}

// A token typed into the tree moves just its link; other links keep their items.
void GraphEditTest::tokenEditsMoveJustTheirLink()
{
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphScene *scene = dock->scene();
    MaterialDocument *document = t.w().materialDocument();
    QGraphicsItem *untouched = scene->inputItem(6, 1);
    QVERIFY(untouched);
    const QList<QGraphicsItem *> nodes = nodeItems(scene);

    // Diffuse from the constant, then a token no element carries.
    std::uint8_t *diffuse = scene->graph().nodes[0].inputs[0].token;
    document->changeGuid(diffuse, scene->graph().nodes[5].base->Token.Guid,
                         QStringLiteral("Token"));
    QCOMPARE(scene->inputItem(0, 0)->source()->node(), 5);
    std::uint8_t missing[16] = {0xDE, 0xAD};
    document->changeGuid(diffuse, missing, QStringLiteral("Token"));
    GraphEdgeItem *stub = scene->inputItem(0, 0);
    QVERIFY(stub);
    QCOMPARE(stub->source(), nullptr);
    QCOMPARE(scene->graph().nodes[0].inputs[0].state, GraphInput::State::Dangling);
    QString why;
    QVERIFY2(sceneAgreesWithFile(scene, document, &why), qPrintable(why));
    QCOMPARE(scene->inputItem(6, 1), untouched);
    QCOMPARE(nodeItems(scene), nodes);

    // A colour component changes the link's label.
    auto *proxy =
        static_cast<vxDummyClass::eCColorSrcProxy *>(scene->graph().nodes[6].inputs[0].proxy);
    document->changeValue(proxy->ColorComponent->Value, 4u, QStringLiteral("ColorComponent"));
    QVERIFY2(sceneAgreesWithFile(scene, document, &why), qPrintable(why));
    QVERIFY(scene->graph().edges[std::size_t(scene->graph().edgeOfInput(6, 0))].label !=
            "ColorSrc1 (RGB)");
    QCOMPARE(nodeItems(scene), nodes);
}

void GraphEditTest::shapeEditsChangeJustTheirNodes_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QList<int>>("elements");
    QTest::addColumn<int>("nodes"); // after the edit
    QTest::newRow("delete the scroller") << "delete" << QList<int>{3} << 7;
    QTest::newRow("delete two") << "delete" << QList<int>{0, 4} << 6;
    QTest::newRow("duplicate the combiner") << "duplicate" << QList<int>{5} << 9;
    QTest::newRow("duplicate a chain") << "duplicate" << QList<int>{0, 3, 5} << 11;
    QTest::newRow("move up") << "move" << QList<int>{2} << 8;
    QTest::newRow("paste") << "paste" << QList<int>{4, 5} << 10;
}

// Elements added, removed or moved: nodes of other elements keep their items, and the
// scene shows what the file holds after the edit, its undo and its redo.
void GraphEditTest::shapeEditsChangeJustTheirNodes()
{
    QFETCH(QString, edit);
    QFETCH(QList<int>, elements);
    QFETCH(int, nodes);
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphScene *scene = dock->scene();
    MaterialDocument *document = t.w().materialDocument();
    const QByteArray opened = bytesOf(document);
    const auto list = ModelList::shaderElements(document->file());
    QVERIFY(list);
    const auto itemsByObject = [scene] {
        QHash<const void *, QGraphicsItem *> items;
        for (std::size_t i = 0; i < scene->graph().nodes.size(); ++i) {
            items.insert(scene->graph().nodes[i].object, scene->nodeItem(int(i)));
        }
        return items;
    };
    const QHash<const void *, QGraphicsItem *> before = itemsByObject();

    const std::vector<int> indices(elements.begin(), elements.end());
    QString error;
    bool done = false;
    if (edit == "delete") {
        done = shape::deleteElements(*document, *list, indices, &error);
    } else if (edit == "duplicate") {
        done = shape::duplicateElements(*document, *list, indices, &error);
    } else if (edit == "move") {
        done = shape::moveEntry(*document, *list, indices[0], -1, &error);
    } else {
        done = shape::pasteElements(*document, *list, shape::copyElements(*list, indices), &error);
    }
    QVERIFY2(done, qPrintable(error));

    // The elements that the edit left in place.
    QSet<const void *> survivors;
    for (const GraphNode &node : scene->graph().nodes) {
        if (before.contains(node.object)) {
            survivors.insert(node.object);
        }
    }
    const auto check = [&](int count) {
        QString why;
        if (int(scene->graph().nodes.size()) != count) {
            return QStringLiteral("%1 nodes shown").arg(scene->graph().nodes.size());
        }
        if (!sceneAgreesWithFile(scene, document, &why)) {
            return why;
        }
        const QHash<const void *, QGraphicsItem *> now = itemsByObject();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (survivors.contains(it.key()) && before.value(it.key()) != it.value()) {
                return QStringLiteral("a kept element's node was made again");
            }
        }
        for (std::size_t i = 0; i < scene->graph().nodes.size(); ++i) {
            const auto *item = static_cast<GraphNodeItem *>(scene->nodeItem(int(i)));
            if (!item || item->node() != int(i) || item->scene() != scene) {
                return QStringLiteral("node %1 is not shown by its item").arg(i);
            }
        }
        return QString();
    };
    QString wrong = check(nodes);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    document->undoStack()->undo();
    QCOMPARE(bytesOf(document), opened);
    wrong = check(8);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    document->undoStack()->redo();
    wrong = check(nodes);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void GraphEditTest::selectAndPan()
{
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphView *view = dock->view();
    GraphScene *scene = dock->scene();

    // A band around the three samplers (stacked at the left) selects just them.
    QRectF band;
    for (int node : {1, 2, 3}) {
        band |= scene->nodeItem(node)->sceneBoundingRect();
    }
    band.adjust(-6, -6, 6, 6);
    drag(view, view->mapFromScene(band.topLeft()), view->mapFromScene(band.bottomRight()));
    QList<int> selected;
    for (QGraphicsItem *item : scene->selectedItems()) {
        selected << static_cast<GraphNodeItem *>(item)->node();
    }
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, (QList<int>{1, 2, 3}));
    QCOMPARE(t.w().materialDocument()->undoStack()->count(), 0);

    // Ctrl+click adds a node, and takes it away again.
    const QPoint constant = view->mapFromScene(scene->nodeItem(5)->mapToScene(QPointF(60, 6)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, constant);
    QCOMPARE(scene->selectedItems().size(), 4);
    QVERIFY(scene->nodeItem(5)->isSelected());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, constant);
    QCOMPARE(scene->selectedItems().size(), 3);
    QCOMPARE(t.w().materialDocument()->undoStack()->count(), 0);

    // The middle button pans, over nodes too, and moves nothing.
    view->scale(3, 3);
    const int horizontal = view->horizontalScrollBar()->value();
    const QPoint over = view->mapFromScene(scene->nodeItem(0)->sceneBoundingRect().center());
    drag(view, over, over + QPoint(-80, 0), Qt::MiddleButton);
    QCOMPARE(view->horizontalScrollBar()->value(), horizontal + 80);
    QCOMPARE(t.w().materialDocument()->undoStack()->count(), 0);
}

void GraphEditTest::keysActOnTheSelection_data()
{
    QTest::addColumn<QList<int>>("selected"); // nodes, Ctrl+clicked
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("nodes"); // after the key
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("note");
    QTest::newRow("delete two") << QList<int>{5, 7} << int(Qt::Key_Delete) << 6
                                << "Delete 2 elements"
                                << "";
    // Nothing to delete: the status bar says so.
    QTest::newRow("delete the output") << QList<int>{0} << int(Qt::Key_Delete) << 8 << ""
                                       << "delete";
    QTest::newRow("delete the output and one")
        << QList<int>{0, 7} << int(Qt::Key_Delete) << 7 << "Delete 'eCColorSrcFresnel'"
        << "";
    QTest::newRow("duplicate") << QList<int>{6} << int(Qt::Key_D) << 9
                               << "Duplicate 'eCColorSrcCombiner'"
                               << "";
}

void GraphEditTest::keysActOnTheSelection()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, key);
    QFETCH(int, nodes);
    QFETCH(QString, step);
    QFETCH(QString, note);
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphView *view = dock->view();
    GraphScene *scene = dock->scene();
    MaterialDocument *document = t.w().materialDocument();
    const QByteArray opened = bytesOf(document);
    t.w().statusBar()->clearMessage();
    for (int node : selected) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->mapFromScene(scenePointOf(scene, node, Body)));
    }
    QCOMPARE(scene->selectedItems().size(), selected.size());
    view->setFocus();
    QTest::keyClick(view, Qt::Key(key), key == Qt::Key_D ? Qt::ControlModifier : Qt::NoModifier);

    QCOMPARE(int(scene->graph().nodes.size()), nodes);
    QCOMPARE(document->undoStack()->undoText(), step);
    QCOMPARE(document->undoStack()->count(), step.isEmpty() ? 0 : 1);
    QVERIFY(t.w().statusBar()->currentMessage().contains(note));
    QString why;
    QVERIFY2(sceneAgreesWithFile(scene, document, &why), qPrintable(why));
    if (key == Qt::Key_D) {
        // The copy is what is selected, and it covers no other node.
        QCOMPARE(selectedNodes(scene), QList<int>{nodes - 1});
        QCOMPARE(overlaps(scene), QString());
    } else if (!step.isEmpty()) {
        // Nothing is selected after a delete, so a second Delete removes nothing more.
        QVERIFY(scene->selectedItems().isEmpty());
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(document->undoStack()->count(), 1);
    }
    if (!step.isEmpty()) {
        document->undoStack()->undo();
        QCOMPARE(bytesOf(document), opened);
        QCOMPARE(int(scene->graph().nodes.size()), 8);
    }
}

void GraphEditTest::addFromTheCanvas_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed"); // into the element list's filter
    QTest::addColumn<QString>("added"); // the class of the new node
    QTest::addColumn<int>("steps");     // undo steps
    QTest::newRow("Tab") << "tab"
                         << "eCColorSrcSampler"
                         << "eCColorSrcSampler" << 1;
    QTest::newRow("right-click") << "menu"
                                 << "Fresnel"
                                 << "eCColorSrcFresnel" << 1;
    QTest::newRow("link dropped") << "link"
                                  << "Combiner"
                                  << "eCColorSrcCombiner" << 1;
    QTest::newRow("list closed") << "tab"
                                 << ""
                                 << "" << 0;
}

// Tab, a right-click on the empty canvas or a new link let go there open the element list;
// the element chosen is added, and a dropped link feeds its first input of the link's kind,
// in the same undo step.
void GraphEditTest::addFromTheCanvas()
{
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, added);
    QFETCH(int, steps);
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphView *view = dock->view();
    GraphScene *scene = dock->scene();
    MaterialDocument *document = t.w().materialDocument();
    const QByteArray opened = bytesOf(document);

    bool answered = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *list = QApplication::activeModalWidget();
        auto *filter = list ? list->findChild<QLineEdit *>() : nullptr;
        if (!filter) {
            return;
        }
        answered = true;
        if (typed.isEmpty()) {
            QTest::keyClick(filter, Qt::Key_Escape);
            return;
        }
        QTest::keyClicks(filter, typed);
        QTest::keyClick(filter, Qt::Key_Return);
    });
    const QPoint empty = emptyViewPoint(view);
    QVERIFY(empty.x() >= 0);
    if (how == "tab") {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Tab);
    } else if (how == "menu") {
        QContextMenuEvent event(QContextMenuEvent::Mouse, empty,
                                view->viewport()->mapToGlobal(empty));
        QApplication::sendEvent(view->viewport(), &event);
    } else {
        drag(view, view->mapFromScene(scenePointOf(scene, 5, Output)), empty);
    }
    QVERIFY(answered);

    QCOMPARE(document->undoStack()->count(), steps);
    QCOMPARE(int(scene->graph().nodes.size()), 8 + (added.isEmpty() ? 0 : 1));
    QString why;
    QVERIFY2(sceneAgreesWithFile(scene, document, &why), qPrintable(why));
    if (added.isEmpty()) {
        return;
    }
    const GraphNode &node = scene->graph().nodes.back();
    QCOMPARE(QString::fromStdString(node.className), added);
    // In free space, selected, and from the canvas menu next to where it was asked for.
    const int newNode = int(scene->graph().nodes.size()) - 1;
    QCOMPARE(overlaps(scene), QString());
    QCOMPARE(selectedNodes(scene), QList<int>{newNode});
    if (how == "menu") {
        const QPointF pointer = view->mapToScene(empty);
        const QRectF body = nodeBody(scene, newNode);
        QVERIFY2(QLineF(pointer, body.topLeft()).length() < 200,
                 qPrintable(QStringLiteral("%1,%2 far from %3,%4")
                                .arg(body.left())
                                .arg(body.top())
                                .arg(pointer.x())
                                .arg(pointer.y())));
    }
    if (how == "link") {
        QCOMPARE(node.inputs[0].sourceNode, 5);
    }
    QCOMPARE(document->undoStack()->undoText(), "Add '" + added + "'");
    while (document->undoStack()->canUndo()) {
        document->undoStack()->undo();
    }
    QCOMPARE(bytesOf(document), opened);
    QCOMPARE(int(scene->graph().nodes.size()), 8);
}

void GraphEditTest::elementListRanksAndTakesArrows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs"); // Down presses in the search field, then Up presses
    QTest::addColumn<int>("ups");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("short name exact") << "sampler" << 0 << 0 << "eCColorSrcSampler";
    QTest::newRow("whole class name") << "eCColorSrcFresnel" << 0 << 0 << "eCColorSrcFresnel";
    QTest::newRow("down to a containing one") << "sampler" << 1 << 0 << "eCColorSrcCubeSampler";
    QTest::newRow("down and up") << "sampler" << 2 << 2 << "eCColorSrcSampler";
    QTest::newRow("prefix before contains") << "comb" << 0 << 0 << "eCColorSrcCombiner";
    QTest::newRow("nothing matches") << "zzz" << 1 << 0 << "";
}

void GraphEditTest::elementListRanksAndTakesArrows()
{
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(int, ups);
    QFETCH(QString, chosen);
    ElementClassChooser chooser;
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    chooser.filterEdit()->setFocus();
    QTest::keyClicks(chooser.filterEdit(), typed);
    for (int i = 0; i < downs; ++i) {
        QTest::keyClick(chooser.filterEdit(), Qt::Key_Down);
    }
    for (int i = 0; i < ups; ++i) {
        QTest::keyClick(chooser.filterEdit(), Qt::Key_Up);
    }
    // The keys stayed with the search field.
    QCOMPARE(chooser.filterEdit()->text(), typed);
    QCOMPARE(chooser.chosenClass(), chosen);
    // Every shown entry holds the text; the hidden ones come after them.
    bool hiddenSeen = false;
    for (int i = 0; i < chooser.classList()->count(); ++i) {
        const QListWidgetItem *item = chooser.classList()->item(i);
        QVERIFY(!(hiddenSeen && !item->isHidden()));
        hiddenSeen = hiddenSeen || item->isHidden();
        QVERIFY(item->isHidden() || item->text().contains(typed, Qt::CaseInsensitive));
    }
    QTest::keyClick(chooser.filterEdit(), Qt::Key_Return);
    QCOMPARE(chooser.result() == QDialog::Accepted, !chosen.isEmpty());
}

// Arrange from the graph's action: no two nodes overlap, every link runs from left to right,
// and one undo step that touched nothing but the layout rectangles puts the bytes back.
void GraphEditTest::arrangeIsOneStepOfLayouts()
{
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphScene *scene = dock->scene();
    MaterialDocument *document = t.w().materialDocument();
    const QByteArray opened = bytesOf(document);
    QVERIFY(dock->arrangeAction()->isEnabled());
    dock->view()->setFocus();
    QTest::keyClick(dock->view(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);

    QCOMPARE(document->undoStack()->count(), 1);
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Arrange"));
    QCOMPARE(overlaps(scene), QString());
    for (const GraphEdge &edge : scene->graph().edges) {
        QVERIFY2(nodeBody(scene, edge.from).right() < nodeBody(scene, edge.to).left(),
                 qPrintable(QStringLiteral("link %1 -> %2").arg(edge.from).arg(edge.to)));
    }
    // Nothing but the layouts changed: with the old rectangles put back the bytes are the
    // file's.
    const QByteArray arranged = bytesOf(document);
    QCOMPARE(arranged.size(), opened.size());
    document->undoStack()->undo();
    QCOMPARE(bytesOf(document), opened);
    std::vector<std::array<std::uint32_t, 4>> old;
    for (const GraphNode &node : scene->graph().nodes) {
        old.push_back(node.layout());
    }
    document->undoStack()->redo();
    QCOMPARE(bytesOf(document), arranged);
    for (std::size_t i = 0; i < scene->graph().nodes.size(); ++i) {
        if (vxDummyClass::eCShaderEllementBase *base = scene->graph().nodes[i].base) {
            base->EditorLayout.Unknown1 = old[i][0];
            base->EditorLayout.Unknown2 = old[i][1];
            base->EditorLayout.Unknown3 = old[i][2];
            base->EditorLayout.Unknown4 = old[i][3];
        }
    }
    QCOMPARE(bytesOf(document), opened);
}

// The arrow keys walk from node to node in their direction, F frames the selection, Home the
// whole graph, and Enter hands the selected node's main setting to the tree.
void GraphEditTest::keysMoveFrameAndEdit()
{
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphView *view = dock->view();
    GraphScene *scene = dock->scene();
    scene->clearSelection();
    view->setFocus();
    // Nothing selected: the first arrow picks the output node.
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(selectedNodes(scene), QList<int>{0});
    // Left of the output, the next node is one of the elements that sit left of it.
    QTest::keyClick(view, Qt::Key_Left);
    const QList<int> stepped = selectedNodes(scene);
    QCOMPARE(stepped.size(), 1);
    QVERIFY(stepped.front() != 0);
    QVERIFY(nodeBody(scene, stepped.front()).center().x() < nodeBody(scene, 0).center().x());
    QCOMPARE(t.w().materialDocument()->undoStack()->count(), 0);
    // The shared selection follows: the tree's current row is the element's.
    QCOMPARE(dock->selectedElements(), std::vector<int>{stepped.front() - 1});

    // F frames the one node: it fills much of the view; Home shows every node again.
    QTest::keyClick(view, Qt::Key_F);
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    QVERIFY(shown.contains(nodeBody(scene, stepped.front())));
    QVERIFY(!shown.contains(nodeBody(scene, 0)) ||
            shown.width() < 3 * nodeBody(scene, stepped.front()).width());
    QTest::keyClick(view, Qt::Key_Home);
    const QRectF all = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (int node = 0; node < 8; ++node) {
        QVERIFY(all.contains(nodeBody(scene, node)));
    }

    // Enter: the tree has the focus, on a row of that element.
    QTest::keyClick(view, Qt::Key_Return);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY(focus == t.w().propertyBrowser() || t.w().propertyBrowser()->isAncestorOf(focus));
}

GLAZEWRIGHT_APP_TEST_MAIN(GraphEditTest)
#include "tst_graphedit.moc"
