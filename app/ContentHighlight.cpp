#include "app/ContentHighlight.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <string>

#include "memo/MemoFormat.h"
#include "memo/MemoSearch.h"
#include "support/Cp932.h"

std::vector<TextRange> OccurrenceRanges(std::string_view content, std::string_view text,
                                        std::size_t limit) {
    std::vector<TextRange> ranges;
    if (text.empty()) {
        return ranges;
    }
    // The view shows the content with LF line breaks; the text holds no
    // line break, so it occurs there just as in the stored bytes.
    const std::string shown = memo_format::ContentWithLf(content);
    const std::vector<std::size_t> offsets = FindOccurrences(shown, text);
    std::u16string decoded;
    cp932::DecodeInto(text, decoded);
    const int length = static_cast<int>(decoded.size());
    // Each stretch between two occurrences begins and ends on a character
    // boundary, so decoding stretch by stretch counts what decoding the
    // whole would (bytes that are not CP932 included).
    std::size_t from = 0;
    int position = 0;
    for (std::size_t at : offsets) {
        if (ranges.size() == limit) {
            break;
        }
        cp932::DecodeInto(std::string_view(shown).substr(from, at - from), decoded);
        position += static_cast<int>(decoded.size());
        ranges.push_back({position, length});
        from = at;
    }
    return ranges;
}

void HighlightOccurrences(QPlainTextEdit* view, std::string_view content, std::string_view text,
                          bool scroll) {
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat format;
    format.setBackground(QColor(0xFF, 0xE0, 0x40));
    format.setForeground(Qt::black);
    const std::vector<TextRange> ranges = OccurrenceRanges(content, text, kMaxHighlights);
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
