#pragma once

// Memo texts (CP932 byte strings) to and from the Unicode of the widgets,
// always through the program's one codec. A memo's content breaks lines with
// LF (as read from a file) or CR LF (as entered in the edit dialog); the
// widgets want LF, the clipboard CR LF, by the format's rules (MemoFormat.h).

#include <QString>

#include <string>
#include <string_view>

#include "support/Cp932.h"

// Bytes that are not valid CP932 show as U+FFFD.
QString MemoToQString(std::string_view text);
// A content for a widget: its line breaks as LF.
QString ContentToQString(std::string_view content);

// Every line break of a widget's text (LF, CR LF or the paragraph and line
// separators a text cursor gives) as LF, as text on this system breaks lines
// (the clipboard's).
QString WithLf(QString text);

// False when `text` holds a character a memo cannot keep: one that CP932
// cannot hold, or U+001A, whose byte ends a memo file on reading. `bad`
// then names the first such character; `out` is unspecified.
bool QStringToMemo(const QString& text, std::string& out, cp932::Unencodable* bad);

// "U+1F600 (😀)": how a refusal names the character.
QString DescribeCharacter(char32_t c);

class QLineEdit;
class QPlainTextEdit;
// Selects the character at `offset` (UTF-16 code units) so the user sees what
// was refused.
void SelectCharacter(QLineEdit* edit, const cp932::Unencodable& bad);
void SelectCharacter(QPlainTextEdit* edit, const cp932::Unencodable& bad);
