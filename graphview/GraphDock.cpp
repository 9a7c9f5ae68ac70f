// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphDock.h"

#include "GraphExport.h"
#include "GraphScene.h"
#include "GraphTreeLink.h"
#include "GraphView.h"
#include "MaterialDocument.h"
#include "ShaderClasses.h"
#include "qttreepropertybrowser.h"
#include "xmatFile.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>

GraphDock::GraphDock(QWidget *parent)
    : QDockWidget(parent), m_scene(new GraphScene(this)), m_view(new GraphView(this)),
      m_exportAction(new QAction(this))
{
    setObjectName(QStringLiteral("graphDock"));
    m_view->setScene(m_scene);
    setWidget(m_view);
    m_exportAction->setObjectName(QStringLiteral("actionExportGraph"));
    toggleViewAction()->setObjectName(QStringLiteral("actionShowGraph"));
    m_exportAction->setEnabled(false);
    connect(m_exportAction, &QAction::triggered, this, &GraphDock::exportRequested);
    connect(m_scene, &GraphScene::nodeClicked, this, &GraphDock::onNodeClicked);
    connect(m_scene, &GraphScene::inputActivated, this, &GraphDock::onInputActivated);
    connect(m_scene, &GraphScene::nodeMoved, this, &GraphDock::onNodeMoved);
    connect(m_view, &GraphView::zoomChanged, m_scene, &GraphScene::followZoom);
    retranslate();
}

GraphDock::~GraphDock() = default;

void GraphDock::setViewMenu(QMenu *menu)
{
    m_viewMenu = menu;
    retranslate();
}

void GraphDock::retranslate()
{
    setWindowTitle(tr("Shader graph"));
    m_exportAction->setText(tr("Export graph..."));
    if (m_viewMenu) {
        m_viewMenu->setTitle(tr("&View"));
    }
}

void GraphDock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDockWidget::changeEvent(event);
}

void GraphDock::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    emit closedByUser();
}

void GraphDock::showDocument(MaterialDocument *document, QtTreePropertyBrowser *browser,
                             vxPropertyLinker *linker)
{
    disconnect(m_documentConnection);
    m_document = document;
    if (document) {
        // Edits from the tree, drags, undo and redo: the graph follows every change.
        m_documentConnection =
            connect(document, &MaterialDocument::memberChanged, this, &GraphDock::followChange);
    }
    m_linker = linker;
    disconnect(m_browserConnection);
    m_browser = browser;
    if (browser) {
        m_browserConnection = connect(browser, &QtTreePropertyBrowser::currentItemChanged, this,
                                      &GraphDock::onCurrentRowChanged);
    }
    m_scene->setGraph(document ? ShaderGraph::extract(document->file()) : ShaderGraph());
    m_exportAction->setEnabled(m_scene->graph().isShader());
    m_view->resetTransform();
    m_view->fitToView();
}

void GraphDock::refresh()
{
    const QTransform transform = m_view->transform();
    const int horizontal = m_view->horizontalScrollBar()->value();
    const int vertical = m_view->verticalScrollBar()->value();
    const int highlighted = m_scene->highlightedNode();
    m_scene->setGraph(m_document ? ShaderGraph::extract(m_document->file()) : ShaderGraph());
    m_view->setTransform(transform);
    m_scene->followZoom(m_view->zoom());
    m_view->horizontalScrollBar()->setValue(horizontal);
    m_view->verticalScrollBar()->setValue(vertical);
    m_scene->highlightNode(highlighted);
}

void GraphDock::syncLayouts()
{
    m_scene->syncLayouts();
}

void GraphDock::followChange(const void *member)
{
    const auto *byte = static_cast<const unsigned char *>(member);
    for (const GraphNode &node : m_scene->graph().nodes) {
        if (!node.base) {
            continue;
        }
        const auto *rect = reinterpret_cast<const unsigned char *>(&node.base->EditorLayout);
        if (byte >= rect && byte < rect + sizeof(vxDummyClass::bCRect)) {
            m_scene->syncLayouts();
            return;
        }
    }
    refresh();
}

bool GraphDock::hasElements() const
{
    return m_scene->graph().isShader() && m_scene->graph().elementCount() > 0;
}

bool GraphDock::exportPicture(const QString &path, QString *error)
{
    return exportScenePicture(*m_scene, FilePath(path), error);
}

void GraphDock::onNodeClicked(int node)
{
    const GraphTreeLink link(m_browser, m_linker, m_scene->graph());
    m_showingRow = true;
    link.showRow(link.rowOfNode(node));
    m_showingRow = false;
}

void GraphDock::onInputActivated(int node, int input)
{
    const GraphTreeLink link(m_browser, m_linker, m_scene->graph());
    link.showRow(link.rowOfInput(node, input));
}

void GraphDock::onCurrentRowChanged(QtBrowserItem *row)
{
    if (m_showingRow) {
        return;
    }
    const GraphTreeLink link(m_browser, m_linker, m_scene->graph());
    const int node = link.nodeOfRow(row);
    m_scene->highlightNode(node);
    if (QGraphicsItem *item = m_scene->nodeItem(node)) {
        m_view->ensureVisible(item);
    }
}

void GraphDock::onNodeMoved(int node, quint32 left, quint32 top, quint32 right, quint32 bottom)
{
    const GraphNode &graphNode = m_scene->graph().nodes[std::size_t(node)];
    // Without a document, or a place in the file for this node, it stays where it was dropped.
    if (!m_document || !graphNode.base) {
        return;
    }
    vxDummyClass::bCRect &rect = graphNode.base->EditorLayout;
    if (rect.Unknown1 == left && rect.Unknown2 == top && rect.Unknown3 == right &&
        rect.Unknown4 == bottom) {
        return;
    }
    // The four numbers are one place: one undo step puts the node back.
    m_document->beginMacro(tr("Move '%1'").arg(QString::fromLatin1(graphNode.className.c_str())));
    m_document->changeValue(rect.Unknown1, left, QStringLiteral("Unknown1"));
    m_document->changeValue(rect.Unknown2, top, QStringLiteral("Unknown2"));
    m_document->changeValue(rect.Unknown3, right, QStringLiteral("Unknown3"));
    m_document->changeValue(rect.Unknown4, bottom, QStringLiteral("Unknown4"));
    m_document->endMacro();
}
