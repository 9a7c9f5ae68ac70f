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

// Indexes into FactoryClassNames of the classes the model itself makes; every other
// name of the table belongs to the material families.
enum ModelClass {
    AccessorProperty = 0,
    AccessorPropertyObject = 1,
    EulerAngles = 2,
    FloatColor = 3,
    Guid = 4,
    ImageOrMaterialResourceString = 5,
    ImageResourceString = 6,
    Rect = 7,
    String = 8,
    Vector2 = 9,
    Bool = 10,
    Char = 11,
    Float = 45,
    Int = 46,
};

WrittenClassBase *createTableClass(int index, const std::string &name)
{
    switch (index) {
    case AccessorProperty:
        return new bCAccessorProperty();
    case AccessorPropertyObject:
        return new bCAccessorPropertyObject();
    case EulerAngles:
        return new bCEulerAngles();
    case FloatColor:
        return new bCFloatColor();
    case Guid:
        return new bCGuid();
    case ImageOrMaterialResourceString:
    case ImageResourceString:
    case String:
        return new bCString(name);
    case Rect:
        return new bCRect();
    case Vector2:
        return new bCVector2();
    case Bool:
        return new GEBool();
    case Char:
        return new GEChar();
    case Float:
        return new GEFloat();
    case Int:
        return new GEInt();
    default:
        return createMaterialClass(name);
    }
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
    } else if (const int index = findSortedName(className, FactoryClassNames, FactoryClassCount);
               index >= 0) {
        if (WrittenClassBase *object = createTableClass(index, className)) {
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
