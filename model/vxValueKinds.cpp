// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxValueKinds.h"

#include <array>
#include <cstring>
#include <limits>

namespace {

// One entry per row kind, in the enum's order: kind, width in bytes, whether it is a whole number,
// whether it is signed, then minimum and maximum. Float, Bool and Enum are not marked as whole
// numbers.
constexpr std::array<vxValueKind, 11> kinds = {{
    {vxRowKind::Group, 0, false, false, 0, 0},
    {vxRowKind::Char, 1, true, false, 0, std::numeric_limits<std::uint8_t>::max()},
    {vxRowKind::U16, 2, true, false, 0, std::numeric_limits<std::uint16_t>::max()},
    {vxRowKind::U32, 4, true, false, 0, std::numeric_limits<std::uint32_t>::max()},
    {vxRowKind::Int, 4, true, true, std::numeric_limits<std::int32_t>::min(),
     std::numeric_limits<std::int32_t>::max()},
    {vxRowKind::Float, 4, false, true, 0, 0},
    {vxRowKind::Bool, 1, false, false, 0, 1},
    {vxRowKind::String, 0, false, false, 0, 0},
    {vxRowKind::Guid, 16, false, false, 0, 0},
    {vxRowKind::DateTime, 8, false, false, 0, 0},
    {vxRowKind::Enum, 4, false, false, 0, std::numeric_limits<std::uint32_t>::max()},
}};

// The table is indexed by the kind; a kind added out of order would be found wrongly.
constexpr bool inKindOrder()
{
    // The static_assert runs this check at compile time, so a reordered table fails the build
    // instead of answering wrongly.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (static_cast<std::size_t>(kinds[i].kind) != i) {
            return false;
        }
    }
    return true;
}
static_assert(inKindOrder());

} // namespace

const vxValueKind &valueKind(vxRowKind kind)
{
    // Indexes without a check, so kind must be one of the enum's values.
    return kinds[static_cast<std::size_t>(kind)];
}

const vxValueKind *integerKindWithRange(std::int64_t minimum, std::int64_t maximum)
{
    // Only Char, U16, U32 and Int can match, and their ranges differ, so at most one fits. For
    // example, 0..65535 gives U16, while 0..1 gives null because Bool is not a whole number.
    for (const vxValueKind &kind : kinds) {
        if (kind.isInteger && kind.minimum == minimum && kind.maximum == maximum) {
            return &kind;
        }
    }
    return nullptr;
}

void storeInteger(vxRowKind kind, void *member, std::int64_t value)
{
    // Widths 1 and 2 keep the low bits; every other width, Int and U32 included, writes four
    // bytes. Storing 300 as Char writes 44, and -1 as U16 writes 65535. memcpy writes into the
    // member whatever its declared type.
    switch (valueKind(kind).bytes) {
    case 1: {
        const auto byte = static_cast<std::uint8_t>(value);
        std::memcpy(member, &byte, 1);
        return;
    }
    case 2: {
        const auto word = static_cast<std::uint16_t>(value);
        std::memcpy(member, &word, 2);
        return;
    }
    default: {
        const auto whole = static_cast<std::uint32_t>(value);
        std::memcpy(member, &whole, 4);
        return;
    }
    }
}

std::int64_t loadInteger(vxRowKind kind, const void *member)
{
    switch (valueKind(kind).bytes) {
    case 1: {
        std::uint8_t byte = 0;
        std::memcpy(&byte, member, 1);
        return byte;
    }
    case 2: {
        std::uint16_t word = 0;
        std::memcpy(&word, member, 2);
        return word;
    }
    default: {
        std::uint32_t whole = 0;
        std::memcpy(&whole, member, 4);
        // Only a signed four-byte kind is sign-extended: 0xFFFFFFFF loads as -1 for Int but as
        // 4294967295 for U32.
        return valueKind(kind).isSigned ? std::int64_t(static_cast<std::int32_t>(whole))
                                        : std::int64_t(whole);
    }
    }
}
