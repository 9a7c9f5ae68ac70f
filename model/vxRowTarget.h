// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vxPropertySink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vxDummyClass {
class WrittenClassBase;
}

// Where a model object adds its rows: a sink, or none. With none the objects are walked all
// the same, so the command-line checks and the fuzzers run the read-state checks that a
// shown file runs. A small value, passed down the object tree.
class vxRowTarget
{
public:
    vxRowTarget() = default;
    vxRowTarget(vxPropertySink *sink) : m_sink(sink) {}
    vxRowTarget(vxPropertySink &sink) : m_sink(&sink) {}

    vxPropertySink *sink() const { return m_sink; }

    void addRow(const vxRow &row) const
    {
        if (m_sink != nullptr) {
            m_sink->addRow(row);
        }
    }
    void pushParent() const
    {
        if (m_sink != nullptr) {
            m_sink->pushParent();
        }
    }
    void popParent() const
    {
        if (m_sink != nullptr) {
            m_sink->popParent();
        }
    }

    void addGroupProperty(const std::string &name, bool editable) const
    {
        addRow({vxRowKind::Group, name, editable});
    }
    void addCharProperty(std::uint8_t &member, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::Char, name, editable, &member});
    }
    void addU16Property(std::uint16_t &member, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::U16, name, editable, &member});
    }
    void addU32Property(std::uint32_t &member, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::U32, name, editable, &member});
    }
    void addIntProperty(std::int32_t &member, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::Int, name, editable, &member});
    }
    void addFloatProperty(float &member, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::Float, name, editable, &member});
    }
    void addBoolProperty(bool &member, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::Bool, name, editable, &member});
    }
    void addStringProperty(std::string &member, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::String, name, editable, &member});
    }
    void addGuidProperty(std::uint8_t *guid16, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::Guid, name, editable, guid16});
    }
    void addDateTimeProperty(std::uint64_t &fileTime, const std::string &name, bool editable) const
    {
        addRow({vxRowKind::DateTime, name, editable, &fileTime});
    }
    // A drop-down row over `names` whose choice is stored into all 32 bits of `value`.
    void addEnumRow(std::uint32_t &value, const std::vector<std::string> &names,
                    const std::string &name, bool editable) const
    {
        addRow({vxRowKind::Enum, name, editable, &value, &names});
    }

    // The object as one row (when its assignAsProperty accepts) or as a group of its rows.
    void addObjectProperty(vxDummyClass::WrittenClassBase &object, const std::string &name,
                           bool editable) const;
    // The member holds a pointer; acts on the object it points to now.
    void addObjectProperty(vxDummyClass::WrittenClassBase *const *member, const std::string &name,
                           bool editable) const;
    template <class T>
    void addObjectProperty(const std::unique_ptr<T> &member, const std::string &name,
                           bool editable) const
    {
        addObjectProperty(*member, name, editable);
    }

    // Five consecutive floats: Time, Red, Green, Blue, Varor.
    void addColorScaleItemProperty(float *entry, const std::string &name) const;

    // List groups: `name` + "[" + count + "]", children named `name` + "[" + i + "]"; the
    // group is the parent of the rows that follow while a vxRowParentScope is open.
    void addListGroup(const std::string &name, std::size_t count) const;
    static std::string listElementName(const std::string &name, std::size_t index);

    template <std::size_t N>
    void addCharList(std::array<std::uint8_t, N> &list, const std::string &name) const;

private:
    vxPropertySink *m_sink = nullptr;
};

// Opens the most recent row as the parent of the rows that follow, and closes it again
// also when a model object throws while it adds its rows, so no half-filled group stays
// open.
class vxRowParentScope
{
public:
    explicit vxRowParentScope(vxRowTarget target) : m_target(target) { m_target.pushParent(); }
    ~vxRowParentScope() { m_target.popParent(); }
    vxRowParentScope(const vxRowParentScope &) = delete;
    vxRowParentScope &operator=(const vxRowParentScope &) = delete;

private:
    vxRowTarget m_target;
};

template <std::size_t N>
void vxRowTarget::addCharList(std::array<std::uint8_t, N> &list, const std::string &name) const
{
    addListGroup(name, N);
    vxRowParentScope parent(*this);
    for (std::size_t i = 0; i < N; ++i) {
        addCharProperty(list[i], listElementName(name, i), true);
    }
}
