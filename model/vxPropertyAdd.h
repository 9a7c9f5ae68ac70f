// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vxPropertySink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vxDummyClass {
class WrittenClassBase;
}

// Process-wide add operations used by the model's assignMemberProperties and
// assignAsProperty. They act on the current sink (the current vxPropertyLinker).
void addGroupProperty(const std::string &name, bool editable);
void pushParent();
void popParent();

void addCharProperty(std::uint8_t &member, const std::string &name, bool editable);
void addU16Property(std::uint16_t &member, const std::string &name, bool editable);
void addU32Property(std::uint32_t &member, const std::string &name, bool editable);
void addIntProperty(std::int32_t &member, const std::string &name, bool editable);
void addFloatProperty(float &member, const std::string &name, bool editable);
void addBoolProperty(bool &member, const std::string &name, bool editable);
void addStringProperty(std::string &member, const std::string &name, bool editable);
void addGuidProperty(std::uint8_t *guid16, const std::string &name, bool editable);
void addDateTimeProperty(std::uint64_t &fileTime, const std::string &name, bool editable);

// The object as one row (when its assignAsProperty accepts) or as a group of its rows.
void addObjectProperty(vxDummyClass::WrittenClassBase &object, const std::string &name,
                       bool editable);
// Second form: the member holds a pointer; acts on the object it points to now.
void addObjectProperty(vxDummyClass::WrittenClassBase *const *member, const std::string &name,
                       bool editable);
template <class T>
void addObjectProperty(const std::unique_ptr<T> &member, const std::string &name, bool editable)
{
    addObjectProperty(*member, name, editable);
}

// Five consecutive floats: Time, Red, Green, Blue, Varor.
void addColorScaleItemProperty(float *entry, const std::string &name);

// List groups: `name` + "[" + count + "]", children named `name` + "[" + i + "]".
void beginListProperty(const std::string &name, std::size_t count);
void endListProperty();
std::string listElementName(const std::string &name, std::size_t index);

inline void addListProperty(std::vector<std::uint8_t> &list, const std::string &name)
{
    beginListProperty(name, list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        addCharProperty(list[i], listElementName(name, i), true);
    }
    endListProperty();
}

template <class T>
void addListProperty(std::vector<T> &list, const std::string &name)
{
    beginListProperty(name, list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        addObjectProperty(list[i], listElementName(name, i), true);
    }
    endListProperty();
}

template <class T>
void addListProperty(std::vector<std::unique_ptr<T>> &list, const std::string &name)
{
    beginListProperty(name, list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        addObjectProperty(*list[i], listElementName(name, i), true);
    }
    endListProperty();
}
