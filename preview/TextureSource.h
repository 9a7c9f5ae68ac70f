// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the preview's textures come from. The caller hands one in; the default looks the
// material's path up below a list of folders and decodes it with QImage.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

// The image of a texture path as the material names it, or a null image and the reason.
using TextureSource = std::function<QImage(const QString &materialPath, QString *reason)>;

// Looks `materialPath` up below each folder in turn (also with its letters' case as found
// on disk, since the game's paths come from a case-blind file system) and reads it with
// QImage. Images larger than 8192 pixels a side are refused rather than allocated.
TextureSource folderTextureSource(const QStringList &folders);

// The texture shown for one that cannot be had: a magenta and black check.
QImage missingTextureImage();
