#pragma once

// The two encodings a memo book's texts may be in, and the one place that
// converts between each of them and Unicode. A book is Shift-JIS (CP932,
// support/Cp932.h) unless it was read as, or made, UTF-8: its texts stay in
// the encoding of their book everywhere in the core, and each conversion
// names the encoding it converts from or to.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/Cp932.h"

enum class TextEncoding : std::uint8_t { Cp932, Utf8 };

namespace text_encoding {

// The byte-order mark a UTF-8 book may begin with, kept when it had one.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// "Shift_JIS" or "UTF-8": the name the status bar and bmemo show.
const char* Name(TextEncoding encoding);
// Reads a name as a user types it: "utf-8", "utf8", "cp932", "shift_jis",
// "sjis" (any case). False for anything else.
bool Parse(std::string_view name, TextEncoding& encoding);

// Decodes into `out` (storage reused); returns the number of bytes that are
// not valid in the encoding (each became U+FFFD).
std::size_t DecodeInto(TextEncoding encoding, std::string_view bytes, std::u16string& out);
std::u16string ToUtf16(TextEncoding encoding, std::string_view bytes);
std::string ToUtf8(TextEncoding encoding, std::string_view bytes);
// The number of bytes DecodeInto would find not valid, without decoding.
std::size_t CountInvalid(TextEncoding encoding, std::string_view bytes);

// Encodes. Shift-JIS refuses what it cannot hold (cp932::FromUtf16); UTF-8
// refuses only what is no text (a lone surrogate, bytes that are not UTF-8).
// `bad` names the first character refused; `out` is then unspecified.
bool FromUtf16(TextEncoding encoding, std::u16string_view text, std::string& out,
               cp932::Unencodable* bad = nullptr);
bool FromUtf8(TextEncoding encoding, std::string_view text, std::string& out,
              cp932::Unencodable* bad = nullptr);

// Text of one encoding in the other. False when a character cannot be held
// by `to`, or `text` holds bytes not valid in `from` (which would be lost):
// `bad` then names the first such character (U+FFFD for bad bytes), its
// offset in `text`.
bool Convert(std::string_view text, TextEncoding from, TextEncoding to, std::string& out,
             cp932::Unencodable* bad = nullptr);

// True when `pos` is a character boundary of `text`.
bool IsCharBoundary(TextEncoding encoding, std::string_view text, std::size_t pos);
// The last character boundary of `text` at or before `pos` (the size of
// `text` when `pos` is beyond it). Looks back only a few bytes in UTF-8, and
// in Shift-JIS over the run of possible lead bytes before `pos`.
std::size_t CharBoundaryAtOrBefore(TextEncoding encoding, std::string_view text, std::size_t pos);

// The number of bytes of `text` that are not valid UTF-8 (each byte of an
// ill-formed sequence counts).
std::size_t CountInvalidUtf8(std::string_view text);

// What the first bytes of a file say of its encoding: UTF-8 when they begin
// with the byte-order mark, or hold a multi-byte UTF-8 sequence and nothing
// that is not UTF-8 (a sequence cut by the end of `head` counts as whole
// when `head` is not the whole file); Shift-JIS otherwise, pure ASCII
// included.
struct Detected {
    TextEncoding encoding = TextEncoding::Cp932;
    bool bom = false;
};
Detected Detect(std::string_view head, bool wholeFile);

}  // namespace text_encoding
