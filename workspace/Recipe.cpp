// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recipe.h"

#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "MaterialShape.h"
#include "ModelList.h"
#include "TemplateLibrary.h"
#include "ValueText.h"

#include "bCAccessorProperty.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUndoStack>

namespace workspace {

using vxDummyClass::bCAccessorProperty;
using vxDummyClass::bCAccessorPropertyObject;

namespace {

// A property's value as get prints it: the rows of its Data, the Value row when it has one.
std::string valueOfProperty(bCAccessorProperty &property)
{
    const exchange::MaterialRows rows(property);
    std::string reason;
    const int data = rows.find("Data", reason);
    return data < 0 ? std::string() : rows.valueText(data);
}

const QString FormatName = QStringLiteral("glazewright-recipe");

// Fails on the first member of `object` whose name is not among `keys`, naming it after `where`;
// an object with no members passes. Names are matched exactly, so "Name" is unknown where "name"
// is allowed.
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
    // An absent member and an empty text read the same. A JSON null is present but not a string,
    // so it is refused like a number would be.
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
    // The size is checked before parsing, so a text over MostBytes (1 << 20, that is 1048576
    // bytes) is refused without being read as JSON.
    if (json.size() > static_cast<std::size_t>(MostBytes)) {
        reason = "larger than a recipe can be (" + std::to_string(MostBytes) + " bytes)";
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    // The reason carries Qt's parse message and the byte offset where parsing stopped.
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
    // A missing or non-string "format" reads as empty text here, so it is refused the same way as
    // a wrong name.
    if (top.value(QLatin1String("format")).toString() != FormatName) {
        reason = "not a recipe: \"format\" is not \"" + FormatName.toStdString() + "\"";
        return std::nullopt;
    }
    const QJsonValue version = top.value(QLatin1String("formatVersion"));
    // JSON numbers arrive as doubles, so 1 and 1.0 both pass while 2 or the text "1" are refused.
    // The reason shows the number found, or (none) when the member is absent or not a number.
    if (!version.isDouble() || version.toDouble() != FormatVersion) {
        reason = "recipe format version " +
                 (version.isDouble() ? QString::number(version.toDouble()).toStdString()
                                     : std::string("(none)")) +
                 " is not the version this program reads (" + std::to_string(FormatVersion) + ")";
        return std::nullopt;
    }
    Recipe recipe;
    // Unknown top-level keys are refused before any value is read, so a misspelt key fails even
    // when everything else is well formed.
    if (!knownKeys(top, {"format", "formatVersion", "name", "comment", "steps"}, "recipe",
                   reason) ||
        !textOf(top, "name", recipe.name, "recipe", reason) ||
        !textOf(top, "comment", recipe.comment, "recipe", reason)) {
        return std::nullopt;
    }
    const QJsonValue steps = top.value(QLatin1String("steps"));
    // A missing "steps" is refused as well; an empty list is accepted and gives a recipe with no
    // steps.
    if (!steps.isArray()) {
        reason = "recipe: \"steps\" is not a list";
        return std::nullopt;
    }
    // Steps are numbered from 1 in reasons, in list order.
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
        // A step without "action" reads as empty text and ends in the unknown-action branch below
        // with empty quotes.
        if (!textOf(object, "action", action, where, reason)) {
            return std::nullopt;
        }
        if (action == "add-property" || action == "remove-property") {
            step.edit.action = action == "add-property" ? EditText::Action::AddProperty
                                                        : EditText::Action::RemoveProperty;
            // Each action allows only its own keys besides name, comment and query, so a "value"
            // on a property step or a "from" on a set step is refused.
            if (!knownKeys(object, {"name", "comment", "query", "action", "property"}, where,
                           reason) ||
                !textOf(object, "property", step.edit.value, where, reason)) {
                return std::nullopt;
            }
            // The property's name is kept in edit.value, the member a set step uses for its text.
            if (step.edit.value.empty()) {
                reason = where + ": \"" + action + "\" needs a \"property\" name";
                return std::nullopt;
            }
        } else if (action == "set") {
            step.edit.action = EditText::Action::Set;
            if (!knownKeys(object, {"name", "comment", "query", "action", "value"}, where,
                           reason) ||
                !object.value(QLatin1String("value")).isString()) {
                // Keeps the unknown-key reason when knownKeys failed; otherwise a missing or
                // non-string value gets this reason. Unlike name or comment, an absent value is
                // not taken as empty text.
                reason = reason.empty() ? where + ": a set step needs a \"value\" text" : reason;
                return std::nullopt;
            }
            // Cannot fail, as the member was just shown to be a string.
            textOf(object, "value", step.edit.value, where, reason);
        } else if (action == "replace") {
            step.edit.action = EditText::Action::Replace;
            // Absent from or to read as empty text; an empty from is refused later, by
            // RowEdit::parse through the check at the end.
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
            // An absent regex means a plain-text replacement.
            step.edit.regex = regex.toBool(false);
        } else {
            reason = where + ": unknown action \"" + action + "\"";
            return std::nullopt;
        }
        // Name and comment are read after the action branch, so a bad action is reported before a
        // bad name.
        if (!textOf(object, "name", step.name, where, reason) ||
            !textOf(object, "comment", step.comment, where, reason)) {
            return std::nullopt;
        }
        const QJsonValue query = object.value(QLatin1String("query"));
        // Every step needs a query object; its members may each be absent and then read as empty
        // text.
        if (!query.isObject()) {
            reason = where + ": \"query\" is not an object";
            return std::nullopt;
        }
        const QJsonObject queryObject = query.toObject();
        std::string feedsAny;
        // Unknown query keys are reported as "step N query: ..." to tell them apart from the
        // step's own keys.
        if (!knownKeys(queryObject, {"path", "class", "value", "feeds", "feeds-any"},
                       where + " query", reason) ||
            !textOf(queryObject, "path", step.query.path, where, reason) ||
            !textOf(queryObject, "class", step.query.className, where, reason) ||
            !textOf(queryObject, "value", step.query.value, where, reason) ||
            !textOf(queryObject, "feeds", step.query.feeds, where, reason) ||
            !textOf(queryObject, "feeds-any", feedsAny, where, reason)) {
            return std::nullopt;
        }
        // feeds-any is stored as the feeds text with feedsAny set, so {"feeds-any": "X"} gives
        // feeds "X" and feedsAny true; toJson writes it back under the same key.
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

// Optional texts are written only when non-empty, and fromJson reads absent texts as empty, so a
// recipe written and read back compares equal.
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
        // path is always written, even when empty, so each step keeps a query object with at least
        // one member.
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
        // Both property actions go here; the action text tells them apart and the name goes under
        // "property", as fromJson expects.
        if (step.edit.structural()) {
            object.insert(QStringLiteral("action"),
                          step.edit.action == EditText::Action::AddProperty
                              ? QStringLiteral("add-property")
                              : QStringLiteral("remove-property"));
            object.insert(QStringLiteral("property"), QString::fromStdString(step.edit.value));
        } else if (step.edit.action == EditText::Action::Set) {
            object.insert(QStringLiteral("action"), QStringLiteral("set"));
            object.insert(QStringLiteral("value"), QString::fromStdString(step.edit.value));
        } else {
            // Every step that is neither structural nor Set is written as a replace step.
            object.insert(QStringLiteral("action"), QStringLiteral("replace"));
            object.insert(QStringLiteral("from"), QString::fromStdString(step.edit.from));
            object.insert(QStringLiteral("to"), QString::fromStdString(step.edit.to));
            // regex is written only when true, matching fromJson's default of false.
            if (step.edit.regex) {
                object.insert(QStringLiteral("regex"), true);
            }
        }
        stepArray.append(object);
    }
    QJsonObject top;
    top.insert(QStringLiteral("format"), FormatName);
    // Written as the number 1, which fromJson's comparison as a double accepts.
    top.insert(QStringLiteral("formatVersion"), FormatVersion);
    if (!name.empty()) {
        top.insert(QStringLiteral("name"), QString::fromStdString(name));
    }
    if (!comment.empty()) {
        top.insert(QStringLiteral("comment"), QString::fromStdString(comment));
    }
    top.insert(QStringLiteral("steps"), stepArray);
    // The indented JSON text, as UTF-8 bytes in a std::string.
    return QJsonDocument(top).toJson(QJsonDocument::Indented).toStdString();
}

// The template library and the lock around it, held through a shared_ptr so every copy of one
// CheckedRecipe uses the same library and mutex across threads.
struct CheckedRecipe::Templates
{
    // An empty folder means the library's default folder.
    explicit Templates(const QString &folder)
        : library(folder.isEmpty() ? TemplateLibrary::defaultFolder() : folder)
    {
    }
    std::mutex mutex;
    TemplateLibrary library;
};

std::optional<CheckedRecipe> CheckedRecipe::check(const Recipe &recipe, std::string &reason)
{
    // Same as the three-argument check with an empty folder, so add-property steps use the
    // installed templates.
    return check(recipe, reason, QString());
}

std::optional<CheckedRecipe> CheckedRecipe::check(const Recipe &recipe, std::string &reason,
                                                  const QString &templateFolder)
{
    // m_queries and m_edits grow together with recipe.steps, so index i in each of them refers to
    // the same step.
    CheckedRecipe checked;
    checked.m_recipe = recipe;
    int number = 0;
    for (const RecipeStep &step : recipe.steps) {
        ++number;
        std::string why;
        std::optional<RowQuery> query = RowQuery::parse(step.query, why);
        std::optional<RowEdit> edit;
        // A property step has no RowEdit. It only needs a non-empty name that converts to Latin-1,
        // the form property names are compared in when the step is applied.
        if (query && step.edit.structural()) {
            std::string latin1;
            if (step.edit.value.empty()) {
                why = "a property step needs the property's name";
                query.reset();
            } else if (!exchange::utf8ToLatin1(step.edit.value, latin1, why)) {
                why = "property \"" + step.edit.value + "\": " + why;
                query.reset();
            }
        } else if (query) {
            // Any other step must give a RowEdit; a failure clears the query so the single test
            // below reports either kind of failure.
            edit = RowEdit::parse(step.edit, why);
            if (!edit) {
                query.reset();
            }
        }
        // The first failing step ends the check: a bad regular expression in the third step gives
        // "step 3: ..." and no CheckedRecipe.
        if (!query) {
            reason = "step " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        checked.m_queries.push_back(std::move(*query));
        // A structural step stores an empty edit, which apply uses to choose applyStructural.
        checked.m_edits.push_back(std::move(edit));
    }
    // Made once per check, after every step has passed.
    checked.m_templates = std::make_shared<Templates>(templateFolder);
    return checked;
}

namespace {

// The property object that holds `row` (the nearest above it with a ClassName, as the class
// filter reads it) and its group row. Objects are told apart by the address of their
// Version, the first value row each shows.
std::pair<bCAccessorPropertyObject *, int>
holderObject(const exchange::MaterialRows &rows,
             const std::map<const void *, bCAccessorPropertyObject *> &objects, int row)
{
    const auto &all = rows.rows();
    // The walk starts at the row's parent and climbs until a parent index is negative. The first
    // group that is a known object wins, so an inner object is found before one around it.
    for (int at = all[static_cast<std::size_t>(row)].parent; at >= 0;
         at = all[static_cast<std::size_t>(at)].parent) {
        int version = -1;
        bool hasClassName = false;
        for (const int child : all[static_cast<std::size_t>(at)].children) {
            const std::string &label = all[static_cast<std::size_t>(child)].label;
            if (label == "ClassName") {
                hasClassName = true;
            } else if (label == "Version" && version < 0) {
                version = child;
            }
        }
        // A group without both a ClassName and a Version child is not taken as an object, for
        // example a plain sub-group; the walk goes on upward.
        if (!hasClassName || version < 0) {
            continue;
        }
        // A group with both labels whose Version address is not in the map is passed over too.
        const auto found = objects.find(all[static_cast<std::size_t>(version)].member);
        if (found != objects.end()) {
            return {found->second, at};
        }
    }
    return {nullptr, -1};
}

// The index of the first property named `name`, compared as Latin-1 bytes, or -1 when there is
// none.
int propertyIndex(const bCAccessorPropertyObject &object, const std::string &name)
{
    for (std::size_t index = 0; index < object.Properties.size(); ++index) {
        if (object.Properties[index]->Name.Value.str() == name) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

} // namespace

bool CheckedRecipe::applyStructural(MaterialDocument &document, std::size_t index,
                                    StepChanges &done, std::string &error) const
{
    const RecipeStep &step = m_recipe.steps[index];
    const bool adding = step.edit.action == EditText::Action::AddProperty;
    const std::string &name = step.edit.value;
    std::string latin1Name;
    // check already converted this name; converting again gives the Latin-1 bytes the property
    // names are compared with.
    if (!exchange::utf8ToLatin1(name, latin1Name, error)) {
        return false;
    }

    // Keyed by the address of each object's Version, the same address holderObject reads from a
    // Version row's member, which ties rows back to objects.
    std::map<const void *, bCAccessorPropertyObject *> objects;
    for (const ModelList &list : ModelList::allIn(document.file())) {
        if (list.kind == ModelList::Kind::Properties) {
            objects.emplace(&list.propertyObject()->Version, list.propertyObject());
        }
    }
    // Every object is planned before any changes, so a step that fails changes nothing.
    struct Planned
    {
        bCAccessorPropertyObject *object;
        std::string path;
        std::unique_ptr<bCAccessorProperty> property; // adding
    };
    std::vector<Planned> planned;
    {
        // The rows are built for this step and live only inside this block; the document is
        // changed only after it closes.
        const exchange::MaterialRows rows(document.file());
        std::string tooComplex;
        const std::vector<int> selected = m_queries[index].match(rows, document.file(), tooComplex);
        // A pattern too complex to match fails the whole step before anything is planned.
        if (!tooComplex.empty()) {
            error = "step " + std::to_string(index + 1) + ": " + tooComplex;
            return false;
        }
        for (const int row : selected) {
            const auto [object, group] = holderObject(rows, objects, row);
            // Rows outside any known object are skipped. Several matching rows in one object plan
            // that object only once.
            if (object == nullptr ||
                std::any_of(planned.begin(), planned.end(),
                            [held = object](const Planned &p) { return p.object == held; })) {
                continue;
            }
            const bool present = propertyIndex(*object, latin1Name) >= 0;
            // Idempotent: what is there already stays, what is gone stays gone.
            if (present == adding) {
                continue;
            }
            // The change is reported at the group's path plus the UTF-8 name: a group path "A/B"
            // and the name "C" give "A/B/C".
            Planned plan{object, rows.path(group) + "/" + name, nullptr};
            if (adding) {
                QString why;
                std::vector<std::unique_ptr<bCAccessorProperty>> missing;
                {
                    // Only the template lookup is locked; the properties it returns belong to this
                    // call.
                    const std::lock_guard lock(m_templates->mutex);
                    missing = m_templates->library.missingProperties(*object, &why);
                }
                // Only the candidate with this name is kept; the other missing properties are
                // dropped.
                for (auto &candidate : missing) {
                    if (candidate->Name.Value.str() == latin1Name) {
                        plan.property = std::move(candidate);
                        break;
                    }
                }
                // A class whose template lacks the property fails the whole step, with the
                // library's reason when it gave one. Nothing has been changed yet.
                if (!plan.property) {
                    error = rows.path(group) + ": the template of " +
                            exchange::latin1ToUtf8(object->ClassName.Value.str()) +
                            " has no property \"" + name + "\"" +
                            (why.isEmpty() ? std::string() : " (" + why.toStdString() + ")");
                    return false;
                }
            }
            planned.push_back(std::move(plan));
        }
    }
    // With nothing to add or remove, no undo step and no change record is made.
    if (planned.empty()) {
        return true;
    }
    // An unnamed step is named by its 1-based number: index 2 gives "Recipe step 3".
    const QString stepName = QString::fromStdString(
        step.name.empty() ? "Recipe step " + std::to_string(index + 1) : step.name);
    // The macro makes all of this step's adds or removals one undo step.
    document.beginMacro(stepName);
    for (Planned &plan : planned) {
        const ModelList list = *ModelList::of(*plan.object);
        RowChange change;
        QString why;
        if (adding) {
            // An added property had no value before; its after-value is read once it is in place.
            change.before = RowChange::Absent;
            shape::addProperty(document, list, std::move(plan.property), &why);
        } else {
            // The index is looked up just before deleting, and the value text is read before the
            // entry goes.
            const int at = propertyIndex(*plan.object, latin1Name);
            change.before = valueOfProperty(*plan.object->Properties[static_cast<std::size_t>(at)]);
            change.after = RowChange::Absent;
            shape::deleteEntry(document, list, at, &why);
        }
        if (adding) {
            // Read back after the add; the after-value is empty text when the property is not
            // found.
            const int at = propertyIndex(*plan.object, latin1Name);
            change.after =
                at < 0 ? std::string()
                       : valueOfProperty(*plan.object->Properties[static_cast<std::size_t>(at)]);
        }
        change.path = std::move(plan.path);
        done.changes.push_back(std::move(change));
    }
    document.endMacro();
    return true;
}

bool CheckedRecipe::apply(MaterialDocument &document, std::vector<StepChanges> &changes,
                          std::string &error) const
{
    // Rows are built on demand and reused by consecutive edit steps. They are dropped after a
    // structural step that changed objects and rebuilt by the next edit step.
    std::optional<exchange::MaterialRows> rows;
    for (std::size_t index = 0; index < m_queries.size(); ++index) {
        const RecipeStep &step = m_recipe.steps[index];
        StepChanges done;
        done.step = static_cast<int>(index);
        std::string reason;
        // An empty edit marks a structural step (see check).
        if (!m_edits[index]) {
            if (!applyStructural(document, index, done, reason)) {
                error = "step " + std::to_string(index + 1) + ": " + reason;
                return false;
            }
            // The rows of the objects that changed are no longer those collected.
            if (!done.changes.empty()) {
                rows.reset();
                // Only steps that changed something are reported, and done.step keeps the 0-based
                // index.
                changes.push_back(std::move(done));
            }
            continue;
        }
        if (!rows) {
            rows.emplace(document.file());
        }
        const QString stepName = QString::fromStdString(
            step.name.empty() ? "Recipe step " + std::to_string(index + 1) : step.name);
        // applyEdit opens its own macro, so each edit step is one undo step too.
        if (!applyEdit(document, *rows, m_queries[index], *m_edits[index], stepName,
                       done.changes, reason)) {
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
