// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShaderGraph.h"

#include "ElementClasses.h"
#include "EnumTables.h"
#include "EnumValue.h"
#include "ShaderClasses.h"
#include "ValueClasses.h"
#include "bTPropertyContainer.h"
#include "formatGuid.h"
#include "xmatFile.h"

#include <algorithm>
#include <functional>
#include <map>
#include <typeindex>
#include <unordered_map>

using namespace vxDummyClass;

namespace {

class InputCollector;
using Visit = void (*)(WrittenClassBase &, InputCollector &);

// Maps a class's exact dynamic type to the function that runs that class's fields() with a
// collector.
const std::unordered_map<std::type_index, Visit> &visitTable();

// Walks one object's field list and keeps what the graph needs: the proxies (with the
// member names they are held under), the element base and the element list. Every
// other field kind is passed over.
class InputCollector
{
public:
    // The pass flags every field list asks for; a class may not ask for all of them.
    [[maybe_unused]] static constexpr bool reading = false, writing = false, sizing = false,
                                           describing = false, rowing = false;

    // Inputs appear in the order fields() reports their members, including members of nested
    // objects reached through member().
    std::vector<GraphInput> inputs;
    eCShaderEllementBase *base = nullptr;
    // Points into the visited object's own list instead of copying it, so it is valid only as long
    // as that object lives.
    std::vector<Owned<bCAccessorPropertyObject>> *elements = nullptr;

    // Dispatches on the object's dynamic type. A class missing from the table is skipped with
    // everything it holds, so proxies held only there never become inputs.
    void visit(WrittenClassBase &object)
    {
        const auto &table = visitTable();
        const auto found = table.find(typeid(object));
        if (found != table.end()) {
            found->second(object, *this);
        }
    }

    void member(const char *name, WrittenClassBase &object, bool = Editable)
    {
        // The proxy and token pointers point into the file's own objects, not into copies. Later
        // edits to a proxy therefore show through, and refreshInput() can read them again. The
        // graph must not outlive those objects.
        if (auto *proxy = dynamic_cast<eCColorSrcProxy *>(&object)) {
            GraphInput &input = inputs.emplace_back();
            input.name = name;
            input.proxy = proxy;
            input.token = proxy->Token.Guid;
            input.hasColorChoice = proxy->Version >= 666;
            // A missing component or modifier object reads as 0.
            input.colorComponent = proxy->ColorComponent ? proxy->ColorComponent->Value : 0;
            input.colorModifier = proxy->ColorModifier ? proxy->ColorModifier->Value : 0;
        } else if (auto *texCoord = dynamic_cast<eCTexCoordSrcProxy *>(&object)) {
            GraphInput &input = inputs.emplace_back();
            input.name = name;
            input.texCoord = true;
            input.proxy = texCoord;
            input.token = texCoord->Token.Guid;
        } else if (auto *elementBase = dynamic_cast<eCShaderEllementBase *>(&object)) {
            // Only the first base met in field order is kept.
            if (!base) {
                base = elementBase;
            }
        } else {
            // Inherited chains and a leaf shader's default shader hold further proxies.
            visit(object);
        }
    }
    // Only a list of owned property objects counts as the element list, and only the first such
    // list met.
    template <class E> void list(const ListText &, std::vector<E> &list, std::uint32_t)
    {
        if constexpr (std::is_same_v<E, Owned<bCAccessorPropertyObject>>) {
            if (!elements) {
                elements = &list;
            }
        }
    }

    // Every other field kind is accepted and ignored. These do-nothing members let each class's
    // fields() compile against the collector.
    void u8(const char *, const char *, std::uint8_t &, bool) {}
    void ch(const char *, const char *, std::uint8_t &, bool) {}
    void u16(const char *, const char *, std::uint16_t &, bool) {}
    void u32(const char *, const char *, std::uint32_t &, bool) {}
    void i32(const char *, const char *, std::int32_t &, bool) {}
    void f32(const char *, const char *, float &, bool) {}
    void boolean(const char *, const char *, bool &, bool) {}
    void byteFlag(const char *, const char *, bool &, std::uint8_t &, bool) {}
    void string(const char *, const char *, std::string &, bool) {}
    void fixedBytes(const char *, const char *, std::string &, std::uint32_t, bool) {}
    void guid(const char *, const char *, std::uint8_t *, bool) {}
    template <std::size_t N>
    void charList(const char *, const char *, std::array<std::uint8_t, N> &)
    {
    }
    void hex(const char *, std::string &, std::uint32_t) {}
    void fileTime(const char *, const char *, std::uint64_t &, bool) {}
    void rawU32(std::uint32_t &) {}
    template <class T> void owned(const char *, Owned<T> &, bool = Editable) {}
    template <class T> void enumValue(const char *, Owned<T> &) {}
    // Running the body lets the collector see the fields grouped inside a block.
    template <class Body> void block(const char *, Body &&body) { body(); }
};

// The static_cast matches the object's type because the table calls this only for objects whose
// exact type is T.
template <class T> void visitFields(WrittenClassBase &object, InputCollector &collector)
{
    static_cast<T &>(object).fields(collector);
}

template <class... T> std::unordered_map<std::type_index, Visit> makeVisitTable()
{
    // Makes one entry per listed class, from its typeid to visitFields for that class.
    return {{std::type_index(typeid(T)), &visitFields<T>}...};
}

// The classes whose fields can hold proxies, an element base or an element list: the
// shaders, the bases and every element class.
const std::unordered_map<std::type_index, Visit> &visitTable()
{
    // Built once, on the first call. Element classes are added after the shader and base classes,
    // and emplace leaves any existing entry unchanged.
    static const auto table = [] {
        auto made =
            makeVisitTable<eCShaderDefault, eCShaderLeafs, eCShaderLightStreaks, eCShaderParticle,
                           eCShaderSkyDome, eCShaderBase, eCColorSrcBase, eCTexCoordSrcBase>();
        forEachElementType(
            [&made]<class T>() { made.emplace(std::type_index(typeid(T)), &visitFields<T>); });
        return made;
    }();
    return table;
}

std::string shortEnumName(const std::string &typeName, std::uint32_t value)
{
    // A name that starts with the type name and an underscore loses that prefix: for
    // eEShaderColorModifier, a value named eEShaderColorModifier_Saturate yields Saturate. Other
    // names are returned as they are.
    std::string name = enumValueText(findEnumType(typeName), value);
    const std::string prefix = typeName + "_";
    if (name.compare(0, prefix.size(), prefix) == 0) {
        name.erase(0, prefix.size());
    }
    return name;
}

bool isZero(const std::uint8_t *token)
{
    // Tokens are taken to be 16 bytes here and in keyOf(). keyOf() copies them into an array so
    // they can key a std::map, compared byte by byte.
    return std::all_of(token, token + 16, [](std::uint8_t byte) { return byte == 0; });
}

std::array<std::uint8_t, 16> keyOf(const std::uint8_t *token)
{
    std::array<std::uint8_t, 16> key;
    std::copy(token, token + 16, key.begin());
    return key;
}

// The texture path, the first enumerated setting and a constant colour of an element.
void describeElement(bCAccessorPropertyObject &element, GraphNode &node)
{
    // During the scan, each ImageFilePath string overwrites the detail, only the first float
    // colour is kept, and only the first property container holding an EnumValue becomes a "Name:
    // Value" setting.
    std::string firstSetting;
    for (Owned<bCAccessorProperty> &entry : element.Properties) {
        bCAccessorProperty &property = *entry;
        WrittenClassBase *data = property.Data.get();
        if (!data) {
            continue;
        }
        if (auto *text = dynamic_cast<bCString *>(data);
            text && property.Name.Value == "ImageFilePath") {
            node.detail = text->Value;
        } else if (auto *color = dynamic_cast<bCFloatColor *>(data); color && !node.hasColor) {
            node.hasColor = true;
            node.color = {color->R, color->G, color->B};
        } else if (auto *container = dynamic_cast<bTPropertyContainer *>(data);
                   container && firstSetting.empty()) {
            if (auto *value = dynamic_cast<EnumValue *>(container->Value.get())) {
                firstSetting =
                    property.Name.Value + ": " + shortEnumName(value->className, value->Value);
            }
        }
    }
    // The texture path wins over the enumerated setting whatever their order in the property list,
    // because the setting is used only after the scan.
    if (node.detail.empty()) {
        node.detail = firstSetting;
    }
}

} // namespace

std::string colorComponentName(std::uint32_t value)
{
    return shortEnumName("eEShaderColorSrcComponent", value);
}

std::string colorModifierName(std::uint32_t value)
{
    return shortEnumName("eEShaderColorModifier", value);
}

std::string GraphInput::tokenText() const
{
    return token ? formatGuid(token) : std::string();
}

std::string GraphInput::label() const
{
    if (!hasColorChoice) {
        return name;
    }
    std::string text = name + " (" + colorComponentName(colorComponent);
    if (colorModifier != 0) {
        text += ", " + colorModifierName(colorModifier);
    }
    return text + ")";
}

std::string GraphNode::tokenText() const
{
    return base ? formatGuid(base->Token.Guid) : std::string();
}

std::array<std::uint32_t, 4> GraphNode::layout() const
{
    // Without a base there is no stored layout. All zero makes placement treat the node as having
    // no rectangle.
    if (!base) {
        return {0, 0, 0, 0};
    }
    const bCRect &rect = base->EditorLayout;
    // Unknown1 to Unknown4 are read as left, top, right and bottom, the order storedRect() in
    // GraphLayout converts from.
    return {rect.Unknown1, rect.Unknown2, rect.Unknown3, rect.Unknown4};
}

ShaderGraph ShaderGraph::extract(xmatFile &file)
{
    // Without class data the result is the default graph: no nodes and isShader() false.
    if (!file.Data.ClassData) {
        return ShaderGraph();
    }
    ShaderGraph graph = extract(*file.Data.ClassData);
    return graph;
}

ShaderGraph ShaderGraph::extract(WrittenClassBase &shader)
{
    ShaderGraph graph;
    InputCollector output;
    output.visit(shader);
    // A shader whose fields report no element list makes no graph, not even an output node.
    if (!output.elements) {
        return graph;
    }
    graph.m_isShader = true;
    GraphNode &outputNode = graph.nodes.emplace_back();
    outputNode.className = shader.className;
    outputNode.object = &shader;
    outputNode.inputs = std::move(output.inputs);
    outputNode.base = output.base;

    auto &nodesOfToken = graph.m_nodesOfToken;
    const auto &elements = *output.elements;
    // Reserving for every element up front avoids reallocating while the element nodes are added.
    graph.nodes.reserve(elements.size() + 1);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        bCAccessorPropertyObject &element = *elements[i];
        GraphNode &node = graph.nodes.emplace_back();
        // Element i becomes node i + 1, which is also the number recorded in nodesOfToken below.
        node.elementIndex = static_cast<int>(i);
        node.className = element.ClassName.Value;
        node.element = &element;
        // An element without class data still gets a node, but with no inputs and no base, so it
        // carries no token.
        if (element.ClassData) {
            InputCollector collector;
            collector.visit(*element.ClassData);
            node.object = element.ClassData.get();
            node.inputs = std::move(collector.inputs);
            node.base = collector.base;
        }
        describeElement(element, node);
        if (node.base) {
            nodesOfToken[keyOf(node.base->Token.Guid)].push_back(static_cast<int>(i) + 1);
        }
    }

    // nodesOfToken is ordered by token bytes, so duplicates come out in that order, each with its
    // nodes ascending.
    for (const auto &[key, owners] : nodesOfToken) {
        if (owners.size() < 2) {
            continue;
        }
        graph.duplicates.push_back({formatGuid(key.data()), owners});
        for (int owner : owners) {
            graph.nodes[owner].duplicateToken = true;
        }
    }

    // Edges are pushed by target node, then by input index. This gives the sorted order that
    // edgeOfInput() and refreshInput() rely on. Only connected inputs get an edge; unconnected and
    // dangling ones show only in their state.
    for (std::size_t to = 0; to < graph.nodes.size(); ++to) {
        for (std::size_t k = 0; k < graph.nodes[to].inputs.size(); ++k) {
            graph.linkInput(static_cast<int>(to), static_cast<int>(k));
            const GraphInput &input = graph.nodes[to].inputs[k];
            if (input.state == GraphInput::State::Connected) {
                // The operator[] lookup finds an existing key, because a connected input's token
                // was already found in the map.
                graph.edges.push_back({input.sourceNode, static_cast<int>(to), static_cast<int>(k),
                                       input.label(),
                                       graph.m_nodesOfToken[keyOf(input.token)].size() > 1});
            }
        }
    }
    return graph;
}

// sourceNode is reset first so that an input no longer connected keeps no stale source. A token
// carried by several nodes links to the first in node order: with owners 2 and 5 the source is
// node 2, and its edge is marked ambiguous.
void ShaderGraph::linkInput(int node, int index)
{
    GraphInput &input = nodes[std::size_t(node)].inputs[std::size_t(index)];
    input.sourceNode = -1;
    if (isZero(input.token)) {
        input.state = GraphInput::State::Unconnected;
        return;
    }
    const auto found = m_nodesOfToken.find(keyOf(input.token));
    if (found == m_nodesOfToken.end()) {
        input.state = GraphInput::State::Dangling;
        return;
    }
    input.state = GraphInput::State::Connected;
    input.sourceNode = found->second.front();
}

bool ShaderGraph::givesColor(int node) const
{
    // Node 0 is the output and never counts as a source. The class-name prefix alone decides, so
    // an element whose class has neither prefix gives neither kind.
    return node > 0 && std::size_t(node) < nodes.size() &&
           nodes[std::size_t(node)].className.starts_with("eCColorSrc");
}

bool ShaderGraph::givesTexCoord(int node) const
{
    return node > 0 && std::size_t(node) < nodes.size() &&
           nodes[std::size_t(node)].className.starts_with("eCTexCoordSrc");
}

LinkRefusal ShaderGraph::linkRefusal(int from, int to, int input) const
{
    // Any index out of range, or a source without a base, is reported as NoToken before the other
    // checks run.
    if (from < 0 || std::size_t(from) >= nodes.size() || to < 0 ||
        std::size_t(to) >= nodes.size() || input < 0 ||
        std::size_t(input) >= nodes[std::size_t(to)].inputs.size() ||
        !nodes[std::size_t(from)].base) {
        return LinkRefusal::NoToken;
    }
    const bool texCoord = nodes[std::size_t(to)].inputs[std::size_t(input)].texCoord;
    // The input kind decides: a texture-coordinate input needs a texture-coordinate source, and
    // any other input needs a colour source.
    if (texCoord ? !givesTexCoord(from) : !givesColor(from)) {
        return LinkRefusal::Incompatible;
    }
    // A cycle needs `from` to take its value, over existing links, from `to`.
    std::vector<bool> seen(nodes.size(), false);
    std::vector<int> pending{from};
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        if (node == to) {
            return LinkRefusal::Cycle;
        }
        if (seen[std::size_t(node)]) {
            continue;
        }
        seen[std::size_t(node)] = true;
        for (const GraphInput &upstream : nodes[std::size_t(node)].inputs) {
            if (upstream.sourceNode >= 0) {
                pending.push_back(upstream.sourceNode);
            }
        }
    }
    // The shared-token check comes last, so a link that is also incompatible or cyclic reports
    // that reason instead.
    if (nodes[std::size_t(from)].duplicateToken) {
        return LinkRefusal::SharedToken;
    }
    return LinkRefusal::None;
}

bool ShaderGraph::findInput(const void *member, int *node, int *input) const
{
    // An address inside any input's 16 token bytes matches, as does the exact address of a colour
    // choice's component or modifier value. The first match in node and input order wins, and the
    // out-parameters are written only on a match.
    const auto *byte = static_cast<const std::uint8_t *>(member);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const auto &inputs = nodes[n].inputs;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            const GraphInput &candidate = inputs[k];
            bool holds = candidate.token && byte >= candidate.token && byte < candidate.token + 16;
            if (!holds && candidate.hasColorChoice) {
                // hasColorChoice is set only for colour proxies, so this cast matches the object's
                // type.
                const auto *proxy = static_cast<const eCColorSrcProxy *>(candidate.proxy);
                holds = (proxy->ColorComponent && member == &proxy->ColorComponent->Value) ||
                        (proxy->ColorModifier && member == &proxy->ColorModifier->Value);
            }
            if (holds) {
                *node = int(n);
                *input = int(k);
                return true;
            }
        }
    }
    return false;
}

int ShaderGraph::edgeOfInput(int node, int input) const
{
    // Binary search over the edges sorted by target and input. With edges into (1,0), (1,2) and
    // (3,0), a query for (1,1) lands on (1,2), which does not match, so the result is -1.
    const auto found = std::lower_bound(edges.begin(), edges.end(), std::pair(node, input),
                                        [](const GraphEdge &edge, std::pair<int, int> place) {
                                            return std::pair(edge.to, edge.input) < place;
                                        });
    return found != edges.end() && found->to == node && found->input == input
               ? int(found - edges.begin())
               : -1;
}

void ShaderGraph::refreshInput(int node, int index)
{
    GraphInput &input = nodes[std::size_t(node)].inputs[std::size_t(index)];
    // The proxy is read again because its component and modifier may have been changed in place
    // since extraction.
    if (input.hasColorChoice) {
        const auto *proxy = static_cast<const eCColorSrcProxy *>(input.proxy);
        input.colorComponent = proxy->ColorComponent ? proxy->ColorComponent->Value : 0;
        input.colorModifier = proxy->ColorModifier ? proxy->ColorModifier->Value : 0;
    }
    // Only the input side is read again; the token-to-node map still holds the element tokens as
    // extraction found them.
    linkInput(node, index);
    const int existing = edgeOfInput(node, index);
    if (input.state != GraphInput::State::Connected) {
        if (existing >= 0) {
            edges.erase(edges.begin() + existing);
        }
        return;
    }
    GraphEdge edge{input.sourceNode, node, index, input.label(),
                   m_nodesOfToken[keyOf(input.token)].size() > 1};
    if (existing >= 0) {
        edges[std::size_t(existing)] = std::move(edge);
        return;
    }
    // Inserting at the lower bound keeps the edges sorted by target and input.
    const auto place = std::lower_bound(edges.begin(), edges.end(), std::pair(node, index),
                                        [](const GraphEdge &other, std::pair<int, int> at) {
                                            return std::pair(other.to, other.input) < at;
                                        });
    edges.insert(place, std::move(edge));
}
