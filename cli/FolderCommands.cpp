// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderCommands.h"

#include "BatchRunner.h"
#include "CliCommand.h"
#include "CommandErrors.h"
#include "FileEdit.h"
#include "MaterialRows.h"
#include "Recipe.h"

#include "xmatFile.h"

#include <QFile>

#include <atomic>
#include <cstdio>

namespace commands {

namespace {

// Turns a QString into a std::string in the local 8-bit encoding, the form in which every file
// name below is written into output and error lines.
std::string local(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// Each error goes to standard error on a line of its own, after the program name.
void printError(const std::string &text)
{
    std::fprintf(stderr, "glazewright-cli: %s\n", text.c_str());
}

// A file that could not be read or changed names the reason and adds to the failed; one
// whose changes could not be written still lists them (the caller prints them first).
bool reportFailure(const workspace::FileEdit &edit, const FilePath &path,
                   batch::FileResult &result)
{
    // With no failure the result is left untouched and the caller goes on to list the changes.
    if (edit.failure == workspace::FileEdit::Failure::None) {
        return false;
    }
    // A read failure and a write failure give the same exit code; only a write failure also moves
    // the file to category 2 here, and any other failure keeps the category the result already
    // had.
    result.exitCode = Unreadable;
    if (edit.failure == workspace::FileEdit::Failure::Write) {
        result.category = 2;
    }
    result.err += fileError(path, edit.error);
    return true;
}

// Prints the reason and returns the wrong-arguments exit code, so a bad query or recipe stops the
// command before any file is read.
int usage(const std::string &reason)
{
    printError(reason);
    return Usage;
}

// The three words name result.category 0, 1 and 2 in that order (changed, unchanged, failed), and
// the last names the count kept in result.items.
batch::SummaryWords changeWords(bool dryRun)
{
    return {{dryRun ? "would change" : "changed", "unchanged",
             "failed (unreadable, refused or not written)"},
            dryRun ? "values would change" : "values changed"};
}

// Adds the words for moreItems[0] and moreItems[1], which apply() uses to count added and removed
// properties apart from changed values.
batch::SummaryWords recipeWords(bool dryRun)
{
    batch::SummaryWords words = changeWords(dryRun);
    words.moreItems = {dryRun ? "properties would be added" : "properties added",
                       dryRun ? "would be removed" : "removed"};
    return words;
}

} // namespace

// The query is parsed once, before the targets are expanded, and the parsed query is shared
// read-only by every job.
int find(const workspace::QueryText &text, const QList<FilePath> &targets,
         const BatchOptions &options)
{
    std::string reason;
    const std::optional<workspace::RowQuery> query = workspace::RowQuery::parse(text, reason);
    if (!query) {
        return usage("find: " + reason);
    }
    bool hadFolder = false;
    const QList<FilePath> files = batch::expandTargets(targets, &hadFolder);
    // Atomic because runBatch may run the job on several workers at once (options.jobs), and any
    // of them may set it.
    std::atomic<bool> foundAny{false};
    const int worst = batch::runBatch(
        files, options.jobs,
        [&](const FilePath &path) {
            batch::FileResult result;
            std::string bytes;
            QString readError;
            // An unreadable file gets only an exit code and an error; its category is left as the
            // default.
            if (!readFileBytes(path, bytes, readError)) {
                result.exitCode = Unreadable;
                result.err = fileError(path, readError);
                return result;
            }
            // Most files of a folder hold no trace of the text looked for: they are not
            // read as materials at all.
            if (!query->mayMatch(bytes)) {
                result.category = 1;
                return result;
            }
            const std::string name = local(path.text());
            // The bytes are moved into the loader and are not used after this.
            exchange::LoadedMaterial material =
                exchange::loadMaterialBytes(path.text(), std::move(bytes));
            if (!material.file) {
                result.exitCode = Unreadable;
                result.err = fileError(path, material.error);
                return result;
            }
            const exchange::MaterialRows rows(*material.file);
            std::string tooComplex;
            // Rows that matched before the query reported itself too complex are already in
            // result.out and stay there, but the file still counts as failed.
            for (const int row : query->match(rows, *material.file, tooComplex)) {
                result.out += name + ": " + rows.path(row) + ": " + rows.valueText(row) + "\n";
                ++result.items;
            }
            if (!tooComplex.empty()) {
                result.exitCode = Unreadable;
                result.err = name + ": " + tooComplex + "\n";
                result.category = 2;
                return result;
            }
            // Example: three matching rows give category 0 and items 3; no matching row gives
            // category 1 and leaves foundAny unchanged.
            result.category = result.items != 0 ? 0 : 1;
            if (result.items != 0) {
                foundAny = true;
            }
            return result;
        },
        QStringLiteral("find"), {{"with matching rows", "without", "unreadable"}, "rows found"},
        hadFolder || files.size() > 1);
    // An unreadable file wins over everything else; otherwise the exit code is Success when any
    // file had a matching row, else SomeDiffer. Example: one file with matches and one unreadable
    // file give Unreadable.
    return worst == Unreadable ? Unreadable : foundAny ? Success : SomeDiffer;
}

int replace(const workspace::QueryText &text, const workspace::EditText &editText,
            const QList<FilePath> &targets, const BatchOptions &options)
{
    std::string reason;
    // The edit is parsed only when the query parsed, so `reason` holds the first error, and one
    // usage message covers both.
    const std::optional<workspace::RowQuery> query = workspace::RowQuery::parse(text, reason);
    const std::optional<workspace::RowEdit> edit =
        query ? workspace::RowEdit::parse(editText, reason) : std::nullopt;
    if (!edit) {
        return usage("replace: " + reason);
    }
    bool hadFolder = false;
    const QList<FilePath> files = batch::expandTargets(targets, &hadFolder);
    return batch::runBatch(
        files, options.jobs,
        [&](const FilePath &path) {
            batch::FileResult result;
            // With dryRun the file is never written; otherwise it is written only when a value
            // actually changed.
            const workspace::FileEdit done =
                workspace::replaceInFile(path, *query, *edit, QStringLiteral("Replace"),
                                         options.dryRun ? workspace::WriteWhen::Never
                                                        : workspace::WriteWhen::Changed);
            // A skipped file produces no output and counts as unchanged.
            if (done.skipped) {
                result.category = 1;
                return result;
            }
            const std::string name = local(path.text());
            // A write failure is held back here so that the changes it failed to save are still
            // printed; every other failure ends the job.
            if (done.failure != workspace::FileEdit::Failure::Write &&
                reportFailure(done, path, result)) {
                return result;
            }
            for (const auto &step : done.steps) {
                for (const workspace::RowChange &change : step.changes) {
                    result.out += name + ": " + change.path + ": " + change.before + " -> " +
                                  change.after + "\n";
                    ++result.items;
                }
            }
            // A write failure reported on the next line overrides this category with 2. Example:
            // three changes and a failed write give three lines, category 2 and exit code
            // Unreadable.
            result.category = result.items == 0 ? 1 : 0;
            reportFailure(done, path, result);
            return result;
        },
        QStringLiteral("replace"), changeWords(options.dryRun), hadFolder || files.size() > 1);
}

int apply(const FilePath &recipePath, const QList<FilePath> &targets, const BatchOptions &options)
{
    QFile file(recipePath.text());
    const std::string recipeName = local(recipePath.text());
    // The recipe is read and checked before any target is touched, so a bad recipe writes nothing.
    if (!file.open(QIODevice::ReadOnly)) {
        printError(recipeName + ": " + local(file.errorString()));
        return Unreadable;
    }
    // The size is checked before reading, so a file over the limit is refused without its bytes
    // being parsed.
    if (file.size() > workspace::Recipe::MostBytes) {
        return usage(recipeName + ": larger than a recipe can be");
    }
    std::string reason;
    const std::optional<workspace::Recipe> recipe = workspace::Recipe::fromJson(
        file.read(workspace::Recipe::MostBytes + 1).toStdString(), reason);
    // The recipe is checked only when it parsed, and `reason` comes from whichever of the two
    // steps failed.
    const std::optional<workspace::CheckedRecipe> checked =
        recipe ? workspace::CheckedRecipe::check(*recipe, reason) : std::nullopt;
    if (!checked) {
        return usage(recipeName + ": " + reason);
    }
    bool hadFolder = false;
    const QList<FilePath> files = batch::expandTargets(targets, &hadFolder);
    return batch::runBatch(
        files, options.jobs,
        [&](const FilePath &path) {
            batch::FileResult result;
            const std::string name = local(path.text());
            const workspace::FileEdit done = workspace::applyRecipeToFile(
                path, *checked,
                options.dryRun ? workspace::WriteWhen::Never : workspace::WriteWhen::Changed);
            // As in replace(), a write failure waits until the change lines are in the output.
            if (done.failure != workspace::FileEdit::Failure::Write &&
                reportFailure(done, path, result)) {
                return result;
            }
            const std::vector<workspace::CheckedRecipe::StepChanges> &steps = done.steps;
            // A property added or removed is no value changed: each is counted on its own.
            for (const auto &step : steps) {
                for (const workspace::RowChange &change : step.changes) {
                    if (change.before == workspace::RowChange::Absent) {
                        ++result.moreItems[0];
                    } else if (change.after == workspace::RowChange::Absent) {
                        ++result.moreItems[1];
                    } else {
                        ++result.items;
                    }
                }
            }
            // A file whose only effect is an added or a removed property still counts as changed.
            const bool changed = result.items + result.moreItems[0] + result.moreItems[1] != 0;
            result.category = changed ? 0 : 1;
            if (options.dryRun) {
                // As a unified diff of the rows, one hunk per step.
                if (!steps.empty()) {
                    // The diff header is written only when some step changed something, so a file
                    // without changes shows no empty diff.
                    result.out += "--- " + name + "\n+++ " + name + "\n";
                }
                for (const auto &step : steps) {
                    // step.step is a zero-based index into the recipe's steps and is shown
                    // one-based. Example: index 0 with the name "tint" gives "@@ step 1: tint @@".
                    const workspace::RecipeStep &shown =
                        checked->recipe().steps[static_cast<std::size_t>(step.step)];
                    result.out += "@@ step " + std::to_string(step.step + 1) +
                                  (shown.name.empty() ? "" : ": " + shown.name) + " @@\n";
                    // A property added has no old line, one removed no new line.
                    for (const workspace::RowChange &change : step.changes) {
                        if (change.before != workspace::RowChange::Absent) {
                            result.out += "-" + change.path + ": " + change.before + "\n";
                        }
                        if (change.after != workspace::RowChange::Absent) {
                            result.out += "+" + change.path + ": " + change.after + "\n";
                        }
                    }
                }
                // A dry run never writes, and any other failure has already returned, so nothing
                // is left to report.
                return result;
            }
            // Outside a dry run every change is listed in the before -> after form, with an added
            // or removed property showing the Absent text as it stands.
            for (const auto &step : steps) {
                for (const workspace::RowChange &change : step.changes) {
                    result.out += name + ": " + change.path + ": " + change.before + " -> " +
                                  change.after + "\n";
                }
            }
            // Only a write failure can still be reported here; it adds its error after the changes
            // that were not saved.
            reportFailure(done, path, result);
            return result;
        },
        QStringLiteral("apply"), recipeWords(options.dryRun), hadFolder || files.size() > 1);
}

// Their entries in the table of commands.
namespace {

// These options are shared by find and replace; replace copies the table and adds --regex.
const std::vector<CliOption> QueryOptions{
    {8, {QStringLiteral("class")}, QStringLiteral("find, replace: rows of objects of CLASS."),
     QStringLiteral("CLASS")},
    {9, {QStringLiteral("value")},
     QStringLiteral("find, replace: rows whose value matches REGEX."), QStringLiteral("REGEX")},
    {10, {QStringLiteral("feeds")},
     QStringLiteral("find, replace: rows of the element feeding INPUT directly."),
     QStringLiteral("INPUT")},
    {11, {QStringLiteral("feeds-any")},
     QStringLiteral("find, replace: rows of elements feeding INPUT at any distance."),
     QStringLiteral("INPUT")},
};

int runFindOrReplace(const CliCall &call)
{
    const bool replacing = call.command() == QLatin1String("replace");
    const QStringList &arguments = call.arguments();
    // find needs the pattern and at least one target, which is 2 arguments; replace also needs
    // FROM and TO, which is 4.
    if (arguments.size() < (replacing ? 4 : 2)) {
        return call.usage(replacing
                              ? QStringLiteral("replace takes PATH-PATTERN FROM TO FILE|FOLDER...")
                              : QStringLiteral("find takes PATH-PATTERN FILE|FOLDER..."));
    }
    const QString feeds = QStringLiteral("feeds");
    const QString feedsAny = QStringLiteral("feeds-any");
    if (call.isSet(feeds) && call.isSet(feedsAny)) {
        return call.usage(QStringLiteral("--feeds or --feeds-any, not both"));
    }
    workspace::QueryText query;
    query.path = arguments[0].toStdString();
    query.className = call.value(QStringLiteral("class")).toStdString();
    query.value = call.value(QStringLiteral("value")).toStdString();
    query.feedsAny = call.isSet(feedsAny);
    // Only one of the two options can be set at this point, and `feedsAny` chooses which one the
    // input name is taken from.
    query.feeds = call.value(query.feedsAny ? feedsAny : feeds).toStdString();
    if (!replacing) {
        // files() is used in step with arguments(), so mid(1) here and mid(3) below skip the
        // leading arguments that are not files.
        return find(query, call.files().mid(1), call.options());
    }
    workspace::EditText edit;
    edit.action = workspace::EditText::Action::Replace;
    edit.from = arguments[1].toStdString();
    edit.to = arguments[2].toStdString();
    edit.regex = call.isSet(QStringLiteral("regex"));
    return replace(query, edit, call.files().mid(3), call.options());
}

int runApply(const CliCall &call)
{
    if (call.arguments().size() < 2) {
        return call.usage(QStringLiteral("apply takes RECIPE.json FILE|FOLDER..."));
    }
    // The first file is the recipe and the files after it are the targets.
    return apply(call.files()[0], call.files().mid(1), call.options());
}

const CliRegistration findCommand(CliCommand{
    .name = QStringLiteral("find"),
    .helpOrder = 160,
    .usages = {{"find [QUERY OPTIONS] PATH-PATTERN FILE|FOLDER...",
                "Print \"FILE: ROW-PATH: VALUE\" for each row the query selects.\n"
                "In PATH-PATTERN, \"*\" inside a part matches any text\n"
                "(\"Data/ShaderElements[*]/ImageFilePath\") and a part \"**\" any\n"
                "number of levels (\"**/TexRepeatU\"). Query options: --class\n"
                "CLASS (the class of the object holding the row), --value\n"
                "REGEX (searched in the value as get prints it), --feeds INPUT\n"
                "(rows of the element feeding the shader's INPUT directly),\n"
                "--feeds-any INPUT (directly or through other elements).\n"
                "See docs/queries.md. Exit 0 when something was found, 1 when\n"
                "nothing, 2 when a file cannot be read, 64 for a bad query."}},
    .options = QueryOptions,
    .batch = true,
    .ownProgram = false,
    .run = runFindOrReplace,
});

const CliRegistration replaceCommand(CliCommand{
    .name = QStringLiteral("replace"),
    .helpOrder = 170,
    .usages = {{"replace [QUERY OPTIONS] PATH-PATTERN FROM TO [--regex] [--dry-run] FILE|FOLDER...",
                "In texts replace FROM (with --regex a regular expression whose\n"
                "groups TO names as \\1) by TO; numbers, bools and enumerations\n"
                "are replaced when their whole value is FROM, and TO is checked\n"
                "as an edit. Prints \"FILE: ROW-PATH: OLD -> NEW\" per change and\n"
                "writes each changed file through a temporary file. Exit as set."}},
    .options = [] {
        // Keeps the query options as they are and appends the option that only replace reads.
        std::vector<CliOption> options = QueryOptions;
        options.push_back({12, {QStringLiteral("regex")},
                           QStringLiteral("replace: FROM is a regular expression."), {}});
        return options;
    }(),
    .batch = true,
    .ownProgram = false,
    .run = runFindOrReplace,
});

const CliRegistration applyCommand(CliCommand{
    .name = QStringLiteral("apply"),
    .helpOrder = 180,
    .usages = {{"apply RECIPE.json [--dry-run] FILE|FOLDER...",
                "Apply the steps of a recipe (docs/queries.md); --dry-run prints\n"
                "every change as a diff and writes nothing."}},
    .options = {},
    .batch = true,
    .ownProgram = false,
    .run = runApply,
});

} // namespace

} // namespace commands
