#pragma once

// Memory for large arrays and blocks (a million records' pointers, the sort
// of a book, the records of a load) on huge pages where the system gives
// them. Each first touch of a 4 KiB page costs a fault, and on a virtual
// machine a fault costs as much as reading a few thousand bytes: a fresh
// array of eight megabytes took some 30 ms to fill, against under 2 ms on
// 2 MiB pages. Smaller requests go to the heap as usual.

#include <cstddef>
#include <new>
#include <string>

namespace large_memory {

// From this size on, memory comes from mmap, aligned to a huge page and
// marked for them; below it, from operator new.
constexpr std::size_t kFrom = std::size_t{2} << 20;

// Raises std::bad_alloc when there is no room. `Free` takes the size given
// to `Allocate`.
void* Allocate(std::size_t bytes);
void Free(void* p, std::size_t bytes) noexcept;

}  // namespace large_memory

// An allocator for standard containers that may grow large.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() noexcept = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(large_memory::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { large_memory::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

// A text that may run to megabytes (a memo kept for undo): on huge pages
// from large_memory::kFrom on, so that copying it in does not fault page by
// page.
using LargeString = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;
