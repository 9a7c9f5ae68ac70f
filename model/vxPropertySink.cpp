// SPDX-License-Identifier: GPL-3.0-or-later
#include "vxPropertySink.h"

namespace {
// Constant-initialized, so start-up code in other libraries may set it safely. One per
// thread: batch commands collect the rows of several files at once.
thread_local vxPropertySink *currentSink = nullptr;
} // namespace

vxPropertySink::~vxPropertySink() = default;

vxPropertySink *currentPropertySink()
{
    return currentSink;
}

void setCurrentPropertySink(vxPropertySink *sink)
{
    currentSink = sink;
}
