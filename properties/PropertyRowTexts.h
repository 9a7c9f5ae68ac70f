// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qttreepropertybrowser.h"

#include <QString>

class QtBrowserItem;
class QtProperty;

// Texts about a row that are not the row's own value: the hint a group row shows in its
// Value cell, the row's path, and what an editable value may hold. All are worked out from
// the rows themselves when asked, so they follow every change and cost no memory per row.
namespace PropertyRowTexts {

// The hint of a row without a value of its own; empty for any other row.
//   "Properties[n]"  -> "Name = value", or "Name: ClassName" when the data is an object
//   an object row    -> "ClassName", or "ClassName (texture path)" for a sampler
//   a list row       -> "3 items"
QString hint(const QtProperty *property);

// The labels from the top down, joined by "/".
QString path(const QtBrowserItem *item);

// What an editable value holds: "8-bit unsigned, 0 to 255", an enumeration's type name, ...
QString valueDescription(const QtProperty *property);

// The one value a named property's row stands for (Data > Value), or null when its data is
// an object or several values.
QtProperty *namedPropertyDatum(const QtProperty *property);

// The text a copy of the row takes: its value, else its hint, else its label.
QString copyText(const QtProperty *property);

// The texts above as a tree browser asks for them; the linker hands them to the browser
// its rows are shown in.
class MaterialRowTexts : public QtBrowserRowTexts
{
public:
    QString hint(const QtProperty *property) const override;
    // The row's path and, for an editable value, what it holds.
    QString toolTip(const QtBrowserItem *item, bool editable) const override;
    QString copyText(const QtProperty *property) const override;
    // A named property whose data is one value ("SpecularIntensity = 0.34999999") edits
    // that value on its own row.
    QtProperty *valueRow(const QtProperty *property) const override;
};

// One set serves every browser: the texts have no state.
const MaterialRowTexts &browserTexts();

} // namespace PropertyRowTexts
