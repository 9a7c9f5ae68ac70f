// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShapeActions.h"

#include "ElementClassChooser.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "ShapeSelection.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QInputDialog>
#include <QMimeData>
#include <QWidget>

ShapeActions::ShapeActions(QWidget *window)
    : QObject(window), m_window(window), m_addElement(new QAction(this)),
      m_addProperty(new QAction(this)), m_addItem(new QAction(this)),
      m_duplicate(new QAction(this)),
      m_delete(new QAction(this)), m_copy(new QAction(this)), m_cut(new QAction(this)),
      m_paste(new QAction(this)), m_moveUp(new QAction(this)), m_moveDown(new QAction(this))
{
    m_templates = std::make_unique<TemplateLibrary>();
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
    setDocument(nullptr);
    retranslate();
}

ShapeActions::~ShapeActions() = default;

void ShapeActions::setDocument(MaterialDocument *document)
{
    m_document = document;
    for (QAction *action : actions()) {
        if (action != nullptr) {
            action->setEnabled(document != nullptr);
        }
    }
}

void ShapeActions::addView(ShapeSelection *view)
{
    if (view != nullptr && !m_views.contains(view)) {
        m_views.append(view);
    }
}

void ShapeActions::removeView(ShapeSelection *view)
{
    m_views.removeAll(view);
}

void ShapeActions::setTemplateFolder(const QString &folder)
{
    m_templates = std::make_unique<TemplateLibrary>(folder);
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
}

QList<QAction *> ShapeActions::actions() const
{
    return {m_addElement, m_addProperty, m_addItem, nullptr, m_duplicate, m_delete, nullptr,
            m_cut,        m_copy,        m_paste,   nullptr, m_moveUp,    m_moveDown};
}

ShapeSelection *ShapeActions::activeView() const
{
    const QWidget *focus = QApplication::focusWidget();
    for (ShapeSelection *view : m_views) {
        const QWidget *widget = view->shapeWidget();
        if (widget != nullptr && focus != nullptr &&
            (focus == widget || widget->isAncestorOf(focus))) {
            return view;
        }
    }
    return m_views.isEmpty() ? nullptr : m_views.first();
}

std::optional<ShapeTarget> ShapeActions::chosen() const
{
    ShapeSelection *view = activeView();
    return view != nullptr ? view->shapeTarget() : std::nullopt;
}

void ShapeActions::report(bool done, const QString &error)
{
    if (!done && !error.isEmpty()) {
        emit message(error);
    }
}

bool ShapeActions::addElement(const QString &className)
{
    if (!m_document) {
        return false;
    }
    const std::optional<ModelList> list = ModelList::shaderElements(m_document->file());
    QString error;
    if (!list) {
        report(false, tr("This material has no element list."));
        return false;
    }
    // A view with a link waiting for the new element is asked, whatever has the focus.
    ShapeSelection *view = activeView();
    for (ShapeSelection *each : m_views) {
        if (each->linksNewElement()) {
            view = each;
        }
    }
    const QPoint place = view != nullptr ? view->newElementPlace() : QPoint();
    std::unique_ptr<vxDummyClass::bCAccessorPropertyObject> element =
        m_templates->element(className, &error);
    if (!element || view == nullptr || !view->linksNewElement()) {
        const bool done = shape::addElement(*m_document, *list, std::move(element), place.x(),
                                            place.y(), &error);
        report(done, error);
        return done;
    }
    // The element and its link are one step, named for the element.
    if (shape::elementBase(*element) == nullptr) {
        report(false, QCoreApplication::translate("MaterialShape", "'%1' is no shader element.")
                          .arg(className));
        return false;
    }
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
    const QString className = ElementClassChooser::choose(m_window, QCursor::pos());
    if (!className.isEmpty()) {
        addElement(className);
    }
}

void ShapeActions::addItem()
{
    // A colour-scale item chosen: the new one goes after it.
    const std::optional<ShapeTarget> target = chosen();
    if (!m_document || !target || target->indices.empty() ||
        target->list.kind != ModelList::Kind::ColorScaleItems) {
        report(false, tr("Choose a colour-scale item first."));
        return;
    }
    QString error;
    report(shape::addItem(*m_document, target->list, target->indices.front(), &error), error);
}

void ShapeActions::addProperty()
{
    const std::optional<ShapeTarget> target = chosen();
    if (!m_document || !target || target->indices.empty()) {
        report(false, tr("Choose an element or a property first."));
        return;
    }
    // A property entry adds beside itself; an element adds to its own properties.
    std::optional<ModelList> list;
    if (target->list.kind == ModelList::Kind::Properties) {
        list = target->list;
    } else if (vxDummyClass::WrittenClassBase *object =
                   target->list.entryObject(std::size_t(target->indices.front()))) {
        list = ModelList::of(*object);
    }
    if (!list || list->kind != ModelList::Kind::Properties) {
        report(false, tr("Only an element or a property object takes properties."));
        return;
    }
    QString error;
    auto missing = m_templates->missingProperties(*list->propertyObject(), &error);
    if (missing.empty()) {
        report(false, error.isEmpty() ? tr("The object has every property its template offers.")
                                      : error);
        return;
    }
    QStringList names;
    for (const auto &property : missing) {
        names.append(QString::fromStdString(property->Name.Value.str()));
    }
    bool ok = false;
    const QString name = QInputDialog::getItem(m_window, tr("Add property"), tr("Property:"),
                                               names, 0, false, &ok);
    if (!ok) {
        return;
    }
    const auto index = names.indexOf(name);
    report(shape::addProperty(*m_document, *list, std::move(missing[std::size_t(index)]), &error),
           error);
}

void ShapeActions::duplicate()
{
    const std::optional<ShapeTarget> target = chosen();
    if (!m_document || !target || target->indices.empty()) {
        report(false, tr("Choose what to duplicate first."));
        return;
    }
    QString error;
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
    if (view != nullptr && view->copyOwnText()) {
        return false;
    }
    const std::optional<ShapeTarget> target = chosen();
    if (!m_document || !target || target->list.kind != ModelList::Kind::ShaderElements ||
        target->indices.empty()) {
        report(false, tr("Only shader elements are copied as elements."));
        return false;
    }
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
    if (data != nullptr && data->hasFormat(QLatin1String(ElementsMimeType))) {
        bytes = data->data(QLatin1String(ElementsMimeType));
    } else if (data != nullptr && data->hasText()) {
        bytes = data->text().toUtf8();
    }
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
    report(shape::moveEntry(*m_document, target->list, target->indices.front(), step, &error),
           error);
}
