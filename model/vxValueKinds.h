// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vxPropertySink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// What each kind of value row holds: the member's width and, for whole numbers, the range
// it takes. The tree's editors, its tooltips, get/set, the JSON import and find all read
// these facts here, so a row's range is never worked out from anything else.
struct vxValueKind
{
    vxRowKind kind;
    // The member's width in bytes (a GUID's 16; 0 for a group and a text).
    int bytes;
    bool isInteger;
    bool isSigned;
    std::int64_t minimum;
    std::int64_t maximum;
};

const vxValueKind &valueKind(vxRowKind kind);

// The whole-number kind whose range is exactly minimum..maximum; null when none is.
const vxValueKind *integerKindWithRange(std::int64_t minimum, std::int64_t maximum);

// A whole number as the member of `kind` stores it (the low bits of `value`), and back.
void storeInteger(vxRowKind kind, void *member, std::int64_t value);
std::int64_t loadInteger(vxRowKind kind, const void *member);

// The most bytes a stored text can hold: its length field is 16 bits wide.
inline constexpr std::size_t vxMostTextBytes = 65535;

// File times count 100 ns ticks from 1601-01-01; this many of them lie before 1970-01-01.
inline constexpr std::uint64_t vxFileTimeUnixEpoch = 116444736000000000ULL;
inline constexpr std::uint64_t vxFileTimeTicksPerSecond = 10000000ULL;

// The whole seconds of a file time counted from 1970-01-01, negative before it. Every file
// time has one: 2^64 ticks are some 58,000 years.
constexpr std::int64_t vxFileTimeUnixSeconds(std::uint64_t fileTime)
{
    return static_cast<std::int64_t>(fileTime / vxFileTimeTicksPerSecond) -
           static_cast<std::int64_t>(vxFileTimeUnixEpoch / vxFileTimeTicksPerSecond);
}
