// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AssetIndex.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class MaterialDocument;

namespace vxDummyClass {
class xmatFile;
}

namespace checks {

enum class Severity { Error, Warning, Info };

// "error", "warning", "info" (as lint prints them).
const char *severityName(Severity severity);

// The one change that certainly mends an issue, where there is one.
struct IssueFix
{
    enum class Kind {
        None,
        Disconnect, // clear a proxy's token that names no element
        FreshToken, // give an element a token of its own
        Retarget,   // point a texture path at the same-named file found in the data folders
    };
    Kind kind = Kind::None;
    std::uint8_t *guid = nullptr; // Disconnect, FreshToken: the token's 16 bytes
    std::string *path = nullptr;  // Retarget: the path's member
    std::string newPath;          // Retarget: the path to write
    QString label;                // the row's label, for the undo step's name

    bool exists() const { return kind != Kind::None; }
    // What the fix does, for a button or a menu ("Disconnect", "Use 'Textures/a.dds'").
    QString text() const;
};

struct Issue
{
    enum class Kind {
        TextureNotFound,
        UnsafeTexturePath,
        DanglingProxy,
        DuplicateToken,
        UnusedElement,
        UnconnectedInput,
        EnumerationOutOfRange,
        TrailingBytes,
        UnknownClass,
    };
    Kind kind = Kind::TextureNotFound;
    Severity severity = Severity::Error;
    std::string rowPath; // as get accepts it ("Data/ClassData/.../Token/Guid")
    QString message;
    const void *member = nullptr; // the member the row shows, to find the row in the tree
    int graphNode = -1;           // the shader graph's node the issue belongs to, or -1
    IssueFix fix;
};

// A texture path of the material and what it resolves to.
struct TextureReference
{
    std::string *member = nullptr;
    std::string rowPath;
    QString propertyName; // "ImageFilePath"
    QString path;
    assets::Resolution resolution;
    int graphNode = -1;
};

struct CheckResult
{
    std::vector<Issue> issues;
    std::vector<TextureReference> textures;

    int count(Severity severity) const;
};

// Every check of one material: its texture paths against `index` (none checked without
// one), its tokens and proxies, its enumeration values, its classes and `trailingBytes`
// (bytes after the material's end in its file). Looks only; changes nothing.
CheckResult checkMaterial(vxDummyClass::xmatFile &file, std::uint64_t trailingBytes,
                          const assets::AssetIndex *index);

// The texture paths alone, without row paths (quicker, for refs).
std::vector<TextureReference> texturePaths(vxDummyClass::xmatFile &file,
                                           const assets::AssetIndex *index);

// Applies the issue's fix as one undoable command of `document`; false when it has none
// or it changes nothing.
bool applyFix(MaterialDocument &document, const IssueFix &fix);

} // namespace checks
