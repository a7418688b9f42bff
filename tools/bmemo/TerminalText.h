#pragma once

// The edge between the terminal (UTF-8, or the book's bytes with --raw) and
// the memo book (bytes in its encoding, Shift-JIS or UTF-8), and the checks
// that keep a memo within what the memo file can hold.

#include <stdexcept>
#include <string>
#include <string_view>

#include "support/TextEncoding.h"

namespace bmemo {

// A failure to report with exit status 1; the text says what went wrong.
class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A command line that does not fit; reported with the usage text, status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How texts cross the edge: converted with the book's codec, or passed as
// they are.
class TerminalText {
  public:
    explicit TerminalText(bool raw) : raw_(raw) {}

    // The encoding of the book the texts go to and come from; Shift-JIS
    // until a book is read or made.
    void UseBook(TextEncoding encoding) { encoding_ = encoding; }
    TextEncoding Book() const { return encoding_; }

    // A text from the command line as the book's bytes. `what` names the
    // text in the refusal ("the headword") when the book cannot hold a
    // character of it (Shift-JIS), or it is not UTF-8.
    std::string FromTerminal(std::string_view text, std::string_view what) const;
    // The book's bytes for the terminal; bytes not valid in its encoding
    // show as U+FFFD.
    std::string ToTerminal(std::string_view bytes) const;

    // Standard input as memo content: lines in the book's encoding that each
    // end in LF. CR LF becomes LF, a missing last line end is added and empty
    // lines at the end are dropped. Refuses, naming the line and the reason,
    // a character the book cannot hold and whatever else the memo file
    // cannot hold.
    std::string ContentFromInput(std::string_view input) const;

  private:
    // `text` in the book's encoding; `where` names what holds a refused
    // character, given its offset.
    template <typename Where>
    std::string Encode(std::string_view text, const Where& where) const;

    bool raw_;
    TextEncoding encoding_ = TextEncoding::Cp932;
};

// Refuse, naming the reason, a headword the memo file cannot hold.
void CheckMemoHeadword(std::string_view headword);
// The template's headword may be empty.
void CheckTemplateHeadword(std::string_view headword);

}  // namespace bmemo
