// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnumTables.h"

#include "WrittenClassBase.h"

#include <array>

namespace vxDummyClass {

// The position in this array is the type index, which EnumValueCounts and EnumValueNames share row
// for row, so a new type goes in at its byte-wise sorted place here and at the same row of both
// tables, with EnumTypeCount raised to match.
const char *const EnumTypeNames[EnumTypeCount] = {
    "eEColorSrcCombinerType",
    "eEColorSrcSampleTexRepeat",
    "eEColorSrcSwitchRepeat",
    "eEDistanceType",
    "eEFresnelTerm",
    "eEReflectType",
    "eEShaderColorModifier",
    "eEShaderColorSrcComponent",
    "eEShaderMaterialAmbientType",
    "eEShaderMaterialBRDFType",
    "eEShaderMaterialBlendMode",
    "eEShaderMaterialTransformation",
    "eEShaderMaterialVersion",
    "eEShapeMaterial",
    "eETexCoordSrcOscillatorType",
    "eETexCoordSrcRotatorType",
};

// The number of valid values of each type, row for row with EnumTypeNames; a count may exceed the
// names given, as the sixth value of eEShaderColorSrcComponent shows, and it must stay at or below
// EnumMaxValueCount, which the 19 of eEShapeMaterial reaches.
const std::uint32_t EnumValueCounts[EnumTypeCount] = {5, 3, 3, 3,  3, 5,  8, 6,
                                                      3, 3, 9, 12, 4, 19, 4, 3};

// Slots past the last initializer of a row are null by aggregate initialisation, so they read as
// unnamed, the same as the explicit nullptr below.
const char *const EnumValueNames[EnumTypeCount][EnumMaxValueCount] = {
    {"eEColorSrcCombinerType_Add", "eEColorSrcCombinerType_Subtract",
     "eEColorSrcCombinerType_Multiply", "eEColorSrcCombinerType_Max", "eEColorSrcCombinerType_Min"},
    {"eEColorSrcSampleTexRepeat_Wrap", "eEColorSrcSampleTexRepeat_Clamp",
     "eEColorSrcSampleTexRepeat_Mirror"},
    {"eEColorSrcSwitchRepeat_Repeat", "eEColorSrcSwitchRepeat_Clamp",
     "eEColorSrcSwitchRepeat_PingPong"},
    {"eEDistanceType_Src", "eEDistanceType_Dest", "eEDistanceType_Delta"},
    {"eEFresnelTerm_Simple", "eEFresnelTerm_Quadric", "eEFresnelTerm_Power"},
    {"eEReflectType_Reflect", "eEReflectType_WorldEye", "eEReflectType_WorldNormal",
     "eEReflectType_TangentNormal", "eEReflectType_TangentEye"},
    {"eEShaderColorModifier_Default", "eEShaderColorModifier_Negate",
     "eEShaderColorModifier_Invert", "eEShaderColorModifier_Saturate", "eEShaderColorModifier_Ceil",
     "eEShaderColorModifier_Floor", "eEShaderColorModifier_Abs", "eEShaderColorModifier_Frac"},
    // Value 5 is valid but has no name.
    {"eEShaderColorSrcComponent_Default", "eEShaderColorSrcComponent_RGB",
     "eEShaderColorSrcComponent_R", "eEShaderColorSrcComponent_G", "eEShaderColorSrcComponent_A",
     nullptr},
    {"eEShaderMaterialAmbientType_None", "eEShaderMaterialAmbientType_Simple",
     "eEShaderMaterialAmbientType_Complex"},
    {"eEShaderMaterialBRDFType_Simple", "eEShaderMaterialBRDFType_Complex",
     "eEShaderMaterialBRDFType_WrapAround"},
    {"eEShaderMaterialBlendMode_Normal", "eEShaderMaterialBlendMode_Masked",
     "eEShaderMaterialBlendMode_AlphaBlend", "eEShaderMaterialBlendMode_Modulate",
     "eEShaderMaterialBlendMode_AlphaModulate", "eEShaderMaterialBlendMode_Translucent",
     "eEShaderMaterialBlendMode_Darken", "eEShaderMaterialBlendMode_Brighten",
     "eEShaderMaterialBlendMode_Invisible"},
    {"eEShaderMaterialTransformation_Default", "eEShaderMaterialTransformation_Instanced",
     "eEShaderMaterialTransformation_Skinned", "eEShaderMaterialTransformation_Tree_Branches",
     "eEShaderMaterialTransformation_Tree_Fronds", "eEShaderMaterialTransformation_Tree_LeafCards",
     "eEShaderMaterialTransformation_Tree_LeafMeshes", "eEShaderMaterialTransformation_Billboard",
     "eEShaderMaterialTransformation_Morphed", "eEShaderMaterialTransformation_Skinned_Morphed",
     "eEShaderMaterialTransformation_Vegetation", "eEShaderMaterialTransformation_Tree_Billboards"},
    {"eEShaderMaterialVersion_1_1", "eEShaderMaterialVersion_1_4", "eEShaderMaterialVersion_2_0",
     "eEShaderMaterialVersion_3_0"},
    {"eEShapeMaterial_None", "eEShapeMaterial_Wood", "eEShapeMaterial_Metal",
     "eEShapeMaterial_Water", "eEShapeMaterial_Stone", "eEShapeMaterial_Earth",
     "eEShapeMaterial_Ice", "eEShapeMaterial_Leather", "eEShapeMaterial_Clay",
     "eEShapeMaterial_Glass", "eEShapeMaterial_Flesh", "eEShapeMaterial_Snow",
     "eEShapeMaterial_Debris", "eEShapeMaterial_Foliage", "eEShapeMaterial_Magic",
     "eEShapeMaterial_Grass", "eEShapeMaterial_SpringAndDamper1",
     "eEShapeMaterial_SpringAndDamper2", "eEShapeMaterial_SpringAndDamper3"},
    {"eETexCoordSrcOscillatorType_Pan", "eETexCoordSrcOscillatorType_Stretch",
     "eETexCoordSrcOscillatorType_StretchRepeat", "eETexCoordSrcOscillatorType_Jitter"},
    {"eETexCoordSrcRotatorType_Once", "eETexCoordSrcRotatorType_Constant",
     "eETexCoordSrcRotatorType_Oscillate"},
};

// The result indexes EnumValueCounts and EnumValueNames directly, so -1 has to be tested before
// any such indexing, as enumValueName does.
int findEnumType(std::string_view name)
{
    return findSortedName(name, EnumTypeNames, EnumTypeCount);
}

const char *enumValueName(int typeIndex, std::uint32_t value)
{
    // typeIndex is tested before it indexes EnumValueCounts, so the -1 of a failed findEnumType
    // never reads outside the table; type 7 with value 5 passes and yields its null slot, while
    // value 6 fails the count test, and both return null.
    if (typeIndex < 0 || typeIndex >= EnumTypeCount || value >= EnumValueCounts[typeIndex]) {
        return nullptr;
    }
    return EnumValueNames[typeIndex][value];
}

std::string enumValueText(int typeIndex, std::uint32_t value)
{
    const char *name = enumValueName(typeIndex, value);
    // The number takes the place of a missing name: enumValueText(7, 5) gives "5", and an unknown
    // type (-1) with value 3 gives "3".
    return name != nullptr ? std::string(name) : std::to_string(value);
}

const std::vector<std::string> &enumValueTexts(int typeIndex)
{
    // Built once, by whichever thread asks first (a local static is initialised once), so
    // every enumeration row of every file refers to these instead of carrying a copy.
    static const std::array<std::vector<std::string>, EnumTypeCount> texts = [] {
        // One vector per type with exactly EnumValueCounts[type] entries, so the index of an entry
        // is its value and unnamed slots get their number; for eEShaderColorSrcComponent the sixth
        // entry is "5".
        std::array<std::vector<std::string>, EnumTypeCount> all;
        for (int type = 0; type < EnumTypeCount; ++type) {
            for (std::uint32_t value = 0; value < EnumValueCounts[type]; ++value) {
                all[static_cast<std::size_t>(type)].push_back(enumValueText(type, value));
            }
        }
        return all;
    }();
    // typeIndex must already be 0..15 here, as addEnumProperty ensures by testing the result of
    // findEnumType; the returned reference stays valid until the program ends.
    return texts[static_cast<std::size_t>(typeIndex)];
}

} // namespace vxDummyClass
