// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vxDummyClass {
class WrittenClassBase;
}

// The kinds of row a model object adds: a group, or a value of one of these widths and
// meanings. The member a value row points at has exactly this type.
enum class vxRowKind : std::uint8_t {
    Group,    // no member
    Char,     // std::uint8_t
    U16,      // std::uint16_t
    U32,      // std::uint32_t
    Int,      // std::int32_t
    Float,    // float
    Bool,     // bool (the file's byte, which may hold any value)
    String,   // std::string of bytes
    Guid,     // std::uint8_t[16]
    DateTime, // std::uint64_t of 100 ns ticks since 1601
    Enum,     // std::uint32_t, with the names of its values
};

// One row as the model adds it.
struct vxRow
{
    vxRowKind kind = vxRowKind::Group;
    const std::string &name;
    bool editable = true;
    void *member = nullptr;
    // The names of the values of an Enum row (a slot without a name is an empty text). The
    // model's rows point at one table per enumeration type that lives as long as the
    // program, so a sink of model rows may keep the pointer instead of a copy.
    const std::vector<std::string> *enumNames = nullptr;
};

// The receiving end of a model's rows. The model layer builds without widgets, so it only
// knows this interface; the property linker, the command-line rows and the progress of an
// open implement it. A model object is handed its sink (through a vxRowTarget) and adds
// its rows there, so several trees may be filled at once, on any thread.
class vxPropertySink
{
public:
    virtual ~vxPropertySink();

    virtual void addRow(const vxRow &row) = 0;
    // Rows added from now on hang under the most recently added row, until popParent.
    virtual void pushParent() = 0;
    virtual void popParent() = 0;
    // Asked before an object adds its rows as a group named `name`. A sink that takes the
    // object (true) has added the group row itself and asks the object for its rows later,
    // when they are wanted; the object then adds none now. No sink takes one by default.
    virtual bool deferObject(vxDummyClass::WrittenClassBase &object, const std::string &name,
                             bool editable);
};

// Hands each row to `visit` and keeps no groups: for walks that look at values only (to
// count rows, or to find a member).
class vxEachRowSink : public vxPropertySink
{
public:
    explicit vxEachRowSink(std::function<void(const vxRow &)> visit) : m_visit(std::move(visit)) {}

    void addRow(const vxRow &row) override { m_visit(row); }
    void pushParent() override {}
    void popParent() override {}

private:
    std::function<void(const vxRow &)> m_visit;
};
