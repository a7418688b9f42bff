#pragma once

// What a memo file can hold, and why not, and how texts take its form: the
// one place that knows the format's rules. The reader and writer, the
// document, the edit dialog, the window and bmemo ask here instead of knowing
// the rules themselves.
//
// A file is records separated by empty lines: a record's first line is its
// headword, its further lines the content. A first record whose line begins
// with the template marker is the template (of several such records before
// the first memo, the last; the earlier ones are kept as memos). CR bytes are
// dropped on reading, except in a file that holds no LF, whose line ends
// they are. The byte 0x1A ends the input; the bytes after it are kept as
// they are (the store's unread tail) and written back behind it.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/TextEncoding.h"

class BroltMemoData;

namespace memo_format {

inline constexpr std::string_view kTemplateMarker = "T>";
inline constexpr char kEndOfInput = '\x1A';

inline bool BeginsWithMarker(std::string_view line) {
    return line.starts_with(kTemplateMarker);
}

// Why a text cannot be stored as it is.
enum class Flaw {
    None,
    EmptyHeadword,       // a memo needs a headword line
    LineBreak,           // a headword is one line
    EndOfInput,          // 0x1A ends the file on reading
    EmptyLine,           // an empty content line ends the memo on reading
    LoneCarriageReturn,  // a CR that does not end a line is dropped on reading
};

struct Check {
    Flaw flaw = Flaw::None;
    std::size_t offset = 0;  // of the offending byte in the text
    explicit operator bool() const { return flaw != Flaw::None; }
};

// A memo's headword: one non-empty line.
Check CheckHeadword(std::string_view headword);
// The template's headword may be empty.
Check CheckTemplateHeadword(std::string_view headword);
// Content with LF or CR LF line ends (the last line may have none): no empty
// line before the last one.
Check CheckContent(std::string_view content);

// The refusal text for a flaw, in the program's language.
std::string Reason(Flaw flaw);

// ---- A content's line ends ----
//
// A content is lines. Read from a file, each ends in LF; from the edit
// dialog, CR LF stands between them and the last has none unless the user
// typed one. Both forms live in the store side by side, and every user of
// content takes both. The writer writes every LF as CR LF (ContentWithCrLf's
// rule; MemoFile.cpp's CopyWithCrLf does it byte by byte): so content held
// with CR LF goes to disk as CR CR LF and reads back with LF. CR and LF are
// never trail bytes of CP932, so these rules work on the bytes.

// Every CR LF as LF: content as a widget shows it.
std::string ContentWithLf(std::string_view content);
// Every LF as CR LF, a CR already before it kept: the edit dialog's result
// from content with LF line ends.
std::string ContentWithCrLf(std::string_view content);
// Text given as lines (bmemo's standard input) as a content: CR LF as LF,
// the last line ended with LF, and the empty lines at the end dropped, as the
// file could not keep them. For a text that CheckContent finds no CR in
// other than before an LF.
std::string NormalizedContent(std::string_view text);

// ---- Entering a memo ----

// A memo entered without a headword takes the first line of its content (LF
// line ends) as its headword; the content keeps the lines after it. Does
// nothing and returns false when `headword` is not empty.
bool SplitHeadwordFromContent(std::string& headword, std::string& content);
// The headword for a memo that must not take the place of a stored one: the
// headword itself when no memo has it, else the first of "headword(2)",
// "headword(3)", ... that none has. For a new memo whose headword is taken,
// and for the other side's version in a merge.
std::string UniqueHeadword(const BroltMemoData& data, std::string_view headword);

// A book whose memos all begin with the template marker cannot be written:
// the first of them would be read back as the template. The position of that
// memo, or npos when the book can be written.
std::size_t MemoReadAsTemplate(const BroltMemoData& data);
// Whether the book can still be written once the memo `replaced` (empty for
// none) has given way to one with `headword`.
bool WritableWith(const BroltMemoData& data, std::string_view headword, std::string_view replaced);
// The refusal text for such a book, naming the memo (CP932 headword).
std::string UnwritableReason(std::string_view headword,
                             TextEncoding encoding = TextEncoding::Cp932);

}  // namespace memo_format
