// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeSelectionLink.h"

#include "EditorContext.h"
#include "GraphTreeLink.h"
#include "qtpropertybrowser.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"

#include <QTreeView>

namespace {

const ShaderGraph &shownGraph(const EditorContext &context)
{
    // With no graph open an empty static graph is passed, so GraphTreeLink always has one to read.
    static const ShaderGraph none;
    return context.graph() ? *context.graph() : none;
}

} // namespace

TreeSelectionLink::TreeSelectionLink(EditorContext &context, QObject *parent)
    : QObject(parent), m_context(context)
{
    connect(&context, &EditorContext::documentChanged, this, &TreeSelectionLink::followDocument);
    connect(&context.selection(), &EditorSelection::currentChanged, this,
            &TreeSelectionLink::onSelectionChanged);
    // Called once here so the tree already present is followed, not only trees from later document
    // changes.
    followDocument();
}

TreeSelectionLink::~TreeSelectionLink() = default;

void TreeSelectionLink::followDocument()
{
    // The old tree's connection is dropped first, so a replaced tree stops reporting its current
    // row.
    disconnect(m_treeConnection);
    if (QtTreePropertyBrowser *tree = m_context.tree()) {
        m_treeConnection = connect(tree, &QtTreePropertyBrowser::currentItemChanged, this,
                                   &TreeSelectionLink::onCurrentRowChanged);
    }
}

void TreeSelectionLink::onCurrentRowChanged(QtBrowserItem *row)
{
    // Rows made current by onSelectionChanged are not reported back to the selection.
    if (m_showing) {
        return;
    }
    const GraphTreeLink link(m_context.tree(), m_context.linker(), shownGraph(m_context));
    EditorSelection::Place place = EditorSelection::Place::ofGraphNode(link.nodeOfRow(row));
    if (row && m_context.linker()) {
        place.member = m_context.linker()->memberAddress(row->property());
    }
    // Passing this as origin lets onSelectionChanged ignore the change this link made itself.
    m_context.selection().setCurrent(place, this);
}

void TreeSelectionLink::onSelectionChanged(const void *origin)
{
    if (origin == this || !m_context.tree()) {
        return;
    }
    const EditorSelection::Place place = m_context.selection().current();
    const GraphTreeLink link(m_context.tree(), m_context.linker(), shownGraph(m_context));
    QtBrowserItem *row = nullptr;
    // A member is looked for first, then an input of the node, then the node itself; a place with
    // none of these shows nothing.
    if (place.member) {
        row = link.rowOfMember(place.member);
    } else if (place.input >= 0) {
        row = link.rowOfInput(place.graphNode(), place.input);
    } else if (place.element != EditorSelection::NoElement) {
        row = link.rowOfNode(place.graphNode());
    }
    if (!row) {
        return;
    }
    // The flag covers showRow, which changes the tree's current row and would otherwise call
    // onCurrentRowChanged.
    m_showing = true;
    link.showRow(row);
    if (place.member) {
        QtTreePropertyBrowser *tree = m_context.tree();
        tree->treeView()->scrollTo(tree->indexOf(row));
    }
    m_showing = false;
    // A value chosen without its element (an issue's row) tells the graph which node holds it.
    const int node = link.nodeOfRow(row);
    // When the row found belongs to another node than the place names, the place is set again with
    // that node and the same member.
    if (node != place.graphNode()) {
        EditorSelection::Place found = EditorSelection::Place::ofGraphNode(node);
        found.member = place.member;
        m_context.selection().setCurrent(found, this);
    }
}
