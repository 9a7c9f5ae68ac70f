#pragma once

#include <cstdint>
#include <string>

// The 38-character GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the first three
// groups are the little-endian 32-, 16- and 16-bit numbers of the first eight bytes.
std::string formatGuid(const std::uint8_t *bytes16);
