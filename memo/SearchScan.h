#pragma once

// The scan under the searches of MemoSearch.h, which differ only in which
// positions may begin an occurrence and in how one is checked there.
//
// The text is searched 64 positions at a time: the matcher marks the
// positions that may begin an occurrence (vector compares, sixteen positions
// at once). Chunks without candidates, nearly all of them, cost a few
// instructions a vector. Where a chunk has candidates, which of its bytes are
// trail bytes follows from the byte before the chunk (found by looking back
// at most to the last known boundary) and from which of its bytes may be
// lead bytes. So a long run of candidates that all begin on trail bytes (a
// line of "ぁ" searched for its trail and lead bytes has one at every other
// byte) costs no more than a chunk without any. A chunk with a few
// candidates first tells them one by one from the few bytes before each,
// which mostly settles them without the rest. The matcher checks only the
// candidates at character boundaries.
//
// A matcher has:
//   std::size_t Reach() const;      bytes after a position that Candidates
//                                   reads (at most MinLength())
//   std::size_t MinLength() const;  bytes an occurrence takes at least (>= 1)
//   bool EveryCandidateBegins() const;
//                                   true when every candidate is at a
//                                   character boundary (UTF-8 text searched
//                                   for its first byte): no boundary work
//   std::uint64_t Candidates(const char* bytes) const;
//                                   bit i set when position i of the 64 at
//                                   `bytes` may begin an occurrence
//   std::size_t LengthAt(std::string_view hay, std::size_t q, std::size_t end,
//                        std::size_t floor, std::size_t& looked) const;
//                                   the length of the occurrence at the
//                                   boundary q that ends by `end` (where its
//                                   text ends), or npos; `floor` <= q is a
//                                   boundary of the same text, as far back as
//                                   it may look; adds the bytes it looked at

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "support/ByteLanes.h"
#include "support/Cp932.h"

namespace search_scan {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kChunk = 64;  // positions: four vectors, one bit each
// Up to this many candidates in a chunk are first told one by one, each
// looking back at most kLookBack bytes.
constexpr int kFewCandidates = 4;
constexpr std::size_t kLookBack = 6;

struct Found {
    std::size_t offset = npos;
    std::size_t length = 0;
};

// Bits from..to-1 (to <= 64).
inline std::uint64_t BitRange(std::size_t from, std::size_t to) {
    const std::uint64_t below = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return from >= to ? 0 : below & ~((std::uint64_t{1} << from) - 1);
}

// Bit i set where the compares of `test` (lanes of a vector of 16 positions,
// given its index k) hold, for the 64 positions; 0 fast when none does.
template <class Test>
std::uint64_t ChunkBits(Test test) {
    constexpr std::size_t kVector = byte_lanes::kWidth;
    byte_lanes::Lanes lanes[kChunk / kVector];
    byte_lanes::Lanes any{};
    for (std::size_t k = 0; k < kChunk / kVector; ++k) {
        lanes[k] = test(k * kVector);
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
}

// The bytes a searcher keeps for copying the end of a short text.
template <class Matcher>
std::size_t ScratchSize(const Matcher& matcher) {
    return kChunk + matcher.Reach();
}

// The first occurrence at or after `from`, or none. `known` <= from is a
// character boundary; no occurrence crosses `split`, where a second text
// begins. `scratch` holds ScratchSize bytes; `steps` grows by the bytes
// looked at.
template <class Matcher>
Found Next(const Matcher& matcher, std::string_view hay, std::size_t from, std::size_t known,
           std::size_t split, char* scratch, std::size_t& steps) {
    const std::size_t reach = matcher.Reach();
    const std::size_t least = matcher.MinLength();
    const std::size_t size = hay.size();
    const char* const s = hay.data();
    const std::size_t start = known;
    std::size_t looked = 0;
    Found found;

    // Whether the byte at `stateAt` is a trail byte, when a chunk with
    // candidates ended there: the next chunk need not look back.
    std::size_t stateAt = npos;
    bool trailThere = false;

    // Whether an occurrence begins at the boundary q.
    auto check = [&](std::size_t q) {
        const bool second = q >= split;
        const std::size_t length = matcher.LengthAt(
            hay, q, second ? size : split, second && start < split ? split : start, looked);
        if (length != npos) {
            found = {q, length};
            return true;
        }
        return false;
    };

    // The first occurrence among the candidates (bit i: position p + i) of
    // the chunk at p, whose bytes (a copy for the last one) are at `bytes`.
    auto resolve = [&](std::size_t p, const char* bytes, std::uint64_t inChunk) {
        if (matcher.EveryCandidateBegins()) {
            for (; inChunk != 0; inChunk &= inChunk - 1) {
                if (check(p + static_cast<std::size_t>(std::countr_zero(inChunk)))) {
                    return true;
                }
            }
            return false;
        }
        // The second text begins at a boundary of its own.
        const std::size_t since = p >= split && known < split ? split : known;
        // A few candidates are told one by one from the bytes before them
        // that may be lead bytes: a short run of them back to a byte that
        // cannot be one (a character ends there) or to a boundary. The rest
        // of the chunk is worked out at once from the first candidate that
        // a short look back does not tell.
        if (std::popcount(inChunk) <= kFewCandidates) {
            for (; inChunk != 0; inChunk &= inChunk - 1) {
                const std::size_t q = p + static_cast<std::size_t>(std::countr_zero(inChunk));
                const std::size_t floor = q >= split && since < split ? split : since;
                std::size_t run = 0;
                while (run < kLookBack && q - run > floor &&
                       cp932::IsLeadByte(static_cast<unsigned char>(s[q - run - 1]))) {
                    ++run;
                }
                looked += run + 1;
                if (run == kLookBack && q - run > floor) {
                    break;
                }
                if (run % 2 == 0 && check(q)) {
                    return true;
                }
            }
            if (inChunk == 0) {
                return false;
            }
        }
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
        for (std::uint64_t hits = inChunk & ~trails; hits != 0; hits &= hits - 1) {
            if (check(p + static_cast<std::size_t>(std::countr_zero(hits)))) {
                return true;
            }
        }
        return false;
    };

    std::size_t p = from;
    for (; p + kChunk + reach <= size; p += kChunk) {
        looked += kChunk;
        const std::uint64_t inChunk = matcher.Candidates(s + p);
        if (inChunk != 0 && resolve(p, s + p, inChunk)) {
            break;
        }
    }
    if (found.offset == npos && p + least <= size) {
        // The last positions (at most a chunk, as Reach() <= MinLength()): a
        // chunk that ends with them and overlaps the ones before, where its
        // start's boundary can still be found and its reach stays in the
        // text; else a copy. Whatever stands behind the copy in the buffer
        // changes no boundary of the positions in range; a candidate it makes
        // up is checked in the text itself.
        const std::size_t count = size - least + 1 - p;
        const std::size_t back = kChunk - count;
        looked += count;
        if (p >= known + back && p + count + reach <= size) {
            const std::uint64_t inChunk = matcher.Candidates(s + p - back) & BitRange(back, kChunk);
            if (inChunk != 0) {
                resolve(p - back, s + p - back, inChunk);
            }
        } else {
            std::memcpy(scratch, s + p, size - p);
            const std::uint64_t inChunk = matcher.Candidates(scratch) & BitRange(0, count);
            if (inChunk != 0) {
                resolve(p, scratch, inChunk);
            }
        }
    }
    steps += looked;
    return found;
}

}  // namespace search_scan
