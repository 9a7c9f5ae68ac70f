// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorSelection.h"
#include "ShaderGraph.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class GraphScene;
class MaterialDocument;
class QMainWindow;
class QtTreePropertyBrowser;
class vxPropertyLinker;

// What the window's tools share: the open document (or none), the tree showing it and the
// linker that fills the tree, the shader graph as shown, and the selection every view sets
// and follows. Tools attach to it and follow its signals; the window and the document session
// are the only ones that change what is shown.
// Drops every connection of `connections` and empties it.
void disconnectAll(QList<QMetaObject::Connection> &connections);

class EditorContext : public QObject
{
    Q_OBJECT

public:
    explicit EditorContext(QMainWindow *window);
    ~EditorContext() override;

    QMainWindow *window() const { return m_window; }
    MaterialDocument *document() const;
    QtTreePropertyBrowser *tree() const { return m_tree; }
    vxPropertyLinker *linker() const { return m_linker; }
    EditorSelection &selection() { return m_selection; }
    const EditorSelection &selection() const { return m_selection; }

    // Shows `document` in `tree`, filled by `linker` (all null: nothing). Tools hear
    // documentAboutToChange while the old one is still there, then documentChanged. The
    // selection is cleared in between.
    void showDocument(MaterialDocument *document, QtTreePropertyBrowser *tree,
                      vxPropertyLinker *linker);

    // A graph read beforehand for the document about to be shown (beside the window's
    // thread, say); the graph's tool takes it, else reads its own.
    void setPreparedGraph(ShaderGraph graph) { m_preparedGraph = std::move(graph); }
    std::optional<ShaderGraph> takePreparedGraph();

    // The graph as the graph's view shows it and that view's scene, which other tools
    // decorate; null while there is none. Kept by the graph's tool.
    const ShaderGraph *graph() const { return m_graph; }
    GraphScene *graphScene() const { return m_graphScene; }
    void setGraph(const ShaderGraph *graph, GraphScene *scene);

    // While an open shows a big document, the tools' heavy work runs through these: `work`
    // reads beside the window's thread while the window serves its events, `pulse` lets the
    // window paint. Outside an open, work runs right here and a pulse does nothing.
    using Runner = std::function<void(const std::function<void()> &work)>;
    void setWorkHooks(Runner runner, std::function<void()> pulse);
    void runBeside(const std::function<void()> &work) const;
    void pulse() const;
    bool hasWorkHooks() const { return bool(m_runner); }

    // Connects `receiver` so that `letGo` runs while the old document is still shown and
    // `show` once the new one is; the connections are the caller's to drop.
    QList<QMetaObject::Connection> followDocument(QObject *receiver, std::function<void()> letGo,
                                                  std::function<void()> show);

    // A line for the status bar (`timeout` milliseconds, 0: until the next).
    void showMessage(const QString &text, int timeout = 0);

signals:
    void documentAboutToChange();
    void documentChanged();
    void messageRequested(const QString &text, int timeout);

private:
    QMainWindow *m_window;
    QPointer<MaterialDocument> m_document;
    QtTreePropertyBrowser *m_tree = nullptr;
    vxPropertyLinker *m_linker = nullptr;
    EditorSelection m_selection;
    std::optional<ShaderGraph> m_preparedGraph;
    const ShaderGraph *m_graph = nullptr;
    GraphScene *m_graphScene = nullptr;
    Runner m_runner;
    std::function<void()> m_pulse;
};
