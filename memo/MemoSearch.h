#pragma once

// Finding a search text in memo texts. Bytes compare exactly, and an
// occurrence begins at a character boundary of the text in its book's
// encoding: in CP932 a lead byte and its trail byte are one character, and
// matching from a trail byte gave false hits on real Japanese books. The whole-book search and the
// highlighting of the shown memo both use this one rule.
//
// The cost is linear in the length of the text searched, whatever its bytes:
// the character rule never looks at a byte more than a few times, however
// many raw matches begin on trail bytes (a line of "ぁ" searched for its
// trail and lead bytes has one at every other byte).
//
// A loose search (LooseSearch.h) keeps the same rules, but compares folded
// characters (support/LooseFold.h): kana, width and letter case aside.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "memo/MatchMode.h"
#include "memo/MatchSpan.h"
#include "support/TextEncoding.h"

class MemoSearcher {
  public:
    explicit MemoSearcher(std::string_view text, TextEncoding encoding = TextEncoding::Cp932);

    const std::string& Text() const { return needle; }

    // Whether the text occurs in `hay`. An empty text occurs in every text.
    bool FoundIn(std::string_view hay) const;
    // Whether it occurs in either of two texts that lie back to back in
    // `joined`, the second from `split` on; never across the two.
    bool FoundInEither(std::string_view joined, std::size_t split) const;
    // Appends the byte offsets of the occurrences in `hay`, left to right,
    // each one beginning where the one before it ends or later (for
    // highlighting). Nothing for an empty text.
    void Occurrences(std::string_view hay, std::vector<std::size_t>& offsets) const;

    // The work done so far, in bytes looked at: for tests of the cost, which
    // must stay linear in the length searched. A searcher is used by one
    // thread at a time.
    std::size_t Steps() const { return steps; }

  private:
    static constexpr std::size_t npos = std::string_view::npos;
    // The first occurrence at or after `from`, or npos (SearchScan.h).
    std::size_t Next(std::string_view hay, std::size_t from, std::size_t known,
                     std::size_t split) const;

    std::string needle;
    bool utf8;
    bool none;                    // the text can occur nowhere
    mutable std::string scratch;  // a copy of the end of a short text
    mutable std::size_t steps = 0;
};

// The occurrences of `text` in `content` (byte offsets, as Occurrences gives
// them), for highlighting a memo with the rule of the search.
std::vector<std::size_t> FindOccurrences(std::string_view content, std::string_view text,
                                         TextEncoding encoding = TextEncoding::Cp932);

// The occurrences of `text` in `content` by `rule`, left to right,
// none overlapping (for highlighting); nothing for an empty text.
std::vector<MatchSpan> FindMatches(std::string_view content, std::string_view text,
                                   const MatchRule& rule,
                                   TextEncoding encoding = TextEncoding::Cp932);
