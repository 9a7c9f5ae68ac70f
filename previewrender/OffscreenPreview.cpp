// SPDX-License-Identifier: GPL-3.0-or-later
#include "OffscreenPreview.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

OffscreenPreview::OffscreenPreview()
    : m_window(std::make_unique<QQuickWindow>()),
      m_scene(std::make_unique<PreviewScene>(m_window.get()))
{
    m_window->setColor(Qt::transparent);
}

OffscreenPreview::~OffscreenPreview()
{
    m_scene.reset();
}

QImage OffscreenPreview::render(const QSize &size, QString *reason)
{
    if (!m_scene->isReady()) {
        *reason = QStringLiteral("the preview scene could not be made: ") + m_scene->errorString();
        return QImage();
    }
    if (m_window->size() != size) {
        m_window->resize(size);
    }
    m_scene->setSize(size);
    QImage image = m_window->grabWindow();
    const QSGRendererInterface *renderer = m_window->rendererInterface();
    if (image.isNull() || !renderer || renderer->graphicsApi() == QSGRendererInterface::Software) {
        *reason = QStringLiteral("no OpenGL or Vulkan context could be had for drawing");
        return QImage();
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}
