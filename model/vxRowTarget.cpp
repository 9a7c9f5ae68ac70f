// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxRowTarget.h"

#include "WrittenClassBase.h"

void vxRowTarget::addObjectProperty(vxDummyClass::WrittenClassBase &object, const std::string &name,
                                    bool editable) const
{
    // Three ways are tried in order: the object as one row, then the sink taking it to ask for its
    // rows later, and only then a group with its members under it.
    if (object.assignAsProperty(*this, name)) {
        return;
    }
    // Without a sink nothing is deferred, so the members are still walked.
    if (m_sink != nullptr && m_sink->deferObject(object, name, editable)) {
        return;
    }
    addGroupProperty(name, editable);
    // The scope opens after the group row, since a push makes the most recent row the parent.
    vxRowParentScope parent(*this);
    object.assignMemberProperties(*this);
}

void vxRowTarget::addObjectProperty(vxDummyClass::WrittenClassBase *const *member,
                                    const std::string &name, bool editable) const
{
    if (member != nullptr && *member != nullptr) {
        addObjectProperty(**member, name, editable);
    }
}

void vxRowTarget::addColorScaleItemProperty(float *entry, const std::string &name) const
{
    addGroupProperty(name, true);
    vxRowParentScope parent(*this);
    addFloatProperty(entry[0], "Time", true);
    addFloatProperty(entry[1], "Red", true);
    addFloatProperty(entry[2], "Green", true);
    addFloatProperty(entry[3], "Blue", true);
    addFloatProperty(entry[4], "Varor", true);
}

void vxRowTarget::addListGroup(const std::string &name, std::size_t count) const
{
    // Adds only the group row, named for example "Items[4]". The caller opens a vxRowParentScope
    // for the elements, as addCharList does.
    addGroupProperty(name + "[" + std::to_string(count) + "]", true);
}

std::string vxRowTarget::listElementName(const std::string &name, std::size_t index)
{
    return name + "[" + std::to_string(index) + "]";
}
