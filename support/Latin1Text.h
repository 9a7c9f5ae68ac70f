// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringDecoder>

#include <string>

// The model keeps names and texts as the file has them, in Latin-1; this is them as text to
// show.
inline QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// A report's text: bytes of UTF-8 where they are (paths, the window's own words), else a
// model's Latin-1 text as it is.
inline QString reportText(const std::string &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return utf8.hasError() ? latin1(bytes) : text;
}

// The bytes of a report the window makes: its text as UTF-8, so a path keeps every character.
inline std::string reportBytes(const QString &text)
{
    return text.toUtf8().toStdString();
}
