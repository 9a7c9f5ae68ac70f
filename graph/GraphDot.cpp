// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphDot.h"

#include "ShaderGraph.h"

#include <sstream>

namespace {

// Wraps text as a DOT quoted string. Quotes and backslashes get a backslash, a newline becomes the
// two characters backslash-n (a line break inside a Graphviz label), and any other control byte
// becomes a space. So a"b yields "a\"b" with its outer quotes.
std::string quoted(const std::string &text)
{
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (c == '\n') {
            result += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            result += ' ';
        } else {
            result += c;
        }
    }
    return result + "\"";
}

} // namespace

// nodes.at() throws std::out_of_range for an index outside the node list. Node i + 1 holds element
// i, so node 3 is named "e2".
std::string dotNodeName(const ShaderGraph &graph, int index)
{
    const GraphNode &node = graph.nodes.at(static_cast<std::size_t>(index));
    return node.isOutput() ? std::string("shader") : "e" + std::to_string(node.elementIndex);
}

std::string graphToDot(const ShaderGraph &graph)
{
    std::ostringstream out;
    // The digraph is named after the output node's class; an empty graph gives an empty name.
    const std::string title = graph.nodes.empty() ? std::string() : graph.nodes[0].className;
    out << "digraph " << quoted(title) << " {\n";
    out << "    rankdir=LR;\n";
    out << "    node [shape=box, fontname=\"sans-serif\"];\n";
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const GraphNode &node = graph.nodes[i];
        std::string label = node.className;
        if (!node.detail.empty()) {
            label += "\n" + node.detail;
        }
        out << "    " << dotNodeName(graph, static_cast<int>(i)) << " [label=" << quoted(label);
        // Only nodes with an element base carry token and layout. The layout is written as the raw
        // stored left, top, right and bottom.
        if (node.base) {
            const auto rect = node.layout();
            out << ", token=" << quoted(node.tokenText()) << ", layout=\"" << rect[0] << ","
                << rect[1] << "," << rect[2] << "," << rect[3] << "\"";
        }
        if (node.isOutput()) {
            out << ", shape=doubleoctagon";
        }
        if (node.duplicateToken) {
            out << ", color=red, duplicate=true";
        }
        // Unconnected inputs are joined with commas in input order, with no spaces.
        std::string unconnected;
        for (const GraphInput &input : node.inputs) {
            if (input.state == GraphInput::State::Unconnected) {
                unconnected += (unconnected.empty() ? "" : ",") + input.name;
            }
        }
        if (!unconnected.empty()) {
            out << ", unconnected=" << quoted(unconnected);
        }
        out << "];\n";
    }
    // Edges come out in the order of graph.edges, which extraction sorts by target node and then
    // input. An edge drawn red has a token carried by several elements.
    for (const GraphEdge &edge : graph.edges) {
        out << "    " << dotNodeName(graph, edge.from) << " -> " << dotNodeName(graph, edge.to)
            << " [label=" << quoted(edge.label);
        if (edge.ambiguous) {
            out << ", color=red";
        }
        out << "];\n";
    }
    for (std::size_t to = 0; to < graph.nodes.size(); ++to) {
        const GraphNode &node = graph.nodes[to];
        for (std::size_t k = 0; k < node.inputs.size(); ++k) {
            const GraphInput &input = node.inputs[k];
            if (input.state != GraphInput::State::Dangling) {
                continue;
            }
            // The name joins the target's DOT name and the input index, e.g. "missing_e2_0". Each
            // dangling input gets its own node, even when two inputs name the same absent token.
            const std::string missing =
                "missing_" + dotNodeName(graph, static_cast<int>(to)) + "_" + std::to_string(k);
            out << "    " << missing
                << " [label=" << quoted(input.tokenText() + "\nno such element")
                << ", shape=plaintext, fontcolor=red];\n";
            out << "    " << missing << " -> " << dotNodeName(graph, static_cast<int>(to))
                << " [label=" << quoted(input.label()) << ", style=dashed, color=red];\n";
        }
    }
    out << "}\n";
    return out.str();
}
