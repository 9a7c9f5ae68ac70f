// SPDX-License-Identifier: GPL-3.0-or-later
#include "SharedText.h"

#include "ObjectArena.h"

namespace vxDummyClass {

void SharedText::assign(std::string_view text)
{
    std::uintptr_t bits = 0;
    if (ObjectArena *arena = ObjectArena::current()) {
        // Arena strings carry no OwnedBit, so release leaves them for the arena to free.
        bits = reinterpret_cast<std::uintptr_t>(&arena->intern(text));
    } else if (text.empty()) {
        bits = emptyBits();
    } else {
        bits = reinterpret_cast<std::uintptr_t>(new std::string(text)) | OwnedBit;
    }
    // Released only after the new string is made, because `text` may view the string this object
    // owns, as when assigning its own view.
    release();
    m_bits = bits;
}

void SharedText::release() noexcept
{
    if ((m_bits & OwnedBit) != 0) {
        delete reinterpret_cast<std::string *>(m_bits & ~OwnedBit);
    }
    m_bits = emptyBits();
}

} // namespace vxDummyClass
