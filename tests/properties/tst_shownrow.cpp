// SPDX-License-Identifier: GPL-3.0-or-later
// When fuzz_rows takes a row read back from an edited file for the same row as before:
// an enumeration may turn between number row and drop-down as its value leaves or enters
// its table, and no other change of a row's shape passes.
#include "ShownRow.h"

#include <QTest>

#include <cstdint>
#include <limits>

using fuzzrows::ShownRow;

namespace {

// Rows made through the kit's managers, as the linker makes them; the managers own them.
struct Rows
{
    QtIntPropertyManager ints;
    QtEnumPropertyManager enums;
    QtDoublePropertyManager doubles;
    QtStringPropertyManager strings;
    QtGuidPropertyManager guids;

    // `shape` is "u32 N", "u16 N", "i32 N" (number rows over those ranges), "enum COUNT N"
    // (a drop-down of COUNT names), "float X", "text" or "guid".
    QtProperty *make(const QString &shape, const QString &name)
    {
        const QStringList words = shape.split(u' ');
        const QString &kind = words.at(0);
        if (kind == u"u32" || kind == u"u16" || kind == u"i32") {
            QtProperty *row = ints.addProperty(name);
            if (kind == u"u32") {
                ints.setRange(row, 0, std::numeric_limits<std::uint32_t>::max());
            } else if (kind == u"u16") {
                ints.setRange(row, 0, 65535);
            } else {
                ints.setRange(row, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max());
            }
            ints.setValue(row, words.at(1).toLongLong());
            return row;
        }
        if (kind == u"enum") {
            QtProperty *row = enums.addProperty(name);
            QStringList names;
            for (int i = 0; i < words.at(1).toInt(); ++i) {
                names << QStringLiteral("Choice%1").arg(i);
            }
            enums.setEnumNames(row, names);
            enums.setValue(row, words.at(2).toInt());
            return row;
        }
        if (kind == u"float") {
            QtProperty *row = doubles.addProperty(name);
            doubles.setValue(row, words.at(1).toDouble());
            return row;
        }
        if (kind == u"guid") {
            return guids.addProperty(name);
        }
        return strings.addProperty(name);
    }
};

// One case: the row before is `was`, named ColorComponent, at depth 2 and editable; the
// row after is `is`, named `isName` (empty: the same), at `isDepth`.
void addRow(const char *title, const char *was, const char *is, bool keeps, const char *isName = "",
            int isDepth = 2, bool isReadOnly = false)
{
    QTest::newRow(title) << QString::fromLatin1(was) << QString::fromLatin1(is)
                         << QString::fromLatin1(isName) << isDepth << isReadOnly << keeps;
}

ShownRow shown(QtProperty *property, int depth, bool readOnly)
{
    return {property, depth, readOnly, fuzzrows::kindOf(property)};
}

} // namespace

class ShownRowTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsShape_data();
    void keepsShape();
};

void ShownRowTest::keepsShape_data()
{
    QTest::addColumn<QString>("was");
    QTest::addColumn<QString>("is");
    QTest::addColumn<QString>("isName");
    QTest::addColumn<int>("isDepth");
    QTest::addColumn<bool>("isReadOnly");
    QTest::addColumn<bool>("keeps");

    // An enumeration follows its value.
    addRow("number edited into the table, now a drop-down", "u32 3", "enum 4 3", true);
    addRow("drop-down whose value left the table, now a number", "enum 4 3", "u32 16777217", true);
    addRow("number outside the table shown as a drop-down", "u32 16777217", "enum 4 3", false);
    addRow("value inside the table shown as a number", "enum 4 3", "u32 3", false);
    addRow("number into the table of another name", "u32 3", "enum 4 3", false, "ColorModifier");
    addRow("number into the table, one level deeper", "u32 3", "enum 4 3", false, "", 3);
    addRow("number into the table, now read-only", "u32 3", "enum 4 3", false, "", 2, true);

    // Only a number over all 32 bits can be an enumeration's.
    addRow("16-bit number as a drop-down", "u16 3", "enum 4 3", false);
    addRow("signed number as a drop-down", "i32 3", "enum 4 3", false);
    addRow("drop-down as a 16-bit number", "enum 4 3", "u16 7", false);

    // Every other change of kind is another tree.
    addRow("number as a float", "u32 3", "float 3", false);
    addRow("drop-down as a text", "enum 4 1", "text", false);
    addRow("text as a GUID", "text", "guid", false);

    // The same kind keeps the shape, whatever the value (values are compared apart).
    addRow("number, other value", "u32 5", "u32 7", true);
    addRow("drop-down, other choice", "enum 4 1", "enum 4 2", true);
    addRow("float, renamed", "float 1", "float 1", false, "Other");
    addRow("text, shallower", "text", "text", false, "", 1);
    addRow("GUID, now read-only", "guid", "guid", false, "", 2, true);
}

void ShownRowTest::keepsShape()
{
    QFETCH(QString, was);
    QFETCH(QString, is);
    QFETCH(QString, isName);
    QFETCH(int, isDepth);
    QFETCH(bool, isReadOnly);
    QFETCH(bool, keeps);

    const QString name = QStringLiteral("ColorComponent");
    Rows rows;
    const ShownRow before = shown(rows.make(was, name), 2, false);
    const ShownRow after =
        shown(rows.make(is, isName.isEmpty() ? name : isName), isDepth, isReadOnly);
    QCOMPARE(fuzzrows::keepsShape(before, after), keeps);
}

QTEST_MAIN(ShownRowTest)
#include "tst_shownrow.moc"
