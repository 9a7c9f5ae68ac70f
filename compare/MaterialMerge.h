// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Three materials merged: both sides' changes against a common base, matched as
// MaterialComparison matches, applied to the base where they do not collide.

#include "FilePath.h"
#include "MaterialDocument.h"

#include <memory>
#include <string>
#include <vector>

namespace compare {

// Two changes to the same place that cannot both hold.
struct Collision
{
    std::string path; // in the base
    std::string ours;
    std::string theirs;
};

enum class Winner { None, Ours, Theirs };

struct MergeResult
{
    // The base with the changes applied, one undo step; null when the files cannot be read
    // or merged (see `error`), or when there are collisions and no winner.
    std::unique_ptr<MaterialDocument> document;
    std::vector<Collision> collisions; // listed also when a winner settled them
    std::string error;                 // why nothing was merged
    int applied = 0;                   // the changes carried into the base
};

MergeResult mergeMaterials(const FilePath &base, const FilePath &ours, const FilePath &theirs,
                           Winner winner);

} // namespace compare
