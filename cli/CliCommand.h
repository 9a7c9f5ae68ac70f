// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExchangeCommands.h"
#include "FileCommands.h"
#include "FilePath.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QCommandLineParser;

// The commands of glazewright-cli as a table: each command file registers its entries
// (name, help, options, run function) with a CliRegistration at namespace scope, and the
// tool, its --help and the fuzz target all go through runCommandLine().
namespace commands {

// An option as --help lists it. Several commands may take the same option; they name it
// alike, and it is listed once, at `helpOrder` among the others.
struct CliOption
{
    int helpOrder = 0;
    QStringList names;
    QString description;
    QString valueName; // empty for a switch
};

// What a command's run function is given.
class CliCall
{
public:
    CliCall(const QCommandLineParser &parser, QString command, QList<FilePath> files,
            BatchOptions options, Ending ending);

    const QString &command() const { return m_command; }
    // The arguments after the command, as files and as text.
    const QList<FilePath> &files() const { return m_files; }
    const QStringList &arguments() const { return m_arguments; }
    const BatchOptions &options() const { return m_options; }
    // How a command that builds a big model leaves it (see FileCommands.h).
    Ending ending() const { return m_ending; }

    bool isSet(const QString &option) const;
    QString value(const QString &option) const;
    QStringList values(const QString &option) const;

    // "glazewright-cli: MESSAGE" and the help on standard error; returns Usage.
    int usage(const QString &message) const;

private:
    const QCommandLineParser &m_parser;
    QString m_command;
    QList<FilePath> m_files;
    QStringList m_arguments;
    BatchOptions m_options;
    Ending m_ending;
};

struct CliUsage
{
    // As --help shows it; a second line starts with its own indent.
    const char *synopsis;
    // Lines as --help shows them from its description column.
    const char *help;
};

struct CliCommand
{
    QString name;
    // The place of the command in --help and in the list of commands.
    int helpOrder = 0;
    // Most commands have one usage; "new" has three.
    std::vector<CliUsage> usages;
    std::vector<CliOption> options;
    // --jobs, --output and --dry-run are read, and --jobs checked, before the command runs.
    bool batch = true;
    // Drawn by glazewright-cli-pictures, which glazewright-cli hands the whole command line
    // to; `run` is then the part that needs no display (the fuzz target's).
    bool ownProgram = false;
    int (*run)(const CliCall &call) = nullptr;
};

// Adds a command to the table when the program starts.
struct CliRegistration
{
    explicit CliRegistration(CliCommand command);
};

// Every command, in help order.
const std::vector<CliCommand> &cliCommands();
const CliCommand *findCliCommand(const QString &name);

// The text --help shows above the options: the commands and what they share.
QString cliHelpText();

// Parses `arguments` (the program's name first, by the bytes the system gave) and runs the
// command; returns the exit code. Commands drawn by another program run their `run` here.
int runCommandLine(const std::vector<QByteArray> &arguments, Ending ending);

} // namespace commands
