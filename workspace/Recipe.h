// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowEdits.h"
#include "RowQuery.h"

#include <optional>
#include <string>
#include <vector>

class MaterialDocument;

namespace workspace {

// One step of a recipe: a query and what to do with its rows.
struct RecipeStep
{
    std::string name;
    std::string comment;
    QueryText query;
    EditText edit;

    bool operator==(const RecipeStep &) const = default;
};

// Replacements saved to be applied again (after a game update, on another mod) or shared:
// a small JSON file, described in docs/queries.md.
struct Recipe
{
    static constexpr int FormatVersion = 1;
    // Recipes are a few steps; a larger file is no recipe.
    static constexpr qint64 MostBytes = 1 << 20;

    std::string name;
    std::string comment;
    std::vector<RecipeStep> steps;

    // The whole recipe is refused (another version, an unknown step or key, a query or
    // edit that is not valid), with the reason naming the step.
    static std::optional<Recipe> fromJson(const std::string &json, std::string &reason);
    std::string toJson() const;

    bool operator==(const Recipe &) const = default;
};

// A recipe whose queries and edits have been checked, ready for many files.
class CheckedRecipe
{
public:
    static std::optional<CheckedRecipe> check(const Recipe &recipe, std::string &reason);
    const Recipe &recipe() const { return m_recipe; }

    // Applies every step, in order, to the document, each step one undo step. False with the
    // reason when a step cannot be applied; the steps before it stay applied (the caller
    // undoes or does not save).
    struct StepChanges
    {
        int step = 0;
        std::vector<RowChange> changes;
    };
    bool apply(MaterialDocument &document, std::vector<StepChanges> &changes,
               std::string &error) const;

private:
    Recipe m_recipe;
    std::vector<RowQuery> m_queries;
    std::vector<RowEdit> m_edits;
};

} // namespace workspace
