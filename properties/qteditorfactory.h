/*
 * Declares the editor factories that build one kind of widget for the rows of one property manager
 * type: integer spin boxes, check boxes, double spin boxes, line edits and combo boxes. Every
 * factory keeps the same pair of hashes, one from a property to its live editors and one from an
 * editor object back to its property, so the factory can go from a row to its widgets and from a
 * widget to its row. The manager hooks connectPropertyManager, createEditor and
 * disconnectPropertyManager override the template base. The private slots take the manager's
 * change signals, take edited values, and prune both hashes when an editor object is destroyed.
 */
#pragma once

#include "qtpropertymanager.h"

#include <QHash>
#include <QList>

// Only pointers to these editor types appear in this header, so forward declarations are enough
// and the widget headers stay out of it.
class QSpinBox;
class QDoubleSpinBox;
class QCheckBox;
class QComboBox;
class GuidLineEdit;

// Spin box editors for integer rows: the row's range and step, keyboard tracking off
// (typed input is handed over when typing ends, each arrow step at once).
class QtSpinBoxFactory : public QtAbstractEditorFactory<QtIntPropertyManager>
{
    Q_OBJECT
public:
    explicit QtSpinBoxFactory(QObject *parent = nullptr);
    ~QtSpinBoxFactory() override;
    using QtAbstractEditorFactory<QtIntPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtIntPropertyManager *manager) override;
    QWidget *createEditor(QtIntPropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;
    void disconnectPropertyManager(QtIntPropertyManager *manager) override;

private Q_SLOTS:
    // These parameter lists match the int manager's valueChanged, rangeChanged and
    // singleStepChanged signals, which a signal-slot connection to them requires.
    void slotPropertyChanged(QtProperty *property, int value);
    void slotRangeChanged(QtProperty *property, int minimum, int maximum);
    void slotSingleStepChanged(QtProperty *property, int step);
    // Has no property parameter, unlike the slots above; m_propertyOfEditor is the factory's way
    // from an editor object to its property.
    void slotSetValue(int value);
    // Matches QObject::destroyed, which hands over only a QObject pointer because the derived
    // widget part is already gone when it fires.
    void slotEditorDestroyed(QObject *object);

private:
    // One property can be shown in several editors at once, so each property maps to a list rather
    // than a single widget.
    QHash<QtProperty *, QList<QSpinBox *>> m_editorsOfProperty;
    // Keyed by QObject pointer so the pointer delivered by destroyed can be looked up directly,
    // without a cast to the widget type.
    QHash<QObject *, QtProperty *> m_propertyOfEditor;
};

// Check box editors for boolean rows.
class QtCheckBoxFactory : public QtAbstractEditorFactory<QtBoolPropertyManager>
{
    Q_OBJECT
public:
    explicit QtCheckBoxFactory(QObject *parent = nullptr);
    ~QtCheckBoxFactory() override;
    using QtAbstractEditorFactory<QtBoolPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtBoolPropertyManager *manager) override;
    QWidget *createEditor(QtBoolPropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;
    void disconnectPropertyManager(QtBoolPropertyManager *manager) override;

private Q_SLOTS:
    // Matches the bool manager's valueChanged signal.
    void slotPropertyChanged(QtProperty *property, bool value);
    void slotSetValue(bool value);
    void slotEditorDestroyed(QObject *object);

private:
    QHash<QtProperty *, QList<QCheckBox *>> m_editorsOfProperty;
    QHash<QObject *, QtProperty *> m_propertyOfEditor;
};

// Double spin box editors with the row's decimals, range and step, keyboard tracking off.
class QtDoubleSpinBoxFactory : public QtAbstractEditorFactory<QtDoublePropertyManager>
{
    Q_OBJECT
public:
    explicit QtDoubleSpinBoxFactory(QObject *parent = nullptr);
    ~QtDoubleSpinBoxFactory() override;
    using QtAbstractEditorFactory<QtDoublePropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtDoublePropertyManager *manager) override;
    QWidget *createEditor(QtDoublePropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;
    void disconnectPropertyManager(QtDoublePropertyManager *manager) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty *property, double value);
    void slotRangeChanged(QtProperty *property, double minimum, double maximum);
    void slotSingleStepChanged(QtProperty *property, double step);
    // Together with the three slots above, these match the double manager's valueChanged,
    // rangeChanged, singleStepChanged and decimalsChanged signals.
    void slotDecimalsChanged(QtProperty *property, int decimals);
    void slotSetValue(double value);
    void slotEditorDestroyed(QObject *object);

private:
    QHash<QtProperty *, QList<QDoubleSpinBox *>> m_editorsOfProperty;
    QHash<QObject *, QtProperty *> m_propertyOfEditor;
};

// Line edits for text rows; rows of a QtGuidPropertyManager get a GUID editor.
class QtLineEditFactory : public QtAbstractEditorFactory<QtStringPropertyManager>
{
    Q_OBJECT
public:
    explicit QtLineEditFactory(QObject *parent = nullptr);
    ~QtLineEditFactory() override;
    using QtAbstractEditorFactory<QtStringPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtStringPropertyManager *manager) override;
    QWidget *createEditor(QtStringPropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;
    void disconnectPropertyManager(QtStringPropertyManager *manager) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty *property, const QString &value);
    // Matches the string manager's regExpChanged signal; the next slot matches maxLengthChanged.
    void slotRegExpChanged(QtProperty *property, const QRegularExpression &regExp);
    void slotMaxLengthChanged(QtProperty *property, int maxLength);
    void slotSetValue(const QString &value);
    void slotEditorDestroyed(QObject *object);

private:
    // Editors are held as GuidLineEdit pointers for every string row.
    QHash<QtProperty *, QList<GuidLineEdit *>> m_editorsOfProperty;
    QHash<QObject *, QtProperty *> m_propertyOfEditor;
};

// Combo boxes of the row's names.
class QtEnumEditorFactory : public QtAbstractEditorFactory<QtEnumPropertyManager>
{
    Q_OBJECT
public:
    explicit QtEnumEditorFactory(QObject *parent = nullptr);
    ~QtEnumEditorFactory() override;
    using QtAbstractEditorFactory<QtEnumPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtEnumPropertyManager *manager) override;
    QWidget *createEditor(QtEnumPropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;
    void disconnectPropertyManager(QtEnumPropertyManager *manager) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty *property, int value);
    // The enum manager emits enumNamesChanged before valueChanged, so this slot sees the new list
    // before slotPropertyChanged receives the reset index.
    void slotEnumNamesChanged(QtProperty *property, const QStringList &names);
    void slotSetValue(int value);
    void slotEditorDestroyed(QObject *object);

private:
    QHash<QtProperty *, QList<QComboBox *>> m_editorsOfProperty;
    QHash<QObject *, QtProperty *> m_propertyOfEditor;
};
