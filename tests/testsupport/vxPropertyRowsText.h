// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

class QtProperty;

// The rows under `topLevel` as UTF-8 text, one line per row in pre-order, LF line ends:
// two spaces per depth level, the label, " = " and the value text for value rows, and
// " (read-only)" when the row or one of its ancestors is disabled. Control characters in
// texts are written as \xHH so that every row stays on one line.
QByteArray rowsText(const QList<QtProperty *> &topLevel);

// Hands one piece of the text on; false stops the writing.
using RowsTextSink = std::function<bool(const char *data, qsizetype size)>;

// The same text in pieces of about `pieceSize` bytes, so a huge tree never needs the whole
// text in memory. False when `sink` refused a piece.
bool writeRowsText(const QList<QtProperty *> &topLevel, const RowsTextSink &sink,
                   qsizetype pieceSize = 64 * 1024);
