/*
 * Folds half-width katakana in UTF-8 text into full-width forms. A Table built once from ICU's
 * NFKC decompositions and NFC compositions maps each code point from kFirst to kLast to its wide
 * form and to its forms with the voiced and semi-voiced marks. Fold rewrites the string in place
 * with a read and a write cursor, keeping the optional `from` map in step.
 */
#include "memo/KanaFold.h"

#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace kana_fold {
namespace {

constexpr char32_t kVoiced = 0xFF9E;
constexpr char32_t kSemiVoiced = 0xFF9F;
constexpr std::size_t kCount = kLast - kFirst + 1;

// The forms as ICU's normalization gives them: a compatibility
// decomposition, and the composition of a letter with a combining mark.
class Table {
  public:
    Table() {
        UErrorCode err = U_ZERO_ERROR;
        const UNormalizer2* nfkc = unorm2_getNFKCInstance(&err);
        const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
        for (char32_t c = kFirst; c <= kLast; ++c) {
            const std::size_t i = c - kFirst;
            UChar decomposition[4];
            // Each lookup starts from the error state of fetching the normalizers, so a failed
            // fetch leaves every entry as the character itself, with no marked forms.
            UErrorCode e = err;
            const int32_t n = U_SUCCESS(e) ? unorm2_getDecomposition(nfkc, static_cast<UChar32>(c),
                                                                     decomposition, 4, &e)
                                           : 0;
            // Only a one-unit decomposition is taken: ｶ (U+FF76) decomposes to カ (U+30AB);
            // anything else keeps the half-width code point.
            wide[i] = n == 1 && U_SUCCESS(e) ? decomposition[0] : c;
            voiced[i] = Compose(nfc, err, wide[i], 0x3099);
            semiVoiced[i] = Compose(nfc, err, wide[i], 0x309A);
        }
        // Not the combining marks: alone, a mark is the full-width one.
        wide[kVoiced - kFirst] = 0x309B;
        wide[kSemiVoiced - kFirst] = 0x309C;
    }

    char32_t Wide(char32_t c) const { return wide[c - kFirst]; }
    char32_t Marked(char32_t c, char32_t mark) const {
        return mark == kVoiced       ? voiced[c - kFirst]
               : mark == kSemiVoiced ? semiVoiced[c - kFirst]
                                     : 0;
    }

  private:
    static char32_t Compose(const UNormalizer2* nfc, UErrorCode err, char32_t a, char32_t b) {
        const UChar32 c = U_SUCCESS(err) ? unorm2_composePair(nfc, static_cast<UChar32>(a),
                                                              static_cast<UChar32>(b))
                                         : -1;
        return c < 0 ? 0 : static_cast<char32_t>(c);
    }

    std::array<char32_t, kCount> wide{};
    std::array<char32_t, kCount> voiced{};
    std::array<char32_t, kCount> semiVoiced{};
};

const Table& Forms() {
    static const Table table;
    return table;
}

// The half-width katakana at `i` of UTF-8 text `s` (EF BD A1 to EF BE 9F), or 0.
char32_t HalfWidthAt(std::string_view s, std::size_t i) {
    if (i + 3 > s.size() || s[i] != '\xEF') {
        return 0;
    }
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    // The lead nibble is always F, so the code point comes from the two continuation bytes: EF BD
    // B6 gives 0xF000 | 0x3D<<6 | 0x36 = 0xFF76.
    const char32_t c = 0xF000 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
    const bool continued = (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80;
    return continued && c >= kFirst && c <= kLast ? c : 0;
}

}  // namespace

char32_t Wide(char32_t c) {
    return Forms().Wide(c);
}

char32_t WideMarked(char32_t c, char32_t mark) {
    return Forms().Marked(c, mark);
}

void Fold(std::string& s, std::vector<std::size_t>* from) {
    // Every half-width katakana begins with EF; most texts hold none.
    std::size_t r = s.find('\xEF');
    if (r == std::string::npos) {
        return;
    }
    const Table& forms = Forms();
    std::size_t w = r;
    const std::size_t n = s.size();
    while (r < n) {
        const char32_t c = HalfWidthAt(s, r);
        if (c == 0) {
            // Up to the next candidate as it is.
            std::size_t next = s.find('\xEF', r + 1);
            next = next == std::string::npos ? n : next;
            // Until a fold has shortened the text, w equals r and the run is already in place.
            if (w != r) {
                std::memmove(s.data() + w, s.data() + r, next - r);
                if (from) {
                    std::copy(from->begin() + static_cast<std::ptrdiff_t>(r),
                              from->begin() + static_cast<std::ptrdiff_t>(next),
                              from->begin() + static_cast<std::ptrdiff_t>(w));
                }
            }
            w += next - r;
            r = next;
            continue;
        }
        // A following mark that composes with this letter makes the pair one character and
        // consumes six bytes; with no mark or no composition, Marked gives 0 and the letter alone
        // is folded.
        const char32_t marked = forms.Marked(c, HalfWidthAt(s, r + 3));
        const char32_t wide = marked != 0 ? marked : forms.Wide(c);
        const std::size_t origin = from ? (*from)[r] : 0;
        // Every form is in U+3000 to U+30FF: three bytes.
        s[w] = static_cast<char>(0xE0 | wide >> 12);
        s[w + 1] = static_cast<char>(0x80 | (wide >> 6 & 0x3F));
        s[w + 2] = static_cast<char>(0x80 | (wide & 0x3F));
        if (from) {
            std::fill_n(from->begin() + static_cast<std::ptrdiff_t>(w), 3, origin);
        }
        w += 3;
        r += marked != 0 ? 6 : 3;
    }
    s.resize(w);
    if (from) {
        (*from)[w] = (*from)[n];
        from->resize(w + 1);
    }
}

}  // namespace kana_fold
