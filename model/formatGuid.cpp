// SPDX-License-Identifier: GPL-3.0-or-later
#include "formatGuid.h"

#include <array>
#include <cstring>

namespace {

// The two hex digits of every byte value, so each byte is one two-byte copy.
constexpr std::array<char, 512> byteDigits()
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[std::size_t(2 * byte)] = digits[byte >> 4];
        table[std::size_t(2 * byte + 1)] = digits[byte & 15];
    }
    return table;
}

constexpr std::array<char, 512> ByteDigits = byteDigits();

} // namespace

void formatGuid(const std::uint8_t *bytes16, char *text)
{
    // Where each byte's digits go: the first three groups are little-endian numbers.
    static constexpr std::uint8_t place[16] = {7,  5,  3,  1,  12, 10, 17, 15,
                                               20, 22, 25, 27, 29, 31, 33, 35};
    text[0] = '{';
    text[9] = '-';
    text[14] = '-';
    text[19] = '-';
    text[24] = '-';
    text[37] = '}';
    for (int i = 0; i < 16; ++i) {
        std::memcpy(text + place[i], &ByteDigits[std::size_t(2 * bytes16[i])], 2);
    }
}

std::string formatGuid(const std::uint8_t *bytes16)
{
    std::string text(GuidTextSize, '\0');
    formatGuid(bytes16, text.data());
    return text;
}
