#pragma once

// The occurrences of the search text in the memo shown: marked with a
// background in the content view, found by the search's own rule (a match
// begins at a character boundary, so "A" is not found inside ア, whose
// second byte is the letter's; a loose one marks the text as the memo holds
// it: ガイド marks the five characters of ｶﾞｲﾄﾞ), and the view scrolled to
// the first. A content shown only in part (ShownText.h) is marked where it
// is shown: an occurrence cut by the end of a line shown in part is marked
// up to the cut, and one beyond is not marked.

#include <QObject>

#include <cstddef>
#include <string_view>
#include <vector>

#include "memo/MatchMode.h"
#include "support/TextEncoding.h"
#include "ui/ShownText.h"

class QPlainTextEdit;

// Where `text` (in `encoding`) occurs by `rule` in the content `shown`, as
// positions in its text, left to right; at most `limit`.
std::vector<TextRange> OccurrenceRanges(const ShownContent& shown, std::string_view text,
                                        const MatchRule& rule, TextEncoding encoding,
                                        std::size_t limit);
// The same for `content` as stored (line breaks LF or CR LF) and shown
// within the usual bounds.
std::vector<TextRange> OccurrenceRanges(std::string_view content, std::string_view text,
                                        const MatchRule& rule, TextEncoding encoding,
                                        std::size_t limit);

// The marks in a view. Qt lays out each line it marks (to know what to
// repaint), so only the marks of the lines in and near the view are set,
// and those of the lines that come into it as it scrolls or resizes: a
// memo of thousands of lines with a hit on each would otherwise be laid
// out whole.
class ContentMarks : public QObject {
  public:
    explicit ContentMarks(QPlainTextEdit* view);
    // Marks the occurrences of `text` in `shown`, which the view shows;
    // clears the marks for an empty text. With `scroll` the first
    // occurrence is brought into view.
    void Show(const ShownContent& shown, std::string_view text, const MatchRule& rule,
              TextEncoding encoding, bool scroll);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Apply();

    QPlainTextEdit* view;
    std::vector<TextRange> ranges;  // every occurrence, left to right
};

// The most occurrences marked: a memo of one character repeated would
// otherwise make every repaint walk a hundred thousand marks.
constexpr std::size_t kMaxHighlights = 2000;
