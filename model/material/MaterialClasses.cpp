/*
 * Maps a class name of the material families to a factory that heap-allocates a fresh,
 * default-built object of that type. A constant table pairs each name with a make<T> instance.
 * createMaterialClass turns away names that hold a zero byte, then binary-searches the byte-wise
 * sorted table with std::lower_bound and strcmp, and calls the matching factory. The new object
 * goes to the caller, and the function keeps no pointer to it.
 */
#include "MaterialClasses.h"

#include "ColorSourceClasses.h"
#include "ShaderClasses.h"
#include "TexCoordSourceClasses.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vxDummyClass {
namespace {

// One function per class gives every table entry the same pointer type; T must be
// default-constructible.
template <class T> WrittenClassBase *make()
{
    return new T();
}

struct MaterialClass
{
    const char *name;
    WrittenClassBase *(*create)();
};

// Sorted byte-wise by name for the binary search below.
constexpr MaterialClass MaterialClassTable[] = {
    {"eCColorScale", make<eCColorScale>},
    {"eCColorSrcBase", make<eCColorSrcBase>},
    {"eCColorSrcBlend", make<eCColorSrcBlend>},
    {"eCColorSrcCamDistance", make<eCColorSrcCamDistance>},
    {"eCColorSrcCamObstacle", make<eCColorSrcCamObstacle>},
    {"eCColorSrcCombiner", make<eCColorSrcCombiner>},
    {"eCColorSrcConstant", make<eCColorSrcConstant>},
    {"eCColorSrcConstantAnimation", make<eCColorSrcConstantAnimation>},
    {"eCColorSrcConstantSwitch", make<eCColorSrcConstantSwitch>},
    {"eCColorSrcCubeSampler", make<eCColorSrcCubeSampler>},
    {"eCColorSrcFresnel", make<eCColorSrcFresnel>},
    {"eCColorSrcMask", make<eCColorSrcMask>},
    {"eCColorSrcProxy", make<eCColorSrcProxy>},
    {"eCColorSrcSampler", make<eCColorSrcSampler>},
    {"eCColorSrcSkydomeSampler", make<eCColorSrcSkydomeSampler>},
    {"eCColorSrcVertexColor", make<eCColorSrcVertexColor>},
    {"eCMaterialResource2", make<eCMaterialResource2>},
    {"eCShaderBase", make<eCShaderBase>},
    {"eCShaderDefault", make<eCShaderDefault>},
    {"eCShaderEllementBase", make<eCShaderEllementBase>},
    {"eCShaderLeafs", make<eCShaderLeafs>},
    {"eCShaderLightStreaks", make<eCShaderLightStreaks>},
    {"eCShaderParticle", make<eCShaderParticle>},
    {"eCShaderSkyDome", make<eCShaderSkyDome>},
    {"eCTexCoordSrcBase", make<eCTexCoordSrcBase>},
    {"eCTexCoordSrcBumpOffset", make<eCTexCoordSrcBumpOffset>},
    {"eCTexCoordSrcColor", make<eCTexCoordSrcColor>},
    {"eCTexCoordSrcOscillator", make<eCTexCoordSrcOscillator>},
    {"eCTexCoordSrcProxy", make<eCTexCoordSrcProxy>},
    {"eCTexCoordSrcReflect", make<eCTexCoordSrcReflect>},
    {"eCTexCoordSrcRotator", make<eCTexCoordSrcRotator>},
    {"eCTexCoordSrcScale", make<eCTexCoordSrcScale>},
    {"eCTexCoordSrcScroller", make<eCTexCoordSrcScroller>},
};

// strcmp orders by unsigned bytes, the order the table is sorted in; an entry out of that order
// can make lower_bound miss a name that is present.
bool nameLess(const MaterialClass &entry, const std::string &name)
{
    return std::strcmp(entry.name, name.c_str()) < 0;
}

} // namespace
} // namespace vxDummyClass

vxDummyClass::WrittenClassBase *createMaterialClass(const std::string &name)
{
    using namespace vxDummyClass;
    // A name with a zero byte inside is no class name of ours.
    if (name.find('\0') != std::string::npos) {
        return nullptr;
    }
    const auto *end = std::end(MaterialClassTable);
    const auto *found = std::lower_bound(std::begin(MaterialClassTable), end, name, nameLess);
    // lower_bound yields the first entry not below name, which may be a longer name: "eCColorSrcC"
    // lands on "eCColorSrcCamDistance", so the full comparison is what rejects it.
    if (found == end || name != found->name) {
        return nullptr;
    }
    // Each call allocates a new object with new, and the caller owns it.
    return found->create();
}
