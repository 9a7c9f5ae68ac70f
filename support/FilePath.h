// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A file's name twice: as text to show, and as the bytes the system knows the file by.
// For most names one follows from the other. A name whose bytes are no valid text in the
// locale's encoding (given on a command line, found in a folder) does not survive a trip
// through QString, so it travels as this pair from where it was found to where it is used.
class FilePath
{
public:
    FilePath() = default;
    // A name that exists only as text reaches the file QFile would reach.
    explicit FilePath(const QString &text);
    FilePath(QString text, QByteArray native);
    // A name known by its bytes, shown as the locale decodes them.
    static FilePath fromNative(const QByteArray &native);

    const QString &text() const { return m_text; }
    const QByteArray &native() const { return m_native; }
    bool isEmpty() const { return m_native.isEmpty(); }
    // Whether the bytes are other than the text alone would give.
    bool hasNativeName() const;

    // A name that adds `suffix` to this one's end (NAME gives NAME.json).
    FilePath withSuffix(const QString &suffix) const;
    // A name without `suffix`, which this one's text ends in (NAME.json gives NAME).
    FilePath withoutSuffix(const QString &suffix) const;
    // The folder that holds the file, as the system names it ("." for a bare name).
    QByteArray nativeFolder() const;

    friend bool operator==(const FilePath &, const FilePath &) = default;

private:
    QString m_text;
    QByteArray m_native;
};
