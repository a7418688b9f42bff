#pragma once

// Loose occurrences found the plain way, for checking the loose search: both
// texts folded whole, one character after another, then compared folded
// character by character from each character of the text searched; the
// occurrences mapped back to the bytes they take.

#include <string_view>
#include <vector>

#include "memo/MemoSearch.h"
#include "support/LooseFold.h"

struct FoldedChar {
    loose_fold::Code code;
    std::size_t offset;
    std::size_t length;
};

// A lead byte takes the byte after it, a half-width kana a voiced mark that
// joins it; anything else is a character of one byte.
inline std::vector<FoldedChar> FoldWhole(std::string_view text) {
    const loose_fold::Table& table = loose_fold::Get();
    std::vector<FoldedChar> chars;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const bool two = i + 1 < text.size() && (cp932::IsLeadByte(b) || table.Joins(b, next));
        const auto code = static_cast<loose_fold::Code>(two ? b << 8 | next : b);
        chars.push_back({table.Fold(code), i, two ? 2u : 1u});
        i += two ? 2 : 1;
    }
    return chars;
}

inline std::vector<MatchSpan> PlainLooseSpans(std::string_view hay, std::string_view text) {
    const std::vector<FoldedChar> h = FoldWhole(hay);
    const std::vector<FoldedChar> t = FoldWhole(text);
    std::vector<MatchSpan> spans;
    for (std::size_t i = 0; !t.empty() && i + t.size() <= h.size();) {
        std::size_t k = 0;
        while (k < t.size() && h[i + k].code == t[k].code) {
            ++k;
        }
        if (k == t.size()) {
            const FoldedChar& last = h[i + k - 1];
            spans.push_back({h[i].offset, last.offset + last.length - h[i].offset});
            i += k;
        } else {
            ++i;
        }
    }
    return spans;
}
