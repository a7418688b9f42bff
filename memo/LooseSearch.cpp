#include "memo/LooseSearch.h"

#include "memo/SearchScan.h"

using loose_fold::Code;
using search_scan::npos;

class LooseMatcher {
  public:
    explicit LooseMatcher(const LooseSearcher& searcher) : s(searcher) {}

    bool EveryCandidateBegins() const { return false; }
    std::size_t Reach() const { return s.pairFirst.empty() ? 0 : 1; }
    std::size_t MinLength() const { return s.least; }

    std::uint64_t Candidates(const char* bytes) const {
        return search_scan::ChunkBits([&](std::size_t k) {
            const byte_lanes::Bytes v = byte_lanes::Load(bytes + k);
            byte_lanes::Lanes lanes{};
            for (const byte_lanes::Bytes& single : s.singles) {
                lanes |= v == single;
            }
            if (!s.pairFirst.empty()) {
                const byte_lanes::Bytes next = byte_lanes::Load(bytes + k + 1);
                for (std::size_t i = 0; i < s.pairFirst.size(); ++i) {
                    lanes |= (v == s.pairFirst[i]) & (next == s.pairSecond[i]);
                }
            }
            return lanes;
        });
    }

    std::size_t LengthAt(std::string_view hay, std::size_t q, std::size_t end, std::size_t floor,
                         std::size_t& looked) const {
        const char* const bytes = hay.data();
        // A voiced mark that joins the half-width kana before it begins nothing.
        if (q > floor &&
            s.table.Joins(static_cast<unsigned char>(bytes[q - 1]),
                          static_cast<unsigned char>(bytes[q])) &&
            cp932::IsCharBoundary(hay, q - 1, floor, looked)) {
            return npos;
        }
        std::size_t pos = q;
        std::size_t matched = 0;
        for (; matched < s.folded.size() && pos < end; ++matched) {
            const loose_fold::Folded c = s.table.At(bytes, pos, end);
            if (c.code != s.folded[matched]) {
                break;
            }
            pos += c.length;
        }
        looked += pos - q + 1;
        return matched == s.folded.size() ? pos - q : npos;
    }

  private:
    const LooseSearcher& s;
};

LooseSearcher::LooseSearcher(std::string_view searched)
    : text(searched), table(loose_fold::Get()), folded(loose_fold::FoldText(searched)) {
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const std::vector<Code> forms = table.FormsOf(folded[i]);
        bool single = false;
        for (const Code form : forms) {
            single = single || form < 0x100;
            if (i != 0) {
                continue;
            }
            if (form < 0x100) {
                singles.push_back(byte_lanes::Broadcast(static_cast<char>(form)));
            } else {
                pairFirst.push_back(byte_lanes::Broadcast(static_cast<char>(form >> 8)));
                pairSecond.push_back(byte_lanes::Broadcast(static_cast<char>(form & 0xFF)));
            }
        }
        least += single ? 1 : 2;
    }
    scratch.assign(search_scan::ScratchSize(LooseMatcher(*this)), '\0');
}

MatchSpan LooseSearcher::Next(std::string_view hay, std::size_t from, std::size_t known,
                              std::size_t split) const {
    const search_scan::Found found =
        search_scan::Next(LooseMatcher(*this), hay, from, known, split, scratch.data(), steps);
    return {found.offset, found.length};
}

bool LooseSearcher::FoundIn(std::string_view hay) const {
    return folded.empty() || Next(hay, 0, 0, hay.size()).offset != npos;
}

bool LooseSearcher::FoundInEither(std::string_view joined, std::size_t split) const {
    return folded.empty() || Next(joined, 0, 0, split).offset != npos;
}

void LooseSearcher::Occurrences(std::string_view hay, std::vector<MatchSpan>& spans) const {
    if (folded.empty()) {
        return;
    }
    for (MatchSpan m = Next(hay, 0, 0, hay.size()); m.offset != npos;
         m = Next(hay, m.offset + m.length, m.offset, hay.size())) {
        spans.push_back(m);
    }
}
