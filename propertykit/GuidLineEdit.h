// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

// The editor of every text row. It starts undecided; the first marker text it is
// given ("#GUID" or "#NOGUID") makes it a GUID editor or a plain line edit for good.
class GuidLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit GuidLineEdit(QWidget *parent = nullptr);

    qint32 lastCursorPosition;

Q_SIGNALS:
    // The normalized 38-character text after each user edit in GUID mode.
    void guidChanged(QString);
    // A user edit of a plain text row that the row can store (the factory says which).
    void storableTextEdited(const QString &text);

private Q_SLOTS:
    void onNonGuidTextChanged(QString text);
    void onTextChanged(QString text);
    void onCursorPosChanged(int oldP, int newP);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void enterGuidMode();
    bool isGuidMode() const { return !inputMask().isEmpty(); }
    void pasteUpperCase();
    bool isSeparatorInPlace(const QString &typed) const;

    // The cursor came to rest on the last digit from behind it: that digit was just typed
    // (or the user clicked before the closing brace).
    bool m_afterLastDigit = false;
};
