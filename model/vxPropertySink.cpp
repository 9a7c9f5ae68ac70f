// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxPropertySink.h"

vxPropertySink::~vxPropertySink() = default;

// Declines every object by default, so the object adds its rows at once.
bool vxPropertySink::deferObject(vxDummyClass::WrittenClassBase &, const std::string &, bool)
{
    return false;
}
