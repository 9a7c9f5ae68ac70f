// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt Quick 3D needs OpenGL or Vulkan. On a desktop the window system gives it; without a
// display, Mesa's Vulkan (lavapipe) through the vkkhrdisplay platform renders with no
// window system at all, while the offscreen platform cannot draw 3D.

#include <QString>

namespace previewplatform {

// Before the QGuiApplication exists: keeps a platform that can draw 3D, else chooses xcb
// when a display is set and vkkhrdisplay with Vulkan when not. Returns false, with the
// reason, when neither a display nor a Vulkan device is there.
bool choosePlatform(QString *reason);

// After the QGuiApplication exists: whether an OpenGL or Vulkan context can be had on the
// platform in use, and if not why.
bool canRender(QString *reason);

} // namespace previewplatform
