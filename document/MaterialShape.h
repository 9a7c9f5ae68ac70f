// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shape edits every view offers, each one undo step on the document: add, delete,
// duplicate, move and paste shader elements, add and delete properties, connect and
// disconnect proxies. Widget-free, so the tree, the graph and the command-line tool share
// them.

#include "ModelList.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MaterialDocument;

namespace vxDummyClass {
class WrittenClassBase;
class bCAccessorProperty;
class bCAccessorPropertyObject;
class eCShaderEllementBase;
class xmatFile;
} // namespace vxDummyClass

namespace shape {

using Token = std::array<std::uint8_t, 16>;

// One proxy of an object: its member name, whether it takes texture coordinates, and its
// token's bytes.
struct ProxyRef
{
    std::string name;
    bool texCoord = false;
    std::uint8_t *token = nullptr;
};

// The element identity (token and layout) of an element, or null.
vxDummyClass::eCShaderEllementBase *elementBase(vxDummyClass::bCAccessorPropertyObject &element);
// The same for an object of an element class only; null for a shader, whose base is no
// element's.
vxDummyClass::eCShaderEllementBase *
shaderElementBase(vxDummyClass::bCAccessorPropertyObject &element);
// Every proxy held by `object` and what it holds (not inside nested element lists).
std::vector<ProxyRef> proxiesOf(vxDummyClass::WrittenClassBase &object);
// Whether an element is a texture-coordinate source (else a colour source).
bool isTexCoordSource(const vxDummyClass::bCAccessorPropertyObject &element);

// A random token that no element and no proxy of `list`'s shader carries, nor any of
// `taken`; never all zero.
Token freshToken(const ModelList &list, const std::vector<Token> &taken = {});

// The indices of the elements of `list`, sorted, without repeats or indices out of range.
std::vector<int> validIndices(const ModelList &list, std::vector<int> indices);

// Gives every element of a material not yet shown (a new material from a template) a fresh
// token, and every proxy that named an element the new token of that element; a proxy naming
// no element keeps its token. Not a command: the file is not in a document yet.
void renewTokens(vxDummyClass::xmatFile &file);

// Inserts `element` (made from a template, say) at the end of the shader's list with a fresh
// token and its layout rectangle's top left at (x, y), or the free place nearest to it: "Add
// 'eCColorSrcSampler'".
bool addElement(MaterialDocument &document, const ModelList &list,
                std::unique_ptr<vxDummyClass::bCAccessorPropertyObject> element, std::int32_t x,
                std::int32_t y, QString *error);

// Deletes the elements and disconnects every proxy that named one of them, as one step
// ("Delete 'eCColorSrcSampler'", "Delete 2 elements").
bool deleteElements(MaterialDocument &document, const ModelList &list, std::vector<int> indices,
                    QString *error);

// Copies of the elements at the end of the list, with fresh tokens and their rectangles
// beside the originals in free space (never over another node); links among the copies go to the copies, links to other elements
// stay ("Duplicate 'eCColorSrcCombiner'", "Duplicate 2 elements").
bool duplicateElements(MaterialDocument &document, const ModelList &list, std::vector<int> indices,
                       QString *error);

// The elements as clipboard text (our JSON exchange form).
std::string copyElements(const ModelList &list, std::vector<int> indices);

// Pastes elements from clipboard text at the end of the list: fresh tokens, links inside the
// pasted set kept, links to tokens the material has kept, others disconnected ("Paste 3
// elements"). Text that is no such JSON changes nothing and says why in *error.
bool pasteElements(MaterialDocument &document, const ModelList &list, const std::string &text,
                   QString *error);

// Lays the shader graph out in layers, sources on the left and the output on the right (the
// elements `indices` only, when given), writing just their layout rectangles as one step
// ("Arrange", "Arrange 3 elements"); *changed says whether a rectangle moved.
bool arrangeElements(MaterialDocument &document, const std::vector<int> &indices,
                     QString *error, bool *changed = nullptr);

// Adds `property` at the end of the object's property list: "Add property 'TexRepeatU'".
// Refused when the object has a property of that name already.
bool addProperty(MaterialDocument &document, const ModelList &list,
                 std::unique_ptr<vxDummyClass::bCAccessorProperty> property, QString *error);

// Deletes one entry of any list ("Delete property 'TexRepeatU'", "Delete item 2").
bool deleteEntry(MaterialDocument &document, const ModelList &list, int index, QString *error);
// Duplicates one entry of a property list or colour scale, after it.
bool duplicateEntry(MaterialDocument &document, const ModelList &list, int index, QString *error);
// A new colour-scale item after item `index`: halfway (every value) between it and the next
// one, or like it when it is the last: "Add item 3".
bool addItem(MaterialDocument &document, const ModelList &list, int index, QString *error);
// Moves an entry one place up (-1) or down (+1): "Move 'Name' up".
bool moveEntry(MaterialDocument &document, const ModelList &list, int index, int step,
               QString *error);

// Sets the proxy's token to the source element's: "Connect 'ColorSrcDiffuse'". A colour
// input takes a colour source, a texture-coordinate input a texture-coordinate source.
bool connectProxy(MaterialDocument &document, const ModelList &list, const ProxyRef &proxy,
                  int sourceIndex, QString *error);
// Sets the proxy's token to all zero: "Disconnect 'ColorSrcNormal'".
bool disconnectProxy(MaterialDocument &document, const ProxyRef &proxy);

// The text naming an entry in undo steps and menus: an element's class, a property's name,
// "item 2".
QString entryName(const ModelList &list, int index);

} // namespace shape
