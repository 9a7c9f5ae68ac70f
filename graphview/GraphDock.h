// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDockWidget>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

class GraphScene;
class GraphView;
class QAction;
class QMenu;
class QtBrowserItem;
class QtTreePropertyBrowser;
class vxPropertyLinker;
struct GraphNode;

namespace vxDummyClass {
class xmatFile;
}

// The dock beside the tree that shows the open material's shader graph and keeps the
// graph's selection and the tree's current row in step.
class GraphDock : public QDockWidget
{
    Q_OBJECT

public:
    // Writes a dragged node's new layout (left, top, right, bottom) into the document.
    using LayoutWriter =
        std::function<void(const GraphNode &node, const std::array<std::uint32_t, 4> &layout)>;

    explicit GraphDock(QWidget *parent = nullptr);
    ~GraphDock() override;

    GraphScene *scene() const { return m_scene; }
    GraphView *view() const { return m_view; }
    // File > Export graph... and the View menu; their texts follow the language.
    QAction *exportAction() const { return m_exportAction; }
    void setViewMenu(QMenu *menu);

    // Shows the graph of `file` (null: nothing) linked to the tree of `browser`.
    void showFile(vxDummyClass::xmatFile *file, QtTreePropertyBrowser *browser,
                  vxPropertyLinker *linker);
    // Builds the graph again from the same file, keeping the view's zoom and place.
    void refresh();
    // Moves the nodes to their stored layouts (after an undo or redo).
    void syncLayouts();
    bool hasElements() const;
    // The bytes of `member` changed: a layout moves its node, anything else rebuilds the graph.
    void followChange(const void *member);

    // Without a writer the layout is written straight into the model.
    void setLayoutWriter(LayoutWriter writer) { m_writer = std::move(writer); }

    bool exportPicture(const QString &path, QString *error);

signals:
    // The model was changed by a drag (only without a layout writer).
    void layoutWritten();
    // File > Export graph... was chosen.
    void exportRequested();
    // The dock's own close button was pressed.
    void closedByUser();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void retranslate();
    void onNodeClicked(int node);
    void onInputActivated(int node, int input);
    void onNodeMoved(int node, quint32 left, quint32 top, quint32 right, quint32 bottom);
    void onCurrentRowChanged(QtBrowserItem *row);

    GraphScene *m_scene;
    GraphView *m_view;
    QAction *m_exportAction;
    QPointer<QMenu> m_viewMenu;
    vxDummyClass::xmatFile *m_file = nullptr;
    QPointer<QtTreePropertyBrowser> m_browser;
    vxPropertyLinker *m_linker = nullptr;
    QMetaObject::Connection m_browserConnection;
    LayoutWriter m_writer;
    bool m_showingRow = false;
};
