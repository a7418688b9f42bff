#pragma once

// A memo book as text for other programs: CSV (RFC 4180, a header row
// "headword,content"), TSV (the same columns; tab, line break and backslash
// escaped as \t, \n, \r and \\), JSON ({"template": {...}, "memos": [...]}),
// Markdown (a "##" heading per memo) and HTML (one page, a table of contents
// first). Always UTF-8, whatever the book's encoding; memos in collation
// order.
//
// CSV, TSV and JSON can be read back (BookImport.h): a book exported and
// imported into a new one is the same book. In CSV and TSV the template is
// the first row, its headword behind the template marker ("T>..."), as in a
// memo file; a content's last line break is left out (every content read
// from a file has one).

#include <functional>
#include <string>
#include <string_view>

class BroltMemoData;

enum class BookFormat { Csv, Tsv, Json, Markdown, Html };

namespace book_exchange {

// "csv", "tsv", "json", "markdown" or "md", "html" or "htm" (any case).
bool ParseFormat(std::string_view name, BookFormat& format);
// The format a file name's extension names.
bool FormatOfPath(std::string_view path, BookFormat& format);
// Whether the format can be imported.
bool Importable(BookFormat format);

// Writes the book in `format`, piece by piece to `write`. `title` (UTF-8)
// heads the Markdown and HTML pages.
void Export(const BroltMemoData& data, BookFormat format, std::string_view title,
            const std::function<void(std::string_view)>& write);

}  // namespace book_exchange
