// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "vxValueKinds.h"

// The texts of single values shared by the JSON exchange and the get/set/diff commands,
// and the checks a value must pass before it goes into a member, as the editor's rows
// check an edit. Each parse returns false and a reason when the text does not fit.
namespace exchange {

// The shortest decimal text that reads back to the same bits ("-0" for negative zero),
// or for a value that is no finite number "inf", "-inf" or "nan(0xXXXXXXXX)" with the
// float's 32 bits (payload and sign kept).
std::string floatText(float value);
bool isFiniteFloat(float value);
// Reads a decimal number (nearest single) or one of the texts above. `finiteOnly`
// refuses the special texts, as the editor's number field does.
bool parseFloat(const std::string &text, float &value, std::string &reason,
                bool finiteOnly = false);

bool parseUnsigned(const std::string &text, std::uint64_t maximum, std::uint64_t &value,
                   std::string &reason);
bool parseSigned(const std::string &text, std::int64_t minimum, std::int64_t maximum,
                 std::int64_t &value, std::string &reason);

// Model texts are byte strings shown as Latin-1.
std::string latin1ToUtf8(const std::string &bytes);
bool utf8ToLatin1(const std::string &utf8, std::string &bytes, std::string &reason);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either case) back into the 16 bytes.
bool parseGuid(const std::string &text, std::uint8_t *guid16, std::string &reason);

std::string hexBytes(const std::string &bytes);
bool parseHexBytes(const std::string &text, std::string &bytes, std::string &reason);

} // namespace exchange
