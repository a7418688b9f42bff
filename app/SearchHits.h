#pragma once

// The search in force: its text, the headwords that hit, and the stepping
// from hit to hit in the list's order (the store's). Knows nothing of the
// window, so the list model asks it which rows are hits and the window asks
// it where the next hit is.

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "memo/MatchMode.h"
#include "support/TextEncoding.h"

class BroltMemoData;
class MemoSnapshot;

class SearchHits {
  public:
    // What one search found, made wherever it ran (Find).
    struct Found {
        std::string text;
        TextEncoding encoding = TextEncoding::Cp932;  // of the text, the book's
        MatchRule rule;
        std::vector<std::string> words;  // the hit headwords, sorted bytewise
        std::vector<int> rows;           // their positions in the book searched, ascending
        std::uint64_t revision = 0;      // of the store the book was taken from
    };

    // Searches a snapshot for `text` by `rule`, on any thread. False when
    // `stop` was requested before the search went through (`out` is then
    // unspecified).
    static bool Find(const MemoSnapshot& book, std::string text, MatchRule rule,
                     std::stop_token stop, Found& out);

    // The search text; empty when no search is in force.
    const std::string& Text() const { return text; }
    // The encoding of the text: that of the book searched last. A book of
    // another encoding is searched for the same characters (Rerun).
    TextEncoding Encoding() const { return encoding; }
    // How the text matches, for the search in force.
    const MatchRule& Rule() const { return rule; }
    // Searches `store` for `findText` (in the store's encoding) by
    // `findRule` and keeps the hits; returns their number.
    std::size_t Run(const BroltMemoData& store, std::string findText, MatchRule findRule = {});
    // Searches again for the same text (after a change of the book). A book
    // of another encoding (another book, or this one converted) is searched
    // for the text in its encoding; a text it cannot hold hits nothing and
    // keeps the encoding it was in.
    std::size_t Rerun(const BroltMemoData& store);
    // The search in force, for `store` (another book, or this one changed)
    // before it is searched elsewhere: the text in the store's encoding as
    // Rerun takes it, and no hits until Adopt gives them. True when there
    // is a text the store can hold, to be searched for. The hits let go of
    // go to `released` when given.
    bool Retarget(const BroltMemoData& store, Found* released = nullptr);
    // Takes a search made by Find on a snapshot of the store as it is now.
    // `found` is left with the hits it replaced, to be freed elsewhere: a
    // million headwords take the window's thread a while to free.
    void Adopt(Found& found);
    // No text, no hits; what was held goes to `released` when given.
    void Clear(Found* released = nullptr);

    bool Empty() const { return words.empty(); }
    std::size_t Count() const { return words.size(); }
    // The hit headwords, sorted bytewise.
    const std::vector<std::string>& Words() const { return words; }
    // Whether a row of this headword (its exact bytes) is a hit.
    bool Contains(std::string_view headword) const;
    // Changes whenever the text or the hits do.
    std::uint64_t Generation() const { return generation; }

    // The store's rows that are hits, ascending. Worked out once per
    // revision of the store: by looking each hit up while they are few,
    // else by one walk over the rows.
    const std::vector<int>& Rows(const BroltMemoData& store) const;
    // The first hit at or after row `from` (backward: at or before it) among
    // the store's first `rows` rows; -1 when there is none. Never wraps.
    int RowFrom(const BroltMemoData& store, int rows, int from, bool backward) const;

  private:
    void Changed();

    std::string text;
    TextEncoding encoding = TextEncoding::Cp932;
    MatchRule rule;
    std::vector<std::string> words;
    std::uint64_t generation = 0;
    mutable std::vector<int> hitRows;  // Rows(), for the store's revision below
    mutable std::uint64_t rowsRevision = 0;
    mutable bool rowsKnown = false;
};
