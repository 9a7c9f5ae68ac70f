// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The sixteen enumeration types of the material data and the names of their values.
namespace vxDummyClass {

inline constexpr int EnumTypeCount = 16;
inline constexpr int EnumMaxValueCount = 19;

// Sorted byte-wise, as the binary search needs.
extern const char *const EnumTypeNames[EnumTypeCount];
extern const std::uint32_t EnumValueCounts[EnumTypeCount];
// A null entry is a slot without a name.
extern const char *const EnumValueNames[EnumTypeCount][EnumMaxValueCount];

// The type index 0..15, or -1 for any other name (exact, case-sensitive).
int findEnumType(std::string_view name);

// The name of `value` of type `typeIndex`, or null when it is out of range or unnamed.
const char *enumValueName(int typeIndex, std::uint32_t value);

// What a value is shown as in drop-downs, graphs and value texts: its name, or its number
// where it has none (an unnamed slot, a value beyond the names, an unknown type).
std::string enumValueText(int typeIndex, std::uint32_t value);

// enumValueText of every value of type `typeIndex` (0..15), in value order: the names a
// drop-down offers. One table per type for the whole program, so rows may keep a pointer.
const std::vector<std::string> &enumValueTexts(int typeIndex);

} // namespace vxDummyClass
