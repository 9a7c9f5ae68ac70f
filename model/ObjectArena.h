// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vxDummyClass {

// The objects of one file are many and small and live exactly as long as the file. While
// a file is read they are carved one after another out of large blocks, which go back
// to the system together once the file is gone; deleting one of them alone only runs its
// destructor.
class ObjectArena
{
public:
    ObjectArena() = default;
    ~ObjectArena();
    ObjectArena(const ObjectArena &) = delete;
    ObjectArena &operator=(const ObjectArena &) = delete;

    void *allocate(std::size_t size);
    // The arena's one copy of `text`: the same text gives the same string, which lives as
    // long as the arena.
    const std::string &intern(std::string_view text);

    // The arena objects made on this thread come from now, or null for the heap.
    static ObjectArena *current();

private:
    friend class ObjectArenaScope;
    struct Block;
    Block *m_blocks = nullptr;
    char *m_cursor = nullptr;
    char *m_end = nullptr;
    std::size_t m_nextBlockSize = 64 * 1024;
    std::deque<std::string> m_texts;
    std::unordered_map<std::string_view, const std::string *> m_textIndex;
};

// The arena of one file. A copy of the file makes its objects on the heap, so a copy
// starts without one.
class ObjectArenaHandle
{
public:
    ObjectArenaHandle() = default;
    ObjectArenaHandle(const ObjectArenaHandle &) noexcept {}
    ObjectArenaHandle &operator=(const ObjectArenaHandle &) noexcept { return *this; }
    ObjectArenaHandle(ObjectArenaHandle &&) noexcept = default;
    // Swapped, not dropped: the file's old objects are deleted after this, by the members
    // that follow, and their arena has to outlive that (the other file takes it along).
    ObjectArenaHandle &operator=(ObjectArenaHandle &&other) noexcept
    {
        arena.swap(other.arena);
        return *this;
    }

    std::shared_ptr<ObjectArena> arena;
};

// Objects made on this thread while it lives come from the handle's arena (made on first
// use).
class ObjectArenaScope
{
public:
    explicit ObjectArenaScope(ObjectArenaHandle &handle);
    ~ObjectArenaScope();
    ObjectArenaScope(const ObjectArenaScope &) = delete;
    ObjectArenaScope &operator=(const ObjectArenaScope &) = delete;

private:
    ObjectArena *m_previous;
};

// The allocation functions of every model object (WrittenClassBase's operator new and
// delete): from the current arena when there is one, else from the heap.
void *allocateObject(std::size_t size);
void releaseObject(void *object) noexcept;

} // namespace vxDummyClass
