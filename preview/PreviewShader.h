// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A material's shader network turned into real-time shader code: a vertex and a fragment
// snippet in the form Qt Quick 3D's CustomMaterial takes (unshaded, so the lighting is
// ours and the colours come out as the network computes them), the textures the code
// samples and the settings that become render state. No widgets and no graphics context:
// the code is text, and a caller may compile it (qsb) or hand it to a renderer.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class ShaderGraph;

namespace vxDummyClass {
class bCAccessorPropertyObject;
class xmatFile;
} // namespace vxDummyClass

struct PreviewTexture
{
    QString path;              // as the material names it ("Textures/Stone_Diffuse.dds")
    QString uniform;           // the sampler in the code ("gwTexture0")
    std::uint32_t repeatU = 0; // eEColorSrcSampleTexRepeat: 0 wrap, 1 clamp, 2 mirror
    std::uint32_t repeatV = 0;
    bool mipMaps = true;
};

// A value of the material (a constant's colour, a scroller's speed, ...) handed to the code
// as a uniform rather than written into it: an edit of a value then changes only the
// uniform, and the code, unchanged, needs no new compile.
struct PreviewUniform
{
    QString name; // "gwValue0"
    std::array<float, 4> value = {0, 0, 0, 0};

    bool operator==(const PreviewUniform &) const = default;
};

struct PreviewShader
{
    // The material's blend modes, numbered as the file numbers them.
    enum BlendMode {
        Normal,
        Masked,
        AlphaBlend,
        Modulate,
        AlphaModulate,
        Translucent,
        Darken,
        Brighten,
        Invisible,
    };

    QString vertexCode;
    QString fragmentCode;
    std::vector<PreviewTexture> textures;
    std::vector<PreviewUniform> uniforms; // vec4 each, in the order the code declares them
    // What the preview cannot show as the game would ("not previewed: ...") and what in the
    // network is broken (a cycle, a proxy that names no element).
    QStringList notes;
    std::uint32_t blendMode = Normal;
    int maskReference = 128; // 0..255: masked mode keeps what is at least this opaque
    bool twoSided = false;
    bool lit = true;
    bool animated = false; // the code reads gwTime

    // Source blend and destination blend as Qt Quick 3D's CustomMaterial names them
    // ("SrcAlpha", "OneMinusSrcAlpha"); both empty for an opaque material.
    QString sourceBlend() const;
    QString destinationBlend() const;
    // Whether `other` differs from this one at most in its uniforms' values (and notes): the
    // same code, textures and render state, so that it can be shown without a new compile.
    bool sameCode(const PreviewShader &other) const;
};

// The shader of `file`'s data object. A file without a shader gives a plain grey material
// and a note; nothing in the file changes.
PreviewShader generatePreviewShader(vxDummyClass::xmatFile &file);
// The same for a graph already extracted, with the data object that holds the shader's
// own properties (blend mode, mask reference, ...); `shaderObject` may be null.
PreviewShader generatePreviewShader(const ShaderGraph &graph,
                                    vxDummyClass::bCAccessorPropertyObject *shaderObject);

// The snippets as complete GLSL 440 shaders (inputs, outputs and uniforms declared, as the
// renderer declares them), for Qt's shader baker.
QString standaloneVertexShader(const PreviewShader &shader);
QString standaloneFragmentShader(const PreviewShader &shader);
