// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the preview's textures come from. The caller hands one in: the window resolves
// through the data folders' index it keeps, the command-line tool through one made from its
// --data folders; without either, the material's path is looked up below a list of folders.

#include "AssetIndex.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

// The image of a texture path as the material names it, or a null image and the reason.
using TextureSource = std::function<QImage(const QString &materialPath, QString *reason)>;

// Looks `materialPath` up on disk below each folder in turn, by the data folders' rules
// (AssetIndex::lookingUp: either separator, any case, below "Textures" too, unsafe paths
// refused), and decodes it as resolvedTextureSource does. Images larger than the decoder
// takes are refused rather than allocated.
TextureSource folderTextureSource(const QStringList &folders, int largestSide = 0);

// Resolves a path as the data folders' index does (either separator, any case, below the
// "Textures" folder too) and decodes the file with the assets' decoder, DDS included, at
// most `largestSide` pixels on its longer side (0: as large as it is). Decoded images are
// kept by file, size and modification time for as long as the source or a copy of it lives,
// so that a new shader after an edit decodes nothing again and a changed file anew.
using TextureResolver = std::function<assets::Resolution(const QString &materialPath)>;
TextureSource resolvedTextureSource(TextureResolver resolve, int largestSide = 0);
// The same over an index of `folders` made once, now.
TextureSource indexTextureSource(const QStringList &folders, int largestSide = 0);

// The material's folder and a few above it: a material names its textures from the data
// root ("Textures/Stone.dds"), which is one of them when the file lies in a data folder.
QStringList materialFolders(const QString &materialPath);

// The texture shown for one that cannot be had: a magenta and black check.
QImage missingTextureImage();
