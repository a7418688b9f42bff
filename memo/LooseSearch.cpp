/*
 * Finds the folded search text in Shift-JIS memo text through search_scan. The matcher's
 * Candidates marks, 64 positions at a time, where a raw form of the first character begins and is
 * followed by a byte that can start the second. Its LengthAt then confirms each candidate by
 * folding character by character. The constructor sorts the first character's forms into one-byte,
 * two-byte and rare-lead lanes and picks an unrolled matcher by their counts.
 */
#include "memo/LooseSearch.h"

#include <algorithm>
#include <bit>

#include "memo/SearchScan.h"
#include "support/Cp932.h"

using loose_fold::Code;
using search_scan::npos;

// Counts of forms known when compiled unroll the compares; kAny counts them
// as the searcher holds them.
constexpr std::size_t kAny = ~std::size_t{0};

// Singles, Pairs and Rare are the counts of one-byte, two-byte and rare-lead forms of the first
// character, or kAny to read them at run time. Letter switches to the two-case compare of a
// letter.
template <std::size_t Singles, std::size_t Pairs, std::size_t Rare, bool Letter = false>
class LooseMatcher {
  public:
    explicit LooseMatcher(const LooseSearcher& searcher) : s(searcher) {}

    // A candidate may sit on the trail byte of a two-byte character (ﾉ inside に), so none is taken
    // as beginning a character by itself.
    bool EveryCandidateBegins() const { return false; }
    // The byte after a form of the first character, and the second byte of a
    // two-byte form.
    std::size_t Reach() const {
        // Example: for カ followed by a kanji, カ has two-byte forms, which gives 1, and a second
        // character exists, which gives 1 more. Candidates then reads as far as bytes[i + 2].
        return (s.pairFirst.empty() && s.rareFirst.empty() ? 0 : 1) + (s.hasSecond ? 1 : 0);
    }
    std::size_t MinLength() const { return s.least; }

    std::uint64_t Candidates(const char* bytes) const {
        constexpr std::size_t kVectors = search_scan::kChunk / byte_lanes::kWidth;
        const std::size_t singles = Singles == kAny ? s.singles.size() : Singles;
        const std::size_t pairs = Pairs == kAny ? s.pairFirst.size() : Pairs;
        const std::size_t rare = Rare == kAny ? s.rareFirst.size() : Rare;
        byte_lanes::Lanes ones[kVectors];
        byte_lanes::Lanes twos[kVectors];
        byte_lanes::Lanes any{};
        for (std::size_t k = 0; k < kVectors; ++k) {
            const char* at = bytes + k * byte_lanes::kWidth;
            const byte_lanes::Bytes v = byte_lanes::Load(at);
            ones[k] = byte_lanes::Lanes{};
            twos[k] = byte_lanes::Lanes{};
            if constexpr (Letter) {
                // Both cases at once (only X and x become x with 20 set), and
                // the full-width ones after their one lead byte.
                ones[k] = (v | 0x20) == s.singles[0];
                // The load at at + 1 lines up each byte's successor in the same lane, so matching
                // a two-byte form takes one AND of two compares.
                const byte_lanes::Bytes next = byte_lanes::Load(at + 1);
                twos[k] =
                    (v == s.pairFirst[0]) & ((next == s.pairSecond[0]) | (next == s.pairSecond[1]));
            } else {
                for (std::size_t i = 0; i < singles; ++i) {
                    ones[k] |= v == s.singles[i];
                }
            }
            if (!Letter && pairs != 0) {
                const byte_lanes::Bytes next = byte_lanes::Load(at + 1);
                for (std::size_t i = 0; i < pairs; ++i) {
                    twos[k] |= (v == s.pairFirst[i]) & (next == s.pairSecond[i]);
                }
            }
            // A rare lead is matched alone and goes with the two-byte positions, so the
            // second-character check skips its trail byte too.
            for (std::size_t i = 0; i < rare; ++i) {
                twos[k] |= v == s.rareFirst[i];
            }
            any |= ones[k];
            any |= twos[k];
        }
        if (!byte_lanes::Any(any)) {
            return 0;
        }
        std::uint64_t one = 0;
        std::uint64_t two = 0;
        if (!s.hasSecond) {
            for (std::size_t k = 0; k < kVectors; ++k) {
                one |= std::uint64_t{byte_lanes::Bits(ones[k] | twos[k])}
                       << (k * byte_lanes::kWidth);
            }
            return one;
        }
        for (std::size_t k = 0; k < kVectors; ++k) {
            one |= std::uint64_t{byte_lanes::Bits(ones[k])} << (k * byte_lanes::kWidth);
            two |= std::uint64_t{byte_lanes::Bits(twos[k])} << (k * byte_lanes::kWidth);
        }
        // An occurrence has a form of the second character right after the
        // first one's: a one-byte form there is kept by the byte after it,
        // a two-byte form by the byte after both.
        std::uint64_t kept = 0;
        for (; one != 0; one &= one - 1) {
            const int i = std::countr_zero(one);
            // beginsSecond only tells whether a byte can start a form of the second character, so
            // this is a filter; LengthAt still checks the whole text.
            kept |= std::uint64_t{s.beginsSecond[static_cast<unsigned char>(bytes[i + 1])]} << i;
        }
        for (; two != 0; two &= two - 1) {
            const int i = std::countr_zero(two);
            kept |= std::uint64_t{s.beginsSecond[static_cast<unsigned char>(bytes[i + 2])]} << i;
        }
        return kept;
    }

    std::size_t LengthAt(std::string_view hay, std::size_t q, std::size_t end, std::size_t floor,
                         std::size_t& looked) const {
        const char* const bytes = hay.data();
        // A voiced mark that joins the half-width kana before it begins nothing.
        if (q > floor &&
            s.table.Joins(static_cast<unsigned char>(bytes[q - 1]),
                          static_cast<unsigned char>(bytes[q])) &&
            cp932::IsCharBoundary(hay, q - 1, floor, looked)) {
            return npos;
        }
        std::size_t pos = q;
        std::size_t matched = 0;
        // Each step folds the raw character at pos into one code and its byte length and compares
        // it with the next folded code. The walk stops at end, so an occurrence never runs past
        // it.
        for (; matched < s.folded.size() && pos < end; ++matched) {
            const loose_fold::Folded c = s.table.At(bytes, pos, end);
            if (c.code != s.folded[matched]) {
                break;
            }
            pos += c.length;
        }
        // looked adds the bytes walked plus the one that ended the walk.
        looked += pos - q + 1;
        // The length is in bytes of hay and may differ from the search text's: か, two bytes,
        // matches ｶ in one.
        return matched == s.folded.size() ? pos - q : npos;
    }

  private:
    const LooseSearcher& s;
};

LooseSearcher::LooseSearcher(std::string_view searched) : LooseSearcher(searched, false) {}

LooseSearcher::~LooseSearcher() = default;

LooseSearcher::LooseSearcher(std::string_view searched, bool withoutOneByte)
    : text(searched), table(loose_fold::Get()), folded(loose_fold::FoldText(searched)) {
    // Whether a form begins with a one-byte character beyond ASCII (ｶ, ﾉ).
    auto oneByteKana = [](Code form) {
        // Example: ｶ is the single byte B6, which is not a lead byte, so it counts; カ (83 4A)
        // begins with a lead byte and does not.
        const auto first = static_cast<unsigned char>(form < 0x100 ? form : form >> 8);
        return first >= 0x80 && !cp932::IsLeadByte(first);
    };
    bool dropsForms = false;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const std::vector<Code> forms = table.FormsOf(folded[i]);
        bool single = false;
        for (const Code form : forms) {
            single = single || form < 0x100;
            if (i == 1) {
                // Indexed by the form's first byte: a one-byte form is itself, and a two-byte form
                // is its high byte.
                beginsSecond[form < 0x100 ? form : form >> 8] = true;
                hasSecond = true;
            }
            if (i != 0) {
                continue;
            }
            if (oneByteKana(form)) {
                dropsForms = true;
                if (withoutOneByte) {
                    continue;
                }
            }
            const auto lead = static_cast<unsigned char>(form >> 8);
            if (form < 0x100) {
                singles.push_back(byte_lanes::Broadcast(static_cast<char>(form)));
            } else if ((lead >= 0x85 && lead <= 0x87) || lead >= 0xED) {
                const byte_lanes::Bytes first = byte_lanes::Broadcast(static_cast<char>(lead));
                if (std::none_of(rareFirst.begin(), rareFirst.end(),
                                 [&](const byte_lanes::Bytes& b) { return b[0] == lead; })) {
                    rareFirst.push_back(first);
                }
            } else {
                pairFirst.push_back(byte_lanes::Broadcast(static_cast<char>(form >> 8)));
                pairSecond.push_back(byte_lanes::Broadcast(static_cast<char>(form & 0xFF)));
            }
        }
        // least adds one byte for a character with any one-byte form, else two: for カ followed by
        // a kanji, 1 + 2 = 3.
        least += single ? 1 : 2;
    }
    // A letter: two one-byte forms that differ in 20 alone (the cases), the
    // one with 20 set kept first, and full-width forms after one lead byte.
    if (singles.size() == 2 && pairFirst.size() == 2) {
        const unsigned char a = singles[0][0];
        const unsigned char b = singles[1][0];
        // Example: a (61) and A (41) differ in 20 alone, so (61 | 20) equals (41 | 20). After the
        // swap below puts the byte with 20 set first, one OR and one compare in Candidates cover
        // both.
        letter = a != b && (a | 0x20) == (b | 0x20) && pairFirst[0][0] == pairFirst[1][0];
        if (letter && (a & 0x20) == 0) {
            std::swap(singles[0], singles[1]);
        }
    }
    // The usual counts: a kanji; kana, a sign (one-byte and full-width
    // forms); kana with a voiced mark; letters (two cases in two widths);
    // digits (①) and the letters of Roman numerals (ⅰ, Ⅴ, ⅹ), whose other
    // forms have rare lead bytes.
    auto is = [&](std::size_t s, std::size_t p, std::size_t r) {
        return singles.size() == s && pairFirst.size() == p && rareFirst.size() == r;
    };
    shape = is(0, 1, 0)             ? Shape::Pair
            : is(0, 2, 0)           ? Shape::TwoPairs
            : is(0, 3, 0)           ? Shape::ThreePairs
            : is(1, 1, 0)           ? Shape::OneOne
            : is(1, 2, 0)           ? Shape::OneTwo
            : is(1, 1, 1)           ? Shape::OneOneRare
            : letter && is(2, 2, 0) ? Shape::Letter
            : letter && is(2, 2, 3) ? Shape::LetterRare
                                    : Shape::Any;
    // Sized once with the general matcher; every unrolled matcher shares its Reach and MinLength,
    // which depend only on the searcher.
    scratch.assign(search_scan::ScratchSize(LooseMatcher<kAny, kAny, kAny>(*this)), '\0');
    // Built only when some form of the first character begins with one-byte kana. The inner
    // searcher is made with withoutOneByte, so it never builds another.
    if (dropsForms && !withoutOneByte) {
        withoutOneByteKana.reset(new LooseSearcher(searched, true));
    }
}

MatchSpan LooseSearcher::Next(std::string_view hay, std::size_t from, std::size_t known,
                              std::size_t split) const {
    auto scan = [&]<std::size_t S, std::size_t P, std::size_t R, bool L = false>() {
        const search_scan::Found found = search_scan::Next(
            LooseMatcher<S, P, R, L>(*this), hay, from, known, split, scratch.data(), steps);
        return MatchSpan{found.offset, found.length};
    };
    switch (shape) {
        case Shape::Pair:
            return scan.template operator()<0, 1, 0>();
        case Shape::TwoPairs:
            return scan.template operator()<0, 2, 0>();
        case Shape::ThreePairs:
            return scan.template operator()<0, 3, 0>();
        case Shape::OneOne:
            return scan.template operator()<1, 1, 0>();
        case Shape::OneTwo:
            return scan.template operator()<1, 2, 0>();
        case Shape::OneOneRare:
            return scan.template operator()<1, 1, 1>();
        case Shape::Letter:
            return scan.template operator()<2, 2, 0, true>();
        case Shape::LetterRare:
            return scan.template operator()<2, 2, 3, true>();
        case Shape::Any:
            break;
    }
    return scan.template operator()<kAny, kAny, kAny>();
}

bool LooseSearcher::FoundIn(std::string_view hay) const {
    return folded.empty() || Next(hay, 0, 0, hay.size()).offset != npos;
}

bool LooseSearcher::FoundInEither(std::string_view joined, std::size_t split) const {
    return folded.empty() || Next(joined, 0, 0, split).offset != npos;
}

bool LooseSearcher::FoundInEither(std::string_view joined, std::size_t split,
                                  bool oneByteKana) const {
    // When neither text holds one-byte kana, the narrower searcher finds the same occurrences with
    // fewer candidates; otherwise the full list of forms is needed.
    if (!oneByteKana && withoutOneByteKana) {
        return withoutOneByteKana->FoundInEither(joined, split);
    }
    return FoundInEither(joined, split);
}

void LooseSearcher::Occurrences(std::string_view hay, std::vector<MatchSpan>& spans) const {
    if (folded.empty()) {
        return;
    }
    // Each search resumes where the last occurrence ends. Every folded character takes at least
    // one byte, so lengths are positive and the loop always moves forward.
    for (MatchSpan m = Next(hay, 0, 0, hay.size()); m.offset != npos;
         m = Next(hay, m.offset + m.length, m.offset, hay.size())) {
        spans.push_back(m);
    }
}
