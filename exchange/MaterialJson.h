// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JsonValue.h"

#include <memory>
#include <string>
#include <vector>

namespace vxDummyClass {
class bCAccessorPropertyObject;
class xmatFile;
} // namespace vxDummyClass

// A material as JSON and back, through the same field lists that read and write the
// binary form. The layout is described in docs/json-format.md.
namespace exchange {

inline constexpr const char *JsonFormatName = "glazewright-material";
inline constexpr int JsonFormatVersion = 1;

// The whole file: two-space indentation, one value a line, members in file order.
std::string materialToJson(vxDummyClass::xmatFile &file);

// Builds a file from JSON alone. Every value is checked for its member's width and
// form; counts of lists are taken from the lists. Fails with JsonError (the JSON path
// and the reason).
std::unique_ptr<vxDummyClass::xmatFile> materialFromJson(const std::string &text);

// Shader elements on their own, as the clipboard carries them: {"format":
// "glazewright-elements", "formatVersion": 1, "elements": [ property objects ]}.
inline constexpr const char *ElementsFormatName = "glazewright-elements";
std::string elementsToJson(const std::vector<vxDummyClass::bCAccessorPropertyObject *> &elements);
// Fails with JsonError like materialFromJson; an empty list is an error too.
std::vector<std::unique_ptr<vxDummyClass::bCAccessorPropertyObject>>
elementsFromJson(const std::string &text);

} // namespace exchange
