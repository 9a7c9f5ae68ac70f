// SPDX-License-Identifier: GPL-3.0-or-later
// diff and merge: materials compared by what they hold (compare/).
#include "CliCommand.h"
#include "CommandErrors.h"
#include "ExchangeCommands.h"
#include "MaterialComparison.h"
#include "MaterialFiles.h"
#include "MaterialMerge.h"

#include "xmatFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <exception>

namespace commands {

namespace {

using compare::Difference;

void printOut(const std::string &text)
{
    // Writes the text as is, with no line end; callers end their own lines.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void printError(const std::string &text)
{
    // Adds a line end, so callers pass a message without one.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

QString utf8(const std::string &text)
{
    // Builds the JSON's text from the comparison's strings read as UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One line a difference: "changed PATH: A -> B", "removed WHAT at PATH".
std::string differenceLine(const Difference &d)
{
    // The enum values listed cover every case; any other value prints only the kind's name.
    const std::string kind = compare::kindName(d.kind);
    switch (d.kind) {
    case Difference::Kind::Changed:
    case Difference::Kind::Relinked:
        return kind + " " + d.path + ": " + d.before + " -> " + d.after;
    case Difference::Kind::Added:
    case Difference::Kind::Removed:
        return kind + " " + d.what + " at " + d.path;
    case Difference::Kind::Moved:
        return kind + " " + d.what + " at " + d.path + ": " + d.before + " -> " + d.after;
    }
    return kind;
}

QJsonObject differenceJson(const Difference &d)
{
    QJsonObject object{{QStringLiteral("kind"), QString::fromLatin1(compare::kindName(d.kind))},
                       {QStringLiteral("path"), utf8(d.path)}};
    // pathB appears only when it is set and differs from `path`.
    if (!d.pathB.empty() && d.pathB != d.path) {
        object.insert(QStringLiteral("pathB"), utf8(d.pathB));
    }
    // Entries (added, removed, moved) name what they are. Values (changed, relinked) carry before
    // and after; moved also carries before and after, which hold the two places.
    if (d.isEntry()) {
        object.insert(QStringLiteral("what"), utf8(d.what));
    }
    if (!d.isEntry() || d.kind == Difference::Kind::Moved) {
        object.insert(QStringLiteral("before"), utf8(d.before));
        object.insert(QStringLiteral("after"), utf8(d.after));
    }
    // The key is present only when true, so most objects do not have it.
    if (d.derived) {
        object.insert(QStringLiteral("derived"), true);
    }
    return object;
}

int compareFiles(const FilePath &a, const FilePath &b, bool all, bool json)
{
    // Both files are loaded before either is checked. When both fail, only `a` is reported, with
    // exit 2.
    exchange::LoadedMaterial first = loadMaterialFile(a);
    exchange::LoadedMaterial second = loadMaterialFile(b);
    for (const auto *material : {&first, &second}) {
        if (!material->file) {
            return unreadable(material == &first ? a : b, material->error);
        }
    }
    try {
        const compare::MaterialComparison comparison(*first.file, *second.file);
        std::string out;
        QJsonArray list;
        for (const Difference &d : comparison.differences()) {
            // Derived differences are dropped from the output unless --all; `all` is also passed
            // to differs() for the exit code.
            if (d.derived && !all) {
                continue;
            }
            if (json) {
                list.append(differenceJson(d));
            } else {
                out += differenceLine(d) + "\n";
            }
        }
        if (json) {
            // In JSON mode the lines are never built: the document replaces `out`, with both names
            // as given.
            const QJsonObject document{{QStringLiteral("a"), a.text()},
                                       {QStringLiteral("b"), b.text()},
                                       {QStringLiteral("differences"), list}};
            out = QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString();
        }
        // Output is written before the exit code is chosen, so a run that finds differences still
        // prints them and exits 1.
        printOut(out);
        return comparison.differs(all) ? SomeDiffer : Success;
    } catch (const std::exception &exception) {
        printError(exception.what());
        return Unreadable;
    }
}

int runDiff(const CliCall &call)
{
    // Exactly two files. A folder is not expanded here.
    if (call.arguments().size() != 2) {
        return call.usage(QStringLiteral("diff takes A and B"));
    }
    // --rows compares rows by place through diffRows(), and --all and --json are then ignored.
    if (call.isSet(QStringLiteral("rows"))) {
        return diffRows(call.files()[0], call.files()[1]);
    }
    return compareFiles(call.files()[0], call.files()[1], call.isSet(QStringLiteral("all")),
                        call.isSet(QStringLiteral("json")));
}

int runMerge(const CliCall &call)
{
    // `output` is filled only because merge is registered with `batch` true, which makes
    // runCommandLine() read -o.
    if (call.arguments().size() != 3 || call.options().output.isEmpty()) {
        return call.usage(QStringLiteral("merge takes BASE OURS THEIRS and -o OUT"));
    }
    const bool ours = call.isSet(QStringLiteral("ours"));
    const bool theirs = call.isSet(QStringLiteral("theirs"));
    if (ours && theirs) {
        return call.usage(QStringLiteral("merge takes --ours or --theirs, not both"));
    }
    // With neither switch, any collision stops the merge.
    const compare::Winner winner = ours     ? compare::Winner::Ours
                                   : theirs ? compare::Winner::Theirs
                                            : compare::Winner::None;
    const QList<FilePath> &files = call.files();
    compare::MergeResult result = compare::mergeMaterials(files[0], files[1], files[2], winner);
    if (!result.error.empty()) {
        printError("glazewright-cli: merge: " + result.error);
        return Unreadable;
    }
    std::string out;
    // Each collision is listed even when a side wins, with that side named after it.
    for (const compare::Collision &collision : result.collisions) {
        out += "collision " + collision.path + ": ours " + collision.ours + ", theirs " +
               collision.theirs +
               (winner == compare::Winner::Ours     ? " (ours kept)"
                : winner == compare::Winner::Theirs ? " (theirs kept)"
                                                    : "") +
               "\n";
    }
    printOut(out);
    // No document means collisions that no side won. The count is reported ("1 collision", "3
    // collisions"), nothing is written, and the exit code is 1.
    if (!result.document) {
        printError("glazewright-cli: merge: " + std::to_string(result.collisions.size()) +
                   (result.collisions.size() == 1 ? " collision" : " collisions") +
                   "; nothing written (--ours or --theirs picks a side)");
        return SomeDiffer;
    }
    QString error;
    if (!result.document->save(call.options().output, &error)) {
        printError(fileError(call.options().output, error));
        return Unreadable;
    }
    // For example, "out._xmat: 1 change merged" or "out._xmat: 4 changes merged".
    printOut(call.options().output.text().toStdString() + ": " + std::to_string(result.applied) +
             (result.applied == 1 ? " change" : " changes") + " merged\n");
    return Success;
}

// Listed once in --help even if another command registers an option with the same first name,
// since allOptions() compares first names.
const CliOption JsonOption{6, {QStringLiteral("json")},
                           QStringLiteral("lint, diff: one JSON document."), {}};

// helpOrder 130 and 135 place diff and merge after set (100) in --help.
const CliRegistration diffCommand(CliCommand{
    .name = QStringLiteral("diff"),
    .helpOrder = 130,
    .usages = {{"diff A B [--all] [--json] [--rows]",
                "What B changes against A, matched by what the entries are:\n"
                "properties by name, shader elements by token (then by class\n"
                "and place). One line each: \"changed PATH: OLD -> NEW\",\n"
                "\"relinked PATH: OLD -> NEW\", \"added WHAT at PATH\",\n"
                "\"removed WHAT at PATH\" or \"moved WHAT at PATH: [I] -> [J]\";\n"
                "PATH is the short path get takes. Sizes, offsets, counts and\n"
                "versions that follow from the rest show only with --all.\n"
                "--json gives the same as one JSON document; --rows the rows\n"
                "that differ by place, \"PATH: A -> B\". Exit 0 when nothing\n"
                "differs, 1 when something does, 2 when one cannot be read."}},
    .options = {JsonOption,
                {15, {QStringLiteral("all")},
                 QStringLiteral("diff: also what follows from other changes."), {}},
                {16, {QStringLiteral("rows")},
                 QStringLiteral("diff: the rows that differ, by place."), {}}},
    .batch = true,
    .ownProgram = false,
    .run = runDiff,
});

const CliRegistration mergeCommand(CliCommand{
    .name = QStringLiteral("merge"),
    .helpOrder = 135,
    .usages = {{"merge BASE OURS THEIRS -o OUT [--ours|--theirs]",
                "Apply what OURS and what THEIRS change against BASE, matched\n"
                "as diff matches, and write the result to OUT through a\n"
                "temporary file. Changes that collide (the same value made\n"
                "different, an entry changed on one side and removed on the\n"
                "other) are listed, \"collision PATH: ours A, theirs B\"; then\n"
                "nothing is written and the exit code is 1, unless --ours or\n"
                "--theirs says which side wins. Moves are not carried over.\n"
                "Exit 2 when a file cannot be read or written."}},
    .options = {{17, {QStringLiteral("ours")},
                 QStringLiteral("merge: our side wins a collision."), {}},
                {18, {QStringLiteral("theirs")},
                 QStringLiteral("merge: their side wins a collision."), {}}},
    .batch = true,
    .ownProgram = false,
    .run = runMerge,
});

} // namespace

} // namespace commands
