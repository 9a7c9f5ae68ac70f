// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vxPropertySink.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace exchange {

// The text a value row shows in the tree: "0.34999999", "True", "2026-12-17 10:00:00", an
// enumeration's name, a text up to its first zero byte (UTF-8). Empty for a group.
std::string rowDisplayText(vxRowKind kind, const void *member,
                           const std::vector<std::string> *enumNames = nullptr);

// Writes the rows a model adds as the `rows` command prints them, one line per row as it is
// added: two blanks per depth, the label, " = " and the row's text for a value, and
// " (read-only)" when the row or one of its groups cannot be edited; control bytes as \xNN.
// Hands the text on in pieces of about `pieceSize` bytes, so a big file's text is never
// held whole; stops handing on once `write` returns false.
class RowsTextWriter : public vxPropertySink
{
public:
    using Write = std::function<bool(const char *data, std::size_t size)>;
    explicit RowsTextWriter(Write write, std::size_t pieceSize = 1 << 16);

    // Hands on what is left; false when a write failed.
    bool finish();

    void addRow(const vxRow &row) override;
    void pushParent() override;
    void popParent() override;

private:
    void appendEscaped(const std::string &utf8);

    Write m_write;
    std::size_t m_pieceSize;
    std::string m_buffer;
    // Whether each open group, and the last row added, can be edited.
    std::vector<bool> m_openEditable;
    bool m_lastEditable = true;
    bool m_anyRow = false;
    bool m_failed = false;
};

} // namespace exchange
