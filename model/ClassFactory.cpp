// SPDX-License-Identifier: GPL-3.0-or-later
#include "WrittenClassBase.h"

#include "ValueClasses.h"
#include "bCAccessorProperty.h"
#include "bCAccessorPropertyObject.h"
#include "bTPropertyContainer.h"
#include "material/ElementClasses.h"
#include "material/EnumTables.h"
#include "material/EnumValue.h"
#include "material/ShaderClasses.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

namespace vxDummyClass {

namespace {

template <class T> WrittenClassBase *make(const char *)
{
    return new T();
}

// The string classes keep the name they were made under.
WrittenClassBase *makeString(const char *name)
{
    return new bCString(name);
}

struct RegisteredClass
{
    // A literal, so its data is also the zero-terminated name objects share.
    std::string_view name;
    WrittenClassBase *(*create)(const char *name);
};

// The classes besides the element classes, which come from their list.
constexpr RegisteredClass OtherClasses[] = {
    {"bCAccessorProperty", make<bCAccessorProperty>},
    {"bCAccessorPropertyObject", make<bCAccessorPropertyObject>},
    {"bCEulerAngles", make<bCEulerAngles>},
    {"bCFloatColor", make<bCFloatColor>},
    {"bCGuid", make<bCGuid>},
    {"bCImageOrMaterialResourceString", makeString},
    {"bCImageResourceString", makeString},
    {"bCRect", make<bCRect>},
    {"bCString", makeString},
    {"bCVector2", make<bCVector2>},
    {"bool", make<GEBool>},
    {"char", make<GEChar>},
    {"eCColorScale", make<eCColorScale>},
    {"eCColorSrcBase", make<eCColorSrcBase>},
    {"eCColorSrcProxy", make<eCColorSrcProxy>},
    {"eCMaterialResource2", make<eCMaterialResource2>},
    {"eCShaderBase", make<eCShaderBase>},
    {"eCShaderDefault", make<eCShaderDefault>},
    {"eCShaderEllementBase", make<eCShaderEllementBase>},
    {"eCShaderLeafs", make<eCShaderLeafs>},
    {"eCShaderLightStreaks", make<eCShaderLightStreaks>},
    {"eCShaderParticle", make<eCShaderParticle>},
    {"eCShaderSkyDome", make<eCShaderSkyDome>},
    {"eCTexCoordSrcBase", make<eCTexCoordSrcBase>},
    {"eCTexCoordSrcProxy", make<eCTexCoordSrcProxy>},
    {"float", make<GEFloat>},
    {"int", make<GEInt>},
};

// Every class name the factory knows, sorted byte-wise for the binary search.
constexpr auto ClassRegistry = [] {
    constexpr RegisteredClass Elements[] = {
#define VX_ELEMENT_REGISTRATION(Name, Output) {#Name, make<Name>},
        VX_ELEMENT_CLASSES(VX_ELEMENT_REGISTRATION)
#undef VX_ELEMENT_REGISTRATION
    };
    std::array<RegisteredClass, std::size(OtherClasses) + std::size(Elements)> all{};
    const auto next = std::copy(std::begin(OtherClasses), std::end(OtherClasses), all.begin());
    std::copy(std::begin(Elements), std::end(Elements), next);
    std::sort(all.begin(), all.end(),
              [](const RegisteredClass &a, const RegisteredClass &b) { return a.name < b.name; });
    return all;
}();

// Sorting is done above; this catches a name given twice (an element class also listed
// among the others).
constexpr bool registrySorted()
{
    for (std::size_t index = 1; index < std::size(ClassRegistry); ++index) {
        if (!(ClassRegistry[index - 1].name < ClassRegistry[index].name)) {
            return false;
        }
    }
    return true;
}
static_assert(registrySorted(), "a class name is registered twice");

const RegisteredClass *findRegisteredClass(std::string_view name)
{
    const auto end = ClassRegistry.end();
    const auto found = std::lower_bound(
        ClassRegistry.begin(), end, name,
        [](const RegisteredClass &entry, std::string_view wanted) { return entry.name < wanted; });
    return found != end && found->name == name ? &*found : nullptr;
}

} // namespace

std::vector<std::string_view> registeredClassNames()
{
    std::vector<std::string_view> names;
    names.reserve(std::size(ClassRegistry));
    for (const RegisteredClass &entry : ClassRegistry) {
        names.push_back(entry.name);
    }
    return names;
}

ClassName internClassName(std::string_view name)
{
    // Names come from a handful of classes and types, so the table stays small; every
    // reader thread shares it.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> names;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = names.find(name);
    if (found == names.end()) {
        found = names.emplace(name).first;
    }
    return found->c_str();
}

namespace {

// How to make an object for one type name of the file; a view of the name for containers.
struct Recipe
{
    enum class Kind { Registered, Enumeration, Container, Unknown } kind = Kind::Unknown;
    const RegisteredClass *registered = nullptr;
    int enumType = -1;
    // Container: the type of its value. Unknown: the name the bytes are kept under.
    std::string_view argument;
    // Container and Unknown: the object's name once known (empty until then).
    ClassName name;
};

Recipe planClass(std::string_view className)
{
    Recipe recipe;
    if (!className.empty() && className.back() == '>') {
        const std::size_t open = className.find('<');
        if (open == std::string_view::npos) {
            reportModelError(__LINE__, "Malformed template class name: " + std::string(className));
        }
        std::string_view argument = className.substr(open + 1, className.size() - open - 2);
        className = className.substr(0, open);
        if (className == "bTPropertyContainer") {
            if (argument.starts_with("enum ")) {
                argument.remove_prefix(5);
            }
            recipe.kind = Recipe::Kind::Container;
            recipe.argument = argument;
            return recipe;
        }
    } else if (const RegisteredClass *registered = findRegisteredClass(className)) {
        recipe.kind = Recipe::Kind::Registered;
        recipe.registered = registered;
        return recipe;
    }
    if (const int type = findEnumType(className); type >= 0) {
        recipe.kind = Recipe::Kind::Enumeration;
        recipe.enumType = type;
        return recipe;
    }
    recipe.argument = className;
    return recipe;
}

// Fills in the recipe's name where making the object settled it.
WrittenClassBase *makeClass(Recipe &recipe, std::int32_t size)
{
    switch (recipe.kind) {
    case Recipe::Kind::Registered:
        return recipe.registered->create(recipe.registered->name.data());
    case Recipe::Kind::Enumeration:
        return new EnumValue(EnumTypeNames[recipe.enumType]);
    case Recipe::Kind::Container: {
        auto *container = new bTPropertyContainer(recipe.argument, recipe.name);
        recipe.name = container->className;
        return container;
    }
    case Recipe::Kind::Unknown:
        break;
    }
    if (size == NoSize) {
        reportModelError(__LINE__, "Unknown class and size: " + std::string(recipe.argument));
    }
    if (recipe.name.empty()) {
        recipe.name = internClassName(recipe.argument);
    }
    return new HexData(static_cast<std::uint32_t>(size), recipe.name);
}

struct NameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const
    {
        return std::hash<std::string_view>()(name);
    }
};

// The type names a file repeats (every property names its type), each planned once per
// thread. Only names an object was made for are kept, and no more than a few thousand.
thread_local std::unordered_map<std::string, Recipe, NameHash, std::equal_to<>> t_recipes;
constexpr std::size_t MostRecipes = 4096;

} // namespace

WrittenClassBase *createClass(std::string_view className, std::int32_t size)
{
    if (const auto found = t_recipes.find(className); found != t_recipes.end()) {
        // Nodes stay where they are while the map grows, so nested makes may add to it.
        return makeClass(found->second, size);
    }
    Recipe recipe = planClass(className);
    WrittenClassBase *object = makeClass(recipe, size);
    if (t_recipes.size() < MostRecipes) {
        const auto [where, added] = t_recipes.try_emplace(std::string(className), recipe);
        if (added && !recipe.argument.empty()) {
            // The argument views the name: let it view the kept copy, which stays put.
            const auto offset = std::size_t(recipe.argument.data() - className.data());
            where->second.argument =
                std::string_view(where->first).substr(offset, recipe.argument.size());
        }
    }
    return object;
}

} // namespace vxDummyClass
