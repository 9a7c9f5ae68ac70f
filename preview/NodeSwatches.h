// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small pictures of what single nodes of a shader network give, for the graph's nodes. They
// are computed on the CPU with the same meaning per class, property and proxy as the
// generated shader (docs/preview.md), so that they need no graphics context, cost a few
// milliseconds for a whole network, and can be made wherever the graph is shown.

#include "TextureSource.h"

#include <QImage>
#include <QString>

#include <vector>

class ShaderGraph;

struct NodeSwatch
{
    QImage image; // null: the node gives no colour, or its colour cannot be shown
    QString note; // "not previewed: ..." where the preview cannot be faithful
};

// One swatch per node of `graph` (the output node gets none), `side` pixels square, with
// the animations at `seconds`: the red, green and blue of each colour source, lit by
// nothing, over a disc that faces the viewer (its normals a sphere's, so that Fresnel and
// reflections show; beyond it, a sphere's rim). Texture coordinates are sampled from the
// swatch's own square; textures come from `textures` and show the magenta and black check
// when they cannot be had.
std::vector<NodeSwatch> computeNodeSwatches(const ShaderGraph &graph, const TextureSource &textures,
                                            int side, double seconds = 0);
