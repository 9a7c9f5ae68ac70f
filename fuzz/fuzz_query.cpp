// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the query language and the recipe reader: texts a user types into Find in Folder or
// writes into a recipe. A query that parses runs over an example material; a recipe that
// parses is written and read back, applied to the material and undone.
//
// Input: the first byte chooses. 'r': the rest is a recipe's JSON. Anything else: the rest
// is a query, its path, class, value pattern and feeds input on four lines.
//
// Findings (besides a sanitizer report): a selected row that holds no value or is selected
// twice; a recipe that does not read back to itself; a recipe applied and undone that does
// not write the material's own bytes again.

#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "Recipe.h"
#include "RowQuery.h"

#include "xmatFile.h"

#include <QUndoStack>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

[[noreturn]] void finding(const char *what, const std::string &input)
{
    std::fprintf(stderr, "%s: %s\n", what, input.c_str());
    std::abort();
}

std::unique_ptr<MaterialDocument> openExample()
{
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(
        QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"), &error);
    if (!document) {
        std::fprintf(stderr, "the example does not open: %s\n", qPrintable(error));
        std::abort();
    }
    return document;
}

std::string line(const std::string &text, std::size_t &at)
{
    const std::size_t end = text.find('\n', at);
    std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    return part;
}

void runQuery(const std::string &text)
{
    static std::unique_ptr<MaterialDocument> document = openExample();
    static const exchange::MaterialRows rows(document->file());
    std::size_t at = 0;
    workspace::QueryText query;
    query.path = line(text, at);
    query.className = line(text, at);
    query.value = line(text, at);
    query.feeds = line(text, at);
    query.feedsAny = !query.feeds.empty() && query.feeds.back() == '+';
    if (query.feedsAny) {
        query.feeds.pop_back();
    }
    std::string reason;
    const std::optional<workspace::RowQuery> parsed = workspace::RowQuery::parse(query, reason);
    if (!parsed) {
        if (reason.empty()) {
            finding("refused without a reason", text);
        }
        return;
    }
    int previous = -1;
    std::string tooComplex;
    const std::vector<int> found = parsed->match(rows, document->file(), tooComplex);
    if (!tooComplex.empty() && !found.empty()) {
        finding("rows found with an error", text);
    }
    for (const int row : found) {
        if (row <= previous) {
            finding("rows out of order or twice", text);
        }
        previous = row;
        if (rows.rows()[static_cast<std::size_t>(row)].kind == exchange::MaterialRow::Kind::Group) {
            finding("a group selected", text);
        }
    }
}

void runRecipe(const std::string &json)
{
    std::string reason;
    const std::optional<workspace::Recipe> recipe = workspace::Recipe::fromJson(json, reason);
    if (!recipe) {
        if (reason.empty()) {
            finding("refused without a reason", json);
        }
        return;
    }
    const std::optional<workspace::Recipe> back =
        workspace::Recipe::fromJson(recipe->toJson(), reason);
    if (!back || !(*back == *recipe)) {
        finding("does not read back", json);
    }
    const std::optional<workspace::CheckedRecipe> checked =
        workspace::CheckedRecipe::check(*recipe, reason);
    if (!checked) {
        finding("read but not checked", json);
    }
    std::unique_ptr<MaterialDocument> document = openExample();
    std::string before;
    QString error;
    if (!document->writeToMemory(before, &error)) {
        finding("the example does not write", json);
    }
    std::vector<workspace::CheckedRecipe::StepChanges> changes;
    checked->apply(*document, changes, reason);
    while (document->undoStack()->canUndo()) {
        document->undoStack()->undo();
    }
    std::string after;
    if (!document->writeToMemory(after, &error) || after != before) {
        finding("applied and undone, other bytes", json);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] == 'r') {
        runRecipe(text);
    } else {
        runQuery(text);
    }
    return 0;
}
