#pragma once

// Memo texts (byte strings in their book's encoding, Shift-JIS or UTF-8) to
// and from the Unicode of the widgets, always through the program's one
// codec and always naming the book's encoding. A memo's content breaks lines
// with LF (as read from a file) or CR LF (as entered in the edit dialog); the
// widgets want LF, the clipboard CR LF, by the format's rules (MemoFormat.h).

#include <QString>

#include <string>
#include <string_view>

#include "support/TextEncoding.h"

// Bytes that are not valid in `encoding` show as U+FFFD.
QString MemoToQString(std::string_view text, TextEncoding encoding);
// A content for a widget: its line breaks as LF.
QString ContentToQString(std::string_view content, TextEncoding encoding);

// Every line break of a widget's text (LF, CR LF or the paragraph and line
// separators a text cursor gives) as LF, as text on this system breaks lines
// (the clipboard's).
QString WithLf(QString text);

// False when `text` holds a character a memo of a book in `encoding` cannot
// keep: one that the encoding cannot hold (Shift-JIS: an emoji, 𠮷; UTF-8:
// only a lone surrogate), or U+001A, whose byte ends a memo file on reading.
// `bad` then names the first such character; `out` is unspecified.
bool QStringToMemo(const QString& text, TextEncoding encoding, std::string& out,
                   cp932::Unencodable* bad);

// "U+1F600 (😀)": how a refusal names the character.
QString DescribeCharacter(char32_t c);

// Why a book in `encoding` cannot keep `c`: for Shift-JIS, "このブックの文字
// コード (Shift_JIS) では「🍓」(U+1F353) を保存できません。"; for a character
// no book can keep (U+001A, a lone surrogate), what the dialogs said before.
QString CannotHoldText(TextEncoding encoding, char32_t c);
// Whether converting the book to UTF-8 would let it keep `c`.
bool Utf8WouldHold(TextEncoding encoding, char32_t c);

class book_unconvertible;
// Why the book could not be converted, naming the memo and the character.
QString UnconvertibleText(const book_unconvertible& e);

class QLineEdit;
class QPlainTextEdit;
// Selects the character at `offset` (UTF-16 code units) so the user sees what
// was refused.
void SelectCharacter(QLineEdit* edit, const cp932::Unencodable& bad);
void SelectCharacter(QPlainTextEdit* edit, const cp932::Unencodable& bad);
