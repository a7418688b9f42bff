#pragma once

// Finding a search text in memo texts loosely: character by character, each
// folded first (support/LooseFold.h), so that か finds カ and ｶ, ガイド finds
// ｶﾞｲﾄﾞ, and abc finds ＡＢＣ. Otherwise as MemoSearcher (MemoSearch.h): an
// occurrence begins at a character boundary (and takes whole characters:
// never the ﾞ of ｶﾞ alone), none crosses the two texts of FoundInEither,
// and the cost is linear in the length searched, whatever its bytes.
//
// Candidates are the positions where a raw form of the first folded
// character begins (for カ: 83 4A, 82 A9 and B6), found 64 at a time as the
// exact search finds its own, and followed by a byte that may begin a form
// of the second (one-byte forms of the first are often trail bytes of other
// characters: ﾉ, C9, is the trail byte of に); those at character boundaries
// are then checked against the folded search text.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memo/MemoSearch.h"
#include "support/ByteLanes.h"
#include "support/LooseFold.h"

class LooseSearcher {
  public:
    explicit LooseSearcher(std::string_view text);
    ~LooseSearcher();

    const std::string& Text() const { return text; }

    // As MemoSearcher's: an empty text occurs in every text.
    bool FoundIn(std::string_view hay) const;
    bool FoundInEither(std::string_view joined, std::size_t split) const;
    // The same for texts known to hold no one-byte character beyond ASCII
    // where a character begins (cp932::HasOneByteKana is false for both):
    // the forms of the first character that begin with such a byte (ﾉ, the
    // trail byte of に) are not looked for, which spares a check at most
    // trail bytes of Japanese text.
    bool FoundInEither(std::string_view joined, std::size_t split, bool oneByteKana) const;
    // Appends the occurrences in `hay` as bytes of `hay`, left to right, each
    // one beginning where the one before it ends or later. Nothing for an
    // empty text.
    void Occurrences(std::string_view hay, std::vector<MatchSpan>& spans) const;

    // The work done so far, in bytes looked at (as MemoSearcher's).
    std::size_t Steps() const {
        return steps + (withoutOneByteKana ? withoutOneByteKana->Steps() : 0);
    }

  private:
    template <std::size_t Singles, std::size_t Pairs, std::size_t Rare, bool Letter>
    friend class LooseMatcher;

    MatchSpan Next(std::string_view hay, std::size_t from, std::size_t known,
                   std::size_t split) const;
    // Without the forms of the first character that begin with a one-byte
    // character beyond ASCII.
    LooseSearcher(std::string_view text, bool withoutOneByteKana);

    std::string text;
    const loose_fold::Table& table;
    std::vector<loose_fold::Code> folded;
    // The raw forms of the first folded character: single bytes, and the
    // first and second bytes of the two-byte ones, each in all sixteen lanes.
    // Two-byte forms in the rows of lead bytes that text seldom holds (the
    // vendors' extensions: ①, Ⅹ, ⅹ) are found by their lead byte alone.
    std::vector<byte_lanes::Bytes> singles;
    std::vector<byte_lanes::Bytes> pairFirst;
    std::vector<byte_lanes::Bytes> pairSecond;
    std::vector<byte_lanes::Bytes> rareFirst;
    bool letter = false;  // two cases and one lead byte: fewer compares
    // Which unrolled scan the counts of forms take, chosen once: Next runs
    // for every memo.
    enum class Shape {
        Any,
        Pair,
        TwoPairs,
        ThreePairs,
        OneOne,
        OneTwo,
        OneOneRare,
        Letter,
        LetterRare
    };
    Shape shape = Shape::Any;
    // The first bytes of the second folded character's forms (none when
    // the text has one character).
    std::array<bool, 256> beginsSecond{};
    bool hasSecond = false;
    std::size_t least = 0;        // the fewest bytes an occurrence takes
    mutable std::string scratch;  // a copy of the end of a short text
    // The searcher for texts without one-byte kana, where it looks for fewer
    // forms; none when it would look for the same.
    std::unique_ptr<LooseSearcher> withoutOneByteKana;
    mutable std::size_t steps = 0;
};
