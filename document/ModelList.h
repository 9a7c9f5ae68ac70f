// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vxDummyClass {
class WrittenClassBase;
class bCAccessorProperty;
class bCAccessorPropertyObject;
class eCColorScale;
class eCShaderBase;
class xmatFile;
struct ColorScaleItem;
} // namespace vxDummyClass

// A list of the model whose entries may be added, removed and moved: a shader's element
// list, a property object's property list, a colour scale's items. Small; views compare
// lists by owner and kind.
struct ModelList
{
    enum class Kind { ShaderElements, Properties, ColorScaleItems };

    Kind kind = Kind::Properties;
    // The object holding the list: an eCShaderBase, a bCAccessorPropertyObject or an
    // eCColorScale, as `kind` says.
    vxDummyClass::WrittenClassBase *owner = nullptr;

    // The list `owner` holds, if it holds one of these.
    static std::optional<ModelList> of(vxDummyClass::WrittenClassBase &owner);
    // Every such list in `root` and below it, outer lists first.
    static std::vector<ModelList> allIn(vxDummyClass::WrittenClassBase &root);
    // The shader's element list of a whole file; none when its data is no shader.
    static std::optional<ModelList> shaderElements(vxDummyClass::xmatFile &file);

    std::size_t size() const;
    // The object of entry `index` (an element's property object, a property), or null for a
    // colour-scale item, which is plain values.
    vxDummyClass::WrittenClassBase *entryObject(std::size_t index) const;
    // The stored count the list is written after (ShaderElementCount, Count, ItemCount).
    std::uint32_t *countMember() const;
    // The name of the list's group row and its entries' labels ("ShaderElements").
    const char *rowName() const;

    vxDummyClass::eCShaderBase *shader() const;
    vxDummyClass::bCAccessorPropertyObject *propertyObject() const;
    vxDummyClass::eCColorScale *colorScale() const;

    friend bool operator==(const ModelList &a, const ModelList &b)
    {
        return a.kind == b.kind && a.owner == b.owner;
    }
};

// One entry while it is out of its list: the command that took it out (or is to put it
// in) owns it, so undo puts back the very same object.
class ListEntry
{
public:
    ListEntry();
    ~ListEntry();
    ListEntry(ListEntry &&) noexcept;
    ListEntry &operator=(ListEntry &&) noexcept;

    static ListEntry element(std::unique_ptr<vxDummyClass::bCAccessorPropertyObject> object);
    static ListEntry property(std::unique_ptr<vxDummyClass::bCAccessorProperty> property);
    static ListEntry colorScaleItem(const vxDummyClass::ColorScaleItem &item);

    // Whether the entry fits a list of `kind`.
    bool fits(ModelList::Kind kind) const;
    bool isEmpty() const;
    // The element or property held; null for an item or an empty entry.
    vxDummyClass::WrittenClassBase *object() const;

    // Puts the entry into `list` before `index`, leaving this empty.
    void insertInto(const ModelList &list, std::size_t index);
    // Takes entry `index` out of `list` into this.
    void takeFrom(const ModelList &list, std::size_t index);

private:
    struct Holder;
    std::unique_ptr<Holder> m_holder;
};
