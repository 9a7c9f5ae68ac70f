// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowsText.h"

#include "ValueText.h"
#include "formatGuid.h"
#include "vxValueKinds.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>

namespace exchange {

// The text the property tree shows, which differs from MaterialRows::valueText. Booleans are
// "True"/"False", dates are in local time, strings stop at the first NUL, and an enum without a
// name shows nothing.
std::string rowDisplayText(vxRowKind kind, const void *member,
                           const std::vector<std::string> *enumNames)
{
    switch (kind) {
    case vxRowKind::Group:
        return {};
    case vxRowKind::Char:
    case vxRowKind::U16:
    case vxRowKind::U32:
    case vxRowKind::Int:
        return std::to_string(loadInteger(kind, member));
    case vxRowKind::Float: {
        float single = 0;
        std::memcpy(&single, member, sizeof single);
        // As the tree's number field holds it: within the finite floats, and no NaN at all.
        double shown = static_cast<double>(single);
        // Only a NaN compares unequal to itself; it is shown as 0.
        if (shown != shown) {
            shown = 0;
        }
        const double largest = std::numeric_limits<float>::max();
        // Infinities are clamped to the largest finite float, keeping their sign.
        shown = std::clamp(shown, -largest, largest);
        // Fixed notation with eight decimals: 1.5 becomes "1.50000000".
        return QByteArray::number(shown, 'f', 8).toStdString();
    }
    case vxRowKind::Bool: {
        // The file's byte may hold any value.
        unsigned char byte = 0;
        std::memcpy(&byte, member, 1);
        return byte != 0 ? "True" : "False";
    }
    case vxRowKind::String: {
        const auto &bytes = *static_cast<const std::string *>(member);
        // The text is cut at the first NUL byte; with none, find gives npos and the whole string
        // is kept.
        return latin1ToUtf8(bytes.substr(0, bytes.find('\0')));
    }
    case vxRowKind::Guid:
        return formatGuid(static_cast<const std::uint8_t *>(member));
    case vxRowKind::DateTime: {
        std::uint64_t fileTime = 0;
        std::memcpy(&fileTime, member, sizeof fileTime);
        const QDateTime shown =
            QDateTime::fromSecsSinceEpoch(vxFileTimeUnixSeconds(fileTime), Qt::UTC);
        return shown.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    }
    case vxRowKind::Enum: {
        std::uint32_t value = 0;
        std::memcpy(&value, member, sizeof value);
        // An index past the table's end gives empty text rather than the number.
        if (enumNames != nullptr && value < enumNames->size()) {
            return latin1ToUtf8((*enumNames)[value]);
        }
        return {};
    }
    }
    return {};
}

// A piece size of 0 is raised to 1. The extra 256 bytes of capacity let the row that crosses the
// threshold usually fit without reallocating.
RowsTextWriter::RowsTextWriter(Write write, std::size_t pieceSize)
    : m_write(std::move(write)), m_pieceSize(std::max<std::size_t>(pieceSize, 1))
{
    m_buffer.reserve(m_pieceSize + 256);
}

// Flushes whatever is buffered. After one failed write, nothing more is written but the buffer is
// still cleared, and every later call returns false.
bool RowsTextWriter::finish()
{
    if (!m_failed && !m_buffer.empty()) {
        m_failed = !m_write(m_buffer.data(), m_buffer.size());
    }
    m_buffer.clear();
    return !m_failed;
}

void RowsTextWriter::appendEscaped(const std::string &utf8)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            const char escaped[4] = {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
            m_buffer.append(escaped, 4);
        } else {
            m_buffer.push_back(c);
        }
    }
}

// Each open parent adds two spaces of indent. A row counts as read-only if it or any open parent
// is.
void RowsTextWriter::addRow(const vxRow &row)
{
    m_anyRow = true;
    const bool parentEditable = m_openEditable.empty() || m_openEditable.back();
    m_lastEditable = parentEditable && row.editable;
    m_buffer.append(m_openEditable.size() * 2, ' ');
    appendEscaped(latin1ToUtf8(row.name));
    if (row.kind != vxRowKind::Group) {
        m_buffer.append(" = ");
        appendEscaped(rowDisplayText(row.kind, row.member, row.enumNames));
    }
    if (!m_lastEditable) {
        m_buffer.append(" (read-only)");
    }
    m_buffer.push_back('\n');
    // Writes a piece as soon as the buffer reaches the piece size; a failed write is remembered in
    // m_failed.
    if (m_buffer.size() >= m_pieceSize) {
        finish();
    }
}

void RowsTextWriter::pushParent()
{
    // Before the first row there is nothing to open.
    if (m_anyRow) {
        m_openEditable.push_back(m_lastEditable);
    }
}

// Unmatched pops are ignored, such as one paired with a push made before the first row.
void RowsTextWriter::popParent()
{
    if (!m_openEditable.empty()) {
        m_openEditable.pop_back();
    }
}

} // namespace exchange
