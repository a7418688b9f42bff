#include "memo/MemoSearch.h"

#include <cstring>

#include "memo/LooseSearch.h"
#include "memo/LooseUtf8Search.h"
#include "memo/RomajiSearch.h"
#include "memo/SearchScan.h"
#include "support/ByteLanes.h"

namespace {

using byte_lanes::Load;
using search_scan::npos;

// A position is a candidate when its byte is the search text's first and the
// byte m - 1 further on its last; the bytes between are compared at
// boundaries only. In UTF-8 text a byte that begins a character never stands
// inside one, so every candidate is at a boundary. There the second byte is
// compared instead of the first, which tells little (E3 for every kana): a
// candidate is then checked whole, and the first byte of the text, which
// begins a character, matches only at a boundary.
class ExactMatcher {
  public:
    ExactMatcher(const std::string& text, bool inUtf8)
        : utf8(inUtf8),
          needle(text),
          m(text.size()),
          first(byte_lanes::Broadcast(text[0])),
          second(byte_lanes::Broadcast(text[m > 1 ? 1 : 0])),
          last(byte_lanes::Broadcast(text[m - 1])),
          three(inUtf8 && m >= 3) {}

    bool EveryCandidateBegins() const { return utf8; }
    std::size_t Reach() const { return m - 1; }
    std::size_t MinLength() const { return m; }

    std::uint64_t Candidates(const char* bytes) const {
        return search_scan::ChunkBits([&](std::size_t k) {
            const char* v = bytes + k;
            if (three) {
                return (Load(v + 1) == second) & (Load(v + m - 1) == last);
            }
            return (Load(v) == first) & (Load(v + m - 1) == last);
        });
    }

    std::size_t LengthAt(std::string_view hay, std::size_t q, std::size_t end, std::size_t,
                         std::size_t& looked) const {
        if (q + m > end) {
            return npos;  // none across the two texts
        }
        looked += m;
        if (three) {
            return std::memcmp(hay.data() + q, needle.data(), m - 1) == 0 ? m : npos;
        }
        return m <= 2 || std::memcmp(hay.data() + q + 1, needle.data() + 1, m - 2) == 0 ? m : npos;
    }

  private:
    const bool utf8;
    const std::string& needle;
    const std::size_t m;
    const byte_lanes::Bytes first;
    const byte_lanes::Bytes second;
    const byte_lanes::Bytes last;
    const bool three;
};

}  // namespace

MemoSearcher::MemoSearcher(std::string_view text, TextEncoding encoding)
    : needle(text),
      utf8(encoding == TextEncoding::Utf8),
      // Bytes that begin inside a UTF-8 character begin no occurrence.
      none(utf8 && !text.empty() && (static_cast<unsigned char>(text[0]) & 0xC0) == 0x80),
      scratch(text.size() + search_scan::kChunk - 1, '\0') {}

std::size_t MemoSearcher::Next(std::string_view hay, std::size_t from, std::size_t known,
                               std::size_t split) const {
    if (none) {
        return npos;
    }
    return search_scan::Next(ExactMatcher(needle, utf8), hay, from, known, split, scratch.data(),
                             steps)
        .offset;
}

bool MemoSearcher::FoundIn(std::string_view hay) const {
    return needle.empty() || Next(hay, 0, 0, hay.size()) != npos;
}

bool MemoSearcher::FoundInEither(std::string_view joined, std::size_t split) const {
    return needle.empty() || Next(joined, 0, 0, split) != npos;
}

void MemoSearcher::Occurrences(std::string_view hay, std::vector<std::size_t>& offsets) const {
    if (needle.empty()) {
        return;
    }
    for (std::size_t pos = Next(hay, 0, 0, hay.size()); pos != npos;
         pos = Next(hay, pos + needle.size(), pos, hay.size())) {
        offsets.push_back(pos);
    }
}

std::vector<std::size_t> FindOccurrences(std::string_view content, std::string_view text,
                                         TextEncoding encoding) {
    std::vector<std::size_t> offsets;
    MemoSearcher(text, encoding).Occurrences(content, offsets);
    return offsets;
}

std::vector<MatchSpan> FindMatches(std::string_view content, std::string_view text,
                                   const MatchRule& rule, TextEncoding encoding) {
    std::vector<MatchSpan> spans;
    const MatchMode mode = rule.mode;
    if (mode == MatchMode::Romaji && rule.romaji) {
        // The dictionary keeps the patterns it made: a searcher costs a
        // compile, under a millisecond.
        RomajiSearcher(*rule.romaji, text, encoding).Occurrences(content, spans);
        return spans;
    }
    if (mode != MatchMode::Exact && encoding == TextEncoding::Utf8) {
        LooseUtf8Searcher(text).Occurrences(content, spans);
        return spans;
    }
    if (mode != MatchMode::Exact) {
        LooseSearcher(text).Occurrences(content, spans);
        return spans;
    }
    for (std::size_t offset : FindOccurrences(content, text, encoding)) {
        spans.push_back({offset, text.size()});
    }
    return spans;
}
