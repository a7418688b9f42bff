/*
 * Converts memo bytes to QString and back through text_encoding, always naming the book's
 * encoding, and normalises line breaks by the format's rule. QStringToMemo refuses a character a
 * book cannot keep and reports it with its offset in UTF-16 code units. SelectCharacter uses that
 * offset to select the character in an edit widget. The refusal texts are in Japanese.
 */
#include "ui/MemoText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "document/BmCmdConvert.h"
#include "memo/MemoFormat.h"

namespace {

// A code point above U+FFFF takes two UTF-16 units (a surrogate pair), so U+1F600 has length 2 and
// U+3042 has length 1.
int CharacterLength(char32_t c) {
    return c > 0xFFFF ? 2 : 1;
}

}  // namespace

QString MemoToQString(std::string_view text, TextEncoding encoding) {
    return QString::fromStdU16String(text_encoding::ToUtf16(encoding, text));
}

QString ContentToQString(std::string_view content, TextEncoding encoding) {
    // The content's line breaks become LF while still bytes, before decoding.
    return MemoToQString(memo_format::ContentWithLf(content), encoding);
}

QString WithLf(QString text) {
    // A text cursor gives the paragraph and line separators where the plain text has line breaks.
    // They become LF first, so the format's rule sees every break.
    text.replace(QChar::ParagraphSeparator, '\n');
    text.replace(QChar::LineSeparator, '\n');
    // UTF-8 keeps CR and LF as the bytes the format's rule looks for.
    return QString::fromStdString(memo_format::ContentWithLf(text.toStdString()));
}

bool QStringToMemo(const QString& text, TextEncoding encoding, std::string& out,
                   cp932::Unencodable* bad) {
    // The QString's own UTF-16 buffer is viewed in code units, so any offset reported in bad
    // counts UTF-16 units, as the widgets do.
    const std::u16string_view utf16(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    if (!text_encoding::FromUtf16(encoding, utf16, out, bad)) {
        return false;
    }
    // U+001A is refused even where the encoding can hold it. Only the first one is reported, at
    // its index in UTF-16 units.
    if (const auto sub = utf16.find(u'\x1A'); sub != std::u16string_view::npos) {
        if (bad) {
            *bad = {U'\x1A', sub};
        }
        return false;
    }
    return true;
}

QString DescribeCharacter(char32_t c) {
    return QString::fromStdString(cp932::DescribeCharacter(c));
}

bool Utf8WouldHold(TextEncoding encoding, char32_t c) {
    // True only for a book not already in UTF-8 and a character UTF-8 can encode: not U+001A, not
    // above U+10FFFF, and not a surrogate. For a UTF-8 book it is always false.
    return encoding != TextEncoding::Utf8 && c != U'\x1A' && c <= 0x10FFFF &&
           !(c >= 0xD800 && c <= 0xDFFF);
}

QString CannotHoldText(TextEncoding encoding, char32_t c) {
    // Characters no book can keep, and every refusal in a UTF-8 book, get the general text. Only
    // the remaining cases name the encoding.
    if (!Utf8WouldHold(encoding, c)) {
        return QString("メモに保存できない文字が含まれています: %1").arg(DescribeCharacter(c));
    }
    const char32_t one[] = {c};
    return QString("このブックの文字コード (%1) では「%2」(U+%3) を保存できません。")
        .arg(QString::fromLatin1(text_encoding::Name(encoding)), QString::fromUcs4(one, 1),
             QString::number(static_cast<unsigned>(c), 16).toUpper().rightJustified(4, u'0'));
}

QString UnconvertibleText(const book_unconvertible& e) {
    const QString from = QString::fromLatin1(text_encoding::Name(e.from()));
    const QString to = QString::fromLatin1(text_encoding::Name(e.to()));
    const QString memo = MemoToQString(e.headword(), e.from());
    // U+FFFD stands for bytes that are invalid in the source encoding rather than a character the
    // target encoding lacks, so this case gets its own text.
    if (e.character() == U'\xFFFD') {
        return QString(
                   "メモ「%1」に %2 として正しくないバイトがあるため、ブックを %3 "
                   "に変換できません。")
            .arg(memo, from, to);
    }
    const char32_t one[] = {e.character()};
    return QString(
               "メモ「%1」に %2 では保存できない文字「%3」(U+%4) があるため、"
               "ブックを %2 に変換できません。")
        .arg(memo, to, QString::fromUcs4(one, 1),
             QString::number(static_cast<unsigned>(e.character()), 16)
                 .toUpper()
                 .rightJustified(4, u'0'));
}

void SelectCharacter(QLineEdit* edit, const cp932::Unencodable& bad) {
    // The selection starts at the offset and covers the character's one or two UTF-16 units.
    edit->setSelection(static_cast<int>(bad.offset), CharacterLength(bad.character));
}

void SelectCharacter(QPlainTextEdit* edit, const cp932::Unencodable& bad) {
    // The document counts a line break as one position, as the plain text does.
    QTextCursor cursor(edit->document());
    // The first call sets the anchor; the second extends the selection to just past the character.
    cursor.setPosition(static_cast<int>(bad.offset));
    cursor.setPosition(static_cast<int>(bad.offset) + CharacterLength(bad.character),
                       QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}
