// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuidLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QRegularExpression &nonHex()
{
    static const QRegularExpression expression(QStringLiteral("[^0123456789abcdefABCDEF]"));
    return expression;
}

bool isNonHex(QChar c)
{
    return !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
}

qsizetype countNonHex(QStringView text)
{
    qsizetype count = 0;
    for (QChar c : text) {
        if (isNonHex(c)) {
            ++count;
        }
    }
    return count;
}

bool isDashPosition(int position)
{
    return position == 9 || position == 14 || position == 19 || position == 24;
}

constexpr int GuidTextLength = 38;
constexpr int GuidDigits = 32;
// Braces and dashes in an intact GUID text.
constexpr int GuidSeparators = 6;

} // namespace

GuidLineEdit::GuidLineEdit(QWidget *parent)
    : QLineEdit(parent), lastCursorPosition(cursorPosition())
{
    connect(this, &QLineEdit::textChanged, this, &GuidLineEdit::onNonGuidTextChanged);
}

void GuidLineEdit::onNonGuidTextChanged(QString text)
{
    if (text == QLatin1String("#GUID")) {
        enterGuidMode();
    } else if (text == QLatin1String("#NOGUID")) {
        disconnect(this, &QLineEdit::textChanged, this, &GuidLineEdit::onNonGuidTextChanged);
    }
}

void GuidLineEdit::enterGuidMode()
{
    disconnect(this, &QLineEdit::textChanged, this, &GuidLineEdit::onNonGuidTextChanged);
    // Every position takes one character, upper-cased; cleared positions show as the
    // blank "f", which no real (upper-case) digit can be mistaken for.
    setInputMask(QStringLiteral(">") + QString(GuidTextLength, u'X') + QStringLiteral(";f"));
    connect(this, &QLineEdit::textEdited, this, &GuidLineEdit::onTextChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this, &GuidLineEdit::onCursorPosChanged);
    onTextChanged(QString());
}

void GuidLineEdit::onTextChanged(QString text)
{
    blockSignals(true);
    int pos = cursorPosition();
    const int delta = pos - lastCursorPosition;
    int extra = 0;

    if (delta == 1 && pos >= 1 && pos <= text.size() && isNonHex(text.at(pos - 1))) {
        // A typed character that is no hex digit.
        text[pos - 1] = u'0';
        QApplication::beep();
    } else if (delta == -1 && isDashPosition(pos) && pos < text.size()) {
        // The backspace cleared a dash: the digit before it is the one to go.
        text[pos - 1] = text.at(pos);
        text[pos] = u'-';
        --pos;
    } else if (delta >= 2) {
        // A paste: its non-hex characters become zeros.
        QString pasted = text.mid(lastCursorPosition, delta);
        if (pasted.contains(nonHex())) {
            for (QChar &c : pasted) {
                if (isNonHex(c)) {
                    c = u'0';
                }
            }
            QApplication::beep();
        }
        text.replace(lastCursorPosition, pasted.size(), pasted);
        // The separators the paste overwrote; as many digits after it make room.
        extra = GuidSeparators - int(countNonHex(text));
    }

    const int digitIndex = pos - int(countNonHex(QStringView(text).left(std::max(pos, 0))));

    QString digits = text;
    digits.remove(nonHex());
    digits.append(QString(GuidDigits, u'0'));
    if (extra > 0) {
        digits.remove(digitIndex, extra);
    }
    digits.truncate(GuidDigits);
    // A short paste over the whole (selected) text leaves fewer digits than the separators
    // it seems to have overwritten; zeros fill up, so the text stays a whole GUID.
    if (digits.size() < GuidDigits) {
        digits.append(QString(GuidDigits - digits.size(), u'0'));
    }

    QString guid = QStringLiteral("{") + digits;
    guid.insert(9, u'-');
    guid.insert(14, u'-');
    guid.insert(19, u'-');
    guid.insert(24, u'-');
    guid.append(u'}');

    int cursorTarget = digitIndex;
    if (digitIndex < 8) {
        cursorTarget += 1;
    } else if (digitIndex < 12) {
        cursorTarget += 2;
    } else if (digitIndex < 16) {
        cursorTarget += 3;
    } else if (digitIndex < 20) {
        cursorTarget += 4;
    } else {
        cursorTarget += 5;
    }

    setText(guid.toUpper());
    blockSignals(false);
    if (cursorTarget <= GuidTextLength) {
        setCursorPosition(cursorTarget);
    }
    emit guidChanged(guid.toUpper());
}

void GuidLineEdit::onCursorPosChanged(int oldP, int newP)
{
    if (hasSelectedText()) {
        // Only whole-text selections: a partial one would let an edit break the layout.
        setSelection(0, GuidTextLength);
        return;
    }
    const int direction = newP >= oldP ? 1 : -1;
    int target = newP;
    if (newP == 0) {
        target = 1;
    } else if (isDashPosition(newP)) {
        target = newP + direction;
    } else {
        target = std::min(newP, 36);
    }
    lastCursorPosition = target;
    setCursorPosition(target);
    // After the move above: its own report (newP 36) must not decide this.
    m_afterLastDigit = newP == GuidTextLength - 1;
}

// The mask's blank character is a lower-case "f", and the line edit takes a typed or
// pasted "f" for a blank: the digit would be refused or dropped. Upper-casing the
// input first lets "f" reach the mask as the digit it is.
void GuidLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (isGuidMode()) {
        if (event->matches(QKeySequence::Paste)) {
            pasteUpperCase();
            event->accept();
            return;
        }
        if (isSeparatorInPlace(event->text())) {
            event->accept();
            return;
        }
        const QString text = event->text();
        if (text.contains(u'f')) {
            QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper(),
                            event->isAutoRepeat(), ushort(event->count()));
            QLineEdit::keyPressEvent(&upper);
            event->setAccepted(upper.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// A brace or dash typed where the written form has just put one is taken as that very
// separator, so that a GUID typed in its written form comes out as typed: "{" on the first
// digit, "-" on the first digit of a group (the cursor has just stepped over the dash),
// "}" after the last digit.
bool GuidLineEdit::isSeparatorInPlace(const QString &typed) const
{
    if (typed.size() != 1 || hasSelectedText()) {
        return false;
    }
    const int pos = cursorPosition();
    switch (typed.at(0).unicode()) {
    case u'{':
        return pos == 1;
    case u'-':
        return isDashPosition(pos - 1);
    case u'}':
        return m_afterLastDigit && pos == GuidTextLength - 2;
    default:
        return false;
    }
}

void GuidLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (!isGuidMode()) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString pasteShortcut =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *action : menu->actions()) {
        if (!pasteShortcut.isEmpty() && action->text().endsWith(pasteShortcut)) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &GuidLineEdit::pasteUpperCase);
        }
    }
    menu->popup(event->globalPos());
}

void GuidLineEdit::pasteUpperCase()
{
    if (isReadOnly()) {
        return;
    }
    const QString clip = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!clip.isEmpty() || hasSelectedText()) {
        insert(clip.toUpper());
    }
}
