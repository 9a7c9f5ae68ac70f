// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphArrange.h"

#include "ShaderGraph.h"

#include <graphviz/gvc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>

namespace {

// Graphviz keeps state of its own between calls: one layout at a time (the command-line
// tool arranges files on several threads).
std::mutex &graphvizMutex()
{
    // A function-local static, built once and safely even when the first calls come from several
    // threads.
    static std::mutex mutex;
    return mutex;
}

void setAttribute(void *object, const char *name, const std::string &value)
{
    // agsafeset declares the attribute with an empty default when the object lacks it, then sets
    // the value; the casts only fit the C interface's char pointers.
    agsafeset(object, const_cast<char *>(name), const_cast<char *>(value.c_str()),
              const_cast<char *>(""));
}

std::string number(double value)
{
    char text[32];
    // Four decimals: 0.5 becomes "0.5000".
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

} // namespace

std::vector<GraphRect> arrangeNodes(const ShaderGraph &graph, const std::vector<GraphRect> &sizes,
                                    const std::vector<GraphRect> &current,
                                    const std::vector<int> &only, std::string *error)
{
    const std::size_t count = graph.nodes.size();
    std::vector<GraphRect> rects = current;
    // Starts from `current`, cut or padded to one rect per node, so nodes that do not move keep
    // what they had.
    rects.resize(count);
    // Every node moves when `only` is empty; otherwise only its in-range indices do, and the rest
    // are ignored.
    std::vector<bool> moves(count, only.empty());
    for (const int node : only) {
        if (node >= 0 && std::size_t(node) < count) {
            moves[std::size_t(node)] = true;
        }
    }
    // Nothing to move: the rects come back without Graphviz being started.
    if (std::find(moves.begin(), moves.end(), true) == moves.end()) {
        return rects;
    }

    const std::lock_guard lock(graphvizMutex());
    agseterr(AGMAX);
    std::unique_ptr<GVC_t, int (*)(GVC_t *)> context(gvContext(), gvFreeContext);
    Agraph_t *g = agopen(const_cast<char *>("shader"), Agdirected, nullptr);
    if (!context || !g) {
        if (error) {
            *error = "Graphviz could not be started";
        }
        return {};
    }
    // Left to right; dot's points are our layout units.
    setAttribute(g, "rankdir", "LR");
    // Graphviz takes separations in inches; units are points, so the gap is divided by 72, e.g. a
    // gap of 36 gives nodesep 1.0000.
    setAttribute(g, "nodesep", number(2 * graphmetrics::PlacementGap / 72));
    setAttribute(g, "ranksep", number(6 * graphmetrics::PlacementGap / 72));
    setAttribute(g, "splines", "false");
    // Large graphs: fewer rounds of crossing reduction keep Arrange quick.
    if (count > 300) {
        setAttribute(g, "mclimit", "0.3");
        setAttribute(g, "nslimit", "2");
        setAttribute(g, "nslimit1", "2");
    }
    std::vector<Agnode_t *> agNodes(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        if (!moves[i]) {
            continue;
        }
        const std::string name = "n" + std::to_string(i);
        // Only moving nodes get a Graphviz node, named n plus their index.
        Agnode_t *n = agnode(g, const_cast<char *>(name.c_str()), 1);
        setAttribute(n, "shape", "box");
        setAttribute(n, "fixedsize", "true");
        setAttribute(n, "label", "");
        // Fixed size from `sizes`, at least one unit each way, in inches.
        setAttribute(n, "width", number(std::max(sizes[i].width, 1.0) / 72));
        setAttribute(n, "height", number(std::max(sizes[i].height, 1.0) / 72));
        agNodes[i] = n;
    }
    // Edges in input order keep the inputs' sources in the order of the inputs.
    for (const GraphEdge &edge : graph.edges) {
        Agnode_t *from = agNodes[std::size_t(edge.from)];
        Agnode_t *to = agNodes[std::size_t(edge.to)];
        // Edges to a node that does not move are left out, as are loops, so a partial layout
        // ignores links to fixed nodes.
        if (from && to && from != to) {
            agedge(g, from, to, nullptr, 1);
        }
    }
    if (gvLayout(context.get(), g, "dot") != 0) {
        agclose(g);
        if (error) {
            *error = "Graphviz could not lay out the graph";
        }
        return {};
    }
    // Graphviz counts y upwards and places centres; ours is the top left, y downwards.
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    std::vector<GraphRect> laid(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!agNodes[i]) {
            continue;
        }
        const pointf centre = ND_coord(agNodes[i]);
        laid[i] = sizes[i];
        laid[i].x = centre.x - sizes[i].width / 2;
        // Centre (100, -50) with size 40 by 20 gives x = 100 - 20 = 80 and y = 50 - 10 = 40.
        laid[i].y = -centre.y - sizes[i].height / 2;
        // The smallest corner of the layout is kept, so it can be moved onto the origin
        // afterwards.
        left = std::min(left, laid[i].x);
        top = std::min(top, laid[i].y);
    }
    gvFreeLayout(context.get(), g);
    agclose(g);

    // The whole graph starts at the origin; a part keeps the top left it had.
    double originX = 0;
    double originY = 0;
    // For a part, the origin is the smallest top left the moving nodes had in `current`.
    if (!only.empty()) {
        originX = std::numeric_limits<double>::max();
        originY = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < count; ++i) {
            if (moves[i]) {
                originX = std::min(originX, current[i].x);
                originY = std::min(originY, current[i].y);
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (moves[i]) {
            rects[i] = laid[i];
            // Shifted so the layout's smallest corner lands on the origin, then rounded; sizes are
            // rounded up.
            rects[i].x = std::round(laid[i].x - left + originX);
            rects[i].y = std::round(laid[i].y - top + originY);
            rects[i].width = std::ceil(sizes[i].width);
            rects[i].height = std::ceil(sizes[i].height);
        }
    }
    return rects;
}
