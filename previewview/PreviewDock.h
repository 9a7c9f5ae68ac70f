// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dock that shows the open material on a sphere, a plane or a cube, drawn from its
// shader network with Qt Quick 3D. It is handed its document and follows every change of
// it in the next frame; dragging turns the mesh, the wheel zooms; the clock of animated
// materials runs only while the dock is shown. Where no OpenGL or Vulkan context can be
// had, the dock says so and the rest of the editor is untouched.

#include "EditorTool.h"
#include "PreviewShader.h"
#include "TextureSource.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <memory>

class EditorContext;
class MaterialDocument;
class PreviewScene;
class QComboBox;
class QLabel;
class QQuickWindow;
class QStackedWidget;

class PreviewDock : public QDockWidget, public EditorTool
{
    Q_OBJECT

public:
    // The longest side a texture is decoded at: more than a 512-pixel view can show, and a
    // 4096-pixel texture costs a sixteenth of its pixels.
    static constexpr int TextureSide = 1024;

    explicit PreviewDock(QWidget *parent = nullptr);
    ~PreviewDock() override;

    // Follows the context's document; shown or hidden as the user last chose.
    void attach(EditorContext &context) override;
    void detach() override;
    QList<DockPlace> docks() const override;
    QList<ToolAction> toolActions() const override;

    // Shows `document` (null: nothing). Textures come from `textures` (the window hands in
    // one over the data folders); without one, from the material's folder and those above.
    void showDocument(MaterialDocument *document);
    void setTextureSource(TextureSource textures);
    // Where textures come from now: the one handed in, or the dock's own.
    const TextureSource &textureSource() const { return m_textures; }

    // Whether a context could be had (asked when the dock is first shown); else why not
    // (also shown in the dock).
    bool canRender() const { return m_window != nullptr; }
    QString unavailableReason() const { return m_unavailable; }
    // The notes on what the preview cannot show, as the dock lists them.
    QStringList notes() const;
    // The seconds the material's animations are at, and whether the clock is running.
    double time() const;
    bool isAnimating() const { return m_frameTimer.isActive(); }
    // The scene and the window it is drawn in, for tests and pictures; null without a context.
    PreviewScene *scene() const { return m_scene.get(); }
    QQuickWindow *quickWindow() const { return m_window; }
    // Makes the shader from the document now instead of in the next frame.
    void rebuildNow();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate() override;
    void ensureRenderer();
    void scheduleRebuild();
    void updateClock();
    void showNotes();

    QPointer<MaterialDocument> m_document;
    EditorContext *m_context = nullptr;
    QList<QMetaObject::Connection> m_contextConnections;
    QList<QMetaObject::Connection> m_documentConnections;
    TextureSource m_textures;
    bool m_ownTextures = true;
    QStackedWidget *m_stack;
    QLabel *m_message;
    QComboBox *m_meshChoice;
    QLabel *m_notes;
    QQuickWindow *m_window = nullptr; // owned by its container widget
    std::unique_ptr<PreviewScene> m_scene;
    QString m_unavailable;
    bool m_triedRenderer = false;
    PreviewShader m_shown;
    bool m_rebuildPending = false;
    QTimer m_frameTimer;
    QElapsedTimer m_clock;
    double m_timeBefore = 0; // the seconds run before the clock last started
    QPointF m_dragFrom;
    bool m_dragging = false;
};
