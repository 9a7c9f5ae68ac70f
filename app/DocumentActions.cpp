// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentActions.h"

#include "EditorContext.h"
#include "MaterialDocument.h"

#include <QAction>
#include <QUndoStack>

// The actions are children of this object. The closing update() disables them all until a document
// arrives, and it gives Undo and Redo their plain names.
DocumentActions::DocumentActions(QObject *parent)
    : QObject(parent), m_save(new QAction(this)), m_saveAs(new QAction(this)),
      m_exportJson(new QAction(this)), m_revert(new QAction(this)), m_undo(new QAction(this)),
      m_redo(new QAction(this))
{
    // Undo and Redo act on the stack of whichever document is current when triggered; with none
    // they do nothing.
    connect(m_undo, &QAction::triggered, this, [this] {
        if (m_document) {
            m_document->undoStack()->undo();
        }
    });
    connect(m_redo, &QAction::triggered, this, [this] {
        if (m_document) {
            m_document->undoStack()->redo();
        }
    });
    update();
}

DocumentActions::~DocumentActions() = default;

void DocumentActions::attach(EditorContext &context)
{
    // Detaching first drops any earlier context's connections, so a second attach does not leave
    // two contexts driving the actions.
    detach();
    m_context = &context;
    // One callback hands over null and the other the context's current document; the returned
    // connections are kept only so detach can cut them.
    m_contextConnections = context.followDocument(
        this, [this] { setDocument(nullptr); },
        [this] { setDocument(m_context->document()); });
}

void DocumentActions::detach()
{
    disconnectAll(m_contextConnections);
    // The document is cleared only when a context was attached; after a plain setDocument without
    // attach, detach leaves that document in place.
    if (m_context) {
        m_context = nullptr;
        setDocument(nullptr);
    }
}

QList<ToolAction> DocumentActions::toolActions() const
{
    // Undo and Redo get no menu text here because retranslate writes theirs from the undo stack.
    return {
        {m_save,
         MenuId::File,
         200,
         "actionSave",
         QT_TRANSLATE_NOOP("MainWindow", "Save"),
         {QKeySequence::Save, Qt::CTRL | Qt::Key_S}},
        {m_saveAs,
         MenuId::File,
         210,
         "actionSaveAs",
         QT_TRANSLATE_NOOP("MainWindow", "Save As..."),
         {QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S}},
        {m_exportJson, MenuId::File, 220, "actionExportJson",
         QT_TRANSLATE_NOOP("MainWindow", "Export as JSON...")},
        {m_revert, MenuId::File, 300, "actionRevert", QT_TRANSLATE_NOOP("MainWindow", "Revert")},
        {m_undo, MenuId::Edit, 100, "actionUndo", nullptr, {QKeySequence::Undo, Qt::CTRL | Qt::Key_Z}},
        {m_redo,
         MenuId::Edit,
         110,
         "actionRedo",
         nullptr,
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}},
    };
}

void DocumentActions::setDocument(MaterialDocument *document)
{
    // The previous document's signals must stop reaching update, or a document no longer shown
    // could still enable or rename the actions.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    m_document = document;
    if (document) {
        const QUndoStack *stack = document->undoStack();
        // Each connection is recorded so that the next setDocument can undo exactly these.
        const auto follow = [this](auto *sender, auto signal) {
            m_connections.append(connect(sender, signal, this, &DocumentActions::update));
        };
        follow(document, &MaterialDocument::modifiedChanged);
        follow(stack, &QUndoStack::canUndoChanged);
        follow(stack, &QUndoStack::canRedoChanged);
        follow(stack, &QUndoStack::undoTextChanged);
        follow(stack, &QUndoStack::redoTextChanged);
    }
    update();
}

void DocumentActions::retranslate()
{
    const QUndoStack *stack = m_document ? m_document->undoStack() : nullptr;
    const QString undoText = stack ? stack->undoText() : QString();
    const QString redoText = stack ? stack->redoText() : QString();
    // An undo text of "Change 'Description'" gives "Undo Change 'Description'"; an empty text or
    // no stack gives just "Undo".
    m_undo->setText(undoText.isEmpty() ? tr("Undo") : tr("Undo %1").arg(undoText));
    m_redo->setText(redoText.isEmpty() ? tr("Redo") : tr("Redo %1").arg(redoText));
}

void DocumentActions::update()
{
    // m_document is a QPointer, so a document already deleted reads as null here and every action
    // is disabled.
    const MaterialDocument *document = m_document;
    const QUndoStack *stack = document ? document->undoStack() : nullptr;
    m_save->setEnabled(document && document->isModified());
    m_saveAs->setEnabled(document != nullptr);
    m_exportJson->setEnabled(document != nullptr);
    m_revert->setEnabled(document != nullptr);
    m_undo->setEnabled(stack && stack->canUndo());
    m_redo->setEnabled(stack && stack->canRedo());
    retranslate();
}
