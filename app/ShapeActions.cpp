// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShapeActions.h"

#include "EditorContext.h"

#include "DataFolders.h"
#include "ElementClassChooser.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "PropertyRowActions.h"
#include "PropertyTreeShapeSelection.h"
#include "ShapeSelection.h"
#include "TemplatesDialog.h"
#include "bCAccessorPropertyObject.h"
#include "vxPropertyLinker.h"
#include "xmatFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QWidget>

// Every action is a child of this object, and the object itself is a child of the window, so the
// window's lifetime bounds them all.
ShapeActions::ShapeActions(QWidget *window)
    : QObject(window), m_window(window), m_addElement(new QAction(this)),
      m_addProperty(new QAction(this)), m_addItem(new QAction(this)),
      m_duplicate(new QAction(this)),
      m_delete(new QAction(this)), m_copy(new QAction(this)), m_cut(new QAction(this)),
      m_paste(new QAction(this)), m_moveUp(new QAction(this)), m_moveDown(new QAction(this)),
      m_saveElementTemplate(new QAction(this)), m_saveMaterialTemplate(new QAction(this)),
      m_manageTemplates(new QAction(this))
{
    // The library is built first because the store is given the library's folder.
    m_templates = std::make_unique<TemplateLibrary>();
    m_store = std::make_unique<TemplateStore>(assets::DataFolders::defaultTemplateFolder(),
                                              m_templates->folder());
    m_saveElementTemplate->setObjectName(QStringLiteral("actionSaveElementTemplate"));
    connect(m_saveElementTemplate, &QAction::triggered, this, [this] { askAndSaveTemplate(true); });
    connect(m_saveMaterialTemplate, &QAction::triggered, this,
            [this] { askAndSaveTemplate(false); });
    connect(m_manageTemplates, &QAction::triggered, this, &ShapeActions::manageTemplates);
    m_addElement->setObjectName(QStringLiteral("actionAddElement"));
    m_addProperty->setObjectName(QStringLiteral("actionAddProperty"));
    m_addItem->setObjectName(QStringLiteral("actionAddItem"));
    m_duplicate->setObjectName(QStringLiteral("actionDuplicate"));
    m_delete->setObjectName(QStringLiteral("actionDelete"));
    m_copy->setObjectName(QStringLiteral("actionCopy"));
    m_cut->setObjectName(QStringLiteral("actionCut"));
    m_paste->setObjectName(QStringLiteral("actionPaste"));
    m_moveUp->setObjectName(QStringLiteral("actionMoveUp"));
    m_moveDown->setObjectName(QStringLiteral("actionMoveDown"));
    connect(m_addElement, &QAction::triggered, this, &ShapeActions::chooseAndAddElement);
    connect(m_addProperty, &QAction::triggered, this, &ShapeActions::addProperty);
    connect(m_addItem, &QAction::triggered, this, &ShapeActions::addItem);
    connect(m_duplicate, &QAction::triggered, this, &ShapeActions::duplicate);
    connect(m_delete, &QAction::triggered, this, &ShapeActions::remove);
    connect(m_copy, &QAction::triggered, this, &ShapeActions::copy);
    connect(m_cut, &QAction::triggered, this, &ShapeActions::cut);
    connect(m_paste, &QAction::triggered, this, &ShapeActions::paste);
    connect(m_moveUp, &QAction::triggered, this, [this] { move(-1); });
    connect(m_moveDown, &QAction::triggered, this, [this] { move(1); });
    // Every action starts disabled until a document arrives, and retranslate gives them their
    // texts.
    setDocument(nullptr);
    retranslate();
}

QList<ToolAction> ShapeActions::toolActions() const
{
    // Entries with a null action mark separators at 499 and 599 in the Edit menu.
    // m_saveElementTemplate is not listed here and reaches the row menus only through actions().
    return {
        {m_saveMaterialTemplate, MenuId::File, 230, "actionSaveTemplate"},
        {nullptr, MenuId::Edit, 499},
        {m_addElement, MenuId::Edit, 500, "actionAddElement"},
        {m_addProperty, MenuId::Edit, 501, "actionAddProperty"},
        {m_addItem, MenuId::Edit, 502, "actionAddItem"},
        {m_duplicate,
         MenuId::Edit,
         503,
         "actionDuplicate",
         nullptr,
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_D}},
        {m_delete,
         MenuId::Edit,
         504,
         "actionDelete",
         nullptr,
         {QKeySequence::UnknownKey, QKeyCombination(Qt::Key_Delete)}},
        {m_cut, MenuId::Edit, 505, "actionCut", nullptr, {QKeySequence::Cut, Qt::CTRL | Qt::Key_X}},
        {m_copy, MenuId::Edit, 506, "actionCopy", nullptr, {QKeySequence::Copy, Qt::CTRL | Qt::Key_C}},
        {m_paste,
         MenuId::Edit,
         507,
         "actionPaste",
         nullptr,
         {QKeySequence::Paste, Qt::CTRL | Qt::Key_V}},
        {m_moveUp,
         MenuId::Edit,
         508,
         "actionMoveUp",
         nullptr,
         {QKeySequence::UnknownKey, Qt::ALT | Qt::Key_Up}},
        {m_moveDown,
         MenuId::Edit,
         509,
         "actionMoveDown",
         nullptr,
         {QKeySequence::UnknownKey, Qt::ALT | Qt::Key_Down}},
        {nullptr, MenuId::Edit, 599},
        {m_manageTemplates, MenuId::Edit, 610, "actionTemplates"},
    };
}

void ShapeActions::attach(EditorContext &context)
{
    // A previous context is let go first, so attaching twice never leaves two sets of connections.
    detach();
    m_context = &context;
    m_contextConnections = {
        connect(&context, &EditorContext::documentAboutToChange, this,
                [this] {
                    // Runs before the old document goes away, so neither the actions nor the tree
                    // selection keep pointing at it.
                    setDocument(nullptr);
                    dropTree();
                }),
        connect(&context, &EditorContext::documentChanged, this,
                [this] {
                    setDocument(m_context->document());
                    followTree();
                }),
    };
}

void ShapeActions::detach()
{
    // Connections are dropped even without a context; the reset runs only when one was attached.
    disconnectAll(m_contextConnections);
    if (m_context) {
        m_context = nullptr;
        setDocument(nullptr);
        dropTree();
    }
}

void ShapeActions::followTree()
{
    // Any earlier tree selection is dropped first, so repeated calls leave one tree view at most.
    dropTree();
    vxPropertyLinker *linker = m_context->linker();
    // Without a tree, a linker or row actions, no tree selection is made and the tree takes no
    // part in activeView.
    if (!m_context->tree() || !linker || !m_rowActions) {
        return;
    }
    m_treeSelection =
        std::make_unique<PropertyTreeShapeSelection>(m_context->tree(), linker, m_rowActions);
    // The tree stays the view asked when none has the focus.
    m_views.prepend(m_treeSelection.get());
    // The row menus get the same list as the window, shown only on rows the linker maps to an
    // entry.
    m_rowActions->setEntryActions(actions(), [linker](QtProperty *row) {
        return linker->entryOfRow(row).has_value();
    });
}

void ShapeActions::dropTree()
{
    // The predicate holds the linker, so it is cleared together with the tree selection.
    if (m_rowActions) {
        // The linker the test asks goes with the tree.
        m_rowActions->setEntryActions({}, nullptr);
    }
    if (m_treeSelection) {
        // removeView also clears m_menuView when it points at the tree selection.
        removeView(m_treeSelection.get());
        m_treeSelection.reset();
    }
}

ShapeActions::~ShapeActions() = default;

void ShapeActions::setDocument(MaterialDocument *document)
{
    m_document = document;
    // The null entries in actions() are separators and are skipped. m_saveMaterialTemplate is not
    // in that list and is set below, while m_manageTemplates is never disabled here.
    for (QAction *action : actions()) {
        if (action != nullptr) {
            action->setEnabled(document != nullptr);
        }
    }
    m_saveMaterialTemplate->setEnabled(document != nullptr);
}

void ShapeActions::addView(ShapeSelection *view)
{
    // Null views and views already registered are ignored, so each view appears once in m_views.
    if (view != nullptr && !m_views.contains(view)) {
        m_views.append(view);
    }
}

void ShapeActions::removeView(ShapeSelection *view)
{
    m_views.removeAll(view);
    if (m_menuView == view) {
        m_menuView = nullptr;
    }
}

void ShapeActions::setUserTemplateFolder(const QString &folder)
{
    // Only the user folder changes; the store is rebuilt with the same library folder.
    m_store = std::make_unique<TemplateStore>(folder, m_templates->folder());
}

void ShapeActions::setDataFolders(const QStringList &folders)
{
    m_scan.setFolders(folders);
}

void ShapeActions::retranslate()
{
    m_addElement->setText(tr("Add element..."));
    m_addProperty->setText(tr("Add property..."));
    m_addItem->setText(tr("Add item"));
    m_duplicate->setText(tr("Duplicate"));
    m_delete->setText(tr("Delete"));
    m_copy->setText(tr("Copy"));
    m_cut->setText(tr("Cut"));
    m_paste->setText(tr("Paste"));
    m_moveUp->setText(tr("Move up"));
    m_moveDown->setText(tr("Move down"));
    m_saveElementTemplate->setText(tr("Save as Template..."));
    m_saveMaterialTemplate->setText(tr("Save as Template..."));
    m_manageTemplates->setText(tr("Templates..."));
}

QList<QAction *> ShapeActions::actions() const
{
    // The null entries mark separators, in the order the row menus show them.
    return {m_addElement, m_addProperty, m_addItem, m_saveElementTemplate, nullptr,
            m_duplicate,  m_delete,      nullptr,   m_cut,                 m_copy,
            m_paste,      nullptr,       m_moveUp,  m_moveDown};
}

ShapeSelection *ShapeActions::activeView() const
{
    // The view that opened a menu wins, but only while it is still registered.
    if (m_menuView != nullptr && m_views.contains(m_menuView)) {
        return m_menuView;
    }
    // Otherwise the first view whose widget is the focus widget or contains it is asked, in
    // m_views order.
    const QWidget *focus = QApplication::focusWidget();
    for (ShapeSelection *view : m_views) {
        const QWidget *widget = view->shapeWidget();
        if (widget != nullptr && focus != nullptr &&
            (focus == widget || widget->isAncestorOf(focus))) {
            return view;
        }
    }
    // With no match the first view is asked, which is the tree when followTree prepended it, or
    // null when no view exists.
    return m_views.isEmpty() ? nullptr : m_views.first();
}

std::optional<ShapeTarget> ShapeActions::chosen() const
{
    ShapeSelection *view = activeView();
    return view != nullptr ? view->shapeTarget() : std::nullopt;
}

void ShapeActions::report(bool done, const QString &error)
{
    // Success, or a failure with an empty error, shows nothing.
    if (!done && !error.isEmpty()) {
        emit message(error);
    }
}

bool ShapeActions::addElement(const QString &className)
{
    QString error;
    // On failure the element is null and error says why; addElementFrom reports it.
    auto element = m_templates->element(className, &error);
    return addElementFrom(std::move(element), error);
}

bool ShapeActions::addTemplateElement(const QString &name)
{
    const std::optional<TemplateStore::Entry> entry = m_store->userEntry(name);
    // An unknown name and a template of another kind are refused alike.
    if (!entry || entry->kind != TemplateStore::Kind::Element) {
        report(false, tr("There is no element template named '%1'.").arg(name));
        return false;
    }
    QString error;
    auto element = m_store->element(*entry, &error);
    return addElementFrom(std::move(element), error);
}

bool ShapeActions::addElementFrom(std::unique_ptr<vxDummyClass::bCAccessorPropertyObject> element,
                                  const QString &templateError)
{
    if (!m_document) {
        return false;
    }
    // The element list is checked before the element, so a material without a list reports that
    // even when the template also failed.
    const std::optional<ModelList> list = ModelList::shaderElements(m_document->file());
    if (!list) {
        report(false, tr("This material has no element list."));
        return false;
    }
    if (!element) {
        report(false, templateError);
        return false;
    }
    // A view with a link waiting for the new element is asked, whatever has the focus.
    ShapeSelection *view = activeView();
    // The last registered view that waits to link or place a new element overrides the focused
    // one.
    for (ShapeSelection *each : m_views) {
        if (each->linksNewElement() || each->placesNewElement()) {
            view = each;
        }
    }
    // Without a view the element goes to QPoint(), that is (0, 0).
    const QPoint place = view != nullptr ? view->newElementPlace() : QPoint();
    QString error;
    // Without a pending link, shape::addElement alone makes the change.
    if (view == nullptr || !view->linksNewElement()) {
        const bool done = shape::addElement(*m_document, *list, std::move(element), place.x(),
                                            place.y(), &error);
        report(done, error);
        return done;
    }
    // The class name is read here, while element still holds the object, because it is moved
    // below.
    const QString className = QString::fromStdString(element->ClassName.Value.str());
    // The element and its link are one step, named for the element.
    if (shape::shaderElementBase(*element) == nullptr) {
        report(false, QCoreApplication::translate("MaterialShape", "'%1' is no shader element.")
                          .arg(className));
        return false;
    }
    // The macro joins the add and the link into one undo step. endMacro runs even when the add
    // fails, so the macro is always closed.
    m_document->beginMacro(QCoreApplication::translate("MaterialShape", "Add '%1'").arg(className));
    const bool done =
        shape::addElement(*m_document, *list, std::move(element), place.x(), place.y(), &error);
    if (done) {
        view->linkNewElement();
    }
    m_document->endMacro();
    report(done, error);
    return done;
}

void ShapeActions::chooseAndAddElement()
{
    ElementClassChooser::UserTemplates offered;
    // Only user templates of kind Element that are usable are offered beside the classes.
    for (const TemplateStore::Entry &entry : m_store->userEntries()) {
        if (entry.kind == TemplateStore::Kind::Element && entry.usable()) {
            offered.append({entry.name, entry.className});
        }
    }
    const ElementClassChooser::Choice choice =
        ElementClassChooser::chooseTemplate(m_window, QCursor::pos(), offered);
    // A chosen template wins over a class name; an empty choice, such as a cancel, adds nothing.
    if (!choice.templateName.isEmpty()) {
        addTemplateElement(choice.templateName);
    } else if (!choice.isEmpty()) {
        addElement(choice.className);
    }
}

void ShapeActions::addItem()
{
    // A colour-scale item chosen: the new one goes after it.
    const std::optional<ShapeTarget> target = chosen();
    // The new item goes after the first chosen index, and only in a colour-scale item list.
    if (!m_document || !target || target->indices.empty() ||
        target->list.kind != ModelList::Kind::ColorScaleItems) {
        report(false, tr("Choose a colour-scale item first."));
        return;
    }
    QString error;
    report(shape::addItem(*m_document, target->list, target->indices.front(), &error), error);
}

std::optional<ModelList> ShapeActions::chosenPropertyList(QString *error) const
{
    const std::optional<ShapeTarget> target = chosen();
    // error is written without a null check, so callers must pass a real QString.
    if (!m_document || !target || target->indices.empty()) {
        *error = tr("Choose an element or a property first.");
        return std::nullopt;
    }
    // A property entry adds beside itself; an element adds to its own properties.
    std::optional<ModelList> list;
    // A chosen property entry uses its own list. Otherwise the object of the first chosen entry is
    // asked for its list.
    if (target->list.kind == ModelList::Kind::Properties) {
        list = target->list;
    } else if (vxDummyClass::WrittenClassBase *object =
                   target->list.entryObject(std::size_t(target->indices.front()))) {
        list = ModelList::of(*object);
    }
    // A list that is not of kind Properties is refused, as is an entry without an object.
    if (!list || list->kind != ModelList::Kind::Properties) {
        *error = tr("Only an element or a property object takes properties.");
        return std::nullopt;
    }
    return list;
}

namespace {

// The offers of Add property: from the template, or seen in the data folders' materials.
struct PropertyOffer
{
    QString text;
    std::unique_ptr<vxDummyClass::bCAccessorProperty> property;
};

bool holds(const vxDummyClass::bCAccessorPropertyObject &object, const std::string &name)
{
    // Properties are matched by their name strings alone.
    return std::any_of(object.Properties.begin(), object.Properties.end(),
                       [&name](const auto &held) { return held->Name.Value.str() == name; });
}

std::vector<PropertyOffer> offersFor(const vxDummyClass::bCAccessorPropertyObject &object,
                                     TemplateLibrary &templates, workspace::PropertyScan &scan,
                                     QString *error)
{
    std::vector<PropertyOffer> offers;
    QStringList names;
    // The template's missing properties come first and are offered by their bare names.
    for (auto &property : templates.missingProperties(object, error)) {
        const QString name = QString::fromStdString(property->Name.Value.str());
        names.append(name);
        offers.push_back({name, std::move(property)});
    }
    // With no data folders, only the template's offers are made.
    if (scan.folders().isEmpty()) {
        return offers;
    }
    // refresh is called on every request, and offeredProperties and addOfferedProperty each make
    // one.
    scan.refresh();
    for (const workspace::ScannedProperty &seen : scan.propertiesOf(object.ClassName.Value.str())) {
        const QString name = QString::fromStdString(seen.name);
        // A name already offered or already held by the object is skipped, so each name is offered
        // once. A scanned property that cannot be made is skipped too.
        if (names.contains(name) || holds(object, seen.name)) {
            continue;
        }
        auto property = workspace::PropertyScan::make(seen);
        if (!property) {
            continue;
        }
        // The text reads, for example, "gloss (float) = 0.5, in 12 of 20 objects": the name, its
        // type, its common value, how many carry that value and how many carry the property.
        const QString text =
            QCoreApplication::translate("ShapeActions", "%1 (%2) = %3, in %4 of %5 objects")
                .arg(name, QString::fromStdString(seen.type),
                     QString::fromStdString(seen.commonValue))
                .arg(seen.commonCount)
                .arg(seen.carriers);
        names.append(name);
        offers.push_back({text, std::move(property)});
    }
    return offers;
}

} // namespace

QStringList ShapeActions::offeredProperties()
{
    // The error is dropped here; an empty result is all the caller sees.
    QString error;
    const std::optional<ModelList> list = chosenPropertyList(&error);
    QStringList texts;
    if (!list) {
        return texts;
    }
    for (const PropertyOffer &offer :
         offersFor(*list->propertyObject(), *m_templates, m_scan, &error)) {
        texts.append(offer.text);
    }
    return texts;
}

bool ShapeActions::addOfferedProperty(const QString &text)
{
    QString error;
    const std::optional<ModelList> list = chosenPropertyList(&error);
    if (!list) {
        report(false, error);
        return false;
    }
    // The offers are built again, and the match is by exact text, so the text must be one that
    // offeredProperties returned for the same choice. The property is moved out of the matching
    // offer.
    for (PropertyOffer &offer : offersFor(*list->propertyObject(), *m_templates, m_scan, &error)) {
        if (offer.text == text) {
            const bool done =
                shape::addProperty(*m_document, *list, std::move(offer.property), &error);
            report(done, error);
            return done;
        }
    }
    report(false, tr("'%1' is not offered here.").arg(text));
    return false;
}

void ShapeActions::addProperty()
{
    QString error;
    const std::optional<ModelList> list = chosenPropertyList(&error);
    if (!list) {
        report(false, error);
        return;
    }
    // Cleared so that only the missingProperties call below decides which message is shown.
    error.clear();
    // The first look at the data folders reads every material in them.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList names = offeredProperties();
    QGuiApplication::restoreOverrideCursor();
    if (names.isEmpty()) {
        // Called again only to learn whether the template lookup failed; the properties it returns
        // are discarded.
        m_templates->missingProperties(*list->propertyObject(), &error);
        report(false, error.isEmpty() ? tr("The object has every property its template offers.")
                                      : error);
        return;
    }
    bool ok = false;
    // A fixed list with the first offer preselected; the user cannot type a name.
    const QString name = QInputDialog::getItem(m_window, tr("Add property"), tr("Property:"),
                                               names, 0, false, &ok);
    if (ok) {
        addOfferedProperty(name);
    }
}

bool ShapeActions::saveElementTemplate(const QString &name, bool replace)
{
    return saveTemplate(true, name, replace);
}

bool ShapeActions::saveMaterialTemplate(const QString &name, bool replace)
{
    return saveTemplate(false, name, replace);
}

bool ShapeActions::saveTemplate(bool element, const QString &name, bool replace)
{
    if (!m_document) {
        return false;
    }
    QString error;
    bool done = false;
    if (element) {
        const std::optional<ShapeTarget> target = chosen();
        // Exactly one entry of a shader-element list must be chosen.
        if (!target || target->list.kind != ModelList::Kind::ShaderElements ||
            target->indices.size() != 1) {
            report(false, tr("Choose one shader element first."));
            return false;
        }
        const std::optional<ModelList> fileList = ModelList::shaderElements(m_document->file());
        // The chosen list must equal the material's own element list, not some other list of the
        // same kind.
        if (!fileList || !(*fileList == target->list)) {
            report(false, tr("Only an element of the material's own list is kept as a template."));
            return false;
        }
        done = m_store->saveElement(m_document->file(), target->indices.front(), name, replace,
                                    &error);
    } else {
        done = m_store->saveMaterial(m_document->file(), name, replace, &error);
    }
    report(done, error);
    if (done) {
        // Success gets its own message, because report shows nothing when done is true.
        emit message(tr("Saved the template '%1'.").arg(name));
    }
    return done;
}

void ShapeActions::askAndSaveTemplate(bool element)
{
    if (!m_document) {
        return;
    }
    bool ok = false;
    const QString name =
        QInputDialog::getText(m_window, tr("Save as Template"), tr("Name of the template:"),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok) {
        return;
    }
    // The name's form is checked before the store is asked whether it exists.
    const QString problem = TemplateStore::nameProblem(name);
    if (!problem.isEmpty()) {
        QMessageBox::warning(m_window, tr("Save as Template"), problem);
        return;
    }
    bool replace = false;
    // Replacing is asked only when a user template of that name exists; anything but Yes cancels
    // the save.
    if (const auto existing = m_store->userEntry(name)) {
        if (QMessageBox::question(m_window, tr("Save as Template"),
                                  tr("There is a template named '%1' already.\nDo you want to "
                                     "replace it?")
                                      .arg(existing->name)) != QMessageBox::Yes) {
            return;
        }
        replace = true;
    }
    // saveTemplate reports any failure itself.
    saveTemplate(element, name, replace);
}

void ShapeActions::manageTemplates()
{
    // A modal dialog over the current store; it returns when the dialog is closed.
    TemplatesDialog dialog(*m_store, m_window);
    dialog.exec();
}

void ShapeActions::duplicate()
{
    const std::optional<ShapeTarget> target = chosen();
    if (!m_document || !target || target->indices.empty()) {
        report(false, tr("Choose what to duplicate first."));
        return;
    }
    QString error;
    // For shader elements every chosen index is used; for any other list only the first one.
    const bool done = target->list.kind == ModelList::Kind::ShaderElements
                          ? shape::duplicateElements(*m_document, target->list, target->indices,
                                                     &error)
                          : shape::duplicateEntry(*m_document, target->list,
                                                  target->indices.front(), &error);
    report(done, error);
}

void ShapeActions::remove()
{
    const std::optional<ShapeTarget> target = chosen();
    if (!m_document || !target || target->indices.empty()) {
        report(false, tr("Choose what to delete first."));
        return;
    }
    QString error;
    const bool done =
        target->list.kind == ModelList::Kind::ShaderElements
            ? shape::deleteElements(*m_document, target->list, target->indices, &error)
            : shape::deleteEntry(*m_document, target->list, target->indices.front(), &error);
    report(done, error);
}

bool ShapeActions::copy()
{
    ShapeSelection *view = activeView();
    // A view that copies its own text, such as a focused text field, takes the copy. The false
    // result keeps cut from deleting anything.
    if (view != nullptr && view->copyOwnText()) {
        return false;
    }
    const std::optional<ShapeTarget> target = chosen();
    if (!m_document || !target || target->list.kind != ModelList::Kind::ShaderElements ||
        target->indices.empty()) {
        report(false, tr("Only shader elements are copied as elements."));
        return false;
    }
    // The elements go on the clipboard twice, as plain text and under ElementsMimeType, from the
    // same bytes.
    const std::string text = shape::copyElements(target->list, target->indices);
    auto *data = new QMimeData;
    const QByteArray bytes = QByteArray::fromStdString(text);
    data->setText(QString::fromUtf8(bytes));
    data->setData(QLatin1String(ElementsMimeType), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
    emit message(target->indices.size() == 1
                     ? tr("Copied '%1'.").arg(shape::entryName(target->list,
                                                               target->indices.front()))
                     : tr("Copied %1 elements.").arg(target->indices.size()));
    return true;
}

void ShapeActions::cut()
{
    const std::optional<ShapeTarget> target = chosen();
    // The kind is checked here, and copy checks the document and the indices. The elements are
    // deleted only when copy put them on the clipboard.
    if (!target || target->list.kind != ModelList::Kind::ShaderElements) {
        report(false, tr("Only shader elements can be cut."));
        return;
    }
    if (copy()) {
        QString error;
        report(shape::deleteElements(*m_document, target->list, target->indices, &error), error);
    }
}

void ShapeActions::paste()
{
    if (!m_document) {
        return;
    }
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QByteArray bytes;
    // The editor's own format wins over plain text. With neither, empty bytes reach pasteElements,
    // which gives the error.
    if (data != nullptr && data->hasFormat(QLatin1String(ElementsMimeType))) {
        bytes = data->data(QLatin1String(ElementsMimeType));
    } else if (data != nullptr && data->hasText()) {
        bytes = data->text().toUtf8();
    }
    // A paste always goes into the material's element list, whatever is chosen.
    const std::optional<ModelList> list = ModelList::shaderElements(m_document->file());
    if (!list) {
        report(false, tr("This material has no element list."));
        return;
    }
    QString error;
    report(shape::pasteElements(*m_document, *list, bytes.toStdString(), &error), error);
}

void ShapeActions::move(int step)
{
    const std::optional<ShapeTarget> target = chosen();
    if (!m_document || !target || target->indices.empty()) {
        report(false, tr("Choose what to move first."));
        return;
    }
    QString error;
    // The step is -1 for Move up and 1 for Move down, and it moves only the first chosen entry.
    report(shape::moveEntry(*m_document, target->list, target->indices.front(), step, &error),
           error);
}
