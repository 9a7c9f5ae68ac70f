// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QUndoCommand>

class MaterialDocument;

// The one command for every value edit: the member, its bytes before and after. Plain
// values are copied byte for byte; a text member is assigned, since it owns its storage.
class ChangeValueCommand : public QUndoCommand
{
public:
    enum class Storage { Bytes, String };

    ChangeValueCommand(MaterialDocument *document, void *member, Storage storage, QByteArray before,
                       QByteArray after, const QString &text, int mergeEdit);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const QByteArray &bytes);

    MaterialDocument *m_document;
    void *m_member;
    Storage m_storage;
    QByteArray m_before;
    QByteArray m_after;
    // The edit this command belongs to, or -1 when it never merges.
    int m_mergeEdit;
};
