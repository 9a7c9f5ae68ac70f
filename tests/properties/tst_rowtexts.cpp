// SPDX-License-Identifier: GPL-3.0-or-later
// Hints and value descriptions of rows built by hand, for shapes the examples lack.
#include "PropertyRowTexts.h"
#include "qtpropertymanager.h"

#include <QTest>

#include <limits>

namespace {

// Rows made through the kit's managers; the managers own them.
struct Rows
{
    // Each manager owns the rows it adds, so every row lives exactly as long as this Rows object,
    // and each test builds a fresh one.
    QtGroupPropertyManager groups;
    QtStringPropertyManager strings;
    QtIntPropertyManager ints;

    // Adds a group row named `name` and hangs it under `parent` when one is given; with no parent
    // it stays a separate top row.
    QtProperty *group(const QString &name, QtProperty *parent = nullptr)
    {
        QtProperty *row = groups.addProperty(name);
        if (parent != nullptr) {
            parent->addSubProperty(row);
        }
        return row;
    }
    // `name` > Value = `value`, as class names and property names are shown.
    QtProperty *wrapped(const QString &name, const QString &value, QtProperty *parent)
    {
        // The wrapper is a group that carries the label, and its only child is a string row named
        // Value that holds the text, so a hint must look one level below a labelled row to find
        // its value.
        QtProperty *wrapper = group(name, parent);
        QtProperty *row = strings.addProperty(QStringLiteral("Value"));
        strings.setValue(row, value);
        wrapper->addSubProperty(row);
        return wrapper;
    }
};

} // namespace

class RowTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void objectDataNamesItsClass();
    void listShapes();
    void integerDescriptions_data();
    void integerDescriptions();
};

void RowTextsTest::objectDataNamesItsClass()
{
    Rows rows;
    // Builds Properties[0] > Name, Type, Data > ClassName. The expected hint joins the Name and
    // Type values with ": ", while the Data group alone is expected to give its ClassName value.
    QtProperty *property = rows.group(QStringLiteral("Properties[0]"));
    rows.wrapped(QStringLiteral("Name"), QStringLiteral("ColorScale"), property);
    rows.wrapped(QStringLiteral("Type"), QStringLiteral("eCColorScale"), property);
    QtProperty *data = rows.group(QStringLiteral("Data"), property);
    rows.wrapped(QStringLiteral("ClassName"), QStringLiteral("eCColorScale"), data);
    QCOMPARE(PropertyRowTexts::hint(property), QStringLiteral("ColorScale: eCColorScale"));
    QCOMPARE(PropertyRowTexts::hint(data), QStringLiteral("eCColorScale"));
    // Without a Type row it is not a named property, and without a class it says nothing.
    QtProperty *other = rows.group(QStringLiteral("Other"));
    rows.wrapped(QStringLiteral("Name"), QStringLiteral("X"), other);
    rows.group(QStringLiteral("Data"), other);
    QCOMPARE(PropertyRowTexts::hint(other), QString());
}

void RowTextsTest::listShapes()
{
    Rows rows;
    // A list label whose count is zero and which has no children is expected to read "0 items".
    QtProperty *empty = rows.group(QStringLiteral("Items[0]"));
    QCOMPARE(PropertyRowTexts::hint(empty), QStringLiteral("0 items"));
    // Items[2] has exactly two children, which matches its count; one of those children has a
    // child of its own, and that does not change the parent's hint.
    QtProperty *list = rows.group(QStringLiteral("Items[2]"));
    rows.group(QStringLiteral("Items[0]"), list);
    QtProperty *second = rows.group(QStringLiteral("Items[1]"), list);
    rows.group(QStringLiteral("A"), second);
    QCOMPARE(PropertyRowTexts::hint(list), QStringLiteral("2 items"));
    // An element is labelled like a list but holds other rows.
    QCOMPARE(PropertyRowTexts::hint(second), QString());
    // A count that disagrees with the number of children, a bracket with no name before it, and a
    // count that is not a number all give an empty hint.
    QtProperty *miscounted = rows.group(QStringLiteral("Items[3]"));
    rows.group(QStringLiteral("Items[0]"), miscounted);
    QCOMPARE(PropertyRowTexts::hint(miscounted), QString());
    QCOMPARE(PropertyRowTexts::hint(rows.group(QStringLiteral("[1]"))), QString());
    QCOMPARE(PropertyRowTexts::hint(rows.group(QStringLiteral("Items[x]"))), QString());
}

void RowTextsTest::integerDescriptions_data()
{
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<QString>("description");
    // `intMax` is used twice: as the top of the int range, and as the top of the last row, which
    // is expected as a whole number because only 0 to 4294967295 reads as 32-bit unsigned.
    const qint64 intMax = std::numeric_limits<int>::max();
    QTest::newRow("char") << qint64(0) << qint64(255) << "8-bit unsigned, 0 to 255";
    QTest::newRow("u16") << qint64(0) << qint64(65535) << "16-bit unsigned, 0 to 65535";
    QTest::newRow("u32") << qint64(0) << qint64(4294967295) << "32-bit unsigned, 0 to 4294967295";
    QTest::newRow("int") << qint64(std::numeric_limits<int>::min()) << intMax
                         << "32-bit signed, -2147483648 to 2147483647";
    // Any range that is not one of the four exact pairs above is expected to fall back to "Whole
    // number, MIN to MAX".
    QTest::newRow("other") << qint64(1) << qint64(10) << "Whole number, 1 to 10";
    QTest::newRow("half the u32 range") << qint64(0) << intMax << "Whole number, 0 to 2147483647";
}

void RowTextsTest::integerDescriptions()
{
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(QString, description);
    Rows rows;
    // The description depends only on the range set here, and a lone number row named Value is
    // expected to have no hint at all.
    QtProperty *row = rows.ints.addProperty(QStringLiteral("Value"));
    rows.ints.setRange(row, minimum, maximum);
    QCOMPARE(PropertyRowTexts::valueDescription(row), description);
    QCOMPARE(PropertyRowTexts::hint(row), QString());
}

QTEST_MAIN(RowTextsTest)
#include "tst_rowtexts.moc"
