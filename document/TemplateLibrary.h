// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class MaterialDocument;

namespace vxDummyClass {
class bCAccessorProperty;
class bCAccessorPropertyObject;
} // namespace vxDummyClass

// Our templates (made by tools/xmatgen, installed with the program): one new material per
// shader kind, and one element of every element class with the properties elements of that
// class carry.
class TemplateLibrary
{
public:
    // The installed templates beside the program, else those of the source tree.
    explicit TemplateLibrary(QString folder = defaultFolder());
    ~TemplateLibrary();
    TemplateLibrary(const TemplateLibrary &) = delete;
    TemplateLibrary &operator=(const TemplateLibrary &) = delete;

    static QString defaultFolder();
    const QString &folder() const { return m_folder; }

    // "default", "leafs", "particle", "light-streaks", "sky-dome".
    static QStringList shaderKinds();
    QString materialPath(const QString &kind) const;
    // A new, unsaved material of a shader kind: no path, nothing to undo.
    std::unique_ptr<MaterialDocument> newMaterial(const QString &kind, QString *error) const;

    // A copy of the template element of `className`; null, with the reason, when there is none.
    std::unique_ptr<vxDummyClass::bCAccessorPropertyObject> element(const QString &className,
                                                                   QString *error);
    // Copies of the template properties of the object's class that the object lacks.
    std::vector<std::unique_ptr<vxDummyClass::bCAccessorProperty>>
    missingProperties(const vxDummyClass::bCAccessorPropertyObject &object, QString *error);

private:
    const vxDummyClass::bCAccessorPropertyObject *templateOf(const std::string &className,
                                                            QString *error);

    QString m_folder;
    std::unique_ptr<MaterialDocument> m_elements;
};
