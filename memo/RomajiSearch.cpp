#include "memo/RomajiSearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "memo/RomajiDictionary.h"
#include "support/Cp932.h"

namespace {

// Enough for any pattern of the dictionary on a memo; a pattern that would
// take more (none of the dictionary's should) finds nothing rather than
// holding up the search.
constexpr std::uint32_t kMatchLimit = 1'000'000;

// The full-width forms of the half-width katakana (U+FF61 to U+FF9F), and of
// a letter with a sound mark after it, as ICU's normalization gives them.
// The marks alone become the full-width marks ゛ and ゜, not the combining
// ones their decomposition gives.
class KanaFold {
  public:
    static constexpr char32_t kFirst = 0xFF61;
    static constexpr char32_t kLast = 0xFF9F;
    static constexpr char32_t kVoiced = 0xFF9E;
    static constexpr char32_t kSemiVoiced = 0xFF9F;
    static constexpr std::size_t kCount = kLast - kFirst + 1;

    KanaFold() {
        UErrorCode err = U_ZERO_ERROR;
        const UNormalizer2* nfkc = unorm2_getNFKCInstance(&err);
        const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
        for (char32_t c = kFirst; c <= kLast; ++c) {
            const std::size_t i = c - kFirst;
            UChar decomposition[4];
            UErrorCode e = err;
            const int32_t n = U_SUCCESS(e) ? unorm2_getDecomposition(nfkc, static_cast<UChar32>(c),
                                                                     decomposition, 4, &e)
                                           : 0;
            wide[i] = n == 1 && U_SUCCESS(e) ? decomposition[0] : c;
            voiced[i] = Compose(nfc, err, wide[i], 0x3099);
            semiVoiced[i] = Compose(nfc, err, wide[i], 0x309A);
        }
        wide[kVoiced - kFirst] = 0x309B;
        wide[kSemiVoiced - kFirst] = 0x309C;
    }

    // The full-width form of half-width katakana `c` followed by `next`,
    // and whether `next` became part of it.
    char32_t Wide(char32_t c, char32_t next, bool& joined) const {
        const std::size_t i = c - kFirst;
        const char32_t marked = next == kVoiced       ? voiced[i]
                                : next == kSemiVoiced ? semiVoiced[i]
                                                      : 0;
        joined = marked != 0;
        return joined ? marked : wide[i];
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

const KanaFold& Fold() {
    static const KanaFold fold;
    return fold;
}

// The half-width katakana at `i` of UTF-8 text `s` (EF BD A1 to EF BE 9F), or 0.
char32_t HalfWidthKanaAt(std::string_view s, std::size_t i) {
    if (i + 3 > s.size() || s[i] != '\xEF') {
        return 0;
    }
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    const char32_t c = 0xF000 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
    return (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && c >= KanaFold::kFirst &&
                   c <= KanaFold::kLast
               ? c
               : 0;
}

// Replaces the half-width katakana of UTF-8 text `s` by full-width ones, in
// place (never longer: three bytes each, one for a letter and its mark),
// and keeps `from` (see cp932::DecodeUtf8Into) in step.
void FoldKana(std::string& s, std::vector<std::size_t>* from) {
    std::size_t r = s.find('\xEF');
    if (r == std::string::npos) {
        return;
    }
    const KanaFold& fold = Fold();
    std::size_t w = r;
    const std::size_t n = s.size();
    while (r < n) {
        const char32_t c = HalfWidthKanaAt(s, r);
        if (c == 0) {
            // Up to the next candidate as it is.
            std::size_t next = s.find('\xEF', r + 1);
            next = next == std::string::npos ? n : next;
            std::memmove(s.data() + w, s.data() + r, next - r);
            if (from) {
                std::copy(from->begin() + static_cast<std::ptrdiff_t>(r),
                          from->begin() + static_cast<std::ptrdiff_t>(next),
                          from->begin() + static_cast<std::ptrdiff_t>(w));
            }
            w += next - r;
            r = next;
            continue;
        }
        bool joined = false;
        const char32_t wide = fold.Wide(c, HalfWidthKanaAt(s, r + 3), joined);
        const std::size_t origin = from ? (*from)[r] : 0;
        s[w] = static_cast<char>(0xE0 | wide >> 12);
        s[w + 1] = static_cast<char>(0x80 | (wide >> 6 & 0x3F));
        s[w + 2] = static_cast<char>(0x80 | (wide & 0x3F));
        if (from) {
            std::fill_n(from->begin() + static_cast<std::ptrdiff_t>(w), 3, origin);
        }
        w += 3;
        r += joined ? 6 : 3;
    }
    s.resize(w);
    if (from) {
        (*from)[w] = (*from)[n];
        from->resize(w + 1);
    }
}

}  // namespace

struct RomajiSearcher::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_match_data* data = nullptr;

    Compiled() = default;
    ~Compiled() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    // The first match in `subject` at or after `start`, as [begin, end)
    // byte offsets; false for none (or when the match limit was reached).
    bool Next(std::string_view subject, std::size_t start, std::size_t& begin,
              std::size_t& end) const {
        const int rc =
            pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                        PCRE2_NO_UTF_CHECK | PCRE2_NOTEMPTY, data, context);
        if (rc < 0) {
            return false;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        begin = ovector[0];
        end = ovector[1];
        return begin < end && end <= subject.size();
    }
};

RomajiSearcher::RomajiSearcher(const RomajiDictionary& dictionary, std::string_view searchText)
    : text(searchText) {
    if (text.empty()) {
        return;
    }
    std::string typed;
    cp932::DecodeUtf8Into(text, typed);
    FoldKana(typed, nullptr);
    pattern = dictionary.Pattern(typed);

    compiled = std::make_unique<Compiled>();
    const auto compile = [](std::string_view p, std::uint32_t options) {
        int error = 0;
        PCRE2_SIZE at = 0;
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(),
                             PCRE2_UTF | PCRE2_CASELESS | options, &error, &at, nullptr);
    };
    compiled->code = compile(pattern, 0);
    if (!compiled->code) {
        // Not expected of the dictionary; the text as typed still finds itself.
        pattern = typed;
        compiled->code = compile(pattern, PCRE2_LITERAL);
    }
    compiled->context = pcre2_match_context_create(nullptr);
    if (!compiled->code || !compiled->context) {
        throw std::runtime_error("the romaji search pattern cannot be compiled");
    }
    // Much faster where the machine has the compiler; the interpreter
    // matches the same where it has not.
    pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);
    pcre2_set_match_limit(compiled->context, kMatchLimit);
    compiled->data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    if (!compiled->data) {
        throw std::bad_alloc();
    }
}

RomajiSearcher::~RomajiSearcher() = default;
RomajiSearcher::RomajiSearcher(RomajiSearcher&&) noexcept = default;
RomajiSearcher& RomajiSearcher::operator=(RomajiSearcher&&) noexcept = default;

bool RomajiSearcher::Matches(std::string_view hay) const {
    cp932::DecodeUtf8Into(hay, decoded);
    FoldKana(decoded, nullptr);
    std::size_t begin = 0;
    std::size_t end = 0;
    return compiled->Next(decoded, 0, begin, end);
}

bool RomajiSearcher::FoundIn(std::string_view hay) const {
    return !compiled || Matches(hay);
}

bool RomajiSearcher::FoundInEither(std::string_view joined, std::size_t split) const {
    split = std::min(split, joined.size());
    return !compiled || Matches(joined.substr(0, split)) || Matches(joined.substr(split));
}

void RomajiSearcher::Occurrences(std::string_view hay, std::vector<MatchSpan>& spans) const {
    if (!compiled) {
        return;
    }
    cp932::DecodeUtf8Into(hay, decoded, &from);
    FoldKana(decoded, &from);
    std::size_t begin = 0;
    std::size_t end = 0;
    for (std::size_t start = 0; compiled->Next(decoded, start, begin, end); start = end) {
        if (from[end] > from[begin]) {
            spans.push_back({from[begin], from[end] - from[begin]});
        }
    }
}
