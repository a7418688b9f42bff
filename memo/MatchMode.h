#pragma once

// How a search text matches memo texts (MemoSearch.h).

#include <memory>
#include <utility>

class RomajiDictionary;

enum class MatchMode {
    Exact,   // the same bytes, from a character boundary
    Loose,   // kana, width and letter case aside (support/LooseFold.h)
    Romaji,  // the text read as romaji too (RomajiSearch.h)
};

struct MatchRule {
    MatchRule(MatchMode how = MatchMode::Exact,
              std::shared_ptr<const RomajiDictionary> dictionary = nullptr)
        : mode(how), romaji(std::move(dictionary)) {}

    MatchMode mode;
    // For Romaji: the dictionary that reads the text. Without one (it is
    // still being loaded, or missing) a romaji search matches loosely.
    std::shared_ptr<const RomajiDictionary> romaji;

    bool operator==(const MatchRule&) const = default;
};
