/*
 * Declares the property managers that hold the values behind the rows of a property browser, one
 * manager for each value type. Each manager that holds a value keeps a hash from a row to that
 * row's state. It reads the state back through const getters and changes it through public slots.
 * Each change is announced by a matching signal, which editors and listeners connect to.
 * valueText, variantValue and setVariantValue give every manager the same text view and QVariant
 * view through the abstract base.
 */
#pragma once

#include "qtpropertybrowser.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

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

// Integer rows: besides its value, each row keeps a range and the step its editor moves by, all in
// one Data entry per row.
class QtIntPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtIntPropertyManager(QObject *parent = nullptr);
    ~QtIntPropertyManager() override;

    int value(const QtProperty *property) const;
    int minimum(const QtProperty *property) const;
    int maximum(const QtProperty *property) const;
    int singleStep(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    QVariant variantValue(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    void setValue(QtProperty *property, int value);
    void setMinimum(QtProperty *property, int minimum);
    void setMaximum(QtProperty *property, int maximum);
    // Clamps the value into the new range.
    void setRange(QtProperty *property, int minimum, int maximum);
    void setSingleStep(QtProperty *property, int step);

Q_SIGNALS:
    void valueChanged(QtProperty *property, int value);
    void rangeChanged(QtProperty *property, int minimum, int maximum);
    void singleStepChanged(QtProperty *property, int step);

protected:
    void initializeProperty(QtProperty *property) override;
    void uninitializeProperty(QtProperty *property) override;

private:
    // State of one row. A row not yet given a range spans the whole int range, from -2147483648 to
    // 2147483647, and steps by 1.
    struct Data
    {
        int value = 0;
        // The literal 2147483648 does not fit an int, so writing -2147483648 would give a wider
        // type; subtracting 1 from -2147483647 keeps the smallest int an int expression.
        int minimum = -2147483647 - 1;
        int maximum = 2147483647;
        int singleStep = 1;
    };
    // Each row's state, keyed by the row's address; the key is const so the const getters can look
    // a row up without a cast.
    QHash<const QtProperty *, Data> m_values;
};

class QtBoolPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtBoolPropertyManager(QObject *parent = nullptr);
    ~QtBoolPropertyManager() override;

    bool value(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    QVariant variantValue(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    void setValue(QtProperty *property, bool value);

Q_SIGNALS:
    void valueChanged(QtProperty *property, bool value);

protected:
    void initializeProperty(QtProperty *property) override;
    void uninitializeProperty(QtProperty *property) override;

private:
    // One flag per row, keyed by the row's address like the other managers' tables.
    QHash<const QtProperty *, bool> m_values;
};

// Double rows with a range, a step, and the number of decimals the row shows and edits.
class QtDoublePropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtDoublePropertyManager(QObject *parent = nullptr);
    ~QtDoublePropertyManager() override;

    double value(const QtProperty *property) const;
    double minimum(const QtProperty *property) const;
    double maximum(const QtProperty *property) const;
    double singleStep(const QtProperty *property) const;
    int decimals(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    QVariant variantValue(const QtProperty *property) const override;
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

protected:
    void initializeProperty(QtProperty *property) override;
    void uninitializeProperty(QtProperty *property) override;

private:
    struct Data
    {
        double value = 0.0;
        // The default range stops at ±2147483647, far short of a double's own range, so a row
        // meant for larger values gets its range widened, as the float rows of vxPropertyLinker
        // do.
        double minimum = -2147483647.0;
        double maximum = 2147483647.0;
        double singleStep = 1.0;
        // Two decimals unless setDecimals says otherwise; vxPropertyLinker asks for 8 on its float
        // rows.
        int decimals = 2;
    };
    QHash<const QtProperty *, Data> m_values;
};

class QtStringPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    // maxLength of a row that has no limit.
    static constexpr int NoMaxLength = -1;

    explicit QtStringPropertyManager(QObject *parent = nullptr);
    ~QtStringPropertyManager() override;

    QString value(const QtProperty *property) const;
    // An empty pattern (the default) accepts any text.
    QRegularExpression regExp(const QtProperty *property) const;
    // Longest text the row accepts, in characters; NoMaxLength (the default) for none.
    int maxLength(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    QVariant variantValue(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    // Ignores a text that the row's pattern or maximum length refuses.
    void setValue(QtProperty *property, const QString &value);
    void setRegExp(QtProperty *property, const QRegularExpression &regExp);
    void setMaxLength(QtProperty *property, int maxLength);

Q_SIGNALS:
    void valueChanged(QtProperty *property, const QString &value);
    void regExpChanged(QtProperty *property, const QRegularExpression &regExp);
    void maxLengthChanged(QtProperty *property, int maxLength);

protected:
    void initializeProperty(QtProperty *property) override;
    void uninitializeProperty(QtProperty *property) override;

private:
    struct Data
    {
        QString value;
        QRegularExpression regExp;
        // Starts without a limit, so a new row takes text of any length until setMaxLength is
        // called.
        int maxLength = NoMaxLength;
    };
    QHash<const QtProperty *, Data> m_values;
};

// Display-only date and time rows.
class QtDateTimePropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtDateTimePropertyManager(QObject *parent = nullptr);
    ~QtDateTimePropertyManager() override;

    QDateTime value(const QtProperty *property) const;

    // Local time as "yyyy-MM-dd HH:mm:ss".
    QString valueText(const QtProperty *property) const override;
    QVariant variantValue(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    void setValue(QtProperty *property, const QDateTime &value);

Q_SIGNALS:
    void valueChanged(QtProperty *property, const QDateTime &value);

protected:
    void initializeProperty(QtProperty *property) override;
    void uninitializeProperty(QtProperty *property) override;

private:
    // Only the date-time is kept per row; there is no range or other setting.
    QHash<const QtProperty *, QDateTime> m_values;
};

// Drop-down rows; the value is the position in the row's names (-1 without names).
class QtEnumPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtEnumPropertyManager(QObject *parent = nullptr);
    ~QtEnumPropertyManager() override;

    int value(const QtProperty *property) const;
    QStringList enumNames(const QtProperty *property) const;

    QString valueText(const QtProperty *property) const override;
    QVariant variantValue(const QtProperty *property) const override;
    void setVariantValue(QtProperty *property, const QVariant &value) override;

public Q_SLOTS:
    // Ignores a position outside the names.
    void setValue(QtProperty *property, int value);
    // Resets the value to the first name (or -1 without names).
    void setEnumNames(QtProperty *property, const QStringList &names);

Q_SIGNALS:
    void valueChanged(QtProperty *property, int value);
    void enumNamesChanged(QtProperty *property, const QStringList &names);

protected:
    void initializeProperty(QtProperty *property) override;
    void uninitializeProperty(QtProperty *property) override;

private:
    struct Data
    {
        int value = -1;
        // The order of these names fixes what each value means: value n shows names[n].
        QStringList names;
    };
    QHash<const QtProperty *, Data> m_values;
};
