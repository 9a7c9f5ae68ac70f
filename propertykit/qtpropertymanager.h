// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qtpropertybrowser.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>

// Rows without a value, used as groups.
class QtGroupPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtGroupPropertyManager(QObject *parent = nullptr);
    ~QtGroupPropertyManager() override;

protected:
    bool hasValue(const QtProperty *property) const override;
    void initializeProperty(QtProperty *property) override;
    void uninitializeProperty(QtProperty *property) override;
};

// The data each value manager keeps per row; the defaults are a new row's.
// 64 bits wide, so that one row kind holds every 32-bit field, signed or unsigned.
struct QtIntPropertyData
{
    qint64 value = 0;
    qint64 minimum = -2147483647 - 1;
    qint64 maximum = 2147483647;
    qint64 singleStep = 1;
};

struct QtBoolPropertyData
{
    bool value = false;
};

struct QtDoublePropertyData
{
    double value = 0.0;
    double minimum = -2147483647.0;
    double maximum = 2147483647.0;
    double singleStep = 1.0;
    int decimals = 2;
};

struct QtStringPropertyData
{
    QString value;
    // Longest text in characters; -1 (the default) for no limit.
    int maxLength = -1;
    // Whether the row has a pattern; few rows do, so the manager keeps those apart.
    bool hasRegExp = false;
};

struct QtDateTimePropertyData
{
    QDateTime value;
};

// The value is the position in the names, -1 without names.
struct QtEnumPropertyData
{
    int value = -1;
    QStringList names;
};

// What every value manager does alike: one record of a row's data per property, made
// with the property and dropped with it, the row's value as a variant, and the step that
// stores a new value and announces it. Each manager adds its own checks and signals.
template <class Data> class QtValuePropertyManager : public QtAbstractPropertyManager
{
public:
    using QtAbstractPropertyManager::QtAbstractPropertyManager;
    // The properties go while this part of the manager still holds their data.
    ~QtValuePropertyManager() override { clear(); }

    QVariant variantValue(const QtProperty *property) const override
    {
        const Data *row = findData(property);
        return row == nullptr ? QVariant() : QVariant::fromValue(row->value);
    }

protected:
    void initializeProperty(QtProperty *property) override
    {
        std::uint32_t slot = 0;
        if (findSlot(property, &slot)) {
            m_values.ensure(slot);
            m_values[slot] = Data();
        }
    }
    void uninitializeProperty(QtProperty *property) override
    {
        std::uint32_t slot = 0;
        if (findSlot(property, &slot)) {
            // Drops what the data holds (texts, names) now, not when the slot is reused.
            m_values[slot] = Data();
        }
    }
    void takeRowData(std::vector<std::shared_ptr<void>> &data) override
    {
        data.push_back(std::make_shared<QtBlockStorage<Data>>(std::move(m_values)));
        m_values.release();
    }

    // The row's data, or the defaults for a property of another manager.
    const Data &data(const QtProperty *property) const
    {
        static const Data defaults;
        const Data *row = findData(property);
        return row == nullptr ? defaults : *row;
    }
    Data *findData(const QtProperty *property)
    {
        std::uint32_t slot = 0;
        return findSlot(property, &slot) ? &m_values[slot] : nullptr;
    }
    const Data *findData(const QtProperty *property) const
    {
        std::uint32_t slot = 0;
        return findSlot(property, &slot) ? &m_values[slot] : nullptr;
    }

    // Stores `value` and tells the browsers; false when the row already had it. The
    // caller then emits its own valueChanged.
    template <class Value> bool storeValue(QtProperty *property, const Value &value)
    {
        Data *row = findData(property);
        if (row == nullptr || row->value == value) {
            return false;
        }
        row->value = value;
        emit propertyChanged(property);
        return true;
    }

    // Sets a number row's range (ends swapped when reversed), clamps its value into it and
    // announces what changed through the manager's own signals.
    template <class Manager, class Value>
    void storeRange(QtProperty *property, Value minimum, Value maximum,
                    void (Manager::*rangeChanged)(QtProperty *, Value, Value),
                    void (Manager::*valueChanged)(QtProperty *, Value))
    {
        Data *row = findData(property);
        if (row == nullptr) {
            return;
        }
        if (maximum < minimum) {
            std::swap(minimum, maximum);
        }
        if (row->minimum == minimum && row->maximum == maximum) {
            return;
        }
        const Value oldValue = row->value;
        row->minimum = minimum;
        row->maximum = maximum;
        row->value = std::clamp(row->value, minimum, maximum);
        // Copied first: a receiver may delete the property.
        const Value value = row->value;
        auto *manager = static_cast<Manager *>(this);
        emit(manager->*rangeChanged)(property, minimum, maximum);
        if (value != oldValue) {
            emit propertyChanged(property);
            emit(manager->*valueChanged)(property, value);
        }
    }

private:
    QtBlockStorage<Data> m_values;
};

class QtIntPropertyManager : public QtValuePropertyManager<QtIntPropertyData>
{
    Q_OBJECT
public:
    explicit QtIntPropertyManager(QObject *parent = nullptr);

    qint64 value(const QtProperty *property) const;
    qint64 minimum(const QtProperty *property) const;
    qint64 maximum(const QtProperty *property) const;
    qint64 singleStep(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    void setValue(QtProperty *property, qint64 value);
    void setMinimum(QtProperty *property, qint64 minimum);
    void setMaximum(QtProperty *property, qint64 maximum);
    // Clamps the value into the new range.
    void setRange(QtProperty *property, qint64 minimum, qint64 maximum);
    void setSingleStep(QtProperty *property, qint64 step);

Q_SIGNALS:
    void valueChanged(QtProperty *property, qint64 value);
    void rangeChanged(QtProperty *property, qint64 minimum, qint64 maximum);
    void singleStepChanged(QtProperty *property, qint64 step);
};

class QtBoolPropertyManager : public QtValuePropertyManager<QtBoolPropertyData>
{
    Q_OBJECT
public:
    explicit QtBoolPropertyManager(QObject *parent = nullptr);

    bool value(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    void setValue(QtProperty *property, bool value);

Q_SIGNALS:
    void valueChanged(QtProperty *property, bool value);
};

class QtDoublePropertyManager : public QtValuePropertyManager<QtDoublePropertyData>
{
    Q_OBJECT
public:
    explicit QtDoublePropertyManager(QObject *parent = nullptr);

    double value(const QtProperty *property) const;
    double minimum(const QtProperty *property) const;
    double maximum(const QtProperty *property) const;
    double singleStep(const QtProperty *property) const;
    int decimals(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    void setValue(QtProperty *property, double value);
    void setMinimum(QtProperty *property, double minimum);
    void setMaximum(QtProperty *property, double maximum);
    void setRange(QtProperty *property, double minimum, double maximum);
    void setSingleStep(QtProperty *property, double step);
    // 0 to 13 decimals.
    void setDecimals(QtProperty *property, int decimals);

Q_SIGNALS:
    void valueChanged(QtProperty *property, double value);
    void rangeChanged(QtProperty *property, double minimum, double maximum);
    void singleStepChanged(QtProperty *property, double step);
    void decimalsChanged(QtProperty *property, int decimals);
};

class QtStringPropertyManager : public QtValuePropertyManager<QtStringPropertyData>
{
    Q_OBJECT
public:
    // maxLength of a row that has no limit.
    static constexpr int NoMaxLength = -1;

    explicit QtStringPropertyManager(QObject *parent = nullptr);

    QString value(const QtProperty *property) const;
    // An empty pattern (the default) accepts any text.
    QRegularExpression regExp(const QtProperty *property) const;
    // Longest text the row accepts, in characters; NoMaxLength (the default) for none.
    int maxLength(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    // Ignores a text that the row's pattern or maximum length refuses, and a text with a
    // character beyond Latin-1, which the files cannot hold (one byte per character).
    void setValue(QtProperty *property, const QString &value);
    void setRegExp(QtProperty *property, const QRegularExpression &regExp);
    void setMaxLength(QtProperty *property, int maxLength);

Q_SIGNALS:
    void valueChanged(QtProperty *property, const QString &value);
    void regExpChanged(QtProperty *property, const QRegularExpression &regExp);
    void maxLengthChanged(QtProperty *property, int maxLength);

protected:
    void uninitializeProperty(QtProperty *property) override;
    void takeRowData(std::vector<std::shared_ptr<void>> &data) override
    {
        // Patterns are few and not plain memory: they stay on this thread.
        m_regExps.clear();
        QtValuePropertyManager::takeRowData(data);
    }

private:
    // The patterns of the rows that have one, by slot.
    QHash<std::uint32_t, QRegularExpression> m_regExps;
};

// Display-only date and time rows.
class QtDateTimePropertyManager : public QtValuePropertyManager<QtDateTimePropertyData>
{
    Q_OBJECT
public:
    explicit QtDateTimePropertyManager(QObject *parent = nullptr);

    QDateTime value(const QtProperty *property) const;

    // Local time as "yyyy-MM-dd HH:mm:ss".
    QString valueText(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    void setValue(QtProperty *property, const QDateTime &value);

Q_SIGNALS:
    void valueChanged(QtProperty *property, const QDateTime &value);
};

// Drop-down rows; the value is the position in the row's names (-1 without names).
class QtEnumPropertyManager : public QtValuePropertyManager<QtEnumPropertyData>
{
    Q_OBJECT
public:
    explicit QtEnumPropertyManager(QObject *parent = nullptr);

    int value(const QtProperty *property) const;
    QStringList enumNames(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    // Ignores a position outside the names.
    void setValue(QtProperty *property, int value);
    // Resets the value to the first name (or -1 without names).
    void setEnumNames(QtProperty *property, const QStringList &names);

Q_SIGNALS:
    void valueChanged(QtProperty *property, int value);
    void enumNamesChanged(QtProperty *property, const QStringList &names);
};
