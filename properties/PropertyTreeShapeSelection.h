// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShapeSelection.h"

#include <QPointer>

class QtTreePropertyBrowser;
class vxPropertyLinker;
class PropertyRowActions;

// The tree's part in the shape actions: the entry whose row is current, or the nearest entry
// holding the current row.
class PropertyTreeShapeSelection : public ShapeSelection
{
public:
    PropertyTreeShapeSelection(QtTreePropertyBrowser *browser, vxPropertyLinker *linker,
                               PropertyRowActions *rowActions);

    QWidget *shapeWidget() const override;
    std::optional<ShapeTarget> shapeTarget() const override;
    // A value row copies its value, as Ctrl+C always did; an entry's own row copies the entry.
    bool copyOwnText() override;

private:
    QPointer<QtTreePropertyBrowser> m_browser;
    vxPropertyLinker *m_linker;
    PropertyRowActions *m_rowActions;
};
