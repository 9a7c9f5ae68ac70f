// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vxPropertySink.h"

#include <cstddef>

// Counts rows and builds nothing: what the model's own rows pass costs, and how many rows a
// file makes.
class RowCountingSink : public vxPropertySink
{
public:
    void addRow(const vxRow &) override { ++rows; }
    void pushParent() override {}
    void popParent() override {}
    std::size_t rows = 0;
};
