#pragma once

// Memos from other programs into a book: CSV, TSV and JSON as BookExport.h
// writes them. CSV per RFC 4180 (LF line ends taken too; a first row that
// reads "headword,content" is the header; a field may hold commas, quotes
// and line breaks when quoted); TSV with the same escapes as the export;
// JSON as {"template": {"headword": ..., "content": ...}, "memos":
// [{"headword": ..., "content": ...}, ...]}. In CSV and TSV a first row
// whose headword begins with the template marker ("T>") is the template.
//
// The memos merge into the book as a merge keeps both sides: a memo that
// the book does not have is added, one it has with the same content changes
// nothing, and one it has with other content is kept beside it under a
// numbered headword ("(2)"). A template goes in where the book has none; a
// different one becomes a memo named after its headword. Nothing changes
// when a row cannot go in (a text the book's encoding cannot hold, a
// headword that is no line, a content the file could not keep): the error
// names the row.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memo/BookExport.h"
#include "memo/MemoFormat.h"

class BroltMemoData;

// Why a source cannot be imported, told apart so that a front end can word
// it in its own language.
struct ImportFault {
    enum class Kind {
        NotUtf8,         // the source is not UTF-8 text
        NotImportable,   // Markdown and HTML are for reading only
        NotJson,         // detail: the byte offset where the JSON stopped parsing
        NoMemoList,      // the JSON is no object with a list "memos"
        UnclosedQuote,   // a quoted CSV field runs to the end
        TextAfterQuote,  // CSV text after a field's closing quote
        BackslashAtEnd,  // a TSV field ends in a lone backslash
        UnknownEscape,   // detail: the TSV escape's letter
        TooManyFields,   // detail: the number of fields
        NotMemoObject,   // a JSON memo that is no object
        NotString,       // detail: the JSON key whose value is no string
        NoHeadword,      // a JSON memo without "headword"
        HeadwordFlaw,    // flaw: what the file cannot hold as a headword
        ContentFlaw,     // flaw: what the file cannot hold as a content
        Unencodable,     // character: what the book's encoding cannot hold
    };
    Kind kind = Kind::NotUtf8;
    std::size_t row = 0;  // as SourceMemo::row; 0 for the template or the source
    bool inTemplate = false;
    std::string detail;
    memo_format::Flaw flaw = memo_format::Flaw::None;
    char32_t character = 0;
};

// Why a source cannot be imported; what() is an English message naming the
// row, fault() the same told apart.
class import_error : public std::runtime_error {
  public:
    import_error(ImportFault fault, const std::string& what)
        : std::runtime_error(what), fault_(std::move(fault)) {}
    const ImportFault& fault() const noexcept { return fault_; }

  private:
    ImportFault fault_;
};

namespace book_exchange {

// One memo as the source has it, UTF-8. `row` counts from 1: the line of a
// CSV or TSV record (its first line), the position in the JSON list.
struct SourceMemo {
    std::string headword;
    std::string content;
    std::size_t row = 0;
};

struct SourceBook {
    bool hasTemplate = false;
    SourceMemo templateMemo;  // headword without the marker
    std::vector<SourceMemo> memos;
};

// Reads a source; raises import_error where it does not parse.
SourceBook Parse(std::string_view text, BookFormat format);

struct ImportReport {
    std::size_t added = 0;
    std::size_t same = 0;     // already in the book, same content
    std::size_t renamed = 0;  // kept beside a memo of the same headword, numbered
    bool templateSet = false;
    bool templateKeptAsMemo = false;
    // The headwords of the memos put in (added, numbered, the template kept
    // as a memo), in the book's encoding: what taking the import back removes.
    std::vector<std::string> putIn;
};

// How Merge changes the book: on the store itself where a function is not
// given; a document passes its edits, so that they join its history. They
// must change the store Merge was given, which it looks at for later rows.
struct ImportEdits {
    std::function<void(std::string_view headword, std::string_view content)> setMemo;
    std::function<void(std::string_view headword, std::string_view content)> setTemplate;
};

// Merges a parsed source into `data`, all or nothing (import_error).
ImportReport Merge(BroltMemoData& data, const SourceBook& source, const ImportEdits& edits = {});

}  // namespace book_exchange
