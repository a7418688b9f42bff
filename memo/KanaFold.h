#pragma once

// Half-width katakana (U+FF61 to U+FF9F, the one-byte katakana of CP932)
// taken as the full-width characters they stand for, for the search in
// romaji: ｹﾝｻｸ is ケンサク, and a letter with a sound mark is one letter, ｶﾞ
// is ガ, ﾊﾟ is パ. The marks alone become ゛ and ゜.

#include <cstddef>
#include <string>
#include <vector>

namespace kana_fold {

constexpr char32_t kFirst = 0xFF61;
constexpr char32_t kLast = 0xFF9F;

// The full-width form of half-width katakana `c` (kFirst to kLast); with
// `mark` U+FF9E or U+FF9F after it, the letter with that mark where there is
// one (0 where there is none).
char32_t Wide(char32_t c);
char32_t WideMarked(char32_t c, char32_t mark);

// Replaces the half-width katakana of UTF-8 text `s` by the full-width ones,
// in place; it never grows. `from` (see cp932::DecodeUtf8Into), when given,
// keeps telling where each byte's character began.
void Fold(std::string& s, std::vector<std::size_t>* from);

}  // namespace kana_fold
