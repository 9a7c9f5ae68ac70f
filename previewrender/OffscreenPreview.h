// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Renders the preview scene into an image without a window: Qt Quick draws through a
// QQuickRenderControl into a texture that stays from frame to frame (as do the scene's
// textures and pipelines), and each frame is read back from it.

#include "PreviewScene.h"

#include <QImage>

#include <memory>

class QQuickRenderControl;
class QQuickWindow;
class QRhiTexture;
class QVulkanInstance;

class OffscreenPreview
{
public:
    OffscreenPreview();
    ~OffscreenPreview();

    PreviewScene &scene() { return *m_scene; }
    // One frame at `size` pixels; a null image, and the reason, when nothing could be drawn.
    QImage render(const QSize &size, QString *reason);

private:
    bool prepare(const QSize &size, QString *reason);

    std::unique_ptr<QVulkanInstance> m_vulkan;
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PreviewScene> m_scene;
    QRhiTexture *m_texture = nullptr;
    bool m_initialized = false;
    bool m_failed = false;
};
