// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialChecks.h"

#include "ColorSourceClasses.h"
#include "EnumTables.h"
#include "EnumValue.h"
#include "Latin1Text.h"
#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "ValueClasses.h"
#include "bTPropertyContainer.h"
#include "formatGuid.h"
#include "xmatFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

using namespace vxDummyClass;

namespace checks {

namespace {

// The inputs a shader or a colour source of each class is normally given; left
// unconnected they are most likely forgotten.
struct UsualInput
{
    const char *className;
    const char *input;
};
// Searched linearly by class and input pair; a class with several usual inputs has one entry for
// each.
constexpr UsualInput UsualInputs[] = {
    {"eCShaderDefault", "ColorSrcDiffuse"},
    {"eCShaderParticle", "ColorSrcDiffuse"},
    {"eCShaderLightStreaks", "ColorSrcDiffuse"},
    {"eCShaderSkyDome", "ColorSrcClouds"},
    {"eCColorSrcBlend", "ColorSrc1"},
    {"eCColorSrcBlend", "ColorSrc2"},
    {"eCColorSrcBlend", "BlendSrc"},
    {"eCColorSrcCombiner", "ColorSrc1"},
    {"eCColorSrcCombiner", "ColorSrc2"},
    {"eCColorSrcMask", "Color"},
};

// True only when the exact pair is listed. Comparing std::string with const char * compares the
// text.
bool usuallyConnected(const std::string &className, const std::string &input)
{
    return std::any_of(std::begin(UsualInputs), std::end(UsualInputs), [&](const UsualInput &u) {
        return className == u.className && input == u.input;
    });
}

// Returns the eCShaderBase a shader class carries, reached through that class's member layout.
// eCShaderLeafs holds it inside its eCShaderDefault; the other listed classes hold it in
// Inherited. The last cast covers data that is itself an eCShaderBase. It returns null for null
// data and for any other class.
eCShaderBase *shaderBaseOf(WrittenClassBase *data)
{
    if (auto *shader = dynamic_cast<eCShaderDefault *>(data)) {
        return &shader->Inherited;
    }
    if (auto *leafs = dynamic_cast<eCShaderLeafs *>(data)) {
        return &leafs->eCShaderDefault.Inherited;
    }
    if (auto *streaks = dynamic_cast<eCShaderLightStreaks *>(data)) {
        return &streaks->Inherited;
    }
    if (auto *particle = dynamic_cast<eCShaderParticle *>(data)) {
        return &particle->Inherited;
    }
    if (auto *sky = dynamic_cast<eCShaderSkyDome *>(data)) {
        return &sky->Inherited;
    }
    return dynamic_cast<eCShaderBase *>(data);
}

bool isTextureProperty(const bCAccessorProperty &property)
{
    const std::string &type = property.Type.Value;
    return type == "bCImageResourceString" || type == "bCImageOrMaterialResourceString" ||
           property.Name.Value == "ImageFilePath";
}

// A property object and the graph node it is, if any.
struct ObjectPlace
{
    bCAccessorPropertyObject *object;
    // -1 when the object is not a graph node, otherwise its index in ShaderGraph::nodes.
    int graphNode;
};

// Header and Data come first, then each non-null shader element. In a shader graph, Data is node 0
// and element i is node i + 1, so element 2 maps to node 3. A null element is skipped but still
// uses up its index. In a file that is not a shader, every place gets -1.
std::vector<ObjectPlace> propertyObjects(xmatFile &file, const ShaderGraph &graph)
{
    std::vector<ObjectPlace> places{{&file.Header, -1}, {&file.Data, graph.isShader() ? 0 : -1}};
    if (eCShaderBase *base = shaderBaseOf(file.Data.ClassData.get())) {
        for (std::size_t i = 0; i < base->ShaderElements.size(); ++i) {
            if (bCAccessorPropertyObject *element = base->ShaderElements[i].get()) {
                places.push_back({element, graph.isShader() ? int(i) + 1 : -1});
            }
        }
    }
    return places;
}

// Output nodes show only their class name. Other nodes show, for example, "ShaderElements[3]
// (eCColorSrcSampler)".
QString elementName(const ShaderGraph &graph, int node)
{
    const GraphNode &n = graph.nodes[std::size_t(node)];
    if (n.isOutput()) {
        return latin1(n.className);
    }
    return QStringLiteral("ShaderElements[%1] (%2)").arg(n.elementIndex).arg(latin1(n.className));
}

void checkEnumeration(const EnumValue &value, const void *member, int node,
                      std::vector<Issue> &issues)
{
    // Only enumeration classes known to findEnumType are checked; unknown ones pass silently. For
    // a class with 5 values, 0 to 4 pass and 5 adds a warning that ends in "(0 to 4)".
    const int type = findEnumType(std::string(value.className));
    if (type < 0 || value.Value < EnumValueCounts[type]) {
        return;
    }
    Issue &issue = issues.emplace_back();
    issue.kind = Issue::Kind::EnumerationOutOfRange;
    issue.severity = Severity::Warning;
    issue.member = member;
    issue.graphNode = node;
    issue.message = QCoreApplication::translate("checks", "Value %1 is outside %2 (0 to %3)")
                        .arg(value.Value)
                        .arg(QString::fromLatin1(value.className.c_str()))
                        .arg(EnumValueCounts[type] - 1);
}

// Records each string property that names a texture, keeping a pointer to the string as the member
// later used for its row path. Without an index, resolution keeps its default value.
void collectTextures(const std::vector<ObjectPlace> &places, const assets::AssetIndex *index,
                     std::vector<TextureReference> &textures)
{
    for (const ObjectPlace &place : places) {
        for (const auto &ownedProperty : place.object->Properties) {
            bCAccessorProperty &property = *ownedProperty;
            auto *text = dynamic_cast<bCString *>(property.Data.get());
            if (!text || !isTextureProperty(property)) {
                continue;
            }
            TextureReference &reference = textures.emplace_back();
            reference.member = &text->Value;
            reference.path = latin1(text->Value);
            reference.propertyName = latin1(property.Name.Value);
            reference.graphNode = place.graphNode;
            if (index) {
                reference.resolution = index->resolve(reference.path);
            }
        }
    }
}

void checkTextures(const std::vector<TextureReference> &textures, const assets::AssetIndex &index,
                   std::vector<Issue> &issues)
{
    // Every referenced path, so that a proposed new path can be weighed against the others.
    QStringList allPaths;
    for (const TextureReference &reference : textures) {
        allPaths.append(reference.path);
    }
    for (const TextureReference &reference : textures) {
        // Resolved references produce no issue. The rest are either unsafe paths (warning) or
        // missing files (error).
        if (reference.resolution.found()) {
            continue;
        }
        Issue &issue = issues.emplace_back();
        issue.member = reference.member;
        issue.graphNode = reference.graphNode;
        if (reference.resolution.state == assets::Resolution::State::Unsafe) {
            issue.kind = Issue::Kind::UnsafeTexturePath;
            issue.severity = Severity::Warning;
            issue.message = QCoreApplication::translate("checks", "Texture path not followed: \"%1\" (%2)")
                                .arg(reference.path, reference.resolution.reason);
            continue;
        }
        issue.kind = Issue::Kind::TextureNotFound;
        issue.severity = Severity::Error;
        // A bCImageOrMaterialResourceString may name a material instead of an image.
        issue.message = reference.path.endsWith(QLatin1String("._xmat"), Qt::CaseInsensitive)
                            ? QCoreApplication::translate("checks", "Material not found: %1").arg(reference.path)
                            : QCoreApplication::translate("checks", "Texture not found: %1").arg(reference.path);
        // Only a name found exactly once is a certain fix.
        QString name = reference.path;
        // Backslashes become slashes so that section can take the part after the last separator;
        // "Textures\Stone.png" gives "Stone.png".
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = name.section(QLatin1Char('/'), -1);
        const QStringList candidates = index.filesNamed(name);
        if (candidates.size() == 1) {
            // Removes a single occurrence of this path, so a path used twice still appears once
            // among the others.
            QStringList others = allPaths;
            others.removeOne(reference.path);
            const QString newPath = index.texturePathFor(candidates[0], others);
            // No fix is offered when the index proposes nothing or the same path, since applying
            // it would change nothing.
            if (!newPath.isEmpty() && newPath != reference.path) {
                issue.fix.kind = IssueFix::Kind::Retarget;
                issue.fix.path = reference.member;
                issue.fix.newPath = newPath.toLatin1().toStdString();
                issue.fix.label = reference.propertyName;
            }
        }
    }
}

void checkGraph(const ShaderGraph &graph, std::vector<Issue> &issues)
{
    // Only shader files have a graph to check.
    if (!graph.isShader()) {
        return;
    }
    // A node counts as used when some edge leaves it. A negative from indexes no node and is
    // skipped.
    std::vector<bool> used(graph.nodes.size(), false);
    for (const GraphEdge &edge : graph.edges) {
        if (edge.from >= 0) {
            used[std::size_t(edge.from)] = true;
        }
    }
    for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
        const GraphNode &node = graph.nodes[n];
        for (const GraphInput &input : node.inputs) {
            // Colour component and modifier are checked only on inputs that offer a colour choice
            // and whose proxy is an eCColorSrcProxy.
            if (input.hasColorChoice) {
                if (auto *proxy = dynamic_cast<eCColorSrcProxy *>(input.proxy)) {
                    if (proxy->ColorComponent) {
                        checkEnumeration(*proxy->ColorComponent, &proxy->ColorComponent->Value,
                                         int(n), issues);
                    }
                    if (proxy->ColorModifier) {
                        checkEnumeration(*proxy->ColorModifier, &proxy->ColorModifier->Value,
                                         int(n), issues);
                    }
                }
            }
            // A token that names no element is an error and gets a Disconnect fix on that token.
            // An unconnected input is reported as info, and only when it is listed in UsualInputs.
            if (input.state == GraphInput::State::Dangling) {
                Issue &issue = issues.emplace_back();
                issue.kind = Issue::Kind::DanglingProxy;
                issue.severity = Severity::Error;
                issue.member = input.token;
                issue.graphNode = int(n);
                issue.message = QCoreApplication::translate("checks", "Input %1 of %2 names no element (%3)")
                                    .arg(latin1(input.name), elementName(graph, int(n)),
                                         latin1(input.tokenText()));
                issue.fix.kind = IssueFix::Kind::Disconnect;
                issue.fix.guid = input.token;
                issue.fix.label = QStringLiteral("Guid");
            } else if (input.state == GraphInput::State::Unconnected &&
                       usuallyConnected(node.className, input.name)) {
                Issue &issue = issues.emplace_back();
                issue.kind = Issue::Kind::UnconnectedInput;
                issue.severity = Severity::Info;
                issue.member = input.token;
                issue.graphNode = int(n);
                issue.message = QCoreApplication::translate("checks", "Input %1 of %2 is not connected")
                                    .arg(latin1(input.name), elementName(graph, int(n)));
            }
        }
        // Output nodes and nodes without a base are never reported as unused.
        if (!node.isOutput() && node.base && !used[n]) {
            Issue &issue = issues.emplace_back();
            issue.kind = Issue::Kind::UnusedElement;
            issue.severity = Severity::Warning;
            issue.member = node.base->Token.Guid;
            issue.graphNode = int(n);
            issue.message = QCoreApplication::translate("checks", "Element %1 is used by nothing").arg(elementName(graph, int(n)));
        }
    }
    for (const DuplicateToken &duplicate : graph.duplicates) {
        // Starts at 1: the first node of each group keeps its token, and every later node with a
        // base gets an error naming the first.
        for (std::size_t i = 1; i < duplicate.nodes.size(); ++i) {
            const int n = duplicate.nodes[i];
            const GraphNode &node = graph.nodes[std::size_t(n)];
            if (!node.base) {
                continue;
            }
            Issue &issue = issues.emplace_back();
            issue.kind = Issue::Kind::DuplicateToken;
            issue.severity = Severity::Error;
            issue.member = node.base->Token.Guid;
            issue.graphNode = n;
            issue.message = QCoreApplication::translate("checks", "Element %1 has the same token as %2 (%3)")
                                .arg(elementName(graph, n), elementName(graph, duplicate.nodes[0]),
                                     latin1(duplicate.token));
            // The first element keeps the token the proxies name; the later one gets its own.
            issue.fix.kind = IssueFix::Kind::FreshToken;
            issue.fix.guid = node.base->Token.Guid;
            issue.fix.label = QStringLiteral("Guid");
        }
    }
}

void checkObjects(const std::vector<ObjectPlace> &places, std::vector<Issue> &issues)
{
    // Records an info issue for bytes of an unknown class, pointing at the string that names the
    // class.
    auto unknown = [&issues](const std::string &name, const void *member, int node) {
        Issue &issue = issues.emplace_back();
        issue.kind = Issue::Kind::UnknownClass;
        issue.severity = Severity::Info;
        issue.member = member;
        issue.graphNode = node;
        issue.message =
            QCoreApplication::translate("checks", "Class %1 is not known; its bytes are kept as they are").arg(latin1(name));
    };
    for (const ObjectPlace &place : places) {
        bCAccessorPropertyObject &object = *place.object;
        // Unknown bytes show as a group without a value; the row that names the class
        // stands for them.
        if (dynamic_cast<HexData *>(object.ClassData.get())) {
            // The object's own class is unknown, so the issue points at its ClassName string.
            unknown(object.ClassName.Value, &object.ClassName.Value.str(), place.graphNode);
        }
        for (const auto &ownedProperty : object.Properties) {
            bCAccessorProperty &property = *ownedProperty;
            WrittenClassBase *data = property.Data.get();
            if (dynamic_cast<HexData *>(data)) {
                unknown(property.Type.Value, &property.Type.Value.str(), place.graphNode);
            } else if (auto *container = dynamic_cast<bTPropertyContainer *>(data)) {
                if (auto *value = dynamic_cast<EnumValue *>(container->Value.get())) {
                    checkEnumeration(*value, &value->Value, place.graphNode, issues);
                }
            } else if (auto *value = dynamic_cast<EnumValue *>(data)) {
                checkEnumeration(*value, &value->Value, place.graphNode, issues);
            }
        }
    }
}

} // namespace

// Falls through to an empty string for a value outside the three listed.
const char *severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Info:
        return "info";
    }
    return "";
}

// The button text for a fix; None, and any unlisted kind, give an empty string.
QString IssueFix::text() const
{
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::Disconnect:
        return QCoreApplication::translate("checks", "Disconnect");
    case Kind::FreshToken:
        return QCoreApplication::translate("checks", "Give a fresh token");
    case Kind::Retarget:
        return QCoreApplication::translate("checks", "Use \"%1\"").arg(latin1(newPath));
    }
    return QString();
}

int CheckResult::count(Severity severity) const
{
    return int(std::count_if(issues.begin(), issues.end(), [severity](const Issue &issue) {
        return issue.severity == severity;
    }));
}

// Collects texture references without checking them. It extracts its own graph, so node numbers
// match those checkMaterial gives.
std::vector<TextureReference> texturePaths(xmatFile &file, const assets::AssetIndex *index)
{
    const ShaderGraph graph = ShaderGraph::extract(file);
    std::vector<TextureReference> textures;
    collectTextures(propertyObjects(file, graph), index, textures);
    return textures;
}

// Texture issues need an index; the graph and object checks always run. Trailing bytes add a
// warning pointing at ResourceDataSize. Every issue and texture then gets its row path.
CheckResult checkMaterial(xmatFile &file, std::uint64_t trailingBytes,
                          const assets::AssetIndex *index)
{
    CheckResult result;
    const ShaderGraph graph = ShaderGraph::extract(file);
    const std::vector<ObjectPlace> places = propertyObjects(file, graph);
    collectTextures(places, index, result.textures);
    if (index) {
        checkTextures(result.textures, *index, result.issues);
    }
    checkGraph(graph, result.issues);
    checkObjects(places, result.issues);
    if (trailingBytes != 0) {
        Issue &issue = result.issues.emplace_back();
        issue.kind = Issue::Kind::TrailingBytes;
        issue.severity = Severity::Warning;
        issue.member = &file.ResourceDataSize;
        issue.message = QCoreApplication::translate("checks", "%1 bytes after the end of the material are not part of it and are "
                           "not saved")
                            .arg(trailingBytes);
    }

    // Row paths name each issue as the tree and get do.
    std::unordered_set<const void *> members;
    for (const Issue &issue : result.issues) {
        members.insert(issue.member);
    }
    for (const TextureReference &texture : result.textures) {
        members.insert(texture.member);
    }
    // A null member names no row, so it is kept out of the lookup. Issues with a null member, or
    // with a member that has no row, get an empty rowPath from pathOf.
    members.erase(nullptr);
    const auto paths = exchange::memberRowPaths(file, members);
    auto pathOf = [&](const void *member) {
        const auto found = paths.find(member);
        return found == paths.end() ? std::string() : found->second;
    };
    for (Issue &issue : result.issues) {
        issue.rowPath = pathOf(issue.member);
    }
    for (TextureReference &texture : result.textures) {
        texture.rowPath = pathOf(texture.member);
    }
    // Groups issues by severity in the enum's order. stable_sort keeps the order in which they
    // were found within each severity.
    std::stable_sort(result.issues.begin(), result.issues.end(),
                     [](const Issue &a, const Issue &b) { return a.severity < b.severity; });
    return result;
}

bool applyFix(MaterialDocument &document, const IssueFix &fix)
{
    // Returns what the document change returns, and false for None or an unlisted kind. The fix
    // holds pointers into the checked file, so that file must still exist when the fix is applied.
    switch (fix.kind) {
    case IssueFix::Kind::None:
        return false;
    case IssueFix::Kind::Disconnect: {
        // Disconnect writes sixteen zero bytes over the dangling token.
        const std::uint8_t zero[16] = {};
        return document.changeGuid(fix.guid, zero, fix.label);
    }
    case IssueFix::Kind::FreshToken: {
        // A new random UUID in its RFC 4122 sixteen-byte form becomes the element's token.
        const QByteArray fresh = QUuid::createUuid().toRfc4122();
        return document.changeGuid(fix.guid, reinterpret_cast<const std::uint8_t *>(fresh.data()),
                                   fix.label);
    }
    case IssueFix::Kind::Retarget:
        return document.changeString(*fix.path, fix.newPath, fix.label);
    }
    return false;
}

} // namespace checks
