#pragma once

// The search in force: its text, the headwords that hit, and the stepping
// from hit to hit in the list's order (the store's). Knows nothing of the
// window, so the list model asks it which rows are hits and the window asks
// it where the next hit is.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class BroltMemoData;

class SearchHits {
  public:
    // The search text (CP932); empty when no search is in force.
    const std::string& Text() const { return text; }
    // Searches `store` for `findText` and keeps the hits; returns their number.
    std::size_t Run(const BroltMemoData& store, std::string findText);
    // Searches again for the same text (after a change of the book).
    std::size_t Rerun(const BroltMemoData& store);
    // No text, no hits.
    void Clear();

    bool Empty() const { return words.empty(); }
    std::size_t Count() const { return words.size(); }
    // The hit headwords, sorted bytewise.
    const std::vector<std::string>& Words() const { return words; }
    // Whether a row of this headword (its exact bytes) is a hit.
    bool Contains(std::string_view headword) const;

    // The first hit at or after row `from` (backward: at or before it) among
    // the store's first `rows` rows; -1 when there is none. Never wraps.
    int RowFrom(const BroltMemoData& store, int rows, int from, bool backward) const;

  private:
    std::string text;
    std::vector<std::string> words;
};
