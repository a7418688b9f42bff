/*
 * Folds UTF-8 text into the codes the Shift-JIS loose search uses. A character Shift-JIS holds
 * goes through its Shift-JIS code and the fold table, any other through Unicode case folding, and
 * a malformed byte into a code of its own. The constructor folds the search text, spells its first
 * folded character in each UTF-8 form, and keeps up to three leading bytes of each for Candidates.
 * LengthAt then confirms a candidate by folding the haystack the same way.
 */
#include "memo/LooseUtf8Search.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "memo/SearchScan.h"

using search_scan::npos;
using Code = LooseUtf8Searcher::Code;

namespace {

constexpr std::uint16_t kNoCode = 0xFFFF;
constexpr char32_t kHalfMarks[] = {0xFF9E, 0xFF9F};  // ﾞ ﾟ

// The Shift-JIS code of each character of the basic plane it holds.
const std::vector<std::uint16_t>& ShiftJisCodes() {
    // Built on first use. The codes run from FFFE down to 1, so a lower code for the same
    // character overwrites a higher one. A two-byte code counts only with a valid lead byte.
    static const std::vector<std::uint16_t> codes = [] {
        std::vector<std::uint16_t> out(0x10000, kNoCode);
        for (unsigned code = 0xFFFE; code > 0; --code) {  // the first code of a character wins
            const std::int32_t c = cp932::CharacterOf(code);
            const bool pair =
                code >= 0x100 && cp932::IsLeadByte(static_cast<unsigned char>(code >> 8));
            if (c >= 0 && c <= 0xFFFF && (code < 0x100 || pair)) {
                out[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(code);
            }
        }
        return out;
    }();
    return codes;
}

// The character at `pos` of UTF-8 text ending at `end`; its length in
// `length`. A byte that begins no character is one of its own (negative).
std::int32_t CharAt(const char* s, std::size_t pos, std::size_t end, std::size_t& length) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s);
    auto i = static_cast<std::int32_t>(pos);
    UChar32 c;
    U8_NEXT(bytes, i, static_cast<std::int32_t>(end), c);
    length = static_cast<std::size_t>(i) - pos;
    // A malformed byte b gives -1 - b, so each byte value keeps a code of its own: FF gives -256.
    return c < 0 ? -1 - bytes[pos] : c;
}

// The folded character at `pos`, and the bytes it takes: a half-width kana
// takes the mark after it when the two are one character.
Code FoldAt(const loose_fold::Table& table, const char* s, std::size_t pos, std::size_t end,
            std::size_t& length) {
    const std::int32_t c = CharAt(s, pos, end, length);
    if (c < 0) {
        // Example: byte 80 gives c = -129 and code 0x200081. That is above 0x10000 plus any
        // Unicode character, so it equals no folded character but itself.
        return 0x200000u + static_cast<Code>(-c);  // equal to no character
    }
    const auto& codes = ShiftJisCodes();
    const std::uint16_t code = c <= 0xFFFF ? codes[static_cast<std::size_t>(c)] : kNoCode;
    if (code == kNoCode) {
        // Characters Shift-JIS lacks sit at 0x10000 plus their case folding, above every Shift-JIS
        // code.
        return 0x10000u + static_cast<Code>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
    if (code >= 0xA1 && code <= 0xDF && pos + length < end) {
        std::size_t markLength = 0;
        const std::int32_t mark = CharAt(s, pos + length, end, markLength);
        if ((mark == 0xFF9E || mark == 0xFF9F) &&
            table.Joins(static_cast<unsigned char>(code),
                        static_cast<unsigned char>(codes[static_cast<std::size_t>(mark)]))) {
            // The mark's bytes join the kana's, and the pair folds as its joined two-byte code,
            // kana high and mark low.
            length += markLength;
            return table.Fold(
                static_cast<loose_fold::Code>(code << 8 | codes[static_cast<std::size_t>(mark)]));
        }
    }
    return table.Fold(code);
}

void AppendUtf8(std::string& out, std::int32_t c) {
    char buf[4];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(buf), n, c);
    out.append(buf, static_cast<std::size_t>(n));
}

// The UTF-8 texts that fold to `folded`.
std::vector<std::string> FormsOf(const loose_fold::Table& table, Code folded) {
    std::vector<std::string> forms;
    if (folded >= 0x10000) {
        const auto c = static_cast<UChar32>(folded - 0x10000);
        // Only the character itself and its three case mappings are tried. Each is kept once, and
        // only if it folds back to the same code.
        for (const UChar32 form : {c, u_toupper(c), u_tolower(c), u_totitle(c)}) {
            std::string s;
            AppendUtf8(s, form);
            if (static_cast<Code>(u_foldCase(form, U_FOLD_CASE_DEFAULT)) == folded - 0x10000 &&
                std::find(forms.begin(), forms.end(), s) == forms.end()) {
                forms.push_back(s);
            }
        }
        return forms;
    }
    for (const loose_fold::Code code : table.FormsOf(static_cast<loose_fold::Code>(folded))) {
        std::string s;
        const std::int32_t whole = cp932::CharacterOf(code);
        // A code for a whole Unicode character gives that character, and a joined kana-and-mark
        // code gives its two characters in a row. Any other code is skipped.
        if (whole >= 0) {
            AppendUtf8(s, whole);
        } else if (code >= 0x100) {  // a half-width kana and its mark
            const std::int32_t kana = cp932::CharacterOf(code >> 8);
            const std::int32_t mark = cp932::CharacterOf(code & 0xFF);
            if (kana < 0 || mark < 0) {
                continue;
            }
            AppendUtf8(s, kana);
            AppendUtf8(s, mark);
        } else {
            continue;
        }
        forms.push_back(s);
    }
    return forms;
}

}  // namespace

class LooseUtf8Matcher {
  public:
    explicit LooseUtf8Matcher(const LooseUtf8Searcher& searcher) : s(searcher) {}

    bool EveryCandidateBegins() const { return true; }
    std::size_t Reach() const { return s.reach; }
    std::size_t MinLength() const { return s.least; }

    std::uint64_t Candidates(const char* bytes) const {
        // A position counts when every kept byte of some form matches from there, and the forms
        // are ORed together.
        return search_scan::ChunkBits([&](std::size_t k) {
            byte_lanes::Lanes lanes{};
            for (const auto& form : s.forms) {
                byte_lanes::Lanes here = byte_lanes::Load(bytes + k) == form[0];
                for (std::size_t b = 1; b < form.size(); ++b) {
                    here &= byte_lanes::Load(bytes + k + b) == form[b];
                }
                lanes |= here;
            }
            return lanes;
        });
    }

    std::size_t LengthAt(std::string_view hay, std::size_t q, std::size_t end, std::size_t floor,
                         std::size_t& looked) const {
        const char* const bytes = hay.data();
        // A mark that joins the half-width kana before it begins nothing.
        if (q >= floor + 3 && q + 3 <= end) {
            std::size_t length = 0;
            const std::int32_t mark = CharAt(bytes, q, end, length);
            if (mark == kHalfMarks[0] || mark == kHalfMarks[1]) {
                // Steps back over continuation bytes, no further than floor, to where the
                // character before q begins.
                std::size_t before = q - 1;
                while (before > floor &&
                       (static_cast<unsigned char>(bytes[before]) & 0xC0) == 0x80) {
                    --before;
                }
                std::size_t kanaLength = 0;
                FoldAt(s.table, bytes, before, end, kanaLength);
                looked += q - before;
                // Example: ｶﾞ takes six bytes. With q three bytes past the ｶ, FoldAt there takes
                // the mark too, so 6 > 3 and q begins nothing.
                if (before + kanaLength > q) {
                    return npos;
                }
            }
        }
        std::size_t pos = q;
        std::size_t matched = 0;
        // Folds the haystack with the same FoldAt the search text went through, so a form and its
        // fold compare as equal codes.
        for (; matched < s.folded.size() && pos < end; ++matched) {
            std::size_t length = 0;
            if (FoldAt(s.table, bytes, pos, end, length) != s.folded[matched]) {
                break;
            }
            pos += length;
        }
        looked += pos - q + 1;
        return matched == s.folded.size() ? pos - q : npos;
    }

  private:
    const LooseUtf8Searcher& s;
};

LooseUtf8Searcher::LooseUtf8Searcher(std::string_view searched)
    : text(searched), table(loose_fold::Get()) {
    std::vector<std::size_t> shortest;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 0;
        const Code code = FoldAt(table, text.data(), pos, text.size(), length);
        folded.push_back(code);
        // An occurrence may use the shortest form of each character or the text's own spelling, so
        // least adds the smaller.
        std::size_t fewest = length;
        for (const std::string& form : FormsOf(table, code)) {
            fewest = std::min(fewest, form.size());
        }
        least += fewest;
        pos += length;
    }
    // An empty text leaves forms empty and reach at 0; FoundIn and Occurrences answer without
    // scanning.
    if (folded.empty()) {
        return;
    }
    // Candidates compare as many bytes of each form as every occurrence
    // has, up to three.
    reach = std::min<std::size_t>(2, least - 1);
    std::vector<std::string> firstForms = FormsOf(table, folded[0]);
    if (firstForms.empty()) {
        // With no form found, the text's first byte is the only one compared.
        firstForms.push_back(text.substr(0, 1));
    }
    for (const std::string& form : firstForms) {
        std::vector<byte_lanes::Bytes> lanes;
        for (std::size_t b = 0; b < std::min(form.size(), reach + 1); ++b) {
            lanes.push_back(byte_lanes::Broadcast(form[b]));
        }
        forms.push_back(std::move(lanes));
    }
    scratch.assign(search_scan::ScratchSize(LooseUtf8Matcher(*this)), '\0');
}

MatchSpan LooseUtf8Searcher::Next(std::string_view hay, std::size_t from, std::size_t known,
                                  std::size_t split) const {
    const search_scan::Found found =
        search_scan::Next(LooseUtf8Matcher(*this), hay, from, known, split, scratch.data(), steps);
    return {found.offset, found.length};
}

bool LooseUtf8Searcher::FoundIn(std::string_view hay) const {
    return folded.empty() || Next(hay, 0, 0, hay.size()).offset != npos;
}

bool LooseUtf8Searcher::FoundInEither(std::string_view joined, std::size_t split) const {
    return folded.empty() || Next(joined, 0, 0, split).offset != npos;
}

void LooseUtf8Searcher::Occurrences(std::string_view hay, std::vector<MatchSpan>& spans) const {
    if (folded.empty()) {
        return;
    }
    // Each search resumes where the last occurrence ends. Every folded character takes at least
    // one byte, so the loop always moves forward.
    for (MatchSpan m = Next(hay, 0, 0, hay.size()); m.offset != npos;
         m = Next(hay, m.offset + m.length, m.offset, hay.size())) {
        spans.push_back(m);
    }
}
