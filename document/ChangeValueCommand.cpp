// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangeValueCommand.h"

#include "MaterialDocument.h"

#include <cstring>
#include <string>

namespace {
// All value commands share one id; mergeWith then checks member and edit.
constexpr int ChangeValueId = 0x7661;
} // namespace

ChangeValueCommand::ChangeValueCommand(MaterialDocument *document, void *member, Storage storage,
                                       QByteArray before, QByteArray after, const QString &text,
                                       int mergeEdit)
    : QUndoCommand(text), m_document(document), m_member(member), m_storage(storage),
      m_before(std::move(before)), m_after(std::move(after)), m_mergeEdit(mergeEdit)
{
}

void ChangeValueCommand::undo()
{
    apply(m_before);
}

void ChangeValueCommand::redo()
{
    apply(m_after);
}

int ChangeValueCommand::id() const
{
    return m_mergeEdit < 0 ? -1 : ChangeValueId;
}

bool ChangeValueCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const ChangeValueCommand *>(other);
    if (next->m_member != m_member || next->m_mergeEdit != m_mergeEdit) {
        return false;
    }
    m_after = next->m_after;
    // Typed back to where it started: the stack drops the step.
    setObsolete(m_after == m_before);
    return true;
}

void ChangeValueCommand::apply(const QByteArray &bytes)
{
    if (m_storage == Storage::String) {
        static_cast<std::string *>(m_member)->assign(bytes.constData(),
                                                     static_cast<std::size_t>(bytes.size()));
    } else {
        std::memcpy(m_member, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    m_document->announceChange(m_member);
    if (m_storage == Storage::String) {
        // A text's length is part of the sizes written above it.
        m_document->refreshSizes();
    }
}
