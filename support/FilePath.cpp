// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilePath.h"

#include <QFile>

#include <utility>

// The bytes are derived from the text by QFile's encoding, so they match what QFile itself would
// open.
FilePath::FilePath(const QString &text) : m_text(text), m_native(QFile::encodeName(text)) {}

FilePath::FilePath(QString text, QByteArray native)
    : m_text(std::move(text)), m_native(std::move(native))
{
}

FilePath FilePath::fromNative(const QByteArray &native)
{
    return FilePath(QFile::decodeName(native), native);
}

bool FilePath::hasNativeName() const
{
    // Compares the stored bytes with a fresh encoding of the text, so a pair built through this
    // class's text constructor always gives false.
    return m_native != QFile::encodeName(m_text);
}

FilePath FilePath::withSuffix(const QString &suffix) const
{
    return FilePath(m_text + suffix, m_native + QFile::encodeName(suffix));
}

FilePath FilePath::withoutSuffix(const QString &suffix) const
{
    Q_ASSERT(m_text.endsWith(suffix));
    const QByteArray nativeSuffix = QFile::encodeName(suffix);
    Q_ASSERT(m_native.endsWith(nativeSuffix));
    // Each half is chopped by its own suffix length, because an encoded suffix may hold more bytes
    // than characters.
    return FilePath(m_text.chopped(suffix.size()), m_native.chopped(nativeSuffix.size()));
}

QByteArray FilePath::nativeFolder() const
{
    // Works on the bytes, not the text: "/a/b" gives "/a", "/x" gives "/".
    const qsizetype slash = m_native.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    // The root keeps its slash.
    return m_native.left(slash == 0 ? 1 : slash);
}
