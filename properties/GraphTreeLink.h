// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QtBrowserItem;
class QtTreePropertyBrowser;
class ShaderGraph;
class vxPropertyLinker;

// Finds the rows of the property tree that belong to the graph's nodes and inputs, and back.
// Rows are found by the members the linker registered for them, so no row text is trusted
// beyond the element list's "ShaderElements[i]" groups.
class GraphTreeLink
{
public:
    GraphTreeLink(QtTreePropertyBrowser *browser, vxPropertyLinker *linker,
                  const ShaderGraph &graph);

    // The element's group row ("ShaderElements[i]"), or for the output node the group of
    // the shader's class data; null when it cannot be found.
    QtBrowserItem *rowOfNode(int node) const;
    // The proxy's group row (e.g. "ColorSrc1").
    QtBrowserItem *rowOfInput(int node, int input) const;
    // The node whose element holds `row` (at any depth), the output node for the shader's
    // own rows outside the element list, -1 for rows of neither.
    int nodeOfRow(QtBrowserItem *row) const;

    // The first row of `member` (made if it was never opened), or null.
    QtBrowserItem *rowOfMember(const void *member) const;

    // Opens the ancestors of `row` and makes it current.
    void showRow(QtBrowserItem *row) const;

private:

    QtTreePropertyBrowser *m_browser;
    vxPropertyLinker *m_linker;
    const ShaderGraph &m_graph;
};
