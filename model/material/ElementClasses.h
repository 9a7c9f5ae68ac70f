// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shader element classes: what an element list may hold. This list feeds the class
// factory and the graph's walk; the preview and the node swatches keep a table keyed by it,
// which does not compile while a class of the list has no entry. A new element class is
// its class, one line here, and its preview and swatch entries.

#include "ColorSourceClasses.h"
#include "TexCoordSourceClasses.h"

#include <array>
#include <cstddef>
#include <string_view>

// X(Name, Output) per element class; Output is Color or TexCoord, what the element gives.
#define VX_ELEMENT_CLASSES(X)                                                                      \
    X(eCColorSrcBlend, Color)                                                                      \
    X(eCColorSrcCamDistance, Color)                                                                \
    X(eCColorSrcCamObstacle, Color)                                                                \
    X(eCColorSrcCombiner, Color)                                                                   \
    X(eCColorSrcConstant, Color)                                                                   \
    X(eCColorSrcConstantAnimation, Color)                                                          \
    X(eCColorSrcConstantSwitch, Color)                                                             \
    X(eCColorSrcCubeSampler, Color)                                                                \
    X(eCColorSrcFresnel, Color)                                                                    \
    X(eCColorSrcMask, Color)                                                                       \
    X(eCColorSrcSampler, Color)                                                                    \
    X(eCColorSrcSkydomeSampler, Color)                                                             \
    X(eCColorSrcVertexColor, Color)                                                                \
    X(eCTexCoordSrcBumpOffset, TexCoord)                                                           \
    X(eCTexCoordSrcColor, TexCoord)                                                                \
    X(eCTexCoordSrcOscillator, TexCoord)                                                           \
    X(eCTexCoordSrcReflect, TexCoord)                                                              \
    X(eCTexCoordSrcRotator, TexCoord)                                                              \
    X(eCTexCoordSrcScale, TexCoord)                                                                \
    X(eCTexCoordSrcScroller, TexCoord)

namespace vxDummyClass {

enum class ElementClass {
#define VX_ELEMENT_ENUMERATOR(Name, Output) Name,
    VX_ELEMENT_CLASSES(VX_ELEMENT_ENUMERATOR)
#undef VX_ELEMENT_ENUMERATOR
};

enum class ElementOutput { Color, TexCoord };

struct ElementClassInfo
{
    std::string_view name;
    ElementOutput output;
};

inline constexpr ElementClassInfo ElementClasses[] = {
#define VX_ELEMENT_INFO(Name, Output) {#Name, ElementOutput::Output},
    VX_ELEMENT_CLASSES(VX_ELEMENT_INFO)
#undef VX_ELEMENT_INFO
};

inline constexpr std::size_t ElementClassCount = std::size(ElementClasses);

constexpr const ElementClassInfo &elementClassInfo(ElementClass elementClass)
{
    return ElementClasses[std::size_t(elementClass)];
}

// The element class named `name`; false for any other name (a base, a proxy, a class the
// factory keeps as bytes).
constexpr bool findElementClass(std::string_view name, ElementClass *found)
{
    for (std::size_t index = 0; index < ElementClassCount; ++index) {
        if (ElementClasses[index].name == name) {
            *found = ElementClass(index);
            return true;
        }
    }
    return false;
}

// Calls visit.template operator()<T>() for the type of every element class, in list order.
template <class Visit> void forEachElementType(Visit &&visit)
{
#define VX_ELEMENT_VISIT(Name, Output) visit.template operator()<Name>();
    VX_ELEMENT_CLASSES(VX_ELEMENT_VISIT)
#undef VX_ELEMENT_VISIT
}

template <class Entry> struct ElementEntry
{
    ElementClass elementClass;
    Entry entry;
};

// One entry per element class, indexed by ElementClass; `complete` is false while a class
// has no entry or two, for a static_assert beside the table.
template <class Entry> struct ElementTable
{
    std::array<Entry, ElementClassCount> entries{};
    bool complete = false;

    constexpr const Entry &operator[](ElementClass elementClass) const
    {
        return entries[std::size_t(elementClass)];
    }
};

template <class Entry, std::size_t N>
constexpr ElementTable<Entry> elementTable(const ElementEntry<Entry> (&given)[N])
{
    ElementTable<Entry> table;
    std::array<int, ElementClassCount> count{};
    for (const ElementEntry<Entry> &each : given) {
        table.entries[std::size_t(each.elementClass)] = each.entry;
        ++count[std::size_t(each.elementClass)];
    }
    table.complete = true;
    for (const int times : count) {
        table.complete = table.complete && times == 1;
    }
    return table;
}

} // namespace vxDummyClass
