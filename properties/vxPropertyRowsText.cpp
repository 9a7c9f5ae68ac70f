/*
 * Writes the property tree as indented text, one line per row. rowsText walks the top-level rows
 * and appendRows recurses into children in pre-order, passing each row's read-only state down.
 * valueText chooses the value text by the row's manager type, and escapedText keeps control
 * characters from breaking lines.
 */
#include "vxPropertyRowsText.h"

#include "qtpropertymanager.h"

#include <QDateTime>

namespace {

// Works on UTF-8 bytes, so bytes of 0x80 and above pass unchanged and multi-byte characters stay
// whole. Only C0 controls and DEL become escapes: a tab (0x09) is written as \x09.
QByteArray escapedText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            escaped += "\\x";
            // Padded to two upper-case hex digits, so 0x0A gives "0A" and not "a".
            escaped += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The value text of a row, or nothing for a group row (and a row of an unknown manager).
bool valueText(QtProperty *property, QByteArray *text)
{
    QtAbstractPropertyManager *manager = property->propertyManager();
    if (auto *integers = qobject_cast<QtIntPropertyManager *>(manager)) {
        *text = QByteArray::number(integers->value(property));
    } else if (auto *doubles = qobject_cast<QtDoublePropertyManager *>(manager)) {
        *text = QByteArray::number(doubles->value(property), 'f', 8);
    } else if (auto *booleans = qobject_cast<QtBoolPropertyManager *>(manager)) {
        *text = booleans->value(property) ? "True" : "False";
    } else if (auto *strings = qobject_cast<QtStringPropertyManager *>(manager)) {
        *text = escapedText(strings->value(property));
    } else if (auto *dateTimes = qobject_cast<QtDateTimePropertyManager *>(manager)) {
        *text = dateTimes->value(property)
                    .toLocalTime()
                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .toUtf8();
    } else if (auto *enums = qobject_cast<QtEnumPropertyManager *>(manager)) {
        const QStringList names = enums->enumNames(property);
        const int index = enums->value(property);
        *text = index >= 0 && index < names.size() ? escapedText(names.at(index)) : QByteArray();
    } else {
        // Group rows and rows of other managers get no " = " part.
        return false;
    }
    return true;
}

void appendRows(QByteArray &out, QtProperty *property, int depth, bool ancestorDisabled)
{
    // Once a row is disabled, every row below it is marked read-only, whatever its own state.
    const bool readOnly = ancestorDisabled || !property->isEnabled();
    out += QByteArray(depth * 2, ' ');
    out += escapedText(property->propertyName());
    QByteArray value;
    if (valueText(property, &value)) {
        out += " = ";
        out += value;
    }
    if (readOnly) {
        out += " (read-only)";
    }
    out += '\n';
    const QList<QtProperty *> children = property->subProperties();
    for (QtProperty *child : children) {
        // Each level indents two more spaces, so a row at depth 2 starts with four.
        appendRows(out, child, depth + 1, readOnly);
    }
}

} // namespace

QByteArray rowsText(const QList<QtProperty *> &topLevel)
{
    QByteArray out;
    for (QtProperty *property : topLevel) {
        appendRows(out, property, 0, false);
    }
    return out;
}
