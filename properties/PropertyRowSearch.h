// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QtAbstractPropertyBrowser;
class QtAbstractPropertyManager;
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
    // Gathers for about `milliseconds` (at least a few hundred rows) and comes back, so
    // that a big tree is gathered in slices; true once every row is.
    bool prepareSome(qint64 milliseconds);
    bool isPrepared() const { return m_gathered && m_pending.empty(); }
    // The value of `item` changed: its texts are taken again (its hint too).
    void rowChanged(const QtBrowserItem *item);
    // `property` changed, its rows made or not: its rows and the rows above them (which
    // may show its value) are taken again before the next search.
    void propertyChanged(const QtProperty *property);

    // Finds the matching rows in tree order (pre-order, as the tree shows them expanded);
    // returns how many there are.
    qsizetype find(const QString &text);
    // The same in steps: startFind() begins a search for `text` (gathering first if the rows
    // are not), and each findSome() searches on for about `milliseconds` (at least one
    // stretch of texts) and comes back; true once every hit is found. Until then the hits
    // are those found so far.
    void startFind(const QString &text);
    bool findSome(qint64 milliseconds);
    bool isFinding() const { return m_finding; }
    qsizetype hitCount() const { return qsizetype(m_hitPositions.size()); }
    // The position in tree order of each hit.
    const std::vector<qsizetype> &hitPositions() const { return m_hitPositions; }
    // The item of the row at `position` in tree order, made (with those above it) if it is
    // not yet; null for a position out of range or a row that is gone.
    QtBrowserItem *itemAt(qsizetype position) const;
    // The position of `item` in tree order, or -1.
    qsizetype rowPosition(const QtBrowserItem *item) const;
    qsizetype rowCount() const { return qsizetype(m_properties.size()); }
    // The managers of the rows gathered so far: a browser hears only of the managers of rows
    // it has made, so whoever keeps these texts current listens to these.
    const std::vector<QtAbstractPropertyManager *> &managers() const { return m_managers; }

private:
    void gather();
    void start();
    void addText(std::int32_t row, const QString &text);
    void retake(qsizetype position);
    void takeChangedProperties();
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
    // match spans two of them. Most texts are Latin-1 once folded: they are kept one after
    // the other in one block of a byte each, row i from m_starts[i], each ended by a zero.
    // A row whose text is not (or has changed since) is kept on its own in m_wide, and its
    // place in the block is zeros, which no search text holds.
    QByteArray m_narrow;
    std::vector<qsizetype> m_starts;
    std::unordered_map<std::int32_t, QString> m_wide;
    // The rows still to gather, the next one last.
    struct Pending
    {
        QtProperty *property;
        Place place;
    };
    std::vector<Pending> m_pending;
    std::vector<qsizetype> m_hitPositions;
    // The search under way: its folded text, its Latin-1 form for the block (empty when the
    // block cannot hold it) and how far into the block it has come.
    bool m_finding = false;
    QString m_needle;
    QByteArray m_narrowNeedle;
    qsizetype m_scanFrom = 0;
    // Changed since the last search; one pass over the rows finds them all.
    std::unordered_set<const QtProperty *> m_changedProperties;
    std::vector<QtAbstractPropertyManager *> m_managers;
    QtAbstractPropertyManager *m_lastManager = nullptr;
};
