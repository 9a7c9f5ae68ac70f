#pragma once

#include <QByteArray>
#include <QList>

class QtProperty;

// The rows under `topLevel` as UTF-8 text, one line per row in pre-order, LF line ends:
// two spaces per depth level, the label, " = " and the value text for value rows, and
// " (read-only)" when the row or one of its ancestors is disabled. Control characters in
// texts are written as \xHH so that every row stays on one line.
QByteArray rowsText(const QList<QtProperty *> &topLevel);
