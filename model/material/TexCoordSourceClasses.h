// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texture-coordinate sources: elements of a shader that feed coordinates to the
// samplers, each ending in the texture-coordinate source base.

#include "FieldList.h"
#include "ShaderClasses.h"

#include <cstdint>

namespace vxDummyClass {

// Every texture-coordinate source below ends with an Inherited of this type, so this base part
// (its own Version, then the shader element's part) is always the last thing a source's fields
// visit.
class eCTexCoordSrcBase : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCTexCoordSrcBase)
    template <class F> void fields(F &f)
    {
        // The calls in fields run in the order the visitor F meets the members, so moving one
        // changes the layout that F reads, writes or shows. Version is offered read-only.
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCShaderEllementBase Inherited;
};

class eCTexCoordSrcBumpOffset : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCTexCoordSrcBumpOffset)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        // Two inputs come before the base part: Height is taken from a color source, and TexCoord
        // from another coordinate source.
        f.member("Height", Height);
        f.member("TexCoord", TexCoord);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCColorSrcProxy Height;
    eCTexCoordSrcProxy TexCoord;
    eCTexCoordSrcBase Inherited;
};

class eCTexCoordSrcColor : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCTexCoordSrcColor)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        // One color source for each coordinate, U first, then V.
        f.member("ColorU", ColorU);
        f.member("ColorV", ColorV);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCColorSrcProxy ColorU;
    eCColorSrcProxy ColorV;
    eCTexCoordSrcBase Inherited;
};

// The rotator, the scale and the scroller share this layout; only the names differ.
#define VX_TEX_COORD_SOURCE_WITH_INPUT(Name)                                                       \
    class Name : public WrittenClassBase                                                           \
    {                                                                                              \
        VX_BLOCK_CLASS(Name)                                                                       \
        template <class F> void fields(F &f)                                                       \
        {                                                                                          \
            f.u16("GEU16", "Version", Version, ReadOnly);                                          \
            f.member("TexCoord", TexCoord);                                                        \
            f.member("Inherited", Inherited);                                                      \
        }                                                                                          \
                                                                                                   \
        std::uint16_t Version = 0;                                                                 \
        eCTexCoordSrcProxy TexCoord;                                                               \
        eCTexCoordSrcBase Inherited;                                                               \
    };

// Each of these three expands to the same class body: Version, one TexCoord input, then the base
// part.
VX_TEX_COORD_SOURCE_WITH_INPUT(eCTexCoordSrcRotator)
VX_TEX_COORD_SOURCE_WITH_INPUT(eCTexCoordSrcScale)
VX_TEX_COORD_SOURCE_WITH_INPUT(eCTexCoordSrcScroller)

#undef VX_TEX_COORD_SOURCE_WITH_INPUT

// No version of its own: it begins with its input.
class eCTexCoordSrcOscillator : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCTexCoordSrcOscillator)
    template <class F> void fields(F &f)
    {
        // TexCoord comes first here, so putting a Version call before it would give this class a
        // different layout from the one F handles now.
        f.member("TexCoord", TexCoord);
        f.member("Inherited", Inherited);
    }

    eCTexCoordSrcProxy TexCoord;
    eCTexCoordSrcBase Inherited;
};

// No version and no field of its own.
class eCTexCoordSrcReflect : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCTexCoordSrcReflect)
    template <class F> void fields(F &f) { f.member("Inherited", Inherited); }

    // Only the base part, so its fields visit exactly what every other source ends with.
    eCTexCoordSrcBase Inherited;
};

} // namespace vxDummyClass
