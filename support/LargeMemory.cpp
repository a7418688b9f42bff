/*
 * Allocates blocks below kFrom from the heap and larger ones from anonymous mmap, rounded up to
 * whole 2 MiB units and aligned to a 2 MiB boundary so that the kernel can back them with huge
 * pages. Free must receive the same byte count, because it chooses between the heap and munmap,
 * and the length to unmap, from that count alone.
 */
#include "support/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace large_memory {

namespace {

constexpr std::size_t kHugePage = kFrom;

std::size_t Mapped(std::size_t bytes) {
    // Rounds up to whole huge-page units, so a request of 3 MiB maps 4 MiB.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* Allocate(std::size_t bytes) {
    if (bytes < kFrom) {
        return ::operator new(bytes);
    }
    const std::size_t size = Mapped(bytes);
    // Detects wraparound both in the rounding and in the extra page added for alignment.
    if (size < bytes || size + kHugePage < size) {
        throw std::bad_alloc();
    }
    // Mapped with a huge page's room to spare, then trimmed to an aligned block.
    void* at = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        throw std::bad_alloc();
    }
    char* raw = static_cast<char*>(at);
    const auto offset = reinterpret_cast<std::uintptr_t>(raw) % kHugePage;
    // A mapping that starts 0.5 MiB past a boundary gives a block 1.5 MiB in; the head before base
    // and the tail after base plus size are unmapped, which leaves exactly size bytes.
    char* base = offset == 0 ? raw : raw + (kHugePage - offset);
    if (base != raw) {
        ::munmap(raw, static_cast<std::size_t>(base - raw));
    }
    if (char* end = base + size; end != raw + size + kHugePage) {
        ::munmap(end, static_cast<std::size_t>(raw + size + kHugePage - end));
    }
#ifdef MADV_HUGEPAGE
    ::madvise(base, size, MADV_HUGEPAGE);  // a hint: without huge pages it works as well
#endif
    return base;
}

void Free(void* p, std::size_t bytes) noexcept {
    if (!p) {
        return;
    }
    // This uses the same threshold as Allocate, so the size alone decides which release matches
    // the allocation.
    if (bytes < kFrom) {
        ::operator delete(p);
    } else {
        ::munmap(p, Mapped(bytes));
    }
}

}  // namespace large_memory
