#pragma once

// The occurrences of the search text in the memo shown: marked with a
// background in the content view, found by the search's own rule (a match
// begins at a character boundary, so "A" is not found inside ア, whose
// second byte is the letter's; a loose one marks the text as the memo holds
// it: ガイド marks the five characters of ｶﾞｲﾄﾞ), and the view scrolled to
// the first.

#include <cstddef>
#include <string_view>
#include <vector>

#include "memo/MatchMode.h"
#include "support/TextEncoding.h"

class QPlainTextEdit;

struct TextRange {
    int start;  // in UTF-16 code units of the text the view shows
    int length;
    bool operator==(const TextRange&) const = default;
};

// Where `text` occurs by `rule` in `content` (both as stored, in
// `encoding`; line breaks LF or CR LF), as positions in the view's text,
// left to right; at most `limit`.
std::vector<TextRange> OccurrenceRanges(std::string_view content, std::string_view text,
                                        const MatchRule& rule, TextEncoding encoding,
                                        std::size_t limit);

// Marks the occurrences in `view`, which shows `content`; clears the marks
// for an empty text. With `scroll` the first occurrence is brought into view.
void HighlightOccurrences(QPlainTextEdit* view, std::string_view content, std::string_view text,
                          const MatchRule& rule, TextEncoding encoding, bool scroll);

// The most occurrences marked: a memo of one character repeated would
// otherwise make every repaint walk a hundred thousand marks.
constexpr std::size_t kMaxHighlights = 2000;
