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

// Builds test fixtures in little-endian byte order; each append returns the builder so calls
// chain, e.g. ByteBuilder().u16(1).str("ab").
class ByteBuilder
{
public:
    ByteBuilder &u8(std::uint8_t v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    // The low byte goes first, so u16(0x1234) appends 0x34 then 0x12; u32 and u64 split the same
    // way, low half first.
    ByteBuilder &u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    ByteBuilder &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ByteBuilder &u64(std::uint64_t v) { return u32(std::uint32_t(v)).u32(std::uint32_t(v >> 32)); }
    ByteBuilder &f32(float v)
    {
        std::uint32_t bits;
        // memcpy copies the float's bit pattern without a value conversion, so 1.0f is written as
        // the bits 0x3F800000 in little-endian order.
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // A 16-bit length, then the bytes.
    ByteBuilder &str(const QByteArray &text)
    {
        // The cast keeps only the low 16 bits of the size, while raw still appends every byte of
        // the text.
        u16(std::uint16_t(text.size()));
        return raw(text);
    }
    ByteBuilder &raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // Two hex digits make one byte, so "01ff" appends 0x01 then 0xFF.
    ByteBuilder &hex(const char *digits) { return raw(QByteArray::fromHex(digits)); }
    ByteBuilder &zeros(int count) { return raw(QByteArray(count, '\0')); }
    int size() const { return int(m_bytes.size()); }
    QByteArray bytes() const { return m_bytes; }
    // This implicit conversion lets a builder be passed straight to helpers that take a
    // QByteArray, such as readFrom.
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

inline std::string toStd(const QByteArray &bytes)
{
    // The explicit length carries embedded zero bytes across instead of stopping at the first one.
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

inline QByteArray fromStd(const std::string &bytes)
{
    // The explicit length keeps zero bytes inside fixture data.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The last located report (levels 0 to 8) since the last clear.
struct ReportCatcher
{
    static void install()
    {
        // The static flag makes repeated calls register the handler only once per process.
        static bool installed = false;
        if (installed) {
            return;
        }
        installed = true;
        vxReportHandler handler;
        handler.kind = AllFields;
        // Only reports from level 2 to level 8 reach the handler.
        handler.lowestLevel = 2;
        handler.highestLevel = 8;
        // Each report overwrites the three static fields, so only the most recent one is kept; the
        // second and fourth arguments are ignored.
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
        // Clearing first stops a message left over from an earlier action from being blamed on
        // this one.
        clear();
        try {
            action();
        } catch (const vxException &) {
            // The placeholder keeps a throw without a report distinguishable from success, which
            // returns a null string.
            return lastMessage.isEmpty() ? QStringLiteral("<exception without report>")
                                         : lastMessage;
        }
        return QString();
    }
    static inline std::uint32_t lastLevel = 0;
    static inline QString lastSource;
    static inline QString lastMessage;
};

// Reads the object from an in-memory stream; when consumed is given, it receives the stream
// position after the read, so a test can check that the whole fixture was used.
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
    // The empty string is passed as the prefix, and only the member named `name` is described.
    vxDummyClass::describeMember(object, stream, "", name);
    return fromStd(stream.memoryBytes());
}

// bufferSize lets a test choose a smaller output buffer than the usual 200000 bytes.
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
    void addRow(const vxRow &row) override
    {
        switch (row.kind) {
        case vxRowKind::Group:
            // A null value leaves out the "=value" part, so a group row reads like "Group Name".
            add("Group", row.name, QString(), row.editable);
            break;
        case vxRowKind::Char:
            // row.member is cast to the type that matches row.kind; a row whose kind and member
            // type disagree would be read with the wrong type.
            add("Char", row, QString::number(*static_cast<std::uint8_t *>(row.member)));
            break;
        case vxRowKind::U16:
            add("U16", row, QString::number(*static_cast<std::uint16_t *>(row.member)));
            break;
        case vxRowKind::U32:
            add("U32", row, QString::number(*static_cast<std::uint32_t *>(row.member)));
            break;
        case vxRowKind::Int:
            add("Int", row, QString::number(*static_cast<std::int32_t *>(row.member)));
            break;
        case vxRowKind::Float:
            add("Float", row, QString::number(double(*static_cast<float *>(row.member))));
            break;
        case vxRowKind::Bool:
            add("Bool", row, *static_cast<bool *>(row.member) ? "true" : "false");
            break;
        case vxRowKind::String: {
            const auto &member = *static_cast<std::string *>(row.member);
            add("String", row, QString::fromLatin1(member.data(), qsizetype(member.size())));
            break;
        }
        case vxRowKind::Guid:
            add("Guid", row.name, QString(), row.editable);
            break;
        case vxRowKind::DateTime:
            add("DateTime", row, QString::number(*static_cast<std::uint64_t *>(row.member)));
            break;
        case vxRowKind::Enum: {
            auto *value = static_cast<std::uint32_t *>(row.member);
            QStringList texts;
            for (const std::string &text : *row.enumNames) {
                texts << QString::fromStdString(text);
            }
            // A value of 2 with names a, b and c gives "Enum Mode=2 of [a,b,c]".
            add("Enum", row, QString::number(*value) + " of [" + texts.join(',') + "]");
            // The stored pointers refer to the live members, so a test can change an enum through
            // them later; they stay valid only while the object lives.
            enumValues.push_back(value);
            break;
        }
        }
    }
    // pushParent and popParent must come in pairs, or later rows are indented at the wrong depth.
    void pushParent() override { ++m_depth; }
    void popParent() override { --m_depth; }

    QStringList rows;
    std::vector<std::uint32_t *> enumValues;

private:
    void add(const char *kind, const vxRow &row, const QString &value)
    {
        add(kind, row.name, value, row.editable);
    }
    void add(const char *kind, const std::string &name, const QString &value, bool editable)
    {
        // At depth 2, four blanks come before the kind.
        QString line = QString(2 * m_depth, ' ') + kind + ' ' + QString::fromStdString(name);
        // Only a null value drops the '=', so a value that is empty but not null still adds it.
        if (!value.isNull()) {
            line += '=' + value;
        }
        // A read-only U16 named Size with value 5 becomes "U16 Size=5 ro".
        if (!editable) {
            line += " ro";
        }
        rows << line;
    }
    int m_depth = 0;
};
