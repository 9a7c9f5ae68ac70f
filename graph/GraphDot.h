// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class ShaderGraph;

// The graph as Graphviz text, for diffs and scripts: one line per node ("shader", "e0",
// "e1", ... for the elements in list order) and one per edge, source first. A dangling
// input gets its own red "missing" node; unconnected inputs are listed on their node.
std::string graphToDot(const ShaderGraph &graph);

// The DOT name of node `index` of a graph ("shader" or "e" and the element index).
std::string dotNodeName(const ShaderGraph &graph, int index);
