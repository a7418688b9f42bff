#include "app/ContentHighlight.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <string>

#include "memo/MemoFormat.h"
#include "memo/MemoSearch.h"
#include "ui/ThemeColors.h"

std::vector<TextRange> OccurrenceRanges(std::string_view content, std::string_view text,
                                        const MatchRule& rule, TextEncoding encoding,
                                        std::size_t limit) {
    std::vector<TextRange> ranges;
    if (text.empty()) {
        return ranges;
    }
    // The view shows the content with LF line breaks; the text holds no
    // line break, so it occurs there just as in the stored bytes.
    const std::string shown = memo_format::ContentWithLf(content);
    const std::vector<MatchSpan> spans = FindMatches(shown, text, rule, encoding);
    // Each occurrence and each stretch between two begins and ends on a
    // character boundary, so decoding piece by piece counts what decoding
    // the whole would (bytes not valid in the encoding included).
    std::u16string decoded;
    auto length = [&](std::size_t from, std::size_t to) {
        text_encoding::DecodeInto(encoding, std::string_view(shown).substr(from, to - from),
                                  decoded);
        return static_cast<int>(decoded.size());
    };
    std::size_t from = 0;
    int position = 0;
    for (const MatchSpan& span : spans) {
        if (ranges.size() == limit) {
            break;
        }
        position += length(from, span.offset);
        const int marked = length(span.offset, span.offset + span.length);
        ranges.push_back({position, marked});
        position += marked;
        from = span.offset + span.length;
    }
    return ranges;
}

void HighlightOccurrences(QPlainTextEdit* view, std::string_view content, std::string_view text,
                          const MatchRule& rule, TextEncoding encoding, bool scroll) {
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat format;
    const TintedColors colors = SearchMarkColors(view->palette());
    format.setBackground(colors.background);
    format.setForeground(colors.text);
    const std::vector<TextRange> ranges =
        OccurrenceRanges(content, text, rule, encoding, kMaxHighlights);
    for (const TextRange& range : ranges) {
        QTextCursor cursor(view->document());
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        marks.append({cursor, format});
    }
    view->setExtraSelections(marks);
    if (scroll && !ranges.empty()) {
        // The caret goes there (nothing is selected), and the view follows it.
        QTextCursor cursor(view->document());
        cursor.setPosition(ranges.front().start);
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
    }
}
