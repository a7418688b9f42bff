#include "app/ContentHighlight.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string>

#include "memo/MemoSearch.h"
#include "ui/ThemeColors.h"

std::vector<TextRange> OccurrenceRanges(const ShownContent& shown, std::string_view text,
                                        const MatchRule& rule, TextEncoding encoding,
                                        std::size_t limit) {
    std::vector<TextRange> ranges;
    if (text.empty()) {
        return ranges;
    }
    // The lines shown, each with LF; the text holds no line break, so it
    // occurs there just as in the stored bytes.
    const std::vector<MatchSpan> spans = FindMatches(shown.bytes, text, rule, encoding);
    // Each occurrence and each stretch between two begins and ends on a
    // character boundary (so does a line's shown part), so decoding piece by
    // piece counts what decoding the whole would (bytes not valid in the
    // encoding included).
    std::u16string decoded;
    auto length = [&](std::size_t from, std::size_t to) {
        text_encoding::DecodeInto(encoding, std::string_view(shown.bytes).substr(from, to - from),
                                  decoded);
        return static_cast<int>(decoded.size());
    };
    auto line = shown.lines.begin();
    std::size_t from = 0;  // in shown.bytes, counted up to `position`
    int position = 0;
    for (const MatchSpan& span : spans) {
        if (ranges.size() == limit) {
            break;
        }
        while (line != shown.lines.end() && span.offset >= line->from + line->held) {
            ++line;
        }
        if (line == shown.lines.end()) {
            break;
        }
        // Beyond the part shown, or past the bytes held (nothing is).
        const std::size_t shownEnd = line->from + line->shown;
        if (span.offset >= shownEnd) {
            continue;
        }
        if (from < line->from) {
            from = line->from;
            position = line->at;
        }
        position += length(from, span.offset);
        const int marked = length(span.offset, std::min(span.offset + span.length, shownEnd));
        ranges.push_back({position, marked});
        position += marked;
        from = std::min(span.offset + span.length, shownEnd);
    }
    return ranges;
}

std::vector<TextRange> OccurrenceRanges(std::string_view content, std::string_view text,
                                        const MatchRule& rule, TextEncoding encoding,
                                        std::size_t limit) {
    return OccurrenceRanges(ShowContent(content, encoding), text, rule, encoding, limit);
}

ContentMarks::ContentMarks(QPlainTextEdit* shownIn) : QObject(shownIn), view(shownIn) {
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ContentMarks::Apply);
    // Another text: the positions are not its own.
    connect(view, &QPlainTextEdit::textChanged, this, [this] { ranges.clear(); });
    view->viewport()->installEventFilter(this);
}

bool ContentMarks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && !ranges.empty()) {
        Apply();
    }
    return QObject::eventFilter(watched, event);
}

void ContentMarks::Show(const ShownContent& shown, std::string_view text, const MatchRule& rule,
                        TextEncoding encoding, bool scroll) {
    ranges = OccurrenceRanges(shown, text, rule, encoding, kMaxHighlights);
    if (scroll && !ranges.empty()) {
        // The caret goes there (nothing is selected), and the view follows it.
        QTextCursor cursor(view->document());
        cursor.setPosition(ranges.front().start);
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
    }
    Apply();
}

void ContentMarks::Apply() {
    QList<QTextEdit::ExtraSelection> marks;
    if (!ranges.empty()) {
        // The lines in view, and as many again above and below.
        constexpr int kMargin = 50;
        const QTextDocument* document = view->document();
        const QTextBlock top = view->cursorForPosition(QPoint(0, 0)).block();
        const QTextBlock bottom =
            view->cursorForPosition(QPoint(view->viewport()->width(), view->viewport()->height()))
                .block();
        const QTextBlock first =
            document->findBlockByNumber(std::max(0, top.blockNumber() - kMargin));
        QTextBlock last = document->findBlockByNumber(bottom.blockNumber() + kMargin);
        if (!last.isValid()) {
            last = document->lastBlock();
        }
        const int from = first.position();
        const int to = last.position() + last.length();
        QTextCharFormat format;
        const TintedColors colors = SearchMarkColors(view->palette());
        format.setBackground(colors.background);
        format.setForeground(colors.text);
        // A cursor moved lays its line out to know where it stands across,
        // which no mark needs, except within an edit block.
        QTextCursor block(view->document());
        block.beginEditBlock();
        for (auto range = std::lower_bound(
                 ranges.begin(), ranges.end(), from,
                 [](const TextRange&r, int at) { return r.start + r.length <= at; });
             range != ranges.end() && range->start < to; ++range) {
            QTextCursor cursor(view->document());
            cursor.setPosition(range->start);
            cursor.setPosition(range->start + range->length, QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
        block.endEditBlock();
    }
    view->setExtraSelections(marks);
}
