// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NodeSwatchProvider.h"
#include "TextureSource.h"

// The graph's node swatches as the preview computes them (computeNodeSwatches), with the
// textures the preview dock uses: the window hands the same source to both.
class PreviewSwatches : public NodeSwatchProvider
{
public:
    // The longest side a texture is decoded at for a swatch a few dozen pixels across.
    static constexpr int TextureSide = 64;

    // Null: the material's folder and those above it, as the dock looks without one.
    void setTextureSource(TextureSource textures) { m_textures = std::move(textures); }
    std::vector<Swatch> swatches(const ShaderGraph &graph, const QString &materialPath,
                                 int side) override;

private:
    TextureSource m_textures;
    QString m_folderPath; // the material the folder source below looks around
    TextureSource m_folderTextures;
};
