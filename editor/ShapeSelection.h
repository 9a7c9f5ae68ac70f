// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModelList.h"

#include <QPoint>

#include <optional>
#include <vector>

class QWidget;

// What the shape actions (Add element, Duplicate, Delete, Copy, Cut, Paste, Move up and
// down) act on: a list of the document and the entries chosen in it.
struct ShapeTarget
{
    ModelList list;
    std::vector<int> indices; // sorted; empty when only the list is chosen
};

// A view that offers the shape actions implements this; the actions ask the view that has
// the focus (the tree, the graph) what it has chosen.
class ShapeSelection
{
public:
    virtual ~ShapeSelection() = default;

    // The widget whose focus makes this view the one the actions ask.
    virtual QWidget *shapeWidget() const = 0;
    // The chosen entries, or none when nothing the actions work on is chosen.
    virtual std::optional<ShapeTarget> shapeTarget() const = 0;
    // Where a new element goes, in layout coordinates (the graph: the pointer).
    virtual QPoint newElementPlace() const { return {}; }
    // Whether the element list was opened from this view (its canvas menu, say): the element
    // chosen goes to this view's place whatever has the focus by then.
    virtual bool placesNewElement() const { return false; }
    // The view's own Copy when what is chosen is no list entry (the tree copies a value);
    // false when it has none.
    virtual bool copyOwnText() { return false; }
    // Whether the element about to be added is to be linked by the view (a link let go on
    // the empty canvas); the add then calls linkNewElement inside its own undo step, once
    // the element is the last of the shader's list.
    virtual bool linksNewElement() const { return false; }
    virtual void linkNewElement() {}
};
