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
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "memo/BookExport.h"

class BroltMemoData;

// Why a source cannot be imported; what() is a message for the user
// (English: bmemo's language for its own reports), naming the row.
class import_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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

// Merges a parsed source into `data`, all or nothing (import_error).
ImportReport Merge(BroltMemoData& data, const SourceBook& source);

}  // namespace book_exchange
