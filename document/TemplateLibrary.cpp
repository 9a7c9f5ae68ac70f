// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemplateLibrary.h"

#include "MaterialDocument.h"
#include "ModelList.h"
#include "ShaderClasses.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace vxDummyClass;

TemplateLibrary::TemplateLibrary(QString folder) : m_folder(std::move(folder)) {}

TemplateLibrary::~TemplateLibrary() = default;

// An installed copy is recognised by its `elements._xmat` beside the executable. That check needs
// an application instance for `applicationDirPath()`. Otherwise the build-time folder is used.
QString TemplateLibrary::defaultFolder()
{
    if (QCoreApplication::instance() != nullptr) {
        const QString installed = QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../share/glazewright/templates");
        if (QFileInfo::exists(installed + QStringLiteral("/elements._xmat"))) {
            return QDir::cleanPath(installed);
        }
    }
    return QStringLiteral(GLAZEWRIGHT_TEMPLATE_DIR);
}

// Each name doubles as a file name through `materialPath()`: "sky-dome" becomes the folder plus
// "/sky-dome._xmat".
QStringList TemplateLibrary::shaderKinds()
{
    return {QStringLiteral("default"), QStringLiteral("leafs"), QStringLiteral("particle"),
            QStringLiteral("light-streaks"), QStringLiteral("sky-dome")};
}

QString TemplateLibrary::materialPath(const QString &kind) const
{
    return m_folder + QLatin1Char('/') + kind + QStringLiteral("._xmat");
}

std::unique_ptr<MaterialDocument> TemplateLibrary::newMaterial(const QString &kind,
                                                               QString *error) const
{
    // The kind is checked against the fixed list before any path is built from it. `error` may be
    // null here.
    if (!shaderKinds().contains(kind)) {
        if (error != nullptr) {
            *error = QCoreApplication::translate("TemplateLibrary",
                                                 "Unknown kind of material '%1' (known: %2).")
                         .arg(kind, shaderKinds().join(QStringLiteral(", ")));
        }
        return nullptr;
    }
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(materialPath(kind), error);
    if (document) {
        document->makeUntitled();
    }
    return document;
}

// The elements file is opened on the first call and kept. A failed open leaves `m_elements` null,
// so the next call tries again. The first element whose class name matches is returned. It belongs
// to the library's document and lives as long as that document.
const bCAccessorPropertyObject *TemplateLibrary::templateOf(const std::string &className,
                                                           QString *error)
{
    if (!m_elements) {
        m_elements = MaterialDocument::open(m_folder + QStringLiteral("/elements._xmat"), error);
        if (!m_elements) {
            return nullptr;
        }
    }
    if (std::optional<ModelList> list = ModelList::shaderElements(m_elements->file())) {
        for (const auto &element : list->shader()->ShaderElements) {
            if (element->ClassName.Value.str() == className) {
                return element.get();
            }
        }
    }
    // Also reached when the elements file holds no shader, since then there is no list to search.
    if (error != nullptr) {
        *error = QCoreApplication::translate("TemplateLibrary", "There is no template for '%1'.")
                     .arg(QString::fromStdString(className));
    }
    return nullptr;
}

// The template is cloned, so the caller owns an independent element and the cached template is
// never changed.
std::unique_ptr<bCAccessorPropertyObject> TemplateLibrary::element(const QString &className,
                                                                   QString *error)
{
    const bCAccessorPropertyObject *found = templateOf(className.toStdString(), error);
    if (found == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<bCAccessorPropertyObject>(
        static_cast<bCAccessorPropertyObject *>(found->clone()));
}

// The result keeps the template's property order. Example: template properties A, B, C against
// held A, C give a clone of B. An unknown class gives an empty result with `error` set.
std::vector<std::unique_ptr<bCAccessorProperty>>
TemplateLibrary::missingProperties(const bCAccessorPropertyObject &object, QString *error)
{
    std::vector<std::unique_ptr<bCAccessorProperty>> missing;
    const bCAccessorPropertyObject *found = templateOf(object.ClassName.Value.str(), error);
    if (found == nullptr) {
        return missing;
    }
    for (const auto &offered : found->Properties) {
        // Properties are matched by name only, with each template property checked against every
        // held one.
        const bool present = std::any_of(
            object.Properties.begin(), object.Properties.end(), [&offered](const auto &held) {
                return held->Name.Value.str() == offered->Name.Value.str();
            });
        if (!present) {
            missing.emplace_back(static_cast<bCAccessorProperty *>(offered->clone()));
        }
    }
    return missing;
}
