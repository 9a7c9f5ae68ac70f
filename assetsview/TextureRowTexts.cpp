// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextureRowTexts.h"

#include "qtpropertybrowser.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QStyle>

namespace {

// Extends the material row texts with what became of texture paths. m_paths holds a PathState for
// each path row, and m_missingAbove holds the rows whose hints name a path that was not found.
// setPathState fills both and only clear empties them. hint, toolTip and decoration read them on
// each call, and translate looks strings up in the "TextureRowTexts" context.
QString translate(const char *text)
{
    return QCoreApplication::translate("TextureRowTexts", text);
}

} // namespace

QString TextureRowTexts::hint(const QtProperty *property) const
{
    const QString base = MaterialRowTexts::hint(property);
    // A row without a base hint gets no suffix, even when it is marked.
    if (!base.isEmpty() && m_missingAbove.contains(property)) {
        return translate("%1 (Texture not found)").arg(base);
    }
    return base;
}

QString TextureRowTexts::toolTip(const QtBrowserItem *item, bool editable) const
{
    const QString base = MaterialRowTexts::toolTip(item, editable);
    const PathState *state = pathState(item->property());
    if (!state) {
        return base;
    }
    // white-space:pre keeps the base tooltip's line breaks in rich text, and every inserted text
    // is escaped so paths and reasons show literally.
    QString html = QStringLiteral("<p style='white-space:pre'>") + base.toHtmlEscaped() +
                   QStringLiteral("</p>");
    if (!state->found) {
        html += QStringLiteral("<p><b>") + translate("Texture not found").toHtmlEscaped() +
                QStringLiteral("</b>: ") + state->reason.toHtmlEscaped() + QStringLiteral("</p>");
        return html;
    }
    html += QStringLiteral("<p>") + translate("Texture: %1").arg(state->file).toHtmlEscaped();
    if (!state->infoText.isEmpty()) {
        html += QStringLiteral("<br>") + state->infoText.toHtmlEscaped();
    }
    html += QStringLiteral("</p>");
    // The thumbnail is encoded as PNG in memory and embedded as a base64 data URI, so the tooltip
    // needs no file on disk.
    if (!state->thumbnail.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        state->thumbnail.save(&buffer, "PNG");
        html += QStringLiteral("<img src='data:image/png;base64,") +
                QString::fromLatin1(png.toBase64()) + QStringLiteral("'>");
    }
    return html;
}

QIcon TextureRowTexts::decoration(const QtProperty *property) const
{
    const PathState *state = pathState(property);
    if (state && !state->found) {
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    return QIcon();
}

void TextureRowTexts::setPathState(const QtProperty *row, const PathState &state,
                                   const QList<const QtProperty *> &above)
{
    m_paths.insert(row, state);
    // A found state unmarks nothing: rows stay in m_missingAbove until clear.
    if (!state.found) {
        for (const QtProperty *property : above) {
            m_missingAbove.insert(property);
        }
    }
}

void TextureRowTexts::clear()
{
    m_paths.clear();
    m_missingAbove.clear();
}

const TextureRowTexts::PathState *TextureRowTexts::pathState(const QtProperty *row) const
{
    const auto found = m_paths.constFind(row);
    // The pointer points into the hash and may be invalidated by the next setPathState or clear.
    return found == m_paths.constEnd() ? nullptr : &found.value();
}
