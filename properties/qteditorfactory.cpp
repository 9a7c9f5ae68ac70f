/*
 * Editor widgets for the int, bool, double, string and enum property managers. Each createEditor
 * builds a widget, records it in two hashes (property to its editors, editor to its property),
 * loads it from the manager and connects the widget's change signal to slotSetValue, which finds
 * the property through sender() and writes the value to the manager. The manager's change signals
 * come back through the slot*Changed methods, which update every editor of that property, mostly
 * under a QSignalBlocker so the update is not written back. slotEditorDestroyed drops a destroyed
 * editor from both hashes, and each destructor deletes the editors still recorded.
 */
#include "qteditorfactory.h"

#include "GuidLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>

#include <limits>

namespace {

// A property may have several editors open at once, so each gets a list; the reverse map is keyed
// by QObject * so that the object passed by destroyed() can be looked up directly.
template <class Editor>
void trackEditor(QHash<QtProperty *, QList<Editor *>> &editorsOfProperty,
                 QHash<QObject *, QtProperty *> &propertyOfEditor, QtProperty *property,
                 Editor *editor)
{
    editorsOfProperty[property].append(editor);
    propertyOfEditor.insert(editor, property);
}

template <class Editor>
void forgetEditor(QHash<QtProperty *, QList<Editor *>> &editorsOfProperty,
                  QHash<QObject *, QtProperty *> &propertyOfEditor, QObject *object)
{
    // An object that was never recorded, or was already forgotten, is ignored.
    const auto it = propertyOfEditor.find(object);
    if (it == propertyOfEditor.end()) {
        return;
    }
    QtProperty *property = it.value();
    propertyOfEditor.erase(it);
    const auto list = editorsOfProperty.find(property);
    if (list == editorsOfProperty.end()) {
        return;
    }
    // The object is half destroyed; compare addresses only.
    list->removeIf([object](Editor *editor) { return static_cast<QObject *>(editor) == object; });
    // An emptied list is removed so the property leaves no key behind once its last editor is
    // gone.
    if (list->isEmpty()) {
        editorsOfProperty.erase(list);
    }
}

// A check box that toggles on a click anywhere in the value cell, not only on its box.
class CellCheckBox : public QCheckBox
{
public:
    // The parent is passed on so the box lives inside the cell's widget.
    explicit CellCheckBox(QWidget *parent) : QCheckBox(parent) {}

protected:
    // The whole widget rectangle counts as the button, so a click anywhere in the cell toggles the
    // value.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// QtSpinBoxFactory

QtSpinBoxFactory::QtSpinBoxFactory(QObject *parent)
    : QtAbstractEditorFactory<QtIntPropertyManager>(parent)
{
}

QtSpinBoxFactory::~QtSpinBoxFactory()
{
    // keys() returns a copy, so each delete can fire destroyed() into slotEditorDestroyed and
    // change the hash without disturbing this loop.
    qDeleteAll(m_propertyOfEditor.keys());
}

void QtSpinBoxFactory::connectPropertyManager(QtIntPropertyManager *manager)
{
    // Value, range and step changes from the manager are pushed to the open editors; the three
    // connections are undone together by disconnectPropertyManager.
    connect(manager, &QtIntPropertyManager::valueChanged, this,
            &QtSpinBoxFactory::slotPropertyChanged);
    connect(manager, &QtIntPropertyManager::rangeChanged, this,
            &QtSpinBoxFactory::slotRangeChanged);
    connect(manager, &QtIntPropertyManager::singleStepChanged, this,
            &QtSpinBoxFactory::slotSingleStepChanged);
}

void QtSpinBoxFactory::disconnectPropertyManager(QtIntPropertyManager *manager)
{
    // Every connection from this manager to this factory is dropped at once, whatever signal it
    // was made for.
    disconnect(manager, nullptr, this, nullptr);
}

QWidget *QtSpinBoxFactory::createEditor(QtIntPropertyManager *manager, QtProperty *property,
                                        QWidget *parent)
{
    auto *editor = new QSpinBox(parent);
    trackEditor(m_editorsOfProperty, m_propertyOfEditor, property, editor);
    // The range is set before the value, so the value is not clamped to the spin box's default
    // range.
    editor->setRange(manager->minimum(property), manager->maximum(property));
    editor->setSingleStep(manager->singleStep(property));
    editor->setValue(manager->value(property));
    // Typed input is handed over when typing ends; each arrow step at once.
    editor->setKeyboardTracking(false);
    connect(editor, &QSpinBox::valueChanged, this, &QtSpinBoxFactory::slotSetValue);
    connect(editor, &QObject::destroyed, this, &QtSpinBoxFactory::slotEditorDestroyed);
    return editor;
}

void QtSpinBoxFactory::slotPropertyChanged(QtProperty *property, int value)
{
    for (QSpinBox *editor : m_editorsOfProperty.value(property)) {
        // Only editors that differ are touched; the blocker stops setValue from emitting
        // valueChanged back into slotSetValue and writing the same value to the manager.
        if (editor->value() != value) {
            const QSignalBlocker blocker(editor);
            editor->setValue(value);
        }
    }
}

void QtSpinBoxFactory::slotRangeChanged(QtProperty *property, int minimum, int maximum)
{
    // Returns early when propertyManager gives no manager for the property, because the value has
    // to be read from it.
    QtIntPropertyManager *manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    for (QSpinBox *editor : m_editorsOfProperty.value(property)) {
        const QSignalBlocker blocker(editor);
        editor->setRange(minimum, maximum);
        // setRange may clamp the shown value, so the manager's value is set again after it.
        editor->setValue(manager->value(property));
    }
}

void QtSpinBoxFactory::slotSingleStepChanged(QtProperty *property, int step)
{
    for (QSpinBox *editor : m_editorsOfProperty.value(property)) {
        const QSignalBlocker blocker(editor);
        editor->setSingleStep(step);
    }
}

void QtSpinBoxFactory::slotSetValue(int value)
{
    // sender() is the editor that emitted; its recorded property picks the row, and the manager is
    // only written when propertyManager returns one for it.
    QtProperty *property = m_propertyOfEditor.value(sender());
    if (QtIntPropertyManager *manager = propertyManager(property)) {
        manager->setValue(property, value);
    }
}

void QtSpinBoxFactory::slotEditorDestroyed(QObject *object)
{
    forgetEditor(m_editorsOfProperty, m_propertyOfEditor, object);
}

// ---------------------------------------------------------------------------------------------
// QtCheckBoxFactory

QtCheckBoxFactory::QtCheckBoxFactory(QObject *parent)
    : QtAbstractEditorFactory<QtBoolPropertyManager>(parent)
{
}

QtCheckBoxFactory::~QtCheckBoxFactory()
{
    qDeleteAll(m_propertyOfEditor.keys());
}

void QtCheckBoxFactory::connectPropertyManager(QtBoolPropertyManager *manager)
{
    connect(manager, &QtBoolPropertyManager::valueChanged, this,
            &QtCheckBoxFactory::slotPropertyChanged);
}

void QtCheckBoxFactory::disconnectPropertyManager(QtBoolPropertyManager *manager)
{
    disconnect(manager, nullptr, this, nullptr);
}

QWidget *QtCheckBoxFactory::createEditor(QtBoolPropertyManager *manager, QtProperty *property,
                                         QWidget *parent)
{
    // The text shown beside the box is the manager's text for the value, refreshed whenever the
    // value changes.
    QCheckBox *editor = new CellCheckBox(parent);
    trackEditor(m_editorsOfProperty, m_propertyOfEditor, property, editor);
    editor->setChecked(manager->value(property));
    editor->setText(manager->valueText(property));
    connect(editor, &QCheckBox::toggled, this, &QtCheckBoxFactory::slotSetValue);
    connect(editor, &QObject::destroyed, this, &QtCheckBoxFactory::slotEditorDestroyed);
    return editor;
}

void QtCheckBoxFactory::slotPropertyChanged(QtProperty *property, bool value)
{
    // A null manager still lets the check state follow the value; only the text is left as it was.
    QtBoolPropertyManager *manager = propertyManager(property);
    for (QCheckBox *editor : m_editorsOfProperty.value(property)) {
        const QSignalBlocker blocker(editor);
        editor->setChecked(value);
        if (manager != nullptr) {
            editor->setText(manager->valueText(property));
        }
    }
}

void QtCheckBoxFactory::slotSetValue(bool value)
{
    QtProperty *property = m_propertyOfEditor.value(sender());
    if (QtBoolPropertyManager *manager = propertyManager(property)) {
        manager->setValue(property, value);
    }
}

void QtCheckBoxFactory::slotEditorDestroyed(QObject *object)
{
    forgetEditor(m_editorsOfProperty, m_propertyOfEditor, object);
}

// ---------------------------------------------------------------------------------------------
// QtDoubleSpinBoxFactory

QtDoubleSpinBoxFactory::QtDoubleSpinBoxFactory(QObject *parent)
    : QtAbstractEditorFactory<QtDoublePropertyManager>(parent)
{
}

QtDoubleSpinBoxFactory::~QtDoubleSpinBoxFactory()
{
    qDeleteAll(m_propertyOfEditor.keys());
}

void QtDoubleSpinBoxFactory::connectPropertyManager(QtDoublePropertyManager *manager)
{
    connect(manager, &QtDoublePropertyManager::valueChanged, this,
            &QtDoubleSpinBoxFactory::slotPropertyChanged);
    connect(manager, &QtDoublePropertyManager::rangeChanged, this,
            &QtDoubleSpinBoxFactory::slotRangeChanged);
    connect(manager, &QtDoublePropertyManager::singleStepChanged, this,
            &QtDoubleSpinBoxFactory::slotSingleStepChanged);
    connect(manager, &QtDoublePropertyManager::decimalsChanged, this,
            &QtDoubleSpinBoxFactory::slotDecimalsChanged);
}

void QtDoubleSpinBoxFactory::disconnectPropertyManager(QtDoublePropertyManager *manager)
{
    disconnect(manager, nullptr, this, nullptr);
}

QWidget *QtDoubleSpinBoxFactory::createEditor(QtDoublePropertyManager *manager,
                                              QtProperty *property, QWidget *parent)
{
    auto *editor = new QDoubleSpinBox(parent);
    trackEditor(m_editorsOfProperty, m_propertyOfEditor, property, editor);
    // Decimals first: the spin box rounds range and value to them.
    editor->setDecimals(manager->decimals(property));
    editor->setRange(manager->minimum(property), manager->maximum(property));
    editor->setSingleStep(manager->singleStep(property));
    // The value is set last, after decimals, range and step, so nothing set later rounds or clamps
    // it.
    editor->setValue(manager->value(property));
    editor->setKeyboardTracking(false);
    connect(editor, &QDoubleSpinBox::valueChanged, this, &QtDoubleSpinBoxFactory::slotSetValue);
    connect(editor, &QObject::destroyed, this, &QtDoubleSpinBoxFactory::slotEditorDestroyed);
    return editor;
}

void QtDoubleSpinBoxFactory::slotPropertyChanged(QtProperty *property, double value)
{
    for (QDoubleSpinBox *editor : m_editorsOfProperty.value(property)) {
        // An exact comparison: an editor showing the same double is left alone.
        if (editor->value() != value) {
            const QSignalBlocker blocker(editor);
            editor->setValue(value);
        }
    }
}

void QtDoubleSpinBoxFactory::slotRangeChanged(QtProperty *property, double minimum, double maximum)
{
    QtDoublePropertyManager *manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    for (QDoubleSpinBox *editor : m_editorsOfProperty.value(property)) {
        const QSignalBlocker blocker(editor);
        editor->setRange(minimum, maximum);
        editor->setValue(manager->value(property));
    }
}

void QtDoubleSpinBoxFactory::slotSingleStepChanged(QtProperty *property, double step)
{
    for (QDoubleSpinBox *editor : m_editorsOfProperty.value(property)) {
        const QSignalBlocker blocker(editor);
        editor->setSingleStep(step);
    }
}

// Changing decimals rounds the shown value, so the manager's value is put back after it, for each
// editor.
void QtDoubleSpinBoxFactory::slotDecimalsChanged(QtProperty *property, int decimals)
{
    QtDoublePropertyManager *manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    for (QDoubleSpinBox *editor : m_editorsOfProperty.value(property)) {
        const QSignalBlocker blocker(editor);
        editor->setDecimals(decimals);
        editor->setValue(manager->value(property));
    }
}

void QtDoubleSpinBoxFactory::slotSetValue(double value)
{
    QtProperty *property = m_propertyOfEditor.value(sender());
    if (QtDoublePropertyManager *manager = propertyManager(property)) {
        manager->setValue(property, value);
    }
}

void QtDoubleSpinBoxFactory::slotEditorDestroyed(QObject *object)
{
    forgetEditor(m_editorsOfProperty, m_propertyOfEditor, object);
}

// ---------------------------------------------------------------------------------------------
// QtLineEditFactory

QtLineEditFactory::QtLineEditFactory(QObject *parent)
    : QtAbstractEditorFactory<QtStringPropertyManager>(parent)
{
}

QtLineEditFactory::~QtLineEditFactory()
{
    qDeleteAll(m_propertyOfEditor.keys());
}

void QtLineEditFactory::connectPropertyManager(QtStringPropertyManager *manager)
{
    connect(manager, &QtStringPropertyManager::valueChanged, this,
            &QtLineEditFactory::slotPropertyChanged);
    connect(manager, &QtStringPropertyManager::regExpChanged, this,
            &QtLineEditFactory::slotRegExpChanged);
    connect(manager, &QtStringPropertyManager::maxLengthChanged, this,
            &QtLineEditFactory::slotMaxLengthChanged);
}

void QtLineEditFactory::disconnectPropertyManager(QtStringPropertyManager *manager)
{
    disconnect(manager, nullptr, this, nullptr);
}

namespace {

// The match is by exact class name, so only that class itself, not a class derived from it, gets
// the GUID behaviour.
bool isGuidManager(const QtStringPropertyManager *manager)
{
    return qstrcmp(manager->metaObject()->className(), "QtGuidPropertyManager") == 0;
}

// The default pattern (empty) accepts any text and needs no validator.
void applyRegExp(GuidLineEdit *editor, const QRegularExpression &regExp)
{
    // The new validator is installed before the old one is deleted, so the editor never holds a
    // deleted validator; the new one is parented to the editor.
    QValidator *old = const_cast<QValidator *>(editor->validator());
    if (regExp.isValid() && !regExp.pattern().isEmpty()) {
        editor->setValidator(new QRegularExpressionValidator(regExp, editor));
    } else {
        editor->setValidator(nullptr);
    }
    delete old;
}

void applyMaxLength(GuidLineEdit *editor, int maxLength)
{
    // The GUID mode's input mask fixes the length itself.
    if (!editor->inputMask().isEmpty()) {
        return;
    }
    // A negative length means no limit: -1 becomes the largest int.
    editor->setMaxLength(maxLength < 0 ? std::numeric_limits<int>::max() : maxLength);
}

} // namespace

QWidget *QtLineEditFactory::createEditor(QtStringPropertyManager *manager, QtProperty *property,
                                         QWidget *parent)
{
    auto *editor = new GuidLineEdit(parent);
    trackEditor(m_editorsOfProperty, m_propertyOfEditor, property, editor);
    // GUID editors report through guidChanged, the others through textEdited, which Qt emits only
    // for the user's edits and never for setText.
    if (isGuidManager(manager)) {
        // This text is replaced by the manager's value once the validator and length are applied
        // below.
        editor->setText(QStringLiteral("#GUID"));
        connect(editor, &GuidLineEdit::guidChanged, this, &QtLineEditFactory::slotSetValue);
    } else {
        editor->setText(QStringLiteral("#NOGUID"));
        connect(editor, &QLineEdit::textEdited, this, &QtLineEditFactory::slotSetValue);
    }
    applyRegExp(editor, manager->regExp(property));
    applyMaxLength(editor, manager->maxLength(property));
    editor->setText(manager->value(property));
    connect(editor, &QObject::destroyed, this, &QtLineEditFactory::slotEditorDestroyed);
    return editor;
}

void QtLineEditFactory::slotPropertyChanged(QtProperty *property, const QString &value)
{
    for (GuidLineEdit *editor : m_editorsOfProperty.value(property)) {
        // No blocker is needed for textEdited, since setText does not emit it; editors already
        // showing the value are skipped.
        if (editor->text() != value) {
            editor->setText(value);
        }
    }
}

void QtLineEditFactory::slotRegExpChanged(QtProperty *property, const QRegularExpression &regExp)
{
    for (GuidLineEdit *editor : m_editorsOfProperty.value(property)) {
        // Each open editor of the property gets its own validator built from the new pattern.
        applyRegExp(editor, regExp);
    }
}

void QtLineEditFactory::slotMaxLengthChanged(QtProperty *property, int maxLength)
{
    for (GuidLineEdit *editor : m_editorsOfProperty.value(property)) {
        applyMaxLength(editor, maxLength);
    }
}

void QtLineEditFactory::slotSetValue(const QString &value)
{
    QtProperty *property = m_propertyOfEditor.value(sender());
    if (QtStringPropertyManager *manager = propertyManager(property)) {
        manager->setValue(property, value);
    }
}

void QtLineEditFactory::slotEditorDestroyed(QObject *object)
{
    forgetEditor(m_editorsOfProperty, m_propertyOfEditor, object);
}

// ---------------------------------------------------------------------------------------------
// QtEnumEditorFactory

QtEnumEditorFactory::QtEnumEditorFactory(QObject *parent)
    : QtAbstractEditorFactory<QtEnumPropertyManager>(parent)
{
}

QtEnumEditorFactory::~QtEnumEditorFactory()
{
    qDeleteAll(m_propertyOfEditor.keys());
}

void QtEnumEditorFactory::connectPropertyManager(QtEnumPropertyManager *manager)
{
    connect(manager, &QtEnumPropertyManager::valueChanged, this,
            &QtEnumEditorFactory::slotPropertyChanged);
    connect(manager, &QtEnumPropertyManager::enumNamesChanged, this,
            &QtEnumEditorFactory::slotEnumNamesChanged);
}

void QtEnumEditorFactory::disconnectPropertyManager(QtEnumPropertyManager *manager)
{
    disconnect(manager, nullptr, this, nullptr);
}

QWidget *QtEnumEditorFactory::createEditor(QtEnumPropertyManager *manager, QtProperty *property,
                                           QWidget *parent)
{
    auto *editor = new QComboBox(parent);
    trackEditor(m_editorsOfProperty, m_propertyOfEditor, property, editor);
    // With a minimum contents length of 1 the combo box can shrink to a narrow value cell instead
    // of widening to its longest name.
    editor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    editor->setMinimumContentsLength(1);
    editor->addItems(manager->enumNames(property));
    editor->setCurrentIndex(manager->value(property));
    // Connected only after the items and index are set, so filling the box does not write to the
    // manager.
    connect(editor, &QComboBox::currentIndexChanged, this, &QtEnumEditorFactory::slotSetValue);
    connect(editor, &QObject::destroyed, this, &QtEnumEditorFactory::slotEditorDestroyed);
    return editor;
}

void QtEnumEditorFactory::slotPropertyChanged(QtProperty *property, int value)
{
    for (QComboBox *editor : m_editorsOfProperty.value(property)) {
        // The blocker keeps the index change from reaching slotSetValue and going back to the
        // manager.
        if (editor->currentIndex() != value) {
            const QSignalBlocker blocker(editor);
            editor->setCurrentIndex(value);
        }
    }
}

void QtEnumEditorFactory::slotEnumNamesChanged(QtProperty *property, const QStringList &names)
{
    QtEnumPropertyManager *manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    for (QComboBox *editor : m_editorsOfProperty.value(property)) {
        const QSignalBlocker blocker(editor);
        // Clearing would emit currentIndexChanged with -1; under the blocker neither that nor the
        // refill reaches the manager, and the manager's index is chosen again afterwards.
        editor->clear();
        editor->addItems(names);
        editor->setCurrentIndex(manager->value(property));
    }
}

void QtEnumEditorFactory::slotSetValue(int value)
{
    // The emitting combo box is looked up to find its property; its index is the value written.
    QtProperty *property = m_propertyOfEditor.value(sender());
    if (QtEnumPropertyManager *manager = propertyManager(property)) {
        manager->setValue(property, value);
    }
}

void QtEnumEditorFactory::slotEditorDestroyed(QObject *object)
{
    forgetEditor(m_editorsOfProperty, m_propertyOfEditor, object);
}
