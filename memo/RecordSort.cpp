#include "memo/RecordSort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "memo/MemoRecord.h"
#include "support/LargeMemory.h"
#include "support/Parallel.h"

namespace {

// Big-endian key bytes from `at` on, eight of them, zero-padded.
std::uint64_t KeyWord(std::string_view key, std::size_t at) {
    unsigned char bytes[8] = {};
    if (at < key.size()) {
        std::memcpy(bytes, key.data() + at, std::min<std::size_t>(8, key.size() - at));
    }
    std::uint64_t v = 0;
    for (unsigned char b : bytes) {
        v = v << 8 | b;
    }
    return v;
}

// Fewer records than this sort faster than a second thread starts.
constexpr std::size_t kParallelSortFrom = 1 << 16;

// Key bytes held beside each record, in front of the sort: the first eight
// are sorted a byte at a time, the next eight and the length decide most
// ties; only records alike in all of those are looked at themselves.
constexpr std::size_t kInline = 16;

// Sorting records by key, file order among equal keys. The first eight key
// bytes of each record, beside its place in file order, are sorted a byte at
// a time from the last (a radix sort: no comparisons, and stable), on two
// threads for a large book, each taking the records on one side of a key
// that splits them in halves, so that no merge is needed. Runs of equal
// first words are then sorted by the next eight bytes and the length, all
// held in arrays; the records, which lie all over memory after a load in
// another order, are read only where those are equal too: never more than
// once per comparison of long keys alike in sixteen bytes. Each step lets go
// of its arrays before the next takes its own: besides the records and
// their list, the sort holds 24 bytes a record at most.
class RecordSort {
  public:
    explicit RecordSort(const BroltMemoData::RecordVector& recs) : recs_(recs), n_(recs.size()) {}

    void Sort() {
        const bool parallel = n_ >= kParallelSortFrom;
        const std::size_t half = n_ / 2;
        // A step on sorted or file-order positions 0..middle-1 and
        // middle..n-1, on a thread each.
        auto inHalves = [&](std::size_t middle, auto step) {
            if (parallel) {
                RunInParallel(2,
                              [&](std::size_t i) { i == 0 ? step(0, middle) : step(middle, n_); });
            } else {
                step(0, n_);
            }
        };
        prefix_.resize(n_);
        order_.resize(n_);
        inHalves(half, [this](std::size_t from, std::size_t to) { TakePrefixes(from, to); });
        prefixTo_.resize(n_);
        orderTo_.resize(n_);
        const std::size_t split = parallel ? SplitInHalves(half) : n_;
        inHalves(split, [this](std::size_t from, std::size_t to) { SortByPrefix(from, to); });
        Free(prefixTo_);
        Free(orderTo_);
        second_.resize(n_);
        shortLength_.resize(n_);
        same_.resize(n_);
        inHalves(half, [this](std::size_t from, std::size_t to) { TakeSeconds(from, to); });
        inHalves(split, [this](std::size_t from, std::size_t to) { SortRuns(from, to); });
        Free(prefix_);  // room for what follows
        Free(second_);
        Free(shortLength_);
    }

    // The file-order place of the record at sorted position i.
    std::uint32_t Place(std::size_t i) const { return order_[i]; }
    // Whether the record at sorted position i has the key of the one before.
    bool SameAsBefore(std::size_t i) const { return same_[i] != 0; }

  private:
    // Each takes key bytes of the records at file-order places from..to-1,
    // in file order, which is near memory order.
    void TakePrefixes(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            prefix_[i] = KeyWord(recs_[i]->Key(), 0);
            order_[i] = static_cast<std::uint32_t>(i);
        }
    }
    void TakeSeconds(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const std::string_view key = recs_[i]->Key();
            second_[i] = KeyWord(key, 8);
            shortLength_[i] = static_cast<std::uint8_t>(std::min(key.size(), kInline + 1));
        }
    }

    // Moves the records whose first two key bytes are below a value chosen
    // to split them in halves in front of the others, each side in file
    // order; returns where the second side begins. The records at places
    // below `half` and from there on move on a thread each.
    std::size_t SplitInHalves(std::size_t half) {
        using Counts = std::vector<std::size_t>;  // by the first two key bytes
        Counts counts[2] = {Counts(1 << 16), Counts(1 << 16)};
        RunInParallel(2, [&](std::size_t k) {
            for (std::size_t i = k == 0 ? 0 : half; i < (k == 0 ? half : n_); ++i) {
                ++counts[k][prefix_[i] >> 48];
            }
        });
        std::size_t below = 0;
        std::size_t firstBelow = 0;  // of them, at places below `half`
        std::size_t top = 0;
        auto take = [&] {
            below += counts[0][top] + counts[1][top];
            firstBelow += counts[0][top++];
        };
        while (top < counts[0].size() && below + counts[0][top] + counts[1][top] <= n_ / 2) {
            take();
        }
        if (below == 0 && top < counts[0].size()) {
            take();  // one value holds more than half: it alone
        }
        RunInParallel(2, [&](std::size_t k) {
            std::size_t low = k == 0 ? 0 : firstBelow;
            std::size_t high = k == 0 ? below : below + (half - firstBelow);
            for (std::size_t i = k == 0 ? 0 : half; i < (k == 0 ? half : n_); ++i) {
                const std::size_t at = (prefix_[i] >> 48) < top ? low++ : high++;
                prefixTo_[at] = prefix_[i];
                orderTo_[at] = order_[i];
            }
        });
        prefix_.swap(prefixTo_);
        order_.swap(orderTo_);
        return below;
    }

    // Sorts sorted positions from..to-1 among themselves by their first
    // eight key bytes.
    void SortByPrefix(std::size_t from, std::size_t to) {
        std::uint64_t* prefix = prefix_.data();
        std::uint32_t* order = order_.data();
        std::uint64_t* prefixTo = prefixTo_.data();
        std::uint32_t* orderTo = orderTo_.data();
        for (unsigned shift = 0; shift < 64; shift += 8) {
            std::array<std::size_t, 257> start{};
            for (std::size_t i = from; i < to; ++i) {
                ++start[(prefix[i] >> shift & 0xFF) + 1];
            }
            if (std::find(start.begin(), start.end(), to - from) != start.end()) {
                continue;  // this byte is the same in every prefix
            }
            start[0] = from;
            for (std::size_t d = 1; d < start.size(); ++d) {
                start[d] += start[d - 1];
            }
            for (std::size_t i = from; i < to; ++i) {
                const std::size_t at = start[prefix[i] >> shift & 0xFF]++;
                prefixTo[at] = prefix[i];
                orderTo[at] = order[i];
            }
            std::swap(prefix, prefixTo);
            std::swap(order, orderTo);
        }
        if (prefix != prefix_.data()) {
            std::copy(prefix + from, prefix + to, prefix_.data() + from);
            std::copy(order + from, order + to, order_.data() + from);
        }
    }

    // A record of a run of equal first words, as the run is sorted: key
    // bytes 8 to 15, the length up to one past them (a key that ends sooner
    // comes before a longer one alike in its bytes), the file-order place.
    struct Tie {
        std::uint64_t second;
        std::uint32_t shortLength;
        std::uint32_t place;
        bool operator<(const Tie& o) const {
            return second != o.second             ? second < o.second
                   : shortLength != o.shortLength ? shortLength < o.shortLength
                                                  : place < o.place;
        }
        bool SameBytes(const Tie& o) const {
            return second == o.second && shortLength == o.shortLength;
        }
    };

    // Sorts the runs of equal first words among sorted positions from..to-1.
    void SortRuns(std::size_t from, std::size_t to) {
        std::vector<Tie> ties;
        for (std::size_t i = from; i < to;) {
            std::size_t j = i + 1;
            while (j < to && prefix_[j] == prefix_[i]) {
                ++j;
            }
            if (j - i > 1) {
                SortTies(i, j, ties);
            }
            i = j;
        }
    }

    // Sorts a run of equal first words by the rest of their keys, and marks
    // the records whose key is the one before's. The run's inline bytes are
    // gathered once, then sorted where they lie together.
    void SortTies(std::size_t from, std::size_t to, std::vector<Tie>& ties) {
        std::uint32_t* order = order_.data();
        ties.clear();
        for (std::size_t i = from; i < to; ++i) {
            ties.push_back({second_[order[i]], shortLength_[order[i]], order[i]});
        }
        std::sort(ties.begin(), ties.end());
        for (std::size_t i = from; i < to; ++i) {
            order[i] = ties[i - from].place;
        }
        for (std::size_t i = from; i < to;) {
            std::size_t j = i + 1;
            while (j < to && ties[j - from].SameBytes(ties[i - from])) {
                ++j;
            }
            if (j - i > 1) {
                if (ties[i - from].shortLength <= kInline) {
                    // Whole keys alike: one headword, in file order already.
                    std::fill(same_.begin() + static_cast<std::ptrdiff_t>(i + 1),
                              same_.begin() + static_cast<std::ptrdiff_t>(j), 1);
                } else {
                    SortLongTies(i, j);
                }
            }
            i = j;
        }
    }

    // Sorts records alike in their first sixteen key bytes, all longer than
    // that, by the rest of their keys.
    void SortLongTies(std::size_t from, std::size_t to) {
        std::uint32_t* order = order_.data();
        auto rest = [this](std::uint32_t place) { return recs_[place]->Key().substr(kInline); };
        std::sort(order + from, order + to, [&](std::uint32_t a, std::uint32_t b) {
            const int byKey = rest(a).compare(rest(b));
            return byKey != 0 ? byKey < 0 : a < b;
        });
        for (std::size_t i = from + 1; i < to; ++i) {
            same_[i] = rest(order[i]) == rest(order[i - 1]) ? 1 : 0;
        }
    }

    // On huge pages: few faults (LargeMemory.h).
    template <class T>
    using Array = std::vector<T, LargeAllocator<T>>;
    // Gives an array's memory back (clear and `= {}` keep it).
    template <class T>
    static void Free(Array<T>& array) {
        Array<T>().swap(array);
    }

    const BroltMemoData::RecordVector& recs_;
    std::size_t n_;
    Array<std::uint64_t> prefix_;      // key bytes 0 to 7, by sorted position
    Array<std::uint32_t> order_;       // file-order place, by sorted position
    Array<std::uint64_t> second_;      // key bytes 8 to 15, by file-order place
    Array<std::uint8_t> shortLength_;  // key length up to kInline + 1, by file-order place
    Array<char> same_;                 // key as the one before's, by sorted position
    Array<std::uint64_t> prefixTo_;
    Array<std::uint32_t> orderTo_;
};

}  // namespace

namespace memo_reading {

std::size_t SortAndMerge(BroltMemoData::RecordVector& recs) {
    using Record = BroltMemoData::Record;
    if (recs.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many memos");
    }
    const std::size_t n = recs.size();
    RecordSort sort(recs);
    sort.Sort();

    // Equal keys are neighbours in sorted order; each run of them becomes
    // its first record. Every record stays in `recs` exactly once throughout,
    // so that a failed allocation leaves nothing for the owner to free twice
    // or to leak.
    BroltMemoData::RecordVector sorted;
    sorted.reserve(n);
    std::size_t merged = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && sort.SameAsBefore(j)) {
            ++j;
        }
        if (j - i > 1) {
            const Record* first = recs[sort.Place(i)];
            std::string content;
            for (std::size_t k = i; k < j; ++k) {
                content.append(recs[sort.Place(k)]->Content());
            }
            Record* kept = Record::Make(first->Key(), first->Headword(), content);
            for (std::size_t k = i; k < j; ++k) {
                Record::Destroy(recs[sort.Place(k)]);
                recs[sort.Place(k)] = nullptr;
            }
            recs[sort.Place(i)] = kept;
            merged += j - i - 1;
        }
        i = j;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (Record* r = recs[sort.Place(i)]) {
            sorted.push_back(r);
        }
    }
    recs.swap(sorted);  // each record still held once
    return merged;
}

}  // namespace memo_reading
