// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecoveryKeeper.h"

#include "EditorContext.h"
#include "MaterialDocument.h"

#include <QUndoStack>

#include <algorithm>

RecoveryKeeper::RecoveryKeeper(EditorContext &context, const QString &folder, QObject *parent)
    : QObject(parent), m_context(context), m_store(folder)
{
    // With a single worker thread, a removal queued after a write cannot run before it.
    m_disk.setMaxThreadCount(1);
    // Single shot, and restarted by each change, so a burst of edits leads to one write after the
    // wait.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::keepNow);
    QString error;
    // Without a place to keep it, the editor works as before, only unprotected.
    if (!m_store.start(&error)) {
        qWarning("No recovery files: %s", qPrintable(error));
        return;
    }
    // The keeper follows the context only when the store started. The first callback drops the
    // current document, and the second follows the context's new document.
    m_contextConnections = context.followDocument(
        this, [this] { follow(nullptr); }, [this] { follow(m_context.document()); });
}

RecoveryKeeper::~RecoveryKeeper()
{
    disconnectAll(m_contextConnections);
    disconnectAll(m_documentConnections);
    // Every queued disk task has run before the session may be finished below.
    m_disk.waitForDone();
    // Unsaved changes not settled by a close stay for the next start; otherwise there is
    // nothing to keep.
    if (!m_document || !m_document->isModified()) {
        m_store.finish();
    }
}

void RecoveryKeeper::setDelays(int quietMs, int leastGapMs)
{
    m_quietMs = quietMs;
    m_leastGapMs = leastGapMs;
}

void RecoveryKeeper::follow(MaterialDocument *document)
{
    // Signals of the previous document are dropped and its pending write is cancelled before
    // switching.
    disconnectAll(m_documentConnections);
    m_timer.stop();
    m_document = document;
    if (!isKeeping()) {
        return;
    }
    // The open-files list is rewritten on each switch: the new path, or an empty list with no
    // document or an unnamed one.
    writeOpenFiles();
    if (document == nullptr) {
        const QString session = m_store.sessionFolder();
        // Only the folder path is captured, so the task does not touch the keeper.
        m_disk.start([session] { RecoveryStore::removeMaterial(session); });
        return;
    }
    m_documentConnections.append(
        connect(document->undoStack(), &QUndoStack::indexChanged, this, &RecoveryKeeper::changed));
    m_documentConnections.append(
        connect(document->undoStack(), &QUndoStack::cleanChanged, this, &RecoveryKeeper::changed));
    // Called once at once, so an already modified document gets a write scheduled and an
    // unmodified one has any old material removed.
    changed();
}

void RecoveryKeeper::changed()
{
    if (!isKeeping() || !m_document) {
        return;
    }
    // Back at the saved state, the pending write is dropped and the stored material removed.
    if (!m_document->isModified()) {
        m_timer.stop();
        const QString session = m_store.sessionFolder();
        m_disk.start([session] { RecoveryStore::removeMaterial(session); });
        return;
    }
    // With 3000 and 30000 ms and a write queued 10000 ms ago, the wait is max(3000, 20000) =
    // 20000. Forty seconds after a write it is max(3000, -10000) = 3000.
    int wait = m_quietMs;
    if (m_sinceWrite.isValid()) {
        wait = std::max<qint64>(wait, m_leastGapMs - m_sinceWrite.elapsed());
    }
    m_timer.start(wait);
}

void RecoveryKeeper::keepNow()
{
    if (!isKeeping() || !m_document || !m_document->isModified()) {
        return;
    }
    RecoveryStore::Material material;
    QString error;
    // In memory here, where nothing changes the document meanwhile; to disk beside.
    if (!m_document->writeToMemory(material.bytes, &error)) {
        emit kept(false);
        return;
    }
    material.originalPath = m_document->path();
    material.written = QDateTime::currentDateTimeUtc();
    const QUndoStack *stack = m_document->undoStack();
    const int clean = stack->cleanIndex();
    // Change texts run from the clean index up to the current one. With clean 2 and index 5 these
    // are steps 2, 3 and 4. A clean index of -1, or one above the current index, starts the list
    // at 0.
    const int from = clean >= 0 && clean <= stack->index() ? clean : 0;
    for (int i = from; i < stack->index(); ++i) {
        material.changes.append(stack->text(i));
    }
    // The gap is measured from when the write is queued, not from when the disk finishes it.
    m_sinceWrite.start();
    const QString session = m_store.sessionFolder();
    // The material is moved into the task. The task uses this only as the receiver of the posted
    // call.
    m_disk.start([this, session, material = std::move(material)] {
        QString reason;
        const bool ok = RecoveryStore::writeMaterial(session, material, &reason);
        if (!ok) {
            qWarning("Recovery file not written: %s", qPrintable(reason));
        }
        // Posted: dropped if the keeper is gone by then.
        QMetaObject::invokeMethod(this, [this, ok] { emit kept(ok); }, Qt::QueuedConnection);
    });
}

void RecoveryKeeper::writeOpenFiles()
{
    const QString path = m_document ? m_document->path() : QString();
    const QStringList files = path.isEmpty() ? QStringList() : QStringList{path};
    const QString session = m_store.sessionFolder();
    m_disk.start([session, files] {
        QString reason;
        RecoveryStore::writeOpenFiles(session, files, &reason);
    });
}

void RecoveryKeeper::waitForWrites()
{
    m_disk.waitForDone();
}

void RecoveryKeeper::closedCleanly()
{
    disconnectAll(m_documentConnections);
    m_timer.stop();
    // The queued writes finish before the session is finished, as in the destructor.
    m_disk.waitForDone();
    m_store.finish();
}
