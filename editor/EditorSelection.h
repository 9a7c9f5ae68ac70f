// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <vector>

// What the user has chosen in the open material, shared by every view: the current place
// (an element, one of its inputs, a member) and the selected elements. A view sets it when
// the user picks something in it and follows it when another view does; no view selects in
// another's widgets.
class EditorSelection : public QObject
{
    Q_OBJECT

public:
    // Element indices are those of the shader's element list; the shader's own node (the
    // graph's output) is ShaderOwn.
    static constexpr int NoElement = -2;
    static constexpr int ShaderOwn = -1;

    struct Place
    {
        int element = NoElement;
        // An input of the element, in the graph's order; -1 for the element itself.
        int input = -1;
        // The model member of the current value, when a value is current.
        const void *member = nullptr;

        bool operator==(const Place &) const = default;
        bool isEmpty() const { return element == NoElement && member == nullptr; }
        // The graph's node of the element (its output is node 0), or -1.
        int graphNode() const { return element == NoElement ? -1 : element + 1; }
        static Place ofGraphNode(int node, int input = -1)
        {
            return {node < 0 ? NoElement : node - 1, input, nullptr};
        }
    };

    explicit EditorSelection(QObject *parent = nullptr);

    const Place &current() const { return m_current; }
    // `origin` is the view that made the change; it need not follow its own choice. A place
    // set again is announced again.
    void setCurrent(const Place &place, const void *origin = nullptr);

    // Sorted, without duplicates.
    const std::vector<int> &selectedElements() const { return m_selected; }
    void setSelectedElements(std::vector<int> elements, const void *origin = nullptr);

    // Forgets everything (another document is shown); announces only what changes.
    void clear();

signals:
    void currentChanged(const void *origin);
    void selectedElementsChanged(const void *origin);

private:
    Place m_current;
    std::vector<int> m_selected;
};
