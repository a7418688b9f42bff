#pragma once

#include <string_view>

#include "memo/BroltMemoData.h"

// A memo kept whole outside its store, sharing the store's record instead of
// copying it: a deleted memo of megabytes goes back at its undo without its
// headword, key and content being written into fresh memory again (which a
// virtual machine hands out at a few hundred megabytes a second). Records
// never change, so sharing one is safe; copies of a HeldMemo share it too.
// Used on the store's thread; the record may be let go of on any.
class HeldMemo {
  public:
    HeldMemo() noexcept = default;
    // A memo of these texts in a record of its own.
    HeldMemo(std::string_view key, std::string_view headword, std::string_view content);
    ~HeldMemo();
    HeldMemo(const HeldMemo& other);
    HeldMemo& operator=(const HeldMemo& other);
    HeldMemo(HeldMemo&& other) noexcept;
    HeldMemo& operator=(HeldMemo&& other) noexcept;

    explicit operator bool() const noexcept { return record != nullptr; }
    // The collation key it was stored under, the headword and the content;
    // empty for none.
    std::string_view Key() const;
    std::string_view Headword() const;
    std::string_view Content() const;

  private:
    friend class BroltMemoData;
    using Record = BroltMemoData::Record;
    // One more owner of `r`, not in an arena: `r` itself, or a copy of it
    // when its count of owners is full.
    static Record* Share(Record* r);
    // Takes an owner already counted.
    explicit HeldMemo(Record* owned) noexcept : record(owned) {}

    Record* record = nullptr;
};
