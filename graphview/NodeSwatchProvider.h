// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include <vector>

class ShaderGraph;

// What the graph dock shows on its nodes when "Node previews" is on: a small picture of each
// node's own output, or a note where it cannot be shown. The window hands one in; the graph
// itself knows nothing of how pictures are made.
class NodeSwatchProvider
{
public:
    struct Swatch
    {
        QImage image; // null: none
        QString note; // "not previewed: ...", or empty
    };

    virtual ~NodeSwatchProvider() = default;
    // One swatch per node of `graph`, `side` pixels square, for the material at
    // `materialPath`. Asked on the window's thread once a change is done; it should answer
    // in a few milliseconds.
    virtual std::vector<Swatch> swatches(const ShaderGraph &graph, const QString &materialPath,
                                         int side) = 0;
};
