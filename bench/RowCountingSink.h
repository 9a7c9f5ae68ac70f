// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vxPropertySink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Counts rows and builds nothing: what the model's own rows pass costs, and how many rows a
// file makes.
class RowCountingSink : public vxPropertySink
{
public:
    void addGroupProperty(const std::string &, bool) override { ++rows; }
    void pushParent() override {}
    void popParent() override {}
    void addCharProperty(std::uint8_t &, const std::string &, bool) override { ++rows; }
    void addU16Property(std::uint16_t &, const std::string &, bool) override { ++rows; }
    void addU32Property(std::uint32_t &, const std::string &, bool) override { ++rows; }
    void addIntProperty(std::int32_t &, const std::string &, bool) override { ++rows; }
    void addFloatProperty(float &, const std::string &, bool) override { ++rows; }
    void addBoolProperty(bool &, const std::string &, bool) override { ++rows; }
    void addStringProperty(std::string &, const std::string &, bool) override { ++rows; }
    void addGuidProperty(std::uint8_t *, const std::string &, bool) override { ++rows; }
    void addDateTimeProperty(std::uint64_t &, const std::string &, bool) override { ++rows; }
    void addEnumRow(std::uint32_t &, const std::vector<std::string> &, const std::string &,
                    bool) override
    {
        ++rows;
    }
    std::size_t rows = 0;
};
