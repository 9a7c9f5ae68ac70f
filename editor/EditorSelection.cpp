// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorSelection.h"

#include <algorithm>

EditorSelection::EditorSelection(QObject *parent) : QObject(parent) {}

void EditorSelection::setCurrent(const Place &place, const void *origin)
{
    // Announced even when the place is the same: chosen again, it is shown again in the
    // other views (which may have scrolled or marked something else since).
    m_current = place;
    emit currentChanged(origin);
}

void EditorSelection::setSelectedElements(std::vector<int> elements, const void *origin)
{
    std::sort(elements.begin(), elements.end());
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
    if (elements == m_selected) {
        return;
    }
    m_selected = std::move(elements);
    emit selectedElementsChanged(origin);
}

void EditorSelection::clear()
{
    if (!m_current.isEmpty() || m_current.input >= 0) {
        setCurrent(Place());
    }
    setSelectedElements({});
}
