/*
 * Turns a memo's stored bytes into the text a widget lays out, within byte and line bounds.
 * BoundedText decodes one text up to a byte bound and ends a cut one with the cut mark.
 * ShowContent walks the content line by line and records, for each line, where it sits in the
 * shown QString and in a byte copy; that copy keeps up to kSearchReach bytes past each cut for
 * search. SetShownContent then greys the marks, whose offsets are UTF-16 positions in that same
 * text.
 */
#include "ui/ShownText.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace {

// How much of a cut line past the cut a search sees: an occurrence that
// begins before the cut is found whole, so it marks no other text than
// where the line goes on.
constexpr std::size_t kSearchReach = 1024;

// `decoded` is a buffer the caller reuses for every line, and its UTF-16 units go straight into
// `text` as QChars.
void Append(QString& text, std::string_view bytes, TextEncoding encoding, std::u16string& decoded) {
    text_encoding::DecodeInto(encoding, bytes, decoded);
    text.append(reinterpret_cast<const QChar*>(decoded.data()),
                static_cast<qsizetype>(decoded.size()));
}

}  // namespace

QString shown_text::OmittedLines(std::size_t lines) {
    return QString("（以下 %1 行省略）")
        .arg(QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qulonglong>(lines)));
}

// The kept prefix is at most `bytes` long and ends on a character boundary, so no character is
// split before decoding.
QString BoundedText(std::string_view text, TextEncoding encoding, std::size_t bytes, bool* cut) {
    const bool longer = text.size() > bytes;
    if (cut) {
        *cut = longer;
    }
    if (!longer) {
        return QString::fromStdU16String(text_encoding::ToUtf16(encoding, text));
    }
    QString shown = QString::fromStdU16String(text_encoding::ToUtf16(
        encoding, text.substr(0, text_encoding::CharBoundaryAtOrBefore(encoding, text, bytes))));
    shown += QChar(shown_text::kCutMark);
    return shown;
}

ShownContent ShowContent(std::string_view content, TextEncoding encoding,
                         const shown_text::ContentBounds& bounds) {
    ShownContent shown;
    std::u16string decoded;
    std::size_t pos = 0;
    std::size_t shownBytes = 0;
    while (pos < content.size() && shown.lines.size() < bounds.lines) {
        const std::size_t lf = content.find('\n', pos);
        // `next` steps past the LF; a last line without one runs to the end of the content.
        const std::size_t next = lf == std::string_view::npos ? content.size() : lf + 1;
        std::string_view line = content.substr(pos, next - pos);
        if (line.ends_with("\r\n")) {
            line.remove_suffix(2);  // the view breaks lines with LF alone
        } else if (line.ends_with('\n')) {
            line.remove_suffix(1);
        }
        // With lineBytes 10,000, a 25,000-byte line shows at most 10,000 bytes and holds at most
        // 11,024 for search.
        const bool cutLine = line.size() > bounds.lineBytes;
        const std::size_t take =
            cutLine ? text_encoding::CharBoundaryAtOrBefore(encoding, line, bounds.lineBytes)
                    : line.size();
        // The first line shows in any case: the bound of a line is the lower.
        if (!shown.lines.empty() && shownBytes + take > bounds.bytes) {
            // Breaking here leaves `pos` at this line, so it is counted among the omitted lines
            // below.
            break;
        }
        const std::size_t held =
            cutLine ? text_encoding::CharBoundaryAtOrBefore(encoding, line, take + kSearchReach)
                    : take;
        shown.lines.push_back(
            {shown.bytes.size(), take, held, static_cast<int>(shown.text.size())});
        shown.bytes.append(line.substr(0, held));
        shown.bytes += '\n';
        Append(shown.text, line.substr(0, take), encoding, decoded);
        if (cutLine) {
            shown.marks.push_back({static_cast<int>(shown.text.size()), 1});
            shown.text += QChar(shown_text::kCutMark);
            shown.cut = true;
        }
        // The LF is added only where the stored content had one, so a content without a final line
        // break shows none.
        if (lf != std::string_view::npos) {
            shown.text += u'\n';
        }
        shownBytes += take;
        pos = next;
    }
    if (pos < content.size()) {
        const std::string_view rest = content.substr(pos);
        // "a\nb\nc" has two LFs and no final one, so it counts 3 lines; "a\nb\n" counts 2.
        const auto lines = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) +
                           (rest.ends_with('\n') ? 0 : 1);
        const QString omitted = shown_text::OmittedLines(lines);
        shown.marks.push_back(
            {static_cast<int>(shown.text.size()), static_cast<int>(omitted.size())});
        shown.text += omitted;
        shown.cut = true;
    }
    return shown;
}

void SetShownContent(QPlainTextEdit* view, const ShownContent& shown) {
    // The marks' positions are offsets into `shown.text`, so they hold only once that text is in
    // the document.
    view->setPlainText(shown.text);
    if (shown.marks.empty()) {
        return;
    }
    QTextCharFormat format;
    format.setForeground(view->palette().color(QPalette::PlaceholderText));
    for (const TextRange& mark : shown.marks) {
        QTextCursor cursor(view->document());
        cursor.setPosition(mark.start);
        cursor.setPosition(mark.start + mark.length, QTextCursor::KeepAnchor);
        // Merging changes only the foreground colour and keeps the rest of the characters' format.
        cursor.mergeCharFormat(format);
    }
}
