// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The receiving end of the property add operations. The model layer builds without
// widgets, so it only knows this interface; vxPropertyLinker implements it, and the
// add operations (vxPropertyAdd.h) forward to the current sink. With no sink set the
// add operations do nothing, which is what the command-line checks and the fuzzer want.
class vxPropertySink
{
public:
    virtual ~vxPropertySink();

    virtual void addGroupProperty(const std::string &name, bool editable) = 0;
    // Rows added from now on hang under the most recently registered row.
    virtual void pushParent() = 0;
    virtual void popParent() = 0;

    virtual void addCharProperty(std::uint8_t &member, const std::string &name, bool editable) = 0;
    virtual void addU16Property(std::uint16_t &member, const std::string &name, bool editable) = 0;
    virtual void addU32Property(std::uint32_t &member, const std::string &name, bool editable) = 0;
    virtual void addIntProperty(std::int32_t &member, const std::string &name, bool editable) = 0;
    virtual void addFloatProperty(float &member, const std::string &name, bool editable) = 0;
    virtual void addBoolProperty(bool &member, const std::string &name, bool editable) = 0;
    virtual void addStringProperty(std::string &member, const std::string &name,
                                   bool editable) = 0;
    virtual void addGuidProperty(std::uint8_t *guid16, const std::string &name, bool editable) = 0;
    virtual void addDateTimeProperty(std::uint64_t &fileTime, const std::string &name,
                                     bool editable) = 0;
    // A drop-down row over `names` (a slot without a name is an empty text) whose
    // choice is stored into all 32 bits of `value`.
    virtual void addEnumRow(std::uint32_t &value, const std::vector<std::string> &names,
                            const std::string &name, bool editable) = 0;
};

// The sink the add operations fill; null when nothing listens.
vxPropertySink *currentPropertySink();
void setCurrentPropertySink(vxPropertySink *sink);
