// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelList.h"

#include "ColorSourceClasses.h"
#include "ObjectWalker.h"
#include "ShaderClasses.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <iterator>

using namespace vxDummyClass;

// The casts are tried in order and the first that succeeds decides the kind. A property object is
// only a list when `HasPropertyObject` is set, and any other owner gives no list.
std::optional<ModelList> ModelList::of(WrittenClassBase &owner)
{
    if (dynamic_cast<eCShaderBase *>(&owner)) {
        return ModelList{Kind::ShaderElements, &owner};
    }
    if (auto *object = dynamic_cast<bCAccessorPropertyObject *>(&owner)) {
        // An object without a property object has no property list in the file.
        if (object->HasPropertyObject) {
            return ModelList{Kind::Properties, &owner};
        }
        return std::nullopt;
    }
    if (dynamic_cast<eCColorScale *>(&owner)) {
        return ModelList{Kind::ColorScaleItems, &owner};
    }
    return std::nullopt;
}

namespace {

// Walks the field lists and keeps every object that holds a list.
class ListFinder : public ObjectWalker
{
public:
    // Filled in walk order: an owner is recorded before the objects beneath it, so outer lists
    // come before the lists nested inside them.
    std::vector<ModelList> lists;


    // Checks the object itself before walking its fields, which gives the outer-first order.
    // Nested objects and list elements come back here through the walker's `object` and
    // `listObject` overrides.
    void visit(WrittenClassBase &object) override
    {
        if (std::optional<ModelList> list = ModelList::of(object)) {
            lists.push_back(*list);
        }
        object.visitFields(*this);
    }
};

} // namespace

// The root itself is checked too, so an owner passed as root is the first list returned.
std::vector<ModelList> ModelList::allIn(WrittenClassBase &root)
{
    ListFinder finder;
    finder.visit(root);
    return std::move(finder.lists);
}

// Each concrete shader class embeds its `eCShaderBase`. A leafs shader reaches it through the
// `eCShaderDefault` it contains. The owner stored is that embedded base, not the file's data
// object, so `shader()` casts to exactly what was stored.
std::optional<ModelList> ModelList::shaderElements(xmatFile &file)
{
    WrittenClassBase *data = file.Data.ClassData.get();
    eCShaderBase *base = nullptr;
    if (auto *shader = dynamic_cast<eCShaderDefault *>(data)) {
        base = &shader->Inherited;
    } else if (auto *leafs = dynamic_cast<eCShaderLeafs *>(data)) {
        base = &leafs->eCShaderDefault.Inherited;
    } else if (auto *particle = dynamic_cast<eCShaderParticle *>(data)) {
        base = &particle->Inherited;
    } else if (auto *streaks = dynamic_cast<eCShaderLightStreaks *>(data)) {
        base = &streaks->Inherited;
    } else if (auto *sky = dynamic_cast<eCShaderSkyDome *>(data)) {
        base = &sky->Inherited;
    }
    if (base == nullptr) {
        return std::nullopt;
    }
    return ModelList{Kind::ShaderElements, base};
}

// The three accessors return null when `kind` differs. Otherwise they `static_cast` `owner`,
// relying on `of()` or `shaderElements()` having paired the kind with an owner of that type.
eCShaderBase *ModelList::shader() const
{
    return kind == Kind::ShaderElements ? static_cast<eCShaderBase *>(owner) : nullptr;
}

bCAccessorPropertyObject *ModelList::propertyObject() const
{
    return kind == Kind::Properties ? static_cast<bCAccessorPropertyObject *>(owner) : nullptr;
}

eCColorScale *ModelList::colorScale() const
{
    return kind == Kind::ColorScaleItems ? static_cast<eCColorScale *>(owner) : nullptr;
}

// Each enumerator returns from the switch, so the trailing 0 is reached only for a `kind` outside
// the enum.
std::size_t ModelList::size() const
{
    switch (kind) {
    case Kind::ShaderElements:
        return shader()->ShaderElements.size();
    case Kind::Properties:
        return propertyObject()->Properties.size();
    case Kind::ColorScaleItems:
        return colorScale()->Items.size();
    }
    return 0;
}

// The index is checked against `size()` first, so a stale index gives null rather than reaching
// into the vector.
WrittenClassBase *ModelList::entryObject(std::size_t index) const
{
    if (index >= size()) {
        return nullptr;
    }
    switch (kind) {
    case Kind::ShaderElements:
        return shader()->ShaderElements[index].get();
    case Kind::Properties:
        return propertyObject()->Properties[index].get();
    case Kind::ColorScaleItems:
        return nullptr;
    }
    return nullptr;
}

// The count is returned as a pointer so that a caller can change it together with the vector.
// `insertInto` and `takeFrom` change only the vector and leave this field alone.
std::uint32_t *ModelList::countMember() const
{
    switch (kind) {
    case Kind::ShaderElements:
        return &shader()->ShaderElementCount;
    case Kind::Properties:
        return &propertyObject()->Count;
    case Kind::ColorScaleItems:
        return &colorScale()->ItemCount;
    }
    return nullptr;
}

// These are string literals, so the pointer stays valid for the program's life.
const char *ModelList::rowName() const
{
    switch (kind) {
    case Kind::ShaderElements:
        return "ShaderElements";
    case Kind::Properties:
        return "Properties";
    case Kind::ColorScaleItems:
        return "Items";
    }
    return "";
}

// The variant's three alternatives match the three list kinds one to one, which is how `fits()`
// decides. A default-constructed `Holder` holds the first alternative until a value is assigned.
struct ListEntry::Holder
{
    std::variant<Owned<bCAccessorPropertyObject>, Owned<bCAccessorProperty>, ColorScaleItem>
        value;
};

// Defined here rather than in the header because `Holder` is complete only in this file, and
// `unique_ptr` needs the complete type to destroy it.
ListEntry::ListEntry() = default;
ListEntry::~ListEntry() = default;
ListEntry::ListEntry(ListEntry &&) noexcept = default;
ListEntry &ListEntry::operator=(ListEntry &&) noexcept = default;

// The pointer is released from the `unique_ptr` and handed to `Owned`, so the entry now holds the
// element.
ListEntry ListEntry::element(std::unique_ptr<bCAccessorPropertyObject> object)
{
    ListEntry entry;
    entry.m_holder = std::make_unique<Holder>(
        Holder{Owned<bCAccessorPropertyObject>(object.release())});
    return entry;
}

ListEntry ListEntry::property(std::unique_ptr<bCAccessorProperty> property)
{
    ListEntry entry;
    entry.m_holder =
        std::make_unique<Holder>(Holder{Owned<bCAccessorProperty>(property.release())});
    return entry;
}

// The item is copied, because colour-scale items are plain values.
ListEntry ListEntry::colorScaleItem(const ColorScaleItem &item)
{
    ListEntry entry;
    entry.m_holder = std::make_unique<Holder>(Holder{item});
    return entry;
}

bool ListEntry::isEmpty() const
{
    return !m_holder;
}

// An empty entry fits no kind, so `insertInto` on an empty entry does nothing.
bool ListEntry::fits(ModelList::Kind kind) const
{
    if (!m_holder) {
        return false;
    }
    switch (kind) {
    case ModelList::Kind::ShaderElements:
        return std::holds_alternative<Owned<bCAccessorPropertyObject>>(m_holder->value);
    case ModelList::Kind::Properties:
        return std::holds_alternative<Owned<bCAccessorProperty>>(m_holder->value);
    case ModelList::Kind::ColorScaleItems:
        return std::holds_alternative<ColorScaleItem>(m_holder->value);
    }
    return false;
}

// The entry keeps ownership; the pointer is only a view of what it holds.
WrittenClassBase *ListEntry::object() const
{
    if (!m_holder) {
        return nullptr;
    }
    if (auto *element = std::get_if<Owned<bCAccessorPropertyObject>>(&m_holder->value)) {
        return element->get();
    }
    if (auto *property = std::get_if<Owned<bCAccessorProperty>>(&m_holder->value)) {
        return property->get();
    }
    return nullptr;
}

// Out-of-range or mismatched input returns with the entry unchanged. `index == size()` appends:
// with 3 entries, index 3 appends and index 4 is ignored.
void ListEntry::insertInto(const ModelList &list, std::size_t index)
{
    if (!fits(list.kind) || index > list.size()) {
        return;
    }
    // Signed, as the iterator arithmetic below needs.
    const auto at = static_cast<std::ptrdiff_t>(index);
    switch (list.kind) {
    case ModelList::Kind::ShaderElements: {
        auto &elements = list.shader()->ShaderElements;
        elements.insert(elements.begin() + at,
                        std::move(std::get<Owned<bCAccessorPropertyObject>>(m_holder->value)));
        break;
    }
    case ModelList::Kind::Properties: {
        auto &properties = list.propertyObject()->Properties;
        properties.insert(properties.begin() + at,
                          std::move(std::get<Owned<bCAccessorProperty>>(m_holder->value)));
        break;
    }
    case ModelList::Kind::ColorScaleItems: {
        auto &items = list.colorScale()->Items;
        items.insert(items.begin() + at, std::get<ColorScaleItem>(m_holder->value));
        break;
    }
    }
    // Runs only after a successful insert, so afterwards `isEmpty()` is true and the entry cannot
    // be inserted twice.
    m_holder.reset();
}

// Any earlier content of this entry is replaced. Example: taking index 1 from [a, b, c] leaves the
// list [a, c] and this entry holding b. An out-of-range index leaves both unchanged.
void ListEntry::takeFrom(const ModelList &list, std::size_t index)
{
    if (index >= list.size()) {
        return;
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    m_holder = std::make_unique<Holder>();
    switch (list.kind) {
    case ModelList::Kind::ShaderElements: {
        auto &elements = list.shader()->ShaderElements;
        // The slot is moved out first and then erased, so the vector shrinks by one and later
        // entries shift down.
        m_holder->value = std::move(elements[index]);
        elements.erase(elements.begin() + at);
        break;
    }
    case ModelList::Kind::Properties: {
        auto &properties = list.propertyObject()->Properties;
        m_holder->value = std::move(properties[index]);
        properties.erase(properties.begin() + at);
        break;
    }
    case ModelList::Kind::ColorScaleItems: {
        auto &items = list.colorScale()->Items;
        m_holder->value = items[index];
        items.erase(items.begin() + at);
        break;
    }
    }
}
