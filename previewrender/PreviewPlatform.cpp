// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewPlatform.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QVulkanInstance>

#include <cstdint>

namespace {

// Counts Vulkan devices through the loader, without Qt: the platform must be chosen before
// Qt starts. A minimal VkInstanceCreateInfo is all zero but its type.
int vulkanDeviceCount()
{
    // The loader is loaded by name and major version 1. Without a loader there is no Vulkan, which
    // counts as no devices.
    QLibrary loader(QStringLiteral("vulkan"), 1);
    if (!loader.load()) {
        return 0;
    }
    using CreateInstance = int (*)(const void *, const void *, void **);
    using EnumerateDevices = int (*)(void *, std::uint32_t *, void **);
    using DestroyInstance = void (*)(void *, const void *);
    // The entry points are resolved by name, with Vulkan handles and structs passed as void
    // pointers. A return value of 0 is VK_SUCCESS and anything else is a failure.
    auto create = reinterpret_cast<CreateInstance>(loader.resolve("vkCreateInstance"));
    auto enumerate =
        reinterpret_cast<EnumerateDevices>(loader.resolve("vkEnumeratePhysicalDevices"));
    auto destroy = reinterpret_cast<DestroyInstance>(loader.resolve("vkDestroyInstance"));
    if (!create || !enumerate || !destroy) {
        return 0;
    }
    // Mirrors VkInstanceCreateInfo field for field, asking for no application info, no layers and
    // no extensions.
    struct
    {
        std::uint32_t type = 1; // VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO
        const void *next = nullptr;
        std::uint32_t flags = 0;
        const void *applicationInfo = nullptr;
        std::uint32_t layerCount = 0;
        const char *const *layers = nullptr;
        std::uint32_t extensionCount = 0;
        const char *const *extensions = nullptr;
    } info;
    void *instance = nullptr;
    if (create(&info, nullptr, &instance) != 0 || !instance) {
        return 0;
    }
    std::uint32_t count = 0;
    // With a null array, the call only reports how many devices there are. A failure here counts
    // as none.
    if (enumerate(instance, &count, nullptr) != 0) {
        count = 0;
    }
    // The instance exists only for counting, so it is destroyed before the count is returned.
    destroy(instance, nullptr);
    return static_cast<int>(count);
}

} // namespace

namespace previewplatform {

bool choosePlatform(QString *reason)
{
    // A platform named in the environment is kept unless it is one that cannot draw 3D. startsWith
    // also catches such a name followed by options, as in "offscreen:...".
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("offscreen") &&
        !platform.startsWith("minimal")) {
        return true;
    }
    // With a display, xcb gets OpenGL from the window system.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    // With no display, the vkkhrdisplay platform needs Vulkan, so Qt Quick is told to draw with
    // Vulkan as well.
    if (vulkanDeviceCount() > 0) {
        qputenv("QT_QPA_PLATFORM", "vkkhrdisplay");
        qputenv("QSG_RHI_BACKEND", "vulkan");
        return true;
    }
    *reason = QStringLiteral("no OpenGL or Vulkan: there is no display and no Vulkan device "
                             "(install mesa-vulkan-drivers, or run under a display or xvfb-run)");
    return false;
}

bool canRender(QString *reason)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        *reason = QStringLiteral("no OpenGL or Vulkan on the \"%1\" platform").arg(platform);
        return false;
    }
    // When Vulkan is already chosen, as choosePlatform does for vkkhrdisplay, only making an
    // instance is tested.
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::Vulkan) {
        QVulkanInstance instance;
        if (!instance.create()) {
            *reason = QStringLiteral("no Vulkan instance can be made");
            return false;
        }
        return true;
    }
    // Otherwise OpenGL is tried first. If no context can be made but a Vulkan instance can, Qt
    // Quick is switched to Vulkan, which only windows made afterwards use.
    QOpenGLContext context;
    if (!context.create()) {
        QVulkanInstance instance;
        if (instance.create()) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Vulkan);
            return true;
        }
        *reason = QStringLiteral("no OpenGL context and no Vulkan instance can be made");
        return false;
    }
    // A context that was created may still fail to become current, so making it current on an
    // offscreen surface of its own format is the real test.
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) {
        *reason = QStringLiteral("an OpenGL context was made but cannot be used");
        return false;
    }
    context.doneCurrent();
    return true;
}

} // namespace previewplatform
