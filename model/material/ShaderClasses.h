// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The material resource, the element identity every shader element ends in, the two
// proxies through which shaders and elements refer to elements by token, and the
// shaders with their element lists.

#include "EnumValue.h"
#include "FieldList.h"
#include "ValueClasses.h"
#include "bCAccessorPropertyObject.h"

#include <cstdint>
#include <vector>

namespace vxDummyClass {

class eCMaterialResource2 : public WrittenClassBase
{
    // The field list is one read-only 16-bit Version and nothing else.
    VX_BLOCK_CLASS(eCMaterialResource2)
    template <class F> void fields(F &f) { f.u16("GEU16", "Version", Version, ReadOnly); }

    std::uint16_t Version = 0;
};

class eCShaderEllementBase : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCShaderEllementBase)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("Token", Token);
        f.member("EditorLayout", EditorLayout);
        // Unknown is visited only from version 2 on; for version 0 or 1 data it is skipped and
        // keeps its default false, so the Version visited just above decides the layout.
        if (Version >= 2) {
            f.boolean("GEBool", "Unknown", Unknown, Editable);
        }
    }

    std::uint16_t Version = 0;
    bCGuid Token;
    bCRect EditorLayout;
    bool Unknown = false;
};

// Refers to a color source element by its token; from version 666 on it also picks a
// component and a modifier of that color.
class eCColorSrcProxy : public WrittenClassBase
{
    // Unlike its neighbours, this class has its own constructor: it sets className and singleLine
    // itself and creates both EnumValue members with their enumeration type names, so they exist
    // even when the version skips them.
    VX_WRITTEN_CLASS(eCColorSrcProxy)
    eCColorSrcProxy()
        : ColorComponent(new EnumValue("eEShaderColorSrcComponent")),
          ColorModifier(new EnumValue("eEShaderColorModifier"))
    {
        className = "eCColorSrcProxy";
        singleLine = false;
    }
    template <class F> void fields(F &f)
    {
        f.u32("GEU32", "Version", Version, ReadOnly);
        // Below 666 the two enumerations are not visited and keep Value 0; version 665 visits
        // Version then Token, while version 666 visits Version, ColorComponent, ColorModifier,
        // Token.
        if (Version >= 666) {
            f.enumValue("ColorComponent", ColorComponent);
            f.enumValue("ColorModifier", ColorModifier);
        }
        f.member("Token", Token);
    }

    // A 32-bit version, unlike the 16-bit versions of the other versioned classes here.
    std::uint32_t Version = 0;
    Owned<EnumValue> ColorComponent;
    Owned<EnumValue> ColorModifier;
    bCGuid Token;
};

// Refers to a texture-coordinate source element by its token.
class eCTexCoordSrcProxy : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCTexCoordSrcProxy)
    template <class F> void fields(F &f)
    {
        // VertexTexCoord is visited as editable and before the token; this proxy has no version
        // field.
        f.u32("GEU32", "VertexTexCoord", VertexTexCoord, Editable);
        f.member("Token", Token);
    }

    std::uint32_t VertexTexCoord = 0;
    bCGuid Token;
};

class eCShaderBase : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCShaderBase)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("Inherited", Inherited);
        // The count is visited before the list, which is passed it.
        f.u32("GEU32", "ShaderElementCount", ShaderElementCount, ReadOnly);
        // Elements are read one at a time, so a damaged count ends at the end of the data.
        f.list(ListText{"bCAccessorPropertyObject <ShaderElements>", false, "<ShaderElements>[",
                        "ShaderElements"},
               ShaderElements, ShaderElementCount);
    }

    std::uint16_t Version = 0;
    // Inherited is a full eCShaderEllementBase held by value and visited second, so its token and
    // layout follow the shader's version.
    eCShaderEllementBase Inherited;
    std::uint32_t ShaderElementCount = 0;
    // One owned accessor object per element; ShaderElementCount is kept apart from the vector
    // size.
    std::vector<Owned<bCAccessorPropertyObject>> ShaderElements;
};

class eCShaderDefault : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCShaderDefault)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.member("ColorSrcDiffuse", ColorSrcDiffuse);
        f.member("ColorSrcOpacity", ColorSrcOpacity);
        f.member("ColorSrcSelfIllumination", ColorSrcSelfIllumination);
        f.member("ColorSrcSpecular", ColorSrcSpecular);
        f.member("ColorSrcSpecularPower", ColorSrcSpecularPower);
        f.member("ColorSrcNormal", ColorSrcNormal);
        // Distortion joins from version 2 and light emission from version 3, both ahead of
        // Inherited: version 1 visits six proxies then Inherited, version 3 visits all eight, and
        // a skipped proxy keeps its default-constructed state.
        if (Version >= 2) {
            f.member("ColorSrcDistortion", ColorSrcDistortion);
        }
        if (Version >= 3) {
            f.member("ColorSrcLightEmission", ColorSrcLightEmission);
        }
        // The base shader with its element list comes last, after every proxy.
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCColorSrcProxy ColorSrcDiffuse;
    eCColorSrcProxy ColorSrcOpacity;
    eCColorSrcProxy ColorSrcSelfIllumination;
    eCColorSrcProxy ColorSrcSpecular;
    eCColorSrcProxy ColorSrcSpecularPower;
    eCColorSrcProxy ColorSrcNormal;
    eCColorSrcProxy ColorSrcDistortion;
    eCColorSrcProxy ColorSrcLightEmission;
    eCShaderBase Inherited;
};

// A leaf shader has no version: its data is one default shader.
class eCShaderLeafs : public WrittenClassBase
{
    // The member has its type's name, which hides the type inside the class, so the declaration
    // below names the type through ::vxDummyClass.
    VX_BLOCK_CLASS(eCShaderLeafs)
    template <class F> void fields(F &f) { f.member("eCShaderDefault", eCShaderDefault); }

    ::vxDummyClass::eCShaderDefault eCShaderDefault;
};

// The light streaks and the particle shader: one layout, two class names.
#define VX_SHADER_WITH_DIFFUSE(Name)                                                               \
    class Name : public WrittenClassBase                                                           \
    {                                                                                              \
        VX_BLOCK_CLASS(Name)                                                                       \
        template <class F> void fields(F &f)                                                       \
        {                                                                                          \
            f.u16("GEU16", "Version", Version, ReadOnly);                                          \
            f.member("ColorSrcDiffuse", ColorSrcDiffuse);                                          \
            f.member("Inherited", Inherited);                                                      \
        }                                                                                          \
                                                                                                   \
        std::uint16_t Version = 0;                                                                 \
        eCColorSrcProxy ColorSrcDiffuse;                                                           \
        eCShaderBase Inherited;                                                                    \
    };

// Each use expands to a complete class with the same three fields; the macro is undefined after
// the two uses.
VX_SHADER_WITH_DIFFUSE(eCShaderLightStreaks)
VX_SHADER_WITH_DIFFUSE(eCShaderParticle)

#undef VX_SHADER_WITH_DIFFUSE

class eCShaderSkyDome : public WrittenClassBase
{
    VX_BLOCK_CLASS(eCShaderSkyDome)
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        // Two color proxies, clouds before absorption, then the base shader; like the diffuse
        // shaders, this layout has no version-dependent field.
        f.member("ColorSrcClouds", ColorSrcClouds);
        f.member("ColorSrcAbsorbation", ColorSrcAbsorbation);
        f.member("Inherited", Inherited);
    }

    std::uint16_t Version = 0;
    eCColorSrcProxy ColorSrcClouds;
    eCColorSrcProxy ColorSrcAbsorbation;
    eCShaderBase Inherited;
};

} // namespace vxDummyClass
