// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorContext.h"

#include "MaterialDocument.h"

#include <QMainWindow>

// The window is the QObject parent, so the context is destroyed with the window.
EditorContext::EditorContext(QMainWindow *window) : QObject(window), m_window(window) {}

EditorContext::~EditorContext() = default;

MaterialDocument *EditorContext::document() const
{
    return m_document;
}

void EditorContext::showDocument(MaterialDocument *document, QtTreePropertyBrowser *tree,
                                 vxPropertyLinker *linker)
{
    emit documentAboutToChange();
    // The selection is cleared while the old document is still set, so whatever follows its
    // signals still sees the old document.
    m_selection.clear();
    m_document = document;
    m_tree = tree;
    m_linker = linker;
    emit documentChanged();
    // The prepared graph is dropped only after documentChanged, so a tool must take it while
    // handling that signal.
    m_preparedGraph.reset();
}

std::optional<ShaderGraph> EditorContext::takePreparedGraph()
{
    std::optional<ShaderGraph> graph = std::move(m_preparedGraph);
    // A moved-from optional stays engaged, so it is reset to make a second take return nothing.
    m_preparedGraph.reset();
    return graph;
}

void EditorContext::setGraph(const ShaderGraph *graph, GraphScene *scene)
{
    m_graph = graph;
    m_graphScene = scene;
}

void EditorContext::setWorkHooks(Runner runner, std::function<void()> pulse)
{
    m_runner = std::move(runner);
    m_pulse = std::move(pulse);
}

void EditorContext::runBeside(const std::function<void()> &work) const
{
    // Without a runner, the work runs right away on the calling thread.
    if (m_runner) {
        m_runner(work);
    } else {
        work();
    }
}

void EditorContext::pulse() const
{
    if (m_pulse) {
        m_pulse();
    }
}

QList<QMetaObject::Connection> EditorContext::followDocument(QObject *receiver,
                                                            std::function<void()> letGo,
                                                            std::function<void()> show)
{
    // Qt also drops these connections when the receiver is destroyed, because it is their context
    // object.
    return {connect(this, &EditorContext::documentAboutToChange, receiver, std::move(letGo)),
            connect(this, &EditorContext::documentChanged, receiver, std::move(show))};
}

void disconnectAll(QList<QMetaObject::Connection> &connections)
{
    // Iterating a const view keeps the list from detaching while it is walked.
    for (const QMetaObject::Connection &connection : std::as_const(connections)) {
        QObject::disconnect(connection);
    }
    connections.clear();
}

void EditorContext::showMessage(const QString &text, int timeout)
{
    emit messageRequested(text, timeout);
}
