#include "support/LooseFold.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace loose_fold {
namespace {

// The folded code of the character `raw` (one or two CP932 bytes that
// decode to one or two characters), or `self` when there is none.
class Folder {
  public:
    Folder() {
        UErrorCode err = U_ZERO_ERROR;
        nfkc = unorm2_getNFKCInstance(&err);
        if (U_FAILURE(err)) {
            throw std::runtime_error("ICU normalization NFKC is not available");
        }
    }

    Code operator()(std::string_view raw, Code self) {
        if (cp932::DecodeInto(raw, decoded) != 0) {
            return self;  // not CP932: only the same bytes match
        }
        UErrorCode err = U_ZERO_ERROR;
        UChar normal[16];
        const int32_t n = unorm2_normalize(nfkc, reinterpret_cast<const UChar*>(decoded.data()),
                                           static_cast<int32_t>(decoded.size()), normal, 16, &err);
        UChar folded[16];
        const int32_t m = u_strFoldCase(folded, 16, normal, n, U_FOLD_CASE_DEFAULT, &err);
        if (U_FAILURE(err)) {
            return self;  // longer than any one character needs
        }
        std::u16string result(reinterpret_cast<const char16_t*>(folded),
                              static_cast<std::size_t>(m));
        for (char16_t& c : result) {
            if (c >= 0x3041 && c <= 0x3096) {
                c += 0x60;  // hiragana -> katakana
            } else if (c == 0x309D || c == 0x309E) {
                c += 0x60;  // ゝゞ -> ヽヾ, the iteration marks of either script
            }
        }
        if (!cp932::FromUtf16(result, encoded)) {
            return self;
        }
        if (encoded.size() == 1) {
            return static_cast<unsigned char>(encoded[0]);
        }
        if (encoded.size() == 2 && cp932::IsLeadByte(static_cast<unsigned char>(encoded[0]))) {
            return static_cast<Code>(static_cast<unsigned char>(encoded[0]) << 8 |
                                     static_cast<unsigned char>(encoded[1]));
        }
        return self;  // more than one character (㍻ is 平成)
    }

  private:
    const UNormalizer2* nfkc = nullptr;
    std::u16string decoded;
    std::string encoded;
};

}  // namespace

Table::Table() : fold(0x10000, kNone) {
    Folder folder;
    for (unsigned b = 0; b < 0x100; ++b) {
        const char s[] = {static_cast<char>(b)};
        fold[b] = folder({s, 1}, static_cast<Code>(b));
    }
    // The half-width marks on their own: NFKC makes them combining marks,
    // which CP932 cannot hold, so the full-width marks are named here.
    fold[0xDE] = 0x814A;  // ﾞ -> ゛
    fold[0xDF] = 0x814B;  // ﾟ -> ゜
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp932::IsLeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const Code code = static_cast<Code>(lead << 8 | trail);
            const char s[] = {static_cast<char>(lead), static_cast<char>(trail)};
            fold[code] = folder({s, 2}, code);
        }
    }
    // A half-width kana and a voiced mark that NFKC makes one character.
    for (unsigned kana = kFirstKana; kana < 0xE0; ++kana) {
        for (unsigned mark : {0xDEu, 0xDFu}) {
            const char s[] = {static_cast<char>(kana), static_cast<char>(mark)};
            const Code code = static_cast<Code>(kana << 8 | mark);
            const Code joined = folder({s, 2}, kNone);
            if (joined != kNone && joined >= 0x100) {
                fold[code] = joined;
            }
        }
    }
    // Folding what is folded changes nothing (Ⅰ -> I -> i takes two steps).
    for (Code& f : fold) {
        for (int step = 0; step < 4 && f != kNone && fold[f] != f; ++step) {
            f = fold[f];
        }
    }
    for (std::size_t code = 0; code < fold.size(); ++code) {
        if (fold[code] != kNone) {
            byFold.emplace_back(fold[code], static_cast<Code>(code));
        }
    }
    std::sort(byFold.begin(), byFold.end());
}

std::vector<Code> Table::FormsOf(Code folded) const {
    std::vector<Code> forms;
    auto it = std::lower_bound(byFold.begin(), byFold.end(), std::pair<Code, Code>(folded, 0));
    for (; it != byFold.end() && it->first == folded; ++it) {
        forms.push_back(it->second);
    }
    return forms;
}

const Table& Get() {
    static const Table table;
    return table;
}

std::vector<Code> FoldText(std::string_view text) {
    const Table& table = Get();
    std::vector<Code> folded;
    for (std::size_t pos = 0; pos < text.size();) {
        const Folded c = table.At(text.data(), pos, text.size());
        folded.push_back(c.code);
        pos += c.length;
    }
    return folded;
}

}  // namespace loose_fold
