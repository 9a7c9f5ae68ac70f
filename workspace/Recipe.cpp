// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recipe.h"

#include "MaterialDocument.h"
#include "MaterialRows.h"

#include "xmatFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUndoStack>

namespace workspace {

namespace {

const QString FormatName = QStringLiteral("glazewright-recipe");

bool knownKeys(const QJsonObject &object, std::initializer_list<const char *> keys,
               const std::string &where, std::string &reason)
{
    QSet<QString> allowed;
    for (const char *key : keys) {
        allowed.insert(QString::fromLatin1(key));
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.contains(it.key())) {
            reason = where + ": unknown key \"" + it.key().toStdString() + "\"";
            return false;
        }
    }
    return true;
}

// A text member; absent gives empty text, anything but a string is refused.
bool textOf(const QJsonObject &object, const char *key, std::string &out, const std::string &where,
            std::string &reason)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        out.clear();
        return true;
    }
    if (!value.isString()) {
        reason = where + ": \"" + key + "\" is not a text";
        return false;
    }
    out = value.toString().toStdString();
    return true;
}

} // namespace

std::optional<Recipe> Recipe::fromJson(const std::string &json, std::string &reason)
{
    if (json.size() > static_cast<std::size_t>(MostBytes)) {
        reason = "larger than a recipe can be (" + std::to_string(MostBytes) + " bytes)";
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        reason = "not JSON: " + parseError.errorString().toStdString() + " at byte " +
                 std::to_string(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        reason = "a recipe is a JSON object";
        return std::nullopt;
    }
    const QJsonObject top = document.object();
    if (top.value(QLatin1String("format")).toString() != FormatName) {
        reason = "not a recipe: \"format\" is not \"" + FormatName.toStdString() + "\"";
        return std::nullopt;
    }
    const QJsonValue version = top.value(QLatin1String("formatVersion"));
    if (!version.isDouble() || version.toDouble() != FormatVersion) {
        reason = "recipe format version " +
                 (version.isDouble() ? QString::number(version.toDouble()).toStdString()
                                     : std::string("(none)")) +
                 " is not the version this program reads (" + std::to_string(FormatVersion) + ")";
        return std::nullopt;
    }
    Recipe recipe;
    if (!knownKeys(top, {"format", "formatVersion", "name", "comment", "steps"}, "recipe",
                   reason) ||
        !textOf(top, "name", recipe.name, "recipe", reason) ||
        !textOf(top, "comment", recipe.comment, "recipe", reason)) {
        return std::nullopt;
    }
    const QJsonValue steps = top.value(QLatin1String("steps"));
    if (!steps.isArray()) {
        reason = "recipe: \"steps\" is not a list";
        return std::nullopt;
    }
    int number = 0;
    for (const QJsonValue &value : steps.toArray()) {
        ++number;
        const std::string where = "step " + std::to_string(number);
        if (!value.isObject()) {
            reason = where + ": not an object";
            return std::nullopt;
        }
        const QJsonObject object = value.toObject();
        RecipeStep step;
        std::string action;
        if (!textOf(object, "action", action, where, reason)) {
            return std::nullopt;
        }
        if (action == "add-property" || action == "remove-property") {
            reason = where + ": \"" + action + "\" steps are not supported yet";
            return std::nullopt;
        }
        if (action == "set") {
            step.edit.action = EditText::Action::Set;
            if (!knownKeys(object, {"name", "comment", "query", "action", "value"}, where,
                           reason) ||
                !object.value(QLatin1String("value")).isString()) {
                reason = reason.empty() ? where + ": a set step needs a \"value\" text" : reason;
                return std::nullopt;
            }
            textOf(object, "value", step.edit.value, where, reason);
        } else if (action == "replace") {
            step.edit.action = EditText::Action::Replace;
            if (!knownKeys(object, {"name", "comment", "query", "action", "from", "to", "regex"},
                           where, reason) ||
                !textOf(object, "from", step.edit.from, where, reason) ||
                !textOf(object, "to", step.edit.to, where, reason)) {
                return std::nullopt;
            }
            const QJsonValue regex = object.value(QLatin1String("regex"));
            if (!regex.isUndefined() && !regex.isBool()) {
                reason = where + ": \"regex\" is not true or false";
                return std::nullopt;
            }
            step.edit.regex = regex.toBool(false);
        } else {
            reason = where + ": unknown action \"" + action + "\"";
            return std::nullopt;
        }
        if (!textOf(object, "name", step.name, where, reason) ||
            !textOf(object, "comment", step.comment, where, reason)) {
            return std::nullopt;
        }
        const QJsonValue query = object.value(QLatin1String("query"));
        if (!query.isObject()) {
            reason = where + ": \"query\" is not an object";
            return std::nullopt;
        }
        const QJsonObject queryObject = query.toObject();
        std::string feedsAny;
        if (!knownKeys(queryObject, {"path", "class", "value", "feeds", "feeds-any"},
                       where + " query", reason) ||
            !textOf(queryObject, "path", step.query.path, where, reason) ||
            !textOf(queryObject, "class", step.query.className, where, reason) ||
            !textOf(queryObject, "value", step.query.value, where, reason) ||
            !textOf(queryObject, "feeds", step.query.feeds, where, reason) ||
            !textOf(queryObject, "feeds-any", feedsAny, where, reason)) {
            return std::nullopt;
        }
        if (!feedsAny.empty()) {
            if (!step.query.feeds.empty()) {
                reason = where + ": a query has \"feeds\" or \"feeds-any\", not both";
                return std::nullopt;
            }
            step.query.feeds = feedsAny;
            step.query.feedsAny = true;
        }
        recipe.steps.push_back(std::move(step));
    }
    // The queries and edits are checked here too, so a recipe that parses is one that runs.
    if (!CheckedRecipe::check(recipe, reason)) {
        return std::nullopt;
    }
    return recipe;
}

std::string Recipe::toJson() const
{
    QJsonArray stepArray;
    for (const RecipeStep &step : steps) {
        QJsonObject object;
        if (!step.name.empty()) {
            object.insert(QStringLiteral("name"), QString::fromStdString(step.name));
        }
        if (!step.comment.empty()) {
            object.insert(QStringLiteral("comment"), QString::fromStdString(step.comment));
        }
        QJsonObject query;
        query.insert(QStringLiteral("path"), QString::fromStdString(step.query.path));
        if (!step.query.className.empty()) {
            query.insert(QStringLiteral("class"), QString::fromStdString(step.query.className));
        }
        if (!step.query.value.empty()) {
            query.insert(QStringLiteral("value"), QString::fromStdString(step.query.value));
        }
        if (!step.query.feeds.empty()) {
            query.insert(step.query.feedsAny ? QStringLiteral("feeds-any")
                                             : QStringLiteral("feeds"),
                         QString::fromStdString(step.query.feeds));
        }
        object.insert(QStringLiteral("query"), query);
        if (step.edit.action == EditText::Action::Set) {
            object.insert(QStringLiteral("action"), QStringLiteral("set"));
            object.insert(QStringLiteral("value"), QString::fromStdString(step.edit.value));
        } else {
            object.insert(QStringLiteral("action"), QStringLiteral("replace"));
            object.insert(QStringLiteral("from"), QString::fromStdString(step.edit.from));
            object.insert(QStringLiteral("to"), QString::fromStdString(step.edit.to));
            if (step.edit.regex) {
                object.insert(QStringLiteral("regex"), true);
            }
        }
        stepArray.append(object);
    }
    QJsonObject top;
    top.insert(QStringLiteral("format"), FormatName);
    top.insert(QStringLiteral("formatVersion"), FormatVersion);
    if (!name.empty()) {
        top.insert(QStringLiteral("name"), QString::fromStdString(name));
    }
    if (!comment.empty()) {
        top.insert(QStringLiteral("comment"), QString::fromStdString(comment));
    }
    top.insert(QStringLiteral("steps"), stepArray);
    return QJsonDocument(top).toJson(QJsonDocument::Indented).toStdString();
}

std::optional<CheckedRecipe> CheckedRecipe::check(const Recipe &recipe, std::string &reason)
{
    CheckedRecipe checked;
    checked.m_recipe = recipe;
    int number = 0;
    for (const RecipeStep &step : recipe.steps) {
        ++number;
        std::string why;
        std::optional<RowQuery> query = RowQuery::parse(step.query, why);
        std::optional<RowEdit> edit = query ? RowEdit::parse(step.edit, why) : std::nullopt;
        if (!edit) {
            reason = "step " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        checked.m_queries.push_back(std::move(*query));
        checked.m_edits.push_back(std::move(*edit));
    }
    return checked;
}

bool CheckedRecipe::apply(MaterialDocument &document, std::vector<StepChanges> &changes,
                          std::string &error) const
{
    const exchange::MaterialRows rows(document.file());
    for (std::size_t index = 0; index < m_queries.size(); ++index) {
        const RecipeStep &step = m_recipe.steps[index];
        const QString stepName = QString::fromStdString(
            step.name.empty() ? "Recipe step " + std::to_string(index + 1) : step.name);
        StepChanges done;
        done.step = static_cast<int>(index);
        std::string reason;
        if (!applyEdit(document, rows, m_queries[index], m_edits[index], stepName, done.changes,
                       reason)) {
            error = "step " + std::to_string(index + 1) + ": " + reason;
            return false;
        }
        if (!done.changes.empty()) {
            changes.push_back(std::move(done));
        }
    }
    return true;
}

} // namespace workspace
