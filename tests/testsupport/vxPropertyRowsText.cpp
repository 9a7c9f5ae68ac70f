// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxPropertyRowsText.h"

#include "qtpropertymanager.h"

#include <QDateTime>

#include <array>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

namespace {

// The value types the writer can print; None rows print their name without a value.
enum class ValueKind { None, Integer, Double, Bool, String, DateTime, Enum };

// Tries the managers in a fixed order and takes the first that qobject_cast accepts; an unknown or
// null manager gives None.
ValueKind kindOf(QtAbstractPropertyManager *manager)
{
    if (qobject_cast<QtIntPropertyManager *>(manager) != nullptr) {
        return ValueKind::Integer;
    }
    if (qobject_cast<QtDoublePropertyManager *>(manager) != nullptr) {
        return ValueKind::Double;
    }
    if (qobject_cast<QtBoolPropertyManager *>(manager) != nullptr) {
        return ValueKind::Bool;
    }
    if (qobject_cast<QtStringPropertyManager *>(manager) != nullptr) {
        return ValueKind::String;
    }
    if (qobject_cast<QtDateTimePropertyManager *>(manager) != nullptr) {
        return ValueKind::DateTime;
    }
    if (qobject_cast<QtEnumPropertyManager *>(manager) != nullptr) {
        return ValueKind::Enum;
    }
    return ValueKind::None;
}

// Collects the text and hands it on whenever a piece is full.
class RowsWriter
{
public:
    // A piece size of 0 or less becomes 1, which flushes after every row. The extra 256 bytes
    // leave room for the row that crosses the piece size.
    RowsWriter(const RowsTextSink &sink, qsizetype pieceSize)
        : m_sink(sink), m_pieceSize(std::max<qsizetype>(pieceSize, 1))
    {
        m_buffer.reserve(std::size_t(m_pieceSize) + 256);
    }

    bool failed() const { return m_failed; }

    // The first false from the sink sets m_failed for good; later flushes drop the buffer without
    // calling the sink. An empty buffer never calls it.
    bool flush()
    {
        if (!m_failed && !m_buffer.empty()) {
            m_failed = !m_sink(m_buffer.data(), qsizetype(m_buffer.size()));
        }
        m_buffer.clear();
        return !m_failed;
    }

    // Depth is the stack height minus one, so top-level rows get depth 0. A disabled property
    // marks its whole subtree read-only. The walk stops after a failed flush.
    void writeRows(const QList<QtProperty *> &topLevel)
    {
        // Pre-order without recursion: a deep tree must not exhaust the stack.
        struct Level
        {
            QList<QtProperty *> rows;
            qsizetype next;
            bool readOnly;
        };
        std::vector<Level> levels;
        levels.push_back({topLevel, 0, false});
        while (!levels.empty() && !m_failed) {
            // Not used after the push_back below, which may move the vector's elements.
            Level &level = levels.back();
            if (level.next == level.rows.size()) {
                levels.pop_back();
                continue;
            }
            // next moves past this row before the children are pushed, so the walk resumes at its
            // sibling once they are done.
            QtProperty *property = level.rows.at(level.next++);
            const bool readOnly = level.readOnly || !property->isEnabled();
            writeRow(property, int(levels.size()) - 1, readOnly);
            QList<QtProperty *> children = property->subProperties();
            if (!children.isEmpty()) {
                levels.push_back({std::move(children), 0, readOnly});
            }
        }
    }

private:
    // A row is two spaces per depth, the escaped name, an optional " = value" and " (read-only)",
    // then a newline, e.g. "  Size = 5\n" at depth 1. Pieces end only at row ends and may run past
    // the piece size.
    void writeRow(QtProperty *property, int depth, bool readOnly)
    {
        m_buffer.append(std::size_t(depth) * 2, ' ');
        appendEscaped(property->propertyName());
        appendValue(property);
        if (readOnly) {
            m_buffer.append(" (read-only)");
        }
        m_buffer.push_back('\n');
        if (qsizetype(m_buffer.size()) >= m_pieceSize) {
            flush();
        }
    }

    void append(const QByteArray &bytes)
    {
        m_buffer.append(bytes.constData(), std::size_t(bytes.size()));
    }

    // One character at or above 0x80 sends the whole string through UTF-8; otherwise each
    // character is a single byte.
    void appendEscaped(const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                appendEscaped(text.toUtf8());
                return;
            }
        }
        for (const QChar c : text) {
            appendByte(static_cast<unsigned char>(c.unicode()));
        }
    }

    void appendEscaped(const QByteArray &utf8)
    {
        for (const char c : utf8) {
            appendByte(static_cast<unsigned char>(c));
        }
    }

    void appendByte(unsigned char byte)
    {
        // Control bytes and 0x7F become \x plus two uppercase hex digits, e.g. 0x0A gives "\x0A",
        // so a name or value cannot break a row; bytes at or above 0x80 pass unchanged.
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char digits[] = "0123456789ABCDEF";
            const char escaped[4] = {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
            m_buffer.append(escaped, 4);
        } else {
            m_buffer.push_back(static_cast<char>(byte));
        }
    }

    // The rows alternate between a handful of managers; their kinds are kept.
    ValueKind cachedKind(QtAbstractPropertyManager *manager)
    {
        // A linear search, for the short list of managers a tree uses.
        for (const auto &[known, kind] : m_kinds) {
            if (known == manager) {
                return kind;
            }
        }
        const ValueKind kind = kindOf(manager);
        m_kinds.emplace_back(manager, kind);
        return kind;
    }

    void appendValue(QtProperty *property)
    {
        QtAbstractPropertyManager *manager = property->propertyManager();
        switch (cachedKind(manager)) {
        case ValueKind::None:
            return;
        case ValueKind::Integer: {
            // 24 characters hold any 64-bit value, whose longest form is 20.
            std::array<char, 24> digits{};
            const qint64 value = static_cast<QtIntPropertyManager *>(manager)->value(property);
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value);
            m_buffer.append(" = ");
            m_buffer.append(digits.data(), std::size_t(end.ptr - digits.data()));
            return;
        }
        case ValueKind::Double:
            m_buffer.append(" = ");
            // Fixed notation with eight decimals, e.g. 1.5 gives "1.50000000".
            append(QByteArray::number(
                static_cast<QtDoublePropertyManager *>(manager)->value(property), 'f', 8));
            return;
        case ValueKind::Bool:
            m_buffer.append(static_cast<QtBoolPropertyManager *>(manager)->value(property)
                                ? " = True"
                                : " = False");
            return;
        case ValueKind::String:
            m_buffer.append(" = ");
            appendEscaped(static_cast<QtStringPropertyManager *>(manager)->value(property));
            return;
        case ValueKind::DateTime:
            m_buffer.append(" = ");
            // Converted to local time first, so the text depends on the time zone the tests run
            // in.
            append(static_cast<QtDateTimePropertyManager *>(manager)
                       ->value(property)
                       .toLocalTime()
                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                       .toUtf8());
            return;
        case ValueKind::Enum: {
            auto *enums = static_cast<QtEnumPropertyManager *>(manager);
            const QStringList names = enums->enumNames(property);
            const int index = enums->value(property);
            m_buffer.append(" = ");
            // An index outside the names, such as -1, leaves the row ending in " = ".
            if (index >= 0 && index < names.size()) {
                appendEscaped(names.at(index));
            }
            return;
        }
        }
    }

    // Only a reference: the sink must outlive the writer, as it does inside writeRowsText.
    const RowsTextSink &m_sink;
    const qsizetype m_pieceSize;
    std::string m_buffer;
    std::vector<std::pair<QtAbstractPropertyManager *, ValueKind>> m_kinds;
    bool m_failed = false;
};

} // namespace

// The final flush hands on the rest of the text; the result is false if any sink call returned
// false.
bool writeRowsText(const QList<QtProperty *> &topLevel, const RowsTextSink &sink,
                   qsizetype pieceSize)
{
    RowsWriter writer(sink, pieceSize);
    writer.writeRows(topLevel);
    return writer.flush();
}

// The sink always accepts, so the whole text ends up in out and the result of writeRowsText can be
// ignored.
QByteArray rowsText(const QList<QtProperty *> &topLevel)
{
    QByteArray out;
    writeRowsText(topLevel, [&out](const char *data, qsizetype size) {
        out.append(data, size);
        return true;
    });
    return out;
}
