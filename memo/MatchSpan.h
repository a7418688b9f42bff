#pragma once

#include <cstddef>

// Where a search matched in a memo text: bytes of the CP932 text, for
// highlighting.
struct MatchSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool operator==(const MatchSpan&) const = default;
};
