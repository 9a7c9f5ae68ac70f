// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphLayout.h"

#include "ShaderGraph.h"

#include <algorithm>
#include <deque>

namespace {

constexpr double ColumnGap = 60;
constexpr double RowGap = 20;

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
        output.y = (top + bottom - output.height) / 2;
    }
    return placement;
}
