// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnumValue.h"

#include "EnumTables.h"
#include "vxRowTarget.h"

#include <cstdint>

namespace vxDummyClass {

bool EnumValue::assignAsRow(vxRowTarget rows, const std::string &name)
{
    addEnumProperty(rows, *this, name, Editable);
    return true;
}

const char *EnumValue::valueName() const
{
    // Class names live as long as the program and one text has one address, so the type
    // found for an address holds for good; a description asks for the same few types over
    // and over.
    struct Found
    {
        const char *name = nullptr;
        int type = -1;
    };
    thread_local Found found[16];
    const char *name = className.c_str();
    Found &slot = found[(reinterpret_cast<std::uintptr_t>(name) >> 3) % 16];
    if (slot.name != name) {
        slot = {name, findEnumType(className)};
    }
    const char *valueName = enumValueName(slot.type, Value);
    return valueName != nullptr ? valueName : "<unknown representation>";
}

std::string EnumValue::valueText() const
{
    return enumValueText(findEnumType(className), Value);
}

void addEnumProperty(vxRowTarget rows, EnumValue &value, const std::string &name, bool editable)
{
    const int type = findEnumType(value.className);
    if (type < 0 || value.Value >= EnumValueCounts[type]) {
        rows.addU32Property(value.Value, name, editable);
        return;
    }
    if (rows.sink() == nullptr) {
        return;
    }
    // An unnamed slot is a valid value: its entry is its number, so it can be seen and
    // chosen like the others.
    rows.addEnumRow(value.Value, enumValueTexts(type), name, editable);
}

} // namespace vxDummyClass

void addEnumProperty(vxRowTarget rows, vxDummyClass::WrittenClassBase *const *member,
                     const std::string &name, bool editable)
{
    if (!member || !*member) {
        return;
    }
    if (auto *value = dynamic_cast<vxDummyClass::EnumValue *>(*member)) {
        vxDummyClass::addEnumProperty(rows, *value, name, editable);
    } else {
        rows.addObjectProperty(member, name, editable);
    }
}
