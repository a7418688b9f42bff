/*
 * Keeps a memo record outside the store: copying shares the record through Share, moving takes the
 * pointer and leaves the source empty, and destruction passes it to Record::Destroy.
 */
#include "memo/HeldMemo.h"

#include <utility>

#include "memo/MemoRecord.h"

HeldMemo::HeldMemo(std::string_view key, std::string_view headword, std::string_view content)
    : record(Record::Make(key, headword, content)) {}

HeldMemo::~HeldMemo() {
    Record::Destroy(record);
}

HeldMemo::HeldMemo(const HeldMemo& other) : record(other.record ? Share(other.record) : nullptr) {}

// Copy-and-swap: the copy that may throw is made before this object changes, and the old record is
// destroyed along with `copy`.
HeldMemo& HeldMemo::operator=(const HeldMemo& other) {
    HeldMemo copy(other);
    std::swap(record, copy.record);
    return *this;
}

HeldMemo::HeldMemo(HeldMemo&& other) noexcept : record(std::exchange(other.record, nullptr)) {}

HeldMemo& HeldMemo::operator=(HeldMemo&& other) noexcept {
    HeldMemo taken(std::move(other));
    std::swap(record, taken.record);
    return *this;
}

std::string_view HeldMemo::Key() const {
    return record ? record->Key() : std::string_view();
}

std::string_view HeldMemo::Headword() const {
    return record ? record->Headword() : std::string_view();
}

std::string_view HeldMemo::Content() const {
    return record ? record->Content() : std::string_view();
}

HeldMemo::Record* HeldMemo::Share(Record* r) {
    // When AddOwner refuses because the owner count is full, a private record with the same texts
    // is made instead.
    return r->AddOwner() ? r : Record::Make(r->Key(), r->Headword(), r->Content());
}
