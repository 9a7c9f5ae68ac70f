// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderReplace.h"

#include "MaterialDocument.h"
#include "MaterialFiles.h"
#include "MaterialRows.h"
#include "SafeFileWriter.h"

#include "xmatFile.h"

#include <QFile>
#include <QUndoStack>

namespace workspace {

namespace {

bool readWhole(const QString &path, std::string &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    bytes = file.readAll().toStdString();
    return true;
}

} // namespace

void searchFiles(const QStringList &files, const RowQuery &query, const RowEdit *edit,
                 const std::atomic<bool> &cancelled, const std::function<void(FileChanges)> &found)
{
    for (const QString &path : files) {
        if (cancelled) {
            return;
        }
        FileChanges result;
        result.path = path;
        QString error;
        if (!query.requiredBytes().empty()) {
            std::string bytes;
            if (readWhole(path, bytes, &error) && !query.mayMatch(bytes)) {
                continue;
            }
        }
        std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
        if (!document) {
            result.error = error;
            found(std::move(result));
            continue;
        }
        try {
            const exchange::MaterialRows rows(document->file());
            if (edit == nullptr) {
                for (const int row : query.match(rows, document->file())) {
                    result.changes.push_back({row, rows.path(row), rows.valueText(row), {}});
                }
            } else {
                std::string reason;
                if (!applyEdit(*document, rows, query, *edit, QString(), result.changes, reason)) {
                    result.error = QString::fromStdString(reason);
                }
            }
        } catch (const std::exception &exception) {
            result.error = QString::fromLocal8Bit(exception.what());
        }
        if (!result.changes.empty() || !result.error.isEmpty()) {
            found(std::move(result));
        }
    }
}

bool applyChanges(MaterialDocument &document, const std::vector<RowChange> &changes,
                  const QString &stepName, QString *error)
{
    const exchange::MaterialRows rows(document.file());
    std::vector<std::pair<int, exchange::RowValue>> planned;
    for (const RowChange &change : changes) {
        std::string reason;
        exchange::RowValue value;
        if (change.row < 0 || change.row >= static_cast<int>(rows.rows().size()) ||
            rows.path(change.row) != change.path || rows.valueText(change.row) != change.before) {
            *error = QString::fromStdString(change.path + ": no longer holds " + change.before);
            return false;
        }
        if (!rows.parseValue(change.row, change.after, value, reason)) {
            *error = QString::fromStdString(change.path + ": " + reason);
            return false;
        }
        planned.emplace_back(change.row, value);
    }
    document.beginMacro(stepName);
    for (const auto &[row, value] : planned) {
        storeRowValue(document, rows.rows()[static_cast<std::size_t>(row)], value);
    }
    document.endMacro();
    return true;
}

bool writeChanges(const QString &path, const std::vector<RowChange> &changes, WrittenFile &written,
                  QString *error)
{
    written.path = path;
    if (!readWhole(path, written.before, error)) {
        return false;
    }
    std::unique_ptr<vxDummyClass::xmatFile> file;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, error);
    if (!document) {
        return false;
    }
    std::string unchanged;
    if (!document->writeToMemory(unchanged, error)) {
        return false;
    }
    if (unchanged != written.before) {
        *error = QStringLiteral("the file does not write back to the same bytes; left as it is");
        return false;
    }
    if (!applyChanges(*document, changes, QString(), error) ||
        !document->writeToMemory(written.after, error)) {
        return false;
    }
    return SafeFileWriter::replace(path, written.after, error);
}

bool restoreFile(const WrittenFile &written, bool *changedSince, QString *error)
{
    *changedSince = false;
    std::string now;
    if (!readWhole(written.path, now, error)) {
        return false;
    }
    if (now != written.after) {
        *changedSince = true;
        *error = QStringLiteral("changed on disk since");
        return false;
    }
    return SafeFileWriter::replace(written.path, written.before, error);
}

bool recipeFromChanges(const MaterialDocument &document, Recipe &recipe, QString *error)
{
    exchange::LoadedMaterial saved = exchange::loadMaterial(document.path());
    if (!saved.file) {
        *error = QString::fromStdString(saved.error);
        return false;
    }
    const exchange::MaterialRows before(*saved.file);
    const exchange::MaterialRows now(document.file());
    if (before.rows().size() != now.rows().size()) {
        *error = QStringLiteral("the file on disk has another shape than the document");
        return false;
    }
    for (std::size_t index = 0; index < now.rows().size(); ++index) {
        const int row = static_cast<int>(index);
        const std::string value = now.valueText(row);
        // Sizes and counts are read-only: they follow from the other values when written.
        if (now.rows()[index].kind == exchange::MaterialRow::Kind::Group ||
            !now.rows()[index].editable || value == before.valueText(row)) {
            continue;
        }
        std::string reason;
        RecipeStep step;
        step.name = "Set " + now.rows()[index].label;
        step.query.path = now.path(row);
        step.edit.action = EditText::Action::Set;
        step.edit.value = value;
        // A path several rows share names the first of them; such a change cannot be
        // replayed by path alone.
        if (now.find(step.query.path, reason) != row) {
            *error = QString::fromStdString(step.query.path +
                                            ": several rows share this path; the change cannot be "
                                            "named by it");
            return false;
        }
        recipe.steps.push_back(std::move(step));
    }
    return true;
}

} // namespace workspace
