// SPDX-License-Identifier: GPL-3.0-or-later
#include "WrittenClassBase.h"

#include "vxValueKinds.h"

#include "FieldList.h"
#include "vxFileStream.h"
#include "vxReport.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace vxDummyClass {

const std::string DummyClassesSource = "vxDummyClasses";

void reportModelError(std::uint32_t line, const std::string &message)
{
    // Every model error goes out under the one source name and at level 7, with the caller's own
    // __LINE__, so the report points at the check that failed rather than at this helper.
    vxReport(DummyClassesSource, line, 7, 0, "Error (/s)", message);
    // vxReport throws for a code of 0; this only satisfies [[noreturn]].
    throw vxException(0);
}

WrittenClassBase::~WrittenClassBase() = default;

WrittenClassBase *WrittenClassBase::clone() const
{
    // Copies only the base's fields (className and the three flags) into a new WrittenClassBase,
    // which comes from allocateObject through the class's own operator new.
    return new WrittenClassBase(*this);
}

void WrittenClassBase::read(vxInFileStream &)
{
    // Each object can be read into only once; a second read is reported and throws.
    if (hasBeenRead) {
        reportModelError(__LINE__,
                         "Trying to read from file to dummy class which already has been read to.");
    }
    // Set only after the check, so the later write, describe, size and row passes accept the
    // object; the base itself consumes no bytes.
    hasBeenRead = true;
}

void WrittenClassBase::write(vxOutFileStream &)
{
    // Writing, describing, sizing and the row passes all need a prior read; once that holds, the
    // base writes nothing.
    if (!hasBeenRead) {
        reportModelError(__LINE__, "Trying to write dummy class before having read in data");
    }
}

void WrittenClassBase::describe(vxOutFileStream &, DescribeIndent)
{
    if (!hasBeenRead) {
        reportModelError(__LINE__, "Trying to write dummy class before having read in data");
    }
}

std::uint32_t WrittenClassBase::getWriteSize()
{
    if (!hasBeenRead) {
        reportModelError(__LINE__,
                         "Trying to get write size of dummy class before having read in data");
    }
    // Zero bytes, since the base has no fields to write.
    return 0;
}

void WrittenClassBase::assignMemberProperties(vxRowTarget)
{
    if (!hasBeenRead) {
        reportModelError(
            __LINE__, "Trying to assign member variables as properties before having read in data");
    }
}

bool WrittenClassBase::assignAsProperty(vxRowTarget, std::string)
{
    if (!hasBeenRead) {
        reportModelError(
            __LINE__, "Trying to assign member variables as properties before having read in data");
    }
    // The base never takes a named property itself, so it answers false after the check.
    return false;
}

void WrittenClassBase::visitFields(FieldVisitor &) {}

FieldVisitor::~FieldVisitor() = default;

void describeMember(WrittenClassBase &object, vxOutFileStream &stream, DescribeIndent indent,
                    std::string_view memberName)
{
    // The class name's length is measured once and serves both the room check and the copy.
    const char *className = object.className.c_str();
    const std::size_t classSize = std::strlen(className);
    // The class, a blank, the name, then " // " or " {" and the line end.
    if (classSize + memberName.size() + 7 <= detail::LineRoom && detail::indentFits(indent)) {
        // Fast path: the indent, class, blank and name go into one reservation as raw pointer
        // writes, and the end pointer is committed. It is taken only when the check above passes,
        // e.g. "bCString" (8) and "Value" (5) need 8 + 5 + 7 = 20 within LineRoom.
        char *at = detail::putIndent(stream.reserve(vxOutFileStream::MostReserved), indent);
        at = detail::putText(at, className, classSize);
        *at++ = ' ';
        at = detail::putText(at, memberName.data(), memberName.size());
        if (object.singleLine) {
            stream.commit(detail::putText(at, " // ", 4));
        } else {
            stream.commit(stream.putNewline(detail::putText(at, " {", 2)));
        }
    } else {
        // Slow path for long names or deep indents: the same text goes through the stream's
        // checked writers.
        stream << indent;
        stream.write(className, static_cast<std::uint32_t>(classSize));
        stream.writeU8(' ');
        stream.write(memberName.data(), static_cast<std::uint32_t>(memberName.size()));
        stream << (object.singleLine ? " // " : " {");
        if (!object.singleLine) {
            stream << newline;
        }
    }
    // A single-line object follows on the current line, so it gets an empty indent and the line is
    // ended here. A block's contents go one tab deeper and are closed by a "}" at the member's own
    // indent.
    if (object.singleLine) {
        object.describe(stream, DescribeIndent());
        stream << newline;
    } else {
        object.describe(stream, indent.deeper());
        closeDescribedBlock(stream, indent);
    }
}

void closeDescribedBlock(vxOutFileStream &stream, const DescribeIndent &indent)
{
    if (detail::indentFits(indent)) {
        // The same two paths as describeMember: one reservation of the indent room plus three
        // bytes holds the indent, the brace and the line end.
        char *at = detail::putIndent(stream.reserve(detail::IndentRoom + 3), indent);
        *at++ = '}';
        stream.commit(stream.putNewline(at));
        return;
    }
    stream << indent << "}" << newline;
}

int findSortedName(std::string_view name, const char *const *table, int count)
{
    // Binary search over [lo, hi]. The table must be sorted in the same unsigned byte order
    // compared below; with count 0 or less the loop never runs and -1 comes back.
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        // Byte-wise as unsigned bytes; a zero byte inside `name` is a byte like any other.
        const auto *entry = reinterpret_cast<const unsigned char *>(table[mid]);
        std::size_t i = 0;
        while (i < name.size() && entry[i] != 0 &&
               static_cast<unsigned char>(name[i]) == entry[i]) {
            ++i;
        }
        // A negative order means `name` sorts before the entry, and a shorter text sorts first.
        // For "eCA" against "eCAB", i stops at 3 with entry[3] = 'B', so order is -1 and the
        // search goes left.
        int order = 0;
        if (i < name.size()) {
            order = entry[i] == 0 ? 1 : int(static_cast<unsigned char>(name[i])) - int(entry[i]);
        } else if (entry[i] != 0) {
            order = -1;
        }
        if (order == 0) {
            return mid;
        }
        if (order < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

namespace detail {

const char *const *colorScaleItemNames()
{
    static const char *const names[5] = {"Time", "Red", "Green", "Blue", "Varor"};
    return names;
}

std::string hexText(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Two uppercase digits per byte, high nibble first: byte 0x3C gives "3C", and empty input
    // gives empty text.
    text.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = digits[byte >> 4];
        text[2 * i + 1] = digits[byte & 15];
    }
    return text;
}

std::string fileTimeText(std::uint64_t fileTime)
{
    // In the form of asctime, with names of its own: the program's locale may name days in
    // another language, and asctime refuses years of more than four digits.
    static constexpr const char *Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char *Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t seconds = static_cast<std::time_t>(vxFileTimeUnixSeconds(fileTime));
    std::tm local{};
    // A failed conversion, or a weekday or month index outside the name tables, gives a fixed text
    // instead of reading past the arrays.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_wday < 0 || local.tm_wday > 6 ||
        local.tm_mon < 0 || local.tm_mon > 11) {
        return "<invalid time>";
    }
    char buffer[64];
    // The year is printed as a long long, so any digit count fits; the day is padded to three
    // columns, and the text ends in a newline as asctime's does.
    std::snprintf(buffer, sizeof buffer, "%s %s%3d %.2d:%.2d:%.2d %lld\n", Days[local.tm_wday],
                  Months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(local.tm_year) + 1900);
    return buffer;
}

NestingGuard::NestingGuard()
{
    // The count is checked before it rises, so a guard whose constructor throws never reaches the
    // destructor's decrement, and s_depth stays balanced.
    if (s_depth == MostLevels) {
        reportModelError(__LINE__, "Objects nested too deeply.");
    }
    ++s_depth;
}

NestingGuard::~NestingGuard()
{
    --s_depth;
}

void requireBytes(vxInFileStream &stream, std::uint32_t count)
{
    const std::uint32_t size = stream.size();
    const std::uint32_t position = stream.tell();
    // Ruling out position > size first keeps size - position from wrapping. For size 100, position
    // 96 and count 8, 8 > 4, so the stream's own read is called.
    if (position > size || count > size - position) {
        // The stream checks before copying, so this only raises its end-of-file report.
        char scratch = 0;
        stream.read(&scratch, count);
    }
}

} // namespace detail

} // namespace vxDummyClass
