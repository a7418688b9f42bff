#pragma once

// The one codec between memo texts (CP932 byte strings) and Unicode. Built on
// ICU's "windows-31j" converter; nothing else in the program converts text.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cp932 {

// Decodes CP932 bytes. Never fails: every byte sequence that is not valid
// CP932 becomes U+FFFD. When `invalidBytes` is given it receives the number of
// bytes that were not valid.
std::u16string ToUtf16(std::string_view bytes, std::size_t* invalidBytes = nullptr);
// The same into `out`, whose storage is reused (no allocation per text on hot
// paths); returns the number of bytes that were not valid.
std::size_t DecodeInto(std::string_view bytes, std::u16string& out);
std::string ToUtf8(std::string_view bytes, std::size_t* invalidBytes = nullptr);
// ToUtf8 into `out`, whose storage is reused. When `from` is given, it
// receives for every byte of `out`, and once more for its end, the offset in
// `bytes` where the character of that byte begins (bytes.size() for the end):
// a match in the UTF-8 text covers bytes from[start] to from[end] of the
// CP932 text.
void DecodeUtf8Into(std::string_view bytes, std::string& out,
                    std::vector<std::size_t>* from = nullptr);
// The character one CP932 code stands for: `code` is a byte below 0x100, or
// a lead byte << 8 | its trail byte. -1 where it is not a character of its
// own (a lead byte alone, a pair CP932 does not assign). A text whose
// codes all stand for characters decodes to them, a byte that is a character
// of its own never beginning a pair.
std::int32_t CharacterOf(unsigned code);
// The number of bytes DecodeInto would find not valid, without decoding.
std::size_t CountInvalid(std::string_view bytes);
// The same, telling also whether the bytes hold a one-byte character beyond
// ASCII where a character begins (HasOneByteKana), found on the way.
std::size_t CountInvalid(std::string_view bytes, bool& oneByteKana);

// The first character of a text that CP932 cannot hold.
struct Unencodable {
    char32_t character = 0;
    std::size_t offset = 0;  // in code units of the input (UTF-16 or UTF-8 bytes)
};

// Encodes to CP932. The usual JIS/CP932 look-alikes (U+301C, U+2016, U+2212,
// U+2014, U+00A2, U+00A3, U+00AC) become their CP932 codes; any other character
// that CP932 cannot hold makes the call return false with `bad` filled, and
// `out` is then unspecified. No substitute is ever written.
bool FromUtf16(std::u16string_view text, std::string& out, Unencodable* bad = nullptr);
bool FromUtf8(std::string_view text, std::string& out, Unencodable* bad = nullptr);

// "U+1F600 (😀)": how a message names a character that cannot be held.
std::string DescribeCharacter(char32_t c);

// Thrown by EncodeUtf8 when the text holds a character CP932 cannot hold.
class EncodeError : public std::runtime_error {
  public:
    explicit EncodeError(Unencodable where);
    Unencodable where;
};

// FromUtf8 that throws EncodeError instead of returning false.
std::string EncodeUtf8(std::string_view text);

// True when `pos` is a character boundary of CP932 text `text` (a lead byte
// and its trail byte are one character).
bool IsCharBoundary(std::string_view text, std::size_t pos);

inline bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// IsCharBoundary given a position `known` <= pos that is a character boundary:
// it looks back no further than that, and adds the bytes it looked at to
// `looked`. A caller that checks positions left to right and moves `known` up
// behind each answer (to pos when true, pos + 1 when false) looks at every
// byte at most once in all.
inline bool IsCharBoundary(std::string_view text, std::size_t pos, std::size_t known,
                           std::size_t& looked) {
    // Bytes in the lead range just before pos pair up from the last byte that
    // cannot be a lead byte (a character ends there), or from `known`; an odd
    // run means pos is a trail byte.
    std::size_t start = pos;
    while (start > known && IsLeadByte(static_cast<unsigned char>(text[start - 1]))) {
        --start;
    }
    looked += pos - start + 1;
    return (pos - start) % 2 == 0;
}

// Of 64 bytes of CP932 text, given which may be lead bytes (bit i for byte
// i) and whether the first is a trail byte: which are trail bytes, and in
// `nextIsTrail` whether the byte after them is one. A run of bytes that may
// be lead bytes pairs up from its start, so a byte is a trail byte when the
// run before it is of odd length: the rule of backslash runs in the JSON
// scanners, done with one addition whose carries cross the runs that start
// on odd bits.
inline std::uint64_t TrailBytes(std::uint64_t leads, bool firstIsTrail, bool& nextIsTrail) {
    constexpr std::uint64_t even = 0x5555555555555555u;
    const std::uint64_t first = firstIsTrail ? 1 : 0;
    leads &= ~first;                                   // a trail byte begins nothing
    const std::uint64_t follows = leads << 1 | first;  // bytes right after a lead
    const std::uint64_t oddStarts = leads & ~even & ~follows;
    std::uint64_t sum;
    nextIsTrail = __builtin_add_overflow(oddStarts, leads, &sum);
    return (even ^ (sum << 1)) & follows;
}

// Whether CP932 text holds a one-byte character beyond ASCII (half-width
// kana: ｶ, ﾉ) where a character begins, by the rule of the searches: a byte
// that may be a lead byte takes the next one. Such bytes stand in most
// Japanese text as trail bytes (ﾉ, C9, in に), which do not count.
bool HasOneByteKana(std::string_view text);

}  // namespace cp932
