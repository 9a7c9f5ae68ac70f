// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListEntryCommands.h"

#include "ColorSourceClasses.h"
#include "MaterialDocument.h"

#include <algorithm>

using namespace vxDummyClass;

ListEntryCommand::ListEntryCommand(MaterialDocument *document, const ModelList &list, int index,
                                   Direction direction, ListEntry entry, const QString &text,
                                   QUndoCommand *parent)
    : QUndoCommand(text, parent), m_document(document), m_list(list), m_index(index),
      m_direction(direction), m_entry(std::move(entry))
{
    // The count and the colour scale's byte size are read here, before redo first runs, so undo
    // can put back the exact stored values instead of recomputing them.
    m_countBefore = *m_list.countMember();
    if (eCColorScale *scale = m_list.colorScale()) {
        m_arraySizeBefore = scale->ArraySize;
    }
}

void ListEntryCommand::redo()
{
    // The same insert and remove serve both directions; only the order differs between redo and
    // undo.
    if (m_direction == Direction::Insert) {
        insert();
    } else {
        remove();
    }
    // The count is what the list holds now; a colour scale writes its items only while its
    // byte size is not 0.
    *m_list.countMember() = static_cast<std::uint32_t>(m_list.size());
    if (eCColorScale *scale = m_list.colorScale()) {
        // Each item adds 20 to ArraySize: three items give 60, and an empty scale gives 0.
        scale->ArraySize = static_cast<std::uint32_t>(20 * scale->Items.size());
        m_document->announceChange(&scale->ArraySize);
    }
    m_document->announceChange(m_list.countMember());
    // The stored sizes are summed once, when the undo stack moves its index, so a macro of many
    // entries costs one pass.
    m_document->refreshSizesLater();
}

void ListEntryCommand::undo()
{
    if (m_direction == Direction::Insert) {
        remove();
    } else {
        insert();
    }
    *m_list.countMember() = m_countBefore;
    if (eCColorScale *scale = m_list.colorScale()) {
        scale->ArraySize = m_arraySizeBefore;
        m_document->announceChange(&scale->ArraySize);
    }
    m_document->announceChange(m_list.countMember());
    m_document->refreshSizesLater();
}

void ListEntryCommand::insert()
{
    // The entry object is handed over to the list here; remove() takes the same object back, so
    // repeated undo and redo never copy it.
    m_entry.insertInto(m_list, static_cast<std::size_t>(m_index));
    m_document->announceEntryInserted(m_list, m_index);
}

void ListEntryCommand::remove()
{
    // Views are told first, while list.entryObject(index) still finds the entry, and told again
    // once it is gone.
    m_document->announceEntryAboutToBeRemoved(m_list, m_index);
    m_entry.takeFrom(m_list, static_cast<std::size_t>(m_index));
    m_document->announceEntryRemoved(m_list, m_index);
}

MoveEntryCommand::MoveEntryCommand(MaterialDocument *document, const ModelList &list, int from,
                                   int to, const QString &text, QUndoCommand *parent)
    : QUndoCommand(text, parent), m_document(document), m_list(list), m_from(from), m_to(to)
{
}

void MoveEntryCommand::redo()
{
    move(m_from, m_to);
}

void MoveEntryCommand::undo()
{
    move(m_to, m_from);
}

void MoveEntryCommand::move(int from, int to)
{
    // Rotating keeps every entry's object where it is; only the order changes.
    const auto rotate = [from, to](auto &entries) {
        auto first = entries.begin();
        if (from < to) {
            // Example: [A,B,C,D] moved from 1 to 3 rotates [B,C,D] into [C,D,B], giving [A,C,D,B];
            // undo then moves 3 to 1 and gives back [A,B,C,D].
            std::rotate(first + from, first + from + 1, first + to + 1);
        } else {
            // Example: from 3 to 1 rotates [B,C,D] so that D leads, giving [A,D,B,C].
            std::rotate(first + to, first + from, first + from + 1);
        }
    };
    switch (m_list.kind) {
    case ModelList::Kind::ShaderElements:
        rotate(m_list.shader()->ShaderElements);
        break;
    case ModelList::Kind::Properties:
        rotate(m_list.propertyObject()->Properties);
        break;
    case ModelList::Kind::ColorScaleItems:
        rotate(m_list.colorScale()->Items);
        break;
    }
    m_document->announceEntryMoved(m_list, from, to);
}
