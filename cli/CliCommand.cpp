// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliCommand.h"

#include "CommandErrors.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace commands {

namespace {

// The command line by the bytes the system gave. The parser works on text; an argument whose
// bytes are no valid text in the locale's encoding would, decoded, name another file (and two
// such names may decode alike). Such an argument goes to the parser marked with its place,
// a private-use character at its end, so that its bytes are found again after parsing.
class CommandLine
{
public:
    // Only a reference to the bytes is kept, so the vector must outlive this object;
    // runCommandLine() keeps its `arguments` for the whole call.
    explicit CommandLine(const std::vector<QByteArray> &bytes) : m_bytes(bytes) {}

    // Index 0 is the program's name and is checked like the rest. An argument whose decoded text
    // does not encode back to the same bytes gets the mark U+E000 plus its index; for example,
    // argument 3 ends in U+E003. Arguments from index MostMarked on stay unmarked.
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
        // An empty value gives 0, which is below FirstMark, so it becomes a plain path.
        const char16_t last = parsed.isEmpty() ? 0 : parsed.back().unicode();
        // Only a mark that names an existing argument is taken. U+E000 plus MostMarked ends at
        // U+F8FF, the end of the private-use block of the Basic Multilingual Plane.
        if (last < FirstMark || last >= FirstMark + std::min(m_bytes.size(), MostMarked)) {
            return FilePath(parsed);
        }
        // The parser may hand back only part of the argument, such as OUT from "--output=OUT".
        // Tails of the argument's bytes are tried from the longest down, and the first one that
        // decodes to the value gives its bytes. For "-o\xff" in a UTF-8 locale, the tail starting
        // at 2 decodes to the same replacement character as the value.
        const QByteArray &bytes = m_bytes[last - FirstMark];
        const QString text = parsed.chopped(1);
        for (qsizetype start = 0; start < bytes.size(); ++start) {
            if (QString::fromLocal8Bit(bytes.mid(start)) == text) {
                return FilePath(text, bytes.mid(start));
            }
        }
        // No tail decodes to the value, so the file is named by its text alone.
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
    // U+E000 is the first private-use code point, so marks cannot be confused with ordinary
    // letters.
    static constexpr char16_t FirstMark = 0xE000;
    static constexpr std::size_t MostMarked = 0x1900;

    const std::vector<QByteArray> &m_bytes;
};

// Appended after the commands' usages by cliHelpText(), so it follows every command in --help.
const char *const SharedHelp =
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

// Where the help of a usage starts, and the longest synopsis that still fits before it.
constexpr int HelpColumn = 22;
// A synopsis shares its line with the help only if it is at most HelpColumn - Indent -
// GapAfterSynopsis = 18 characters, which leaves at least two spaces before the help.
constexpr int Indent = 2;
constexpr int GapAfterSynopsis = 2;

// The options every batch command reads before it runs.
const CliOption JobsOption{1, {QStringLiteral("jobs")},
                           QStringLiteral("Threads for many files (all cores)."),
                           QStringLiteral("N")};
const CliOption OutputOption{2, {QStringLiteral("o"), QStringLiteral("output")},
                             QStringLiteral("Output file of export, set and merge."),
                             QStringLiteral("OUT")};
const CliOption DryRunOption{3, {QStringLiteral("dry-run")},
                             QStringLiteral("set: print what would change."), {}};

// "glazewright-cli: MESSAGE" and the help on standard error.
int usageError(const QCommandLineParser &parser, const QString &message)
{
    // writeError() adds the line end after each part. The exit code is always Usage (64).
    writeError(QStringLiteral("glazewright-cli: ") + message);
    writeError(parser.helpText());
    return Usage;
}

// A function-local static exists before its first use. Registrations at namespace scope in other
// files, which run during static initialisation in no fixed order, therefore always find the
// vector.
std::vector<CliCommand> &table()
{
    static std::vector<CliCommand> commands;
    return commands;
}

// Every option of every command, once, in help order.
std::vector<CliOption> allOptions()
{
    // The three shared options come first. A later option is dropped when its first name is
    // already listed, and the stable sort keeps equal helpOrders in the order they were met.
    std::vector<CliOption> options{JobsOption, OutputOption, DryRunOption};
    for (const CliCommand &command : cliCommands()) {
        for (const CliOption &option : command.options) {
            const bool known = std::any_of(options.begin(), options.end(), [&](const CliOption &o) {
                return o.names.first() == option.names.first();
            });
            if (!known) {
                options.push_back(option);
            }
        }
    }
    std::stable_sort(options.begin(), options.end(),
                     [](const CliOption &a, const CliOption &b) { return a.helpOrder < b.helpOrder; });
    return options;
}

// "describe, rows, ... or apply": the commands this program runs itself.
QString commandNames()
{
    // With no names the result is empty, and with one name it is that name. ["check", "export",
    // "get"] gives "check, export or get".
    QStringList names;
    for (const CliCommand &command : cliCommands()) {
        if (!command.ownProgram) {
            names.append(command.name);
        }
    }
    if (names.size() < 2) {
        return names.join(QString());
    }
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

void appendUsage(QString &text, const CliUsage &usage)
{
    // usage.synopsis and usage.help are decoded as Latin-1. A short one-line synopsis is padded to
    // column 22 and carries the first help line. Otherwise every synopsis line stands alone and
    // every help line goes below. split() always yields at least one element, so takeFirst() has
    // something to take.
    const QString synopsis = QString::fromLatin1(usage.synopsis);
    QStringList help = QString::fromLatin1(usage.help).split(QLatin1Char('\n'));
    const QString indent(Indent, QLatin1Char(' '));
    if (!synopsis.contains(QLatin1Char('\n')) &&
        synopsis.size() <= HelpColumn - Indent - GapAfterSynopsis) {
        text += indent + synopsis.leftJustified(HelpColumn - Indent) + help.takeFirst() +
                QLatin1Char('\n');
    } else {
        for (const QString &line : synopsis.split(QLatin1Char('\n'))) {
            text += indent + line + QLatin1Char('\n');
        }
    }
    // For a long synopsis such as "set FILE... PATH=VALUE...", all help lines land here, starting
    // at column 22.
    for (const QString &line : std::as_const(help)) {
        text += QString(HelpColumn, QLatin1Char(' ')) + line + QLatin1Char('\n');
    }
}

} // namespace

// The parser is held by reference; runCommandLine() keeps it alive until `run` returns.
// m_arguments holds each file's text in the same order as m_files.
CliCall::CliCall(const QCommandLineParser &parser, QString command, QList<FilePath> files,
                 BatchOptions options, Ending ending)
    : m_parser(parser)
    , m_command(std::move(command))
    , m_files(std::move(files))
    , m_options(std::move(options))
    , m_ending(ending)
{
    for (const FilePath &file : std::as_const(m_files)) {
        m_arguments.append(file.text());
    }
}

bool CliCall::isSet(const QString &option) const
{
    return m_parser.isSet(option);
}

QString CliCall::value(const QString &option) const
{
    return m_parser.value(option);
}

QStringList CliCall::values(const QString &option) const
{
    return m_parser.values(option);
}

int CliCall::usage(const QString &message) const
{
    return usageError(m_parser, message);
}

// upper_bound puts the command after any command with the same helpOrder, so ties keep the order
// in which the registrations ran.
CliRegistration::CliRegistration(CliCommand command)
{
    std::vector<CliCommand> &commands = table();
    const auto at = std::upper_bound(
        commands.begin(), commands.end(), command.helpOrder,
        [](int order, const CliCommand &other) { return order < other.helpOrder; });
    commands.insert(at, std::move(command));
}

const std::vector<CliCommand> &cliCommands()
{
    return table();
}

const CliCommand *findCliCommand(const QString &name)
{
    // Linear search; the first command with the name wins.
    for (const CliCommand &command : cliCommands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

QString cliHelpText()
{
    QString text = QStringLiteral("Commands:\n");
    for (const CliCommand &command : cliCommands()) {
        for (const CliUsage &usage : command.usages) {
            appendUsage(text, usage);
        }
    }
    return text + QString::fromLatin1(SharedHelp);
}

// The parser does not know the command when it parses, so it accepts every option of every
// command. A command that does not take an option simply never reads it.
int runCommandLine(const std::vector<QByteArray> &arguments, Ending ending)
{
    const CommandLine commandLine(arguments);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Reads, describes, checks and rewrites Kelmora material files (._xmat).\n\n") +
        cliHelpText());
    const QCommandLineOption helpOption = parser.addHelpOption();
    for (const CliOption &option : allOptions()) {
        parser.addOption(option.valueName.isEmpty()
                             ? QCommandLineOption(option.names, option.description)
                             : QCommandLineOption(option.names, option.description,
                                                  option.valueName));
    }
    parser.addPositionalArgument(QStringLiteral("command"), commandNames());
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The command's files."),
                                 QStringLiteral("FILE..."));
    // The marked texts go to the parser, so paths() and path() can find each argument's bytes
    // again.
    if (!parser.parse(commandLine.forParser())) {
        return usageError(parser, parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        // Help goes to standard output in the locale's encoding, with exit 0. Errors go to
        // standard error with exit 64.
        const QByteArray help = parser.helpText().toLocal8Bit();
        std::fwrite(help.constData(), 1, std::size_t(help.size()), stdout);
        return Success;
    }
    // The arguments as files, and as text for all else.
    QList<FilePath> files = commandLine.paths(parser.positionalArguments());
    // The first positional argument is the command's name. The rest are its files.
    if (files.isEmpty()) {
        return usageError(parser, QStringLiteral("no command given"));
    }
    const QString name = files.takeFirst().text();
    const CliCommand *command = findCliCommand(name);
    BatchOptions options;
    // An unknown name still has its shared options checked first, so a bad --jobs is reported
    // before "unknown command". Commands with `batch` false keep the default BatchOptions.
    if (command == nullptr || command->batch) {
        if (parser.isSet(JobsOption.names.first())) {
            bool ok = false;
            // "4" is accepted. "0", "-2" and "abc" are refused.
            options.jobs = parser.value(JobsOption.names.first()).toInt(&ok);
            if (!ok || options.jobs < 1) {
                return usageError(parser, QStringLiteral("--jobs takes a number of 1 or more"));
            }
        }
        if (parser.isSet(OutputOption.names.first())) {
            // The value goes through path() so that -o keeps the bytes the system gave.
            options.output = commandLine.path(parser.value(OutputOption.names.first()));
        }
        options.dryRun = parser.isSet(DryRunOption.names.first());
    }
    if (command == nullptr) {
        return usageError(parser, QStringLiteral("unknown command: ") + name);
    }
    return command->run(CliCall(parser, name, std::move(files), options, ending));
}

} // namespace commands
