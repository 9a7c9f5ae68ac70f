// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyTreeShapeSelection.h"

#include "PropertyRowActions.h"
#include "PropertyRowTexts.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTreeView>

PropertyTreeShapeSelection::PropertyTreeShapeSelection(QtTreePropertyBrowser *browser,
                                                       vxPropertyLinker *linker,
                                                       PropertyRowActions *rowActions)
    : m_browser(browser), m_linker(linker), m_rowActions(rowActions)
{
}

QWidget *PropertyTreeShapeSelection::shapeWidget() const
{
    // m_browser is a QPointer, so once the browser is destroyed this returns null rather than a
    // dangling view.
    return m_browser ? m_browser->treeView() : nullptr;
}

std::optional<ShapeTarget> PropertyTreeShapeSelection::shapeTarget() const
{
    if (!m_browser || m_linker == nullptr) {
        return std::nullopt;
    }
    QtBrowserItem *item = m_browser->currentItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    // Only a row the linker maps to an entry gives a target; the entry's first member and, as a
    // one-element list, its second form it.
    const auto entry = m_linker->entryOfRow(item->property());
    if (!entry) {
        return std::nullopt;
    }
    return ShapeTarget{entry->first, {entry->second}};
}

bool PropertyTreeShapeSelection::copyOwnText()
{
    if (!m_browser || m_rowActions == nullptr) {
        return false;
    }
    QtBrowserItem *item = m_browser->currentItem();
    if (item == nullptr) {
        return false;
    }
    // The entry's own row (its group) is copied as an entry; any row inside it as text.
    const auto entry = m_linker->entryOfRow(item->property());
    // A row sitting directly under the group row of a ShaderElements entry is that entry's own
    // row; false leaves it to be copied as an entry.
    if (entry && entry->first.kind == ModelList::Kind::ShaderElements &&
        item->property()->parentProperty() == m_linker->listGroupRow(entry->first)) {
        return false;
    }
    // As the tree's own Ctrl+C: the value, else the hint, else the label.
    QtProperty *row = item->property();
    QString text = row->valueText();
    if (text.isEmpty()) {
        text = PropertyRowTexts::hint(row);
    }
    if (text.isEmpty()) {
        text = row->propertyName();
    }
    // True tells the caller the text copy happened.
    QGuiApplication::clipboard()->setText(text);
    return true;
}
