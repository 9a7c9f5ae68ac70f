// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vxDummyClass {

namespace detail {
inline const std::string EmptySharedText;
} // namespace detail

// A text that many objects of one file hold alike (property names and types). Read
// while a file is read, it is the file arena's one copy; made anywhere else (a copy of
// a file, an object built by hand) it owns its own. Either way it is never changed in
// place: a new text is assigned.
class SharedText
{
public:
    SharedText() = default;
    SharedText(const SharedText &other) { assign(other.view()); }
    SharedText(SharedText &&other) noexcept : m_bits(other.m_bits) { other.m_bits = emptyBits(); }
    SharedText &operator=(const SharedText &other)
    {
        if (this != &other) {
            assign(other.view());
        }
        return *this;
    }
    SharedText &operator=(SharedText &&other) noexcept
    {
        if (this != &other) {
            release();
            m_bits = other.m_bits;
            other.m_bits = emptyBits();
        }
        return *this;
    }
    SharedText &operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    ~SharedText() { release(); }

    void assign(std::string_view text);
    // The same string as `other`, which keeps it: for an object made for a moment.
    void borrow(const SharedText &other) noexcept
    {
        release();
        m_bits = other.m_bits & ~OwnedBit;
    }

    const std::string &str() const
    {
        return *reinterpret_cast<const std::string *>(m_bits & ~OwnedBit);
    }
    operator const std::string &() const { return str(); }
    operator std::string_view() const { return str(); }
    std::string_view view() const { return str(); }
    const char *c_str() const { return str().c_str(); }
    const char *data() const { return str().data(); }
    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }

    friend bool operator==(const SharedText &a, const SharedText &b) { return a.str() == b.str(); }
    friend bool operator==(const SharedText &a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const SharedText &a, const std::string &b) { return a.str() == b; }
    friend bool operator==(const SharedText &a, const char *b) { return a.str() == b; }
    friend std::string operator+(const SharedText &a, const char *b) { return a.str() + b; }
    friend std::string operator+(const SharedText &a, const std::string &b) { return a.str() + b; }
    friend std::string operator+(const char *a, const SharedText &b) { return a + b.str(); }
    friend std::string operator+(const std::string &a, const SharedText &b) { return a + b.str(); }

private:
    // The string's address, its lowest bit set when this object owns it alone.
    static constexpr std::uintptr_t OwnedBit = 1;
    static std::uintptr_t emptyBits()
    {
        return reinterpret_cast<std::uintptr_t>(&detail::EmptySharedText);
    }
    void release() noexcept;

    std::uintptr_t m_bits = emptyBits();
};

} // namespace vxDummyClass
