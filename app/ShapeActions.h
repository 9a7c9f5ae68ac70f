// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorTool.h"
#include "ModelList.h"
#include "PropertyScan.h"
#include "TemplateLibrary.h"
#include "TemplateStore.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class EditorContext;
class PropertyRowActions;
class PropertyTreeShapeSelection;
class MaterialDocument;
class QAction;
class QMenu;
class QWidget;
class ShapeSelection;
struct ShapeTarget;

// One action per shape command, shared by every view that implements ShapeSelection: Add
// element..., Add property..., Duplicate, Delete, Copy, Cut, Paste, Move up and Move down.
// The view with the focus says what is chosen (else the first view); each trigger is one
// undo step on the document, or a message saying why nothing changed.
class ShapeActions : public QObject, public EditorTool
{
    Q_OBJECT

public:
    // The clipboard's own type for elements; its text carries the same JSON.
    static constexpr const char *ElementsMimeType = "application/x-glazewright-elements";

    explicit ShapeActions(QWidget *window);
    ~ShapeActions() override;

    void attach(EditorContext &context) override;
    void detach() override;
    QList<ToolAction> toolActions() const override;

    void setDocument(MaterialDocument *document);
    // The tree of each shown document is the first view asked; its rows' context menu
    // (kept by `rowActions`) offers the actions on a list entry's rows.
    void setRowActions(PropertyRowActions *rowActions) { m_rowActions = rowActions; }
    // The views asked for what is chosen; a view goes away by removeView before it is deleted.
    void addView(ShapeSelection *view);
    void removeView(ShapeSelection *view);
    // While a view's own context menu is open, the actions act on that view whatever has the
    // focus; null afterwards.
    void setMenuView(ShapeSelection *view) { m_menuView = view; }
    // The user's own templates, and the folders whose materials Add property learns from.
    void setUserTemplateFolder(const QString &folder);
    void setDataFolders(const QStringList &folders);
    const TemplateStore &templateStore() const { return *m_store; }
    workspace::PropertyScan &propertyScan() { return m_scan; }

    void retranslate() override;
    // Every action, in menu order (null for a separator).
    QList<QAction *> actions() const;

    QAction *addElementAction() const { return m_addElement; }
    QAction *addPropertyAction() const { return m_addProperty; }
    QAction *addItemAction() const { return m_addItem; }
    QAction *duplicateAction() const { return m_duplicate; }
    QAction *deleteAction() const { return m_delete; }
    QAction *copyAction() const { return m_copy; }
    QAction *cutAction() const { return m_cut; }
    QAction *pasteAction() const { return m_paste; }
    QAction *moveUpAction() const { return m_moveUp; }
    QAction *moveDownAction() const { return m_moveDown; }
    QAction *saveElementTemplateAction() const { return m_saveElementTemplate; }
    QAction *saveMaterialTemplateAction() const { return m_saveMaterialTemplate; }
    QAction *manageTemplatesAction() const { return m_manageTemplates; }

    // Add element... without asking: what the chooser would return.
    bool addElement(const QString &className);
    // Add element... with the user's element template `name` chosen.
    bool addTemplateElement(const QString &name);
    // Save as Template... without asking: the chosen element, or the whole material.
    bool saveElementTemplate(const QString &name, bool replace);
    bool saveMaterialTemplate(const QString &name, bool replace);
    // What Add property... offers the chosen object: the template's properties it lacks,
    // then those objects of its class carry in the data folders' materials ("Name (type) =
    // value").
    QStringList offeredProperties();
    bool addOfferedProperty(const QString &offer);

signals:
    // Why a command changed nothing, or what it did (for the status bar).
    void message(const QString &text);

private:
    ShapeSelection *activeView() const;
    std::optional<ShapeTarget> chosen() const;
    void report(bool done, const QString &error);
    void chooseAndAddElement();
    void addProperty();
    void addItem();
    bool addElementFrom(std::unique_ptr<vxDummyClass::bCAccessorPropertyObject> element,
                        const QString &error);
    std::optional<ModelList> chosenPropertyList(QString *error) const;
    void askAndSaveTemplate(bool element);
    bool saveTemplate(bool element, const QString &name, bool replace);
    void manageTemplates();
    void duplicate();
    void remove();
    bool copy();
    void cut();
    void paste();
    void move(int step);

    QWidget *m_window;
    QPointer<MaterialDocument> m_document;
    void followTree();
    void dropTree();

    EditorContext *m_context = nullptr;
    PropertyRowActions *m_rowActions = nullptr;
    std::unique_ptr<PropertyTreeShapeSelection> m_treeSelection;
    QList<QMetaObject::Connection> m_contextConnections;
    QList<ShapeSelection *> m_views;
    ShapeSelection *m_menuView = nullptr;
    std::unique_ptr<TemplateLibrary> m_templates;
    std::unique_ptr<TemplateStore> m_store;
    workspace::PropertyScan m_scan;
    QAction *m_addElement;
    QAction *m_addProperty;
    QAction *m_addItem;
    QAction *m_duplicate;
    QAction *m_delete;
    QAction *m_copy;
    QAction *m_cut;
    QAction *m_paste;
    QAction *m_moveUp;
    QAction *m_moveDown;
    QAction *m_saveElementTemplate;
    QAction *m_saveMaterialTemplate;
    QAction *m_manageTemplates;
};
