#pragma once

// Finding a text typed in romaji in memo texts: "kensaku" finds 検索, けんさく
// and ケンサク, "app" finds Apple (letter case does not count), and a text
// typed in kana or kanji finds itself. The pattern comes from the romaji
// dictionary (RomajiDictionary.h), and the memo texts are matched as
// Unicode, with half-width katakana taken as the full-width ones they stand
// for (ｹﾝｻｸ is ケンサク, ｶﾞ is ガ). Hits are reported in the bytes of the
// CP932 texts, where they begin and end at character boundaries.
//
// The same interface as MemoSearcher (MemoSearch.h), so that the store's
// search and the highlighting of the shown memo take either. A searcher is
// used by one thread at a time.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memo/MatchSpan.h"
#include "support/TextEncoding.h"

class RomajiDictionary;

class RomajiSearcher {
  public:
    // `text` and the texts searched in `encoding`, the book's.
    RomajiSearcher(const RomajiDictionary& dictionary, std::string_view text,
                   TextEncoding encoding = TextEncoding::Cp932);
    ~RomajiSearcher();
    RomajiSearcher(RomajiSearcher&&) noexcept;
    RomajiSearcher& operator=(RomajiSearcher&&) noexcept;

    const std::string& Text() const { return text; }
    // What is searched for: a PCRE2 pattern in UTF-8; empty for an empty text.
    const std::string& Pattern() const { return pattern; }

    // Whether the text occurs in `hay`. An empty text occurs in every text.
    bool FoundIn(std::string_view hay) const;
    // Whether it occurs in either of two texts that lie back to back in
    // `joined`, the second from `split` on; never across the two.
    bool FoundInEither(std::string_view joined, std::size_t split) const;
    // Appends where the text occurs in `hay`, left to right, none
    // overlapping the one before (for highlighting). Nothing for an empty
    // text.
    void Occurrences(std::string_view hay, std::vector<MatchSpan>& spans) const;

  private:
    struct Compiled;
    // Whether the pattern matches in `hay` decoded (into `decoded`).
    bool Matches(std::string_view hay) const;
    bool MayMatch(std::string_view hay) const;
    // `hay` as valid UTF-8 into `decoded`; `from` as cp932::DecodeUtf8Into's.
    void Decode(std::string_view hay, std::vector<std::size_t>* offsets) const;

    std::string text;
    TextEncoding encoding;
    std::string pattern;
    std::unique_ptr<Compiled> compiled;  // null for an empty text
    mutable std::string decoded;
    mutable std::vector<std::size_t> from;  // decoded byte -> offset in the book's text
};
