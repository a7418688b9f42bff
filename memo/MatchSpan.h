#pragma once

#include <cstddef>

// An occurrence in the bytes of the text searched. A loose one may be longer
// or shorter than the search text: ガイド finds the five bytes of ｶﾞｲﾄﾞ.
struct MatchSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool operator==(const MatchSpan&) const = default;
};
