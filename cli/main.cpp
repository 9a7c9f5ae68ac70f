// SPDX-License-Identifier: GPL-3.0-or-later
// glazewright-cli: reads, describes, checks and rewrites material files without a window.
#include "CommandErrors.h"
#include "ExchangeCommands.h"
#include "FileCommands.h"
#include "FolderCommands.h"
#include "TemplateCommands.h"
#include "TemplateLibrary.h"
#include "TemplateStore.h"
#include "LintCommands.h"
#include "PictureProgram.h"
#include "MaterialDocument.h"
#include "ProgramVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define GLAZEWRIGHT_LEAK_CHECKED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLAZEWRIGHT_LEAK_CHECKED
#endif
#endif

namespace {

using commands::Success;
using commands::Usage;
using commands::writeError;

// Taking a big tree of rows apart at the end would only cost time; the leak checker of the
// sanitizer builds would report what is left standing, so there it is taken apart as usual.
#ifdef GLAZEWRIGHT_LEAK_CHECKED
constexpr commands::Ending RowsEnding = commands::Ending::TakeApart;
#else
constexpr commands::Ending RowsEnding = commands::Ending::LeaveForExit;
#endif

const char *const HelpText =
    "Commands:\n"
    "  describe FILE       Print the text description of the whole file (CR LF line\n"
    "                      ends). Exit 0, or 2 when the file cannot be read.\n"
    "  rows FILE           Print the property tree as the editor builds it: one row a\n"
    "                      line, two spaces per level, \"label = value\", \"(read-only)\"\n"
    "                      where the row cannot be edited. Exit 0, or 2.\n"
    "  check FILE...       Read each file, write it back in memory and compare: prints\n"
    "                      \"FILE: identical\", \"FILE: differs at byte N\" or\n"
    "                      \"FILE: unreadable: MESSAGE\". Exit 0 when all are identical,\n"
    "                      1 when some differ, 2 when some cannot be read. A folder\n"
    "                      stands for every *._xmat below it.\n"
    "  resave IN OUT       Read IN and write it to OUT (replaced whole, never half\n"
    "                      written). Exit 0, or 2 when IN cannot be read or OUT cannot\n"
    "                      be written.\n"
    "  new KIND OUT        Write a new material of a shader kind (default, leafs,\n"
    "                      particle, light-streaks, sky-dome) to OUT. Exit 0, 2 when OUT\n"
    "                      cannot be written, 64 for an unknown kind.\n"
    "  new NAME OUT        Write a new material from your material template NAME: a\n"
    "                      copy with fresh element tokens, its links following them.\n"
    "  new --list          Print the kinds of new materials, one a line.\n"
    "  template add NAME FILE [ELEMENT-PATH] [--replace]\n"
    "                      Keep FILE, or its element ELEMENT-PATH (\"Data/ShaderElements[0]\"),\n"
    "                      as your template NAME. A name in use is refused without\n"
    "                      --replace; names hold none of / \\ : * ? \" < > | nor control\n"
    "                      characters. Exit 0, 2 when FILE cannot be read or the template\n"
    "                      cannot be written, 64 for a bad name or path.\n"
    "  template list       Print every template, yours first:\n"
    "                      \"NAME<TAB>material|element<TAB>CLASS<TAB>user|generic\". A\n"
    "                      template file that cannot be read is named on standard error\n"
    "                      and skipped.\n"
    "  template remove NAME\n"
    "                      Delete your template NAME. Exit 0, or 2.\n"
    "  export FILE [OUT.json]\n"
    "                      The whole file as JSON, to standard output or OUT.json. With\n"
    "                      several files or folders each FILE gets FILE.json beside it.\n"
    "  import IN.json OUT  Build a material from JSON alone. An error names the JSON\n"
    "                      path and the reason, exits 2 and writes nothing. With\n"
    "                      several files or folders each NAME.json (in folders each\n"
    "                      *._xmat.json) becomes NAME beside it.\n"
    "  get FILE PATH... [--display]\n"
    "                      Print the value of each row, one a line. PATH is the row's\n"
    "                      labels joined by \"/\" (\"Data/Properties[13]/Properties[0]/\n"
    "                      Data/Value\") or goes through property names and list\n"
    "                      elements (\"Data/BlendMode\", \"Data/ShaderElements[2]/\n"
    "                      ImageFilePath\").\n"
    "                      Values are printed in their exchange form, the one set and\n"
    "                      JSON take back exactly: the shortest decimal that reads back\n"
    "                      to the same float (0.35), true/false, file times as ticks.\n"
    "                      With --display, as the tree and rows show them instead\n"
    "                      (0.34999999, True, 2026-12-17 10:00:00).\n"
    "  set FILE... PATH=VALUE... [-o OUT] [--dry-run]\n"
    "                      Change values, checked as the editor checks an edit, and\n"
    "                      save each file in place (or to OUT) through a temporary file.\n"
    "                      Prints \"FILE: PATH: OLD -> NEW\" per change.\n"
    "  graph FILE OUT      Write the shader graph of FILE to OUT: .dot (Graphviz text),\n"
    "                      .svg or .png (drawn without a display). Exit 0, or 2.\n"
    "  preview FILE OUT.png [--data DIR]... [--size N] [--time SECONDS]\n"
    "          [--mesh sphere|plane|cube]\n"
    "                      Draw the material as the preview shows it (512 pixels, a\n"
    "                      sphere, time 0 by default) without a display; textures are\n"
    "                      found in the data folders (see below). Exit 0, or 2 with the\n"
    "                      reason.\n"
    "  diff A B            The rows that differ, by path: \"PATH: A -> B\". Exit 0 when\n"
    "                      the files have the same rows and values, 1 when they differ,\n"
    "                      2 when one cannot be read.\n"
    "  lint [--data DIR]... [--json] FILE|FOLDER...\n"
    "                      Check materials as the editor's Issues panel does: missing\n"
    "                      textures, proxies naming no element, shared tokens, unused\n"
    "                      elements, unconnected inputs, enumeration values out of\n"
    "                      range, bytes after the end, unknown classes. One line per\n"
    "                      problem, \"FILE: SEVERITY: ROW-PATH: MESSAGE\" (error,\n"
    "                      warning or info), or one JSON document with --json. Exit 0\n"
    "                      without errors, 1 with errors, 2 when a file cannot be read.\n"
    "  refs [--data DIR]... [--unused] FOLDER...\n"
    "                      For every texture the materials use: \"TEXTURE: FILE\" (or\n"
    "                      \"not found\"), then the materials that use it, indented.\n"
    "                      With --unused, the image files of the data folders that no\n"
    "                      material uses.\n"
    "  find [QUERY OPTIONS] PATH-PATTERN FILE|FOLDER...\n"
    "                      Print \"FILE: ROW-PATH: VALUE\" for each row the query selects.\n"
    "                      In PATH-PATTERN, \"*\" inside a part matches any text\n"
    "                      (\"Data/ShaderElements[*]/ImageFilePath\") and a part \"**\" any\n"
    "                      number of levels (\"**/TexRepeatU\"). Query options: --class\n"
    "                      CLASS (the class of the object holding the row), --value\n"
    "                      REGEX (searched in the value as get prints it), --feeds INPUT\n"
    "                      (rows of the element feeding the shader's INPUT directly),\n"
    "                      --feeds-any INPUT (directly or through other elements).\n"
    "                      See docs/queries.md. Exit 0 when something was found, 1 when\n"
    "                      nothing, 2 when a file cannot be read, 64 for a bad query.\n"
    "  replace [QUERY OPTIONS] PATH-PATTERN FROM TO [--regex] [--dry-run] FILE|FOLDER...\n"
    "                      In texts replace FROM (with --regex a regular expression whose\n"
    "                      groups TO names as \\1) by TO; numbers, bools and enumerations\n"
    "                      are replaced when their whole value is FROM, and TO is checked\n"
    "                      as an edit. Prints \"FILE: ROW-PATH: OLD -> NEW\" per change and\n"
    "                      writes each changed file through a temporary file. Exit as set.\n"
    "  apply RECIPE.json [--dry-run] FILE|FOLDER...\n"
    "                      Apply the steps of a recipe (docs/queries.md); --dry-run prints\n"
    "                      every change as a diff and writes nothing.\n"
    "\n"
    "Texture paths resolve against the data folders given with --data (repeatable, in\n"
    "order); without --data, against the editor's settings (Edit, Settings: the extra\n"
    "folders, then the game folder's data/common).\n"
    "\n"
    "Your templates are kept in the folder the editor's settings name (Edit, Settings),\n"
    "by default \"templates\" in the editor's data folder; --templates DIR chooses another.\n"
    "\n"
    "get and set take the wildcards of find in PATH; set then changes every row selected.\n"
    "check, lint, refs, export, import, set, find, replace and apply take many files and\n"
    "folders, work on --jobs N threads (all cores by default), show a progress bar on a\n"
    "terminal and end with a summary line on standard error that names what each count is;\n"
    "the exit code is the worst of the files' (find: 0 when any file has a match).\n"
    "\n"
    "Wrong commands or arguments exit with 64.";

// The command line by the bytes the system gave. The parser works on text; an argument whose
// bytes are no valid text in the locale's encoding would, decoded, name another file (and two
// such names may decode alike). Such an argument goes to the parser marked with its place,
// a private-use character at its end, so that its bytes are found again after parsing.
class CommandLine
{
public:
    CommandLine(int argc, char **argv) : m_bytes(argv, argv + argc) {}

    QStringList forParser() const
    {
        QStringList texts;
        for (std::size_t index = 0; index < m_bytes.size(); ++index) {
            QString text = QString::fromLocal8Bit(m_bytes[index]);
            if (text.toLocal8Bit() != m_bytes[index] && index < MostMarked) {
                text += QChar(char16_t(FirstMark + index));
            }
            texts.append(text);
        }
        return texts;
    }

    // The file a parsed argument or option value names. A value taken from inside an
    // argument ("--output=OUT", "-oOUT") is the end of that argument's bytes.
    FilePath path(const QString &parsed) const
    {
        const char16_t last = parsed.isEmpty() ? 0 : parsed.back().unicode();
        if (last < FirstMark || last >= FirstMark + std::min(m_bytes.size(), MostMarked)) {
            return FilePath(parsed);
        }
        const QByteArray &bytes = m_bytes[last - FirstMark];
        const QString text = parsed.chopped(1);
        for (qsizetype start = 0; start < bytes.size(); ++start) {
            if (QString::fromLocal8Bit(bytes.mid(start)) == text) {
                return FilePath(text, bytes.mid(start));
            }
        }
        return FilePath(text);
    }

    QList<FilePath> paths(const QStringList &parsed) const
    {
        QList<FilePath> result;
        result.reserve(parsed.size());
        for (const QString &argument : parsed) {
            result.append(path(argument));
        }
        return result;
    }

private:
    static constexpr char16_t FirstMark = 0xE000;
    static constexpr std::size_t MostMarked = 0x1900;

    std::vector<QByteArray> m_bytes;
};

int usageError(const QCommandLineParser &parser, const QString &message)
{
    writeError(QStringLiteral("glazewright-cli: ") + message);
    writeError(parser.helpText());
    return Usage;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("glazewright-cli %s\n%s", ProgramVersion, ProgramLicenceText);
        return Success;
    }
    // Pictures need their own (GUI) application object and libraries no other command
    // loads: they are drawn by a program of their own.
    if (isPictureCommand(argc, argv)) {
        return runPictureProgram(argc, argv);
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glazewright-cli"));
    const CommandLine commandLine(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Reads, describes, checks and rewrites Kelmora material files (._xmat).\n\n") +
        QString::fromLatin1(HelpText));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption jobsOption(QStringLiteral("jobs"),
                                        QStringLiteral("Threads for many files (all cores)."),
                                        QStringLiteral("N"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Output file of export and set."),
                                          QStringLiteral("OUT"));
    const QCommandLineOption dryRunOption(QStringLiteral("dry-run"),
                                          QStringLiteral("set: print what would change."));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("new: print the kinds of material."));
    const QCommandLineOption displayOption(
        QStringLiteral("display"), QStringLiteral("get: print values as the tree shows them."));
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("lint, refs: a data folder textures are found in (repeatable)."),
        QStringLiteral("DIR"));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("lint: one JSON document."));
    const QCommandLineOption unusedOption(
        QStringLiteral("unused"), QStringLiteral("refs: the image files no material uses."));
    const QCommandLineOption classOption(QStringLiteral("class"),
                                         QStringLiteral("find, replace: rows of objects of CLASS."),
                                         QStringLiteral("CLASS"));
    const QCommandLineOption valueOption(
        QStringLiteral("value"), QStringLiteral("find, replace: rows whose value matches REGEX."),
        QStringLiteral("REGEX"));
    const QCommandLineOption feedsOption(
        QStringLiteral("feeds"),
        QStringLiteral("find, replace: rows of the element feeding INPUT directly."),
        QStringLiteral("INPUT"));
    const QCommandLineOption feedsAnyOption(
        QStringLiteral("feeds-any"),
        QStringLiteral("find, replace: rows of elements feeding INPUT at any distance."),
        QStringLiteral("INPUT"));
    const QCommandLineOption regexOption(QStringLiteral("regex"),
                                         QStringLiteral("replace: FROM is a regular expression."));
    const QCommandLineOption replaceOption(
        QStringLiteral("replace"), QStringLiteral("template add: replace a template of that name."));
    const QCommandLineOption templatesOption(
        QStringLiteral("templates"),
        QStringLiteral("template, new: the folder of your templates (the editor's by default)."),
        QStringLiteral("DIR"));
    parser.addOptions({jobsOption, outputOption, dryRunOption, displayOption, dataOption,
                       jsonOption, unusedOption, classOption, valueOption, feedsOption,
                       feedsAnyOption, regexOption, listOption, replaceOption, templatesOption});
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("describe, rows, check, resave, new, template, export, import, get, set, "
                       "diff, lint, refs, find, replace or apply"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The command's files."),
                                 QStringLiteral("FILE..."));
    if (!parser.parse(commandLine.forParser())) {
        return usageError(parser, parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        const QByteArray help = parser.helpText().toLocal8Bit();
        std::fwrite(help.constData(), 1, help.size(), stdout);
        return Success;
    }
    // The arguments as files, and as text for all else.
    QList<FilePath> files = commandLine.paths(parser.positionalArguments());
    if (files.isEmpty()) {
        return usageError(parser, QStringLiteral("no command given"));
    }
    const QString command = files.takeFirst().text();
    QStringList arguments;
    for (const FilePath &file : files) {
        arguments.append(file.text());
    }
    if (command == QLatin1String("describe") || command == QLatin1String("rows")) {
        if (arguments.size() != 1) {
            return usageError(parser, command + QStringLiteral(" takes one FILE"));
        }
        return command == QLatin1String("describe")
                   ? commands::describe(files[0], commands::Ending::LeaveForExit)
                   : commands::rows(files[0], RowsEnding);
    }
    commands::BatchOptions options;
    if (parser.isSet(jobsOption)) {
        bool ok = false;
        options.jobs = parser.value(jobsOption).toInt(&ok);
        if (!ok || options.jobs < 1) {
            return usageError(parser, QStringLiteral("--jobs takes a number of 1 or more"));
        }
    }
    if (parser.isSet(outputOption)) {
        options.output = commandLine.path(parser.value(outputOption));
    }
    options.dryRun = parser.isSet(dryRunOption);
    const auto templateFolder = [&] {
        return parser.isSet(templatesOption) ? parser.value(templatesOption)
                                             : commands::editorTemplateFolder();
    };
    if (command == QLatin1String("check")) {
        if (arguments.isEmpty()) {
            return usageError(parser, QStringLiteral("check takes one or more FILEs"));
        }
        return commands::check(files, options);
    }
    if (command == QLatin1String("lint") || command == QLatin1String("refs")) {
        if (arguments.isEmpty()) {
            return usageError(parser, command + QStringLiteral(" takes one or more FILEs or "
                                                               "FOLDERs"));
        }
        commands::DataOptions data;
        data.dataFolders = parser.values(dataOption);
        return command == QLatin1String("lint")
                   ? commands::lint(files, data, parser.isSet(jsonOption), options)
                   : commands::refs(files, data, parser.isSet(unusedOption), options);
    }
    if (command == QLatin1String("export")) {
        if (arguments.isEmpty()) {
            return usageError(parser, QStringLiteral("export takes FILE [OUT.json]"));
        }
        return commands::exportJson(files, options);
    }
    if (command == QLatin1String("import")) {
        if (arguments.isEmpty()) {
            return usageError(parser, QStringLiteral("import takes IN.json and OUT"));
        }
        if (arguments.size() == 2 && !arguments[1].endsWith(QLatin1String(".json")) &&
            !QFileInfo(arguments[1]).isDir()) {
            return commands::importJson(files[0], files[1]);
        }
        return commands::importJsonFiles(files, options);
    }
    if (command == QLatin1String("get")) {
        if (arguments.size() < 2) {
            return usageError(parser, QStringLiteral("get takes FILE and PATH..."));
        }
        return commands::get(files[0], arguments.mid(1), parser.isSet(displayOption));
    }
    if (command == QLatin1String("set")) {
        if (arguments.size() < 2) {
            return usageError(parser, QStringLiteral("set takes FILE... and PATH=VALUE..."));
        }
        const int result = commands::set(files, options);
        return result == 64 ? usageError(parser, QStringLiteral("wrong arguments to set")) : result;
    }
    if (command == QLatin1String("diff")) {
        if (arguments.size() != 2) {
            return usageError(parser, QStringLiteral("diff takes A and B"));
        }
        return commands::diff(files[0], files[1]);
    }
    if (command == QLatin1String("find") || command == QLatin1String("replace")) {
        const bool replacing = command == QLatin1String("replace");
        if (arguments.size() < (replacing ? 4 : 2)) {
            return usageError(parser, replacing ? QStringLiteral("replace takes PATH-PATTERN FROM "
                                                                 "TO FILE|FOLDER...")
                                                : QStringLiteral("find takes PATH-PATTERN "
                                                                 "FILE|FOLDER..."));
        }
        if (parser.isSet(feedsOption) && parser.isSet(feedsAnyOption)) {
            return usageError(parser, QStringLiteral("--feeds or --feeds-any, not both"));
        }
        workspace::QueryText query;
        query.path = arguments[0].toStdString();
        query.className = parser.value(classOption).toStdString();
        query.value = parser.value(valueOption).toStdString();
        query.feedsAny = parser.isSet(feedsAnyOption);
        query.feeds = parser.value(query.feedsAny ? feedsAnyOption : feedsOption).toStdString();
        if (!replacing) {
            return commands::find(query, files.mid(1), options);
        }
        workspace::EditText edit;
        edit.action = workspace::EditText::Action::Replace;
        edit.from = arguments[1].toStdString();
        edit.to = arguments[2].toStdString();
        edit.regex = parser.isSet(regexOption);
        return commands::replace(query, edit, files.mid(3), options);
    }
    if (command == QLatin1String("apply")) {
        if (arguments.size() < 2) {
            return usageError(parser, QStringLiteral("apply takes RECIPE.json FILE|FOLDER..."));
        }
        return commands::apply(files[0], files.mid(1), options);
    }
    if (command == QLatin1String("new")) {
        if (parser.isSet(listOption) && arguments.isEmpty()) {
            return commands::listMaterialKinds();
        }
        if (arguments.size() != 2 || parser.isSet(listOption)) {
            return usageError(parser, QStringLiteral("new takes KIND and OUT, or --list"));
        }
        const QString folder = templateFolder();
        if (!TemplateLibrary::shaderKinds().contains(arguments[0]) &&
            !TemplateStore(folder).userEntry(arguments[0])) {
            return usageError(parser, QStringLiteral("unknown kind of material: ") + arguments[0]);
        }
        return commands::newFromTemplate(folder, arguments[0], files[1]);
    }
    if (command == QLatin1String("template")) {
        const QString action = arguments.value(0);
        if (action == QLatin1String("add") && (arguments.size() == 3 || arguments.size() == 4)) {
            return commands::templateAdd(templateFolder(), arguments[1], files[2],
                                         arguments.value(3), parser.isSet(replaceOption));
        }
        if (action == QLatin1String("list") && arguments.size() == 1) {
            return commands::templateList(templateFolder());
        }
        if (action == QLatin1String("remove") && arguments.size() == 2) {
            return commands::templateRemove(templateFolder(), arguments[1]);
        }
        return usageError(parser, QStringLiteral("template takes add NAME FILE [ELEMENT-PATH], "
                                                 "list, or remove NAME"));
    }
    if (command == QLatin1String("resave")) {
        if (arguments.size() != 2) {
            return usageError(parser, QStringLiteral("resave takes IN and OUT"));
        }
        return commands::resave(files[0], files[1]);
    }
    return usageError(parser, QStringLiteral("unknown command: ") + command);
}
