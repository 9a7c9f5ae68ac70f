// SPDX-License-Identifier: GPL-3.0-or-later
// Variants of the typical example's description, for comparing and merging: an element
// deleted, added, duplicated or moved, an input relinked, a value changed. Each is the
// description text edited and composed by our generator.
#pragma once

#include "XmatComposer.h"

#include <QFile>
#include <QString>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace variants {

inline std::string typicalText()
{
    QFile file(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical.xmatgen"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("typical.xmatgen cannot be read");
    }
    return file.readAll().toStdString();
}

// The end of the block whose "{" is at or after `from`: just past its "}".
inline std::size_t blockEnd(const std::string &text, std::size_t from)
{
    std::size_t i = text.find('{', from) + 1;
    int depth = 1;
    while (depth > 0 && i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '"') {
            i = text.find('"', i + 1);
        } else if (c == '#') {
            i = text.find('\n', i) - 1;
        }
        ++i;
    }
    return i;
}

// The element blocks ("object CLASS { ... }"), each from the start of its line.
inline std::vector<std::pair<std::size_t, std::size_t>> elementBlocks(const std::string &text)
{
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    std::size_t at = 0;
    while ((at = text.find("\n", at)) != std::string::npos) {
        const std::size_t line = at + 1;
        const std::size_t word = text.find_first_not_of(' ', line);
        at = line;
        if (word != std::string::npos && text.compare(word, 7, "object ") == 0) {
            const std::size_t end = blockEnd(text, word);
            blocks.emplace_back(at - 1, end);
            at = end;
        }
    }
    return blocks;
}

inline std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        throw std::runtime_error("not in the description: " + from);
    }
    return text.replace(at, from.size(), to);
}

inline std::string withoutElement(const std::string &text, int index)
{
    const auto block = elementBlocks(text).at(static_cast<std::size_t>(index));
    return text.substr(0, block.first) + text.substr(block.second);
}

// Element `index` once more, with its own token `token` (the last token of its block) and,
// unless empty, the texture `texture`; after the original or at the end of the list.
inline std::string withCopy(const std::string &text, int index, const std::string &token,
                            const std::string &texture, bool atEnd)
{
    const auto blocks = elementBlocks(text);
    const auto block = blocks.at(static_cast<std::size_t>(index));
    std::string copy = text.substr(block.first, block.second - block.first);
    if (!token.empty()) {
        const std::size_t own = copy.rfind("guid Token \"");
        copy.replace(own + 12, 38, token);
    }
    if (!texture.empty()) {
        const std::size_t path = copy.find("str \"") + 5;
        copy.replace(path, copy.find('"', path) - path, texture);
    }
    const std::size_t where = atEnd ? blocks.back().second : block.second;
    return text.substr(0, where) + copy + text.substr(where);
}

// The first two elements swapped.
inline std::string withFirstTwoSwapped(const std::string &text)
{
    const auto blocks = elementBlocks(text);
    const std::string first = text.substr(blocks[0].first, blocks[0].second - blocks[0].first);
    const std::string second = text.substr(blocks[1].first, blocks[1].second - blocks[1].first);
    return text.substr(0, blocks[0].first) + second + first + text.substr(blocks[1].second);
}

// The shader's input `input` ("ColorSrcSpecular") names `token`.
inline std::string relinked(const std::string &text, const std::string &input,
                            const std::string &token)
{
    const std::size_t group = text.find("group " + input + " {");
    const std::size_t guid = text.find("guid Token \"", group);
    return text.substr(0, guid + 12) + token + text.substr(guid + 12 + 38);
}

inline std::string withSpecularIntensity(const std::string &text, const std::string &value)
{
    return replaced(text, "{ f32 0.35 }", "{ f32 " + value + " }");
}

// BlendMode AlphaBlend (2) instead of Masked (1).
inline std::string withAlphaBlend(const std::string &text)
{
    return replaced(text, "u32 Value 1                          # Masked", "u32 Value 2");
}

inline std::string withDiffuseTexture(const std::string &text, const std::string &texture)
{
    return replaced(text, "Textures/Stone_Quarry_Diffuse.dds", texture);
}

inline std::string withSpecularTexture(const std::string &text, const std::string &texture)
{
    return replaced(text, "Textures/Stone_Quarry_Specular.dds", texture);
}

inline const char *const SpecularToken = "{5A7E0003-0000-4000-8000-00000005BEC0}";
inline const char *const DiffuseToken = "{5A7E0001-0000-4000-8000-0000000DD1FF}";
inline const char *const NewToken = "{5A7E0099-0000-4000-8000-000000000099}";
inline const char *const OtherNewToken = "{5A7E0098-0000-4000-8000-000000000098}";

inline std::string composed(const std::string &text)
{
    return xmatgen::composeFile(text);
}

} // namespace variants
