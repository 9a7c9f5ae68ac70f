// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldList.h"
#include "SharedText.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The leaves of the object tree: fixed or length-prefixed values.
namespace vxDummyClass {

class GEBool : public WrittenClassBase
{
    VX_LINE_CLASS(GEBool)
    template <class F> void fields(F &f) { f.boolean("GEBool", "Value", Value, Editable); }
    bool Value = false;
};

class GEChar : public WrittenClassBase
{
    VX_LINE_CLASS(GEChar)
    template <class F> void fields(F &f) { f.ch("GEChar", "Value", Value, Editable); }
    // A signed byte in the file; the row shows it as 0..255.
    std::uint8_t Value = 0;
};

class GEInt : public WrittenClassBase
{
    VX_LINE_CLASS(GEInt)
    template <class F> void fields(F &f) { f.i32("GEInt", "Value", Value, Editable); }
    std::int32_t Value = 0;
};

class GEFloat : public WrittenClassBase
{
    VX_LINE_CLASS(GEFloat)
    template <class F> void fields(F &f) { f.f32("GEFloat", "Value", Value, Editable); }
    float Value = 0;
};

// The bytes of a class the program does not know, carried unchanged.
class HexData : public WrittenClassBase
{
    VX_WRITTEN_CLASS(HexData)
    HexData(std::uint32_t byteCount, ClassName typeName) : m_byteCount(byteCount)
    {
        className = typeName;
        singleLine = true;
    }
    template <class F> void fields(F &f) { f.hex("<unknown data format>", Data, m_byteCount); }
    std::uint32_t byteCount() const { return m_byteCount; }
    // Filled by read (the byte count is checked against the stream first).
    std::string Data;

private:
    std::uint32_t m_byteCount;
};

class bCString : public WrittenClassBase
{
    VX_WRITTEN_CLASS(bCString)
    bCString() : bCString("bCString") {}
    explicit bCString(ClassName typeName)
    {
        className = typeName;
        singleLine = true;
    }
    template <class F> void fields(F &f) { f.string("bCString", "Value", Value, Editable); }
    std::string Value;
};

// A bCString that is only read and shown, never edited (the names and types of
// properties and objects): the text recurs all over a file, so it is kept once per file
// and the member holds no object of its own (see readOnlyString below).
struct ReadOnlyString
{
    SharedText Value;
};

// The bCString that describes, shows and visits a ReadOnlyString for the moment of one
// pass: the same description, rows and fields as a bCString of that text.
class bCReadOnlyString : public WrittenClassBase
{
    VX_WRITTEN_CLASS(bCReadOnlyString)
    bCReadOnlyString()
    {
        className = "bCString";
        singleLine = true;
    }
    template <class F> void fields(F &f)
    {
        if constexpr (F::reading) {
            std::string text;
            f.string("bCString", "Value", text, Editable);
            Value.assign(text);
        } else {
            // Passes that are not reading only look at the text: its rows sit under a
            // read-only member, so no edit reaches the shared text.
            f.string("bCString", "Value", const_cast<std::string &>(Value.str()), Editable);
        }
    }
    SharedText Value;
};

// The field of a ReadOnlyString member, which is read-only like every such member. Bytes
// go straight to and from the text; the other passes see a bCString.
// Inlined, so that the description copies the member's name as the literal it is.
template <class F>
VX_ALWAYS_INLINE inline void readOnlyString(F &f, const char *name, ReadOnlyString &member)
{
    if constexpr (std::is_same_v<F, Reader>) {
        thread_local std::string text;
        f.stream.readString(text, f.stream.readU16());
        member.Value.assign(text);
    } else if constexpr (std::is_same_v<F, Writer> || std::is_same_v<F, Sizer>) {
        f.string("bCString", "Value", const_cast<std::string &>(member.Value.str()), ReadOnly);
    } else if constexpr (std::is_same_v<F, Describer>) {
        // The line describeMember writes for a bCString, without making one.
        f.stringLine("bCString", name, member.Value.str());
    } else {
        bCReadOnlyString object;
        object.hasBeenRead = !F::reading;
        object.madeForOnePass = true;
        if constexpr (F::reading) {
            f.member(name, object, ReadOnly);
            member.Value = std::move(object.Value);
        } else {
            object.Value.borrow(member.Value);
            f.member(name, object, ReadOnly);
        }
    }
}

class bCGuid : public WrittenClassBase
{
    VX_LINE_CLASS(bCGuid)
    template <class F> void fields(F &f)
    {
        f.guid("bCGuid", "Guid", Guid, Editable);
        // Any byte value, written back unchanged.
        f.byteFlag("GEBool", "Valid", Valid, m_validByte, Editable);
        f.charList("GEChar", "Alignment", Alignment);
    }
    std::uint8_t Guid[16] = {};
    bool Valid = false;
    std::array<std::uint8_t, 3> Alignment = {};

private:
    std::uint8_t m_validByte = 0;
};

class bCVector2 : public WrittenClassBase
{
    VX_BLOCK_CLASS(bCVector2)
    template <class F> void fields(F &f)
    {
        f.f32("GEFloat", "X", X, Editable);
        f.f32("GEFloat", "Y", Y, Editable);
    }
    float X = 0;
    float Y = 0;
};

class bCEulerAngles : public WrittenClassBase
{
    VX_BLOCK_CLASS(bCEulerAngles)
    template <class F> void fields(F &f)
    {
        f.f32("GEFloat", "Pitch", Pitch, Editable);
        f.f32("GEFloat", "Roll", Roll, Editable);
        f.f32("GEFloat", "Yaw", Yaw, Editable);
    }
    float Pitch = 0;
    float Roll = 0;
    float Yaw = 0;
};

class bCFloatColor : public WrittenClassBase
{
    VX_BLOCK_CLASS(bCFloatColor)
    template <class F> void fields(F &f)
    {
        f.u32("void *", "__vftbl", __vftbl, ReadOnly);
        f.f32("GEFloat", "R", R, Editable);
        f.f32("GEFloat", "G", G, Editable);
        f.f32("GEFloat", "B", B, Editable);
    }
    std::uint32_t __vftbl = 0;
    float R = 0;
    float G = 0;
    float B = 0;
};

class bCRect : public WrittenClassBase
{
    VX_BLOCK_CLASS(bCRect)
    template <class F> void fields(F &f)
    {
        f.u32("GEU32", "Unknown1", Unknown1, Editable);
        f.u32("GEU32", "Unknown2", Unknown2, Editable);
        f.u32("GEU32", "Unknown3", Unknown3, Editable);
        f.u32("GEU32", "Unknown4", Unknown4, Editable);
    }
    std::uint32_t Unknown1 = 0;
    std::uint32_t Unknown2 = 0;
    std::uint32_t Unknown3 = 0;
    std::uint32_t Unknown4 = 0;
};

} // namespace vxDummyClass
