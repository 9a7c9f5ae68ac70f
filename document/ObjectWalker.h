// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldList.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A pass over the objects of a tree rather than their values: every value field is passed
// by, and each nested object and list element goes to visit(), which walks its fields in
// turn. The document's searches (lists, proxies, stored sizes) override what they look for.
class ObjectWalker : public vxDummyClass::FieldVisitor
{
public:
    bool reading() const override { return false; }
    void u8(const char *, const char *, std::uint8_t &, bool) override {}
    void ch(const char *, const char *, std::uint8_t &, bool) override {}
    void u16(const char *, const char *, std::uint16_t &, bool) override {}
    void u32(const char *, const char *, std::uint32_t &, bool) override {}
    void i32(const char *, const char *, std::int32_t &, bool) override {}
    void f32(const char *, const char *, float &, bool) override {}
    void boolean(const char *, const char *, bool &, bool) override {}
    void byteFlag(const char *, const char *, bool &, std::uint8_t &, bool) override {}
    void string(const char *, const char *, std::string &, bool) override {}
    void fixedBytes(const char *, const char *, std::string &, std::uint32_t, bool) override {}
    void guid(const char *, const char *, std::uint8_t *, bool) override {}
    void charList(const char *, const char *, std::uint8_t *, std::size_t) override {}
    void hex(const char *, std::string &) override {}
    void fileTime(const char *, const char *, std::uint64_t &, bool) override {}
    void object(const char *, vxDummyClass::WrittenClassBase &object, bool) override
    {
        visit(object);
    }
    void beginBlock(const char *) override {}
    void endBlock() override {}
    std::size_t beginList(const vxDummyClass::ListText &, std::size_t size) override
    {
        return size;
    }
    void listObject(std::size_t, vxDummyClass::WrittenClassBase &element) override
    {
        visit(element);
    }
    void listColorScaleItem(std::size_t, float *) override {}
    void endList() override {}

    virtual void visit(vxDummyClass::WrittenClassBase &object) { object.visitFields(*this); }
};
