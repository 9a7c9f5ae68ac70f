// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewSwatches.h"

#include "NodeSwatches.h"

std::vector<NodeSwatchProvider::Swatch>
PreviewSwatches::swatches(const ShaderGraph &graph, const QString &materialPath, int side)
{
    TextureSource textures = m_textures;
    if (!textures) {
        // Made once per material, so that its decoded textures are kept between edits.
        if (!m_folderTextures || m_folderPath != materialPath) {
            m_folderPath = materialPath;
            m_folderTextures = folderTextureSource(materialFolders(materialPath), TextureSide);
        }
        textures = m_folderTextures;
    }
    std::vector<Swatch> result;
    for (NodeSwatch &swatch : computeNodeSwatches(graph, textures, side)) {
        result.push_back({std::move(swatch.image), std::move(swatch.note)});
    }
    return result;
}
