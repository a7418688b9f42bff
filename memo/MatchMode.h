#pragma once

// How a search text matches memo texts (MemoSearch.h).
enum class MatchMode {
    Exact,  // the same bytes, from a character boundary
    Loose,  // kana, width and letter case aside (support/LooseFold.h)
};
