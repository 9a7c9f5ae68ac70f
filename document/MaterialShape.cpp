// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialShape.h"

#include "ColorSourceClasses.h"
#include "ElementClasses.h"
#include "GraphArrange.h"
#include "GraphLayout.h"
#include "JsonValue.h"
#include "MaterialDocument.h"
#include "MaterialJson.h"
#include "ObjectWalker.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "TexCoordSourceClasses.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <typeinfo>

using namespace vxDummyClass;

namespace shape {

namespace {

void setError(QString *error, const QString &text)
{
    if (error != nullptr) {
        *error = text;
    }
}

// Collects the proxies and the element identity an object holds, through its field list.
class ProxyCollector : public ObjectWalker
{
public:
    std::vector<ProxyRef> proxies;
    // First element base found; a later one inside the same walk does not replace it.
    eCShaderEllementBase *base = nullptr;
    // Set nowhere in the shown code; the list filter uses m_elementLists instead.
    bool intoElementLists = false;

    void object(const char *name, WrittenClassBase &object, bool) override
    {
        // These classes have no subclasses: comparing the exact type is enough, and walks a
        // shader of many elements several times faster than casting every object.
        const std::type_info &type = typeid(object);
        if (type == typeid(eCColorSrcProxy)) {
            // The ProxyRef holds a pointer to the proxy's GUID bytes, so later code can rewrite
            // the link in place through it.
            proxies.push_back({name, false, static_cast<eCColorSrcProxy &>(object).Token.Guid});
        } else if (type == typeid(eCTexCoordSrcProxy)) {
            proxies.push_back({name, true, static_cast<eCTexCoordSrcProxy &>(object).Token.Guid});
        } else if (type == typeid(eCShaderEllementBase)) {
            if (base == nullptr) {
                base = &static_cast<eCShaderEllementBase &>(object);
            }
        } else {
            // Every other object is searched through its fields for nested proxies and bases.
            object.visitFields(*this);
        }
    }
    std::size_t beginList(const ListText &text, std::size_t size) override
    {
        // One flag per open list, stacked, so that nested lists each end with their own flag.
        m_elementLists.push_back(std::strcmp(text.rowName, "ShaderElements") == 0);
        return size;
    }
    void listObject(std::size_t, WrittenClassBase &element) override
    {
        // Elements are nodes of their own: their proxies are not the shader's.
        if (!m_elementLists.back()) {
            element.visitFields(*this);
        }
    }
    void endList() override { m_elementLists.pop_back(); }

private:
    // Parallel to the nesting of beginList and endList calls; back() is the innermost open list.
    std::vector<bool> m_elementLists;
};

Token tokenOf(const std::uint8_t *bytes)
{
    Token token;
    std::memcpy(token.data(), bytes, token.size());
    return token;
}

bool isZero(const Token &token)
{
    // All zero bytes mean no link: disconnectProxy and retoken clear a proxy to this value.
    return std::all_of(token.begin(), token.end(), [](std::uint8_t byte) { return byte == 0; });
}

// Every element token and every proxy token of the shader, and the proxies.
struct ShaderTokens
{
    std::set<Token> elementTokens;
    std::set<Token> all;
    std::vector<ProxyRef> proxies;
};

std::vector<ProxyRef> shaderProxies(const ModelList &list)
{
    // The shader's own inputs are the proxies of the object holding the element list; the
    // shader base itself holds none, so its owner's are found from the file by the caller.
    std::vector<ProxyRef> proxies;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The proxies of every element, each walked on its own, because ProxyCollector does not
        // descend into an element list.
        for (ProxyRef &proxy : proxiesOf(*list.entryObject(i))) {
            proxies.push_back(std::move(proxy));
        }
    }
    return proxies;
}

ShaderTokens tokensOf(const ModelList &list, const std::vector<ProxyRef> &outputs)
{
    ShaderTokens tokens;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (eCShaderEllementBase *base =
                elementBase(*static_cast<bCAccessorPropertyObject *>(list.entryObject(i)))) {
            // Elements with no base add no token.
            tokens.elementTokens.insert(tokenOf(base->Token.Guid));
        }
    }
    tokens.proxies = shaderProxies(list);
    // The output node's proxies are added, so tokens that only the output names count as taken
    // too.
    tokens.proxies.insert(tokens.proxies.end(), outputs.begin(), outputs.end());
    // all is a superset of elementTokens: it also holds tokens that proxies name without any
    // element holding them.
    tokens.all = tokens.elementTokens;
    for (const ProxyRef &proxy : tokens.proxies) {
        tokens.all.insert(tokenOf(proxy.token));
    }
    return tokens;
}

// The shader object whose Inherited is the list's owner: its proxies are the output node's
// inputs. Found through the elements' siblings would need the file; the document's file
// holds the one shader.
std::vector<ProxyRef> outputProxies(MaterialDocument &document, const ModelList &list)
{
    std::optional<ModelList> fileList = ModelList::shaderElements(document.file());
    // Outputs are found only for the file's own shader element list; any other list gets none.
    if (!fileList || !(*fileList == list)) {
        return {};
    }
    ProxyCollector collector;
    // ProxyCollector skips ShaderElements lists, so this walk yields the shader's own proxies, not
    // those of its elements.
    collector.visit(*document.file().Data.ClassData);
    return std::move(collector.proxies);
}

std::int32_t clampedAdd(std::uint32_t value, std::int64_t delta)
{
    // The stored value is read as signed 32 bits. Example: 0xFFFFFFFF is -1, and adding 5 gives 4;
    // 2147483632 plus 100 is clamped to INT32_MAX.
    const std::int64_t sum = static_cast<std::int64_t>(static_cast<std::int32_t>(value)) + delta;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Moves the rectangle so its left top is (x, y), keeping its size.
void placeRectangle(bCRect &rect, std::int32_t x, std::int32_t y)
{
    // Unknown3 minus Unknown1 is the width, computed in 64 bits so that extreme stored values
    // cannot overflow. Example: 10 and 110 give 100.
    const std::int64_t width = static_cast<std::int32_t>(rect.Unknown3) -
                               static_cast<std::int64_t>(static_cast<std::int32_t>(rect.Unknown1));
    const std::int64_t height = static_cast<std::int32_t>(rect.Unknown4) -
                                static_cast<std::int64_t>(static_cast<std::int32_t>(rect.Unknown2));
    rect.Unknown1 = static_cast<std::uint32_t>(x);
    rect.Unknown2 = static_cast<std::uint32_t>(y);
    // Example: placed at x 50, a rectangle of width 100 gets Unknown3 150; near INT32_MAX the
    // right edge is clamped instead of wrapping.
    rect.Unknown3 = static_cast<std::uint32_t>(clampedAdd(static_cast<std::uint32_t>(x), width));
    rect.Unknown4 = static_cast<std::uint32_t>(clampedAdd(static_cast<std::uint32_t>(y), height));
}

void shiftRectangle(bCRect &rect, std::int64_t dx, std::int64_t dy)
{
    // All four edges move by the same amount, each clamped on its own, so the size is kept unless
    // an edge hits a limit.
    rect.Unknown1 = static_cast<std::uint32_t>(clampedAdd(rect.Unknown1, dx));
    rect.Unknown2 = static_cast<std::uint32_t>(clampedAdd(rect.Unknown2, dy));
    rect.Unknown3 = static_cast<std::uint32_t>(clampedAdd(rect.Unknown3, dx));
    rect.Unknown4 = static_cast<std::uint32_t>(clampedAdd(rect.Unknown4, dy));
}

std::int32_t layoutNumber(double value)
{
    // Rounds halves away from zero (2.5 gives 3) and clamps to the int32 range before converting,
    // so a huge layout coordinate cannot overflow the conversion.
    return static_cast<std::int32_t>(
        std::clamp<double>(std::round(value), double(INT32_MIN), double(INT32_MAX)));
}

GraphRect graphRectOf(const bCRect &rect)
{
    const auto left = static_cast<std::int32_t>(rect.Unknown1);
    const auto top = static_cast<std::int32_t>(rect.Unknown2);
    const auto right = static_cast<std::int32_t>(rect.Unknown3);
    const auto bottom = static_cast<std::int32_t>(rect.Unknown4);
    // An inverted rectangle, where right is less than left, is read as width 0, not as a negative
    // width.
    return GraphRect{double(left), double(top), std::max(0.0, double(right) - double(left)),
                     std::max(0.0, double(bottom) - double(top))};
}

void setRectangle(bCRect &rect, const GraphRect &place)
{
    const std::int32_t left = layoutNumber(place.x);
    const std::int32_t top = layoutNumber(place.y);
    rect.Unknown1 = static_cast<std::uint32_t>(left);
    rect.Unknown2 = static_cast<std::uint32_t>(top);
    // The size is rounded up, never down. Example: x 10.4 and width 99.2 give a left of 10 and a
    // right of 10 + 100 = 110.
    rect.Unknown3 = static_cast<std::uint32_t>(layoutNumber(double(left) + std::ceil(place.width)));
    rect.Unknown4 = static_cast<std::uint32_t>(layoutNumber(double(top) + std::ceil(place.height)));
}

// The size the graph draws a new element with: its stored size, or at least what its title,
// detail line and inputs need.
GraphRect footprintOf(bCAccessorPropertyObject &element, const GraphRect &stored)
{
    GraphNode node;
    node.elementIndex = 0;
    // One input per proxy, so an element with more inputs gets a taller footprint.
    node.inputs.resize(proxiesOf(element).size());
    node.hasColor = true; // room for a detail line
    const GraphRect natural = naturalNodeSize(node);
    GraphRect size = stored;
    // Never shrinks the stored size; it only grows to the natural size when that is larger.
    size.width = std::max(stored.width, natural.width);
    size.height = std::max(stored.height, natural.height);
    return size;
}

// A random token, never all zero, that `taken` does not hold.
Token randomTokenNotIn(const std::set<Token> &taken)
{
    QRandomGenerator *random = QRandomGenerator::global();
    // Loops until a token is found; each try draws 16 fresh random bytes.
    for (;;) {
        Token token;
        for (std::uint8_t &byte : token) {
            byte = static_cast<std::uint8_t>(random->bounded(256));
        }
        // Zero is rejected because it means no link, and a token already in `taken` is rejected so
        // that no two elements share a token.
        if (!isZero(token) && taken.count(token) == 0) {
            return token;
        }
    }
}

// Gives copies fresh tokens; proxies among them that named a copied element name its copy,
// proxies naming an element in `keep` stay, others are cleared. Returns old token -> new.
std::map<Token, Token> retoken(std::vector<bCAccessorPropertyObject *> copies,
                               const std::set<Token> &keep, const std::set<Token> &taken)
{
    // `taken` holds every token of the shader already: the copies need not look at it again
    // one by one, which made a paste of many elements cost the shader's size each.
    std::map<Token, Token> renamed;
    // `used` grows with each fresh token, so two copies in one call never get the same token.
    std::set<Token> used(taken);
    for (bCAccessorPropertyObject *copy : copies) {
        if (eCShaderEllementBase *base = elementBase(*copy)) {
            const Token old = tokenOf(base->Token.Guid);
            const Token fresh = randomTokenNotIn(used);
            used.insert(fresh);
            // A copy with a zero token still gets a fresh one, but no mapping is recorded, because
            // zero proxies are skipped below.
            if (!isZero(old)) {
                renamed.emplace(old, fresh);
            }
            std::memcpy(base->Token.Guid, fresh.data(), fresh.size());
            base->Token.Valid = true;
        }
    }
    // A second pass, so that a proxy linking to a copy later in the vector is still mapped.
    // Example: copy B's input named copy A's old token T1, so it now names A's fresh token.
    for (bCAccessorPropertyObject *copy : copies) {
        for (const ProxyRef &proxy : proxiesOf(*copy)) {
            const Token token = tokenOf(proxy.token);
            if (isZero(token)) {
                continue;
            }
            if (auto found = renamed.find(token); found != renamed.end()) {
                std::memcpy(proxy.token, found->second.data(), 16);
            } else if (keep.count(token) == 0) {
                std::memset(proxy.token, 0, 16);
            }
        }
    }
    return renamed;
}

bool requireElements(const ModelList &list, QString *error)
{
    // Shared guard for the element operations: only a ShaderElements list with an owner passes.
    if (list.kind != ModelList::Kind::ShaderElements || list.owner == nullptr) {
        setError(error, QCoreApplication::translate("MaterialShape", "This material has no element list."));
        return false;
    }
    return true;
}

QString className(const bCAccessorPropertyObject &element)
{
    return QString::fromStdString(element.ClassName.Value.str());
}

// "Verb 'class'" for one element, else "Verb N elements".
QString stepName(const char *one, const char *many, const ModelList &list,
                 const std::vector<int> &indices)
{
    if (indices.size() == 1) {
        return QCoreApplication::translate("MaterialShape", one).arg(entryName(list, indices.front()));
    }
    // The many form receives the count. Example: three indices give "Delete 3 elements".
    return QCoreApplication::translate("MaterialShape", many).arg(indices.size());
}

} // namespace

eCShaderEllementBase *elementBase(bCAccessorPropertyObject &element)
{
    // An element without class data has no base to find.
    if (!element.ClassData) {
        return nullptr;
    }
    ProxyCollector collector;
    collector.visit(*element.ClassData);
    return collector.base;
}

std::vector<ProxyRef> proxiesOf(WrittenClassBase &object)
{
    ProxyCollector collector;
    collector.visit(object);
    return std::move(collector.proxies);
}

// A shader holds an element base of its own: the class tells.
eCShaderEllementBase *shaderElementBase(bCAccessorPropertyObject &element)
{
    ElementClass elementClass;
    // Only classes that findElementClass knows pass; an unknown class returns null even if it
    // holds a base.
    if (!findElementClass(element.ClassName.Value.str(), &elementClass)) {
        return nullptr;
    }
    return elementBase(element);
}

bool isTexCoordSource(const bCAccessorPropertyObject &element)
{
    // Decided from the class name alone, by its prefix.
    return element.ClassName.Value.str().starts_with("eCTexCoordSrc");
}

Token freshToken(const ModelList &list, const std::vector<Token> &taken)
{
    // Taken are the shader's element and proxy tokens plus those the caller adds, for example
    // tokens chosen earlier that are not yet in the list.
    std::set<Token> tokens = tokensOf(list, {}).all;
    tokens.insert(taken.begin(), taken.end());
    return randomTokenNotIn(tokens);
}

std::vector<int> validIndices(const ModelList &list, std::vector<int> indices)
{
    const auto size = static_cast<int>(list.owner == nullptr ? 0 : list.size());
    // Example: {3, -1, 1, 3, 9} in a list of 5 gives {1, 3}. The result is sorted and free of
    // duplicates, which the callers' binary_search and reverse removal rely on.
    std::erase_if(indices, [size](int index) { return index < 0 || index >= size; });
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

QString entryName(const ModelList &list, int index)
{
    // An out-of-range index gives an empty name rather than failing.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return {};
    }
    switch (list.kind) {
    case ModelList::Kind::ShaderElements:
        return className(*list.shader()->ShaderElements[static_cast<std::size_t>(index)]);
    case ModelList::Kind::Properties:
        return QString::fromStdString(
            list.propertyObject()->Properties[static_cast<std::size_t>(index)]->Name.Value.str());
    case ModelList::Kind::ColorScaleItems:
        // Colour-scale items have no name of their own; they are named by their position.
        return QCoreApplication::translate("MaterialShape", "item %1").arg(index);
    }
    return {};
}

void renewTokens(xmatFile &file)
{
    const std::optional<ModelList> list = ModelList::shaderElements(file);
    // A file without a shader element list, or without class data, is left unchanged.
    if (!list || !file.Data.ClassData) {
        return;
    }
    ProxyCollector outputs;
    outputs.visit(*file.Data.ClassData);
    const ShaderTokens tokens = tokensOf(*list, outputs.proxies);
    std::vector<bCAccessorPropertyObject *> elements;
    for (const auto &element : list->shader()->ShaderElements) {
        elements.push_back(element.get());
    }
    // Every token the material holds is kept as a name, so a link to no element stays as
    // it was (the copy is the material as it is); links among the elements follow them.
    const std::map<Token, Token> renamed = retoken(elements, tokens.all, tokens.all);
    // The output node's proxies also follow renamed elements; proxies to tokens no element held
    // keep their value.
    for (const ProxyRef &proxy : outputs.proxies) {
        // The change is made directly in the file, without any undo command.
        if (auto found = renamed.find(tokenOf(proxy.token)); found != renamed.end()) {
            std::memcpy(proxy.token, found->second.data(), 16);
        }
    }
}

bool addElement(MaterialDocument &document, const ModelList &list,
                std::unique_ptr<bCAccessorPropertyObject> element, std::int32_t x, std::int32_t y,
                QString *error)
{
    if (!requireElements(list, error)) {
        return false;
    }
    if (!element) {
        setError(error, QCoreApplication::translate("MaterialShape", "There is no template for this element."));
        return false;
    }
    eCShaderEllementBase *base = shaderElementBase(*element);
    if (base == nullptr) {
        setError(error, QCoreApplication::translate("MaterialShape", "'%1' is no shader element.").arg(className(*element)));
        return false;
    }
    // The token is chosen and written before the element is inserted, so it differs from every
    // token the shader holds now.
    const Token token = freshToken(list);
    std::memcpy(base->Token.Guid, token.data(), token.size());
    base->Token.Valid = true;
    // The wanted place is set first, keeping the template's size; freePlace then moves the element
    // away from any drawn node it would overlap.
    placeRectangle(base->EditorLayout, x, y);
    // Into free space near the wanted place, never over another node.
    const std::vector<GraphRect> taken = drawnRects(ShaderGraph::extract(document.file()));
    setRectangle(base->EditorLayout,
                 freePlace(taken, footprintOf(*element, graphRectOf(base->EditorLayout))));
    for (const ProxyRef &proxy : proxiesOf(*element)) {
        // A new element starts with all its inputs unlinked, whatever its template named.
        std::memset(proxy.token, 0, 16);
    }
    const QString name = QCoreApplication::translate("MaterialShape", "Add '%1'").arg(className(*element));
    // Appended at the end of the list, as one undo step named after the class.
    return document.insertEntry(list, static_cast<int>(list.size()),
                                ListEntry::element(std::move(element)), name);
}

bool deleteElements(MaterialDocument &document, const ModelList &list, std::vector<int> indices,
                    QString *error)
{
    if (!requireElements(list, error)) {
        return false;
    }
    indices = validIndices(list, std::move(indices));
    if (indices.empty()) {
        setError(error, QCoreApplication::translate("MaterialShape", "No element is selected."));
        return false;
    }
    std::set<Token> gone;
    // Tokens of the elements to delete; a zero token names nothing, so it is left out.
    for (int index : indices) {
        auto &element = *list.shader()->ShaderElements[static_cast<std::size_t>(index)];
        if (eCShaderEllementBase *base = elementBase(element)) {
            const Token token = tokenOf(base->Token.Guid);
            if (!isZero(token)) {
                gone.insert(token);
            }
        }
    }
    // A token another element keeps is still named after the delete. One walk over each
    // kept element finds its token and its proxies.
    std::vector<ProxyRef> proxies = outputProxies(document, list);
    // Walks only the kept elements: their proxies may link to deleted ones, and their tokens may
    // equal a deleted element's token.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (std::binary_search(indices.begin(), indices.end(), static_cast<int>(i))) {
            continue;
        }
        ProxyCollector collector;
        collector.visit(*list.entryObject(i));
        if (collector.base != nullptr) {
            // A token that a kept element also holds stays named after the delete, so links to it
            // are left alone.
            gone.erase(tokenOf(collector.base->Token.Guid));
        }
        for (ProxyRef &proxy : collector.proxies) {
            proxies.push_back(std::move(proxy));
        }
    }
    // One undo step covers every disconnect and every removal; the inner commands get empty names.
    document.beginMacro(stepName("Delete '%1'", "Delete %1 elements", list, indices));
    for (const ProxyRef &proxy : proxies) {
        if (gone.count(tokenOf(proxy.token)) != 0) {
            // Only links to tokens that really vanish are cleared, in the output node and in the
            // kept elements.
            disconnectProxy(document, proxy);
        }
    }
    // Removes from the highest index down so the lower indices stay valid. Example: for {1, 3},
    // removing 1 first would shift the old entry 3 to 2.
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
        document.removeEntry(list, *index, QString());
    }
    document.endMacro();
    return true;
}

bool duplicateElements(MaterialDocument &document, const ModelList &list, std::vector<int> indices,
                       QString *error)
{
    if (!requireElements(list, error)) {
        return false;
    }
    indices = validIndices(list, std::move(indices));
    if (indices.empty()) {
        setError(error, QCoreApplication::translate("MaterialShape", "No element is selected."));
        return false;
    }
    const ShaderTokens tokens = tokensOf(list, outputProxies(document, list));
    std::vector<std::unique_ptr<bCAccessorPropertyObject>> copies;
    std::vector<bCAccessorPropertyObject *> pointers;
    // Each copy beside its original where the graph shows it, in free space.
    const ShaderGraph graph = ShaderGraph::extract(document.file());
    std::vector<GraphRect> taken = drawnRects(graph);
    // The graph's rectangles are used only when its element count matches the list; otherwise the
    // copy's own stored rectangle is used.
    const bool sameList = graph.elementCount() == static_cast<int>(list.size());
    for (int index : indices) {
        auto &original = *list.shader()->ShaderElements[static_cast<std::size_t>(index)];
        copies.emplace_back(static_cast<bCAccessorPropertyObject *>(original.clone()));
        pointers.push_back(copies.back().get());
        if (eCShaderEllementBase *base = elementBase(*copies.back())) {
            // Entry i of taken is element index's rectangle at index + 1, the same offset that
            // arrangeElements applies to graph nodes.
            GraphRect wanted = sameList ? taken[static_cast<std::size_t>(index) + 1]
                                        : footprintOf(*copies.back(),
                                                      graphRectOf(base->EditorLayout));
            // Aimed one width plus two gaps to the right of the original.
            wanted.x += wanted.width + 2 * graphmetrics::PlacementGap;
            const GraphRect place = freePlace(taken, wanted);
            // Each placed copy joins the taken rectangles, so later copies avoid it as well.
            taken.push_back(place);
            setRectangle(base->EditorLayout, place);
        }
    }
    // Tokens are renewed before anything is inserted: links among the copies follow them, links to
    // existing elements stay, and all other links are cleared.
    retoken(pointers, tokens.elementTokens, tokens.all);
    document.beginMacro(stepName("Duplicate '%1'", "Duplicate %1 elements", list, indices));
    for (auto &copy : copies) {
        document.insertEntry(list, static_cast<int>(list.size()),
                             ListEntry::element(std::move(copy)), QString());
    }
    document.endMacro();
    return true;
}

std::string copyElements(const ModelList &list, std::vector<int> indices)
{
    if (list.kind != ModelList::Kind::ShaderElements) {
        // Returns an empty string when the list is not an element list or no index is valid.
        return {};
    }
    indices = validIndices(list, std::move(indices));
    std::vector<bCAccessorPropertyObject *> elements;
    for (int index : indices) {
        elements.push_back(list.shader()->ShaderElements[static_cast<std::size_t>(index)].get());
    }
    if (elements.empty()) {
        return {};
    }
    return exchange::elementsToJson(elements);
}

bool pasteElements(MaterialDocument &document, const ModelList &list, const std::string &text,
                   QString *error)
{
    if (!requireElements(list, error)) {
        return false;
    }
    std::vector<std::unique_ptr<bCAccessorPropertyObject>> elements;
    try {
        // Both catches give the same message; the JsonError catch must come first, since a later
        // std::exception catch would otherwise take it.
        elements = exchange::elementsFromJson(text);
    } catch (const exchange::JsonError &failure) {
        setError(error, QCoreApplication::translate("MaterialShape", "The clipboard holds no elements: %1")
                            .arg(QString::fromStdString(failure.what())));
        return false;
    } catch (const std::exception &failure) {
        setError(error, QCoreApplication::translate("MaterialShape", "The clipboard holds no elements: %1")
                            .arg(QString::fromStdString(failure.what())));
        return false;
    }
    std::vector<bCAccessorPropertyObject *> pointers;
    for (auto &element : elements) {
        // Every pasted object is checked before anything changes, so one object that is not a
        // shader element rejects the whole paste.
        if (shaderElementBase(*element) == nullptr) {
            setError(error, QCoreApplication::translate("MaterialShape", "'%1' is no shader element.").arg(className(*element)));
            return false;
        }
        pointers.push_back(element.get());
    }
    // Beside where they were copied from, in free space.
    std::vector<GraphRect> taken = drawnRects(ShaderGraph::extract(document.file()));
    for (auto &element : elements) {
        // Non-null here, because shaderElementBase above returned elementBase for the same
        // element.
        bCRect &rect = elementBase(*element)->EditorLayout;
        // Offset 32 from where the element was copied, so a paste into the same material does not
        // land exactly on the original.
        shiftRectangle(rect, 32, 32);
        const GraphRect place = freePlace(taken, footprintOf(*element, graphRectOf(rect)));
        taken.push_back(place);
        setRectangle(rect, place);
    }
    // Computed after placement and before insertion, so fresh tokens avoid the shader's tokens,
    // and pasted links survive only when they name an element already here.
    const ShaderTokens tokens = tokensOf(list, outputProxies(document, list));
    retoken(pointers, tokens.elementTokens, tokens.all);
    document.beginMacro(elements.size() == 1
                            ? QCoreApplication::translate("MaterialShape", "Paste '%1'").arg(className(*elements.front()))
                            : QCoreApplication::translate("MaterialShape", "Paste %1 elements").arg(elements.size()));
    for (auto &element : elements) {
        document.insertEntry(list, static_cast<int>(list.size()),
                             ListEntry::element(std::move(element)), QString());
    }
    document.endMacro();
    return true;
}

bool arrangeElements(MaterialDocument &document, const std::vector<int> &indices,
                     QString *error, bool *changed)
{
    // Cleared first, so a caller always sees false when nothing was changed.
    if (changed != nullptr) {
        *changed = false;
    }
    const ShaderGraph graph = ShaderGraph::extract(document.file());
    if (!graph.isShader()) {
        setError(error, QCoreApplication::translate("MaterialShape",
                                                    "This material has no element list."));
        return false;
    }
    std::vector<int> only;
    for (const int index : indices) {
        if (index >= 0 && index < graph.elementCount()) {
            // Graph node index + 1 is element index; an empty `only` means every node is arranged.
            only.push_back(index + 1);
        }
    }
    // Indices given but none valid is an error; an empty `indices` means arrange all.
    if (!indices.empty() && only.empty()) {
        setError(error, QCoreApplication::translate("MaterialShape", "No element is selected."));
        return false;
    }
    std::string reason;
    const std::vector<GraphRect> rects =
        arrangeNodes(graph, naturalNodeSizes(graph), drawnRects(graph), only, &reason);
    // arrangeNodes signals failure by returning a different number of rectangles, with its reason
    // in `reason`.
    if (rects.size() != graph.nodes.size()) {
        setError(error, QString::fromStdString(reason));
        return false;
    }
    // Just the rectangles that change, all in one step.
    std::vector<std::pair<bCRect *, bCRect>> changes;
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        eCShaderEllementBase *base = graph.nodes[i].base;
        if (base == nullptr || (!only.empty() && std::find(only.begin(), only.end(), int(i)) ==
                                                     only.end())) {
            continue;
        }
        // Computed on a copy, so only rectangles whose stored values actually differ become
        // changes.
        bCRect rect = base->EditorLayout;
        setRectangle(rect, rects[i]);
        const bCRect &old = base->EditorLayout;
        if (rect.Unknown1 != old.Unknown1 || rect.Unknown2 != old.Unknown2 ||
            rect.Unknown3 != old.Unknown3 || rect.Unknown4 != old.Unknown4) {
            changes.emplace_back(&base->EditorLayout, rect);
        }
    }
    if (changes.empty()) {
        // Nothing moved, so no empty undo step is pushed; *changed stays false.
        return true;
    }
    document.beginMacro(only.empty()
                            ? QCoreApplication::translate("MaterialShape", "Arrange")
                            : QCoreApplication::translate("MaterialShape", "Arrange %1 elements")
                                  .arg(only.size()));
    for (auto &[member, rect] : changes) {
        // Four changes per rectangle, all inside the macro, so the arrangement undoes as one step.
        // They are pushed without merging.
        document.changeValue(member->Unknown1, rect.Unknown1, QStringLiteral("Unknown1"));
        document.changeValue(member->Unknown2, rect.Unknown2, QStringLiteral("Unknown2"));
        document.changeValue(member->Unknown3, rect.Unknown3, QStringLiteral("Unknown3"));
        document.changeValue(member->Unknown4, rect.Unknown4, QStringLiteral("Unknown4"));
    }
    document.endMacro();
    if (changed != nullptr) {
        *changed = true;
    }
    return true;
}

bool addProperty(MaterialDocument &document, const ModelList &list,
                 std::unique_ptr<bCAccessorProperty> property, QString *error)
{
    if (list.kind != ModelList::Kind::Properties || !property) {
        setError(error, QCoreApplication::translate("MaterialShape", "Only a property list takes properties."));
        return false;
    }
    for (const auto &existing : list.propertyObject()->Properties) {
        // Names are compared exactly; a second property with the same name is refused before
        // anything is pushed.
        if (existing->Name.Value.str() == property->Name.Value.str()) {
            setError(error, QCoreApplication::translate("MaterialShape", "The object has a property '%1' already.")
                                .arg(QString::fromStdString(property->Name.Value.str())));
            return false;
        }
    }
    const QString name =
        QCoreApplication::translate("MaterialShape", "Add property '%1'").arg(QString::fromStdString(property->Name.Value.str()));
    return document.insertEntry(list, static_cast<int>(list.size()),
                                ListEntry::property(std::move(property)), name);
}

bool deleteEntry(MaterialDocument &document, const ModelList &list, int index, QString *error)
{
    if (list.kind == ModelList::Kind::ShaderElements) {
        // Elements go through deleteElements, so that links to the deleted element are cleared in
        // the same step.
        return deleteElements(document, list, {index}, error);
    }
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        setError(error, QCoreApplication::translate("MaterialShape", "Nothing to delete here."));
        return false;
    }
    const QString name = list.kind == ModelList::Kind::Properties
                             ? QCoreApplication::translate("MaterialShape", "Delete property '%1'").arg(entryName(list, index))
                             : QCoreApplication::translate("MaterialShape", "Delete %1").arg(entryName(list, index));
    return document.removeEntry(list, index, name);
}

bool duplicateEntry(MaterialDocument &document, const ModelList &list, int index, QString *error)
{
    if (list.kind == ModelList::Kind::ShaderElements) {
        return duplicateElements(document, list, {index}, error);
    }
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        setError(error, QCoreApplication::translate("MaterialShape", "Nothing to duplicate here."));
        return false;
    }
    if (list.kind == ModelList::Kind::Properties) {
        // A property object holds each name once: a second of the same name is no property
        // the game would read.
        setError(error, QCoreApplication::translate("MaterialShape", "An object holds each property once; add another with Add property."));
        return false;
    }
    const auto at = static_cast<std::size_t>(index);
    // The item is copied and placed right after the original.
    return document.insertEntry(list, index + 1,
                                ListEntry::colorScaleItem(list.colorScale()->Items[at]),
                                QCoreApplication::translate("MaterialShape", "Duplicate %1").arg(entryName(list, index)));
}

bool addItem(MaterialDocument &document, const ModelList &list, int index, QString *error)
{
    if (list.kind != ModelList::Kind::ColorScaleItems || list.owner == nullptr) {
        setError(error, QCoreApplication::translate("MaterialShape", "Only a colour scale takes items."));
        return false;
    }
    const std::vector<ColorScaleItem> &items = list.colorScale()->Items;
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        setError(error, QCoreApplication::translate("MaterialShape", "Choose a colour-scale item first."));
        return false;
    }
    const auto at = static_cast<std::size_t>(index);
    ColorScaleItem item = items[at];
    // The new item goes after `index`, with each value halfway between its neighbours. Example:
    // values 10 and 20 give 5 + 10 = 15. After the last item, it is a copy of that item.
    if (at + 1 < items.size()) {
        for (std::size_t value = 0; value < std::size(item.Value); ++value) {
            item.Value[value] = items[at].Value[value] / 2 + items[at + 1].Value[value] / 2;
        }
    }
    return document.insertEntry(list, index + 1, ListEntry::colorScaleItem(item),
                                QCoreApplication::translate("MaterialShape", "Add item %1").arg(index + 1));
}

bool moveEntry(MaterialDocument &document, const ModelList &list, int index, int step,
               QString *error)
{
    // Example: index 2 with step -1 moves to 1; with step +1 at the last index, the target falls
    // outside the list and is refused.
    const int to = index + step;
    if (index < 0 || to < 0 || static_cast<std::size_t>(index) >= list.size() ||
        static_cast<std::size_t>(to) >= list.size()) {
        // The sign of step picks the message, even when it is index itself that is out of range.
        setError(error, step < 0 ? QCoreApplication::translate("MaterialShape", "The entry is first already.")
                                 : QCoreApplication::translate("MaterialShape", "The entry is last already."));
        return false;
    }
    const QString name = step < 0 ? QCoreApplication::translate("MaterialShape", "Move '%1' up").arg(entryName(list, index))
                                  : QCoreApplication::translate("MaterialShape", "Move '%1' down").arg(entryName(list, index));
    return document.moveEntry(list, index, to, name);
}

bool connectProxy(MaterialDocument &document, const ModelList &list, const ProxyRef &proxy,
                  int sourceIndex, QString *error)
{
    if (!requireElements(list, error)) {
        return false;
    }
    if (sourceIndex < 0 || static_cast<std::size_t>(sourceIndex) >= list.size()) {
        setError(error, QCoreApplication::translate("MaterialShape", "There is no such element."));
        return false;
    }
    auto &source = *list.shader()->ShaderElements[static_cast<std::size_t>(sourceIndex)];
    eCShaderEllementBase *base = elementBase(source);
    if (base == nullptr) {
        setError(error, QCoreApplication::translate("MaterialShape", "'%1' is no shader element.").arg(className(source)));
        return false;
    }
    // A texture-coordinate input takes only a texture-coordinate source, and a colour input only a
    // colour source.
    if (isTexCoordSource(source) != proxy.texCoord) {
        setError(error, proxy.texCoord
                            ? QCoreApplication::translate("MaterialShape", "'%1' takes texture coordinates, and '%2' is a colour source.")
                                  .arg(QString::fromStdString(proxy.name), className(source))
                            : QCoreApplication::translate("MaterialShape", "'%1' takes a colour, and '%2' gives texture coordinates.")
                                  .arg(QString::fromStdString(proxy.name), className(source)));
        return false;
    }
    // Already linked to this source: success, with nothing pushed.
    if (std::memcmp(proxy.token, base->Token.Guid, 16) == 0) {
        return true;
    }
    // Closes the current edit, so a merging change made next starts a step of its own.
    document.endEdit();
    document.beginMacro(QCoreApplication::translate("MaterialShape", "Connect '%1'").arg(QString::fromStdString(proxy.name)));
    // The proxy takes the source element's token; undo brings back the previous link.
    document.changeGuid(proxy.token, base->Token.Guid, QString::fromStdString(proxy.name));
    document.endMacro();
    return true;
}

bool disconnectProxy(MaterialDocument &document, const ProxyRef &proxy)
{
    static const std::uint8_t zero[16] = {};
    // An unlinked proxy pushes nothing and returns false.
    if (std::memcmp(proxy.token, zero, 16) == 0) {
        return false;
    }
    document.endEdit();
    document.beginMacro(QCoreApplication::translate("MaterialShape", "Disconnect '%1'").arg(QString::fromStdString(proxy.name)));
    // Zero bytes are written as the token, which the rest of the code treats as no link.
    document.changeGuid(proxy.token, zero, QString::fromStdString(proxy.name));
    document.endMacro();
    return true;
}

} // namespace shape
