// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The network of a shader as a graph: the shader as the output node, one node per element
// of its element list, and one edge per proxy whose token names an element. Built by
// looking only; nothing in the file changes.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vxDummyClass {
class WrittenClassBase;
class bCAccessorPropertyObject;
class bCRect;
class eCShaderEllementBase;
class xmatFile;
} // namespace vxDummyClass

// One input of a node: a color or texture-coordinate proxy member.
struct GraphInput
{
    enum class State {
        Connected,   // the token names an element
        Unconnected, // the token is all zero
        Dangling,    // the token names no element
    };

    std::string name; // the proxy member's name, e.g. "ColorSrcDiffuse"
    bool texCoord = false;
    // The proxy itself (an eCColorSrcProxy or an eCTexCoordSrcProxy) and its token bytes.
    vxDummyClass::WrittenClassBase *proxy = nullptr;
    std::uint8_t *token = nullptr;
    // Only color proxies of version 666 and later choose a component and a modifier.
    bool hasColorChoice = false;
    std::uint32_t colorComponent = 0;
    std::uint32_t colorModifier = 0;
    State state = State::Unconnected;
    int sourceNode = -1; // the node the input takes its value from, when connected

    std::string tokenText() const;
    // The name, and for a color choice its component and (when not the default) modifier:
    // "ColorSrcDiffuse (RGB)", "ColorSrcSpecularPower (Default, Saturate)".
    std::string label() const;
};

struct GraphNode
{
    std::string className;
    int elementIndex = -1; // -1 for the shader's own output node
    // The element's identity (token and layout); null for an element without one (a list
    // entry that is not a shader element, or an object without class data).
    vxDummyClass::eCShaderEllementBase *base = nullptr;
    // The object that holds the inputs (the shader's or the element's class data).
    vxDummyClass::WrittenClassBase *object = nullptr;
    // The element's property object, whose properties hold its settings; null for the output.
    vxDummyClass::bCAccessorPropertyObject *element = nullptr;
    std::vector<GraphInput> inputs;
    bool duplicateToken = false; // another element carries the same token

    // What tells this node apart from others of its class: a texture path, the first
    // enumerated setting ("CombinerType: Multiply"), empty when there is nothing.
    std::string detail;
    bool hasColor = false; // a constant colour: red, green, blue from 0 to 1
    std::array<float, 3> color = {0, 0, 0};

    bool isOutput() const { return elementIndex < 0; }
    std::string tokenText() const;
    // The stored layout rectangle as left, top, right, bottom; all zero without a base.
    std::array<std::uint32_t, 4> layout() const;
};

struct GraphEdge
{
    int from = -1;  // the element the value comes from
    int to = -1;    // the node the proxy belongs to
    int input = -1; // index into nodes[to].inputs
    std::string label;
    bool ambiguous = false; // the token is carried by more than one element
};

struct DuplicateToken
{
    std::string token;
    std::vector<int> nodes;
};

// Why a link cannot be made.
enum class LinkRefusal {
    None,
    NoToken,      // the source has no token an input could name
    Incompatible, // a colour source into a texture-coordinate input, or the other way round
    Cycle,        // the source takes its value, through other links, from the target
    SharedToken,  // the source's token is not its alone, so the link would name several
};

class ShaderGraph
{
public:
    // The graph of the file's data object; empty (isShader() false) when it holds no
    // element list.
    static ShaderGraph extract(vxDummyClass::xmatFile &file);
    // The graph of a shader's class data (an eCShaderDefault, eCShaderLeafs, ...).
    static ShaderGraph extract(vxDummyClass::WrittenClassBase &shader);

    bool isShader() const { return m_isShader; }
    int elementCount() const { return static_cast<int>(nodes.size()) - (m_isShader ? 1 : 0); }
    // Node 0 is the output node; nodes 1.. are the elements in list order.
    std::vector<GraphNode> nodes;
    std::vector<GraphEdge> edges;
    std::vector<DuplicateToken> duplicates;

    // Whether node `from`'s output may feed input `input` of node `to`. An input that already
    // has a link may be given another.
    LinkRefusal linkRefusal(int from, int to, int input) const;
    // Whether a colour or a texture coordinate comes out of `node` (by its class).
    bool givesColor(int node) const;
    bool givesTexCoord(int node) const;

    // The input whose token, colour component or modifier is stored at `member`: false when
    // no input holds it.
    bool findInput(const void *member, int *node, int *input) const;
    // Reads input `input` of node `node` again (its token, component and modifier) after a
    // change: its state and source follow, and its edge is added, changed or removed, keeping
    // the edges in the order extract() gives them.
    void refreshInput(int node, int input);
    // The index of the edge into that input, or -1.
    int edgeOfInput(int node, int input) const;

private:
    using TokenKey = std::array<std::uint8_t, 16>;
    void linkInput(int node, int input);

    bool m_isShader = false;
    // The nodes that carry each token, in node order.
    std::map<TokenKey, std::vector<int>> m_nodesOfToken;
};

// Short names of the proxy's enumerations ("RGB", "Saturate"), or the number of a value
// without a name.
std::string colorComponentName(std::uint32_t value);
std::string colorModifierName(std::uint32_t value);
