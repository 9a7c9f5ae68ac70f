// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemplateCommands.h"

#include "CommandErrors.h"
#include "DataFolders.h"
#include "MaterialDocument.h"
#include "TemplateLibrary.h"
#include "TemplateStore.h"
#include "xmatFile.h"

#include <QRegularExpression>

#include <cstdio>

namespace commands {

namespace {

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

int refused(const QString &error)
{
    writeError(QStringLiteral("glazewright-cli: ") + error);
    return Unreadable;
}

} // namespace

QString editorTemplateFolder()
{
    return assets::DataFolders::loadEditorSettings().userTemplateFolder();
}

int templateAdd(const QString &folder, const QString &name, const FilePath &file,
                const QString &elementPath, bool replace)
{
    const QString problem = TemplateStore::nameProblem(name);
    if (!problem.isEmpty()) {
        writeError(QStringLiteral("glazewright-cli: ") + problem);
        return Usage;
    }
    int index = -1;
    if (!elementPath.isEmpty()) {
        static const QRegularExpression elementForm(
            QStringLiteral("^(?:Data/)?ShaderElements\\[([0-9]{1,9})\\]$"));
        const QRegularExpressionMatch match = elementForm.match(elementPath);
        if (!match.hasMatch()) {
            writeError(QStringLiteral("glazewright-cli: ELEMENT-PATH names one element, as "
                                      "Data/ShaderElements[0]: ") +
                       elementPath);
            return Usage;
        }
        index = match.captured(1).toInt();
    }
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(file, &error);
    if (!document) {
        return unreadable(file.text(), error);
    }
    TemplateStore store(folder);
    const bool saved = index < 0 ? store.saveMaterial(document->file(), name, replace, &error)
                                 : store.saveElement(document->file(), index, name, replace,
                                                     &error);
    return saved ? Success : refused(error);
}

int templateList(const QString &folder)
{
    const TemplateStore store(folder);
    for (const TemplateStore::Entry &entry : store.entries()) {
        if (!entry.usable()) {
            writeError(QStringLiteral("glazewright-cli: template %1: unreadable: %2")
                           .arg(entry.name, entry.problem));
            continue;
        }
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
    const std::unique_ptr<MaterialDocument> document = store.newMaterial(name, &error);
    if (!document) {
        writeError(QStringLiteral("glazewright-cli: ") + error);
        const bool known = TemplateLibrary::shaderKinds().contains(name) ||
                           store.userEntry(name).has_value();
        return known ? Unreadable : Usage;
    }
    if (!document->save(outPath, &error)) {
        writeError(outPath.text() + QStringLiteral(": ") + error);
        return Unreadable;
    }
    return Success;
}

} // namespace commands
