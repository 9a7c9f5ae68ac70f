// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GraphLayout.h"

#include <string>
#include <vector>

class ShaderGraph;

// A layered layout of the graph (Graphviz's dot): the sources on the left, the shader's
// output on the right, links running left to right with few crossings, nodes of `sizes`
// (layout units) apart. With `only` (node indices) just those nodes move, laid out among
// themselves with their old top left kept; the others keep `current`. Empty, with the reason
// in *error, when the layout failed.
std::vector<GraphRect> arrangeNodes(const ShaderGraph &graph, const std::vector<GraphRect> &sizes,
                                    const std::vector<GraphRect> &current,
                                    const std::vector<int> &only, std::string *error);
