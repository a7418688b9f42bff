#pragma once

// What the widgets lay out of a memo: never more than a screen can show.
// Qt lays a text out whole to show any part of it, so a headword of ten
// megabytes cost seconds on every repaint of the list, and a content line of
// fifty held the window for half a minute. Headwords and content lines are
// cut at a character boundary, a bound in bytes of the stored text (never
// fewer characters shown than bytes, so the layout stays bounded in every
// encoding), and marked: "…" ends a text cut short, and a content shown only
// in part ends with a line that says how many lines follow. The book keeps
// the text whole; only what is shown is cut.

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/TextEncoding.h"

class QPlainTextEdit;

namespace shown_text {

// A headword in a row of the list, and above the memo (where it wraps and
// scrolls) and in the edit dialog.
constexpr std::size_t kListHeadwordBytes = 512;
constexpr std::size_t kHeadwordBytes = 4096;

// A memo's content: each line, and the content in all (in bytes and lines).
// The defaults are the main window's, which shows a memo on every move of
// the selection.
struct ContentBounds {
    std::size_t lineBytes = 10'000;
    std::size_t bytes = 200'000;
    std::size_t lines = 5'000;
};
// What the edit dialog edits whole: opened now and then, it may take more.
constexpr ContentBounds kEditBounds = {10'000, 1'000'000, 20'000};

// The mark that ends a text cut short.
constexpr char16_t kCutMark = u'…';
// The line that ends a content shown in part: "（以下 12,345 行省略）".
QString OmittedLines(std::size_t lines);

}  // namespace shown_text

// A stretch of a widget's text, in UTF-16 code units.
struct TextRange {
    int start;
    int length;
    bool operator==(const TextRange&) const = default;
};

// `text` (stored in `encoding`) for a widget: whole when it is at most
// `bytes` long, else its first `bytes` at most, cut at a character boundary,
// and "…". `cut` tells which.
QString BoundedText(std::string_view text, TextEncoding encoding, std::size_t bytes,
                    bool* cut = nullptr);

// A memo's content as a view shows it: line breaks as LF, each line and the
// whole bounded, with the marks. A content within the bounds shows as
// ContentToQString would.
struct ShownContent {
    QString text;
    // A line each, in order: where its shown part lies in `bytes` and begins
    // in `text`. Past the shown part, `bytes` holds a little more of a line
    // that was cut, so that a search sees an occurrence at the cut whole.
    struct Line {
        std::size_t from;   // in `bytes`
        std::size_t shown;  // bytes shown
        std::size_t held;   // bytes held in `bytes`, at least `shown`
        int at;             // in `text`
    };
    std::vector<Line> lines;
    // The lines' bytes, each followed by LF; a few hundred kilobytes at most.
    std::string bytes;
    // The marks in `text`, which are no text of the memo.
    std::vector<TextRange> marks;
    bool cut = false;
};
ShownContent ShowContent(std::string_view content, TextEncoding encoding,
                         const shown_text::ContentBounds& bounds = {});

// Shows `shown` in `view`, its marks in the palette's placeholder colour.
void SetShownContent(QPlainTextEdit* view, const ShownContent& shown);
