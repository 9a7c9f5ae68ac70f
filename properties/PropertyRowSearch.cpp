#include "PropertyRowSearch.h"

#include "PropertyRowTexts.h"
#include "qtpropertybrowser.h"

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
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_hits.clear();
    m_hitPositions.clear();
}

QString PropertyRowSearch::textOf(const QtBrowserItem *item)
{
    const QtProperty *property = item->property();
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

void PropertyRowSearch::prepare()
{
    if (!m_gathered) {
        gather();
    }
}

void PropertyRowSearch::rowChanged(const QtBrowserItem *item)
{
    if (!m_gathered || item == nullptr) {
        return;
    }
    const qsizetype position = rowPosition(item);
    if (position >= 0) {
        m_texts[std::size_t(position)] = textOf(item);
    }
}

void PropertyRowSearch::gather()
{
    m_gathered = true;
    if (m_browser == nullptr) {
        return;
    }
    QList<QtBrowserItem *> pending;
    const QList<QtBrowserItem *> topLevel = m_browser->topLevelItems();
    for (auto it = topLevel.crbegin(); it != topLevel.crend(); ++it) {
        pending.append(*it);
    }
    // Depth first without recursion: deep files must not exhaust the stack.
    while (!pending.isEmpty()) {
        QtBrowserItem *item = pending.takeLast();
        m_rows.push_back(item);
        m_texts.push_back(textOf(item));
        for (int i = item->childCount() - 1; i >= 0; --i) {
            pending.append(item->child(i));
        }
    }
}

const std::vector<QtBrowserItem *> &PropertyRowSearch::find(const QString &text)
{
    m_hits.clear();
    m_hitPositions.clear();
    QString needle = text;
    for (QChar &unit : needle) {
        if (!unit.isSurrogate()) {
            unit = unit.toCaseFolded();
        }
    }
    if (needle.isEmpty()) {
        return m_hits;
    }
    if (!m_gathered) {
        gather();
    }
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        if (m_texts[i].contains(needle, Qt::CaseSensitive)) {
            m_hits.push_back(m_rows[i]);
            m_hitPositions.push_back(qsizetype(i));
        }
    }
    return m_hits;
}

qsizetype PropertyRowSearch::rowPosition(const QtBrowserItem *item) const
{
    const auto found = std::find(m_rows.cbegin(), m_rows.cend(), item);
    return found == m_rows.cend() ? -1 : qsizetype(found - m_rows.cbegin());
}
