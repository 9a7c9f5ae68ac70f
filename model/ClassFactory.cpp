#include "WrittenClassBase.h"

#include "ValueClasses.h"
#include "bCAccessorProperty.h"
#include "bCAccessorPropertyObject.h"
#include "bTPropertyContainer.h"
#include "material/EnumTables.h"
#include "material/EnumValue.h"
#include "material/MaterialClasses.h"

namespace vxDummyClass {

namespace {

const char *const FactoryClassNames[] = {
    "bCAccessorProperty",
    "bCAccessorPropertyObject",
    "bCEulerAngles",
    "bCFloatColor",
    "bCGuid",
    "bCImageOrMaterialResourceString",
    "bCImageResourceString",
    "bCRect",
    "bCString",
    "bCVector2",
    "bool",
    "char",
    "eCColorScale",
    "eCColorSrcBase",
    "eCColorSrcBlend",
    "eCColorSrcCamDistance",
    "eCColorSrcCamObstacle",
    "eCColorSrcCombiner",
    "eCColorSrcConstant",
    "eCColorSrcConstantAnimation",
    "eCColorSrcConstantSwitch",
    "eCColorSrcCubeSampler",
    "eCColorSrcFresnel",
    "eCColorSrcMask",
    "eCColorSrcProxy",
    "eCColorSrcSampler",
    "eCColorSrcSkydomeSampler",
    "eCColorSrcVertexColor",
    "eCMaterialResource2",
    "eCShaderBase",
    "eCShaderDefault",
    "eCShaderEllementBase",
    "eCShaderLeafs",
    "eCShaderLightStreaks",
    "eCShaderParticle",
    "eCShaderSkyDome",
    "eCTexCoordSrcBase",
    "eCTexCoordSrcBumpOffset",
    "eCTexCoordSrcColor",
    "eCTexCoordSrcOscillator",
    "eCTexCoordSrcProxy",
    "eCTexCoordSrcReflect",
    "eCTexCoordSrcRotator",
    "eCTexCoordSrcScale",
    "eCTexCoordSrcScroller",
    "float",
    "int",
};
constexpr int FactoryClassCount = sizeof(FactoryClassNames) / sizeof(FactoryClassNames[0]);
static_assert(FactoryClassCount == 47);

// The classes of the class model itself; the material families come from
// createMaterialClass.
WrittenClassBase *createModelClass(const std::string &name)
{
    if (name == "bool") {
        return new GEBool();
    }
    if (name == "char") {
        return new GEChar();
    }
    if (name == "int") {
        return new GEInt();
    }
    if (name == "float") {
        return new GEFloat();
    }
    if (name == "bCString" || name == "bCImageResourceString" ||
        name == "bCImageOrMaterialResourceString") {
        return new bCString(name);
    }
    if (name == "bCGuid") {
        return new bCGuid();
    }
    if (name == "bCVector2") {
        return new bCVector2();
    }
    if (name == "bCEulerAngles") {
        return new bCEulerAngles();
    }
    if (name == "bCFloatColor") {
        return new bCFloatColor();
    }
    if (name == "bCRect") {
        return new bCRect();
    }
    if (name == "bCAccessorProperty") {
        return new bCAccessorProperty();
    }
    if (name == "bCAccessorPropertyObject") {
        return new bCAccessorPropertyObject();
    }
    return createMaterialClass(name);
}

} // namespace

WrittenClassBase *createClass(std::string className, std::int32_t size)
{
    if (!className.empty() && className.back() == '>') {
        const std::size_t open = className.find('<');
        if (open == std::string::npos) {
            reportModelError(__LINE__, "Malformed template class name: " + className);
        }
        std::string argument = className.substr(open + 1, className.size() - open - 2);
        className.resize(open);
        if (className == "bTPropertyContainer") {
            if (argument.compare(0, 5, "enum ") == 0) {
                argument.erase(0, 5);
            }
            return new bTPropertyContainer(argument);
        }
    } else if (findSortedName(className, FactoryClassNames, FactoryClassCount) >= 0) {
        if (WrittenClassBase *object = createModelClass(className)) {
            return object;
        }
    }
    if (findEnumType(className) >= 0) {
        return new EnumValue(className);
    }
    if (size == NoSize) {
        reportModelError(__LINE__, "Unknown class and size: " + className);
    }
    return new HexData(static_cast<std::uint32_t>(size), className);
}

} // namespace vxDummyClass
