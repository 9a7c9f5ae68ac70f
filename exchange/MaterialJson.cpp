// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialJson.h"

#include "vxValueKinds.h"

#include "ModelErrors.h"
#include "ValueText.h"

#include "EnumTables.h"
#include "EnumValue.h"
#include "FieldList.h"
#include "formatGuid.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <cstring>
#include <limits>
#include <vector>

namespace exchange {

namespace {

// The largest value a whole-number member of `kind` holds.
std::uint64_t largest(vxRowKind kind)
{
    // Used as the upper bound passed to parseUnsigned throughout JsonReader.
    return static_cast<std::uint64_t>(valueKind(kind).maximum);
}

} // namespace

using namespace vxDummyClass;

namespace {

// "<unknown type> PropertyData" names the block "PropertyData".
std::string blockName(const char *label)
{
    // strrchr finds the last space, so only the final word is kept. A label with no space is
    // returned whole.
    const char *space = std::strrchr(label, ' ');
    return space ? std::string(space + 1) : std::string(label);
}

// The enumeration name of a value, or null when it has none (the value then travels as
// a number, as its row shows it).
const char *enumName(const EnumValue &value)
{
    // The result is null when the class has no enum table or when the value's name there is null
    // or empty.
    const int type = findEnumType(value.className);
    const char *name = type >= 0 ? enumValueName(type, value.Value) : nullptr;
    return name != nullptr && *name != '\0' ? name : nullptr;
}

// Writes the model as indented JSON by acting as the visitor that visitFields calls for each
// field, so every field becomes a member keyed by its name. m_first holds one flag per open
// bracket, true until that bracket has an entry; it decides where commas go and whether close
// breaks the line.
class JsonWriter : public FieldVisitor
{
public:
    explicit JsonWriter(std::string &out) : m_out(out) {}

    bool reading() const override { return false; }

    void open(char bracket)
    {
        m_out += bracket;
        m_first.push_back(true);
    }
    // An empty container closes on the same line, giving {} or []. Otherwise the bracket goes on
    // its own line, indented to the outer level because the flag is popped before newline runs.
    void close(char bracket)
    {
        const bool empty = m_first.back();
        m_first.pop_back();
        if (!empty) {
            newline();
        }
        m_out += bracket;
    }
    void key(const std::string &name)
    {
        separator();
        appendJsonString(m_out, name);
        m_out += ": ";
    }
    // Writes the comma for every entry but the first, then starts the entry on a new indented
    // line. key calls it, and array elements call it directly.
    void separator()
    {
        if (!m_first.back()) {
            m_out += ',';
        }
        m_first.back() = false;
        newline();
    }
    void number(std::uint64_t value) { m_out += std::to_string(value); }
    // Non-finite values have no JSON number form, so they are written as a quoted string of
    // floatText's text. JsonReader::floatValue accepts both forms.
    void floatValue(float value)
    {
        const std::string text = floatText(value);
        if (isFiniteFloat(value)) {
            m_out += text;
        } else {
            appendJsonString(m_out, text);
        }
    }
    // The stored bytes are taken as Latin-1 and written as UTF-8. The reader converts them back
    // with utf8ToLatin1.
    void text(const std::string &bytes) { appendJsonString(m_out, latin1ToUtf8(bytes)); }

    void u8(const char *, const char *name, std::uint8_t &v, bool) override
    {
        key(name);
        number(v);
    }
    void ch(const char *, const char *name, std::uint8_t &v, bool) override
    {
        key(name);
        number(v);
    }
    void u16(const char *, const char *name, std::uint16_t &v, bool) override
    {
        key(name);
        number(v);
    }
    void u32(const char *, const char *name, std::uint32_t &v, bool) override
    {
        key(name);
        number(v);
    }
    void i32(const char *, const char *name, std::int32_t &v, bool) override
    {
        key(name);
        m_out += std::to_string(v);
    }
    void f32(const char *, const char *name, float &v, bool) override
    {
        key(name);
        floatValue(v);
    }
    void boolean(const char *, const char *name, bool &v, bool) override
    {
        // Copies the bool's stored byte rather than converting it, so any non-zero byte prints
        // true.
        unsigned char byte = 0;
        std::memcpy(&byte, &v, 1);
        key(name);
        m_out += byte != 0 ? "true" : "false";
    }
    void byteFlag(const char *, const char *name, bool &flag, std::uint8_t &byte, bool) override
    {
        key(name);
        // The byte written back: kept as stored unless the flag was changed.
        const std::uint8_t written = (byte != 0) == flag ? byte : (flag ? 1 : 0);
        if (written <= 1) {
            m_out += written != 0 ? "true" : "false";
        } else {
            number(written);
        }
    }
    void string(const char *, const char *name, std::string &v, bool) override
    {
        key(name);
        text(v);
    }
    void fixedBytes(const char *, const char *name, std::string &v, std::uint32_t, bool) override
    {
        key(name);
        text(v);
    }
    void guid(const char *, const char *name, std::uint8_t *guid16, bool) override
    {
        key(name);
        appendJsonString(m_out, formatGuid(guid16));
    }
    // Written as an array of count numbers, one per byte.
    void charList(const char *, const char *name, std::uint8_t *values, std::size_t count) override
    {
        key(name);
        open('[');
        for (std::size_t i = 0; i < count; ++i) {
            separator();
            number(values[i]);
        }
        close(']');
    }
    void hex(const char *label, std::string &bytes) override
    {
        // Keyed by its label; the bytes travel as the string hexBytes makes of them.
        key(label);
        appendJsonString(m_out, hexBytes(bytes));
    }
    void fileTime(const char *, const char *name, std::uint64_t &v, bool) override
    {
        key(name);
        number(v);
    }
    void object(const char *name, WrittenClassBase &object, bool) override
    {
        key(name);
        writeObject(object);
    }
    void beginBlock(const char *label) override
    {
        key(blockName(label));
        open('{');
    }
    void endBlock() override { close('}'); }
    // Returns the list's own size, so the visitor goes on to write every existing entry.
    std::size_t beginList(const ListText &text, std::size_t size) override
    {
        key(text.rowName);
        open('[');
        return size;
    }
    void listObject(std::size_t, WrittenClassBase &element) override
    {
        separator();
        writeObject(element);
    }
    // Each item becomes an object of five floats, keyed by the names colorScaleItemNames gives.
    void listColorScaleItem(std::size_t, float *values) override
    {
        separator();
        open('{');
        const char *const *names = detail::colorScaleItemNames();
        for (int k = 0; k < 5; ++k) {
            key(names[k]);
            floatValue(values[k]);
        }
        close('}');
    }
    void endList() override { close(']'); }

    // Enum values are written as a bare name string, or as their number when enumName has none.
    // Every other object becomes a braced object of its own fields.
    void writeObject(WrittenClassBase &object)
    {
        if (auto *value = dynamic_cast<EnumValue *>(&object)) {
            if (const char *name = enumName(*value)) {
                appendJsonString(m_out, name);
            } else {
                number(value->Value);
            }
            return;
        }
        open('{');
        object.visitFields(*this);
        close('}');
    }

private:
    // Indents two spaces per open bracket, so a member directly inside the top object starts with
    // two spaces.
    void newline()
    {
        m_out += '\n';
        m_out.append(2 * m_first.size(), ' ');
    }

    std::string &m_out;
    std::vector<bool> m_first;
};

// Fills a freshly made model from a parsed value through the same visitFields walk the writer
// uses, looking each field up by name, so member order in the text does not matter. m_frames is a
// stack of the objects being read, each with a flag per member. m_lists holds the arrays of the
// open lists, and m_name holds the member taken last, for error paths.
class JsonReader : public FieldVisitor
{
public:
    bool reading() const override { return true; }

    // Reads `value` into `object`, which has just been made and not read.
    void readObject(const JsonValue &value, const std::string &path, WrittenClassBase &object)
    {
        // Set before the fields are read.
        object.hasBeenRead = true;
        if (auto *enumValue = dynamic_cast<EnumValue *>(&object)) {
            readEnum(value, path, *enumValue);
            return;
        }
        pushObject(value, path);
        object.visitFields(*this);
        popObject();
    }

    void pushObject(const JsonValue &value, const std::string &path)
    {
        if (value.kind != JsonValue::Kind::Object) {
            throw JsonError(path, std::string("expected an object, got ") + value.kindName());
        }
        // Every member starts as unused. A member that no field takes before popObject makes the
        // read fail.
        m_frames.push_back(Frame{&value, path, std::vector<bool>(value.members.size(), false)});
    }
    // Checks members in their written order and reports the first one no field took, at its own
    // path.
    void popObject()
    {
        const Frame &frame = m_frames.back();
        for (std::size_t i = 0; i < frame.used.size(); ++i) {
            if (!frame.used[i]) {
                throw JsonError(memberPath(frame.path, frame.object->members[i].name),
                                "unknown member; this object has no such field");
            }
        }
        m_frames.pop_back();
    }
    // Marks a member as known without reading it through the field list.
    const JsonValue &take(const char *name)
    {
        Frame &frame = m_frames.back();
        m_name = name;
        for (std::size_t i = 0; i < frame.object->members.size(); ++i) {
            if (frame.object->members[i].name == name) {
                frame.used[i] = true;
                return frame.object->members[i].value;
            }
        }
        throw JsonError(frame.path, std::string("missing member \"") + name + "\"");
    }
    // Where the member taken last sits, for errors in its value.
    std::string valuePath() const { return memberPath(m_frames.back().path, m_name); }
    // "$" when no frame is open.
    std::string currentPath() const { return m_frames.empty() ? "$" : m_frames.back().path; }
    [[noreturn]] void fail(const std::string &reason) const
    {
        throw JsonError(valuePath(), reason);
    }

    const std::string &numberText(const JsonValue &value)
    {
        if (value.kind != JsonValue::Kind::Number) {
            fail(std::string("expected a number, got ") + value.kindName());
        }
        return value.text;
    }
    // For example, u8 given 300 fails with parseUnsigned's reason at the member's path.
    std::uint64_t unsignedValue(const char *name, std::uint64_t maximum)
    {
        std::uint64_t result = 0;
        std::string reason;
        if (!parseUnsigned(numberText(take(name)), maximum, result, reason)) {
            fail(reason);
        }
        return result;
    }
    const std::string &stringValue(const JsonValue &value)
    {
        if (value.kind != JsonValue::Kind::String) {
            fail(std::string("expected a string, got ") + value.kindName());
        }
        return value.text;
    }
    std::string bytesValue(const char *name)
    {
        std::string bytes;
        std::string reason;
        if (!utf8ToLatin1(stringValue(take(name)), bytes, reason)) {
            fail(reason);
        }
        return bytes;
    }
    // A string is accepted as well because the writer quotes non-finite floats. Both forms go
    // through parseFloat.
    float floatValue(const JsonValue &value)
    {
        std::string text;
        if (value.kind == JsonValue::Kind::String) {
            text = value.text;
        } else if (value.kind == JsonValue::Kind::Number) {
            text = value.text;
        } else {
            fail(std::string("expected a number, got ") + value.kindName());
        }
        float result = 0;
        std::string reason;
        if (!parseFloat(text, result, reason)) {
            fail(reason);
        }
        return result;
    }

    void u8(const char *, const char *name, std::uint8_t &v, bool) override
    {
        // u8 and ch are both bounded by the Char kind's maximum.
        v = static_cast<std::uint8_t>(unsignedValue(name, largest(vxRowKind::Char)));
    }
    void ch(const char *, const char *name, std::uint8_t &v, bool) override
    {
        v = static_cast<std::uint8_t>(unsignedValue(name, largest(vxRowKind::Char)));
    }
    void u16(const char *, const char *name, std::uint16_t &v, bool) override
    {
        v = static_cast<std::uint16_t>(unsignedValue(name, largest(vxRowKind::U16)));
    }
    void u32(const char *, const char *name, std::uint32_t &v, bool) override
    {
        v = static_cast<std::uint32_t>(unsignedValue(name, largest(vxRowKind::U32)));
    }
    void i32(const char *, const char *name, std::int32_t &v, bool) override
    {
        std::int64_t result = 0;
        std::string reason;
        const vxValueKind &kind = valueKind(vxRowKind::Int);
        // Bounded by the Int kind's minimum and maximum before narrowing to 32 bits.
        if (!parseSigned(numberText(take(name)), kind.minimum, kind.maximum, result, reason)) {
            fail(reason);
        }
        v = static_cast<std::int32_t>(result);
    }
    void f32(const char *, const char *name, float &v, bool) override
    {
        v = floatValue(take(name));
    }
    void boolean(const char *, const char *name, bool &v, bool) override
    {
        const JsonValue &value = take(name);
        if (value.kind != JsonValue::Kind::Boolean) {
            fail(std::string("expected true or false, got ") + value.kindName());
        }
        v = value.boolean;
    }
    // true or false sets the byte to 1 or 0. A number keeps its exact byte, so a stored 5 written
    // as 5 reads back as byte 5 with flag true.
    void byteFlag(const char *, const char *name, bool &flag, std::uint8_t &byte, bool) override
    {
        const JsonValue &value = take(name);
        if (value.kind == JsonValue::Kind::Boolean) {
            flag = value.boolean;
            byte = flag ? 1 : 0;
            return;
        }
        if (value.kind != JsonValue::Kind::Number) {
            fail(std::string("expected true, false or a byte value, got ") + value.kindName());
        }
        std::uint64_t result = 0;
        std::string reason;
        if (!parseUnsigned(value.text, largest(vxRowKind::Char), result, reason)) {
            fail(reason);
        }
        byte = static_cast<std::uint8_t>(result);
        flag = byte != 0;
    }
    void string(const char *, const char *name, std::string &v, bool) override
    {
        v = bytesValue(name);
    }
    void fixedBytes(const char *, const char *name, std::string &v, std::uint32_t width,
                    bool) override
    {
        // The width is counted after conversion to Latin-1, one byte per character. Width 4 with
        // "abc" fails with "expected exactly 4 bytes, got 3".
        std::string bytes = bytesValue(name);
        if (bytes.size() != width) {
            fail("expected exactly " + std::to_string(width) + " bytes, got " +
                 std::to_string(bytes.size()));
        }
        v = std::move(bytes);
    }
    void guid(const char *, const char *name, std::uint8_t *guid16, bool) override
    {
        std::string reason;
        if (!parseGuid(stringValue(take(name)), guid16, reason)) {
            fail(reason);
        }
    }
    void charList(const char *, const char *name, std::uint8_t *values, std::size_t count) override
    {
        const JsonValue &value = take(name);
        if (value.kind != JsonValue::Kind::Array || value.elements.size() != count) {
            fail("expected an array of " + std::to_string(count) + " byte values");
        }
        // Saved before the loop so that errors point at the element, as in path[2]. A non-number
        // element leaves reason empty and gets the default message.
        const std::string path = valuePath();
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t result = 0;
            std::string reason;
            const JsonValue &element = value.elements[i];
            if (element.kind != JsonValue::Kind::Number ||
                !parseUnsigned(element.text, largest(vxRowKind::Char), result, reason)) {
                throw JsonError(elementPath(path, i),
                                reason.empty() ? "expected an integer from 0 to 255" : reason);
            }
            values[i] = static_cast<std::uint8_t>(result);
        }
    }
    void hex(const char *label, std::string &bytes) override
    {
        std::string reason;
        if (!parseHexBytes(stringValue(take(label)), bytes, reason)) {
            fail(reason);
        }
    }
    void fileTime(const char *, const char *name, std::uint64_t &v, bool) override
    {
        // A file time may take the whole unsigned 64-bit range.
        v = unsignedValue(name, std::numeric_limits<std::uint64_t>::max());
    }
    void object(const char *name, WrittenClassBase &object, bool) override
    {
        const JsonValue &value = take(name);
        // valuePath is taken right after take, so it names this member.
        readObject(value, valuePath(), object);
    }
    // A block is a nested object under its blockName. Its frame stays open until endBlock pops it
    // and checks it for unknown members.
    void beginBlock(const char *label) override
    {
        const std::string name = blockName(label);
        const JsonValue &value = take(name.c_str());
        pushObject(value, memberPath(m_frames.back().path, name));
    }
    void endBlock() override { popObject(); }
    // Returns the array's length, so the model makes that many entries; the size passed in is
    // ignored.
    std::size_t beginList(const ListText &text, std::size_t) override
    {
        const JsonValue &value = take(text.rowName);
        if (value.kind != JsonValue::Kind::Array) {
            fail(std::string("expected an array, got ") + value.kindName());
        }
        m_lists.push_back(List{&value, valuePath()});
        return value.elements.size();
    }
    void listObject(std::size_t index, WrittenClassBase &element) override
    {
        const List &list = m_lists.back();
        // index comes from the visitor and is below the length beginList returned.
        readObject(list.array->elements[index], elementPath(list.path, index), element);
    }
    void listColorScaleItem(std::size_t index, float *values) override
    {
        const List &list = m_lists.back();
        // Each item must hold exactly the five named floats; any other member fails at popObject.
        pushObject(list.array->elements[index], elementPath(list.path, index));
        const char *const *names = detail::colorScaleItemNames();
        for (int k = 0; k < 5; ++k) {
            values[k] = floatValue(take(names[k]));
        }
        popObject();
    }
    void endList() override { m_lists.pop_back(); }

    // Accepts either a number up to the Enum kind's maximum, taken even when it has no name, or a
    // name from the class's table whose index becomes Value. A class with no table (type below 0)
    // accepts numbers only: any name fails with an empty known list.
    void readEnum(const JsonValue &value, const std::string &path, EnumValue &target)
    {
        const int type = findEnumType(target.className);
        if (value.kind == JsonValue::Kind::Number) {
            std::uint64_t result = 0;
            std::string reason;
            if (!parseUnsigned(value.text, largest(vxRowKind::Enum), result, reason)) {
                throw JsonError(path, reason);
            }
            target.Value = static_cast<std::uint32_t>(result);
            return;
        }
        if (value.kind != JsonValue::Kind::String) {
            throw JsonError(path, std::string("expected a name of ") + target.className + ", got " +
                                      value.kindName());
        }
        std::string known;
        // Null or empty table entries are skipped, so those values can be given only by number.
        for (std::uint32_t i = 0; type >= 0 && i < EnumValueCounts[type]; ++i) {
            const char *name = EnumValueNames[type][i];
            if (name == nullptr || *name == '\0') {
                continue;
            }
            if (value.text == name) {
                target.Value = i;
                return;
            }
            known += known.empty() ? "" : ", ";
            known += name;
        }
        throw JsonError(path, "unknown name \"" + value.text + "\" for " + target.className +
                                  " (known: " + known + ")");
    }

private:
    struct Frame
    {
        const JsonValue *object;
        std::string path;
        std::vector<bool> used;
    };
    struct List
    {
        const JsonValue *array;
        std::string path;
    };
    std::vector<Frame> m_frames;
    std::vector<List> m_lists;
    std::string m_name;
};

} // namespace

// The header members come first, then the file's fields, and the text ends with a newline. The
// reserve only cuts down on reallocations while appending.
std::string materialToJson(xmatFile &file)
{
    std::string out;
    out.reserve(64 * 1024);
    JsonWriter writer(out);
    writer.open('{');
    writer.key("format");
    appendJsonString(out, JsonFormatName);
    writer.key("formatVersion");
    writer.number(JsonFormatVersion);
    file.visitFields(writer);
    writer.close('}');
    out += '\n';
    return out;
}

std::unique_ptr<xmatFile> materialFromJson(const std::string &text)
{
    const JsonValue root = parseJson(text);
    auto file = std::make_unique<xmatFile>();
    JsonReader reader;
    // pushObject refuses a root that is not an object.
    reader.pushObject(root, "$");
    const JsonValue &format = reader.take("format");
    // Failures point at "$.format" or "$.formatVersion" through valuePath.
    if (format.kind != JsonValue::Kind::String || format.text != JsonFormatName) {
        reader.fail(std::string("expected \"") + JsonFormatName + "\"");
    }
    const JsonValue &version = reader.take("formatVersion");
    // The version is compared as text, so the right number written another way, with a fraction or
    // an exponent, is refused.
    if (version.kind != JsonValue::Kind::Number ||
        version.text != std::to_string(JsonFormatVersion)) {
        reader.fail("this program reads format version " + std::to_string(JsonFormatVersion));
    }
    file->hasBeenRead = true;
    captureModelErrors();
    try {
        // A vxException from the model becomes a JsonError at the path of the innermost object
        // open when it was thrown. JsonReader's own errors pass through unchanged.
        file->visitFields(reader);
    } catch (const vxException &) {
        // The model refused what the JSON asked for (an unknown class, too deep a nesting).
        throw JsonError(reader.currentPath(), lastModelError());
    }
    // After all fields are read, this refuses any top-level member that neither the header nor a
    // field took.
    reader.popObject();
    return file;
}

} // namespace exchange

namespace exchange {

// Uses the same header layout as materialToJson under its own format name. Each element is written
// with writeObject as one entry of the "elements" array.
std::string elementsToJson(const std::vector<bCAccessorPropertyObject *> &elements)
{
    std::string out;
    JsonWriter writer(out);
    writer.open('{');
    writer.key("format");
    appendJsonString(out, ElementsFormatName);
    writer.key("formatVersion");
    writer.number(JsonFormatVersion);
    writer.key("elements");
    writer.open('[');
    for (bCAccessorPropertyObject *element : elements) {
        writer.separator();
        writer.writeObject(*element);
    }
    writer.close(']');
    writer.close('}');
    out += '\n';
    return out;
}

std::vector<std::unique_ptr<bCAccessorPropertyObject>> elementsFromJson(const std::string &text)
{
    const JsonValue root = parseJson(text);
    JsonReader reader;
    // Checked before pushObject, which would refuse it too, so that the error reads "expected an
    // object" at "$".
    if (root.kind != JsonValue::Kind::Object) {
        throw JsonError("$", "expected an object");
    }
    reader.pushObject(root, "$");
    const JsonValue &format = reader.take("format");
    if (format.kind != JsonValue::Kind::String || format.text != ElementsFormatName) {
        reader.fail(std::string("expected \"") + ElementsFormatName + "\"");
    }
    const JsonValue &version = reader.take("formatVersion");
    if (version.kind != JsonValue::Kind::Number ||
        version.text != std::to_string(JsonFormatVersion)) {
        reader.fail("this program reads format version " + std::to_string(JsonFormatVersion));
    }
    const JsonValue &list = reader.take("elements");
    const std::string listPath = "$.elements";
    if (list.kind != JsonValue::Kind::Array) {
        throw JsonError(listPath, "expected an array of elements");
    }
    // An empty list is refused.
    if (list.elements.empty()) {
        throw JsonError(listPath, "no elements");
    }
    std::vector<std::unique_ptr<bCAccessorPropertyObject>> elements;
    captureModelErrors();
    // Elements are read in order, each into a new object. readObject pushes and pops the element's
    // own frame, so its unknown members fail there. Any error aborts the whole load.
    for (std::size_t i = 0; i < list.elements.size(); ++i) {
        const std::string path = elementPath(listPath, i);
        auto element = std::make_unique<bCAccessorPropertyObject>();
        try {
            reader.readObject(list.elements[i], path, *element);
        } catch (const vxException &) {
            throw JsonError(reader.currentPath(), lastModelError());
        }
        elements.push_back(std::move(element));
    }
    // Refuses top-level members other than the three taken above.
    reader.popObject();
    return elements;
}

} // namespace exchange
