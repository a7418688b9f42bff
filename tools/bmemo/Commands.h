#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "memo/BookExport.h"

#include "TerminalText.h"

namespace bmemo {

// What every command works with.
struct Context {
    TerminalText text;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::string name;    // --name: the book as messages name it (merge only)
    bool romaji;         // --romaji: the search text is romaji (find only)
    int status = 0;      // the exit status of a command that succeeded
    bool loose = false;  // --loose: kana, width and case aside (find only)
    // --encoding: of a new book (set), or the one to convert to (resave)
    std::optional<TextEncoding> encoding = std::nullopt;
    // --format: of the file written (export) or read (import)
    std::optional<BookFormat> format = std::nullopt;
};

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* arguments;  // for the usage text
    std::size_t count;      // number of arguments
    bool named;             // takes --name
    bool romaji;            // takes --romaji and --loose
    bool encoding;          // takes --encoding
    void (*run)(Context& context, const Arguments& args);
    std::size_t optional = 0;  // further arguments it may take
    bool format = false;       // takes --format
};

// Every command, in the order the usage text lists them.
const std::vector<Command>& Commands();

}  // namespace bmemo
