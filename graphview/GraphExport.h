// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilePath.h"

#include <QString>

class QGraphicsScene;

// Writes a picture of the whole scene: SVG or PNG after the path's extension. The file is
// replaced whole or not at all; false and a reason in *error when it cannot be written.
bool exportScenePicture(QGraphicsScene &scene, const FilePath &path, QString *error);
