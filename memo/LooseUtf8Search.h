#pragma once

// The loose search of LooseSearch.h for the texts of UTF-8 books: the same
// folding (support/LooseFold.h: kana, width and letter case aside; marks and
// small kana still count), character by character. A character that
// Shift-JIS holds folds as it does there; any other (𠮷, é, 🍓) folds by its
// Unicode case folding only. Occurrences begin and end at character
// boundaries (never the ﾞ of ｶﾞ alone), none crosses the two texts of
// FoundInEither, and the cost is linear in the length searched.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "memo/MatchSpan.h"
#include "support/ByteLanes.h"
#include "support/LooseFold.h"

class LooseUtf8Searcher {
  public:
    explicit LooseUtf8Searcher(std::string_view text);

    const std::string& Text() const { return text; }

    // As LooseSearcher's.
    bool FoundIn(std::string_view hay) const;
    bool FoundInEither(std::string_view joined, std::size_t split) const;
    void Occurrences(std::string_view hay, std::vector<MatchSpan>& spans) const;
    std::size_t Steps() const { return steps; }

    // A folded character: a Shift-JIS code folded, or above 0xFFFF a
    // character Shift-JIS does not hold.
    using Code = std::uint32_t;

  private:
    friend class LooseUtf8Matcher;

    MatchSpan Next(std::string_view hay, std::size_t from, std::size_t known,
                   std::size_t split) const;

    std::string text;
    const loose_fold::Table& table;
    std::vector<Code> folded;
    // The UTF-8 forms of the first folded character, their first bytes up
    // to the reach, each in all sixteen lanes: forms[i][k] is byte k.
    std::vector<std::vector<byte_lanes::Bytes>> forms;
    std::size_t least = 0;  // the fewest bytes an occurrence takes
    std::size_t reach = 0;
    mutable std::string scratch;
    mutable std::size_t steps = 0;
};
