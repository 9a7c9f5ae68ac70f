// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

class ShaderGraph;
struct GraphNode;

// The sizes a node is drawn with, in scene units (a layout unit is LayoutScale of them).
namespace graphmetrics {
constexpr double LayoutScale = 2;
constexpr double TitleHeight = 16;
constexpr double DetailHeight = 13;
constexpr double PortSpacing = 14;
constexpr double ElementWidth = 170;
constexpr double OutputWidth = 190;
// Space kept free around a node placed by the editor, in layout units.
constexpr double PlacementGap = 10;
} // namespace graphmetrics

struct GraphRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool intersects(const GraphRect &other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

struct GraphPlacement
{
    std::vector<GraphRect> rects; // one per node, in node order
    bool laidOut = false;         // the stored rectangles were not used
};

// Where each node goes. Nodes are laid out in columns by their distance from the output
// node (the output on the right, its inputs to the left, each node `defaultSizes[i]`
// large) when the stored layout rectangles are all empty or all the same. Otherwise a node
// sits on its stored rectangle, and one without a rectangle takes its place in the
// columns. An output node whose own rectangle is empty or covers an element goes to the
// right of the elements.
GraphPlacement placeNodes(const ShaderGraph &graph, const std::vector<GraphRect> &defaultSizes);

// The size a node needs for its title, detail line and inputs, in layout units.
GraphRect naturalNodeSize(const GraphNode &node);
std::vector<GraphRect> naturalNodeSizes(const ShaderGraph &graph);

// Where each node is drawn, in layout units: placeNodes() with every node at least as tall
// as its inputs need.
std::vector<GraphRect> drawnRects(const ShaderGraph &graph);

// The free place nearest to `wanted` (its size kept) where it overlaps none of `taken`, with
// a gap around each; `wanted` itself when it is free.
GraphRect freePlace(const std::vector<GraphRect> &taken, GraphRect wanted);
