// SPDX-License-Identifier: GPL-3.0-or-later
#include "qteditorfactory.h"

#include "FloatSpinBox.h"
#include "GuidLineEdit.h"
#include "InputFeedback.h"
#include "IntegerSpinBox.h"
#include "QtGuidPropertyManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace {

// Integer and double spin boxes show their row alike: its range, step and value, with
// keyboard tracking off so that typed input is handed over when typing ends and each
// arrow step at once.
template <class SpinBox, class PropertyManager>
void setUpSpinBox(SpinBox *editor, PropertyManager *manager, QtProperty *property)
{
    // The range is set before the value: with IntegerSpinBox's default range of 0 to 99, a value
    // of 200 set first would be clamped to 99.
    editor->setRange(manager->minimum(property), manager->maximum(property));
    editor->setSingleStep(manager->singleStep(property));
    editor->setValue(manager->value(property));
    // Typed text then reaches the row only when editing finishes, while stepBy calls setValue,
    // which emits at once.
    editor->setKeyboardTracking(false);
}

template <class SpinBox, class Value>
void showSpinBoxValue(const QList<SpinBox *> &editors, Value value)
{
    for (SpinBox *editor : editors) {
        // Equal values are skipped. The blocker stops the editor's valueChanged from writing the
        // value straight back to the manager.
        if (editor->value() != value) {
            const QSignalBlocker blocker(editor);
            editor->setValue(value);
        }
    }
}

template <class SpinBox, class Value>
void showSpinBoxRange(const QList<SpinBox *> &editors, Value minimum, Value maximum, Value value)
{
    for (SpinBox *editor : editors) {
        // Range and value are reset on every editor unconditionally, the range first so the value
        // is not clamped into the old range.
        const QSignalBlocker blocker(editor);
        editor->setRange(minimum, maximum);
        editor->setValue(value);
    }
}

template <class SpinBox, class Value>
void showSpinBoxStep(const QList<SpinBox *> &editors, Value step)
{
    for (SpinBox *editor : editors) {
        const QSignalBlocker blocker(editor);
        editor->setSingleStep(step);
    }
}

// A check box that toggles on a click anywhere in the value cell, not only on its box.
class CellCheckBox : public QCheckBox
{
public:
    explicit CellCheckBox(QWidget *parent) : QCheckBox(parent) {}

protected:
    // The whole widget rectangle counts as the button, so a click anywhere in it toggles.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// QtSpinBoxFactory

QtSpinBoxFactory::QtSpinBoxFactory(QObject *parent)
    : QtEditorFactoryTemplate<QtIntPropertyManager, IntegerSpinBox>(parent)
{
}

void QtSpinBoxFactory::connectPropertyManager(QtIntPropertyManager *manager)
{
    connect(manager, &QtIntPropertyManager::valueChanged, this,
            &QtSpinBoxFactory::slotPropertyChanged);
    connect(manager, &QtIntPropertyManager::rangeChanged, this,
            &QtSpinBoxFactory::slotRangeChanged);
    connect(manager, &QtIntPropertyManager::singleStepChanged, this,
            &QtSpinBoxFactory::slotSingleStepChanged);
}

QWidget *QtSpinBoxFactory::createEditor(QtIntPropertyManager *manager, QtProperty *property,
                                        QWidget *parent)
{
    auto *editor = new IntegerSpinBox(parent);
    trackEditor(property, editor);
    setUpSpinBox(editor, manager, property);
    // Connected only after setup, so the setValue calls made while showing the row's value do not
    // write back to the row.
    connect(editor, &IntegerSpinBox::valueChanged, this, &QtSpinBoxFactory::slotSetValue<qint64>);
    return editor;
}

void QtSpinBoxFactory::slotPropertyChanged(QtProperty *property, qint64 value)
{
    showSpinBoxValue(editors(property), value);
}

void QtSpinBoxFactory::slotRangeChanged(QtProperty *property, qint64 minimum, qint64 maximum)
{
    // When no manager is found for the property, the editors keep their old range.
    if (QtIntPropertyManager *manager = propertyManager(property)) {
        showSpinBoxRange(editors(property), minimum, maximum, manager->value(property));
    }
}

void QtSpinBoxFactory::slotSingleStepChanged(QtProperty *property, qint64 step)
{
    showSpinBoxStep(editors(property), step);
}

// ---------------------------------------------------------------------------------------------
// QtCheckBoxFactory

QtCheckBoxFactory::QtCheckBoxFactory(QObject *parent)
    : QtEditorFactoryTemplate<QtBoolPropertyManager, QCheckBox>(parent)
{
}

void QtCheckBoxFactory::connectPropertyManager(QtBoolPropertyManager *manager)
{
    connect(manager, &QtBoolPropertyManager::valueChanged, this,
            &QtCheckBoxFactory::slotPropertyChanged);
}

QWidget *QtCheckBoxFactory::createEditor(QtBoolPropertyManager *manager, QtProperty *property,
                                         QWidget *parent)
{
    QCheckBox *editor = new CellCheckBox(parent);
    trackEditor(property, editor);
    editor->setChecked(manager->value(property));
    editor->setText(manager->valueText(property));
    // Connected after setChecked, for the same reason as the spin boxes.
    connect(editor, &QCheckBox::toggled, this, &QtCheckBoxFactory::slotSetValue<bool>);
    return editor;
}

void QtCheckBoxFactory::slotPropertyChanged(QtProperty *property, bool value)
{
    QtBoolPropertyManager *manager = propertyManager(property);
    for (QCheckBox *editor : editors(property)) {
        const QSignalBlocker blocker(editor);
        editor->setChecked(value);
        // The check state is updated even without a manager; the text only when a manager gives
        // its valueText.
        if (manager != nullptr) {
            editor->setText(manager->valueText(property));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// QtDoubleSpinBoxFactory

QtDoubleSpinBoxFactory::QtDoubleSpinBoxFactory(QObject *parent)
    : QtEditorFactoryTemplate<QtDoublePropertyManager, FloatSpinBox>(parent)
{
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

QWidget *QtDoubleSpinBoxFactory::createEditor(QtDoublePropertyManager *manager,
                                              QtProperty *property, QWidget *parent)
{
    auto *editor = new FloatSpinBox(parent);
    trackEditor(property, editor);
    // Decimals first: the spin box rounds range and value to them.
    editor->setDecimals(manager->decimals(property));
    setUpSpinBox(editor, manager, property);
    connect(editor, &FloatSpinBox::valueChanged, this,
            &QtDoubleSpinBoxFactory::slotSetValue<double>);
    return editor;
}

void QtDoubleSpinBoxFactory::slotPropertyChanged(QtProperty *property, double value)
{
    showSpinBoxValue(editors(property), value);
}

void QtDoubleSpinBoxFactory::slotRangeChanged(QtProperty *property, double minimum, double maximum)
{
    if (QtDoublePropertyManager *manager = propertyManager(property)) {
        showSpinBoxRange(editors(property), minimum, maximum, manager->value(property));
    }
}

void QtDoubleSpinBoxFactory::slotSingleStepChanged(QtProperty *property, double step)
{
    showSpinBoxStep(editors(property), step);
}

void QtDoubleSpinBoxFactory::slotDecimalsChanged(QtProperty *property, int decimals)
{
    // Without a manager there is no value to show again, so the decimals stay unchanged too.
    QtDoublePropertyManager *manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    for (FloatSpinBox *editor : editors(property)) {
        const QSignalBlocker blocker(editor);
        editor->setDecimals(decimals);
        // The manager's value is set again after the decimals change, so that it is shown at the
        // new precision.
        editor->setValue(manager->value(property));
    }
}

// ---------------------------------------------------------------------------------------------
// QtLineEditFactory

QtLineEditFactory::QtLineEditFactory(QObject *parent)
    : QtEditorFactoryTemplate<QtStringPropertyManager, GuidLineEdit>(parent)
{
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

namespace {

bool isGuidManager(const QtStringPropertyManager *manager)
{
    // Because QtGuidPropertyManager has its own Q_OBJECT, qobject_cast tells it apart from a plain
    // string manager. A null manager gives false.
    return qobject_cast<const QtGuidPropertyManager *>(manager) != nullptr;
}

bool isLatin1(const QString &text)
{
    // Works on UTF-16 units: any character outside the basic plane is a surrogate pair above 0xFF,
    // so it is refused. An empty text counts as Latin-1.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}

// What a plain text row takes: Latin-1 characters only (the files store one byte per
// character), and, when the row has one, text that fits its pattern.
class TextRowValidator : public QValidator
{
public:
    TextRowValidator(const QRegularExpression &regExp, QObject *parent)
        : QValidator(parent), m_pattern(regExp)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        // Kept in sight, marked as refused, rather than silently left out; it is not stored.
        if (!isLatin1(input)) {
            // "€" (U+20AC) lands here while "é" (U+00E9) passes. Intermediate keeps the text in
            // the line edit instead of dropping the keystroke.
            return Intermediate;
        }
        // With no pattern, every Latin-1 text is acceptable.
        if (m_pattern.regularExpression().pattern().isEmpty()) {
            return Acceptable;
        }
        return m_pattern.validate(input, pos);
    }

private:
    // Held by value and not parented, so it lives and dies with this validator.
    QRegularExpressionValidator m_pattern;
};

// Plain editors always get the text-row validator; GUID editors only the row's pattern,
// if any: their mask handles every other character.
void applyRegExp(GuidLineEdit *editor, const QRegularExpression &regExp)
{
    // The old validator is deleted only after the new one is set, so the editor never points at a
    // deleted validator. An invalid row pattern counts as no pattern.
    QValidator *old = const_cast<QValidator *>(editor->validator());
    const QRegularExpression pattern = regExp.isValid() ? regExp : QRegularExpression();
    // An input mask means GUID mode, so the marker text must have fixed the mode before this runs,
    // as createEditor ensures.
    if (editor->inputMask().isEmpty()) {
        editor->setValidator(new TextRowValidator(pattern, editor));
    } else if (!pattern.pattern().isEmpty()) {
        editor->setValidator(new QRegularExpressionValidator(pattern, editor));
    } else {
        editor->setValidator(nullptr);
    }
    delete old;
}

// A text with a character beyond Latin-1 stays refused, and unstored, until that character
// is gone; only a storable text reaches the row.
void noteRefusedCharacters(GuidLineEdit *editor)
{
    // The editor is the context object, so the connection ends with the editor. textEdited is not
    // emitted by setText, so values pushed from the row never come back as edits.
    QObject::connect(editor, &QLineEdit::textEdited, editor, [editor](const QString &text) {
        // Only the Latin-1 rule is checked here. Nothing is emitted for such a text, so the row
        // keeps its previous value.
        if (!isLatin1(text)) {
            InputFeedback::refuse(editor, InputFeedback::latin1Text());
            return;
        }
        InputFeedback::accept(editor);
        emit editor->storableTextEdited(text);
    });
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
    trackEditor(property, editor);
    // The marker text has to come first, since it fixes the editor's mode for good. The regexp and
    // length rules read that mode, and the row's real text is set last.
    if (isGuidManager(manager)) {
        editor->setText(QStringLiteral("#GUID"));
        connect(editor, &GuidLineEdit::guidChanged, this,
                &QtLineEditFactory::slotSetValue<QString>);
    } else {
        editor->setText(QStringLiteral("#NOGUID"));
        connect(editor, &GuidLineEdit::storableTextEdited, this,
                &QtLineEditFactory::slotSetValue<QString>);
        noteRefusedCharacters(editor);
    }
    applyRegExp(editor, manager->regExp(property));
    applyMaxLength(editor, manager->maxLength(property));
    // Neither connected signal is raised by this setText for plain rows, as storableTextEdited
    // comes only from textEdited.
    editor->setText(manager->value(property));
    return editor;
}

void QtLineEditFactory::slotPropertyChanged(QtProperty *property, const QString &value)
{
    for (GuidLineEdit *editor : editors(property)) {
        // Equal text is skipped so that the cursor of an editor being typed in is not reset.
        if (editor->text() != value) {
            editor->setText(value);
        }
    }
}

void QtLineEditFactory::slotRegExpChanged(QtProperty *property, const QRegularExpression &regExp)
{
    for (GuidLineEdit *editor : editors(property)) {
        // applyRegExp picks the validator by each editor's own mode and deletes the one it
        // replaces.
        applyRegExp(editor, regExp);
    }
}

void QtLineEditFactory::slotMaxLengthChanged(QtProperty *property, int maxLength)
{
    for (GuidLineEdit *editor : editors(property)) {
        // GUID editors are left alone by applyMaxLength.
        applyMaxLength(editor, maxLength);
    }
}

// ---------------------------------------------------------------------------------------------
// QtEnumEditorFactory

QtEnumEditorFactory::QtEnumEditorFactory(QObject *parent)
    : QtEditorFactoryTemplate<QtEnumPropertyManager, QComboBox>(parent)
{
}

void QtEnumEditorFactory::connectPropertyManager(QtEnumPropertyManager *manager)
{
    connect(manager, &QtEnumPropertyManager::valueChanged, this,
            &QtEnumEditorFactory::slotPropertyChanged);
    connect(manager, &QtEnumPropertyManager::enumNamesChanged, this,
            &QtEnumEditorFactory::slotEnumNamesChanged);
}

QWidget *QtEnumEditorFactory::createEditor(QtEnumPropertyManager *manager, QtProperty *property,
                                           QWidget *parent)
{
    auto *editor = new QComboBox(parent);
    trackEditor(property, editor);
    // This lets the combo box shrink to the cell width instead of growing to its longest name.
    editor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    editor->setMinimumContentsLength(1);
    editor->addItems(manager->enumNames(property));
    // addItems on an empty combo box already selects index 0 and emits currentIndexChanged.
    // Connecting afterwards keeps that 0 from being written to the row.
    editor->setCurrentIndex(manager->value(property));
    connect(editor, &QComboBox::currentIndexChanged, this, &QtEnumEditorFactory::slotSetValue<int>);
    return editor;
}

void QtEnumEditorFactory::slotPropertyChanged(QtProperty *property, int value)
{
    for (QComboBox *editor : editors(property)) {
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
    for (QComboBox *editor : editors(property)) {
        // The blocker is needed: clear() emits index -1 and addItems index 0, and either would
        // otherwise be written to the row before the real index is set again.
        const QSignalBlocker blocker(editor);
        editor->clear();
        editor->addItems(names);
        editor->setCurrentIndex(manager->value(property));
    }
}
