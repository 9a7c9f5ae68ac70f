// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QtAbstractPropertyBrowser;
class QtBrowserItem;
class QtProperty;

// Finds rows of a browser whose label, value or hint holds a text, ignoring case, collapsed
// rows included. The rows' texts are gathered on the first search and kept until
// invalidate(), so each keystroke only scans them. Rows are gathered from the properties,
// so rows nobody opened need no items; a hit's item is made when it is asked for.
class PropertyRowSearch
{
public:
    void setBrowser(QtAbstractPropertyBrowser *browser);
    // Rows came or went: gather again on the next search.
    void invalidate();
    // Gathers the rows' texts now, if they are not, so that no search has to.
    void prepare();
    // The value of `item` changed: its texts are taken again (its hint too).
    void rowChanged(const QtBrowserItem *item);

    // Finds the matching rows in tree order (pre-order, as the tree shows them expanded);
    // returns how many there are.
    qsizetype find(const QString &text);
    qsizetype hitCount() const { return qsizetype(m_hitPositions.size()); }
    // The position in tree order of each hit.
    const std::vector<qsizetype> &hitPositions() const { return m_hitPositions; }
    // The item of the row at `position` in tree order, made (with those above it) if it is
    // not yet; null for a position out of range or a row that is gone.
    QtBrowserItem *itemAt(qsizetype position) const;
    // The position of `item` in tree order, or -1.
    qsizetype rowPosition(const QtBrowserItem *item) const;
    qsizetype rowCount() const { return qsizetype(m_properties.size()); }

private:
    void gather();
    static QString textOf(const QtProperty *property);

    QtAbstractPropertyBrowser *m_browser = nullptr;
    bool m_gathered = false;
    // Each row in tree order: its property, the position of its parent row (-1 at the top)
    // and its place among its parent's children.
    std::vector<QtProperty *> m_properties;
    struct Place
    {
        std::int32_t parent;
        std::int32_t row;
    };
    std::vector<Place> m_places;
    // Label, value and hint of each row, case-folded, separated by a line break so that no
    // match spans two of them.
    std::vector<QString> m_texts;
    std::vector<qsizetype> m_hitPositions;
};
