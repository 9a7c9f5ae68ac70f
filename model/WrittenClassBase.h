#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class vxInFileStream;
class vxOutFileStream;

namespace vxDummyClass {

class FieldVisitor;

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
    virtual void describe(vxOutFileStream &stream, std::string indent);
    virtual std::uint32_t getWriteSize();
    virtual void assignMemberProperties();
    virtual bool assignAsProperty(std::string name);
    // Walks the field list with a pass from outside the model; the base has no fields.
    virtual void visitFields(FieldVisitor &visitor);

    std::string className;
    bool singleLine = false;
    bool hasBeenRead = false;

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
WrittenClassBase *createClass(std::string className, std::int32_t size);

// Every class name createClass knows by name (templates and enumerations aside), sorted.
std::vector<std::string_view> registeredClassNames();

// One member object: " // " and its text on one line, or a " {" ... "}" block.
void describeMember(WrittenClassBase &object, vxOutFileStream &stream, const std::string &indent,
                    const std::string &memberName);

// Binary search over `count` names sorted byte-wise; the index or -1.
int findSortedName(const std::string &name, const char *const *table, int count);

// The source name of every report of the class model.
extern const std::string DummyClassesSource;

// Reports a class-model error at level 7 (throws vxException(0)).
[[noreturn]] void reportModelError(std::uint32_t line, const std::string &message);

} // namespace vxDummyClass
