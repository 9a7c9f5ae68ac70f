#pragma once

#include <QString>

#include <vector>

class QtAbstractPropertyBrowser;
class QtBrowserItem;

// Finds rows of a browser whose label, value or hint holds a text, ignoring case, collapsed
// rows included. The rows' texts are gathered on the first search and kept until
// invalidate(), so each keystroke only scans them.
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

    // The matching rows in tree order (pre-order, as the tree shows them expanded).
    const std::vector<QtBrowserItem *> &find(const QString &text);
    const std::vector<QtBrowserItem *> &hits() const { return m_hits; }
    // The position of `item` in tree order, or -1.
    qsizetype rowPosition(const QtBrowserItem *item) const;
    // The position in tree order of each hit, parallel to hits().
    const std::vector<qsizetype> &hitPositions() const { return m_hitPositions; }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }

private:
    void gather();
    static QString textOf(const QtBrowserItem *item);

    QtAbstractPropertyBrowser *m_browser = nullptr;
    bool m_gathered = false;
    std::vector<QtBrowserItem *> m_rows;
    // Label, value and hint of each row, case-folded, separated by a line break so that no
    // match spans two of them.
    std::vector<QString> m_texts;
    std::vector<QtBrowserItem *> m_hits;
    std::vector<qsizetype> m_hitPositions;
};
