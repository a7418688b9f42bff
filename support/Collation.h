#pragma once

// Headword collation: ICU's collator for the user's collation locale at
// identical strength, so that only texts with the same characters are one
// headword (か, カ, ｶ, Ａ and A are five).

#include <cstddef>
#include <string>
#include <string_view>

#include "support/TextEncoding.h"

// The ICU locale of the user's collation order, taken from LC_ALL, then
// LC_COLLATE, then LANG ("ja_JP.UTF-8" -> "ja_JP"); empty for the root order.
std::string CollationLocaleName();

// Whether runs of digits collate by their value (外部2 before 外部10), for
// every key made from now on, on any thread. Off by default: the order books
// have always been kept in. A store keyed before a change is keyed again with
// BroltMemoData::Rekey. Uniqueness does not change with it: the keys stay at
// identical strength, so "01" and "1" are two headwords either way (by value
// they sort as equals up to the last level, which tells them apart).
void SetNumericOrdering(bool on);
bool NumericOrdering();
// Changes with every change of the collation in force (SetNumericOrdering):
// a key kept from before is made again.
unsigned CollationChanges() noexcept;

// The collation sort key of a text in `encoding`. Two texts are the same
// headword exactly when their keys are equal; keys compare as bytes, and a
// text has the same key in either encoding. Text holding bytes that are not
// valid in its encoding gets those bytes appended behind the collator's key,
// so two such texts are equal only when their bytes are.
std::string CollationKey(std::string_view text, TextEncoding encoding = TextEncoding::Cp932);

// Appends the key to `out` (avoids a temporary on hot paths). Returns the
// number of bytes of the text that are not valid in its encoding
// (text_encoding::CountInvalid), which the key's making finds anyway.
std::size_t AppendCollationKey(std::string_view text, std::string& out,
                               TextEncoding encoding = TextEncoding::Cp932);

struct UCollator;

// Makes the keys of AppendCollationKey on another thread: it holds a copy of
// the collator of the thread that created it, so both give equal keys. Use
// it on one thread at a time.
class CollationKeyMaker {
  public:
    CollationKeyMaker();
    ~CollationKeyMaker();
    CollationKeyMaker(const CollationKeyMaker&) = delete;
    CollationKeyMaker& operator=(const CollationKeyMaker&) = delete;

    std::size_t Append(std::string_view text, std::string& out,
                       TextEncoding encoding = TextEncoding::Cp932);

  private:
    UCollator* collator;
    std::u16string buffer;
};

// True when `a` collates strictly before `b`. Computes both keys: use keys
// directly where texts are compared more than once.
struct less_strcoll {
    bool operator()(std::string_view a, std::string_view b) const;
};
