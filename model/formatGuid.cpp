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
    // Entry 2*b holds b's high digit and 2*b+1 its low one, so byte 0xA7 (167) reads "A7" from
    // offsets 334 and 335.
    for (int byte = 0; byte < 256; ++byte) {
        table[std::size_t(2 * byte)] = digits[byte >> 4];
        table[std::size_t(2 * byte + 1)] = digits[byte & 15];
    }
    return table;
}

constexpr std::array<char, 512> ByteDigits = byteDigits();

// Where each byte's digits go: the first three groups are little-endian numbers.
constexpr std::uint8_t Place[16] = {7, 5, 3, 1, 12, 10, 17, 15, 20, 22, 25, 27, 29, 31, 33, 35};

} // namespace

int hexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

bool parseGuid(std::string_view text, std::uint8_t *bytes16)
{
    if (text.size() != GuidTextSize || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return false;
    }
    // Only the braces and dashes are checked here; the digits are read through the same Place
    // offsets formatGuid writes to, so the two functions stay inverses.
    return parseGuidDigits(text, bytes16);
}

bool parseGuidDigits(std::string_view text, std::uint8_t *bytes16)
{
    if (text.size() != GuidTextSize) {
        return false;
    }
    // Bytes are decoded into a local array first, so a bad digit at any place returns false with
    // the caller's bytes untouched.
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexDigitValue(text[Place[i]]);
        const int low = hexDigitValue(text[Place[i] + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "7F" gives 7 * 16 + 15 = 127.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    std::memcpy(bytes16, bytes.data(), bytes.size());
    return true;
}

void formatGuid(const std::uint8_t *bytes16, char *text)
{
    text[0] = '{';
    text[9] = '-';
    text[14] = '-';
    text[19] = '-';
    text[24] = '-';
    text[37] = '}';
    // The separators above are placed once; the loop fills exactly the 32 digit positions, and no
    // zero terminator is written.
    for (int i = 0; i < 16; ++i) {
        std::memcpy(text + Place[i], &ByteDigits[std::size_t(2 * bytes16[i])], 2);
    }
}

std::string formatGuid(const std::uint8_t *bytes16)
{
    // Sized first, so the raw writer fills the string's own buffer in place.
    std::string text(GuidTextSize, '\0');
    formatGuid(bytes16, text.data());
    return text;
}
