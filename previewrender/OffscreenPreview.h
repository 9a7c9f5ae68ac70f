// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Renders the preview scene into an image without showing a window: a QQuickWindow that
// is never shown, grabbed frame by frame (Qt renders it offscreen on the RHI).

#include "PreviewScene.h"

#include <QImage>

#include <memory>

class QQuickWindow;

class OffscreenPreview
{
public:
    OffscreenPreview();
    ~OffscreenPreview();

    PreviewScene &scene() { return *m_scene; }
    // One frame at `size` pixels; a null image, and the reason, when nothing could be drawn.
    QImage render(const QSize &size, QString *reason);

private:
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PreviewScene> m_scene;
};
