#include "memo/MemoSearch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "support/ByteLanes.h"
#include "support/Cp932.h"

// The text is searched 64 positions at a time: a position is a candidate
// when its byte is the search text's first and the byte m - 1 further on its
// last, which vector compares find for sixteen positions at once. Chunks
// without candidates, nearly all of them, cost a few instructions a vector.
// Where a chunk has candidates, which of its bytes are trail bytes follows
// from the byte before the chunk (found by looking back at most to the last
// known boundary) and from which of its bytes may be lead bytes. So a long
// run of candidates that all begin on trail bytes (a line of "ぁ" searched
// for its trail and lead bytes has one at every other byte) costs no more
// than a chunk without any.

namespace {

using byte_lanes::Bytes;
using byte_lanes::Lanes;
using byte_lanes::Load;
constexpr std::size_t kVector = byte_lanes::kWidth;
constexpr std::size_t kChunk = 64;  // positions: four vectors, one bit each

// Bits from..to-1 (to <= 64).
std::uint64_t BitRange(std::size_t from, std::size_t to) {
    const std::uint64_t below = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return from >= to ? 0 : below & ~((std::uint64_t{1} << from) - 1);
}

}  // namespace

MemoSearcher::MemoSearcher(std::string_view text)
    : needle(text), scratch(text.size() + kChunk - 1, '\0') {}

std::size_t MemoSearcher::Next(std::string_view hay, std::size_t from, std::size_t known,
                               std::size_t split) const {
    const std::size_t m = needle.size();
    const std::size_t size = hay.size();
    const char* const s = hay.data();
    std::size_t looked = 0;
    std::size_t found = npos;

    // Bit i set when position i from `bytes` may begin an occurrence.
    const Bytes first = byte_lanes::Broadcast(needle[0]);
    const Bytes last = byte_lanes::Broadcast(needle[m - 1]);
    auto candidates = [&](const char* bytes) -> std::uint64_t {
        Lanes lanes[kChunk / kVector];
        Lanes any{};
        for (std::size_t k = 0; k < kChunk / kVector; ++k) {
            const char* v = bytes + k * kVector;
            lanes[k] = (Load(v) == first) & (Load(v + m - 1) == last);
            any |= lanes[k];
        }
        if (!byte_lanes::Any(any)) {
            return 0;
        }
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < kChunk / kVector; ++k) {
            bits |= std::uint64_t{byte_lanes::Bits(lanes[k])} << (k * kVector);
        }
        return bits;
    };

    // Whether the byte at `stateAt` is a trail byte, when a chunk with
    // candidates ended there: the next chunk need not look back.
    std::size_t stateAt = npos;
    bool trailThere = false;

    // The first occurrence among the candidates (bit i: position p + i) of
    // the chunk at p, whose bytes (a copy for the last one) are at `bytes`.
    auto resolve = [&](std::size_t p, const char* bytes, std::uint64_t inChunk) {
        // The second text begins at a boundary of its own.
        const std::size_t since = p >= split && known < split ? split : known;
        const bool trail =
            stateAt == p ? trailThere : !cp932::IsCharBoundary(hay, p, since, looked);
        const std::uint64_t leads =
            byte_lanes::Bits64(bytes, [](byte_lanes::Bytes v) { return byte_lanes::LeadRange(v); });
        std::uint64_t trails;
        bool trailAfter = false;
        if (p < split && split < p + kChunk) {
            const std::size_t k = split - p;
            trails = (cp932::TrailBytes(leads, trail, trailAfter) & BitRange(0, k)) |
                     cp932::TrailBytes(leads >> k, false, trailAfter) << k;
            known = split;
            stateAt = npos;
        } else {
            trails = cp932::TrailBytes(leads, trail, trailAfter);
            known = trailAfter ? p + kChunk - 1 : p + kChunk;
            stateAt = p + kChunk;
            trailThere = trailAfter && stateAt != split;
        }
        std::uint64_t hits = inChunk & ~trails;
        if (p < split && split < p + kChunk + m - 1) {
            // None across the two texts.
            const std::size_t across = split >= m ? split - m + 1 : 0;
            hits &= ~BitRange(std::max(p, across) - p, std::min(split - p, kChunk));
        }
        for (; hits != 0; hits &= hits - 1) {
            const std::size_t q = p + static_cast<std::size_t>(std::countr_zero(hits));
            looked += m;
            if (m <= 2 || std::memcmp(s + q + 1, needle.data() + 1, m - 2) == 0) {
                found = q;
                return true;
            }
        }
        return false;
    };

    std::size_t p = from;
    for (; p + kChunk + m - 1 <= size; p += kChunk) {
        looked += kChunk;
        const std::uint64_t inChunk = candidates(s + p);
        if (inChunk != 0 && resolve(p, s + p, inChunk)) {
            break;
        }
    }
    if (found == npos && p + m <= size) {
        // The last positions (fewer than a chunk): a chunk that ends with the
        // text and overlaps the ones before, where its start's boundary can
        // still be found; else a copy. Whatever stands behind the copy in the
        // buffer begins no candidate in range, nor changes where the
        // characters before it begin.
        const std::size_t count = size - m + 1 - p;
        const std::size_t back = kChunk - count;
        looked += count;
        if (p >= known + back) {
            const std::uint64_t inChunk = candidates(s + p - back) & BitRange(back, kChunk);
            if (inChunk != 0) {
                resolve(p - back, s + p - back, inChunk);
            }
        } else {
            std::memcpy(scratch.data(), s + p, size - p);
            const std::uint64_t inChunk = candidates(scratch.data()) & BitRange(0, count);
            if (inChunk != 0) {
                resolve(p, scratch.data(), inChunk);
            }
        }
    }
    steps += looked;
    return found;
}

bool MemoSearcher::FoundIn(std::string_view hay) const {
    return needle.empty() || Next(hay, 0, 0, hay.size()) != npos;
}

bool MemoSearcher::FoundInEither(std::string_view joined, std::size_t split) const {
    return needle.empty() || Next(joined, 0, 0, split) != npos;
}

void MemoSearcher::Occurrences(std::string_view hay, std::vector<std::size_t>& offsets) const {
    if (needle.empty()) {
        return;
    }
    for (std::size_t pos = Next(hay, 0, 0, hay.size()); pos != npos;
         pos = Next(hay, pos + needle.size(), pos, hay.size())) {
        offsets.push_back(pos);
    }
}

std::vector<std::size_t> FindOccurrences(std::string_view content, std::string_view text) {
    std::vector<std::size_t> offsets;
    MemoSearcher(text).Occurrences(content, offsets);
    return offsets;
}
