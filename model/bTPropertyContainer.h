// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldList.h"

namespace vxDummyClass {

// A versioned wrapper around one enumeration value.
class bTPropertyContainer : public WrittenClassBase
{
    VX_WRITTEN_CLASS(bTPropertyContainer)
    // `typeName` without "enum "; an unknown type fails here already.
    // `name` is the container's own name when the caller knows it already.
    explicit bTPropertyContainer(std::string_view typeName, ClassName name = {})
    {
        singleLine = false;
        {
            // A container's type can name a container again.
            detail::NestingGuard level;
            Value.reset(createClass(typeName, NoSize));
        }
        if (name.empty()) {
            // Named once the type is known to be one, so only real names are kept.
            thread_local std::string text;
            text.assign("bTPropertyContainer<").append(typeName).push_back('>');
            name = internClassName(text);
        }
        className = name;
    }
    template <class F> void fields(F &f)
    {
        f.u16("GEU16", "Version", Version, ReadOnly);
        f.owned("Value", Value, Editable);
    }

    std::uint16_t Version = 0;
    Owned<WrittenClassBase> Value;
};

} // namespace vxDummyClass
