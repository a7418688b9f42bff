#pragma once

// Room for the records of a book read from a file, taken from large blocks
// one after the other instead of one heap allocation each: a million memos
// read on several threads otherwise spend about a third of the load in the
// allocator and in faulting in pages one at a time. A record made here is
// never freed on its own; its room goes when the arena goes, so the store
// keeps the arena as long as any of its records may be read.

#include <cstddef>
#include <vector>

class RecordArena {
  public:
    RecordArena() = default;
    // An arena for about `expected` bytes of records: its first block is
    // that large (within bounds), so that a large book takes few blocks and
    // a small one little room.
    explicit RecordArena(std::size_t expected);
    ~RecordArena();
    RecordArena(RecordArena&& other) noexcept;
    RecordArena& operator=(RecordArena&& other) noexcept;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // Room for `size` bytes aligned for `align` (a power of two up to 16);
    // raises std::bad_alloc when there is none.
    void* Allocate(std::size_t size, std::size_t align);
    // Takes every block of `other`, which is left empty.
    void Adopt(RecordArena&& other);
    void Swap(RecordArena& other) noexcept;
    // Lets go of the block that begins at `p` when it is `size` bytes of a
    // block made for one large request alone: the caller frees it from then
    // on (large_memory::Free). False for any other room.
    bool Disown(const void* p, std::size_t size) noexcept;
    bool Empty() const { return blocks_.empty(); }

  private:
    // Blocks grow from the first size to the last, doubling: a small book
    // takes little, a large one few blocks, most of them on huge pages
    // (LargeMemory.h).
    static constexpr std::size_t kFirstBlock = 16 << 10;
    static constexpr std::size_t kLastBlock = 32 << 20;

    struct Block {
        char* base;
        std::size_t size;
    };
    static Block NewBlock(std::size_t size);
    static void FreeBlock(const Block& block) noexcept;
    void Release() noexcept;

    std::vector<Block> blocks_;
    char* next_ = nullptr;  // free room of the last block made
    char* end_ = nullptr;
    std::size_t firstSize_ = kFirstBlock;
    std::size_t nextSize_ = 0;  // that of the last block made; 0 before the first
};
