#include "memo/MemoSearch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "support/Cp932.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr std::size_t kVector = 16;
constexpr std::size_t kChunk = 64;  // positions: four vectors, one bit each
using Bytes = unsigned char __attribute__((vector_size(kVector)));

Bytes Load(const char* p) {
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

using Lanes = decltype(Bytes{} == Load(nullptr));  // 0 or all ones each, from a compare

Bytes Broadcast(char c) {
    Bytes v;
    for (std::size_t i = 0; i < kVector; ++i) {
        v[i] = static_cast<unsigned char>(c);
    }
    return v;
}

bool AnyLane(Lanes lanes) {
    std::uint64_t half[2];
    std::memcpy(half, &lanes, sizeof half);
    return (half[0] | half[1]) != 0;
}

// Bit i set for every lane i that is all ones, of the sixteen lanes (0 or
// all ones each) of a vector compare.
std::uint64_t LaneBits(Lanes lanes) {
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_epi8(std::bit_cast<__m128i>(lanes)));
#else
    std::uint64_t half[2];
    std::memcpy(half, &lanes, sizeof half);
    auto bits = [](std::uint64_t x) {
        if constexpr (std::endian::native == std::endian::big) {
            x = __builtin_bswap64(x);  // lane 0 into the lowest byte
        }
        // The top bit of each byte, gathered into the top byte in lane order.
        return ((x & 0x8080808080808080u) * 0x0002040810204081u) >> 56;
    };
    return bits(half[0]) | bits(half[1]) << 8;
#endif
}

// Bit i set where byte i of the 64 at `p` may be a lead byte.
std::uint64_t LeadBits(const char* p) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < kChunk / kVector; ++k) {
        const Bytes v = Load(p + k * kVector);
        const auto lanes = ((v >= 0x81) & (v <= 0x9F)) | ((v >= 0xE0) & (v <= 0xFC));
        bits |= LaneBits(lanes) << (k * kVector);
    }
    return bits;
}

// Bit i set where byte i of 64 is a trail byte, given which may be lead
// bytes and whether the first is a trail byte; `trailAfter` tells whether the
// byte after them is one. A run of bytes that may be lead bytes pairs up from
// its start, so a byte is a trail byte when the run before it is of odd
// length: the rule of backslash runs in the JSON scanners, done with one
// addition whose carries cross the runs that start on odd bits.
std::uint64_t Trails(std::uint64_t leads, bool trail, bool& trailAfter) {
    constexpr std::uint64_t even = 0x5555555555555555u;
    const std::uint64_t first = trail ? 1 : 0;
    leads &= ~first;                                   // a trail byte begins nothing
    const std::uint64_t follows = leads << 1 | first;  // bytes right after a lead
    const std::uint64_t oddStarts = leads & ~even & ~follows;
    std::uint64_t sum;
    trailAfter = __builtin_add_overflow(oddStarts, leads, &sum);
    return (even ^ (sum << 1)) & follows;
}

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
    const Bytes first = Broadcast(needle[0]);
    const Bytes last = Broadcast(needle[m - 1]);
    auto candidates = [&](const char* bytes) -> std::uint64_t {
        Lanes lanes[kChunk / kVector];
        Lanes any{};
        for (std::size_t k = 0; k < kChunk / kVector; ++k) {
            const char* v = bytes + k * kVector;
            lanes[k] = (Load(v) == first) & (Load(v + m - 1) == last);
            any |= lanes[k];
        }
        if (!AnyLane(any)) {
            return 0;
        }
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < kChunk / kVector; ++k) {
            bits |= LaneBits(lanes[k]) << (k * kVector);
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
        const std::uint64_t leads = LeadBits(bytes);
        std::uint64_t trails;
        bool trailAfter = false;
        if (p < split && split < p + kChunk) {
            const std::size_t k = split - p;
            trails = (Trails(leads, trail, trailAfter) & BitRange(0, k)) |
                     Trails(leads >> k, false, trailAfter) << k;
            known = split;
            stateAt = npos;
        } else {
            trails = Trails(leads, trail, trailAfter);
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
