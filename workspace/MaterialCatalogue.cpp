// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaterialCatalogue.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>
#include <climits>
#include <vector>

namespace workspace {

// Every file found below each folder is cleaned and collected. A file below two given folders, or
// reached through overlapping folders, would appear twice, so the list is sorted and its
// duplicates are removed.
QStringList materialsBelow(const QStringList &folders)
{
    QStringList found;
    for (const QString &folder : folders) {
        QDirIterator walk(folder, {QStringLiteral("*._xmat")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            found.append(QDir::cleanPath(walk.next()));
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

namespace {

// Lower is better; INT_MAX: no match.
int rankOf(const QString &typed, const QString &path)
{
    // With no slash, lastIndexOf gives -1 and the name is the whole path.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(path).mid(slash + 1);
    const qsizetype at = name.indexOf(typed, 0, Qt::CaseInsensitive);
    if (at == 0) {
        return 0;
    }
    if (at > 0) {
        // A word starts after a separator or where a capital follows a small letter.
        const QChar before = name[at - 1];
        // For example, "glass" in "WindowGlass._xmat" sits after 'w' before 'G', so it ranks 1. In
        // "Fiberglass._xmat" it follows 'r' with a small 'g', so it ranks 2.
        const bool wordStart =
            !before.isLetterOrNumber() || (before.isLower() && name[at].isUpper());
        return wordStart ? 1 : 2;
    }
    if (path.contains(typed, Qt::CaseInsensitive)) {
        return 3;
    }
    // The letters in order, within the name without its extension.
    const QStringView stem =
        name.endsWith(QLatin1String("._xmat"), Qt::CaseInsensitive) ? name.chopped(6) : name;
    qsizetype from = 0;
    // Each letter is searched for after the previous one's match. For example, "wgl" in
    // "WindowGlass" finds w at 0, g at 6, l at 7 and ranks 4.
    for (const QChar c : typed) {
        from = stem.indexOf(c, from, Qt::CaseInsensitive);
        if (from < 0) {
            return INT_MAX;
        }
        ++from;
    }
    return 4;
}

} // namespace

QStringList rankMaterials(const QString &typed, const QStringList &paths, int limit)
{
    const QString wanted = typed.trimmed();
    std::vector<std::pair<int, const QString *>> ranked;
    for (const QString &path : paths) {
        // Empty input ranks every path 0, so the order falls to name length and then path.
        const int rank = wanted.isEmpty() ? 0 : rankOf(wanted, path);
        if (rank != INT_MAX) {
            ranked.emplace_back(rank, &path);
        }
    }
    const auto nameLength = [](const QString &path) {
        // The length counts the slash too; the same offset for every path leaves comparisons
        // unchanged.
        return path.size() - path.lastIndexOf(QLatin1Char('/'));
    };
    const auto better = [&](const auto &a, const auto &b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        const qsizetype lengthA = nameLength(*a.second);
        const qsizetype lengthB = nameLength(*b.second);
        return lengthA != lengthB ? lengthA < lengthB : *a.second < *b.second;
    };
    // A negative limit shows nothing. Only the first `shown` entries are sorted, which is all that
    // is returned.
    const std::size_t shown = std::min<std::size_t>(ranked.size(), std::size_t(std::max(limit, 0)));
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown),
                      ranked.end(), better);
    QStringList result;
    result.reserve(static_cast<qsizetype>(shown));
    for (std::size_t i = 0; i < shown; ++i) {
        result.append(*ranked[i].second);
    }
    return result;
}

} // namespace workspace
