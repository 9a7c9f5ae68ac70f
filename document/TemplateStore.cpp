// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemplateStore.h"

#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "ModelList.h"
#include "SafeFileWriter.h"
#include "ShaderClasses.h"
#include "TemplateLibrary.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace vxDummyClass;

namespace {

// User templates live in these two subfolders of the user folder, so pathFor and userEntries both
// build "USER/materials/NAME._xmat" or "USER/elements/NAME._xmat" from them.
const QString MaterialsFolder = QStringLiteral("materials");
const QString ElementsFolder = QStringLiteral("elements");
// The dot is part of the extension, so chopping its size from "Rust._xmat" leaves the template
// name "Rust".
const QString Extension = QStringLiteral("._xmat");

// Every failing method reports through this, so callers may pass a null error pointer and still
// get the false or null result.
void setError(QString *error, const QString &text)
{
    if (error != nullptr) {
        *error = text;
    }
}

// A copy of the material in a document of its own, so the shape edits can work on it.
std::unique_ptr<MaterialDocument> copyOf(const xmatFile &file)
{
    MaterialDocument::Contents contents;
    // The new document owns what clone returns and gets an empty path, so it is unsaved and edits
    // made on it leave the caller's file alone.
    contents.file.reset(static_cast<xmatFile *>(file.clone()));
    return MaterialDocument::adopt(QString(), std::move(contents));
}

QString classOf(const bCAccessorPropertyObject &object)
{
    // Used both for a material's Data, which gives its shader class, and for a single element,
    // which gives the element's class.
    return QString::fromStdString(object.ClassName.Value.str());
}

} // namespace

// An empty generic folder falls back to TemplateLibrary's default; the user folder is kept as
// given and is only created when write saves the first template.
TemplateStore::TemplateStore(QString userFolder, QString genericFolder)
    : m_userFolder(std::move(userFolder)),
      m_genericFolder(genericFolder.isEmpty() ? TemplateLibrary::defaultFolder()
                                              : std::move(genericFolder))
{
}

TemplateStore::~TemplateStore() = default;

QString TemplateStore::nameProblem(const QString &name)
{
    // The checks run in this order, and the first that fails gives the message: "  " is reported
    // as nameless, not as having surrounding blanks.
    if (name.trimmed().isEmpty()) {
        return QCoreApplication::translate("TemplateStore", "A template needs a name.");
    }
    // The size counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two toward the limit.
    if (name.size() > MaximumNameLength) {
        return QCoreApplication::translate("TemplateStore", "A template's name has at most %1 characters.").arg(MaximumNameLength);
    }
    if (name != name.trimmed()) {
        return QCoreApplication::translate("TemplateStore", "A template's name neither starts nor ends with a blank.");
    }
    if (name.endsWith(QLatin1Char('.'))) {
        return QCoreApplication::translate("TemplateStore", "A template's name does not end with a dot.");
    }
    for (const QChar c : name) {
        // This covers the C0 range, DEL, and any other character Qt puts in the control category,
        // such as U+0085.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) {
            return QCoreApplication::translate("TemplateStore", "A template's name holds no control characters.");
        }
        if (QStringLiteral("/\\:*?\"<>|").contains(c)) {
            return QCoreApplication::translate("TemplateStore", "A template's name holds none of / \\ : * ? \" < > |.");
        }
    }
    // Windows keeps these names for devices, whatever follows the first dot.
    static const QRegularExpression device(
        QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Anything after the first dot still matches: "nul.txt", "COM1" and "con.a.b" are refused,
    // while "console" is allowed because the device part must end at a dot or at the end.
    if (device.match(name).hasMatch()) {
        return QCoreApplication::translate("TemplateStore", "'%1' is the name of a device on Windows.").arg(name);
    }
    // `new KIND` keeps meaning our generic material.
    for (const QString &kind : TemplateLibrary::shaderKinds()) {
        // The comparison ignores case, so "Default" is refused too; this keeps a user template
        // from hiding a generic one in newMaterial.
        if (name.compare(kind, Qt::CaseInsensitive) == 0) {
            return QCoreApplication::translate("TemplateStore", "'%1' is the name of a generic template.").arg(name);
        }
    }
    return QString();
}

QString TemplateStore::pathFor(Kind kind, const QString &name) const
{
    // The name is not checked here; callers run nameProblem or take the name from an existing
    // entry first.
    return m_userFolder + QLatin1Char('/') +
           (kind == Kind::Material ? MaterialsFolder : ElementsFolder) + QLatin1Char('/') + name +
           Extension;
}

std::vector<TemplateStore::Entry> TemplateStore::userEntries() const
{
    std::vector<Entry> found;
    // Materials are collected before elements. The stable sort below keeps that order between two
    // entries whose names differ only in case.
    for (const Kind kind : {Kind::Material, Kind::Element}) {
        const QDir folder(m_userFolder + QLatin1Char('/') +
                          (kind == Kind::Material ? MaterialsFolder : ElementsFolder));
        const QStringList names =
            folder.entryList({QStringLiteral("*") + Extension}, QDir::Files, QDir::Name);
        for (const QString &fileName : names) {
            Entry entry;
            entry.name = fileName.chopped(Extension.size());
            entry.kind = kind;
            entry.path = folder.filePath(fileName);
            QString error;
            const std::unique_ptr<MaterialDocument> document =
                MaterialDocument::open(entry.path, &error);
            if (!document) {
                entry.problem = error;
            } else if (kind == Kind::Material) {
                entry.className = classOf(document->file().Data);
            } else {
                const std::optional<ModelList> list = ModelList::shaderElements(document->file());
                // An element template must hold exactly one element; when no list can be read at
                // all, the message reports 0.
                if (!list || list->size() != 1) {
                    entry.problem = QCoreApplication::translate("TemplateStore", "An element template holds one element; this "
                                               "file holds %1.")
                                        .arg(list ? qsizetype(list->size()) : 0);
                } else {
                    entry.className = classOf(*list->shader()->ShaderElements.front());
                }
            }
            found.push_back(std::move(entry));
        }
    }
    // Sorting ignores case, so "apple" comes before "Banana". Because userEntry returns the first
    // match, a material comes before an element of the same name.
    std::stable_sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return found;
}

std::vector<TemplateStore::Entry> TemplateStore::entries() const
{
    std::vector<Entry> found = userEntries();
    // The library is built here only to find the path of each generic material.
    TemplateLibrary library(m_genericFolder);
    for (const QString &kind : TemplateLibrary::shaderKinds()) {
        Entry entry;
        entry.name = kind;
        entry.generic = true;
        entry.path = library.materialPath(kind);
        QString error;
        // A generic material that cannot be opened is still listed, with its reason.
        if (const auto document = MaterialDocument::open(entry.path, &error)) {
            entry.className = classOf(document->file().Data);
        } else {
            entry.problem = error;
        }
        found.push_back(std::move(entry));
    }
    QString error;
    const QString elementsPath = m_genericFolder + QStringLiteral("/elements._xmat");
    // If the generic elements file cannot be opened or holds no element list, the list simply gets
    // no generic elements; no error is reported.
    if (const auto document = MaterialDocument::open(elementsPath, &error)) {
        if (const std::optional<ModelList> list = ModelList::shaderElements(document->file())) {
            for (const auto &element : list->shader()->ShaderElements) {
                Entry entry;
                // Each generic element is named after its class, and all of them share the one
                // file's path; element() later finds the element again by className through
                // TemplateLibrary.
                entry.name = classOf(*element);
                entry.kind = Kind::Element;
                entry.className = entry.name;
                entry.generic = true;
                entry.path = elementsPath;
                found.push_back(std::move(entry));
            }
        }
    }
    return found;
}

std::optional<TemplateStore::Entry> TemplateStore::userEntry(const QString &name) const
{
    // Each call reads the whole user folder again. The range-for keeps the returned vector alive,
    // so moving the matching entry out of it is valid.
    for (Entry &entry : userEntries()) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            return std::move(entry);
        }
    }
    return std::nullopt;
}

bool TemplateStore::prepareName(const QString &name, bool replace,
                                std::optional<Entry> *replaced, QString *error) const
{
    // Name problems are reported before any file is looked at. replaced is filled even when
    // replace is true, so write knows what it overwrites.
    const QString problem = nameProblem(name);
    if (!problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    *replaced = userEntry(name);
    if (*replaced && !replace) {
        // The message uses the stored spelling, so saving "rust" over "Rust" quotes "Rust".
        setError(error, QCoreApplication::translate("TemplateStore", "There is a template named '%1' already.").arg((*replaced)->name));
        return false;
    }
    return true;
}

bool TemplateStore::write(Kind kind, const QString &name, const xmatFile &file,
                          const std::optional<Entry> &replaced, QString *error)
{
    // The same kind under a name in other case: the file is replaced where it is and then
    // renamed, so a system that ignores case never sees two names for it.
    const bool inPlace = replaced && replaced->kind == kind;
    // For example, with a material "rust" stored, saving a material as "Rust" writes over
    // ".../materials/rust._xmat" and then renames it to "Rust".
    const QString path = inPlace ? replaced->path : pathFor(kind, name);
    // mkpath also creates the user folder and its subfolder on the first save.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        setError(error, QCoreApplication::translate("TemplateStore", "The template folder %1 cannot be made.")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return false;
    }
    const std::unique_ptr<MaterialDocument> copy = copyOf(file);
    std::string bytes;
    // The bytes are produced from a copy of the file. Either step that fails has already set the
    // error.
    if (!copy->writeToMemory(bytes, error) || !SafeFileWriter::replace(path, bytes, error)) {
        return false;
    }
    if (inPlace) {
        // No rename is needed when the spelling matches exactly; otherwise the rename only changes
        // case, and rename accepts that because both names lead to the same path.
        return replaced->name == name || rename(replaced->name, name, error);
    }
    // The template replaced was of the other kind.
    if (replaced) {
        // The new file is already written in the other kind's folder before the old one goes; for
        // example, an element "rust" is removed after a material "Rust" has been saved.
        QFile::remove(replaced->path);
    }
    return true;
}

bool TemplateStore::saveMaterial(const xmatFile &file, const QString &name, bool replace,
                                 QString *error)
{
    std::optional<Entry> replaced;
    if (!prepareName(name, replace, &replaced, error)) {
        return false;
    }
    // The file is written as passed in, so edits not yet saved in the open document are kept in
    // the template.
    return write(Kind::Material, name, file, replaced, error);
}

bool TemplateStore::saveElement(const xmatFile &file, int index, const QString &name,
                                bool replace, QString *error)
{
    std::optional<Entry> replaced;
    if (!prepareName(name, replace, &replaced, error)) {
        return false;
    }
    // The elements are deleted from a copy, so the caller's material keeps all of its elements.
    const std::unique_ptr<MaterialDocument> copy = copyOf(file);
    const std::optional<ModelList> list = ModelList::shaderElements(copy->file());
    // The name is checked before the index. With three elements, index 3 or -1 is refused here.
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
        setError(error, QCoreApplication::translate("TemplateStore", "The material has no element %1.").arg(index));
        return false;
    }
    std::vector<int> others;
    // For example, with four elements and index 2, the elements to delete are {0, 1, 3}.
    for (int i = 0; i < static_cast<int>(list->size()); ++i) {
        if (i != index) {
            others.push_back(i);
        }
    }
    // Deleting disconnects what named the others, so the template carries no dangling link.
    if (!others.empty() && !shape::deleteElements(*copy, *list, others, error)) {
        return false;
    }
    // This runs after the deletions and before the copy is written.
    copy->refreshSizes();
    return write(Kind::Element, name, copy->file(), replaced, error);
}

bool TemplateStore::rename(const QString &from, const QString &to, QString *error)
{
    const std::optional<Entry> entry = userEntry(from);
    if (!entry) {
        setError(error, QCoreApplication::translate("TemplateStore", "There is no template named '%1'.").arg(from));
        return false;
    }
    const QString problem = nameProblem(to);
    if (!problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    const std::optional<Entry> existing = userEntry(to);
    // The same path means the names differ only in case, which is how a case-only rename passes
    // this check.
    if (existing && existing->path != entry->path) {
        setError(error, QCoreApplication::translate("TemplateStore", "There is a template named '%1' already.").arg(existing->name));
        return false;
    }
    // The target keeps the entry's kind, so a template never moves between the materials and
    // elements folders.
    const QString target = pathFor(entry->kind, to);
    if (target == entry->path) {
        return true;
    }
    // A change of case only goes through a name of its own on a system that ignores case.
    const QString step = target + QStringLiteral(".renaming");
    if (!QFile::rename(entry->path, step) || !QFile::rename(step, target)) {
        // If the second step failed, this moves the file back under its old name before the error
        // is reported.
        QFile::rename(step, entry->path);
        setError(error, QCoreApplication::translate("TemplateStore", "The template '%1' cannot be renamed.").arg(from));
        return false;
    }
    return true;
}

bool TemplateStore::remove(const QString &name, QString *error)
{
    const std::optional<Entry> entry = userEntry(name);
    if (!entry) {
        setError(error, QCoreApplication::translate("TemplateStore", "There is no template named '%1'.").arg(name));
        return false;
    }
    // Only user templates can be removed, because userEntry never returns a generic one.
    if (!QFile::remove(entry->path)) {
        setError(error, QCoreApplication::translate("TemplateStore", "The template '%1' cannot be removed.").arg(name));
        return false;
    }
    return true;
}

std::unique_ptr<MaterialDocument> TemplateStore::newMaterial(const QString &name,
                                                             QString *error) const
{
    const std::optional<Entry> entry = userEntry(name);
    if (!entry || entry->kind != Kind::Material) {
        // The generic fallback is taken only when the name equals a shader kind exactly, with
        // case, and also when a user element template has that name.
        if (TemplateLibrary::shaderKinds().contains(name)) {
            return TemplateLibrary(m_genericFolder).newMaterial(name, error);
        }
        setError(error, QCoreApplication::translate("TemplateStore", "There is no material template named '%1' (generic: %2).")
                            .arg(name, TemplateLibrary::shaderKinds().join(QStringLiteral(", "))));
        return nullptr;
    }
    // A user material that failed when listed is refused with the reason recorded at that time.
    if (!entry->usable()) {
        setError(error, entry->problem);
        return nullptr;
    }
    // The file is read again from disk, because the listing kept only its path and class.
    std::optional<MaterialDocument::Contents> contents = MaterialDocument::read(entry->path, error);
    if (!contents) {
        return nullptr;
    }
    // Fresh tokens are made before the document is adopted, so the new material shares no tokens
    // with its template.
    shape::renewTokens(*contents->file);
    // The empty path leaves the material unsaved, like TemplateLibrary::newMaterial.
    return MaterialDocument::adopt(QString(), std::move(*contents));
}

std::unique_ptr<bCAccessorPropertyObject> TemplateStore::element(const Entry &entry,
                                                                 QString *error) const
{
    // Generic entries are looked up by class name; their shared path is not read here.
    if (entry.generic) {
        return TemplateLibrary(m_genericFolder).element(entry.className, error);
    }
    if (!entry.usable()) {
        setError(error, entry.problem);
        return nullptr;
    }
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(entry.path, error);
    if (!document) {
        return nullptr;
    }
    const std::optional<ModelList> list = ModelList::shaderElements(document->file());
    // The one-element rule is checked again because the file may have changed since it was listed.
    if (!list || list->size() != 1) {
        setError(error, QCoreApplication::translate("TemplateStore", "An element template holds one element; this file holds %1.")
                            .arg(list ? qsizetype(list->size()) : 0));
        return nullptr;
    }
    // The caller gets its own clone of the single element, which outlives the document closed at
    // return.
    return std::unique_ptr<bCAccessorPropertyObject>(static_cast<bCAccessorPropertyObject *>(
        list->shader()->ShaderElements.front()->clone()));
}
