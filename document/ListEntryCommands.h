// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModelList.h"

#include <QUndoCommand>

#include <cstdint>

class MaterialDocument;

// Puts an entry into a list, or takes one out: the two directions of one command. While
// the entry is out of the list the command owns it, so undo and redo move the very same
// object. The list's stored count (and a colour scale's byte size) follow the list, and are
// given back as they were on undo, so the bytes come back exactly.
class ListEntryCommand : public QUndoCommand
{
public:
    enum class Direction { Insert, Remove };

    // Insert: `entry` goes in before `index`. Remove: entry `index` comes out (`entry` empty).
    ListEntryCommand(MaterialDocument *document, const ModelList &list, int index,
                     Direction direction, ListEntry entry, const QString &text,
                     QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    void insert();
    void remove();

    MaterialDocument *m_document;
    ModelList m_list;
    int m_index;
    Direction m_direction;
    ListEntry m_entry;
    std::uint32_t m_countBefore = 0;
    std::uint32_t m_arraySizeBefore = 0;
};

// Moves entry `from` of a list so that it ends at `to`.
class MoveEntryCommand : public QUndoCommand
{
public:
    MoveEntryCommand(MaterialDocument *document, const ModelList &list, int from, int to,
                     const QString &text, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    void move(int from, int to);

    MaterialDocument *m_document;
    ModelList m_list;
    int m_from;
    int m_to;
};
