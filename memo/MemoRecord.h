#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

#include "memo/BroltMemoData.h"
#include "memo/RecordArena.h"

// A memo in one heap block: the header, then the collation key, the headword
// and the content bytes. Records never change; a new content means a new one.
class BroltMemoData::Record {
  public:
    static Record* Make(std::string_view key, std::string_view headword, std::string_view content);
    // The same in `arena`'s room: Destroy leaves it there, for the arena
    // to free with the rest.
    static Record* Make(RecordArena& arena, std::string_view key, std::string_view headword,
                        std::string_view content);
    // The same where it is known whether the texts hold one-byte kana
    // (HasOneByteKana): a load finds it as it checks the bytes.
    static Record* Make(RecordArena& arena, std::string_view key, std::string_view headword,
                        std::string_view content, bool oneByteKana);
    // Lets go of one owner of a record not in an arena (the store's list, a
    // snapshot's holder, a HeldMemo) and frees it with the last; does nothing
    // to one in an arena.
    static void Destroy(Record* r) noexcept;
    // One more owner of a record not in an arena; false when the count is
    // full, and then the caller makes a copy instead.
    bool AddOwner() noexcept;
    bool InArena() const { return inArena; }
    // Takes a record out of `arena`'s hands when it lies in a block of its
    // own there (a memo of megabytes does): it is then freed as one made on
    // its own. False, and nothing changes, for one that shares a block.
    bool LeaveArena(RecordArena& arena) noexcept;

    std::string_view Key() const { return {Bytes(), keyLength}; }
    std::string_view Headword() const { return {Bytes() + keyLength, headwordLength}; }
    std::string_view Content() const {
        return {Bytes() + keyLength + headwordLength, contentLength};
    }
    // The headword and the content back to back, as they lie in the record.
    std::string_view HeadwordAndContent() const {
        return {Bytes() + keyLength, headwordLength + contentLength};
    }
    std::size_t HeadwordLength() const { return headwordLength; }
    // Whether its headword or content, read as CP932, holds a one-byte
    // character beyond ASCII (cp932::HasOneByteKana): a loose search passes
    // over the forms of its first character that are such bytes elsewhere.
    bool HasOneByteKana() const { return oneByteKana; }

    // Starts fetching the first cache lines of the record. Walks over the
    // whole store call it a few records ahead: after an unsorted file was
    // loaded, memory order is not store order, and every record would
    // otherwise wait for memory in turn.
    static constexpr std::size_t kPrefetchAhead = 8;
    void Prefetch() const {
        const char* p = reinterpret_cast<const char*>(this);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
        __builtin_prefetch(p + 128);
    }

  private:
    Record() = default;
    const char* Bytes() const { return reinterpret_cast<const char*>(this + 1); }
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
    static std::size_t Size(std::string_view key, std::string_view headword,
                            std::string_view content);
    // Its bytes, header included: Size of its texts.
    std::size_t Footprint() const {
        return sizeof(Record) + keyLength + headwordLength + contentLength;
    }
    // `oneByteKana`: HasOneByteKana's answer, or -1 to work it out here.
    static Record* Fill(void* block, std::string_view key, std::string_view headword,
                        std::string_view content, int oneByteKana = -1) noexcept;

    std::uint32_t keyLength = 0;
    std::uint32_t headwordLength = 0;
    std::uint32_t contentLength = 0;
    bool inArena = false;
    bool oneByteKana = false;
    // Owners of a record not in an arena: the store's list, and the
    // HeldMemos and snapshot holders that keep it after it left (any thread
    // may let go of one).
    std::atomic<std::uint16_t> owners{1};
};
static_assert(sizeof(BroltMemoData::Record) == 16, "a million records' headers stay small");

// Memos that left a store (changed, erased, cleared) while a snapshot of it
// may still read them. The snapshots taken since the last memo went here
// share it; the last one to go frees them. A snapshot taken later gets a
// newer one, which this one keeps alive: what leaves the store after that
// goes there, and the older snapshots may read it too.
struct BroltMemoData::Retired {
    Retired() {  // see BroltMemoData::Retire
        lists.reserve(1);
        arenas.reserve(1);
    }
    ~Retired();
    Retired(const Retired&) = delete;
    Retired& operator=(const Retired&) = delete;

    std::vector<Record*> records;
    // Whole lists of memos, from stores cleared or destroyed, and the arenas
    // that hold those of their records a load made. One more of each always
    // fits without an allocation, so that a destructor can hand its memos on.
    std::vector<RecordVector> lists;
    std::vector<RecordArena> arenas;
    std::shared_ptr<Retired> newer;
};

// Appends the positions of the memos that hold `text` by the rule of `mode`
// (all of them for an empty text), in order. Looks at `stop` every so many
// memos and returns false once a stop was requested; true when it went
// through.
bool FindRecords(const BroltMemoData::RecordVector& memos, std::string_view text,
                 const MatchRule& rule, TextEncoding encoding, std::vector<std::size_t>& positions,
                 std::stop_token stop);
