/*
 * Collects records as spans of one text buffer and computes their collation keys, on one thread or
 * two. Keys are handed out in chunks of 64 through the atomic nextKey, so each record is keyed
 * once by whichever thread claims it. The same pass counts NUL and invalid CP932 bytes into shared
 * atomic totals.
 */
#include "memo/RecordBatch.h"

#include <algorithm>

#include "support/Collation.h"
#include "support/Cp932.h"

namespace {

// A batch holds this many records, or fewer when they are large.
constexpr std::size_t kBatchRecords = 8192;
constexpr std::size_t kBatchBytes = std::size_t{4} << 20;
// Keys a thread takes at a time: few enough that two threads end together.
constexpr std::size_t kKeyChunk = 64;

}  // namespace

void RecordBatch::Add(std::size_t headwordStart, std::size_t headwordLength) {
    // Content runs to the end of Text(), so Add comes after the content is appended: text size 30,
    // start 10, length 5 gives 15 content bytes.
    items.push_back({headwordStart, headwordLength, text.size() - headwordStart - headwordLength});
}

bool RecordBatch::Full() const {
    return items.size() >= kBatchRecords || text.size() >= kBatchBytes;
}

void RecordBatch::Clear() {
    text.clear();
    items.clear();
    nulBytes.store(0, std::memory_order_relaxed);
    invalidBytes.store(0, std::memory_order_relaxed);
}

void RecordBatch::ComputeKeys() {
    PrepareKeys();
    TakeKeyWork(nullptr);
}

void RecordBatch::PrepareKeys() {
    // keys only grows; entries past Count() are stale but keep their storage.
    if (keys.size() < items.size()) {
        keys.resize(items.size());
    }
    nextKey.store(0, std::memory_order_relaxed);
}

void RecordBatch::TakeKeyWork(CollationKeyMaker* maker) {
    const std::size_t n = items.size();
    for (;;) {
        // Example with n = 100: claims of 0 and 64 cover every record, and the claim at 128 ends
        // the loop.
        const std::size_t from = nextKey.fetch_add(kKeyChunk, std::memory_order_relaxed);
        if (from >= n) {
            return;
        }
        std::size_t nul = 0;
        std::size_t invalid = 0;
        for (std::size_t i = from; i < std::min(from + kKeyChunk, n); ++i) {
            keys[i].clear();
            if (maker) {
                maker->Append(Headword(i), keys[i]);
            } else {
                AppendCollationKey(Headword(i), keys[i]);
            }
            for (std::string_view part : {Headword(i), Content(i)}) {
                nul += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\0'));
                invalid += cp932::CountInvalid(part);
            }
        }
        // Summed per chunk, so the shared counters are touched once per 64 records.
        if (nul > 0) {
            nulBytes.fetch_add(nul, std::memory_order_relaxed);
        }
        if (invalid > 0) {
            invalidBytes.fetch_add(invalid, std::memory_order_relaxed);
        }
    }
}
