// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphTreeLink.h"

#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "qtpropertybrowser.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"

namespace {

const QString ElementPrefix = QStringLiteral("ShaderElements[");

bool isElementRow(QtBrowserItem *row)
{
    // A row counts only when its parent's name also starts with the prefix. Nested groups of that
    // kind fail this test at their top level.
    return row && row->parent() && row->property()->propertyName().startsWith(ElementPrefix) &&
           row->parent()->property()->propertyName().startsWith(ElementPrefix);
}

QtBrowserItem *ancestor(QtBrowserItem *row, int levels)
{
    // Stops early at the root and returns null, when fewer than `levels` ancestors exist.
    for (int i = 0; i < levels && row; ++i) {
        row = row->parent();
    }
    return row;
}

} // namespace

GraphTreeLink::GraphTreeLink(QtTreePropertyBrowser *browser, vxPropertyLinker *linker,
                             const ShaderGraph &graph)
    : m_browser(browser), m_linker(linker), m_graph(graph)
{
}

QtBrowserItem *GraphTreeLink::rowOfMember(const void *member) const
{
    // With no browser, no linker or no member there is nothing to look up.
    if (!m_browser || !m_linker || !member) {
        return nullptr;
    }
    // The member's rows, and an item for one of them: made if the row was never opened.
    for (QtProperty *property : m_linker->propertiesOf(member)) {
        const QList<QtBrowserItem *> items = m_browser->items(property);
        // A property with no item in the browser is skipped in favour of the member's next
        // property.
        if (!items.isEmpty()) {
            return items.first();
        }
    }
    return nullptr;
}

QtBrowserItem *GraphTreeLink::rowOfNode(int node) const
{
    if (node < 0 || std::size_t(node) >= m_graph.nodes.size()) {
        return nullptr;
    }
    const GraphNode &graphNode = m_graph.nodes[std::size_t(node)];
    QtBrowserItem *row = nullptr;
    // An element node is found by its base's token Guid, and a node without a base by its first
    // input's token.
    if (graphNode.base) {
        row = rowOfMember(graphNode.base->Token.Guid);
    } else if (!graphNode.inputs.empty()) {
        row = rowOfMember(graphNode.inputs.front().token);
    }
    if (graphNode.isOutput()) {
        // Guid, Token, the element base and the shader base lie between the token's row and
        // the shader's own group.
        return ancestor(row, 4);
    }
    // Climbs to the nearest element group. The result is null if the row lies in none.
    while (row && !isElementRow(row)) {
        row = row->parent();
    }
    return row;
}

QtBrowserItem *GraphTreeLink::rowOfInput(int node, int input) const
{
    if (node < 0 || std::size_t(node) >= m_graph.nodes.size()) {
        return nullptr;
    }
    const auto &inputs = m_graph.nodes[std::size_t(node)].inputs;
    if (input < 0 || std::size_t(input) >= inputs.size()) {
        return nullptr;
    }
    // Guid and Token lie between the token's row and the proxy's group.
    return ancestor(rowOfMember(inputs[std::size_t(input)].token), 2);
}

int GraphTreeLink::nodeOfRow(QtBrowserItem *row) const
{
    if (!row) {
        return -1;
    }
    // The output node's row is found once, to be compared with each ancestor below.
    QtBrowserItem *output = rowOfNode(0);
    for (QtBrowserItem *item = row; item; item = item->parent()) {
        if (isElementRow(item)) {
            bool ok = false;
            const QString name = item->property()->propertyName();
            // Example: "ShaderElements[3]" gives "3" once the prefix and the closing bracket are
            // cut, so node 4, because node 0 is the output.
            const int index =
                name.mid(ElementPrefix.size(), name.size() - ElementPrefix.size() - 1).toInt(&ok);
            // The bound keeps index + 1 within the graph's nodes.
            return ok && index >= 0 && std::size_t(index) + 1 < m_graph.nodes.size() ? index + 1
                                                                                     : -1;
        }
        if (item == output) {
            return 0;
        }
    }
    return -1;
}

void GraphTreeLink::showRow(QtBrowserItem *row) const
{
    if (!m_browser || !row) {
        return;
    }
    // Every ancestor is expanded first, so the current row can be seen.
    for (QtBrowserItem *item = row->parent(); item; item = item->parent()) {
        m_browser->setExpanded(item, true);
    }
    m_browser->setCurrentItem(row);
}
