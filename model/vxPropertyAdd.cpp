// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxPropertyAdd.h"

#include "WrittenClassBase.h"

namespace {

// Closes the parent that an add operation opened, also when a model object throws
// while it adds its rows, so the stack does not keep half-filled groups.
class ParentScope
{
public:
    // Pushes on construction and pops on destruction. Copying is deleted so that each scope pops
    // exactly once for its one push.
    ParentScope() { pushParent(); }
    ~ParentScope() { popParent(); }
    ParentScope(const ParentScope &) = delete;
    ParentScope &operator=(const ParentScope &) = delete;
};

} // namespace

void addGroupProperty(const std::string &name, bool editable)
{
    // Every add function here forwards to the current sink and does nothing when there is none, so
    // model code can call them unconditionally.
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addGroupProperty(name, editable);
    }
}

void pushParent()
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->pushParent();
    }
}

// Each call must match an earlier pushParent; an extra or missing one leaves later rows hanging
// under the wrong parent.
void popParent()
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->popParent();
    }
}

void addCharProperty(std::uint8_t &member, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addCharProperty(member, name, editable);
    }
}

void addU16Property(std::uint16_t &member, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addU16Property(member, name, editable);
    }
}

void addU32Property(std::uint32_t &member, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addU32Property(member, name, editable);
    }
}

void addIntProperty(std::int32_t &member, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addIntProperty(member, name, editable);
    }
}

void addFloatProperty(float &member, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addFloatProperty(member, name, editable);
    }
}

void addBoolProperty(bool &member, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addBoolProperty(member, name, editable);
    }
}

void addStringProperty(std::string &member, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addStringProperty(member, name, editable);
    }
}

// The GUID is passed as a pointer to its 16 bytes, and the sink receives that pointer unchanged.
void addGuidProperty(std::uint8_t *guid16, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addGuidProperty(guid16, name, editable);
    }
}

void addDateTimeProperty(std::uint64_t &fileTime, const std::string &name, bool editable)
{
    if (vxPropertySink *sink = currentPropertySink()) {
        sink->addDateTimeProperty(fileTime, name, editable);
    }
}

void addObjectProperty(vxDummyClass::WrittenClassBase &object, const std::string &name,
                       bool editable)
{
    // The model objects are walked even without a sink: the command-line checks and the
    // fuzzer run the same read-state checks that a shown file runs.
    if (object.assignAsProperty(name)) {
        // When assignAsProperty returns true, the object has shown itself as one row, so neither a
        // group nor any of its member rows are added.
        return;
    }
    // The group row goes first because pushParent makes the most recently added row the parent.
    // The scope then pops after assignMemberProperties, even when that call throws.
    addGroupProperty(name, editable);
    ParentScope parent;
    object.assignMemberProperties();
}

void addObjectProperty(vxDummyClass::WrittenClassBase *const *member, const std::string &name,
                       bool editable)
{
    // A null holder or a null object adds nothing at all, not even a group row.
    if (member != nullptr && *member != nullptr) {
        addObjectProperty(**member, name, editable);
    }
}

void addColorScaleItemProperty(float *entry, const std::string &name)
{
    // entry must point at five floats, which hang under this group; the group is always editable.
    addGroupProperty(name, true);
    ParentScope parent;
    addFloatProperty(entry[0], "Time", true);
    addFloatProperty(entry[1], "Red", true);
    addFloatProperty(entry[2], "Green", true);
    addFloatProperty(entry[3], "Blue", true);
    addFloatProperty(entry[4], "Varor", true);
}

void beginListProperty(const std::string &name, std::size_t count)
{
    // With name "Items" and count 3, the group row is named "Items[3]".
    addGroupProperty(name + "[" + std::to_string(count) + "]", true);
    // The group is left open: the list's elements follow under it until the matching
    // endListProperty.
    pushParent();
}

void endListProperty()
{
    popParent();
}

std::string listElementName(const std::string &name, std::size_t index)
{
    // Index 0 of "Items" gives "Items[0]", so elements are numbered from zero while the group
    // shows the count.
    return name + "[" + std::to_string(index) + "]";
}
