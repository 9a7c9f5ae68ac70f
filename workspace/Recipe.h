// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RowEdits.h"
#include "RowQuery.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MaterialDocument;
class QString;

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
    // `templateFolder` is where add-property steps take their properties from (empty: the
    // installed templates).
    static std::optional<CheckedRecipe> check(const Recipe &recipe, std::string &reason,
                                              const QString &templateFolder);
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
    // Several threads may apply one recipe at once; the templates are shared under a lock.
    bool apply(MaterialDocument &document, std::vector<StepChanges> &changes,
               std::string &error) const;

private:
    struct Templates;
    bool applyStructural(MaterialDocument &document, std::size_t index, StepChanges &done,
                         std::string &error) const;

    Recipe m_recipe;
    std::vector<RowQuery> m_queries;
    std::vector<std::optional<RowEdit>> m_edits; // none for a structural step
    std::shared_ptr<Templates> m_templates;
};

} // namespace workspace
