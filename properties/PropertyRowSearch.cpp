// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyRowSearch.h"

#include "PropertyRowTexts.h"
#include "qtpropertybrowser.h"

#include <QByteArrayMatcher>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>

void PropertyRowSearch::setBrowser(QtAbstractPropertyBrowser *browser)
{
    m_browser = browser;
    invalidate();
}

void PropertyRowSearch::invalidate()
{
    m_gathered = false;
    m_properties.clear();
    m_properties.shrink_to_fit();
    m_places.clear();
    m_places.shrink_to_fit();
    m_narrow = QByteArray();
    m_starts.clear();
    m_starts.shrink_to_fit();
    m_wide.clear();
    m_pending.clear();
    m_pending.shrink_to_fit();
    m_hitPositions.clear();
    m_finding = false;
    m_changedProperties.clear();
    m_managers.clear();
    m_lastManager = nullptr;
}

QString PropertyRowSearch::textOf(const QtProperty *property)
{
    QString text = property->propertyName();
    text += QLatin1Char('\n');
    text += property->valueText();
    text += QLatin1Char('\n');
    text += PropertyRowTexts::hint(property);
    // Folded in place: the texts are mostly ASCII, and a copy per row costs more than
    // the search itself.
    QChar *data = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = data[i].unicode();
        if (unit < 0x80) {
            if (unit >= u'A' && unit <= u'Z') {
                data[i] = QChar(char16_t(unit + (u'a' - u'A')));
            }
        } else if (!data[i].isSurrogate()) {
            data[i] = data[i].toCaseFolded();
        }
    }
    return text;
}

void PropertyRowSearch::addText(std::int32_t row, const QString &text)
{
    const qsizetype start = m_narrow.size();
    m_starts.push_back(start);
    bool narrow = true;
    for (const QChar unit : text) {
        if (unit.unicode() > 0xff || unit.unicode() == 0) {
            narrow = false;
            break;
        }
    }
    if (narrow) {
        // Grown here: reserve() lets the allocator move the block in place, where an
        // append that outgrows it copies it whole (a tenth of a second at tens of MB).
        const qsizetype needed = start + text.size() + 1;
        if (needed > m_narrow.capacity()) {
            m_narrow.reserve(std::max(needed, 2 * m_narrow.capacity()));
        }
        m_narrow.append(text.toLatin1());
    } else {
        m_wide.emplace(row, text);
    }
    m_narrow.append('\0');
}

void PropertyRowSearch::prepare()
{
    if (!isPrepared()) {
        gather();
    }
}

void PropertyRowSearch::rowChanged(const QtBrowserItem *item)
{
    if (!m_gathered || item == nullptr) {
        return;
    }
    const qsizetype position = rowPosition(item);
    if (position < 0 || std::size_t(position) >= m_starts.size()) {
        return;
    }
    retake(position);
}

void PropertyRowSearch::retake(qsizetype position)
{
    // The old text in the block is blanked; the new one is kept on its own.
    const qsizetype start = m_starts[std::size_t(position)];
    for (qsizetype i = start; i < m_narrow.size() && m_narrow.at(i) != '\0'; ++i) {
        m_narrow[i] = '\0';
    }
    m_wide.insert_or_assign(std::int32_t(position), textOf(m_properties[std::size_t(position)]));
}

void PropertyRowSearch::propertyChanged(const QtProperty *property)
{
    if (!m_gathered || property == nullptr) {
        return;
    }
    // Past this many, gathering again costs less than keeping each one apart.
    if (m_changedProperties.size() >= 4096) {
        invalidate();
        return;
    }
    m_changedProperties.insert(property);
}

void PropertyRowSearch::takeChangedProperties()
{
    if (m_changedProperties.empty()) {
        return;
    }
    const std::size_t gathered = m_starts.size();
    std::vector<bool> taken(gathered, false);
    for (std::size_t position = 0; position < gathered; ++position) {
        if (m_changedProperties.count(m_properties[position]) == 0) {
            continue;
        }
        for (qsizetype row = qsizetype(position); row >= 0 && !taken[std::size_t(row)];
             row = m_places[std::size_t(row)].parent) {
            taken[std::size_t(row)] = true;
            retake(row);
        }
    }
    m_changedProperties.clear();
}

void PropertyRowSearch::start()
{
    m_gathered = true;
    if (m_browser == nullptr) {
        return;
    }
    // The lists of rows grow side by side: from unlike sizes, so that they never move to
    // bigger blocks in the same slice. Three copies of a few million rows at once held the
    // window for a tenth of a second.
    m_properties.reserve(4096);
    m_places.reserve(5461);
    m_starts.reserve(6826);
    const QList<QtProperty *> topLevel = m_browser->properties();
    for (qsizetype i = topLevel.size(); i-- > 0;) {
        m_pending.push_back({topLevel.at(i), {-1, std::int32_t(i)}});
    }
}

bool PropertyRowSearch::prepareSome(qint64 milliseconds)
{
    if (!m_gathered) {
        start();
    }
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    // Depth first without recursion: deep files must not exhaust the stack.
    while (!m_pending.empty()) {
        // A row may take a while (a big file's rows are made as they are first walked).
        if (milliseconds >= 0 && (++count & 31) == 0 && clock.elapsed() >= milliseconds) {
            return false;
        }
        const Pending next = m_pending.back();
        m_pending.pop_back();
        const auto position = std::int32_t(m_properties.size());
        m_properties.push_back(next.property);
        m_places.push_back(next.place);
        // Neighbouring rows mostly share their manager: the list is looked at seldom.
        if (QtAbstractPropertyManager *manager = next.property->propertyManager();
            manager != m_lastManager) {
            m_lastManager = manager;
            if (std::find(m_managers.cbegin(), m_managers.cend(), manager) == m_managers.cend()) {
                m_managers.push_back(manager);
            }
        }
        addText(position, textOf(next.property));
        const QList<QtProperty *> &children = next.property->subPropertyList();
        for (qsizetype i = children.size(); i-- > 0;) {
            m_pending.push_back({children.at(i), {position, std::int32_t(i)}});
        }
    }
    m_pending.shrink_to_fit();
    return true;
}

void PropertyRowSearch::gather()
{
    prepareSome(-1);
}

qsizetype PropertyRowSearch::find(const QString &text)
{
    startFind(text);
    findSome(-1);
    return hitCount();
}

void PropertyRowSearch::startFind(const QString &text)
{
    m_hitPositions.clear();
    m_needle = text;
    for (QChar &unit : m_needle) {
        if (!unit.isSurrogate()) {
            unit = unit.toCaseFolded();
        }
    }
    m_narrowNeedle.clear();
    m_scanFrom = 0;
    m_finding = !m_needle.isEmpty();
    if (!m_finding) {
        return;
    }
    prepare();
    takeChangedProperties();
    // The block holds only Latin-1 texts: a needle that is not finds nothing there.
    bool narrow = true;
    for (const QChar unit : std::as_const(m_needle)) {
        if (unit.unicode() > 0xff || unit.unicode() == 0) {
            narrow = false;
            break;
        }
    }
    if (narrow) {
        m_narrowNeedle = m_needle.toLatin1();
    }
}

bool PropertyRowSearch::findSome(qint64 milliseconds)
{
    if (!m_finding) {
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    if (!m_narrowNeedle.isEmpty()) {
        const QByteArrayMatcher matcher(m_narrowNeedle);
        // A stretch takes well under a millisecond; the clock is read between stretches.
        constexpr qsizetype stretch = qsizetype(1) << 20;
        const qsizetype size = m_narrow.size();
        while (m_scanFrom < size) {
            const qsizetype end = std::min(size, m_scanFrom + stretch);
            // Only matches that start in this stretch are seen in it.
            const qsizetype limit = std::min(size, end + m_narrowNeedle.size() - 1);
            while (m_scanFrom < end) {
                const qsizetype at = matcher.indexIn(m_narrow.constData(), limit, m_scanFrom);
                if (at < 0) {
                    m_scanFrom = end;
                    break;
                }
                const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), at);
                m_hitPositions.push_back(qsizetype(next - m_starts.cbegin()) - 1);
                m_scanFrom = next == m_starts.cend() ? size : *next;
            }
            if (m_scanFrom < size && milliseconds >= 0 && clock.elapsed() >= milliseconds) {
                return false;
            }
        }
    }
    if (!m_wide.empty()) {
        for (const auto &[row, wide] : m_wide) {
            if (wide.contains(m_needle, Qt::CaseSensitive)) {
                m_hitPositions.push_back(row);
            }
        }
        std::sort(m_hitPositions.begin(), m_hitPositions.end());
        m_hitPositions.erase(std::unique(m_hitPositions.begin(), m_hitPositions.end()),
                             m_hitPositions.end());
    }
    m_finding = false;
    return true;
}

QtBrowserItem *PropertyRowSearch::itemAt(qsizetype position) const
{
    if (m_browser == nullptr || position < 0 || position >= rowCount()) {
        return nullptr;
    }
    std::vector<std::int32_t> line;
    for (std::int32_t row = std::int32_t(position); row >= 0;
         row = m_places[std::size_t(row)].parent) {
        line.push_back(row);
    }
    QtBrowserItem *item = m_browser->topLevelItem(m_properties[std::size_t(line.back())]);
    line.pop_back();
    // Down the line, making each item's children as they are needed.
    while (item != nullptr && !line.empty()) {
        const std::size_t row = std::size_t(line.back());
        line.pop_back();
        QtProperty *wanted = m_properties[row];
        const int place = m_places[row].row;
        QtBrowserItem *below = nullptr;
        if (place < item->childCount() && item->child(place)->property() == wanted) {
            below = item->child(place);
        } else {
            for (int i = 0; i < item->childCount() && below == nullptr; ++i) {
                if (item->child(i)->property() == wanted) {
                    below = item->child(i);
                }
            }
        }
        item = below;
    }
    return item;
}

qsizetype PropertyRowSearch::rowPosition(const QtBrowserItem *item) const
{
    if (item == nullptr || item->browser() != m_browser) {
        return -1;
    }
    // A row is its property under its line of parents: no property is twice a child of
    // one parent, nor twice at the top.
    const QtProperty *property = item->property();
    for (auto found = std::find(m_properties.cbegin(), m_properties.cend(), property);
         found != m_properties.cend();
         found = std::find(found + 1, m_properties.cend(), property)) {
        std::int32_t row = m_places[std::size_t(found - m_properties.cbegin())].parent;
        const QtBrowserItem *above = item->parent();
        while (row >= 0 && above != nullptr &&
               m_properties[std::size_t(row)] == above->property()) {
            row = m_places[std::size_t(row)].parent;
            above = above->parent();
        }
        if (row < 0 && above == nullptr) {
            return qsizetype(found - m_properties.cbegin());
        }
    }
    return -1;
}
