// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qtpropertymanager.h"

#include <QHash>
#include <QList>

class IntegerSpinBox;
class FloatSpinBox;
class QCheckBox;
class QComboBox;
class GuidLineEdit;

// What every editor factory of this kit does alike: it knows which open editors show
// which row, hands a sending editor's value to the row's manager (slotSetValue), forgets
// an editor when it is destroyed, and deletes the editors still open when it goes.
// Each factory makes its own editors and keeps them in step with its manager's signals.
template <class PropertyManager, class Editor>
class QtEditorFactoryTemplate : public QtAbstractEditorFactory<PropertyManager>
{
public:
    using QtAbstractEditorFactory<PropertyManager>::QtAbstractEditorFactory;
    ~QtEditorFactoryTemplate() override { qDeleteAll(m_propertyOfEditor.keys()); }

protected:
    void disconnectPropertyManager(PropertyManager *manager) override
    {
        QObject::disconnect(manager, nullptr, this, nullptr);
    }

    // Registers a new editor of `property`; it is forgotten again when destroyed.
    void trackEditor(QtProperty *property, Editor *editor)
    {
        m_editorsOfProperty[property].append(editor);
        m_propertyOfEditor.insert(editor, property);
        QObject::connect(editor, &QObject::destroyed, this,
                         &QtEditorFactoryTemplate::slotEditorDestroyed);
    }

    QList<Editor *> editors(QtProperty *property) const
    {
        return m_editorsOfProperty.value(property);
    }

    template <class Value> void slotSetValue(const Value &value)
    {
        QtProperty *property = m_propertyOfEditor.value(this->sender());
        if (PropertyManager *manager = this->propertyManager(property)) {
            manager->setValue(property, value);
        }
    }

    void slotEditorDestroyed(QObject *object)
    {
        const auto it = m_propertyOfEditor.find(object);
        if (it == m_propertyOfEditor.end()) {
            return;
        }
        QtProperty *property = it.value();
        m_propertyOfEditor.erase(it);
        const auto list = m_editorsOfProperty.find(property);
        if (list == m_editorsOfProperty.end()) {
            return;
        }
        // The object is half destroyed; compare addresses only.
        list->removeIf(
            [object](Editor *editor) { return static_cast<QObject *>(editor) == object; });
        if (list->isEmpty()) {
            m_editorsOfProperty.erase(list);
        }
    }

private:
    QHash<QtProperty *, QList<Editor *>> m_editorsOfProperty;
    QHash<QObject *, QtProperty *> m_propertyOfEditor;
};

// Spin box editors for integer rows: the row's range and step, keyboard tracking off
// (typed input is handed over when typing ends, each arrow step at once). Typing outside
// the range is refused where it is typed and never reaches the row.
class QtSpinBoxFactory : public QtEditorFactoryTemplate<QtIntPropertyManager, IntegerSpinBox>
{
    Q_OBJECT
public:
    explicit QtSpinBoxFactory(QObject *parent = nullptr);
    using QtAbstractEditorFactory<QtIntPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtIntPropertyManager *manager) override;
    QWidget *createEditor(QtIntPropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty *property, qint64 value);
    void slotRangeChanged(QtProperty *property, qint64 minimum, qint64 maximum);
    void slotSingleStepChanged(QtProperty *property, qint64 step);
};

class QtCheckBoxFactory : public QtEditorFactoryTemplate<QtBoolPropertyManager, QCheckBox>
{
    Q_OBJECT
public:
    explicit QtCheckBoxFactory(QObject *parent = nullptr);
    using QtAbstractEditorFactory<QtBoolPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtBoolPropertyManager *manager) override;
    QWidget *createEditor(QtBoolPropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty *property, bool value);
};

// Double spin box editors with the row's decimals, range and step, keyboard tracking off.
// They read a decimal comma as well as a point, and refuse typing outside the range.
class QtDoubleSpinBoxFactory : public QtEditorFactoryTemplate<QtDoublePropertyManager, FloatSpinBox>
{
    Q_OBJECT
public:
    explicit QtDoubleSpinBoxFactory(QObject *parent = nullptr);
    using QtAbstractEditorFactory<QtDoublePropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtDoublePropertyManager *manager) override;
    QWidget *createEditor(QtDoublePropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty *property, double value);
    void slotRangeChanged(QtProperty *property, double minimum, double maximum);
    void slotSingleStepChanged(QtProperty *property, double step);
    void slotDecimalsChanged(QtProperty *property, int decimals);
};

// Line edits for text rows; rows of a QtGuidPropertyManager get a GUID editor. A plain
// text row refuses, as it is typed or pasted, a character beyond Latin-1, with a note.
class QtLineEditFactory : public QtEditorFactoryTemplate<QtStringPropertyManager, GuidLineEdit>
{
    Q_OBJECT
public:
    explicit QtLineEditFactory(QObject *parent = nullptr);
    using QtAbstractEditorFactory<QtStringPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtStringPropertyManager *manager) override;
    QWidget *createEditor(QtStringPropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty *property, const QString &value);
    void slotRegExpChanged(QtProperty *property, const QRegularExpression &regExp);
    void slotMaxLengthChanged(QtProperty *property, int maxLength);
};

// Combo boxes of the row's names.
class QtEnumEditorFactory : public QtEditorFactoryTemplate<QtEnumPropertyManager, QComboBox>
{
    Q_OBJECT
public:
    explicit QtEnumEditorFactory(QObject *parent = nullptr);
    using QtAbstractEditorFactory<QtEnumPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtEnumPropertyManager *manager) override;
    QWidget *createEditor(QtEnumPropertyManager *manager, QtProperty *property,
                          QWidget *parent) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty *property, int value);
    void slotEnumNamesChanged(QtProperty *property, const QStringList &names);
};
