// SPDX-License-Identifier: GPL-3.0-or-later
#include "ObjectArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vxDummyClass {

namespace {

thread_local ObjectArena *t_current = nullptr;

// Each object is preceded by the arena it came from, or null for the heap: a word
// instead of a lookup when it is deleted.
constexpr std::size_t HeaderSize = sizeof(void *);
constexpr std::size_t Alignment = 8;
constexpr std::size_t LargestBlock = 4 * 1024 * 1024;

constexpr std::size_t roundUp(std::size_t size)
{
    return (size + Alignment - 1) & ~(Alignment - 1);
}

} // namespace

struct ObjectArena::Block
{
    Block *previous;
};

ObjectArena::~ObjectArena()
{
    while (m_blocks != nullptr) {
        Block *previous = m_blocks->previous;
        std::free(m_blocks);
        m_blocks = previous;
    }
}

void *ObjectArena::allocate(std::size_t size)
{
    size = roundUp(size);
    if (static_cast<std::size_t>(m_end - m_cursor) < size) {
        // Blocks grow with the file, so a small one wastes little and a big one few calls.
        const std::size_t blockSize = std::max(m_nextBlockSize, roundUp(sizeof(Block)) + size);
        auto *block = static_cast<Block *>(std::malloc(blockSize));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        block->previous = m_blocks;
        m_blocks = block;
        m_cursor = reinterpret_cast<char *>(block) + roundUp(sizeof(Block));
        m_end = reinterpret_cast<char *>(block) + blockSize;
        m_nextBlockSize = std::min(m_nextBlockSize * 2, LargestBlock);
    }
    void *object = m_cursor;
    m_cursor += size;
    return object;
}

const std::string &ObjectArena::intern(std::string_view text)
{
    const auto found = m_textIndex.find(text);
    if (found != m_textIndex.end()) {
        return *found->second;
    }
    const std::string &kept = m_texts.emplace_back(text);
    m_textIndex.emplace(kept, &kept);
    return kept;
}

ObjectArena *ObjectArena::current()
{
    return t_current;
}

ObjectArenaScope::ObjectArenaScope(ObjectArenaHandle &handle) : m_previous(t_current)
{
    if (!handle.arena) {
        handle.arena = std::make_shared<ObjectArena>();
    }
    t_current = handle.arena.get();
}

ObjectArenaScope::~ObjectArenaScope()
{
    t_current = m_previous;
}

void *allocateObject(std::size_t size)
{
    void *memory = nullptr;
    if (t_current != nullptr) {
        memory = t_current->allocate(HeaderSize + size);
    } else {
        memory = std::malloc(HeaderSize + size);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
    }
    *static_cast<ObjectArena **>(memory) = t_current;
    return static_cast<char *>(memory) + HeaderSize;
}

void releaseObject(void *object) noexcept
{
    if (object == nullptr) {
        return;
    }
    void *memory = static_cast<char *>(object) - HeaderSize;
    // An arena's object goes with its arena.
    if (*static_cast<ObjectArena **>(memory) == nullptr) {
        std::free(memory);
    }
}

} // namespace vxDummyClass
