// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemplateCommands.h"

#include "CommandErrors.h"
#include "CliCommand.h"
#include "DataFolders.h"
#include "MaterialDocument.h"
#include "TemplateLibrary.h"
#include "TemplateStore.h"
#include "xmatFile.h"

#include <QRegularExpression>

#include <cstdio>

namespace commands {

namespace {

// Converts to UTF-8 and appends the newline so the line goes out in a single fwrite.
void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

// Any refusal from the template store becomes the Unreadable exit code after its message.
int refused(const QString &error)
{
    writeError(QStringLiteral("glazewright-cli: ") + error);
    return Unreadable;
}

} // namespace

QString editorTemplateFolder()
{
    // Reads the editor's saved settings on each call rather than caching the folder.
    return assets::DataFolders::loadEditorSettings().userTemplateFolder();
}

int templateAdd(const QString &folder, const QString &name, const FilePath &file,
                const QString &elementPath, bool replace)
{
    // A bad name is a usage error and is checked before the material file is opened.
    const QString problem = TemplateStore::nameProblem(name);
    if (!problem.isEmpty()) {
        writeError(QStringLiteral("glazewright-cli: ") + problem);
        return Usage;
    }
    int index = -1;
    if (!elementPath.isEmpty()) {
        // Accepts "ShaderElements[3]" or "Data/ShaderElements[3]" and nothing else; at most nine
        // digits keep toInt within int range (999999999 fits). Static so the pattern is compiled
        // once.
        static const QRegularExpression elementForm(
            QStringLiteral("^(?:Data/)?ShaderElements\\[([0-9]{1,9})\\]$"));
        const QRegularExpressionMatch match = elementForm.match(elementPath);
        if (!match.hasMatch()) {
            writeError(QStringLiteral("glazewright-cli: ELEMENT-PATH names one element, as "
                                      "Data/ShaderElements[0]: ") +
                       elementPath);
            return Usage;
        }
        // index stays -1 when no ELEMENT-PATH was given, which selects the whole material below.
        index = match.captured(1).toInt();
    }
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(file, &error);
    if (!document) {
        return unreadable(file, error);
    }
    TemplateStore store(folder);
    // Whether the document has an element at `index` is left to saveElement, which refuses through
    // `error`.
    const bool saved = index < 0 ? store.saveMaterial(document->file(), name, replace, &error)
                                 : store.saveElement(document->file(), index, name, replace,
                                                     &error);
    return saved ? Success : refused(error);
}

int templateList(const QString &folder)
{
    const TemplateStore store(folder);
    // An unusable entry is reported and skipped; the exit code stays Success.
    for (const TemplateStore::Entry &entry : store.entries()) {
        if (!entry.usable()) {
            writeError(QStringLiteral("glazewright-cli: template %1: unreadable: %2")
                           .arg(entry.name, entry.problem));
            continue;
        }
        // One tab-separated line per entry, e.g. "Glass<TAB>material<TAB>CLASS<TAB>user" for a
        // user's material template.
        printLine(entry.name + QLatin1Char('\t') +
                  (entry.kind == TemplateStore::Kind::Material ? QStringLiteral("material")
                                                               : QStringLiteral("element")) +
                  QLatin1Char('\t') + entry.className + QLatin1Char('\t') +
                  (entry.generic ? QStringLiteral("generic") : QStringLiteral("user")));
    }
    return Success;
}

int templateRemove(const QString &folder, const QString &name)
{
    TemplateStore store(folder);
    QString error;
    return store.remove(name, &error) ? Success : refused(error);
}

int newFromTemplate(const QString &folder, const QString &name, const FilePath &outPath)
{
    const TemplateStore store(folder);
    QString error;
    // On failure the exit code depends on the name: a shader kind or an existing user entry that
    // still fails gives Unreadable, any other name Usage.
    const std::unique_ptr<MaterialDocument> document = store.newMaterial(name, &error);
    if (!document) {
        writeError(QStringLiteral("glazewright-cli: ") + error);
        const bool known = TemplateLibrary::shaderKinds().contains(name) ||
                           store.userEntry(name).has_value();
        return known ? Unreadable : Usage;
    }
    if (!document->save(outPath, &error)) {
        unreadable(outPath, error);
        return Unreadable;
    }
    return Success;
}

// Their entries in the table of commands.
namespace {

// Shared by the option lists of both commands, so --templates means the same folder for new and
// template.
const CliOption TemplatesOption{
    15, {QStringLiteral("templates")},
    QStringLiteral("template, new: the folder of your templates (the editor's by default)."),
    QStringLiteral("DIR")};

// The --templates value when given, else the folder from the editor's settings.
QString templateFolder(const CliCall &call)
{
    const QString option = TemplatesOption.names.first();
    return call.isSet(option) ? call.value(option) : editorTemplateFolder();
}

int runNew(const CliCall &call)
{
    const QStringList &arguments = call.arguments();
    const bool list = call.isSet(QStringLiteral("list"));
    // --list alone prints the kinds; --list combined with arguments falls to the usage error
    // below.
    if (list && arguments.isEmpty()) {
        return listMaterialKinds();
    }
    if (arguments.size() != 2 || list) {
        return call.usage(QStringLiteral("new takes KIND and OUT, or --list"));
    }
    const QString folder = templateFolder(call);
    // An unknown kind is refused here as a usage error before anything is written; newFromTemplate
    // repeats the lookup when creating.
    if (!TemplateLibrary::shaderKinds().contains(arguments[0]) &&
        !TemplateStore(folder).userEntry(arguments[0])) {
        return call.usage(QStringLiteral("unknown kind of material: ") + arguments[0]);
    }
    // files()[1] is the OUT argument as a file path.
    return newFromTemplate(folder, arguments[0], call.files()[1]);
}

int runTemplate(const CliCall &call)
{
    const QStringList &arguments = call.arguments();
    const QString action = arguments.value(0);
    // "add NAME FILE" or "add NAME FILE ELEMENT-PATH"; arguments.value(3) is empty when the path
    // is absent, which templateAdd reads as the whole file.
    if (action == QLatin1String("add") && (arguments.size() == 3 || arguments.size() == 4)) {
        return templateAdd(templateFolder(call), arguments[1], call.files()[2], arguments.value(3),
                           call.isSet(QStringLiteral("replace")));
    }
    if (action == QLatin1String("list") && arguments.size() == 1) {
        return templateList(templateFolder(call));
    }
    if (action == QLatin1String("remove") && arguments.size() == 2) {
        return templateRemove(templateFolder(call), arguments[1]);
    }
    // Every other action or word count lands here.
    return call.usage(
        QStringLiteral("template takes add NAME FILE [ELEMENT-PATH], list, or remove NAME"));
}

// batch is true and ownProgram false, so this runs inside glazewright-cli rather than the pictures
// program.
const CliRegistration newCommand(CliCommand{
    .name = QStringLiteral("new"),
    .helpOrder = 50,
    .usages = {{"new KIND OUT",
                "Write a new material of a shader kind (default, leafs,\n"
                "particle, light-streaks, sky-dome) to OUT. Exit 0, 2 when OUT\n"
                "cannot be written, 64 for an unknown kind."},
               {"new NAME OUT",
                "Write a new material from your material template NAME: a\n"
                "copy with fresh element tokens, its links following them."},
               {"new --list", "Print the kinds of new materials, one a line."}},
    .options = {{13, {QStringLiteral("list")}, QStringLiteral("new: print the kinds of material."),
                 {}},
                TemplatesOption},
    .batch = true,
    .ownProgram = false,
    .run = runNew,
});

const CliRegistration templateCommand(CliCommand{
    .name = QStringLiteral("template"),
    .helpOrder = 60,
    .usages = {{"template add NAME FILE [ELEMENT-PATH] [--replace]",
                "Keep FILE, or its element ELEMENT-PATH (\"Data/ShaderElements[0]\"),\n"
                "as your template NAME. A name in use is refused without\n"
                "--replace; names hold none of / \\ : * ? \" < > | nor control\n"
                "characters. Exit 0, 2 when FILE cannot be read or the template\n"
                "cannot be written, 64 for a bad name or path."},
               {"template list",
                "Print every template, yours first:\n"
                "\"NAME<TAB>material|element<TAB>CLASS<TAB>user|generic\". A\n"
                "template file that cannot be read is named on standard error\n"
                "and skipped."},
               {"template remove NAME", "Delete your template NAME. Exit 0, or 2."}},
    .options = {{14, {QStringLiteral("replace")},
                 QStringLiteral("template add: replace a template of that name."), {}},
                TemplatesOption},
    .batch = true,
    .ownProgram = false,
    .run = runTemplate,
});

} // namespace

} // namespace commands
