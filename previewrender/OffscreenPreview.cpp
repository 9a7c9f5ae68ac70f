// SPDX-License-Identifier: GPL-3.0-or-later
#include "OffscreenPreview.h"

#include <QQuickGraphicsConfiguration>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QVulkanInstance>
#include <QtGui/private/qrhi_p.h>
#include <QtQuick/private/qquickrendercontrol_p.h>

// The window is built on the render control, so it never opens on screen and draws only when the
// control drives it. m_vulkan is declared before the control and the window, so it is destroyed
// after both.
OffscreenPreview::OffscreenPreview()
    : m_control(std::make_unique<QQuickRenderControl>()),
      m_window(std::make_unique<QQuickWindow>(m_control.get()))
{
    // graphicsApi() reports the choice already made, for instance by canRender's fallback to
    // Vulkan. A Vulkan window needs an instance with the extensions Qt Quick prefers; if creating
    // one fails, the window gets none and initialize() in prepare() decides.
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::Vulkan) {
        m_vulkan = std::make_unique<QVulkanInstance>();
        m_vulkan->setExtensions(QQuickGraphicsConfiguration::preferredInstanceExtensions());
        if (m_vulkan->create()) {
            m_window->setVulkanInstance(m_vulkan.get());
        }
    }
    // Pixels the scene leaves undrawn read back with zero alpha rather than in a fill colour.
    m_window->setColor(Qt::transparent);
    m_scene = std::make_unique<PreviewScene>(m_window.get());
}

// The scene's items and material go while the window and its graphics still exist. The texture was
// made by the control's QRhi, so it goes before the control does.
OffscreenPreview::~OffscreenPreview()
{
    m_scene.reset();
    delete m_texture;
    m_window.reset();
    m_control.reset();
}

// Initializes the graphics on the first call and makes a render-target texture of `size`. Once
// anything has failed, m_failed stays set and every later call fails at once; the recursive calls
// after setting it only fill in that reason.
bool OffscreenPreview::prepare(const QSize &size, QString *reason)
{
    if (m_failed) {
        *reason = QStringLiteral("no OpenGL or Vulkan context could be had for drawing");
        return false;
    }
    if (!m_initialized) {
        m_initialized = true;
        if (!m_control->initialize()) {
            m_failed = true;
            return prepare(size, reason);
        }
    }
    QRhi *rhi = QQuickRenderControlPrivate::get(m_control.get())->rhi;
    if (!rhi) {
        m_failed = true;
        return prepare(size, reason);
    }
    // At the same size, the target, window geometry and scene size set last time still hold.
    if (m_texture && m_texture->pixelSize() == size) {
        return true;
    }
    delete m_texture;
    m_texture = rhi->newTexture(QRhiTexture::RGBA8, size, 1,
                                QRhiTexture::RenderTarget | QRhiTexture::UsedAsTransferSource);
    if (!m_texture->create()) {
        *reason = QStringLiteral("no %1 × %2 picture can be drawn into")
                      .arg(size.width())
                      .arg(size.height());
        delete m_texture;
        m_texture = nullptr;
        return false;
    }
    // The texture's native handle is wrapped for Qt Quick according to the backend: an OpenGL
    // texture name, or a VkImage together with its current layout.
    const QRhiTexture::NativeTexture native = m_texture->nativeTexture();
    QQuickRenderTarget target;
    switch (rhi->backend()) {
    case QRhi::OpenGLES2:
        target = QQuickRenderTarget::fromOpenGLTexture(uint(native.object), size);
        break;
#if QT_CONFIG(vulkan)
    case QRhi::Vulkan:
        target = QQuickRenderTarget::fromVulkanImage(VkImage(native.object),
                                                     VkImageLayout(native.layout), size);
        break;
#endif
    default:
        *reason = QStringLiteral("the preview draws with OpenGL or Vulkan only");
        return false;
    }
    // The window geometry, the content item and the scene root all follow the size, so the scene
    // lays out over the whole texture.
    m_window->setRenderTarget(target);
    m_window->setGeometry(0, 0, size.width(), size.height());
    m_window->contentItem()->setSize(size);
    m_scene->setSize(size);
    return true;
}

// The readback is queued on the frame's own command buffer after render(), so it copies exactly
// the frame just drawn.
QImage OffscreenPreview::render(const QSize &size, QString *reason)
{
    if (!m_scene->isReady()) {
        *reason = QStringLiteral("the preview scene could not be made: ") + m_scene->errorString();
        return QImage();
    }
    if (!prepare(size, reason)) {
        return QImage();
    }
    QQuickRenderControlPrivate *control = QQuickRenderControlPrivate::get(m_control.get());
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->render();
    QRhiReadbackResult result;
    QRhiResourceUpdateBatch *readback = control->rhi->nextResourceUpdateBatch();
    readback->readBackTexture(QRhiReadbackDescription(m_texture), &result);
    control->cb->resourceUpdate(readback);
    // An offscreen frame ends when the GPU is done, so the pixels are there afterwards.
    m_control->endFrame();
    // RGBA8 takes four bytes per pixel, so 256 × 256 needs at least 262144 bytes.
    if (result.data.size() < qsizetype(4) * size.width() * size.height()) {
        *reason = QStringLiteral("the drawn picture could not be read back");
        return QImage();
    }
    // This QImage wraps result.data without copying. mirrored() and convertToFormat() each return
    // a new image, so the image returned does not point into result.
    QImage image(reinterpret_cast<const uchar *>(result.data.constData()), size.width(),
                 size.height(), QImage::Format_RGBA8888_Premultiplied);
    // An OpenGL framebuffer stores its bottom row first, so the rows are flipped to put the top
    // first.
    if (control->rhi->isYUpInFramebuffer()) {
        image = image.mirrored();
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}
