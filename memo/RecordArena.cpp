/*
 * Hands out room for records by moving a pointer through large blocks. Allocate aligns the pointer
 * within the last block made and, when that block lacks room, makes a new one twice as large as
 * the last, up to kLastBlock. A request over a quarter of that size gets a block of its own, and
 * the shared block stays in use. Disown hands such a block to the caller, Adopt takes another
 * arena's blocks, and Release frees every block still held.
 */
#include "memo/RecordArena.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <utility>

#include "support/LargeMemory.h"

namespace {

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

}  // namespace

// Example: expected 100000 gives bit_ceil 131072, so the first block is 128 KiB; expected 0 gives
// bit_ceil 1, raised to 16 KiB.
RecordArena::RecordArena(std::size_t expected)
    : firstSize_(
          std::clamp(std::bit_ceil(std::min(expected, kLastBlock)), kFirstBlock, kLastBlock)) {}

RecordArena::~RecordArena() {
    Release();
}

RecordArena::RecordArena(RecordArena&& other) noexcept {
    Swap(other);
}

// This arena's blocks are freed before the swap, so `other` is left with none to free.
RecordArena& RecordArena::operator=(RecordArena&& other) noexcept {
    if (this != &other) {
        Release();
        Swap(other);
    }
    return *this;
}

void RecordArena::Swap(RecordArena& other) noexcept {
    blocks_.swap(other.blocks_);
    std::swap(next_, other.next_);
    std::swap(end_, other.end_);
    std::swap(firstSize_, other.firstSize_);
    std::swap(nextSize_, other.nextSize_);
}

void RecordArena::Release() noexcept {
    for (const Block& block : blocks_) {
        FreeBlock(block);
    }
    blocks_.clear();
    next_ = end_ = nullptr;
    nextSize_ = 0;
}

RecordArena::Block RecordArena::NewBlock(std::size_t size) {
    return {static_cast<char*>(large_memory::Allocate(size)), size};
}

void RecordArena::FreeBlock(const Block& block) noexcept {
    large_memory::Free(block.base, block.size);
}

void* RecordArena::Allocate(std::size_t size, std::size_t align) {
    char* at = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(next_), align));
    // Rounding up can carry `at` past end_, so that is checked before end_ - at is taken; a null
    // next_ means no block yet.
    if (next_ && at <= end_ && size <= static_cast<std::size_t>(end_ - at)) {
        next_ = at + size;
        return at;
    }
    blocks_.reserve(blocks_.size() + 1);  // so that a block made is never lost
    // Sizes run 16 KiB, 32 KiB, 64 KiB and on, doubling, until they stay at 32 MiB.
    const std::size_t grown = nextSize_ == 0 ? firstSize_ : std::min(2 * nextSize_, kLastBlock);
    // Example: with grown 64 KiB, a 20 KiB record exceeds 16 KiB and gets a 20 KiB block;
    // nextSize_ is not advanced.
    if (size > grown / 4) {
        // A large record gets a block of its own; the block in use stays.
        const Block block = NewBlock(size);
        blocks_.push_back(block);
        return block.base;
    }
    const Block block = NewBlock(grown);
    blocks_.push_back(block);
    nextSize_ = grown;
    // Room left in the previous shared block is given up.
    next_ = block.base + size;
    end_ = block.base + block.size;
    return block.base;
}

bool RecordArena::Disown(const void* p, std::size_t size) noexcept {
    // A block shared by smaller requests is larger than four times any of
    // them, so a block of exactly this size at this address is one's own.
    const auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& block) {
        return block.base == p && block.size == size;
    });
    // The block that next_ and end_ point into is never given away.
    if (it == blocks_.end() || it->base + it->size == end_) {
        return false;
    }
    blocks_.erase(it);
    return true;
}

void RecordArena::Adopt(RecordArena&& other) {
    if (other.blocks_.empty()) {
        return;
    }
    // An empty arena takes over other's free room too; otherwise only its blocks are added, and
    // their unused room goes unused.
    if (blocks_.empty()) {
        Swap(other);
        return;
    }
    blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
    // Reset so that other's destructor frees none of the blocks now held here.
    other.blocks_.clear();
    other.next_ = other.end_ = nullptr;
    other.nextSize_ = 0;
}
