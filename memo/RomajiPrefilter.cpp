#include "memo/RomajiPrefilter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

#include "memo/KanaFold.h"
#include "support/Cp932.h"

namespace {

constexpr std::size_t kWords = 0x10000 / 64;

bool IsAsciiAlnum(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void Set(std::vector<std::uint64_t>& bits, std::uint32_t i) {
    bits[i >> 6] |= std::uint64_t{1} << (i & 63);
}

// The bytes that are characters of their own in CP932 (never lead bytes).
const std::array<bool, 256>& SingleBytes() {
    static const std::array<bool, 256> singles = [] {
        std::array<bool, 256> s{};
        for (unsigned b = 0; b < 256; ++b) {
            s[b] = cp932::CharacterOf(b) >= 0;
        }
        return s;
    }();
    return singles;
}

// Reads a pattern as RomajiDictionary writes it:
//
//   alternation := word ('|' word)*      word := item+
//   item := character | '[' character+ ']' | '(?:' alternation ')'
//   character := a letter or digit, '\' and any other ASCII character,
//                '\x{' hex '}', or a character beyond ASCII
//
// and collects the characters each word may begin with. False for anything
// else.
class PatternReader {
  public:
    PatternReader(std::string_view pattern, std::vector<char32_t>& collected)
        : p(pattern), firsts(collected) {}

    bool Read() { return Alternation(true) && i == p.size(); }

  private:
    bool At(char c) const { return i < p.size() && p[i] == c; }

    bool Character(bool collect) {
        if (i >= p.size()) {
            return false;
        }
        const auto b = static_cast<unsigned char>(p[i]);
        char32_t c = 0;
        if (b == '\\' && p.substr(i, 3) == "\\x{") {
            const std::size_t close = p.find('}', i);
            if (close == std::string_view::npos || close == i + 3 || close > i + 9) {
                return false;
            }
            for (std::size_t k = i + 3; k < close; ++k) {
                const char h = p[k];
                const int digit = h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                         : -1;
                if (digit < 0) {
                    return false;
                }
                c = c << 4 | static_cast<char32_t>(digit);
            }
            i = close + 1;
        } else if (b == '\\') {
            if (i + 1 >= p.size()) {
                return false;
            }
            const auto e = static_cast<unsigned char>(p[i + 1]);
            if (e >= 0x80 || IsAsciiAlnum(e)) {
                return false;  // \d, \b and the like match more than one character
            }
            c = e;
            i += 2;
        } else if (b < 0x80) {
            if (!IsAsciiAlnum(b)) {
                return false;  // an operator here
            }
            c = b;
            ++i;
        } else {
            const auto* s = reinterpret_cast<const std::uint8_t*>(p.data());
            auto k = static_cast<std::int32_t>(i);
            UChar32 u;
            U8_NEXT(s, k, static_cast<std::int32_t>(p.size()), u);
            if (u < 0) {
                return false;
            }
            c = static_cast<char32_t>(u);
            i = static_cast<std::size_t>(k);
        }
        if (collect) {
            firsts.push_back(c);
        }
        return true;
    }

    bool Item(bool collect) {
        if (p.substr(i, 3) == "(?:") {
            i += 3;
            if (!Alternation(collect) || !At(')')) {
                return false;
            }
            ++i;
            return true;
        }
        if (At('[')) {
            ++i;
            std::size_t count = 0;
            for (; i < p.size() && !At(']'); ++count) {
                if (!Character(collect)) {
                    return false;
                }
            }
            if (count == 0 || !At(']')) {
                return false;
            }
            ++i;
            return true;
        }
        return Character(collect);
    }

    bool Alternation(bool collect) {
        do {
            // A word: one item at least; only the first begins the match.
            if (!Item(collect)) {
                return false;
            }
            while (i < p.size() && !At('|') && !At(')')) {
                if (!Item(false)) {
                    return false;
                }
            }
        } while (At('|') && ++i);
        return true;
    }

    std::string_view p;
    std::size_t i = 0;
    std::vector<char32_t>& firsts;
};

}  // namespace

RomajiPrefilter::RomajiPrefilter(std::string_view pattern) {
    std::vector<char32_t> firsts;
    if (pattern.empty() || !PatternReader(pattern, firsts).Read()) {
        return;
    }
    starts.assign(kWords, 0);
    // The match is caseless: a letter in either case begins one. (The
    // characters CP932 holds have no other case partners.)
    for (const char32_t c : firsts) {
        const auto u = static_cast<UChar32>(c);
        for (const UChar32 v :
             {u, u_tolower(u), u_toupper(u), u_totitle(u), u_foldCase(u, U_FOLD_CASE_DEFAULT)}) {
            if (v >= 0 && v <= 0xFFFF) {
                Set(starts, static_cast<std::uint32_t>(v));
            }
        }
    }
    // A half-width katakana may begin a match as itself folded, or with the
    // sound mark after it.
    const auto mayBegin = [this](std::int32_t c) {
        if (c < 0) {
            return true;  // not a character: let the converter decide
        }
        const auto u = static_cast<char32_t>(c);
        if (u < kana_fold::kFirst || u > kana_fold::kLast) {
            return MayBegin(u);
        }
        return MayBegin(kana_fold::Wide(u)) || MayBegin(kana_fold::WideMarked(u, 0xFF9E)) ||
               MayBegin(kana_fold::WideMarked(u, 0xFF9F));
    };
    codes.assign(kWords, 0);
    const auto& singles = SingleBytes();
    for (unsigned code = 0; code < 0x10000; ++code) {
        const unsigned lead = code >> 8;
        const bool single = code < 0x100;
        if ((single || !singles[lead]) && mayBegin(cp932::CharacterOf(code))) {
            Set(codes, code);
        }
    }
    usable = true;
}

bool RomajiPrefilter::MayMatchUtf8(std::string_view hay) const {
    if (!usable) {
        return true;
    }
    const auto* s = reinterpret_cast<const std::uint8_t*>(hay.data());
    const auto n = static_cast<std::int32_t>(hay.size());
    for (std::int32_t i = 0; i < n;) {
        if (s[i] < 0x80) {
            if (MayBegin(s[i++])) {
                return true;
            }
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0) {
            return true;  // not UTF-8: let the matcher decide
        }
        const auto u = static_cast<char32_t>(c);
        if (u >= kana_fold::kFirst && u <= kana_fold::kLast
                ? MayBegin(kana_fold::Wide(u)) || MayBegin(kana_fold::WideMarked(u, 0xFF9E)) ||
                      MayBegin(kana_fold::WideMarked(u, 0xFF9F))
                : MayBegin(u)) {
            return true;
        }
    }
    return false;
}

bool RomajiPrefilter::MayMatch(std::string_view hay) const {
    if (!usable) {
        return true;
    }
    const auto& singles = SingleBytes();
    const auto* s = reinterpret_cast<const unsigned char*>(hay.data());
    const std::size_t n = hay.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned b = s[i];
        if (singles[b]) {
            if (Code(b)) {
                return true;
            }
            ++i;
        } else if (i + 1 == n || Code(b << 8 | s[i + 1])) {
            return true;  // a lead byte at the end is for the converter too
        } else {
            i += 2;
        }
    }
    return false;
}
