// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphLayout.h"

#include "ShaderGraph.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Horizontal space between columns and vertical space below each node, in layout units. The column
// gap also separates a moved output node from the elements.
constexpr double ColumnGap = 60;
constexpr double RowGap = 20;

// Converts the stored left, top, right and bottom into a position and size: {10, 20, 100, 60}
// gives x 10, y 20, width 90, height 40.
GraphRect storedRect(const GraphNode &node)
{
    const auto layout = node.layout();
    GraphRect rect;
    rect.x = layout[0];
    rect.y = layout[1];
    // Right and bottom edges left of the corner make no rectangle.
    rect.width = layout[2] > layout[0] ? double(layout[2] - layout[0]) : 0;
    rect.height = layout[3] > layout[1] ? double(layout[3] - layout[1]) : 0;
    return rect;
}

bool sameRect(const GraphRect &a, const GraphRect &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Columns count links from the output. A breadth-first walk from node 0 follows each edge from its
// target back to its source, so each reached node takes its shortest distance. With e1 feeding e0
// and e0 feeding the output, the output, e0 and e1 sit in columns 0, 1 and 2. sizes needs one
// rectangle per node.
GraphPlacement layered(const ShaderGraph &graph, const std::vector<GraphRect> &sizes)
{
    const std::size_t count = graph.nodes.size();
    // Each node's inputs come from the nodes its edges start at.
    std::vector<std::vector<int>> sources(count);
    for (const GraphEdge &edge : graph.edges) {
        sources[std::size_t(edge.to)].push_back(edge.from);
    }
    std::vector<int> column(count, -1);
    std::deque<int> pending;
    if (count > 0) {
        column[0] = 0;
        pending.push_back(0);
    }
    int lastColumn = 0;
    while (!pending.empty()) {
        const int node = pending.front();
        pending.pop_front();
        for (const int source : sources[std::size_t(node)]) {
            // Setting the column before queueing stops a node from being queued twice and ends the
            // walk on cyclic links.
            if (column[std::size_t(source)] < 0) {
                column[std::size_t(source)] = column[std::size_t(node)] + 1;
                lastColumn = std::max(lastColumn, column[std::size_t(source)]);
                pending.push_back(source);
            }
        }
    }
    // Elements that feed nothing on the way to the output stand in one more column.
    const bool anyLoose = std::find(column.begin(), column.end(), -1) != column.end();
    if (anyLoose) {
        ++lastColumn;
        std::replace(column.begin(), column.end(), -1, lastColumn);
    }

    std::vector<double> columnWidth(std::size_t(lastColumn) + 1, 0);
    std::vector<double> columnHeight(std::size_t(lastColumn) + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t c = std::size_t(column[i]);
        columnWidth[c] = std::max(columnWidth[c], sizes[i].width);
        columnHeight[c] += sizes[i].height + RowGap;
    }
    // A column is as tall as its nodes plus one RowGap each; the tallest column sets the height
    // the others are centred in.
    const double tallest = *std::max_element(columnHeight.begin(), columnHeight.end());
    // Columns from the left: the farthest inputs first, the output last.
    std::vector<double> columnX(columnWidth.size(), 0);
    double x = 0;
    for (int c = lastColumn; c >= 0; --c) {
        columnX[std::size_t(c)] = x;
        x += columnWidth[std::size_t(c)] + ColumnGap;
    }
    std::vector<double> nextY(columnWidth.size());
    for (std::size_t c = 0; c < nextY.size(); ++c) {
        // Column heights of 100 and 40 start the shorter column at y 30.
        nextY[c] = (tallest - columnHeight[c]) / 2;
    }
    GraphPlacement placement;
    placement.laidOut = true;
    placement.rects.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t c = std::size_t(column[i]);
        GraphRect &rect = placement.rects[i];
        rect = sizes[i];
        rect.x = columnX[c];
        rect.y = nextY[c];
        nextY[c] += rect.height + RowGap;
    }
    return placement;
}

} // namespace

GraphPlacement placeNodes(const ShaderGraph &graph, const std::vector<GraphRect> &defaultSizes)
{
    const std::size_t count = graph.nodes.size();
    std::vector<GraphRect> stored(count);
    bool allEmpty = true;
    bool allSame = true;
    for (std::size_t i = 0; i < count; ++i) {
        stored[i] = storedRect(graph.nodes[i]);
        allEmpty = allEmpty && stored[i].isEmpty();
        allSame = allSame && sameRect(stored[i], stored[0]);
    }
    // Identical rectangles would stack every node on one spot, so they count as no layout. A
    // single node keeps its own rectangle. With no nodes the result is empty, with laidOut false.
    if (count > 0 && (allEmpty || (allSame && count > 1))) {
        return layered(graph, defaultSizes);
    }

    // Nodes without a rectangle take their place in the columns.
    const GraphPlacement columns = layered(graph, defaultSizes);
    GraphPlacement placement;
    placement.rects.resize(count);
    double right = 0;
    double top = 0;
    double bottom = 0;
    bool outputCovers = count > 0 && stored[0].isEmpty();
    for (std::size_t i = 0; i < count; ++i) {
        const GraphRect rect = stored[i].isEmpty() ? columns.rects[i] : stored[i];
        placement.rects[i] = rect;
        if (i == 0) {
            continue;
        }
        outputCovers = outputCovers || rect.intersects(stored[0]);
        // The element bounds start from element 1 rather than from zero. Otherwise elements lying
        // wholly below the origin would have the top pulled up to 0.
        if (i == 1) {
            top = rect.y;
            bottom = rect.y + rect.height;
        }
        right = std::max(right, rect.x + rect.width);
        top = std::min(top, rect.y);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    if (outputCovers && count > 1) {
        GraphRect &output = placement.rects[0];
        output.x = right + ColumnGap;
        // Elements spanning y 10 to 110 and an output 40 high give the output y 40.
        output.y = (top + bottom - output.height) / 2;
    }
    return placement;
}

GraphRect naturalNodeSize(const GraphNode &node)
{
    using namespace graphmetrics;
    // An element with a detail and three inputs is (16 + 13 + 42 + 6) / 2 = 38.5 high and 170 / 2
    // = 85 wide. An element with no inputs still reserves one port row.
    const double detail = (node.detail.empty() && !node.hasColor) ? 0 : DetailHeight;
    const double ports = double(std::max<std::size_t>(node.inputs.size(), 1)) * PortSpacing;
    const double width = node.isOutput() ? OutputWidth : ElementWidth;
    return GraphRect{0, 0, width / LayoutScale, (TitleHeight + detail + ports + 6) / LayoutScale};
}

std::vector<GraphRect> naturalNodeSizes(const ShaderGraph &graph)
{
    std::vector<GraphRect> sizes;
    sizes.reserve(graph.nodes.size());
    for (const GraphNode &node : graph.nodes) {
        sizes.push_back(naturalNodeSize(node));
    }
    return sizes;
}

std::vector<GraphRect> drawnRects(const ShaderGraph &graph)
{
    const std::vector<GraphRect> sizes = naturalNodeSizes(graph);
    // Position and width come from placeNodes(). Only a height too small for the node's ports is
    // raised, so such a node grows downwards.
    std::vector<GraphRect> rects = placeNodes(graph, sizes).rects;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        rects[i].height = std::max(rects[i].height, sizes[i].height);
    }
    return rects;
}

namespace {

bool overlapsAny(const std::vector<GraphRect> &taken, const GraphRect &rect)
{
    constexpr double Gap = graphmetrics::PlacementGap;
    // Growing the wanted rectangle by the gap on each side makes a neighbour closer than
    // PlacementGap count as an overlap.
    const GraphRect grown{rect.x - Gap, rect.y - Gap, rect.width + 2 * Gap,
                          rect.height + 2 * Gap};
    return std::any_of(taken.begin(), taken.end(), [&grown](const GraphRect &other) {
        // A rectangle without size is drawn with one: keep clear of its corner too.
        GraphRect drawn = other;
        drawn.width = std::max(drawn.width, 1.0);
        drawn.height = std::max(drawn.height, 1.0);
        return grown.intersects(drawn);
    });
}

} // namespace

GraphRect freePlace(const std::vector<GraphRect> &taken, GraphRect wanted)
{
    if (!overlapsAny(taken, wanted)) {
        return wanted;
    }
    // Rings of candidates around the wanted place, nearest first; to the right of
    // everything when the rings find nothing.
    constexpr double Step = 10;
    constexpr int Rings = 60;
    std::vector<std::pair<double, GraphRect>> ring;
    // Ring r holds the 8r offsets whose larger coordinate is exactly r, in steps of 10 layout
    // units, so the search reaches 600 units out. Candidates whose corner would be negative are
    // dropped.
    for (int r = 1; r <= Rings; ++r) {
        ring.clear();
        for (int dx = -r; dx <= r; ++dx) {
            for (int dy = -r; dy <= r; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != r) {
                    continue;
                }
                GraphRect candidate = wanted;
                candidate.x += dx * Step;
                candidate.y += dy * Step;
                if (candidate.x < 0 || candidate.y < 0) {
                    continue;
                }
                ring.emplace_back(std::hypot(double(dx), double(dy)), candidate);
            }
        }
        // The stable sort tries a ring by straight-line distance and keeps loop order among ties.
        // On ring 1 the four side offsets (distance 1) come before the corners (about 1.41).
        std::stable_sort(ring.begin(), ring.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[distance, candidate] : ring) {
            if (!overlapsAny(taken, candidate)) {
                return candidate;
            }
        }
    }
    double right = 0;
    for (const GraphRect &rect : taken) {
        right = std::max(right, rect.x + rect.width);
    }
    // The fallback keeps the wanted y and puts x twice the gap past the rightmost taken edge.
    wanted.x = right + 2 * graphmetrics::PlacementGap;
    return wanted;
}
