// SPDX-License-Identifier: GPL-3.0-or-later
// `glazewright-cli arrange FILE... [-o OUT]`: lays each shader graph out in layers, writing
// just the elements' layout rectangles.
#include "BatchRunner.h"
#include "CliCommand.h"
#include "CommandErrors.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "xmatFile.h"

#include <exception>
#include <memory>

namespace commands {

namespace {

// Opens one file, arranges its graph and saves it, turning every failure into an Unreadable exit
// code with the message on err. Category 0 counts the file as changed and 1 as unchanged.
batch::FileResult arrangeOne(const FilePath &path, const BatchOptions &options)
{
    batch::FileResult result;
    const std::string name = path.text().toLocal8Bit().toStdString();
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        result.exitCode = Unreadable;
        result.err = fileError(path, error);
        return result;
    }
    try {
        bool changed = false;
        // A false return means the graph could not be laid out. In that case nothing is saved, and
        // the document's error text is reported.
        if (!shape::arrangeElements(*document, {}, &error, &changed)) {
            result.exitCode = Unreadable;
            result.err = fileError(path, error);
            return result;
        }
        result.category = changed ? 0 : 1;
        result.out = name + (changed ? ": arranged\n" : ": unchanged\n");
        // Without -o the file is rewritten in place. With -o, OUT is written even when nothing
        // changed, so it always receives a copy.
        const FilePath target = options.output.isEmpty() ? path : options.output;
        // The document saves through a temporary file and a rename: never half written.
        if (!options.dryRun && (changed || target != path) && !document->save(target, &error)) {
            result.exitCode = Unreadable;
            result.err = fileError(target, error);
        }
    } catch (const std::exception &exception) {
        // Exceptions from arranging or saving are reported as the file's name followed by the
        // message, without going through fileError.
        result.exitCode = Unreadable;
        result.err = name + ": " + exception.what() + "\n";
    }
    return result;
}

int runArrange(const CliCall &call)
{
    if (call.arguments().isEmpty()) {
        return call.usage(QStringLiteral("arrange takes one or more FILEs"));
    }
    bool hadFolder = false;
    const QList<FilePath> files = batch::expandTargets(call.files(), &hadFolder);
    const BatchOptions &options = call.options();
    // A single OUT cannot hold several results, so -o is refused when a folder was expanded or
    // more than one file remains.
    if (!options.output.isEmpty() && (hadFolder || files.size() != 1)) {
        return call.usage(QStringLiteral("-o OUT takes one FILE"));
    }
    // The three summary words follow the categories, and the last one takes failures. The summary
    // line appears only for folders or several files.
    return batch::runBatch(
        files, options.jobs, [&](const FilePath &file) { return arrangeOne(file, options); },
        QStringLiteral("arrange"),
        {{options.dryRun ? "would change" : "arranged", "unchanged",
          "failed (unreadable or not written)"},
         nullptr},
        hadFolder || files.size() > 1);
}

const CliRegistration arrangeCommand(CliCommand{
    .name = QStringLiteral("arrange"),
    .helpOrder = 115,
    .usages = {{"arrange FILE... [-o OUT] [--dry-run]",
                "Lay the shader graph out in layers, sources on the left and\n"
                "the shader on the right, no two nodes overlapping; only the\n"
                "elements' layout rectangles change. Saves each file in place\n"
                "(or to OUT) through a temporary file. Exit 0, or 2."}},
    .options = {},
    .batch = true,
    .ownProgram = false,
    .run = runArrange,
});

} // namespace

} // namespace commands
