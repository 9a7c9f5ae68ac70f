// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorTool.h"
#include "ShaderGraph.h"
#include "ShapeSelection.h"

#include <QDockWidget>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

class EditorContext;
class GraphScene;
class GraphView;
class MaterialDocument;
class NodeSwatchProvider;
class QAction;
class QMenu;

// The dock beside the tree that shows the open material's shader graph, sets and follows
// the shared selection, and follows every change of the document; a dragged node's new
// place goes into the document as one undoable step.
class GraphDock : public QDockWidget, public ShapeSelection, public EditorTool
{
    Q_OBJECT

public:
    explicit GraphDock(QWidget *parent = nullptr);
    ~GraphDock() override;

    GraphScene *scene() const { return m_scene; }
    GraphView *view() const { return m_view; }
    // File > Export graph... and the View menu; their texts follow the language.
    QAction *exportAction() const { return m_exportAction; }
    void setViewMenu(QMenu *menu);
    // "Node previews": a swatch of each node's own output below it, and notes where that
    // cannot be shown; the choice is kept in the settings.
    QAction *nodePreviewsAction() const { return m_nodePreviewsAction; }
    // Where the swatches come from (the window hands one in; null: none are shown). It must
    // outlive the dock or be taken away first.
    void setSwatchProvider(NodeSwatchProvider *provider);
    // Asks the provider again now (the textures it finds changed, say); otherwise swatches
    // follow every change of the document by themselves, once the change is done.
    void updateSwatches();

    // Follows the context's document and selection; the graph it shows is the context's.
    void attach(EditorContext &context) override;
    void detach() override;
    QList<DockPlace> docks() const override;
    QList<ToolAction> toolActions() const override;

    // Shows the graph of `document` (null: nothing); the graph is read from the document
    // unless given (read beside the window's thread, say).
    void showDocument(MaterialDocument *document, std::optional<ShaderGraph> graph = std::nullopt);
    // Builds the graph again from the same file, keeping the view's zoom and place.
    void refresh();
    // Moves the nodes to their stored layouts (after an undo or redo).
    void syncLayouts();
    bool hasElements() const;
    // The bytes of `member` changed: a layout moves its node, a proxy's token its link;
    // anything else has the graph read again once the command is done, and only the nodes
    // and links that changed are made again.
    void followChange(const void *member);

    bool exportPicture(const QString &path, QString *error);

    // Makes node `from`'s output feed input `input` of node `to` as one undoable step
    // ("Connect 'ColorSrcDiffuse'"); a link it had is replaced. False, with the reason
    // announced through statusMessage, when the link cannot be made.
    bool connectInput(int from, int to, int input);
    // Sets the input's token to all zero as one undoable step ("Disconnect 'ColorSrcNormal'").
    bool disconnectInput(int node, int input);

    // The element indices of the selected nodes, in list order (the output node is none).
    std::vector<int> selectedElements() const;
    // The selection's edits, each one undo step; false, with the reason announced through
    // statusMessage, when nothing could be done.
    bool deleteSelection();
    bool duplicateSelection();
    // On a first start the window gives the graph `share` of its width beside the tree, once
    // the dock shows (it stays hidden until a file with a graph opens).
    void claimWidthWhenShown(double share);

    // Arrange: the selection when two or more elements are selected, else the whole graph,
    // laid out in layers as one undo step (the layout rectangles only).
    bool arrange();
    QAction *arrangeAction() const { return m_arrangeAction; }

    // What the window's shape actions act on when the graph has the focus: the shader's
    // element list and the selected elements; new elements go where the pointer is.
    QWidget *shapeWidget() const override;
    std::optional<ShapeTarget> shapeTarget() const override;
    QPoint newElementPlace() const override;
    bool placesNewElement() const override { return m_addPlace.has_value(); }
    // While a link let go on the canvas waits for the element chosen for it.
    bool linksNewElement() const override { return m_linkSource != nullptr; }
    void linkNewElement() override;

signals:
    // Right-click or Tab on the canvas, or a new link dropped there: the element list is to
    // open at the pointer. A link dropped there connects the element added meanwhile.
    void addElementRequested();
    // The context menu on a selected element, at `globalPosition`.
    void elementMenuRequested(const QPoint &globalPosition);
    // A note for the status bar: why a link or an edit was refused.
    void statusMessage(const QString &text);
    // File > Export graph... was chosen.
    void exportRequested();
    // The dock's own close button was pressed.
    void closedByUser();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void retranslate() override;
    void onNodeClicked(int node);
    void onInputActivated(int node, int input);
    void onNodeMoved(int node, quint32 left, quint32 top, quint32 right, quint32 bottom);
    void onLinkRequested(int from, int to, int input, int detachedNode, int detachedInput);
    void onInputMenu(int node, int input, const QPoint &screenPos);
    void onLinkDroppedOnCanvas(int from);
    QString refusalText(int from, int to, int input) const;
    void onSelectionChanged(const void *origin);
    void applyWidthShare();
    void editMainSetting();
    void publishSelectedElements();

    GraphScene *m_scene;
    GraphView *m_view;
    QAction *m_exportAction;
    QAction *m_nodePreviewsAction;
    QAction *m_arrangeAction;
    NodeSwatchProvider *m_swatchProvider = nullptr;
    QTimer m_swatchTimer;
    QPointer<QMenu> m_viewMenu;
    QPointer<MaterialDocument> m_document;
    QMetaObject::Connection m_documentConnection;
    QList<QMetaObject::Connection> m_shapeConnections;
    // Something the graph shows changed; it is read again when the command is done.
    bool m_refreshPending = false;
    bool m_refreshing = false;
    double m_widthShare = 0;
    // A layout rectangle changed; the nodes move once the command is done.
    bool m_layoutPending = false;
    // Where the element list was asked for on the canvas, while it is open (layout units).
    std::optional<QPoint> m_addPlace;
    // The node object whose output was let go on the canvas, while its element is chosen.
    const void *m_linkSource = nullptr;
    EditorContext *m_context = nullptr;
    QList<QMetaObject::Connection> m_contextConnections;
};
