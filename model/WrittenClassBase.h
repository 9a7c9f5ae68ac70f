// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ObjectArena.h"
#include "vxRowTarget.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class vxInFileStream;
class vxOutFileStream;

namespace vxDummyClass {

class FieldVisitor;

// The name of an object's class. Every object of a class shares one text that lives as
// long as the program (a literal, or a name the factory keeps once), so an object neither
// builds nor owns its name.
class ClassName
{
public:
    constexpr ClassName() = default;
    // `text` must stay as long as the program: a literal or internClassName's result.
    constexpr ClassName(const char *text) : m_text(text) {}

    const char *c_str() const { return m_text; }
    const char *data() const { return m_text; }
    std::size_t size() const { return std::char_traits<char>::length(m_text); }
    bool empty() const { return *m_text == 0; }
    std::string_view view() const { return m_text; }
    operator std::string_view() const { return m_text; }
    operator std::string() const { return m_text; }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }

    friend bool operator==(ClassName a, std::string_view b) { return a.view() == b; }
    friend bool operator==(ClassName a, const std::string &b) { return a.view() == b; }
    friend bool operator==(ClassName a, const char *b) { return a.view() == b; }
    friend bool operator==(ClassName a, ClassName b) { return a.view() == b.view(); }
    friend std::string operator+(const std::string &a, ClassName b) { return a + b.m_text; }
    friend std::string operator+(std::string &&a, ClassName b) { return std::move(a) + b.m_text; }
    friend std::string operator+(const char *a, ClassName b) { return std::string(a) + b.m_text; }
    friend std::string operator+(ClassName a, const std::string &b) { return a.m_text + b; }
    friend std::string operator+(ClassName a, const char *b) { return std::string(a.m_text) + b; }

private:
    const char *m_text = "";
};

// The name kept once for the program's life: the same text gives the same pointer.
ClassName internClassName(std::string_view name);

// Where the lines of a description start: `depth` tabs, then `base`. Callers hand in
// the text they want before every line (usually none); each level inside adds a tab in
// front, which is only a count here, so going deeper copies no text. Small enough to be
// handed on in registers.
struct DescribeIndent
{
    constexpr DescribeIndent() = default;
    DescribeIndent(const std::string &text) : DescribeIndent(std::string_view(text)) {}
    constexpr DescribeIndent(const char *text) : DescribeIndent(std::string_view(text)) {}
    constexpr DescribeIndent(std::string_view text, std::uint32_t tabs = 0)
        : baseText(text.data()), baseSize(static_cast<std::uint32_t>(text.size())), depth(tabs)
    {
    }
    // One level further in: a tab more in front.
    constexpr DescribeIndent deeper() const
    {
        DescribeIndent inner = *this;
        ++inner.depth;
        return inner;
    }
    constexpr std::string_view base() const { return {baseText, baseSize}; }

    const char *baseText = nullptr;
    std::uint32_t baseSize = 0;
    std::uint32_t depth = 0;
};

// Every serialized engine class is mirrored by one of these: it reads its bytes once,
// writes them back, describes itself as text and shows its members as rows.
class WrittenClassBase
{
public:
    virtual ~WrittenClassBase();
    // A new object of the same class (the caller owns it), deep-copied.
    virtual WrittenClassBase *clone() const;
    virtual void read(vxInFileStream &stream);
    virtual void write(vxOutFileStream &stream);
    virtual void describe(vxOutFileStream &stream, DescribeIndent indent);
    virtual std::uint32_t getWriteSize();
    // Adds the object's rows to `rows`; with no target only the object's checks run.
    virtual void assignMemberProperties(vxRowTarget rows = {});
    virtual bool assignAsProperty(vxRowTarget rows, std::string name);
    // Walks the field list with a pass from outside the model; the base has no fields.
    virtual void visitFields(FieldVisitor &visitor);

    // Objects made while a file is read come from that file's arena.
    static void *operator new(std::size_t size) { return allocateObject(size); }
    static void operator delete(void *object) noexcept { releaseObject(object); }
    static void *operator new(std::size_t, void *place) noexcept { return place; }
    static void operator delete(void *, void *) noexcept {}

    ClassName className;
    bool singleLine = false;
    bool hasBeenRead = false;
    // Made for the moment of one pass (it shows a member of another kind): gone after it,
    // so a sink cannot keep it to ask for its rows later.
    bool madeForOnePass = false;

protected:
    WrittenClassBase() = default;
    WrittenClassBase(const WrittenClassBase &) = default;
    WrittenClassBase &operator=(const WrittenClassBase &) = default;
    WrittenClassBase(WrittenClassBase &&) = default;
    WrittenClassBase &operator=(WrittenClassBase &&) = default;
};

// The size argument of createClass when the caller knows no byte size.
inline constexpr std::int32_t NoSize = -1;

// A new, unread object for a class name from the file (never null; an unknown name
// without a size is reported and throws).
WrittenClassBase *createClass(std::string_view className, std::int32_t size);

// Every class name createClass knows by name (templates and enumerations aside), sorted.
std::vector<std::string_view> registeredClassNames();

// One member object: " // " and its text on one line, or a " {" ... "}" block.
void describeMember(WrittenClassBase &object, vxOutFileStream &stream, DescribeIndent indent,
                    std::string_view memberName);

// Binary search over `count` names sorted byte-wise; the index or -1.
int findSortedName(std::string_view name, const char *const *table, int count);

// The source name of every report of the class model.
extern const std::string DummyClassesSource;

// Reports a class-model error at level 7 (throws vxException(0)).
[[noreturn]] void reportModelError(std::uint32_t line, const std::string &message);

} // namespace vxDummyClass
