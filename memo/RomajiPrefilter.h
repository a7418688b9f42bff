#pragma once

// Where a match of a romaji pattern can begin. A pattern of the dictionary
// (RomajiDictionary.h) is a choice among words, each beginning with one of
// a known set of characters; PCRE2 itself would try every word at every
// place of every memo, which for the patterns of short texts (a class of
// hundreds of kanji, hundreds of words) costs seconds on a large book. With
// the set, a memo none of whose characters is in it is passed over on its
// CP932 bytes, never decoded; in the others a match is tried only where such
// a character stands.

#include <cstdint>
#include <string_view>
#include <vector>

class RomajiPrefilter {
  public:
    // Not usable (MayMatch always true) unless `pattern` has the form the
    // dictionary gives: words of literal characters, classes and groups.
    explicit RomajiPrefilter(std::string_view pattern);

    bool Usable() const { return usable; }
    // Whether a match may begin in CP932 text `hay`, decoded and with its
    // half-width katakana folded (KanaFold.h): false only where none can.
    bool MayMatch(std::string_view hay) const;
    // The same for UTF-8 text.
    bool MayMatchUtf8(std::string_view hay) const;
    // Whether a match may begin with character `c` of the folded text.
    bool MayBegin(char32_t c) const { return c <= 0xFFFF && (starts[c >> 6] >> (c & 63) & 1) != 0; }

  private:
    bool Code(unsigned code) const { return (codes[code >> 6] >> (code & 63) & 1) != 0; }

    bool usable = false;
    std::vector<std::uint64_t> starts;  // a bit per character of the basic plane
    // A bit per CP932 code (a byte that is a character of its own, or lead
    // byte << 8 | trail byte): its character may begin a match, or it is no
    // character and the converter decides.
    std::vector<std::uint64_t> codes;
};
