// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Inspector: a second view of the open material, shaped for everyday editing. With no
// element selected it lists the material's properties by name, then the shader's settings
// and inputs; with one element selected, that element's; with several, the settings they
// share (a value that differs shows as mixed, and an edit sets it on all of them at once).
// Bookkeeping rows are left out unless "Show all fields" is on. Every edit is one undo step
// through the document, named after the property.

#include "EditorTool.h"
#include "InspectorItems.h"

#include <QDockWidget>
#include <QPointer>

#include <memory>
#include <vector>

class EditorContext;
class MaterialDocument;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QFormLayout;

class InspectorDock : public QDockWidget, public EditorTool
{
    Q_OBJECT

public:
    explicit InspectorDock(QWidget *parent = nullptr);
    ~InspectorDock() override;

    void attach(EditorContext &context) override;
    void detach() override;
    QList<DockPlace> docks() const override;
    QList<ToolAction> toolActions() const override;
    void retranslate() override;

    QLineEdit *filterField() const { return m_filter; }
    QCheckBox *showAllBox() const { return m_showAll; }
    // The names of the rows shown now (after the filter), in their order.
    QStringList shownNames() const;
    // The editor of the row named `name`, or null.
    QWidget *editorOf(const QString &name) const;
    // The button that goes to what feeds input `name`, or null.
    QWidget *inputButton(const QString &name) const;

    // Shows the dock and puts the focus into the filter (Ctrl+I).
    void showAndFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Field;

    void showDocument(MaterialDocument *document);
    void clearContent();
    void scheduleRebuild();
    void rebuild();
    void addField(QFormLayout *form, std::vector<std::pair<const InspectorObject *,
                                                           const InspectorItem *>> targets);
    void addInputs(QFormLayout *form, int node);
    void applyFilter();
    void showValue(Field &field);
    void commit(Field &field, const QString &text);
    void followMember(const void *member);

    QPointer<EditorContext> m_context;
    QPointer<MaterialDocument> m_document;
    QList<QMetaObject::Connection> m_contextConnections;
    QList<QMetaObject::Connection> m_documentConnections;
    QAction *m_showAction;
    QLineEdit *m_filter;
    QCheckBox *m_showAll;
    QLabel *m_heading;
    QScrollArea *m_scroll;
    std::vector<std::unique_ptr<InspectorObject>> m_objects;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::pair<QString, QWidget *>> m_inputs;
    std::vector<QWidget *> m_sectionLabels;
    bool m_rebuildPending = false;
};
