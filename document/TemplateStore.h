// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class MaterialDocument;

namespace vxDummyClass {
class bCAccessorPropertyObject;
class xmatFile;
} // namespace vxDummyClass

// The modder's own templates beside our generic ones: a whole material, or one element, kept
// under a name the user gives in the user's template folder. Each is an ordinary material
// file, "materials/NAME._xmat" or "elements/NAME._xmat" (a material holding just that one
// element), so it opens, checks and diffs like any other; nothing else is stored.
class TemplateStore
{
public:
    enum class Kind { Material, Element };

    struct Entry
    {
        QString name;
        Kind kind = Kind::Material;
        // The material's shader class or the element's class; empty when unreadable.
        QString className;
        bool generic = false;
        QString path;
        // Why the file cannot be used; such an entry is listed and skipped.
        QString problem;

        bool usable() const { return problem.isEmpty(); }
    };

    // `userFolder` holds the user's templates (made when the first is saved);
    // `genericFolder` our own (TemplateLibrary's).
    explicit TemplateStore(QString userFolder, QString genericFolder = QString());
    ~TemplateStore();
    TemplateStore(const TemplateStore &) = delete;
    TemplateStore &operator=(const TemplateStore &) = delete;

    const QString &userFolder() const { return m_userFolder; }

    // Why `name` cannot name a template on every system, or empty when it can: empty,
    // surrounding blanks, a trailing dot, "/", "\", ":", characters Windows refuses,
    // control characters, a device name (CON, NUL, COM1...), a generic material's name,
    // more than MaximumNameLength characters.
    static QString nameProblem(const QString &name);
    static constexpr int MaximumNameLength = 100;

    // The user's templates by name (unreadable ones with their problem), then the generic
    // ones: the materials of each shader kind, then one element of each class.
    std::vector<Entry> entries() const;
    std::vector<Entry> userEntries() const;
    // The user's template of that name (case does not count, as on Windows), else none.
    std::optional<Entry> userEntry(const QString &name) const;

    // Saves the material as it is now (unsaved changes included) as template `name`. An
    // existing template of that name is refused unless `replace`.
    bool saveMaterial(const vxDummyClass::xmatFile &file, const QString &name, bool replace,
                      QString *error);
    // Saves element `index` of the material's element list as template `name`: the material
    // without its other elements, and so without links to them.
    bool saveElement(const vxDummyClass::xmatFile &file, int index, const QString &name,
                     bool replace, QString *error);
    bool rename(const QString &from, const QString &to, QString *error);
    bool remove(const QString &name, QString *error);

    // A new, unsaved material: from the user's material template `name` with fresh tokens
    // (links among its elements follow), else from the generic template of that shader kind.
    std::unique_ptr<MaterialDocument> newMaterial(const QString &name, QString *error) const;
    // A copy of the element of a user's element template (its token is made fresh when it is
    // added).
    std::unique_ptr<vxDummyClass::bCAccessorPropertyObject> element(const Entry &entry,
                                                                   QString *error) const;

private:
    QString pathFor(Kind kind, const QString &name) const;
    bool prepareName(const QString &name, bool replace, std::optional<Entry> *replaced,
                     QString *error) const;
    bool write(Kind kind, const QString &name, const vxDummyClass::xmatFile &file,
               const std::optional<Entry> &replaced, QString *error);

    QString m_userFolder;
    QString m_genericFolder;
};
