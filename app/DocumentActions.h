// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorTool.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class EditorContext;
class MaterialDocument;
class QAction;

// The actions that act on the open document (Save, Save As, Export as JSON, Revert, Undo and
// Redo). Given the current document, or none, they follow it: enabled while there is one,
// Save while it has unsaved changes, Undo and Redo with the names of the steps they would
// take. What a trigger does is up to whoever connects to it.
class DocumentActions : public QObject, public EditorTool
{
    Q_OBJECT

public:
    explicit DocumentActions(QObject *parent = nullptr);
    ~DocumentActions() override;

    void attach(EditorContext &context) override;
    void detach() override;
    QList<ToolAction> toolActions() const override;

    // The actions follow `document` until the next call; it is handed over as null before
    // it goes (its undo stack still signals while it is being deleted).
    void setDocument(MaterialDocument *document);
    MaterialDocument *document() const { return m_document; }

    // Undo and Redo name the step they would take ("Undo Change 'Description'"); the
    // other texts are set by whoever places the actions.
    void retranslate() override;

    QAction *saveAction() const { return m_save; }
    QAction *saveAsAction() const { return m_saveAs; }
    QAction *exportJsonAction() const { return m_exportJson; }
    QAction *revertAction() const { return m_revert; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }

private:
    void update();

    QPointer<MaterialDocument> m_document;
    EditorContext *m_context = nullptr;
    QList<QMetaObject::Connection> m_contextConnections;
    QList<QMetaObject::Connection> m_connections;
    QAction *m_save;
    QAction *m_saveAs;
    QAction *m_exportJson;
    QAction *m_revert;
    QAction *m_undo;
    QAction *m_redo;
};
