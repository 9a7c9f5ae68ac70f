// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t GuidTextSize = 38;

// The 38-character GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the first three
// groups are the little-endian 32-, 16- and 16-bit numbers of the first eight bytes.
std::string formatGuid(const std::uint8_t *bytes16);
// The same text into `text` (GuidTextSize bytes, no terminating zero), for a caller that
// writes it on at once.
void formatGuid(const std::uint8_t *bytes16, char *text);
// The inverse: that text (hex digits of either case) back into the 16 bytes. False, and
// `bytes16` untouched, for any other text.
bool parseGuid(std::string_view text, std::uint8_t *bytes16);
// The same, but whatever stands where the braces and dashes go is passed over: only the
// length and the 32 hex digits count. The tree's GUID row has always taken such texts.
bool parseGuidDigits(std::string_view text, std::uint8_t *bytes16);
// 0 to 15 for a hex digit of either case, else -1.
int hexDigitValue(char digit);
