#pragma once

// Folding CP932 characters for loose matching: two characters match loosely
// when they fold to the same one. Hiragana, katakana and half-width katakana
// fold together (か, カ, ｶ), as do full- and half-width forms (Ａ, A; ｡, 。)
// and upper and lower case (A, a, Ａ, ａ). A half-width kana followed by the
// half-width voiced or semi-voiced mark is one character, the voiced kana
// (ｶﾞ is ガ); a mark on its own is the full-width mark (ﾞ is ゛).
//
// What still counts: the voiced and semi-voiced marks (かき is not がぎ,
// はは not パパ), and small kana against large ones (っ is not つ, ァ not
// ア): both make different words (きって and きつて, ファン and フアン).
//
// The table is read from ICU on first use, by the codec's own mapping: each
// character decoded, put in NFKC (widths), case-folded, hiragana made
// katakana, and encoded again; where the result is not one character CP932
// holds, the character folds to itself. Built once and never changed, so any
// thread may use it; a character costs one lookup.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/Cp932.h"

namespace loose_fold {

// A character as one number: a byte on its own as itself, two bytes as
// first << 8 | second (a lead byte and its trail byte, or a half-width kana
// and its voiced mark).
using Code = std::uint16_t;

// A folded character and the raw bytes it takes (1 or 2).
struct Folded {
    Code code;
    std::uint8_t length;
};

class Table {
  public:
    static constexpr Code kNone = 0xFFFF;  // no character has this code

    // The folded character that begins at `pos` (a character boundary) of the
    // text at `text` that ends at `end` (> pos): a lead byte takes the byte
    // after it, and a half-width kana the voiced mark after it when the two
    // make one CP932 character. A lead byte that ends the text is a
    // character of its own, as are bytes that are not CP932.
    Folded At(const char* text, std::size_t pos, std::size_t end) const {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (pos + 1 < end) {
            const auto next = static_cast<unsigned char>(text[pos + 1]);
            if (cp932::IsLeadByte(b)) {
                return {fold[b << 8 | next], 2};
            }
            if (IsMark(next) && b >= kFirstKana) {
                const Code joined = fold[b << 8 | next];
                if (joined != kNone) {
                    return {joined, 2};
                }
            }
        }
        return {fold[b], 1};
    }

    // The folded form of one character's code (kNone for two bytes that are
    // no character: a kana and a mark that do not join).
    Code Fold(Code raw) const { return fold[raw]; }

    // Whether the mark `mark` after the half-width character `kana` is part of it.
    bool Joins(unsigned char kana, unsigned char mark) const {
        return IsMark(mark) && kana >= kFirstKana && !cp932::IsLeadByte(kana) &&
               fold[kana << 8 | mark] != kNone;
    }

    // Every code that folds to `folded` (itself included where it is one).
    std::vector<Code> FormsOf(Code folded) const;

    static bool IsMark(unsigned char b) { return b == 0xDE || b == 0xDF; }

  private:
    friend const Table& Get();
    Table();

    static constexpr unsigned char kFirstKana = 0xA1;  // the half-width range begins

    std::vector<Code> fold;                     // by code
    std::vector<std::pair<Code, Code>> byFold;  // (folded, raw), sorted
};

// The table, built on first use.
const Table& Get();

// The folded characters of a whole text.
std::vector<Code> FoldText(std::string_view text);

}  // namespace loose_fold
