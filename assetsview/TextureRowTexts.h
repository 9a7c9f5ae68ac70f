// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PropertyRowTexts.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

class QtProperty;

// The material row texts, and for texture paths what became of them: a found path's
// tooltip names the file and shows the picture; a path not found has a warning mark and
// says "Texture not found" in its tooltip and in the hints of the rows above it.
class TextureRowTexts : public PropertyRowTexts::MaterialRowTexts
{
public:
    struct PathState
    {
        bool found = false;
        QString file;     // when found
        QString reason;   // when not
        QString infoText; // size, format, mip count, once decoded
        QImage thumbnail; // once decoded
    };

    QString hint(const QtProperty *property) const override;
    QString toolTip(const QtBrowserItem *item, bool editable) const override;
    QIcon decoration(const QtProperty *property) const override;

    // The path row `row` shows `state`; `above` are the rows whose hints name it.
    void setPathState(const QtProperty *row, const PathState &state,
                      const QList<const QtProperty *> &above);
    void clear();
    const PathState *pathState(const QtProperty *row) const;

private:
    QHash<const QtProperty *, PathState> m_paths;
    QSet<const QtProperty *> m_missingAbove;
};
