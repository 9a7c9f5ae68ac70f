// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecoveryStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

class EditorContext;
class MaterialDocument;

// Keeps the open material's unsaved changes in this editor's recovery session: a few
// seconds after the last change, and no more often than every half minute, the document is
// written to memory here and to disk on a thread of its own, so the window never waits for
// the disk. A save (or undoing back to the saved state) removes the recovery; a clean close
// removes the whole session.
class RecoveryKeeper : public QObject
{
    Q_OBJECT

public:
    RecoveryKeeper(EditorContext &context, const QString &folder, QObject *parent = nullptr);
    ~RecoveryKeeper() override;

    RecoveryStore &store() { return m_store; }
    bool isKeeping() const { return !m_store.sessionFolder().isEmpty(); }
    // The quiet time after a change, and the least time between two writes.
    void setDelays(int quietMs, int leastGapMs);
    // Writes the recovery now (to disk beside the window).
    void keepNow();
    // Waits for writes under way, then removes the session: the editor closes cleanly.
    void closedCleanly();
    // Waits for writes under way.
    void waitForWrites();
    // The open material has another name now (Save As).
    void documentRenamed() { writeOpenFiles(); }

signals:
    // A recovery write ended (tests wait for it).
    void kept(bool ok);

private:
    void follow(MaterialDocument *document);
    void changed();
    void writeOpenFiles();

    EditorContext &m_context;
    RecoveryStore m_store;
    QPointer<MaterialDocument> m_document;
    QList<QMetaObject::Connection> m_contextConnections;
    QList<QMetaObject::Connection> m_documentConnections;
    QTimer m_timer;
    QElapsedTimer m_sinceWrite;
    int m_quietMs = 3000;
    int m_leastGapMs = 30000;
    // One thread, so writes and removals land in the order they were asked for.
    QThreadPool m_disk;
};
