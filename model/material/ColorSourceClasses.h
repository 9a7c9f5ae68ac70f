// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The color sources: elements of a shader that compute a color from their inputs
// (other elements, named through proxies), and the color ramp.

#include "FieldList.h"
#include "ShaderClasses.h"

#include <cstdint>
#include <vector>

namespace vxDummyClass {

// A color ramp: ItemCount entries of five floats, present when ArraySize is not 0.
class eCColorScale : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCColorScale)
    template <class F> void fields(F &f)
    {
        f.u32("GEFl", "Version", Version, ReadOnly);
        if constexpr (F::writing) {
            // ArraySize is the byte length of the items: a stored value that disagrees with
            // the items held would make the written size wrong, so it is written as what
            // follows it (0 stays 0).
            std::uint32_t arraySize = arraySizeToWrite();
            f.u32("GEU32", "ArraySize", arraySize, ReadOnly);
        } else {
            f.u32("GEU32", "ArraySize", ArraySize, ReadOnly);
        }
        f.u32("GEU32", "ItemCount", ItemCount, ReadOnly);
        // The rows always show the item group, empty when there are no items.
        if (ArraySize != 0 || F::rowing) {
            f.list(ListText{"<unknown type> Items[", true, "<unknown type> Items[", "Items"}, Items,
                   ItemCount);
        }
    }
    std::uint32_t arraySizeToWrite() const
    {
        return ArraySize == 0 ? 0 : static_cast<std::uint32_t>(20 * Items.size());
    }

    std::uint32_t Version = 0;
    std::uint32_t ArraySize = 0;
    std::uint32_t ItemCount = 0;
    std::vector<ColorScaleItem> Items;
};

class eCColorSrcBase : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCColorSrcBase)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCShaderEllementBase Inherited;
};

// The color sources whose class data is only a version and the color source base;
// their settings are all properties of their property object.
#define VX_COLOR_SOURCE_WITHOUT_FIELDS(Name)                                                       \
    class Name : public WrittenClassBase                                                           \
    {                                                                                              \
        VX_BLOCK_CLASS(Name)                                                                       \
        template <class F> void fields(F &f)                                                       \
        {                                                                                          \
            f.u16("GEU16", "Version", Version, ReadOnly);                                          \
            f.member("Inherited", Inherited);                                                      \
        }                                                                                          \
                                                                                                   \
        std::uint16_t Version = 0;                                                                 \
        eCColorSrcBase Inherited;                                                                  \
    };

VX_COLOR_SOURCE_WITHOUT_FIELDS(eCColorSrcCamDistance)
VX_COLOR_SOURCE_WITHOUT_FIELDS(eCColorSrcCamObstacle)
VX_COLOR_SOURCE_WITHOUT_FIELDS(eCColorSrcConstant)
VX_COLOR_SOURCE_WITHOUT_FIELDS(eCColorSrcConstantSwitch)
VX_COLOR_SOURCE_WITHOUT_FIELDS(eCColorSrcCubeSampler)
VX_COLOR_SOURCE_WITHOUT_FIELDS(eCColorSrcFresnel)
VX_COLOR_SOURCE_WITHOUT_FIELDS(eCColorSrcSkydomeSampler)
VX_COLOR_SOURCE_WITHOUT_FIELDS(eCColorSrcVertexColor)

#undef VX_COLOR_SOURCE_WITHOUT_FIELDS

class eCColorSrcBlend : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCColorSrcBlend)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("ColorSrc1", ColorSrc1);
        f.member("ColorSrc2", ColorSrc2);
        f.member("BlendSrc", BlendSrc);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCColorSrcProxy ColorSrc1;
    eCColorSrcProxy ColorSrc2;
    eCColorSrcProxy BlendSrc;
    eCColorSrcBase Inherited;
};

class eCColorSrcCombiner : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCColorSrcCombiner)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("ColorSrc1", ColorSrc1);
        f.member("ColorSrc2", ColorSrc2);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCColorSrcProxy ColorSrc1;
    eCColorSrcProxy ColorSrc2;
    eCColorSrcBase Inherited;
};

class eCColorSrcMask : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCColorSrcMask)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("Color", Color);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCColorSrcProxy Color;
    eCColorSrcBase Inherited;
};

class eCColorSrcConstantAnimation : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCColorSrcConstantAnimation)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("ColorScale", ColorScale);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCColorScale ColorScale;
    eCColorSrcBase Inherited;
};

class eCColorSrcSampler : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCColorSrcSampler)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("TexCoord", TexCoord);
        f.u32("GEU32", "Unknown", Unknown, Editable);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCTexCoordSrcProxy TexCoord;
    std::uint32_t Unknown = 0;
    eCColorSrcBase Inherited;
};

} // namespace vxDummyClass
