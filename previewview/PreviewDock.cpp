// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewDock.h"

#include "EditorContext.h"
#include "MaterialDocument.h"
#include "MessageLabel.h"
#include "PreviewPlatform.h"
#include "PreviewScene.h"
#include "ShaderGraph.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QSettings>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QtQuick3D/qquick3d.h>
#include <algorithm>
#include <cmath>

// Detaching first breaks any earlier context's connections, so attaching twice never leaves two
// sets of document followers.
void PreviewDock::attach(EditorContext &context)
{
    detach();
    m_context = &context;
    // The first callback empties the view and the second shows the context's current document. The
    // returned connections are kept so that detach can break them.
    m_contextConnections = context.followDocument(
        this, [this] { showDocument(nullptr); },
        [this] { showDocument(m_context->document()); });
    // Drawn only when asked for; the choice holds for every file.
    setVisible(QSettings().value(QStringLiteral("PreviewDock/visible")).toBool());
}

void PreviewDock::detach()
{
    disconnectAll(m_contextConnections);
    // Only a dock that was attached clears its document. A second detach, or one before any
    // attach, changes nothing.
    if (m_context) {
        m_context = nullptr;
        showDocument(nullptr);
    }
}

QList<DockPlace> PreviewDock::docks() const
{
    // The const_cast is needed because `this` is const inside a const method, and the place stores
    // a non-const pointer.
    return {{const_cast<PreviewDock *>(this), Qt::RightDockWidgetArea}};
}

QList<ToolAction> PreviewDock::toolActions() const
{
    return {{toggleViewAction(), MenuId::View, 500, "actionShowPreview"}};
}

PreviewDock::PreviewDock(QWidget *parent)
    : QDockWidget(parent), m_stack(new QStackedWidget), m_message(new QLabel),
      m_meshChoice(new QComboBox), m_notes(new QLabel)
{
    setObjectName(QStringLiteral("PreviewDock"));
    // The user's show or hide choice is stored here and read back in attach.
    connect(toggleViewAction(), &QAction::triggered, this, [](bool visible) {
        QSettings().setValue(QStringLiteral("PreviewDock/visible"), visible);
    });
    editor::makeMessageLabel(m_message);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("previewMessage"));
    editor::makeMessageLabel(m_notes);
    m_notes->setObjectName(QStringLiteral("previewNotes"));
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A few lines; all of them in the tooltip.
    m_notes->setMaximumHeight(m_notes->fontMetrics().lineSpacing() * 4);
    m_notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_meshChoice->setObjectName(QStringLiteral("previewMesh"));
    // Three empty items exist only so that retranslate can set their texts by index. Their order
    // (sphere, plane, cube) must match the PreviewScene::Mesh values the index is cast to.
    m_meshChoice->addItems({QString(), QString(), QString()});

    auto *contents = new QWidget;
    auto *layout = new QVBoxLayout(contents);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_meshChoice);
    bar->addStretch();
    layout->addLayout(bar);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_notes);
    // The message is page 0 of the stack. ensureRenderer later adds the 3D container as page 1 and
    // selects it by that index.
    m_stack->addWidget(m_message);
    setWidget(contents);

    m_stack->setCurrentWidget(m_message);
    m_meshChoice->setEnabled(false);
    // The index is clamped to 0..2, so an index of -1 from an emptied combo box shows the sphere.
    // Choosing the plane (index 1) also resets the rotation to face it straight on.
    connect(m_meshChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_scene) {
            m_scene->setMesh(PreviewScene::Mesh(std::clamp(index, 0, 2)));
            if (index == 1) {
                m_scene->setRotation(0, 0);
            }
        }
    });

    // 16 ms gives about 60 time updates a second. The timer only advances the scene's time, and
    // only updateClock starts or stops it.
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        if (m_scene) {
            m_scene->setTime(time());
        }
    });
    retranslate();
}

PreviewDock::~PreviewDock()
{
    // Breaks the document connections and releases the scene while the child widgets and window it
    // draws into still exist.
    showDocument(nullptr);
    m_scene.reset();
}

void PreviewDock::ensureRenderer()
{
    // Whether 3D can be drawn here is asked once, when the dock is first shown: a window
    // that never shows the preview pays nothing for it.
    if (m_triedRenderer) {
        return;
    }
    // Set before any work, so a context that could not be had is never asked for again.
    m_triedRenderer = true;
    QString reason;
    if (previewplatform::canRender(&reason)) {
        m_window = new QQuickWindow;
        m_window->setFormat(QQuick3D::idealSurfaceFormat());
        m_window->setColor(Qt::transparent);
        m_window->installEventFilter(this);
        // The container is parented to the stack and owns the window from here on.
        QWidget *container = QWidget::createWindowContainer(m_window, m_stack);
        container->setMinimumSize(160, 160);
        container->setFocusPolicy(Qt::NoFocus);
        m_stack->addWidget(container);
        m_scene = std::make_unique<PreviewScene>(m_window);
        // A scene can be created and still not be ready. Its error then becomes the reason shown,
        // and the message page stays current.
        if (!m_scene->isReady()) {
            m_unavailable = m_scene->errorString();
        }
        // A scene-graph error after start-up switches back to the message page, with the error as
        // the reason.
        connect(m_window, &QQuickWindow::sceneGraphError, this,
                [this](QQuickWindow::SceneGraphError, const QString &message) {
                    m_unavailable = message;
                    m_stack->setCurrentWidget(m_message);
                    retranslate();
                });
        // A mesh picked before the renderer existed is applied now.
        m_scene->setMesh(PreviewScene::Mesh(std::clamp(m_meshChoice->currentIndex(), 0, 2)));
    } else {
        m_unavailable = reason;
    }
    // The 3D page and the mesh choice are enabled only when there is a scene and no reason against
    // it.
    if (m_scene && m_unavailable.isEmpty()) {
        m_stack->setCurrentIndex(1);
        m_meshChoice->setEnabled(true);
    }
    retranslate();
    // Clearing the shown shader keeps rebuildNow from skipping the first build as unchanged.
    m_shown = PreviewShader();
    rebuildNow();
}

void PreviewDock::setTextureSource(TextureSource textures)
{
    m_textures = std::move(textures);
    // A null source means the dock makes its own from the open material's folders. It is rebuilt
    // on each showDocument.
    m_ownTextures = !m_textures;
    if (m_ownTextures && m_document) {
        m_textures = folderTextureSource(materialFolders(m_document->path()), TextureSide);
    }
    // Forgetting the shader forces a rebuild even when the code is the same, because the textures
    // behind it may differ.
    m_shown = PreviewShader();
    if (m_scene) {
        m_scene->forgetShader();
    }
    scheduleRebuild();
}

void PreviewDock::showDocument(MaterialDocument *document)
{
    for (const QMetaObject::Connection &connection : m_documentConnections) {
        disconnect(connection);
    }
    m_documentConnections.clear();
    // m_document is a QPointer, so a document deleted while shown reads as null in rebuildNow.
    m_document = document;
    m_shown = PreviewShader();
    if (m_scene) {
        m_scene->forgetShader();
    }
    if (m_ownTextures) {
        m_textures =
            document ? folderTextureSource(materialFolders(document->path()), TextureSide)
                     : TextureSource();
    }
    if (document) {
        // A value edit tells its member; every command, structural ones too, moves the stack.
        m_documentConnections.append(connect(document, &MaterialDocument::memberChanged, this,
                                             &PreviewDock::scheduleRebuild));
        m_documentConnections.append(connect(document->undoStack(), &QUndoStack::indexChanged, this,
                                             &PreviewDock::scheduleRebuild));
    }
    // Each document starts its animations at zero seconds.
    m_timeBefore = 0;
    m_clock.restart();
    rebuildNow();
}

void PreviewDock::scheduleRebuild()
{
    // Several changes in one event (a macro, an import) make one new shader.
    if (m_rebuildPending) {
        return;
    }
    m_rebuildPending = true;
    // A zero timeout runs the rebuild once control returns to the event loop, after the current
    // batch of signals.
    QTimer::singleShot(0, this, &PreviewDock::rebuildNow);
}

void PreviewDock::rebuildNow()
{
    // Cleared first, so a change made during or after this build schedules another one.
    m_rebuildPending = false;
    // Without a ready scene nothing is built. ensureRenderer calls this again once a renderer
    // exists.
    if (!m_scene || !m_scene->isReady()) {
        return;
    }
    PreviewShader shader;
    if (m_document) {
        shader = generatePreviewShader(m_document->file());
    } else {
        // Without a document an empty graph is drawn. Its notes are dropped, since they describe
        // no material.
        shader = generatePreviewShader(ShaderGraph(), nullptr);
        shader.notes.clear();
    }
    // An edit that leaves both code and uniform values unchanged does not touch the scene.
    if (m_shown.sameCode(shader) && m_shown.uniforms == shader.uniforms) {
        return;
    }
    m_scene->setShader(shader, m_textures);
    m_scene->setTime(time());
    m_shown = std::move(shader);
    showNotes();
    // The new shader may or may not animate, so the clock is started or stopped to match.
    updateClock();
}

QStringList PreviewDock::notes() const
{
    return m_scene ? m_scene->notes() : QStringList();
}

double PreviewDock::time() const
{
    // Example: 3 s run before a pause gives m_timeBefore = 3. After a restart and 500 ms, the
    // result is 3 + 0.5 = 3.5. While stopped, m_timeBefore alone is returned.
    return m_timeBefore + (m_frameTimer.isActive() ? m_clock.elapsed() / 1000.0 : 0.0);
}

void PreviewDock::updateClock()
{
    const bool run = m_scene && m_scene->isAnimated() && isVisible();
    if (run == m_frameTimer.isActive()) {
        return;
    }
    if (run) {
        m_clock.restart();
        m_frameTimer.start();
    } else {
        // time() is read before the timer stops, while it still counts the elapsed run.
        m_timeBefore = time();
        m_frameTimer.stop();
    }
}

void PreviewDock::showNotes()
{
    const QStringList notes = this->notes();
    m_notes->setText(notes.join(QLatin1Char('\n')));
    // The tooltip repeats the whole text because the label's height is capped.
    m_notes->setToolTip(m_notes->text());
    m_notes->setVisible(!notes.isEmpty());
}

void PreviewDock::retranslate()
{
    setWindowTitle(tr("Preview"));
    m_meshChoice->setItemText(0, tr("Sphere"));
    m_meshChoice->setItemText(1, tr("Plane"));
    m_meshChoice->setItemText(2, tr("Cube"));
    m_meshChoice->setToolTip(tr("The mesh the material is shown on"));
    // %1 holds the reason from ensureRenderer or from a scene-graph error. It is empty while the
    // 3D page is the one shown.
    m_message->setText(tr("No OpenGL or Vulkan context can be had here, so the material "
                          "cannot be drawn.\n%1")
                           .arg(m_unavailable));
}

void PreviewDock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDockWidget::changeEvent(event);
}

void PreviewDock::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    ensureRenderer();
    updateClock();
}

void PreviewDock::hideEvent(QHideEvent *event)
{
    QDockWidget::hideEvent(event);
    updateClock();
}

bool PreviewDock::eventFilter(QObject *watched, QEvent *event)
{
    // Only events of the quick window are handled, and only once there is a scene to turn or zoom.
    if (watched != m_window || !m_scene) {
        return QDockWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // A left press starts a drag. Consuming it keeps the window from handling the press as
            // well.
            m_dragFrom = mouse->position();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging) {
            const QPointF moved = mouse->position() - m_dragFrom;
            m_dragFrom = mouse->position();
            // Each pixel of movement adds half a unit of yaw or pitch. Example: a 20-pixel drag to
            // the right adds 10 to the yaw.
            m_scene->setRotation(m_scene->yaw() + float(moved.x()) * 0.5f,
                                 m_scene->pitch() + float(moved.y()) * 0.5f);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // Any button release ends a drag. The event still passes on.
        m_dragging = false;
        break;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // 120 units of angleDelta is one standard wheel notch. One notch up multiplies the zoom by
        // 1.1, and two notches down multiply it by 1.1^-2, about 0.83.
        const float steps = wheel->angleDelta().y() / 120.0f;
        m_scene->setZoom(m_scene->zoom() * std::pow(1.1f, steps));
        return true;
    }
    case QEvent::Resize:
        // Keeps the scene's size in step with the window. The event is not consumed, so the window
        // still resizes itself.
        m_scene->setSize(m_window->size());
        break;
    default:
        break;
    }
    return QDockWidget::eventFilter(watched, event);
}
