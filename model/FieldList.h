// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Field lists: each model class lists its fields once, in file order, and read, write,
// getWriteSize, describe, rows and clone all follow from that one list.
//
// Usage (a class derives directly from WrittenClassBase):
//
//     class eCShaderLightStreaks : public WrittenClassBase
//     {
//         // The eight overrides and a constructor setting className to the class's own
//         // name and singleLine to false (VX_LINE_CLASS: true). Another constructor needs
//         // VX_WRITTEN_CLASS(Name) and its own constructor. All leave the class public.
//         VX_BLOCK_CLASS(eCShaderLightStreaks)
//
//         template <class F> void fields(F &f)
//         {
//             f.u16("GEU16", "Version", Version, ReadOnly);
//             f.member("ColorSrcDiffuse", ColorSrcDiffuse);   // nested object, block or line
//             if (Version >= 2) {                             // read in order: Version is known
//                 f.boolean("GEBool", "Unknown", Unknown, Editable);
//             }
//             f.member("Inherited", Inherited);
//         }
//
//         std::uint16_t Version = 0;
//         eCColorSrcProxy ColorSrcDiffuse;
//         bool Unknown = false;
//         eCShaderBase Inherited;
//     };
//
// Scalars take (type word, member name, member, editable): the description line is
// indent + type + " " + name + " // " + value, the row is the add operation for the type
// named `name`. An odd type word ("GEFl", "void *") is just another argument. In a
// single-line class (singleLine true) the description is the values alone, separated
// by ", ".
//
// Field kinds: u8, ch (a char described signed), u16, u32, i32, f32, boolean, byteFlag
// (a flag whose stored byte is written back unchanged unless edited), string
// (16-bit length and bytes), fixedBytes, guid, charList, hex, fileTime, rawU32 (bytes
// only: no line, no row), member (nested object by value), owned (Owned<T> pointer
// member; create it in the constructor, or during reading with
// `if constexpr (F::reading) X.reset(createClass(...));`), enumValue (Owned<EnumValue>
// shown with addEnumProperty), block (a "<unknown type> Name {" wrapper for the
// description only) and list (std::vector of objects, of Owned<T>, or of
// ColorScaleItem; elements are created and read one at a time, so a damaged count runs
// into the stream's end-of-file report rather than a huge allocation).
//
// Where load and save must differ, test the pass: F::reading, F::writing, F::sizing,
// F::describing, F::rowing (static constexpr bools). A Describer exposes `stream`
// and `indent`. A class may add `bool assignAsRow(vxRowTarget, const std::string &name)` to answer
// assignAsProperty itself (only EnumValue does).
//
// clone is the copy constructor: Owned<T> copies deep, so plain member-wise copying is
// right for every class built from these kinds.
//
// A class with an `ObjectArenaHandle objectArena;` member (a whole file) makes the
// objects it reads in that arena; declared first, it outlives them.
//
// A class whose write needs its own size (a property object writes the length of what
// follows) adds a `WriteSizeMemo writeSizeMemo;` member: during one write its size is then
// summed once, however often it is asked for.

#include "WrittenClassBase.h"
#include "formatGuid.h"
#include "vxFileStream.h"
#include "vxRowTarget.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The enumeration row of a member holding a pointer to an EnumValue (material/EnumValue.cpp).
void addEnumProperty(vxRowTarget rows, vxDummyClass::WrittenClassBase *const *member,
                     const std::string &name, bool editable);

namespace vxDummyClass {

inline constexpr bool ReadOnly = false;
inline constexpr bool Editable = true;

// An owned member object: deleted with its owner, deep-copied with it. The pointer is
// kept as WrittenClassBase * so the linker's pointer form can watch the member itself.
template <class T> class Owned
{
public:
    Owned() = default;
    explicit Owned(T *object) : m_object(object) {}
    Owned(const Owned &other) : m_object(other.m_object ? other.m_object->clone() : nullptr) {}
    Owned(Owned &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Owned &operator=(const Owned &other)
    {
        if (this != &other) {
            reset(other.m_object ? static_cast<T *>(other.m_object->clone()) : nullptr);
        }
        return *this;
    }
    Owned &operator=(Owned &&other) noexcept
    {
        if (this != &other) {
            delete m_object;
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    ~Owned() { delete m_object; }

    void reset(T *object = nullptr)
    {
        delete m_object;
        m_object = object;
    }
    T *get() const { return static_cast<T *>(m_object); }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }
    explicit operator bool() const { return m_object != nullptr; }
    // The member itself, for rows that follow whatever object it holds.
    WrittenClassBase *const *slot() const { return &m_object; }

private:
    WrittenClassBase *m_object = nullptr;
};

// One color-ramp entry: Time, Red, Green, Blue, Varor.
struct ColorScaleItem
{
    float Value[5] = {};
};

// The fixed texts of a list: the description's opening line is `opening`, followed by
// the count and "]" when `countInOpening`, then " {"; element i is described under
// `element` + i + "]"; the rows are the list group `rowName` + "[" + size + "]".
struct ListText
{
    const char *opening;
    bool countInOpening;
    const char *element;
    const char *rowName;
};

namespace detail {
template <class T> struct IsOwned : std::false_type
{
};
template <class T> struct IsOwned<Owned<T>> : std::true_type
{
};
inline float floatFromBits(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}
inline std::uint32_t bitsFromFloat(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}
const char *const *colorScaleItemNames();
std::string hexText(const std::string &bytes);
std::string fileTimeText(std::uint64_t fileTime);
// Fails with the stream's own end-of-file report when fewer than `count` bytes are left.
void requireBytes(vxInFileStream &stream, std::uint32_t count);

// Objects the file names can hold objects the file names (a property whose datum is a
// property, a container of a container) without end. Each such level goes one deeper
// on the stack in every operation, so a file nested far beyond any material is refused
// while it is read instead of running the stack out. Real materials nest a handful deep.
class NestingGuard
{
public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
    static constexpr int MostLevels = 200;

private:
    static inline thread_local int s_depth = 0;
};

// A list entry that nests nothing by itself (a property, whose datum is guarded on its
// own) is no level deeper; a property object in a list is.
template <class T> struct EntryNests : std::true_type
{
};
struct NoLevel
{
};
template <class T>
using ListLevel = std::conditional_t<EntryNests<T>::value, NestingGuard, NoLevel>;
} // namespace detail

class Reader
{
public:
    static constexpr bool reading = true, writing = false, sizing = false, describing = false,
                          rowing = false;
    explicit Reader(vxInFileStream &s) : stream(s) {}

    void u8(const char *, const char *, std::uint8_t &v, bool) { v = stream.readU8(); }
    void ch(const char *, const char *, std::uint8_t &v, bool) { v = stream.readU8(); }
    void u16(const char *, const char *, std::uint16_t &v, bool) { v = stream.readU16(); }
    void u32(const char *, const char *, std::uint32_t &v, bool) { v = stream.readU32(); }
    void i32(const char *, const char *, std::int32_t &v, bool)
    {
        v = static_cast<std::int32_t>(stream.readU32());
    }
    void f32(const char *, const char *, float &v, bool)
    {
        v = detail::floatFromBits(stream.readU32());
    }
    void boolean(const char *, const char *, bool &v, bool) { v = stream.readU8() != 0; }
    void byteFlag(const char *, const char *, bool &flag, std::uint8_t &byte, bool)
    {
        byte = stream.readU8();
        flag = byte != 0;
    }
    void string(const char *, const char *, std::string &v, bool)
    {
        stream.readString(v, stream.readU16());
    }
    void fixedBytes(const char *, const char *, std::string &v, std::uint32_t width, bool)
    {
        stream.readString(v, width);
    }
    void guid(const char *, const char *, std::uint8_t *guid16, bool) { stream.read(guid16, 16); }
    template <std::size_t N>
    void charList(const char *, const char *, std::array<std::uint8_t, N> &v)
    {
        stream.read(v.data(), N);
    }
    void hex(const char *, std::string &bytes, std::uint32_t count)
    {
        detail::requireBytes(stream, count);
        stream.readString(bytes, count);
    }
    void fileTime(const char *, const char *, std::uint64_t &v, bool)
    {
        stream.read(&v, 8);
        stream.convert64(&v);
    }
    void rawU32(std::uint32_t &v) { v = stream.readU32(); }
    void member(const char *, WrittenClassBase &object, bool = Editable) { object.read(stream); }
    template <class T> void owned(const char *, Owned<T> &object, bool = Editable)
    {
        if (object) {
            detail::NestingGuard level;
            object->read(stream);
        }
    }
    template <class T> void enumValue(const char *name, Owned<T> &object) { owned(name, object); }
    template <class Body> void block(const char *, Body &&body) { body(); }
    template <class E> void list(const ListText &, std::vector<E> &elements, std::uint32_t count)
    {
        elements.clear();
        // Room for a short list at once; a longer one grows with the data actually read, so
        // a damaged count never sizes memory by itself (every element takes a byte at least).
        constexpr std::uint32_t ReservedAtMost = 256;
        elements.reserve(std::min(
            {count, stream.size() - std::min(stream.tell(), stream.size()), ReservedAtMost}));
        for (std::uint32_t i = 0; i < count; ++i) {
            if constexpr (std::is_same_v<E, ColorScaleItem>) {
                detail::requireBytes(stream, 20);
                ColorScaleItem &item = elements.emplace_back();
                for (float &value : item.Value) {
                    value = detail::floatFromBits(stream.readU32());
                }
            } else if constexpr (detail::IsOwned<E>::value) {
                using T = std::remove_reference_t<decltype(*std::declval<E>())>;
                elements.emplace_back(new T());
                [[maybe_unused]] detail::ListLevel<T> level;
                elements.back()->read(stream);
            } else {
                elements.emplace_back();
                elements.back().read(stream);
            }
        }
    }

    vxInFileStream &stream;
};

class Writer
{
public:
    static constexpr bool reading = false, writing = true, sizing = false, describing = false,
                          rowing = false;
    explicit Writer(vxOutFileStream &s) : stream(s) {}

    void u8(const char *, const char *, std::uint8_t &v, bool) { stream.writeU8(v); }
    void ch(const char *, const char *, std::uint8_t &v, bool) { stream.writeU8(v); }
    void u16(const char *, const char *, std::uint16_t &v, bool) { stream.writeU16(v); }
    void u32(const char *, const char *, std::uint32_t &v, bool) { stream.writeU32(v); }
    void i32(const char *, const char *, std::int32_t &v, bool)
    {
        stream.writeU32(static_cast<std::uint32_t>(v));
    }
    void f32(const char *, const char *, float &v, bool)
    {
        stream.writeU32(detail::bitsFromFloat(v));
    }
    void boolean(const char *, const char *, bool &v, bool) { stream.writeU8(v ? 1 : 0); }
    void byteFlag(const char *, const char *, bool &flag, std::uint8_t &byte, bool)
    {
        // The stored byte goes back as it was unless the flag was edited.
        stream.writeU8((byte != 0) == flag ? byte : (flag ? 1 : 0));
    }
    void string(const char *, const char *, std::string &v, bool)
    {
        // The length field is 16 bits wide: a longer text is cut so the two agree.
        const std::uint16_t length =
            static_cast<std::uint16_t>(std::min<std::size_t>(v.size(), 0xFFFF));
        stream.writeU16(length);
        stream.write(v.data(), length);
    }
    void fixedBytes(const char *, const char *, std::string &v, std::uint32_t, bool)
    {
        stream.writeString(v);
    }
    void guid(const char *, const char *, std::uint8_t *guid16, bool) { stream.write(guid16, 16); }
    template <std::size_t N>
    void charList(const char *, const char *, std::array<std::uint8_t, N> &v)
    {
        stream.write(v.data(), N);
    }
    void hex(const char *, std::string &bytes, std::uint32_t) { stream.writeString(bytes); }
    void fileTime(const char *, const char *, std::uint64_t &v, bool)
    {
        std::uint64_t copy = v;
        stream.convert64(&copy);
        stream.write(&copy, 8);
    }
    void rawU32(std::uint32_t &v) { stream.writeU32(v); }
    void member(const char *, WrittenClassBase &object, bool = Editable) { object.write(stream); }
    template <class T> void owned(const char *, Owned<T> &object, bool = Editable)
    {
        if (object) {
            object->write(stream);
        }
    }
    template <class T> void enumValue(const char *name, Owned<T> &object) { owned(name, object); }
    template <class Body> void block(const char *, Body &&body) { body(); }
    template <class E> void list(const ListText &, std::vector<E> &elements, std::uint32_t)
    {
        for (E &element : elements) {
            if constexpr (std::is_same_v<E, ColorScaleItem>) {
                for (float value : element.Value) {
                    stream.writeU32(detail::bitsFromFloat(value));
                }
            } else if constexpr (detail::IsOwned<E>::value) {
                element->write(stream);
            } else {
                element.write(stream);
            }
        }
    }

    vxOutFileStream &stream;
};

class Sizer
{
public:
    static constexpr bool reading = false, writing = false, sizing = true, describing = false,
                          rowing = false;

    void u8(const char *, const char *, std::uint8_t &, bool) { size += 1; }
    void ch(const char *, const char *, std::uint8_t &, bool) { size += 1; }
    void u16(const char *, const char *, std::uint16_t &, bool) { size += 2; }
    void u32(const char *, const char *, std::uint32_t &, bool) { size += 4; }
    void i32(const char *, const char *, std::int32_t &, bool) { size += 4; }
    void f32(const char *, const char *, float &, bool) { size += 4; }
    void boolean(const char *, const char *, bool &, bool) { size += 1; }
    void byteFlag(const char *, const char *, bool &, std::uint8_t &, bool) { size += 1; }
    void string(const char *, const char *, std::string &v, bool)
    {
        size += 2 + static_cast<std::uint32_t>(std::min<std::size_t>(v.size(), 0xFFFF));
    }
    void fixedBytes(const char *, const char *, std::string &v, std::uint32_t, bool)
    {
        size += static_cast<std::uint32_t>(v.size());
    }
    void guid(const char *, const char *, std::uint8_t *, bool) { size += 16; }
    template <std::size_t N>
    void charList(const char *, const char *, std::array<std::uint8_t, N> &)
    {
        size += N;
    }
    void hex(const char *, std::string &bytes, std::uint32_t)
    {
        size += static_cast<std::uint32_t>(bytes.size());
    }
    void fileTime(const char *, const char *, std::uint64_t &, bool) { size += 8; }
    void rawU32(std::uint32_t &) { size += 4; }
    void member(const char *, WrittenClassBase &object, bool = Editable)
    {
        size += object.getWriteSize();
    }
    template <class T> void owned(const char *, Owned<T> &object, bool = Editable)
    {
        if (object) {
            size += object->getWriteSize();
        }
    }
    template <class T> void enumValue(const char *name, Owned<T> &object) { owned(name, object); }
    template <class Body> void block(const char *, Body &&body) { body(); }
    template <class E> void list(const ListText &, std::vector<E> &elements, std::uint32_t)
    {
        if constexpr (std::is_same_v<E, ColorScaleItem>) {
            size += static_cast<std::uint32_t>(20 * elements.size());
        } else {
            for (E &element : elements) {
                if constexpr (detail::IsOwned<E>::value) {
                    size += element->getWriteSize();
                } else {
                    size += element.getWriteSize();
                }
            }
        }
    }

    std::uint32_t size = 0;
};

namespace detail {

// Description lines are put together in place: one reservation in the stream's buffer
// holds a whole line when its indent is at most IndentRoom tabs (nearly every line), and
// the indent goes in as one copy of IndentRoom tabs, the line going on after `depth` of
// them. Other lines are written piece by piece.
inline constexpr std::uint32_t IndentRoom = 32;
inline constexpr char Tabs[IndentRoom + 1] =
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
// The most a line may hold besides its indent to be put together in place.
inline constexpr std::size_t LineRoom = vxOutFileStream::MostReserved - IndentRoom;

inline bool indentFits(const DescribeIndent &indent)
{
    return indent.baseSize == 0 && indent.depth <= IndentRoom;
}
VX_ALWAYS_INLINE inline char *putIndent(char *at, const DescribeIndent &indent)
{
    std::memcpy(at, Tabs, IndentRoom);
    return at + indent.depth;
}
VX_ALWAYS_INLINE inline char *putText(char *at, const char *text, std::size_t size)
{
    vxOutFileStream::copyShort(at, text, static_cast<std::uint32_t>(size));
    return at + size;
}

// "type name // ", the start of a member's line.
VX_ALWAYS_INLINE inline char *putLineHead(char *at, const char *type, std::size_t typeSize,
                                          const char *name, std::size_t nameSize)
{
    at = putText(at, type, typeSize);
    *at++ = ' ';
    at = putText(at, name, nameSize);
    return putText(at, " // ", 4);
}

} // namespace detail

// The indent in front of a description line.
inline vxOutFileStream &operator<<(vxOutFileStream &stream, const DescribeIndent &indent)
{
    if (detail::indentFits(indent)) {
        stream.commit(detail::putIndent(stream.reserve(detail::IndentRoom), indent));
        return stream;
    }
    for (std::uint32_t left = indent.depth; left != 0;) {
        const std::uint32_t count = std::min(left, detail::IndentRoom);
        stream.write(detail::Tabs, count);
        left -= count;
    }
    stream.write(indent.baseText, indent.baseSize);
    return stream;
}

// A block's last line: its indent and "}".
void closeDescribedBlock(vxOutFileStream &stream, const DescribeIndent &indent);

// Its scalar fields are inlined into each class's field list, so the type and name
// words are literals there, copied with lengths known when compiled.
class Describer
{
public:
    static constexpr bool reading = false, writing = false, sizing = false, describing = true,
                          rowing = false;
    Describer(vxOutFileStream &s, DescribeIndent i, bool oneLine)
        : stream(s), indent(i), singleLine(oneLine)
    {
    }

    VX_ALWAYS_INLINE void u8(const char *type, const char *name, std::uint8_t &v, bool)
    {
        number(type, name, static_cast<int>(v));
    }
    VX_ALWAYS_INLINE void ch(const char *type, const char *name, std::uint8_t &v, bool)
    {
        number(type, name, static_cast<int>(static_cast<std::int8_t>(v)));
    }
    VX_ALWAYS_INLINE void u16(const char *type, const char *name, std::uint16_t &v, bool)
    {
        number(type, name, v);
    }
    VX_ALWAYS_INLINE void u32(const char *type, const char *name, std::uint32_t &v, bool)
    {
        number(type, name, v);
    }
    VX_ALWAYS_INLINE void i32(const char *type, const char *name, std::int32_t &v, bool)
    {
        number(type, name, v);
    }
    VX_ALWAYS_INLINE void f32(const char *type, const char *name, float &v, bool)
    {
        number(type, name, v);
    }
    VX_ALWAYS_INLINE void boolean(const char *type, const char *name, bool &v, bool)
    {
        const bool value = v;
        line(type, name, 5, [value](char *at) { return vxOutFileStream::putBool(at, value); });
    }
    VX_ALWAYS_INLINE void byteFlag(const char *type, const char *name, bool &flag, std::uint8_t &,
                                   bool editable)
    {
        boolean(type, name, flag, editable);
    }
    void string(const char *type, const char *name, std::string &v, bool)
    {
        if (!singleLine) {
            stringLine(type, name, v);
            return;
        }
        begin(type, name);
        stream << static_cast<int>(v.size()) << ", \"" << v << "\"";
        end();
    }
    // A text's line, "type name // size, "text"", even inside a single-line class.
    VX_ALWAYS_INLINE void stringLine(const char *type, const char *name, const std::string &v)
    {
        const std::size_t typeSize = std::strlen(type);
        const std::size_t nameSize = std::strlen(name);
        const std::size_t room =
            typeSize + nameSize + 5 + vxOutFileStream::NumberRoom + 4 + v.size() + 2;
        if (room <= detail::LineRoom && detail::indentFits(indent)) {
            char *at = detail::putIndent(
                stream.reserve(static_cast<std::uint32_t>(detail::IndentRoom + room)), indent);
            at = detail::putLineHead(at, type, typeSize, name, nameSize);
            at = vxOutFileStream::putNumber(at, static_cast<int>(v.size()));
            at = detail::putText(at, ", \"", 3);
            at = detail::putText(at, v.data(), v.size());
            *at++ = '"';
            stream.commit(stream.putNewline(at));
            return;
        }
        stream << indent << type << " " << name << " // " << static_cast<int>(v.size()) << ", \""
               << v << "\"" << newline;
    }
    void fixedBytes(const char *type, const char *name, std::string &v, std::uint32_t, bool)
    {
        begin(type, name);
        stream << "\"" << v << "\"";
        end();
    }
    void guid(const char *type, const char *name, std::uint8_t *guid16, bool)
    {
        line(type, name, GuidTextSize, [guid16](char *at) {
            formatGuid(guid16, at);
            return at + GuidTextSize;
        });
    }
    template <std::size_t N>
    void charList(const char *type, const char *name, std::array<std::uint8_t, N> &v)
    {
        // Plain bytes 0..255 as their rows show them; only GEChar reads its byte signed.
        for (std::uint8_t &value : v) {
            u8(type, name, value, Editable);
        }
    }
    void hex(const char *, std::string &bytes, std::uint32_t)
    {
        begin("<unknown type>", "Data");
        stream << detail::hexText(bytes);
        end();
    }
    void fileTime(const char *type, const char *name, std::uint64_t &v, bool)
    {
        begin(type, name);
        stream << detail::fileTimeText(v);
        end();
    }
    void rawU32(std::uint32_t &) {}
    void member(const char *name, WrittenClassBase &object, bool = Editable)
    {
        describeMember(object, stream, indent, name);
    }
    template <class T> void owned(const char *name, Owned<T> &object, bool = Editable)
    {
        if (object) {
            describeMember(*object, stream, indent, name);
        }
    }
    template <class T> void enumValue(const char *name, Owned<T> &object) { owned(name, object); }
    template <class Body> void block(const char *opening, Body &&body)
    {
        stream << indent << opening << " {" << newline;
        const DescribeIndent outer = indent;
        indent = indent.deeper();
        body();
        indent = outer;
        closeDescribedBlock(stream, indent);
    }
    template <class E>
    void list(const ListText &text, std::vector<E> &elements, std::uint32_t count)
    {
        stream << indent << text.opening;
        if (text.countInOpening) {
            stream << count << "]";
        }
        stream << " {" << newline;
        const DescribeIndent inner = indent.deeper();
        // One text for every element's name, so a long list allocates it once.
        std::string elementName = text.element;
        const std::size_t prefix = elementName.size();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            char digits[24];
            const char *digitsEnd = std::to_chars(digits, digits + sizeof digits, i).ptr;
            elementName.resize(prefix);
            elementName.append(digits, std::size_t(digitsEnd - digits));
            elementName.push_back(']');
            if constexpr (std::is_same_v<E, ColorScaleItem>) {
                stream << inner << elementName << " {" << newline;
                const char *const *names = detail::colorScaleItemNames();
                for (int k = 0; k < 5; ++k) {
                    stream << inner.deeper() << "GEFloat " << names[k] << " // "
                           << elements[i].Value[k] << newline;
                }
                closeDescribedBlock(stream, inner);
            } else if constexpr (detail::IsOwned<E>::value) {
                describeMember(*elements[i], stream, inner, elementName);
            } else {
                describeMember(elements[i], stream, inner, elementName);
            }
        }
        closeDescribedBlock(stream, indent);
    }

    vxOutFileStream &stream;
    DescribeIndent indent;
    bool singleLine;

private:
    template <class T> VX_ALWAYS_INLINE void number(const char *type, const char *name, T value)
    {
        line(type, name, vxOutFileStream::NumberRoom,
             [value](char *at) { return vxOutFileStream::putNumber(at, value); });
    }
    // One field: "type name // value" on a line of its own, or in a single-line class the
    // value alone after ", " when it is not the first. `put` puts the value, at most
    // `valueRoom` bytes, and returns its end.
    template <class Put>
    VX_ALWAYS_INLINE void line(const char *type, const char *name, std::size_t valueRoom, Put put)
    {
        if (singleLine) {
            char *at = stream.reserve(static_cast<std::uint32_t>(2 + valueRoom));
            if (!m_first) {
                at = detail::putText(at, ", ", 2);
            }
            m_first = false;
            stream.commit(put(at));
            return;
        }
        const std::size_t typeSize = std::strlen(type);
        const std::size_t nameSize = std::strlen(name);
        const std::size_t room = typeSize + nameSize + 5 + valueRoom + 2;
        if (room <= detail::LineRoom && detail::indentFits(indent)) {
            char *at = detail::putIndent(
                stream.reserve(static_cast<std::uint32_t>(detail::IndentRoom + room)), indent);
            at = detail::putLineHead(at, type, typeSize, name, nameSize);
            stream.commit(stream.putNewline(put(at)));
            return;
        }
        stream << indent << type << " " << name << " // ";
        stream.commit(put(stream.reserve(static_cast<std::uint32_t>(valueRoom))));
        stream << newline;
    }
    void begin(const char *type, const char *name)
    {
        if (singleLine) {
            if (!m_first) {
                stream << ", ";
            }
            m_first = false;
        } else {
            stream << indent << type << " " << name << " // ";
        }
    }
    void end()
    {
        if (!singleLine) {
            stream << newline;
        }
    }
    bool m_first = true;
};

class Rows
{
public:
    static constexpr bool reading = false, writing = false, sizing = false, describing = false,
                          rowing = true;

    explicit Rows(vxRowTarget rows) : target(rows) {}

    void u8(const char *, const char *name, std::uint8_t &v, bool editable)
    {
        target.addCharProperty(v, name, editable);
    }
    void ch(const char *, const char *name, std::uint8_t &v, bool editable)
    {
        target.addCharProperty(v, name, editable);
    }
    void u16(const char *, const char *name, std::uint16_t &v, bool editable)
    {
        target.addU16Property(v, name, editable);
    }
    void u32(const char *, const char *name, std::uint32_t &v, bool editable)
    {
        target.addU32Property(v, name, editable);
    }
    void i32(const char *, const char *name, std::int32_t &v, bool editable)
    {
        target.addIntProperty(v, name, editable);
    }
    void f32(const char *, const char *name, float &v, bool editable)
    {
        target.addFloatProperty(v, name, editable);
    }
    void boolean(const char *, const char *name, bool &v, bool editable)
    {
        target.addBoolProperty(v, name, editable);
    }
    void byteFlag(const char *, const char *name, bool &flag, std::uint8_t &, bool editable)
    {
        target.addBoolProperty(flag, name, editable);
    }
    void string(const char *, const char *name, std::string &v, bool editable)
    {
        target.addStringProperty(v, name, editable);
    }
    void fixedBytes(const char *, const char *name, std::string &v, std::uint32_t, bool editable)
    {
        target.addStringProperty(v, name, editable);
    }
    void guid(const char *, const char *name, std::uint8_t *guid16, bool editable)
    {
        target.addGuidProperty(guid16, name, editable);
    }
    template <std::size_t N>
    void charList(const char *, const char *name, std::array<std::uint8_t, N> &v)
    {
        target.addCharList(v, name);
    }
    void hex(const char *label, std::string &, std::uint32_t)
    {
        target.addGroupProperty(label, true);
    }
    void fileTime(const char *, const char *name, std::uint64_t &v, bool editable)
    {
        target.addDateTimeProperty(v, name, editable);
    }
    void rawU32(std::uint32_t &) {}
    void member(const char *name, WrittenClassBase &object, bool editable = Editable)
    {
        target.addObjectProperty(object, name, editable);
    }
    template <class T> void owned(const char *name, Owned<T> &object, bool editable = Editable)
    {
        if (object) {
            target.addObjectProperty(object.slot(), name, editable);
        }
    }
    template <class T> void enumValue(const char *name, Owned<T> &object)
    {
        if (object) {
            addEnumProperty(target, object.slot(), name, Editable);
        }
    }
    template <class Body> void block(const char *, Body &&body) { body(); }
    template <class E> void list(const ListText &text, std::vector<E> &elements, std::uint32_t)
    {
        target.addListGroup(text.rowName, elements.size());
        vxRowParentScope parent(target);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::string name = vxRowTarget::listElementName(text.rowName, i);
            if constexpr (std::is_same_v<E, ColorScaleItem>) {
                target.addColorScaleItemProperty(elements[i].Value, name);
            } else if constexpr (detail::IsOwned<E>::value) {
                target.addObjectProperty(elements[i].slot(), name, Editable);
            } else {
                target.addObjectProperty(elements[i], name, Editable);
            }
        }
    }

    vxRowTarget target;
};

// A pass written outside the model (the JSON exchange): one virtual per field kind, so a
// layer above the model walks any object through its field list without knowing its
// class. Blocks are opened and closed around their fields; a list first asks how many
// elements it is to hold (a reading pass answers with the count it found, others with
// `size`), then visits each.
class FieldVisitor
{
public:
    virtual ~FieldVisitor();
    virtual bool reading() const = 0;
    virtual void u8(const char *type, const char *name, std::uint8_t &v, bool editable) = 0;
    virtual void ch(const char *type, const char *name, std::uint8_t &v, bool editable) = 0;
    virtual void u16(const char *type, const char *name, std::uint16_t &v, bool editable) = 0;
    virtual void u32(const char *type, const char *name, std::uint32_t &v, bool editable) = 0;
    virtual void i32(const char *type, const char *name, std::int32_t &v, bool editable) = 0;
    virtual void f32(const char *type, const char *name, float &v, bool editable) = 0;
    virtual void boolean(const char *type, const char *name, bool &v, bool editable) = 0;
    virtual void byteFlag(const char *type, const char *name, bool &flag, std::uint8_t &byte,
                          bool editable) = 0;
    virtual void string(const char *type, const char *name, std::string &v, bool editable) = 0;
    virtual void fixedBytes(const char *type, const char *name, std::string &v, std::uint32_t width,
                            bool editable) = 0;
    virtual void guid(const char *type, const char *name, std::uint8_t *guid16, bool editable) = 0;
    virtual void charList(const char *type, const char *name, std::uint8_t *values,
                          std::size_t count) = 0;
    virtual void hex(const char *label, std::string &bytes) = 0;
    virtual void fileTime(const char *type, const char *name, std::uint64_t &v, bool editable) = 0;
    virtual void object(const char *name, WrittenClassBase &object, bool editable) = 0;
    virtual void beginBlock(const char *label) = 0;
    virtual void endBlock() = 0;
    virtual std::size_t beginList(const ListText &text, std::size_t size) = 0;
    virtual void listObject(std::size_t index, WrittenClassBase &element) = 0;
    virtual void listColorScaleItem(std::size_t index, float *values) = 0;
    virtual void endList() = 0;
};

// Hands a field list to a FieldVisitor. The reading form makes what the visitor asks
// for: list elements, and (through the class's own `F::reading` code) owned objects.
template <bool Reading> class VisitorPass
{
public:
    static constexpr bool reading = Reading, writing = false, sizing = false, describing = false,
                          rowing = false;
    explicit VisitorPass(FieldVisitor &v) : visitor(v) {}

    void u8(const char *t, const char *n, std::uint8_t &v, bool e) { visitor.u8(t, n, v, e); }
    void ch(const char *t, const char *n, std::uint8_t &v, bool e) { visitor.ch(t, n, v, e); }
    void u16(const char *t, const char *n, std::uint16_t &v, bool e) { visitor.u16(t, n, v, e); }
    void u32(const char *t, const char *n, std::uint32_t &v, bool e) { visitor.u32(t, n, v, e); }
    void i32(const char *t, const char *n, std::int32_t &v, bool e) { visitor.i32(t, n, v, e); }
    void f32(const char *t, const char *n, float &v, bool e) { visitor.f32(t, n, v, e); }
    void boolean(const char *t, const char *n, bool &v, bool e) { visitor.boolean(t, n, v, e); }
    void byteFlag(const char *t, const char *n, bool &flag, std::uint8_t &byte, bool e)
    {
        visitor.byteFlag(t, n, flag, byte, e);
    }
    void string(const char *t, const char *n, std::string &v, bool e)
    {
        visitor.string(t, n, v, e);
    }
    void fixedBytes(const char *t, const char *n, std::string &v, std::uint32_t width, bool e)
    {
        visitor.fixedBytes(t, n, v, width, e);
    }
    void guid(const char *t, const char *n, std::uint8_t *guid16, bool e)
    {
        visitor.guid(t, n, guid16, e);
    }
    template <std::size_t N>
    void charList(const char *t, const char *n, std::array<std::uint8_t, N> &v)
    {
        visitor.charList(t, n, v.data(), N);
    }
    void hex(const char *label, std::string &bytes, std::uint32_t) { visitor.hex(label, bytes); }
    void fileTime(const char *t, const char *n, std::uint64_t &v, bool e)
    {
        visitor.fileTime(t, n, v, e);
    }
    // Sizes written before the data they measure follow from that data.
    void rawU32(std::uint32_t &) {}
    void member(const char *name, WrittenClassBase &object, bool editable = Editable)
    {
        visitor.object(name, object, editable);
    }
    template <class T> void owned(const char *name, Owned<T> &object, bool editable = Editable)
    {
        if (object) {
            detail::NestingGuard level;
            visitor.object(name, *object, editable);
        }
    }
    template <class T> void enumValue(const char *name, Owned<T> &object) { owned(name, object); }
    template <class Body> void block(const char *label, Body &&body)
    {
        visitor.beginBlock(label);
        body();
        visitor.endBlock();
    }
    template <class E>
    void list(const ListText &text, std::vector<E> &elements, std::uint32_t &count)
    {
        const std::size_t size = visitor.beginList(text, elements.size());
        if constexpr (Reading) {
            elements.clear();
            elements.reserve(size);
            for (std::size_t i = 0; i < size; ++i) {
                if constexpr (detail::IsOwned<E>::value) {
                    using T = std::remove_reference_t<decltype(*std::declval<E>())>;
                    elements.emplace_back(new T());
                } else {
                    elements.emplace_back();
                }
            }
            // A count stored before its list is what the list holds.
            count = static_cast<std::uint32_t>(size);
        }
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if constexpr (std::is_same_v<E, ColorScaleItem>) {
                visitor.listColorScaleItem(i, elements[i].Value);
            } else if constexpr (detail::IsOwned<E>::value) {
                [[maybe_unused]] detail::ListLevel<std::remove_reference_t<decltype(*elements[i])>>
                    level;
                visitor.listObject(i, *elements[i]);
            } else {
                visitor.listObject(i, elements[i]);
            }
        }
        visitor.endList();
    }

    FieldVisitor &visitor;
};

template <class C> void visitFieldList(C &self, FieldVisitor &visitor)
{
    if (visitor.reading()) {
        VisitorPass<true> pass(visitor);
        self.fields(pass);
    } else {
        VisitorPass<false> pass(visitor);
        self.fields(pass);
    }
}

// Marks the time one write runs. Nothing is edited while a write runs, so a size worked
// out during it stays right until it ends; a container that has to write its own size
// first then reuses what its owner already summed instead of walking its members again.
class WriteSizeScope
{
public:
    WriteSizeScope() : m_outermost(s_current == 0)
    {
        if (m_outermost) {
            s_current = ++s_count;
        }
    }
    ~WriteSizeScope()
    {
        if (m_outermost) {
            s_current = 0;
        }
    }
    WriteSizeScope(const WriteSizeScope &) = delete;
    WriteSizeScope &operator=(const WriteSizeScope &) = delete;
    // The running write, or 0 outside any write.
    static std::uint64_t current() { return s_current; }

private:
    bool m_outermost;
    static inline thread_local std::uint64_t s_current = 0;
    static inline thread_local std::uint64_t s_count = 0;
};

// A size remembered for the write that worked it out; a copy starts without one.
struct WriteSizeMemo
{
    WriteSizeMemo() = default;
    WriteSizeMemo(const WriteSizeMemo &) noexcept {}
    WriteSizeMemo &operator=(const WriteSizeMemo &) noexcept
    {
        write = 0;
        return *this;
    }
    std::uint64_t write = 0;
    std::uint32_t size = 0;
};

// The shared bodies of the eight overrides; each first runs the base check.
template <class C> void readFields(C &self, vxInFileStream &stream)
{
    self.WrittenClassBase::read(stream);
    Reader reader(stream);
    if constexpr (requires { self.objectArena; }) {
        // A whole file: what it holds is made in its own arena.
        ObjectArenaScope scope(self.objectArena);
        self.fields(reader);
    } else {
        self.fields(reader);
    }
}

template <class C> void writeFields(C &self, vxOutFileStream &stream)
{
    self.WrittenClassBase::write(stream);
    WriteSizeScope scope;
    Writer writer(stream);
    self.fields(writer);
}

template <class C> void describeFields(C &self, vxOutFileStream &stream, DescribeIndent indent)
{
    // The base only checks that the object was read; a read one passes without a call.
    if (!self.hasBeenRead) [[unlikely]] {
        self.WrittenClassBase::describe(stream, indent);
    }
    Describer describer(stream, indent, self.singleLine);
    self.fields(describer);
}

template <class C> std::uint32_t sizeFields(C &self)
{
    if (!self.hasBeenRead) [[unlikely]] {
        self.WrittenClassBase::getWriteSize();
    }
    if constexpr (requires { self.writeSizeMemo; }) {
        const std::uint64_t write = WriteSizeScope::current();
        if (write != 0 && self.writeSizeMemo.write == write) {
            return self.writeSizeMemo.size;
        }
        Sizer sizer;
        self.fields(sizer);
        self.writeSizeMemo.write = write;
        self.writeSizeMemo.size = sizer.size;
        return sizer.size;
    } else {
        Sizer sizer;
        self.fields(sizer);
        return sizer.size;
    }
}

template <class C> void rowFields(C &self, vxRowTarget target)
{
    self.WrittenClassBase::assignMemberProperties(target);
    Rows rows(target);
    self.fields(rows);
}

template <class C> bool assignFieldsAsProperty(C &self, vxRowTarget target, const std::string &name)
{
    self.WrittenClassBase::assignAsProperty(target, name);
    if constexpr (requires { self.assignAsRow(target, name); }) {
        return self.assignAsRow(target, name);
    } else {
        return false;
    }
}

} // namespace vxDummyClass

// Declares and defines the eight overrides of a class from its `fields` template, and
// keeps copying (clone) and moving (lists grow without deep copies) available; the
// class declares its own constructors. Leaves the access at public.
#define VX_WRITTEN_CLASS(Name)                                                                     \
public:                                                                                            \
    ~Name() override = default;                                                                    \
    Name(const Name &) = default;                                                                  \
    Name(Name &&) = default;                                                                       \
    Name &operator=(const Name &) = default;                                                       \
    Name &operator=(Name &&) = default;                                                            \
    ::vxDummyClass::WrittenClassBase *clone() const override                                       \
    {                                                                                              \
        return new Name(*this);                                                                    \
    }                                                                                              \
    void read(vxInFileStream &stream) override                                                     \
    {                                                                                              \
        ::vxDummyClass::readFields(*this, stream);                                                 \
    }                                                                                              \
    void write(vxOutFileStream &stream) override                                                   \
    {                                                                                              \
        ::vxDummyClass::writeFields(*this, stream);                                                \
    }                                                                                              \
    void describe(vxOutFileStream &stream, ::vxDummyClass::DescribeIndent indent) override         \
    {                                                                                              \
        ::vxDummyClass::describeFields(*this, stream, indent);                                     \
    }                                                                                              \
    std::uint32_t getWriteSize() override                                                          \
    {                                                                                              \
        return ::vxDummyClass::sizeFields(*this);                                                  \
    }                                                                                              \
    void assignMemberProperties(vxRowTarget rows = {}) override                                    \
    {                                                                                              \
        ::vxDummyClass::rowFields(*this, rows);                                                    \
    }                                                                                              \
    bool assignAsProperty(vxRowTarget rows, std::string name) override                             \
    {                                                                                              \
        return ::vxDummyClass::assignFieldsAsProperty(*this, rows, name);                          \
    }                                                                                              \
    void visitFields(::vxDummyClass::FieldVisitor &visitor) override                               \
    {                                                                                              \
        ::vxDummyClass::visitFieldList(*this, visitor);                                            \
    }

// The common case: the eight overrides plus a constructor that names the class after
// itself and describes it as a block.
#define VX_BLOCK_CLASS(Name)                                                                       \
    VX_WRITTEN_CLASS(Name)                                                                         \
    Name()                                                                                         \
    {                                                                                              \
        className = #Name;                                                                         \
        singleLine = false;                                                                        \
    }

// The same for a class that describes itself on its member's line.
#define VX_LINE_CLASS(Name)                                                                        \
    VX_WRITTEN_CLASS(Name)                                                                         \
    Name()                                                                                         \
    {                                                                                              \
        className = #Name;                                                                         \
        singleLine = true;                                                                         \
    }
