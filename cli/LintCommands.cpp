// SPDX-License-Identifier: GPL-3.0-or-later
#include "LintCommands.h"

#include "AssetIndex.h"
#include "BatchRunner.h"
#include "CliCommand.h"
#include "CommandErrors.h"
#include "DataFolders.h"
#include "MaterialChecks.h"
#include "MaterialDocument.h"
#include "xmatFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace commands {

namespace {

// Builds the index over the folders chosen by searchFolders() and prints each of its problems
// once, as a warning.
assets::AssetIndex buildIndex(const DataOptions &data)
{
    assets::AssetIndex index = assets::AssetIndex::build(searchFolders(data));
    // Said once, however many materials name files there.
    for (const QString &problem : index.problems()) {
        writeError(QStringLiteral("glazewright-cli: warning: ") + problem);
    }
    return index;
}

// Writes the bytes to standard output exactly as given, with no conversion.
void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

} // namespace

QStringList searchFolders(const DataOptions &options)
{
    // Folders given with --data replace the editor's settings entirely; the settings are read only
    // when none are given.
    if (!options.dataFolders.isEmpty()) {
        return options.dataFolders;
    }
    return assets::DataFolders::loadEditorSettings().searchFolders();
}

int lint(const QList<FilePath> &targets, const DataOptions &data, bool json,
         const BatchOptions &options)
{
    const assets::AssetIndex index = buildIndex(data);
    // With no folders, checkMaterial gets no index below and leaves texture paths unchecked, so
    // the user is warned once.
    if (index.folders().isEmpty()) {
        writeError(QStringLiteral("glazewright-cli: warning: no data folder to look in; texture "
                                  "paths are not checked (give --data DIR, or set the folders "
                                  "in the editor)"));
    }
    const QList<FilePath> files = batch::expandTargets(targets);
    // Indexed by severity as an int; the JSON and the summary read 0 as errors, 1 as warnings and
    // 2 as infos.
    std::atomic<int> counts[3] = {0, 0, 0};
    std::mutex mutex;
    // Keyed by the file's position in `files`, so the JSON array follows the order of the targets
    // whatever order the jobs finish in. emplace keeps the first position of a path that is named
    // twice, so both runs write the same entry.
    std::map<int, QJsonObject> documents;
    std::map<QString, int> order;
    for (int i = 0; i < files.size(); ++i) {
        order.emplace(files[i].text(), i);
    }

    auto job = [&](const FilePath &path) {
        batch::FileResult result;
        QString error;
        std::optional<MaterialDocument::Contents> contents = MaterialDocument::read(path, &error);
        QJsonObject document;
        document.insert(QStringLiteral("file"), path.text());
        // An unreadable file still gets a JSON entry, with "unreadable" in place of "problems".
        if (!contents) {
            result.exitCode = Unreadable;
            result.err =
                (path.text() + QStringLiteral(": unreadable: ") + error + QLatin1Char('\n'))
                    .toLocal8Bit()
                    .toStdString();
            document.insert(QStringLiteral("unreadable"), error);
        } else {
            const checks::CheckResult checked =
                checks::checkMaterial(*contents->file, contents->trailingBytes,
                                      index.folders().isEmpty() ? nullptr : &index);
            QJsonArray problems;
            QString lines;
            for (const checks::Issue &issue : checked.issues) {
                const QString rowPath = QString::fromUtf8(issue.rowPath);
                // Counted in both output modes, because the summary on standard error always
                // reports the counts.
                ++counts[int(issue.severity)];
                if (json) {
                    QJsonObject problem;
                    problem.insert(QStringLiteral("severity"),
                                   QLatin1String(checks::severityName(issue.severity)));
                    problem.insert(QStringLiteral("path"), rowPath);
                    problem.insert(QStringLiteral("message"), issue.message);
                    problems.append(problem);
                } else {
                    lines += path.text() + QStringLiteral(": ") +
                             QLatin1String(checks::severityName(issue.severity)) +
                             QStringLiteral(": ") + rowPath + QStringLiteral(": ") + issue.message +
                             QLatin1Char('\n');
                }
            }
            // Only an error makes a file fail; warnings and infos leave the exit code at 0.
            result.exitCode = checked.count(checks::Severity::Error) > 0 ? 1 : 0;
            // In JSON mode `lines` stays empty, so nothing per file reaches standard output and
            // the JSON document stays whole.
            result.out = lines.toUtf8().toStdString();
            document.insert(QStringLiteral("problems"), problems);
            // The model of a file is taken apart here, on the worker, not at exit.
        }
        if (json) {
            // The map is shared by all the workers.
            std::lock_guard<std::mutex> lock(mutex);
            documents[order[path.text()]] = document;
        }
        return result;
    };
    const int worst =
        batch::runBatch(files, options.jobs, job, QStringLiteral("lint"), {{"", "", ""}}, false);
    // The single document is written only after every job has finished.
    if (json) {
        QJsonArray array;
        for (auto &[position, document] : documents) {
            array.append(document);
        }
        QJsonObject root;
        root.insert(QStringLiteral("files"), array);
        root.insert(QStringLiteral("errors"), counts[0].load());
        root.insert(QStringLiteral("warnings"), counts[1].load());
        root.insert(QStringLiteral("infos"), counts[2].load());
        writeOut(QJsonDocument(root).toJson(QJsonDocument::Indented));
    }
    // The summary goes to standard error in both modes, so it never mixes with the JSON on
    // standard output.
    writeError(QStringLiteral("lint: %1 files read; problems found: %2 errors, %3 warnings, "
                              "%4 notes (info)")
                   .arg(files.size())
                   .arg(counts[0].load())
                   .arg(counts[1].load())
                   .arg(counts[2].load()));
    return worst;
}

int refs(const QList<FilePath> &targets, const DataOptions &data, bool unused,
         const BatchOptions &options)
{
    const assets::AssetIndex index = buildIndex(data);
    const QList<FilePath> files = batch::expandTargets(targets);
    // One texture as all materials together name it, with the set of materials that name it,
    // sorted and without duplicates.
    struct Texture
    {
        QString shownPath; // as the first material names it
        QString file;      // resolved, or empty
        QString reason;
        std::set<QString> materials;
    };
    std::mutex mutex;
    std::map<QString, Texture> textures; // by resolved file, else by folded path
    auto job = [&](const FilePath &path) {
        batch::FileResult result;
        QString error;
        std::optional<MaterialDocument::Contents> contents = MaterialDocument::read(path, &error);
        if (!contents) {
            result.exitCode = Unreadable;
            result.err =
                (path.text() + QStringLiteral(": unreadable: ") + error + QLatin1Char('\n'))
                    .toLocal8Bit()
                    .toStdString();
            return result;
        }
        const std::vector<checks::TextureReference> references =
            checks::texturePaths(*contents->file, &index);
        // The lock is held over the whole loop, so the references of one material are merged
        // without other workers interleaving.
        std::lock_guard<std::mutex> lock(mutex);
        for (const checks::TextureReference &reference : references) {
            // A resolved texture is keyed by its file. An unresolved one is keyed by its
            // normalized path, or by the raw path when normalization yields nothing, with a
            // newline prefix that keeps these keys apart from resolved ones.
            QString key = reference.resolution.file;
            if (key.isEmpty()) {
                assets::normalizeTexturePath(reference.path, &key);
                key = QStringLiteral("\n") + (key.isEmpty() ? reference.path : key);
            }
            Texture &texture = textures[key];
            // The first material to name a texture fixes how it is shown and resolved; later
            // materials only add themselves.
            if (texture.shownPath.isEmpty()) {
                texture.shownPath = reference.path;
                texture.file = reference.resolution.file;
                texture.reason = reference.resolution.reason;
            }
            texture.materials.insert(path.text());
        }
        return result;
    };
    const int worst =
        batch::runBatch(files, options.jobs, job, QStringLiteral("refs"), {{"", "", ""}}, false);
    QString out;
    int notFound = 0;
    // Only resolved textures mark image files as used; an index file no material resolves to is
    // printed in the order imageFiles() gives.
    if (unused) {
        std::set<QString> used;
        for (const auto &[key, texture] : textures) {
            if (!texture.file.isEmpty()) {
                used.insert(texture.file);
            }
        }
        int count = 0;
        for (const QString &file : index.imageFiles()) {
            if (!used.count(file)) {
                out += file + QLatin1Char('\n');
                ++count;
            }
        }
        writeOut(out.toUtf8());
        writeError(QStringLiteral("refs: %1 materials read; %2 image files in the data folders, "
                                  "%3 of them used by no material")
                       .arg(files.size())
                       .arg(index.imageFiles().size())
                       .arg(count));
        return worst;
    }
    std::vector<const Texture *> sorted;
    for (const auto &[key, texture] : textures) {
        sorted.push_back(&texture);
    }
    // The pointers stay valid because the map is not changed after the batch; the list is sorted
    // by the name as shown, ignoring case.
    std::sort(sorted.begin(), sorted.end(), [](const Texture *a, const Texture *b) {
        return a->shownPath.compare(b->shownPath, Qt::CaseInsensitive) < 0;
    });
    for (const Texture *texture : sorted) {
        if (texture->file.isEmpty()) {
            ++notFound;
            out += texture->shownPath + QStringLiteral(": not found (") + texture->reason +
                   QStringLiteral(")\n");
        } else {
            out += texture->shownPath + QStringLiteral(": ") + texture->file + QLatin1Char('\n');
        }
        for (const QString &material : texture->materials) {
            out += QStringLiteral("  ") + material + QLatin1Char('\n');
        }
    }
    writeOut(out.toUtf8());
    writeError(QStringLiteral("refs: %1 materials read; %2 textures used, %3 of them not found")
                   .arg(files.size())
                   .arg(sorted.size())
                   .arg(notFound));
    return worst;
}

// Their entries in the table of commands.
namespace {

const CliOption DataOption{
    5, {QStringLiteral("data")},
    QStringLiteral("lint, refs: a data folder textures are found in (repeatable)."),
    QStringLiteral("DIR")};

// Both commands need at least one target; the command name selects lint with --json or refs with
// --unused.
int runLintOrRefs(const CliCall &call)
{
    if (call.arguments().isEmpty()) {
        return call.usage(call.command() + QStringLiteral(" takes one or more FILEs or FOLDERs"));
    }
    DataOptions data;
    data.dataFolders = call.values(QStringLiteral("data"));
    return call.command() == QLatin1String("lint")
               ? lint(call.files(), data, call.isSet(QStringLiteral("json")), call.options())
               : refs(call.files(), data, call.isSet(QStringLiteral("unused")), call.options());
}

const CliRegistration lintCommand(CliCommand{
    .name = QStringLiteral("lint"),
    .helpOrder = 140,
    .usages = {{"lint [--data DIR]... [--json] FILE|FOLDER...",
                "Check materials as the editor's Issues panel does: missing\n"
                "textures, proxies naming no element, shared tokens, unused\n"
                "elements, unconnected inputs, enumeration values out of\n"
                "range, bytes after the end, unknown classes. One line per\n"
                "problem, \"FILE: SEVERITY: ROW-PATH: MESSAGE\" (error,\n"
                "warning or info), or one JSON document with --json. Exit 0\n"
                "without errors, 1 with errors, 2 when a file cannot be read."}},
    .options = {DataOption,
                {6, {QStringLiteral("json")}, QStringLiteral("lint, diff: one JSON document."), {}}},
    .batch = true,
    .ownProgram = false,
    .run = runLintOrRefs,
});

const CliRegistration refsCommand(CliCommand{
    .name = QStringLiteral("refs"),
    .helpOrder = 150,
    .usages = {{"refs [--data DIR]... [--unused] FOLDER...",
                "For every texture the materials use: \"TEXTURE: FILE\" (or\n"
                "\"not found\"), then the materials that use it, indented.\n"
                "With --unused, the image files of the data folders that no\n"
                "material uses."}},
    .options = {DataOption,
                {7, {QStringLiteral("unused")},
                 QStringLiteral("refs: the image files no material uses."), {}}},
    .batch = true,
    .ownProgram = false,
    .run = runLintOrRefs,
});

} // namespace

} // namespace commands
