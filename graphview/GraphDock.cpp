// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphDock.h"

#include "EditorContext.h"
#include "EditorSelection.h"
#include "GraphExport.h"
#include "GraphItems.h"
#include "Latin1Text.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "NodeSwatchItem.h"
#include "NodeSwatchProvider.h"
#include "ShaderClasses.h"
#include "EnumValue.h"
#include "ValueClasses.h"
#include "bCAccessorPropertyObject.h"
#include "bTPropertyContainer.h"
#include "qttreepropertybrowser.h"
#include "xmatFile.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

// Shows the current material document's shader graph in a dockable scene and view, and turns what
// the user does there into undoable document edits. Clicks, input activations and scene selection
// go to the editor context's selection, and selection changes from elsewhere come back as a
// highlight. Links, unlinks, moves, deletes, duplicates and arranges become edits on the document.
// The document's change signals only set pending flags, and the undo stack's index change then
// rebuilds the graph or moves its nodes once per command. Node preview swatches are recomputed
// through a short single-shot timer, and only while the dock is visible.
GraphDock::GraphDock(QWidget *parent)
    : QDockWidget(parent), m_scene(new GraphScene(this)), m_view(new GraphView(this)),
      m_exportAction(new QAction(this)), m_nodePreviewsAction(new QAction(this)),
      m_arrangeAction(new QAction(this))
{
    setObjectName(QStringLiteral("graphDock"));
    m_view->setScene(m_scene);
    m_nodePreviewsAction->setObjectName(QStringLiteral("actionNodePreviews"));
    m_nodePreviewsAction->setCheckable(true);
    // Previews start off unless the setting was saved as on by an earlier toggle.
    m_nodePreviewsAction->setChecked(
        QSettings().value(QStringLiteral("GraphDock/nodePreviews"), false).toBool());
    auto *previews = new QToolButton;
    previews->setDefaultAction(m_nodePreviewsAction);
    previews->setAutoRaise(true);
    auto *contents = new QWidget;
    auto *layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 0, 2, 0);
    bar->addWidget(previews);
    m_arrangeAction->setObjectName(QStringLiteral("actionArrangeGraph"));
    // Enabled only by showDocument and refresh, once a shader with at least one element is shown.
    m_arrangeAction->setEnabled(false);
    connect(m_arrangeAction, &QAction::triggered, this, &GraphDock::arrange);
    auto *arrangeButton = new QToolButton;
    arrangeButton->setDefaultAction(m_arrangeAction);
    arrangeButton->setAutoRaise(true);
    bar->addWidget(arrangeButton);
    bar->addStretch();
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    setWidget(contents);
    m_swatchTimer.setSingleShot(true);
    // Edits come in bursts (typing, a drag of a value): the swatches follow when they pause.
    m_swatchTimer.setInterval(30);
    // start() restarts a running countdown, so edits less than 30 ms apart lead to a single
    // updateSwatches call.
    connect(&m_swatchTimer, &QTimer::timeout, this, &GraphDock::updateSwatches);
    // The choice is saved, and the swatches are recomputed at once rather than after the timer.
    connect(m_nodePreviewsAction, &QAction::toggled, this, [this](bool on) {
        QSettings().setValue(QStringLiteral("GraphDock/nodePreviews"), on);
        updateSwatches();
    });
    m_exportAction->setObjectName(QStringLiteral("actionExportGraph"));
    toggleViewAction()->setObjectName(QStringLiteral("actionShowGraph"));
    m_exportAction->setEnabled(false);
    connect(m_exportAction, &QAction::triggered, this, &GraphDock::exportRequested);
    connect(toggleViewAction(), &QAction::triggered, this, [](bool visible) {
        QSettings().setValue(QStringLiteral("GraphDock/visible"), visible);
    });
    // A close from the dock's own close button arrives here through closeEvent, not through the
    // toggle action, so it is saved separately.
    connect(this, &GraphDock::closedByUser, this,
            [] { QSettings().setValue(QStringLiteral("GraphDock/visible"), false); });
    connect(m_scene, &GraphScene::nodeClicked, this, &GraphDock::onNodeClicked);
    connect(m_scene, &GraphScene::inputActivated, this, &GraphDock::onInputActivated);
    connect(m_scene, &GraphScene::nodeMoved, this, &GraphDock::onNodeMoved);
    // Scene items are kept in step with the view's zoom.
    connect(m_view, &GraphView::zoomChanged, m_scene, &GraphScene::followZoom);
    connect(m_scene, &GraphScene::linkRequested, this, &GraphDock::onLinkRequested);
    connect(m_scene, &GraphScene::unlinkRequested, this, &GraphDock::disconnectInput);
    connect(m_scene, &GraphScene::inputMenuRequested, this, &GraphDock::onInputMenu);
    connect(m_view, &GraphView::deleteRequested, this, &GraphDock::deleteSelection);
    connect(m_view, &GraphView::addElementRequested, this, [this] {
        // The new element goes where the list was asked for.
        if (const std::optional<QPointF> &at = m_view->requestPlace()) {
            // Scene coordinates are turned into layout units and clamped at zero. For example, a
            // quotient of (-3.7, 12.9) becomes (0, 12).
            const QPointF place = *at / GraphScene::LayoutScale;
            m_addPlace = QPoint(std::max(0, int(place.x())), std::max(0, int(place.y())));
        }
        // The receiver of this signal runs synchronously and reads m_addPlace through
        // newElementPlace.
        emit addElementRequested();
        // Later adds fall back to the cursor or the view centre.
        m_addPlace.reset();
    });
    connect(m_view, &GraphView::elementMenuRequested, this, &GraphDock::elementMenuRequested);
    connect(m_scene, &GraphScene::linkDroppedOnCanvas, this,
            [this](int from) { onLinkDroppedOnCanvas(from); });
    connect(m_view, &GraphView::duplicateRequested, this, &GraphDock::duplicateSelection);
    // Stepping through nodes with the keyboard publishes the same selection as a click.
    connect(m_view, &GraphView::nodeStepped, this, &GraphDock::onNodeClicked);
    connect(m_view, &GraphView::editRequested, this, &GraphDock::editMainSetting);
    retranslate();
}

GraphDock::~GraphDock()
{
    detach();
}

// Detaching first means a second attach never leaves two sets of connections or a build pulse
// bound to an earlier context.
void GraphDock::attach(EditorContext &context)
{
    detach();
    m_context = &context;
    context.setGraph(&m_scene->graph(), m_scene);
    m_scene->setBuildPulse([&context] { context.pulse(); });
    // The connections are kept so that detach can drop exactly these.
    m_contextConnections = {
        connect(&context, &EditorContext::documentAboutToChange, this,
                [this] { showDocument(nullptr); }),
        connect(&context, &EditorContext::documentChanged, this,
                [this] {
                    // Without a new document the scene stays empty.
                    if (!m_context->document()) {
                        return;
                    }
                    // A graph the context already prepared is taken over; otherwise showDocument
                    // extracts one from the file.
                    showDocument(m_context->document(), m_context->takePreparedGraph());
                    // Once the user shows or hides the graph, that choice holds for every
                    // file; until then it shows where there is a graph to see.
                    const QVariant chosen = QSettings().value(QStringLiteral("GraphDock/visible"));
                    // With no saved choice the dock is visible only for a shader with at least one
                    // element.
                    setVisible(chosen.isValid() ? chosen.toBool() : hasElements());
                    m_view->fitToView();
                }),
        connect(&context.selection(), &EditorSelection::currentChanged, this,
                &GraphDock::onSelectionChanged),
        connect(m_scene, &QGraphicsScene::selectionChanged, this,
                &GraphDock::publishSelectedElements),
        connect(this, &GraphDock::statusMessage, &context,
                [&context](const QString &text) { context.showMessage(text); }),
    };
}

void GraphDock::detach()
{
    // The connections are dropped even when no context is attached.
    disconnectAll(m_contextConnections);
    if (m_context) {
        m_context->setGraph(nullptr, nullptr);
        m_scene->setBuildPulse(nullptr);
        m_context = nullptr;
        // This also disconnects the dock from the document's signals.
        showDocument(nullptr);
    }
}

QList<DockPlace> GraphDock::docks() const
{
    // The single entry places this dock in the right dock area; const_cast is needed because the
    // list holds non-const pointers.
    return {{const_cast<GraphDock *>(this), Qt::RightDockWidgetArea, true}};
}

QList<ToolAction> GraphDock::toolActions() const
{
    return {
        {m_exportAction, MenuId::File, 400, "actionExportGraph"},
        {toggleViewAction(), MenuId::View, 100, "actionShowGraph"},
        {m_arrangeAction,
         MenuId::View,
         101,
         "actionArrangeGraph",
         nullptr,
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_L}},
    };
}

void GraphDock::onSelectionChanged(const void *origin)
{
    // Changes this dock published itself are already shown, and answering them would loop back.
    if (origin == this || !m_context) {
        return;
    }
    const int node = m_context->selection().current().graphNode();
    m_scene->highlightNode(node);
    // Nodes without an item are highlighted but not scrolled to.
    if (QGraphicsItem *item = m_scene->nodeItem(node)) {
        m_view->ensureVisible(item);
    }
}

void GraphDock::publishSelectedElements()
{
    // While refresh replaces the graph, items that unselect themselves still carry their old
    // numbers, so publishing is held back.
    if (m_context && !m_refreshing) {
        m_context->selection().setSelectedElements(selectedElements(), this);
    }
}

void GraphDock::setViewMenu(QMenu *menu)
{
    m_viewMenu = menu;
    // The menu gets its title at once, not only on the next language change.
    retranslate();
}

void GraphDock::retranslate()
{
    setWindowTitle(tr("Shader graph"));
    m_exportAction->setText(tr("Export graph..."));
    m_nodePreviewsAction->setText(tr("Node previews"));
    m_arrangeAction->setText(tr("Arrange graph"));
    m_arrangeAction->setToolTip(tr("Lay the graph (or the selected elements) out in layers, "
                                   "from the sources on the left to the shader on the right"));
    m_nodePreviewsAction->setToolTip(
        tr("Show below each node what it gives, as the preview draws it"));
    if (m_viewMenu) {
        m_viewMenu->setTitle(tr("&View"));
    }
}

void GraphDock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    // The base class still handles every event, including language changes.
    QDockWidget::changeEvent(event);
}

void GraphDock::claimWidthWhenShown(double share)
{
    // The share is kept until it has been applied once; a hidden dock applies it on its next show.
    m_widthShare = share;
    if (isVisible()) {
        applyWidthShare();
    }
}

void GraphDock::applyWidthShare()
{
    auto *window = qobject_cast<QMainWindow *>(parentWidget());
    // A floating dock, or one outside a main window, keeps the share pending for a later show.
    if (m_widthShare <= 0 || !window || !isVisible() || isFloating()) {
        return;
    }
    // Example: a window 1000 pixels wide with a share of 0.3 gives ceil(300) + 2 = 302 pixels for
    // the dock.
    window->resizeDocks({this}, {int(std::ceil(window->width() * m_widthShare)) + 2},
                        Qt::Horizontal);
    // Cleared so that later shows do not override a width the user chose.
    m_widthShare = 0;
}

void GraphDock::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (m_widthShare > 0) {
        // Once the window has laid the dock out.
        QTimer::singleShot(0, this, &GraphDock::applyWidthShare);
    }
    // Swatches skipped while hidden are computed now, after the timer interval.
    m_swatchTimer.start();
}

void GraphDock::setSwatchProvider(NodeSwatchProvider *provider)
{
    m_swatchProvider = provider;
    updateSwatches();
}

void GraphDock::updateSwatches()
{
    // A direct call also cancels a pending timed one.
    m_swatchTimer.stop();
    const bool on = m_nodePreviewsAction->isChecked() && m_swatchProvider && m_document;
    // A hidden dock computes nothing; it catches up when shown.
    if (on && !isVisible()) {
        return;
    }
    const ShaderGraph &graph = m_scene->graph();
    std::vector<NodeSwatchProvider::Swatch> swatches;
    // With previews off, the vector stays empty and the loop below removes every node's swatch.
    if (on) {
        swatches = m_swatchProvider->swatches(graph, m_document->path(), NodeSwatchItem::Side);
    }
    for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
        QGraphicsItem *node = m_scene->nodeItem(int(n));
        if (!node) {
            continue;
        }
        auto *item = static_cast<NodeSwatchItem *>(
            m_scene->nodeDecoration(int(n), NodeDecoration::Swatch));
        // Swatches are indexed by node number, so a shorter list leaves the trailing nodes without
        // one.
        const NodeSwatchProvider::Swatch *swatch = n < swatches.size() ? &swatches[n] : nullptr;
        // A swatch with neither image nor note removes the decoration.
        if (!swatch || (swatch->image.isNull() && swatch->note.isEmpty())) {
            m_scene->setNodeDecoration(int(n), NodeDecoration::Swatch, nullptr);
            continue;
        }
        // The item is made on first use, parented to the node's item.
        if (!item) {
            item = new NodeSwatchItem(node);
            m_scene->setNodeDecoration(int(n), NodeDecoration::Swatch, item);
        }
        item->setSwatch(swatch->image, swatch->note);
    }
}

void GraphDock::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    // Emitted after the base handler has closed the dock, so the saved setting records it as
    // hidden.
    emit closedByUser();
}

void GraphDock::showDocument(MaterialDocument *document, std::optional<ShaderGraph> graph)
{
    // Signals from the previously shown document stop before anything else changes.
    disconnect(m_documentConnection);
    for (const QMetaObject::Connection &connection : std::as_const(m_shapeConnections)) {
        disconnect(connection);
    }
    m_shapeConnections.clear();
    // Pending work belonged to the old document.
    m_refreshPending = false;
    m_layoutPending = false;
    m_document = document;
    if (document) {
        // Edits from the tree, drags, undo and redo: the graph follows every change.
        m_documentConnection =
            connect(document, &MaterialDocument::memberChanged, this, &GraphDock::followChange);
        // Elements and properties that come, go or move: the nodes and links they concern.
        // A command may change many members and entries: the graph is read again once, when
        // the command is done.
        const auto later = [this] { m_refreshPending = true; };
        m_shapeConnections = {
            connect(document, &MaterialDocument::entryInserted, this, later),
            connect(document, &MaterialDocument::entryRemoved, this, later),
            connect(document, &MaterialDocument::entryMoved, this, later),
            connect(document->undoStack(), &QUndoStack::indexChanged, this, [this] {
                if (m_refreshPending) {
                    refresh();
                } else if (m_layoutPending) {
                    syncLayouts();
                }
            })};
    }
    // No prepared graph: extract from the document, or show an empty graph when there is none.
    if (!graph) {
        graph = document ? ShaderGraph::extract(document->file()) : ShaderGraph();
    }
    m_scene->setGraph(std::move(*graph));
    // Export is offered only for a shader graph.
    m_exportAction->setEnabled(m_scene->graph().isShader());
    m_arrangeAction->setEnabled(hasElements());
    // A newly shown document starts at a fitted zoom, not the previous document's zoom.
    m_view->resetTransform();
    m_view->fitToView();
    updateSwatches();
}

void GraphDock::refresh()
{
    m_refreshPending = false;
    m_layoutPending = false;
    // View position and highlight are saved so that the rebuild does not move what the user is
    // looking at.
    const QTransform transform = m_view->transform();
    const int horizontal = m_view->horizontalScrollBar()->value();
    const int vertical = m_view->verticalScrollBar()->value();
    const int highlighted = m_scene->highlightedNode();
    // Node numbers can shift between extractions, so nodes are recognised by their object
    // pointers.
    QSet<const void *> before;
    for (const GraphNode &node : m_scene->graph().nodes) {
        before.insert(node.object);
    }
    const std::size_t countBefore = m_scene->graph().nodes.size();
    // Nodes that go while the scene takes the new graph unselect themselves, with their old
    // numbers: what is selected is told once the scene is whole again.
    m_refreshing = true;
    m_scene->updateGraph(m_document ? ShaderGraph::extract(m_document->file()) : ShaderGraph());
    m_refreshing = false;
    // Published once, with the new graph's numbers.
    publishSelectedElements();
    m_arrangeAction->setEnabled(hasElements());
    // Elements that came (added, duplicated, pasted, brought back) are what is selected;
    // after elements went, nothing is.
    std::vector<int> arrived;
    // Starts at 1: node 0 is the shader's output node, which deleteSelection refuses to delete.
    for (std::size_t i = 1; i < m_scene->graph().nodes.size(); ++i) {
        if (!before.contains(m_scene->graph().nodes[i].object)) {
            arrived.push_back(int(i));
        }
    }
    const bool shrank = m_scene->graph().nodes.size() < countBefore;
    m_view->setTransform(transform);
    // The restored transform is handed to the scene before scrolling, so items are drawn for the
    // restored zoom.
    m_scene->followZoom(m_view->zoom());
    m_view->horizontalScrollBar()->setValue(horizontal);
    m_view->verticalScrollBar()->setValue(vertical);
    // Example: duplicating two elements in a five-node graph gives seven nodes and selects the two
    // new ones. A graph that was empty before selects nothing, since every node would count as
    // new.
    if (!arrived.empty() && countBefore > 0) {
        m_scene->clearSelection();
        for (const int node : arrived) {
            m_scene->nodeItem(node)->setSelected(true);
        }
    } else if (shrank) {
        m_scene->clearSelection();
        if (m_context) {
            m_context->selection().setCurrent(EditorSelection::Place(), this);
        }
    } else if (m_scene->selectedItems().isEmpty()) {
        // Kept items keep their selection; a graph built afresh gets the highlight back.
        m_scene->highlightNode(highlighted);
    }
    // Swatches follow after the timer, like any other edit.
    m_swatchTimer.start();
}

void GraphDock::syncLayouts()
{
    m_scene->syncLayouts();
}

void GraphDock::followChange(const void *member)
{
    // A proxy's token, component or modifier: just that input's link changes, and what the
    // nodes after it give.
    if (m_scene->followInput(member)) {
        m_swatchTimer.start();
        return;
    }
    // The changed member is located by address: it belongs to a node's layout if it lies within
    // the bytes of that node's EditorLayout rectangle.
    const auto *byte = static_cast<const unsigned char *>(member);
    for (const GraphNode &node : m_scene->graph().nodes) {
        if (!node.base) {
            continue;
        }
        const auto *rect = reinterpret_cast<const unsigned char *>(&node.base->EditorLayout);
        // Example: a pointer to EditorLayout.Unknown3 lies inside [rect, rect + sizeof(bCRect)),
        // so only a layout sync is queued.
        if (byte >= rect && byte < rect + sizeof(vxDummyClass::bCRect)) {
            // An Arrange moves every node: they move once, when its step is done.
            m_layoutPending = true;
            return;
        }
    }
    // Any other member may change tokens, elements or names, so the whole graph is read again once
    // the command ends.
    m_refreshPending = true;
}

bool GraphDock::hasElements() const
{
    // Non-shader graphs count as having no elements.
    return m_scene->graph().isShader() && m_scene->graph().elementCount() > 0;
}

bool GraphDock::exportPicture(const QString &path, QString *error)
{
    // The picture is drawn from the scene as it is currently shown.
    return exportScenePicture(*m_scene, FilePath(path), error);
}

void GraphDock::onNodeClicked(int node)
{
    if (m_context) {
        // The node number is published as the editor's current place, with this dock as origin so
        // that onSelectionChanged ignores it.
        m_context->selection().setCurrent(EditorSelection::Place::ofGraphNode(node), this);
    }
}

namespace {

// The member of the setting that tells an element apart: its texture path, its colour, its
// first enumerated setting (a combiner's operation); null when it has none.
const void *mainSettingMember(const GraphNode &node)
{
    if (!node.element) {
        return nullptr;
    }
    const void *color = nullptr;
    const void *choice = nullptr;
    // An ImageFilePath string wins at once; otherwise the first colour wins over the first
    // enumerated value, whichever comes first in the list.
    for (vxDummyClass::Owned<vxDummyClass::bCAccessorProperty> &entry : node.element->Properties) {
        vxDummyClass::WrittenClassBase *data = entry->Data.get();
        if (auto *text = dynamic_cast<vxDummyClass::bCString *>(data);
            text && entry->Name.Value == "ImageFilePath") {
            return &text->Value;
        }
        if (auto *value = dynamic_cast<vxDummyClass::bCFloatColor *>(data); value && !color) {
            // The colour's member is given by the address of its first component.
            color = &value->R;
        } else if (auto *container = dynamic_cast<vxDummyClass::bTPropertyContainer *>(data);
                   container && !choice) {
            if (auto *value = dynamic_cast<vxDummyClass::EnumValue *>(container->Value.get())) {
                choice = &value->Value;
            }
        }
    }
    // Example: an element with an enum property followed by a colour yields the colour's R
    // address.
    return color ? color : choice;
}

} // namespace

void GraphDock::editMainSetting()
{
    const int node = m_scene->highlightedNode();
    // A negative number means no node is highlighted.
    if (!m_context || node < 0) {
        return;
    }
    // The node's element, then its main setting where the tree shows one; the tree takes the
    // keys from there.
    m_context->selection().setCurrent(EditorSelection::Place::ofGraphNode(node), this);
    if (const void *member = mainSettingMember(m_scene->graph().nodes[std::size_t(node)])) {
        EditorSelection::Place place = EditorSelection::Place::ofGraphNode(node);
        place.member = member;
        m_context->selection().setCurrent(place, this);
    }
    // Focus moves to the tree so that the keys the user types go to the selected setting.
    if (QWidget *tree = m_context->tree()) {
        tree->setFocus(Qt::ShortcutFocusReason);
    }
}

void GraphDock::onInputActivated(int node, int input)
{
    // The input's node is what the tree shows next, so it is the one marked.
    m_scene->highlightNode(node);
    if (QGraphicsItem *item = m_scene->nodeItem(node)) {
        m_view->ensureVisible(item);
    }
    if (m_context) {
        // The place names the input, so the tree can go to that input.
        m_context->selection().setCurrent(EditorSelection::Place::ofGraphNode(node, input), this);
    }
}

void GraphDock::onNodeMoved(int node, quint32 left, quint32 top, quint32 right, quint32 bottom)
{
    // The caller gives a valid node number, which is used unchecked.
    const GraphNode &graphNode = m_scene->graph().nodes[std::size_t(node)];
    // Without a document, or a place in the file for this node, it stays where it was dropped.
    if (!m_document || !graphNode.base) {
        return;
    }
    vxDummyClass::bCRect &rect = graphNode.base->EditorLayout;
    // A click without a real move adds no undo step.
    if (rect.Unknown1 == left && rect.Unknown2 == top && rect.Unknown3 == right &&
        rect.Unknown4 == bottom) {
        return;
    }
    // The four numbers are one place: one undo step puts the node back.
    m_document->beginMacro(tr("Move '%1'").arg(QString::fromLatin1(graphNode.className.c_str())));
    // Each change is expected to report through memberChanged; followChange then sees an
    // EditorLayout address and queues a layout sync that runs when the macro ends.
    m_document->changeValue(rect.Unknown1, left, QStringLiteral("Unknown1"));
    m_document->changeValue(rect.Unknown2, top, QStringLiteral("Unknown2"));
    m_document->changeValue(rect.Unknown3, right, QStringLiteral("Unknown3"));
    m_document->changeValue(rect.Unknown4, bottom, QStringLiteral("Unknown4"));
    m_document->endMacro();
}

namespace {


} // namespace

QString GraphDock::refusalText(int from, int to, int input) const
{
    // Returns an empty string when the link is allowed, otherwise a message naming the source
    // node's class and the target input.
    const ShaderGraph &graph = m_scene->graph();
    const LinkRefusal refusal = graph.linkRefusal(from, to, input);
    if (refusal == LinkRefusal::None) {
        return QString();
    }
    const QString source = latin1(graph.nodes[std::size_t(from)].className);
    // The target's name is read only when both indices are in range; otherwise it is empty.
    const QString target =
        std::size_t(to) < graph.nodes.size() &&
                std::size_t(input) < graph.nodes[std::size_t(to)].inputs.size()
            ? latin1(graph.nodes[std::size_t(to)].inputs[std::size_t(input)].name)
            : QString();
    switch (refusal) {
    case LinkRefusal::NoToken:
        return tr("'%1' has no token that an input could name.").arg(source);
    case LinkRefusal::Incompatible:
        return graph.nodes[std::size_t(to)].inputs[std::size_t(input)].texCoord
                   ? tr("'%1' gives no texture coordinates, which '%2' takes.").arg(source, target)
                   : tr("'%1' gives no colour, which '%2' takes.").arg(source, target);
    case LinkRefusal::Cycle:
        return tr("Linking '%1' to '%2' would make a cycle: '%1' already takes its value from "
                  "that node.")
            .arg(source, target);
    case LinkRefusal::SharedToken:
        return tr("'%1' shares its token with another element, so '%2' could not tell them "
                  "apart.")
            .arg(source, target);
    case LinkRefusal::None:
        break;
    }
    return QString();
}

bool GraphDock::connectInput(int from, int to, int input)
{
    // Without a document nothing can be written, and false is returned.
    if (!m_document) {
        return false;
    }
    const QString refusal = refusalText(from, to, input);
    if (!refusal.isEmpty()) {
        // A refused link is reported in the status bar and leaves the document unchanged.
        emit statusMessage(refusal);
        return false;
    }
    const ShaderGraph &graph = m_scene->graph();
    const GraphInput &target = graph.nodes[std::size_t(to)].inputs[std::size_t(input)];
    // The link is the source node's 16-byte token, copied into the input's token field.
    const std::uint8_t *source = graph.nodes[std::size_t(from)].base->Token.Guid;
    // An input already holding this token reports success without adding an undo step.
    if (std::equal(source, source + 16, target.token)) {
        return true;
    }
    const QString name = latin1(target.name);
    // One step named for the input, whatever the document calls the token's change.
    m_document->beginMacro(tr("Connect '%1'").arg(name));
    m_document->changeGuid(target.token, source, name);
    m_document->endMacro();
    return true;
}

bool GraphDock::disconnectInput(int node, int input)
{
    const ShaderGraph &graph = m_scene->graph();
    // Out-of-range numbers or a missing document change nothing and return false.
    if (!m_document || node < 0 || std::size_t(node) >= graph.nodes.size() || input < 0 ||
        std::size_t(input) >= graph.nodes[std::size_t(node)].inputs.size()) {
        return false;
    }
    const GraphInput &target = graph.nodes[std::size_t(node)].inputs[std::size_t(input)];
    const std::uint8_t zero[16] = {};
    // A token already equal to the zero array changes nothing and returns false.
    if (std::equal(zero, zero + 16, target.token)) {
        return false;
    }
    const QString name = latin1(target.name);
    m_document->beginMacro(tr("Disconnect '%1'").arg(name));
    // Otherwise the token is overwritten with zeros in one step named for the input.
    m_document->changeGuid(target.token, zero, name);
    m_document->endMacro();
    return true;
}

void GraphDock::onLinkRequested(int from, int to, int input, int detachedNode, int detachedInput)
{
    // A negative detachedNode means the drag started from an output, so this is a plain link.
    if (detachedNode < 0) {
        connectInput(from, to, input);
        return;
    }
    // The input end moved to another input: one step links the new one and frees the old.
    const QString refusal = refusalText(from, to, input);
    if (!refusal.isEmpty()) {
        emit statusMessage(refusal);
        return;
    }
    const ShaderGraph &graph = m_scene->graph();
    // Both the link and the release sit in this macro, so one undo restores the old input.
    m_document->beginMacro(
        tr("Connect '%1'")
            .arg(latin1(graph.nodes[std::size_t(to)].inputs[std::size_t(input)].name)));
    connectInput(from, to, input);
    disconnectInput(detachedNode, detachedInput);
    m_document->endMacro();
}

void GraphDock::onInputMenu(int node, int input, const QPoint &screenPos)
{
    const ShaderGraph &graph = m_scene->graph();
    const GraphInput &target = graph.nodes[std::size_t(node)].inputs[std::size_t(input)];
    // The menu deletes itself when it closes, and is parented to the dock until then.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("graphInputMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *disconnectAction = menu->addAction(tr("Disconnect"));
    disconnectAction->setObjectName(QStringLiteral("actionDisconnectInput"));
    // Disconnect is offered only for a linked input while a document is open.
    disconnectAction->setEnabled(target.state != GraphInput::State::Unconnected && m_document);
    connect(disconnectAction, &QAction::triggered, this,
            [this, node, input] { disconnectInput(node, input); });
    QAction *showAction = menu->addAction(tr("Show in tree"));
    connect(showAction, &QAction::triggered, this,
            [this, node, input] { onInputActivated(node, input); });
    // Not exec(): the menu must not hold the scene's event while it is open.
    menu->popup(screenPos);
}

// Collects the element indices of the selected node items and returns them in ascending order.
std::vector<int> GraphDock::selectedElements() const
{
    std::vector<int> elements;
    const QList<QGraphicsItem *> selected = m_scene->selectedItems();
    for (QGraphicsItem *item : selected) {
        if (auto *node = dynamic_cast<GraphNodeItem *>(item)) {
            const std::size_t index = std::size_t(node->node());
            const int element = index < m_scene->graph().nodes.size()
                                    ? m_scene->graph().nodes[index].elementIndex
                                    : -1;
            // Nodes without an element index (-1) are skipped. Example: selected nodes with
            // indices 4, -1 and 2 give {2, 4}.
            if (element >= 0) {
                elements.push_back(element);
            }
        }
    }
    std::sort(elements.begin(), elements.end());
    return elements;
}

bool GraphDock::deleteSelection()
{
    // The file's shader element list; without a document or such a list nothing can be deleted.
    const auto list = m_document ? ModelList::shaderElements(m_document->file()) : std::nullopt;
    const std::vector<int> elements = selectedElements();
    if (!list || elements.empty()) {
        // The output node alone gives no element, so the user is told why nothing happened.
        if (m_scene->nodeItem(0) && m_scene->nodeItem(0)->isSelected()) {
            emit statusMessage(tr("The shader's output node cannot be deleted."));
        }
        return false;
    }
    QString error;
    // Deletion and its failure text come from the shape helpers; the graph follows through the
    // document's signals.
    if (!shape::deleteElements(*m_document, *list, elements, &error)) {
        emit statusMessage(error);
        return false;
    }
    return true;
}

bool GraphDock::duplicateSelection()
{
    // Duplicates need the same element list and a non-empty selection as deletes.
    const auto list = m_document ? ModelList::shaderElements(m_document->file()) : std::nullopt;
    const std::vector<int> elements = selectedElements();
    if (!list || elements.empty()) {
        return false;
    }
    QString error;
    // New elements arrive through refresh, which then selects them.
    if (!shape::duplicateElements(*m_document, *list, elements, &error)) {
        emit statusMessage(error);
        return false;
    }
    return true;
}

bool GraphDock::arrange()
{
    if (!m_document || !hasElements()) {
        return false;
    }
    std::vector<int> elements = selectedElements();
    // One node makes no layout of its own: the whole graph is meant.
    if (elements.size() < 2) {
        elements.clear();
    }
    QString error;
    bool changed = false;
    if (!shape::arrangeElements(*m_document, elements, &error, &changed)) {
        emit statusMessage(error);
        return false;
    }
    // Only an arrange of the whole graph that moved something refits the view.
    if (changed && elements.empty()) {
        m_view->fitToView();
    }
    return true;
}

// The view is the widget that shape actions act on.
QWidget *GraphDock::shapeWidget() const
{
    return m_view;
}

std::optional<ShapeTarget> GraphDock::shapeTarget() const
{
    // Without a document or shader element list there is no target.
    const auto list = m_document ? ModelList::shaderElements(m_document->file()) : std::nullopt;
    if (!list) {
        return std::nullopt;
    }
    return ShapeTarget{*list, selectedElements()};
}

QPoint GraphDock::newElementPlace() const
{
    // Set only while addElementRequested is being emitted from the view's add request.
    if (m_addPlace) {
        return *m_addPlace;
    }
    QPoint at = m_view->viewport()->mapFromGlobal(QCursor::pos());
    // A cursor outside the view falls back to the view's centre.
    if (!m_view->viewport()->rect().contains(at)) {
        at = m_view->viewport()->rect().center();
    }
    // Converted to layout units and clamped at zero, as in the constructor's add handler.
    const QPointF place = m_view->mapToScene(at) / GraphScene::LayoutScale;
    return QPoint(std::max(0, int(place.x())), std::max(0, int(place.y())));
}

void GraphDock::onLinkDroppedOnCanvas(int from)
{
    // Out-of-range source numbers are ignored.
    if (!m_document || from < 0 || std::size_t(from) >= m_scene->graph().nodes.size()) {
        return;
    }
    // The add asks this view to link the element it makes, inside its own step.
    m_linkSource = m_scene->graph().nodes[std::size_t(from)].object;
    emit addElementRequested();
    m_linkSource = nullptr;
}

void GraphDock::linkNewElement()
{
    // Called inside the add's step: the scene shows the graph before the add, so the new
    // element's inputs are read from the file. Its first input that takes the source's kind
    // gets the link.
    if (!m_document || m_linkSource == nullptr) {
        return;
    }
    const ShaderGraph graph = ShaderGraph::extract(m_document->file());
    int sourceNode = -1;
    // The last node with the matching object is taken.
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        if (graph.nodes[i].object == m_linkSource) {
            sourceNode = int(i);
        }
    }
    // The new element is expected to be the last node; example: with six nodes and the source at
    // 2, the added node is 5.
    const int added = int(graph.nodes.size()) - 1;
    // If the last node is not after the source, or the source has no token to give, no link is
    // made.
    if (sourceNode < 0 || added <= sourceNode || !graph.nodes[std::size_t(sourceNode)].base) {
        return;
    }
    const GraphNode &node = graph.nodes.back();
    for (std::size_t k = 0; k < node.inputs.size(); ++k) {
        // Inputs are tried in order, and only the first one the graph accepts is linked.
        if (graph.linkRefusal(sourceNode, added, int(k)) == LinkRefusal::None) {
            const std::uint8_t *token = graph.nodes[std::size_t(sourceNode)].base->Token.Guid;
            // No macro here: the change joins the add's own undo step.
            m_document->changeGuid(node.inputs[k].token, token, latin1(node.inputs[k].name));
            return;
        }
    }
}
