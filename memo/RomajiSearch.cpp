#include "memo/RomajiSearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "memo/KanaFold.h"
#include "memo/RomajiDictionary.h"
#include "memo/RomajiPrefilter.h"
#include "support/Cp932.h"
#include "support/TextEncoding.h"

namespace {

// Enough for any pattern of the dictionary on a memo; a pattern that would
// take more (none of the dictionary's should) finds nothing rather than
// holding up the search.
constexpr std::uint32_t kMatchLimit = 1'000'000;

// The character at `i` of valid UTF-8 text `s`, and its length.
char32_t CharacterAt(std::string_view s, std::size_t i, std::size_t& length) {
    const auto b = static_cast<unsigned char>(s[i]);
    const auto more = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]) & 0x3Fu; };
    if (b < 0x80) {
        length = 1;
        return b;
    }
    if (b < 0xE0) {
        length = 2;
        return (b & 0x1Fu) << 6 | more(1);
    }
    if (b < 0xF0) {
        length = 3;
        return (b & 0x0Fu) << 12 | more(1) << 6 | more(2);
    }
    length = 4;
    return (b & 0x07u) << 18 | more(1) << 12 | more(2) << 6 | more(3);
}

}  // namespace

struct RomajiSearcher::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_match_data* data = nullptr;
    // With a usable prefilter the pattern is anchored, and tried only where a
    // match may begin.
    RomajiPrefilter prefilter{{}};

    Compiled() = default;
    ~Compiled() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    // A match of the pattern itself at `start` (anchored) or after it.
    bool Match(std::string_view subject, std::size_t start, std::size_t& begin,
               std::size_t& end) const {
        const int rc =
            pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                        PCRE2_NO_UTF_CHECK | PCRE2_NOTEMPTY, data, context);
        if (rc < 0) {
            return false;  // none, or the match limit reached
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        begin = ovector[0];
        end = ovector[1];
        return begin < end && end <= subject.size();
    }

    // The first match in decoded text `subject` at or after `start`, as
    // [begin, end) byte offsets.
    bool Next(std::string_view subject, std::size_t start, std::size_t& begin,
              std::size_t& end) const {
        if (!prefilter.Usable()) {
            return Match(subject, start, begin, end);
        }
        std::size_t length = 0;
        for (std::size_t i = start; i < subject.size(); i += length) {
            if (prefilter.MayBegin(CharacterAt(subject, i, length)) &&
                Match(subject, i, begin, end)) {
                return true;
            }
        }
        return false;
    }
};

namespace {

// UTF-8 text `hay`, with each ill-formed byte as U+FFFD (PCRE2 is told the
// subject is valid), into `out`; `from` as cp932::DecodeUtf8Into's.
void DecodeUtf8(std::string_view hay, std::string& out, std::vector<std::size_t>* from) {
    const bool valid = text_encoding::CountInvalidUtf8(hay) == 0;
    if (valid && !from) {
        out.assign(hay);
        return;
    }
    out.clear();
    if (from) {
        from->clear();
    }
    const auto* s = reinterpret_cast<const std::uint8_t*>(hay.data());
    const auto n = static_cast<std::int32_t>(hay.size());
    for (std::int32_t i = 0; i < n;) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0) {
            out.append("\xEF\xBF\xBD");
        } else {
            out.append(
                hay.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
        if (from) {
            from->insert(from->end(), c < 0 ? 3 : static_cast<std::size_t>(i - start),
                         static_cast<std::size_t>(start));
        }
    }
    if (from) {
        from->push_back(hay.size());
    }
}

}  // namespace

void RomajiSearcher::Decode(std::string_view hay, std::vector<std::size_t>* offsets) const {
    if (encoding == TextEncoding::Utf8) {
        DecodeUtf8(hay, decoded, offsets);
    } else {
        cp932::DecodeUtf8Into(hay, decoded, offsets);
    }
}

bool RomajiSearcher::MayMatch(std::string_view hay) const {
    return encoding == TextEncoding::Utf8 ? compiled->prefilter.MayMatchUtf8(hay)
                                          : compiled->prefilter.MayMatch(hay);
}

RomajiSearcher::RomajiSearcher(const RomajiDictionary& dictionary, std::string_view searchText,
                               TextEncoding textEncoding)
    : text(searchText), encoding(textEncoding) {
    if (text.empty()) {
        return;
    }
    Decode(text, nullptr);
    std::string typed = decoded;
    kana_fold::Fold(typed, nullptr);
    pattern = dictionary.Pattern(typed);

    compiled = std::make_unique<Compiled>();
    compiled->prefilter = RomajiPrefilter(pattern);
    const auto compile = [](std::string_view p, std::uint32_t options) {
        int error = 0;
        PCRE2_SIZE at = 0;
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(),
                             PCRE2_UTF | PCRE2_CASELESS | options, &error, &at, nullptr);
    };
    compiled->code = compile(pattern, compiled->prefilter.Usable() ? PCRE2_ANCHORED : 0);
    if (!compiled->code) {
        // Not expected of the dictionary; the text as typed still finds itself.
        pattern = typed;
        compiled->prefilter = RomajiPrefilter({});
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
    if (!MayMatch(hay)) {
        return false;
    }
    Decode(hay, nullptr);
    kana_fold::Fold(decoded, nullptr);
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
    if (!compiled || !MayMatch(hay)) {
        return;
    }
    Decode(hay, &from);
    kana_fold::Fold(decoded, &from);
    std::size_t begin = 0;
    std::size_t end = 0;
    for (std::size_t start = 0; compiled->Next(decoded, start, begin, end); start = end) {
        if (from[end] > from[begin]) {
            spans.push_back({from[begin], from[end] - from[begin]});
        }
    }
}
