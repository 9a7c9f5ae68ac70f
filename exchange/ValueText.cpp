// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueText.h"

#include "formatGuid.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace exchange {

namespace {

// Plain decimal integer text: an optional minus, digits, nothing else.
bool integerDigits(const std::string &text, std::string &reason)
{
    // A leading minus is stepped over so only what follows is checked; an empty text or a lone "-"
    // leaves i at the end and is refused as holding no digits.
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        reason = "expected an integer";
        return false;
    }
    // Any byte outside '0' to '9' refuses the text, including '+', blanks or a second '-'. The
    // count of digits is not limited here, so a too-long number is left to from_chars in the
    // callers.
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            reason = "expected an integer, got \"" + text + "\"";
            return false;
        }
    }
    return true;
}

} // namespace

bool isFiniteFloat(float value)
{
    return std::isfinite(value);
}

std::string floatText(float value)
{
    // A NaN is printed with its raw 32 bits so that sign and payload come back through parseFloat.
    // For example, the quiet NaN with bits 0x7FC00000 prints as "nan(0x7FC00000)".
    if (std::isnan(value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "nan(0x%08X)", std::bit_cast<std::uint32_t>(value));
        return buffer;
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back to the same bits; 64 bytes
    // is more than any float needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool parseFloat(const std::string &text, float &value, std::string &reason, bool finiteOnly)
{
    if (!finiteOnly) {
        if (text == "inf" || text == "-inf") {
            value = text[0] == '-' ? -INFINITY : INFINITY;
            return true;
        }
        if (text == "nan") {
            // A bare "nan" reads as the positive quiet NaN with bits 0x7FC00000, the same pattern
            // floatText prints for it.
            value = std::bit_cast<float>(std::uint32_t(0x7FC00000));
            return true;
        }
        // The 15 characters are "nan(0x" (6), then 8 hex digits at positions 6 to 13, then ")".
        if (text.size() == 15 && text.compare(0, 6, "nan(0x") == 0 && text.back() == ')') {
            std::uint32_t bits = 0;
            bool digits = true;
            // A bad digit counts as zero so the loop can finish, and `digits` remembers it. Eight
            // good digits that make no NaN are refused as well, such as 0x7F800000, which is
            // infinity.
            for (std::size_t i = 6; i < 14; ++i) {
                const int digit = hexDigitValue(text[i]);
                digits = digits && digit >= 0;
                bits = bits * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
            }
            const float nan = std::bit_cast<float>(bits);
            if (digits && std::isnan(nan)) {
                value = nan;
                return true;
            }
            reason = "\"" + text + "\" holds no NaN bit pattern";
            return false;
        }
    }
    // A JSON number's grammar: no leading '+', no blanks, no hex, no "inf".
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool sawDigit = false;
    // An empty text or a lone "-" starts out malformed.
    bool wellFormed = i < text.size();
    for (; i < text.size() && wellFormed; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            sawDigit = true;
        } else if (c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') {
            wellFormed = false;
        }
    }
    if (!wellFormed || !sawDigit) {
        reason = "expected a number, got \"" + text + "\"";
        return false;
    }
    float parsed = 0;
    const char *begin = text.data();
    const char *end = begin + text.size();
    const auto result = std::from_chars(begin, end, parsed);
    // Success counts only when every byte was read, so trailing text is refused.
    if (result.ec == std::errc() && result.ptr == end) {
        value = parsed;
        return true;
    }
    // from_chars reports out of range both for too small and for too large a number, and leaves
    // the float unset; strtod into a double tells the two apart. For example, "1e-50" has a
    // magnitude below 1 and becomes 0, while "1e39" is refused.
    if (result.ec == std::errc::result_out_of_range && result.ptr == end) {
        // Too small for a float's range rounds to zero or a subnormal, as typing it would;
        // too large has no float.
        const double wide = std::strtod(text.c_str(), nullptr);
        if (std::fabs(wide) < 1.0) {
            value = static_cast<float>(wide);
            return true;
        }
        reason = text + " is outside the range of a 32-bit float";
        return false;
    }
    reason = "expected a number, got \"" + text + "\"";
    return false;
}

bool parseUnsigned(const std::string &text, std::uint64_t maximum, std::uint64_t &value,
                   std::string &reason)
{
    if (!integerDigits(text, reason)) {
        return false;
    }
    // The range text is built once so that both refusals below name the same bounds.
    const std::string range = "an integer from 0 to " + std::to_string(maximum);
    // integerDigits lets a minus through, which an unsigned value refuses, even "-0".
    if (text[0] == '-') {
        reason = "expected " + range + ", got " + text;
        return false;
    }
    std::uint64_t parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // A number beyond 64 bits makes from_chars fail, and it is refused with the same text as one
    // above `maximum`.
    if (result.ec != std::errc() || parsed > maximum) {
        reason = "expected " + range + ", got " + text;
        return false;
    }
    value = parsed;
    return true;
}

bool parseSigned(const std::string &text, std::int64_t minimum, std::int64_t maximum,
                 std::int64_t &value, std::string &reason)
{
    if (!integerDigits(text, reason)) {
        return false;
    }
    std::int64_t parsed = 0;
    // Beyond the 64-bit range from_chars fails; either way the reason names the caller's bounds.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || parsed < minimum || parsed > maximum) {
        reason = "expected an integer from " + std::to_string(minimum) + " to " +
                 std::to_string(maximum) + ", got " + text;
        return false;
    }
    value = parsed;
    return true;
}

std::string latin1ToUtf8(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80 are copied as they are. Every other byte b becomes the two bytes
        // 0xC0|(b>>6) and 0x80|(b&0x3F); for example, 0xE9 becomes 0xC3 0xA9.
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

bool utf8ToLatin1(const std::string &utf8, std::string &bytes, std::string &reason)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Only a two-byte sequence whose second byte is a continuation byte, and whose code lies
        // from 0x80 to 0xFF, fits. For example, 0xC3 0xA9 gives (3<<6)|0x29 = 0xE9. Overlong forms
        // such as 0xC1 0x81, longer sequences and stray continuation bytes fall through to the
        // refusal.
        if ((lead & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
            (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            const unsigned code =
                ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            if (code >= 0x80 && code <= 0xFF) {
                out += static_cast<char>(code);
                i += 2;
                continue;
            }
        }
        reason = "the text holds a character outside Latin-1, which the file cannot store";
        return false;
    }
    // The limit applies to the Latin-1 bytes, not to the UTF-8 input, since each two-byte sequence
    // shrinks to one byte.
    if (out.size() > vxMostTextBytes) {
        reason = "the text is " + std::to_string(out.size()) +
                 " bytes long; the file stores at most 65535";
        return false;
    }
    // `bytes` is replaced only on success; on a refusal the caller's string keeps its old content.
    bytes = std::move(out);
    return true;
}

bool parseGuid(const std::string &text, std::uint8_t *guid16, std::string &reason)
{
    // The qualified name reaches the global two-argument parser, which this function's own name
    // would otherwise hide.
    if (!::parseGuid(text, guid16)) {
        reason =
            "expected a GUID like {00000000-0000-0000-0000-000000000000}, got \"" + text + "\"";
        return false;
    }
    return true;
}

std::string hexBytes(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    // Each byte becomes two uppercase digits, high half first; for example, 0x0F becomes "0F", and
    // an empty input gives an empty text.
    std::string text(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = digits[byte >> 4];
        text[2 * i + 1] = digits[byte & 15];
    }
    return text;
}

bool parseHexBytes(const std::string &text, std::string &bytes, std::string &reason)
{
    // An odd count is refused before any digit is read.
    if (text.size() % 2 != 0) {
        reason = "expected pairs of hex digits, got an odd count";
        return false;
    }
    std::string out(text.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int high = hexDigitValue(text[2 * i]);
        const int low = hexDigitValue(text[2 * i + 1]);
        // The reason quotes only the pair at fault, not the whole text.
        if (high < 0 || low < 0) {
            reason = "expected hex digits, got \"" + text.substr(2 * i, 2) + "\"";
            return false;
        }
        out[i] = static_cast<char>(high * 16 + low);
    }
    // `bytes` changes only once every pair has been read.
    bytes = std::move(out);
    return true;
}

} // namespace exchange
