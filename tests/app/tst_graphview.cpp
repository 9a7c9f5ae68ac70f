// SPDX-License-Identifier: GPL-3.0-or-later
// The shader graph in the window: the dock appears for a material with elements, clicks on
// nodes and edges make the tree's rows current and the tree's current row highlights its
// node, a drag rewrites only the dragged element's layout, zoom and fit follow the keys,
// the picture export writes what it says, and the node previews show what each colour
// source gives and follow edits.
#include "GraphDock.h"
#include "GraphItems.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "MainWindowTestSupport.h"
#include "MaterialDocument.h"
#include "NodeSwatchItem.h"
#include "ValueClasses.h"
#include "bCAccessorPropertyObject.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"

#include <QImage>
#include <QMenu>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>
#include <QUndoStack>

class GraphViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dockFollowsTheFileAndTheUsersChoice();
    void nodeClickMakesItsRowCurrent_data();
    void nodeClickMakesItsRowCurrent();
    void currentRowHighlightsItsNode_data();
    void currentRowHighlightsItsNode();
    void edgeDoubleClickMakesTheProxyRowCurrent_data();
    void edgeDoubleClickMakesTheProxyRowCurrent();
    void dragRewritesOnlyThatLayout();
    void zoomAndFit();
    void exportPictures_data();
    void exportPictures();
    void nodePreviewsFollowEdits();

private:
    GraphDock *openTypical(WindowUnderTest &t);
    QTemporaryDir m_dir;
};

namespace {

QPoint viewPointOf(GraphView *view, const QPointF &scenePoint)
{
    return view->mapFromScene(scenePoint);
}

// A point of the node that no label or other item covers.
QPointF nodeCenter(GraphScene *scene, int node)
{
    QGraphicsItem *item = scene->nodeItem(node);
    const QRectF rect = item->sceneBoundingRect().adjusted(8, 4, -8, -4);
    for (qreal y = rect.top(); y < rect.bottom(); y += 6) {
        for (qreal x = rect.center().x(); x < rect.right(); x += 6) {
            const QList<QGraphicsItem *> under = scene->items(QPointF(x, y));
            if (!under.isEmpty() && under.first() == item) {
                return QPointF(x, y);
            }
        }
    }
    return rect.center();
}

QByteArray layoutBytes(std::uint32_t left, std::uint32_t top, std::uint32_t right,
                       std::uint32_t bottom)
{
    QByteArray bytes;
    for (std::uint32_t value : {left, top, right, bottom}) {
        for (int i = 0; i < 4; ++i) {
            bytes.append(char((value >> (8 * i)) & 0xFF));
        }
    }
    return bytes;
}

// The element index in a "ShaderElements[i]" row's name, or -1.
int elementIndexOf(QtBrowserItem *row)
{
    if (!row || !row->property()->propertyName().startsWith(QLatin1String("ShaderElements["))) {
        return -1;
    }
    const QString name = row->property()->propertyName();
    return name.mid(15, name.size() - 16).toInt();
}

NodeSwatchItem *swatchOf(GraphScene *scene, int node)
{
    QGraphicsItem *item = scene->nodeItem(node);
    for (QGraphicsItem *child : item ? item->childItems() : QList<QGraphicsItem *>()) {
        if (child->type() == NodeSwatchItem::Type) {
            return static_cast<NodeSwatchItem *>(child);
        }
    }
    return nullptr;
}

int nodeOfClass(const ShaderGraph &graph, const char *className)
{
    for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
        if (graph.nodes[n].className == className) {
            return int(n);
        }
    }
    return -1;
}

QColor centreOf(const NodeSwatchItem *swatch)
{
    const QImage &image = swatch->image();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

void GraphViewTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    recordHandlerBoxes();
    installReportHandlers("", false);
}

void GraphViewTest::init()
{
    clearAllSettings();
    handlerBoxes().clear();
}

GraphDock *GraphViewTest::openTypical(WindowUnderTest &t)
{
    t.w().resize(1400, 800);
    t.w().show();
    if (!QTest::qWaitForWindowExposed(&t.w())) {
        return nullptr;
    }
    t.open(copyExample(m_dir, QStringLiteral("typical._xmat")));
    GraphDock *dock = t.w().graphDock();
    if (dock && dock->isVisible()) {
        dock->view()->fitToView();
    }
    return dock;
}

void GraphViewTest::dockFollowsTheFileAndTheUsersChoice()
{
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    QVERIFY(dock->isVisible());
    QCOMPARE(t.w().dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->scene()->graph().nodes.size(), std::size_t(8));
    QVERIFY(dock->exportAction()->isEnabled());

    // A shader without elements shows no graph unless asked to.
    const QString empty =
        QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/tests/material/data/smallest-shapes._xmat");
    t.open(empty);
    QCOMPARE(t.w().filePath(), empty);
    QVERIFY(!dock->isVisible());
    QCOMPARE(dock->scene()->graph().elementCount(), 0);

    // The user's choice holds for the next file and the next start.
    dock->toggleViewAction()->trigger();
    QVERIFY(dock->isVisible());
    t.open(copyExample(m_dir, QStringLiteral("typical._xmat")));
    QVERIFY(dock->isVisible());
    dock->toggleViewAction()->trigger();
    QVERIFY(!dock->isVisible());
    t.open(copyExample(m_dir, QStringLiteral("typical._xmat")));
    QVERIFY(!dock->isVisible());
    t.w().saveSettings();

    WindowUnderTest next;
    next.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&next.w()));
    next.open(copyExample(m_dir, QStringLiteral("typical._xmat")));
    QVERIFY(!next.w().graphDock()->isVisible());
}

void GraphViewTest::nodeClickMakesItsRowCurrent_data()
{
    QTest::addColumn<int>("node");
    // With lazy rows (as a big file opens), the node's rows are made by the click.
    QTest::addColumn<bool>("lazy");
    for (const bool lazy : {false, true}) {
        for (int node = 0; node < 8; ++node) {
            QTest::addRow("node %d%s", node, lazy ? ", lazy rows" : "") << node << lazy;
        }
    }
}

void GraphViewTest::nodeClickMakesItsRowCurrent()
{
    QFETCH(int, node);
    QFETCH(bool, lazy);
    WindowUnderTest t;
    if (lazy) {
        t.w().setLazyRowsFrom(0);
    }
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    browser->setCurrentItem(nullptr);
    const GraphNode &graphNode = dock->scene()->graph().nodes[std::size_t(node)];

    // The node's tooltip is made as it is shown: its class first.
    const QPoint point = viewPointOf(dock->view(), nodeCenter(dock->scene(), node));
    QHelpEvent help(QEvent::ToolTip, point, dock->view()->viewport()->mapToGlobal(point));
    QApplication::sendEvent(dock->view()->viewport(), &help);
    QVERIFY2(QToolTip::text().startsWith(QLatin1String(graphNode.className.c_str())),
             qPrintable(QToolTip::text()));
    QToolTip::hideText();

    QTest::mouseClick(dock->view()->viewport(), Qt::LeftButton, {}, point);
    QtBrowserItem *current = browser->currentItem();
    QVERIFY(current);
    if (node == 0) {
        // The shader's own group: it holds the shader's proxies.
        QCOMPARE(current->children().at(1)->property()->propertyName(),
                 QStringLiteral("ColorSrcDiffuse"));
    } else {
        QCOMPARE(elementIndexOf(current), graphNode.elementIndex);
        QVERIFY(current->parent()->property()->propertyName().startsWith("ShaderElements["));
    }
    // Opened up to the row, so the user sees it.
    for (QtBrowserItem *item = current->parent(); item; item = item->parent()) {
        QVERIFY(browser->isExpanded(item));
    }
    QCOMPARE(dock->scene()->highlightedNode(), node);
    // A click changes nothing in the file.
    QVERIFY(!t.ui().actionSave->isEnabled());
}

void GraphViewTest::currentRowHighlightsItsNode_data()
{
    QTest::addColumn<QString>("rowPath"); // names from the top, '/' between
    QTest::addColumn<int>("node");
    const QString element =
        QStringLiteral("Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[%1]");
    QTest::newRow("element row") << element.arg(2) << 3;
    QTest::newRow("deep in an element") << element.arg(5) + "/ClassData/ColorSrc2/Token/Guid" << 6;
    QTest::newRow("an element's property") << element.arg(0) + "/Properties[4]" << 1;
    QTest::newRow("the shader's proxy") << QStringLiteral("Data/ClassData/ColorSrcNormal") << 0;
    QTest::newRow("the header") << QStringLiteral("Header/ClassData") << -1;
}

void GraphViewTest::currentRowHighlightsItsNode()
{
    QFETCH(QString, rowPath);
    QFETCH(int, node);
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    QtTreePropertyBrowser *browser = t.w().propertyBrowser();
    dock->scene()->highlightNode(4);

    QList<QtBrowserItem *> level = browser->topLevelItems();
    QtBrowserItem *row = nullptr;
    for (const QString &name : rowPath.split('/')) {
        row = nullptr;
        for (QtBrowserItem *item : std::as_const(level)) {
            if (item->property()->propertyName() == name) {
                row = item;
                break;
            }
        }
        QVERIFY2(row, qPrintable(name));
        level = row->children();
    }
    browser->setCurrentItem(row);
    QCOMPARE(dock->scene()->highlightedNode(), node);
}

void GraphViewTest::edgeDoubleClickMakesTheProxyRowCurrent_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<int>("element"); // -1: the shader's own proxy
    // Edges in the order of the nodes' inputs: the shader's five, then the elements'.
    QTest::newRow("shader diffuse") << 0 << "ColorSrcDiffuse" << -1;
    QTest::newRow("sampler coordinates") << 6 << "TexCoord" << 1;
    QTest::newRow("combiner second") << 9 << "ColorSrc2" << 5;
}

void GraphViewTest::edgeDoubleClickMakesTheProxyRowCurrent()
{
    QFETCH(int, edge);
    QFETCH(QString, proxy);
    QFETCH(int, element);
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    auto *item = dynamic_cast<GraphEdgeItem *>(dock->scene()->edgeItem(edge));
    QVERIFY(item);
    dock->view()->centerOn(item->labelItem());
    const QPoint at = viewPointOf(dock->view(), item->labelItem()->scenePos());
    QTest::mouseDClick(dock->view()->viewport(), Qt::LeftButton, {}, at);

    QtBrowserItem *current = t.w().propertyBrowser()->currentItem();
    QVERIFY(current);
    QCOMPARE(current->property()->propertyName(), proxy);
    int found = -1;
    for (QtBrowserItem *up = current; up; up = up->parent()) {
        if (elementIndexOf(up) >= 0 && elementIndexOf(up->parent()) >= 0) {
            found = elementIndexOf(up);
            break;
        }
    }
    QCOMPARE(found, element);
}

void GraphViewTest::dragRewritesOnlyThatLayout()
{
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    const QString path = t.w().filePath();
    const QByteArray before = readAll(path);
    GraphView *view = dock->view();
    view->resetTransform();
    GraphScene *scene = dock->scene();
    // The first sampler: 10, 10, 110, 60.
    const QPointF from = nodeCenter(scene, 1);
    view->centerOn(from);
    const QPointF to = from + QPointF(40 * GraphScene::LayoutScale, 20 * GraphScene::LayoutScale);
    const QPoint start = viewPointOf(view, from);
    const QPoint end = viewPointOf(view, to);

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = start + (end - start) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);

    QCOMPARE(scene->graph().nodes[1].layout(), (std::array<std::uint32_t, 4>{50, 30, 150, 80}));
    // One undo step for the whole drag, named after the element's class.
    QUndoStack *undo = t.w().materialDocument()->undoStack();
    QCOMPARE(undo->count(), 1);
    QCOMPARE(undo->undoText(), QStringLiteral("Move 'eCColorSrcSampler'"));
    QVERIFY(t.ui().actionSave->isEnabled());
    t.ui().actionSave->trigger();
    const QByteArray after = readAll(path);
    QCOMPARE(after.size(), before.size());
    const qsizetype offset = before.indexOf(layoutBytes(10, 10, 110, 60));
    QVERIFY(offset > 0);
    QCOMPARE(before.indexOf(layoutBytes(10, 10, 110, 60), offset + 1), qsizetype(-1));
    QCOMPARE(after.mid(offset, 16), layoutBytes(50, 30, 150, 80));
    QCOMPARE(after.left(offset), before.left(offset));
    QCOMPARE(after.mid(offset + 16), before.mid(offset + 16));
    // The node stays where it was dropped.
    QCOMPARE(scene->nodeItem(1)->pos(), QPointF(50, 30) * GraphScene::LayoutScale);
    // And the window shows it there alone: the place it left, near its title, is canvas
    // again in what was drawn, frame by frame, while it moved.
    const QPoint left = view->viewport()->mapTo(
        &t.w(), viewPointOf(view, QPointF(20, 15) * GraphScene::LayoutScale));
    const QColor canvas = view->backgroundBrush().color();
    QVERIFY(QTest::qWaitFor([&] {
        const QImage shown = t.w().screen()->grabWindow(t.w().winId()).toImage();
        return shown.pixelColor(left) == canvas;
    }));

    // Undo puts the node and every byte back; redo moves it again.
    t.w().undoAction()->trigger();
    QCOMPARE(scene->nodeItem(1)->pos(), QPointF(10, 10) * GraphScene::LayoutScale);
    t.ui().actionSave->trigger();
    QCOMPARE(readAll(path), before);
    t.w().redoAction()->trigger();
    QCOMPARE(scene->nodeItem(1)->pos(), QPointF(50, 30) * GraphScene::LayoutScale);
    QCOMPARE(scene->graph().nodes[1].layout(), (std::array<std::uint32_t, 4>{50, 30, 150, 80}));

    // A click without a move writes nothing.
    undo->clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      viewPointOf(view, nodeCenter(scene, 2)));
    QCOMPARE(undo->count(), 0);
}

void GraphViewTest::zoomAndFit()
{
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    GraphView *view = dock->view();
    view->setFocus();
    const qreal fitted = view->zoom();
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(view->zoom() > fitted * 1.2);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(view->zoom() < fitted);
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    }
    QCOMPARE(view->zoom(), GraphView::MinimumZoom);
    // Zoomed far out the nodes are drawn as plain boxes, but drawn they are.
    const QImage farOut = view->viewport()->grab().toImage();
    const QRect nodeOnScreen =
        view->mapFromScene(dock->scene()->nodeItem(0)->sceneBoundingRect()).boundingRect();
    QSet<QRgb> colours;
    for (int y = nodeOnScreen.top(); y <= nodeOnScreen.bottom(); ++y) {
        for (int x = nodeOnScreen.left(); x <= nodeOnScreen.right(); ++x) {
            if (farOut.valid(x, y)) {
                colours.insert(farOut.pixel(x, y));
            }
        }
    }
    QVERIFY2(colours.size() >= 2, "the node's box and title are not drawn");
    // Far out, thousands of nodes may be in view: a cached picture each would stall painting.
    QCOMPARE(dock->scene()->nodeItem(0)->cacheMode(), QGraphicsItem::NoCache);
    for (int i = 0; i < 40 && view->zoom() < GraphScene::FarOutZoom; ++i) {
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    }
    QCOMPARE(dock->scene()->nodeItem(0)->cacheMode(), QGraphicsItem::DeviceCoordinateCache);
    // A narrow dock: Fit stops where text is still readable and shows the output node, the
    // rest is scrolled to.
    t.w().resizeDocks({dock}, {300}, Qt::Horizontal);
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_F);
    QCOMPARE(view->zoom(), GraphView::ReadableZoom);
    QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    QVERIFY(shown.contains(dock->scene()->nodeItem(0)->sceneBoundingRect()));
    QVERIFY(view->horizontalScrollBar()->maximum() > 0);

    // Wide enough, the whole graph fits.
    t.w().resizeDocks({dock}, {1000}, Qt::Horizontal);
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_F);
    QVERIFY(view->zoom() > GraphView::ReadableZoom);
    shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (int node = 0; node < 8; ++node) {
        QVERIFY(shown.contains(dock->scene()->nodeItem(node)->sceneBoundingRect()));
    }
}

void GraphViewTest::exportPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("svg") << "graph.svg" << true;
    QTest::newRow("png") << "graph.png" << true;
    QTest::newRow("dot") << "graph.dot" << true;
    QTest::newRow("no extension") << "graph" << true;
    QTest::newRow("missing folder") << "missing/graph.svg" << false;
}

void GraphViewTest::exportPictures()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock);
    const QString path = m_dir.filePath(name);
    t.script->saveAnswers.append(path);
    dock->exportAction()->trigger();
    QCOMPARE(t.script->saveDialogs.size(), std::size_t(1));
    QVERIFY(t.script->saveDialogs[0].filter.contains(QLatin1String("*.svg")));

    const QString file = name.contains('.') ? path : path + QStringLiteral(".svg");
    QCOMPARE(QFile::exists(file), written);
    QCOMPARE(handlerBoxes().size(), std::size_t(written ? 0 : 1));
    if (!written) {
        return;
    }
    const QByteArray bytes = readAll(file);
    if (file.endsWith(QLatin1String(".png"))) {
        const QImage image = QImage::fromData(bytes, "PNG");
        QVERIFY(image.width() > 800);
        QVERIFY(image.height() > 300);
    } else {
        for (const char *text : {"eCColorSrcSampler", "eCShaderDefault", "ColorSrc1 (RGB)"}) {
            QVERIFY2(bytes.contains(text), text);
        }
    }
    // The picture leaves the file unchanged and the selection as it was.
    QVERIFY(!t.ui().actionSave->isEnabled());
}

GLAZEWRIGHT_APP_TEST_MAIN(GraphViewTest)
#include "tst_graphview.moc"

void GraphViewTest::nodePreviewsFollowEdits()
{
    WindowUnderTest t;
    GraphDock *dock = openTypical(t);
    QVERIFY(dock && dock->isVisible());
    GraphScene *scene = dock->scene();
    const int constant = nodeOfClass(scene->graph(), "eCColorSrcConstant");
    const int multiply = nodeOfClass(scene->graph(), "eCColorSrcCombiner");
    const int scroller = nodeOfClass(scene->graph(), "eCTexCoordSrcScroller");
    const int sampler = nodeOfClass(scene->graph(), "eCColorSrcSampler");
    QVERIFY(constant > 0 && multiply > 0 && scroller > 0 && sampler > 0);
    // Off unless asked for.
    QVERIFY(!dock->nodePreviewsAction()->isChecked());
    QVERIFY(!swatchOf(scene, constant));

    dock->nodePreviewsAction()->trigger();
    QVERIFY(QSettings().value(QStringLiteral("GraphDock/nodePreviews")).toBool());
    NodeSwatchItem *swatch = swatchOf(scene, constant);
    QVERIFY(swatch);
    QVERIFY(!swatch->image().isNull());
    // No texture lies beside the copied example: the sampler shows the magenta check.
    QVERIFY(swatchOf(scene, sampler));
    QSet<QRgb> colours;
    const QImage checked = swatchOf(scene, sampler)->image();
    for (int x = 0; x < checked.width(); ++x) {
        colours.insert(checked.pixel(x, 0));
    }
    QCOMPARE(colours, (QSet<QRgb>{qRgb(255, 0, 255), qRgb(0, 0, 0)}));
    // Coordinates are no colour.
    QVERIFY(!swatchOf(scene, scroller));

    // An edit of the constant's colour shows on it and on the combiner it feeds, once the
    // edit is done; undo brings the colour back.
    vxDummyClass::bCFloatColor *color = nullptr;
    for (const auto &property : scene->graph().nodes[constant].element->Properties) {
        if (property->Name.Value == "Color") {
            color = dynamic_cast<vxDummyClass::bCFloatColor *>(property->Data.get());
        }
    }
    QVERIFY(color);
    MaterialDocument *document = t.w().materialDocument();
    const QColor before = centreOf(swatchOf(scene, constant));
    const QColor combinedBefore = centreOf(swatchOf(scene, multiply));
    QVERIFY(document->changeValue(color->R, color->R > 0.5f ? 0.0f : 1.0f, QStringLiteral("R")));
    QTRY_VERIFY(centreOf(swatchOf(scene, constant)) != before);
    QTRY_VERIFY(centreOf(swatchOf(scene, multiply)) != combinedBefore);
    document->undoStack()->undo();
    QTRY_COMPARE(centreOf(swatchOf(scene, constant)), before);

    dock->nodePreviewsAction()->trigger();
    QVERIFY(!swatchOf(scene, constant));
    QVERIFY(!swatchOf(scene, sampler));
}
