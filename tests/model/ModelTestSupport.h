// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers for the class-model tests: a byte builder for hand-made fixtures,
// memory streams, a report catcher and a sink that records the rows it is given.

#include "WrittenClassBase.h"
#include "vxFileStream.h"
#include "vxPropertySink.h"
#include "vxReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

class ByteBuilder
{
public:
    ByteBuilder &u8(std::uint8_t v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    ByteBuilder &u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    ByteBuilder &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ByteBuilder &u64(std::uint64_t v) { return u32(std::uint32_t(v)).u32(std::uint32_t(v >> 32)); }
    ByteBuilder &f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // A 16-bit length, then the bytes.
    ByteBuilder &str(const QByteArray &text)
    {
        u16(std::uint16_t(text.size()));
        return raw(text);
    }
    ByteBuilder &raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    ByteBuilder &hex(const char *digits) { return raw(QByteArray::fromHex(digits)); }
    ByteBuilder &zeros(int count) { return raw(QByteArray(count, '\0')); }
    int size() const { return int(m_bytes.size()); }
    QByteArray bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

inline std::string toStd(const QByteArray &bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

inline QByteArray fromStd(const std::string &bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The last located report (levels 0 to 8) since the last clear.
struct ReportCatcher
{
    static void install()
    {
        static bool installed = false;
        if (installed) {
            return;
        }
        installed = true;
        vxReportHandler handler;
        handler.kind = AllFields;
        handler.lowestLevel = 2;
        handler.highestLevel = 8;
        handler.allFields = [](std::uint32_t level, std::uint32_t, const std::string &source,
                               const std::string &, const std::string &message) {
            lastLevel = level;
            lastSource = QString::fromLatin1(source.data(), qsizetype(source.size()));
            lastMessage = QString::fromLatin1(message.data(), qsizetype(message.size()));
        };
        vxAddReportHandler(handler);
    }
    static void clear()
    {
        lastLevel = 0;
        lastSource.clear();
        lastMessage.clear();
    }
    // Runs `action`; the message of the report that aborted it, or "" when it succeeded.
    static QString failureOf(const std::function<void()> &action)
    {
        clear();
        try {
            action();
        } catch (const vxException &) {
            return lastMessage.isEmpty() ? QStringLiteral("<exception without report>")
                                         : lastMessage;
        }
        return QString();
    }
    static inline std::uint32_t lastLevel = 0;
    static inline QString lastSource;
    static inline QString lastMessage;
};

inline void readFrom(vxDummyClass::WrittenClassBase &object, const QByteArray &bytes,
                     std::uint32_t *consumed = nullptr, std::uint32_t bufferSize = 200000)
{
    vxInFileStream stream;
    stream.openMemory("fixture", toStd(bytes), bufferSize);
    object.read(stream);
    if (consumed) {
        *consumed = stream.tell();
    }
}

inline QByteArray writtenBytes(vxDummyClass::WrittenClassBase &object)
{
    vxOutFileStream stream;
    stream.openMemory("output", 200000);
    object.write(stream);
    return fromStd(stream.memoryBytes());
}

inline QByteArray describedMember(vxDummyClass::WrittenClassBase &object, const char *name)
{
    vxOutFileStream stream;
    stream.openMemory("description", 200000);
    vxDummyClass::describeMember(object, stream, "", name);
    return fromStd(stream.memoryBytes());
}

inline QByteArray described(vxDummyClass::WrittenClassBase &object,
                            vxDummyClass::DescribeIndent indent = {},
                            std::uint32_t bufferSize = 200000)
{
    vxOutFileStream stream;
    stream.openMemory("description", bufferSize);
    object.describe(stream, indent);
    return fromStd(stream.memoryBytes());
}

// Records every row as one line: two blanks per depth, kind, name, value, " ro" when the
// row's own flag is off.
class RecordingSink : public vxPropertySink
{
public:
    void addGroupProperty(const std::string &name, bool editable) override
    {
        add("Group", name, QString(), editable);
    }
    void pushParent() override { ++m_depth; }
    void popParent() override { --m_depth; }
    void addCharProperty(std::uint8_t &member, const std::string &name, bool editable) override
    {
        add("Char", name, QString::number(member), editable);
    }
    void addU16Property(std::uint16_t &member, const std::string &name, bool editable) override
    {
        add("U16", name, QString::number(member), editable);
    }
    void addU32Property(std::uint32_t &member, const std::string &name, bool editable) override
    {
        add("U32", name, QString::number(member), editable);
    }
    void addIntProperty(std::int32_t &member, const std::string &name, bool editable) override
    {
        add("Int", name, QString::number(member), editable);
    }
    void addFloatProperty(float &member, const std::string &name, bool editable) override
    {
        add("Float", name, QString::number(double(member)), editable);
    }
    void addBoolProperty(bool &member, const std::string &name, bool editable) override
    {
        add("Bool", name, member ? "true" : "false", editable);
    }
    void addStringProperty(std::string &member, const std::string &name, bool editable) override
    {
        add("String", name, QString::fromLatin1(member.data(), qsizetype(member.size())), editable);
    }
    void addGuidProperty(std::uint8_t *, const std::string &name, bool editable) override
    {
        add("Guid", name, QString(), editable);
    }
    void addDateTimeProperty(std::uint64_t &fileTime, const std::string &name,
                             bool editable) override
    {
        add("DateTime", name, QString::number(fileTime), editable);
    }
    void addEnumRow(std::uint32_t &value, const std::vector<std::string> &names,
                    const std::string &name, bool editable) override
    {
        QStringList texts;
        for (const std::string &text : names) {
            texts << QString::fromStdString(text);
        }
        add("Enum", name, QString::number(value) + " of [" + texts.join(',') + "]", editable);
        enumValues.push_back(&value);
    }

    QStringList rows;
    std::vector<std::uint32_t *> enumValues;

private:
    void add(const char *kind, const std::string &name, const QString &value, bool editable)
    {
        QString line = QString(2 * m_depth, ' ') + kind + ' ' + QString::fromStdString(name);
        if (!value.isNull()) {
            line += '=' + value;
        }
        if (!editable) {
            line += " ro";
        }
        rows << line;
    }
    int m_depth = 0;
};

// Sets the sink for one scope.
class SinkScope
{
public:
    explicit SinkScope(vxPropertySink *sink) : m_previous(currentPropertySink())
    {
        setCurrentPropertySink(sink);
    }
    ~SinkScope() { setCurrentPropertySink(m_previous); }

private:
    vxPropertySink *m_previous;
};
