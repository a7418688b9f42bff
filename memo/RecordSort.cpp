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
#include "support/Parallel.h"

namespace {

// Big-endian key bytes from `at` on, `count` of them (up to eight), zero-padded.
std::uint64_t KeyWord(std::string_view key, std::size_t at, std::size_t count) {
    unsigned char bytes[8] = {};
    if (at < key.size()) {
        std::memcpy(bytes, key.data() + at, std::min(count, key.size() - at));
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        v = v << 8 | bytes[i];
    }
    return v;
}

// Fewer records than this sort faster than a second thread starts.
constexpr std::size_t kParallelSortFrom = 1 << 16;

// Sorting records by key, file order among equal keys: the first eight key
// bytes of each record beside its place in file order, sorted a byte at a
// time from the last (a radix sort: no comparisons, and stable). Where eight
// bytes are equal, and they often are, the next four decide; the records,
// which lie all over memory, are looked at only where those are equal too,
// rarely.
class RecordSort {
  public:
    explicit RecordSort(const std::vector<BroltMemoData::Record*>& recs)
        : recs_(recs),
          n_(recs.size()),
          prefix_(std::make_unique_for_overwrite<std::uint64_t[]>(n_)),
          more_(std::make_unique_for_overwrite<std::uint32_t[]>(n_)),
          order_(std::make_unique_for_overwrite<std::uint32_t[]>(n_)),
          prefixTo_(std::make_unique_for_overwrite<std::uint64_t[]>(n_)),
          orderTo_(std::make_unique_for_overwrite<std::uint32_t[]>(n_)) {}

    // Sorts: two halves on threads of their own, then merged.
    void Sort() {
        if (n_ < kParallelSortFrom) {
            SortRange(0, n_);
        } else {
            const std::size_t half = n_ / 2;
            RunInParallel(2,
                          [&](std::size_t i) { SortRange(i == 0 ? 0 : half, i == 0 ? half : n_); });
            std::size_t a = 0;
            std::size_t b = half;
            for (std::size_t to = 0; to < n_; ++to) {
                const std::size_t from = b == n_ || (a < half && !Less(b, a)) ? a++ : b++;
                prefixTo_[to] = prefix_[from];
                orderTo_[to] = order_[from];
            }
            prefix_.swap(prefixTo_);
            order_.swap(orderTo_);
        }
        prefixTo_.reset();  // room for what follows
        orderTo_.reset();
    }

    // The file-order place of the record at sorted position i.
    std::uint32_t Place(std::size_t i) const { return order_[i]; }
    // Whether the records at sorted positions i and j have equal keys.
    bool SameKey(std::size_t i, std::size_t j) const {
        return prefix_[i] == prefix_[j] && more_[order_[i]] == more_[order_[j]] &&
               recs_[order_[i]]->Key() == recs_[order_[j]]->Key();
    }

  private:
    // Whether sorted position i comes before j: by key, then by file order.
    bool Less(std::size_t i, std::size_t j) const {
        return prefix_[i] != prefix_[j] ? prefix_[i] < prefix_[j] : LessPlace(order_[i], order_[j]);
    }
    // The same for the records at file-order places a and b, prefixes equal.
    bool LessPlace(std::uint32_t a, std::uint32_t b) const {
        if (more_[a] != more_[b]) {
            return more_[a] < more_[b];
        }
        const int byKey = recs_[a]->Key().compare(recs_[b]->Key());
        return byKey != 0 ? byKey < 0 : a < b;
    }

    // Sorts the records at file-order places from..to-1 into sorted
    // positions from..to-1.
    void SortRange(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const std::string_view key = recs_[i]->Key();
            prefix_[i] = KeyWord(key, 0, 8);
            more_[i] = static_cast<std::uint32_t>(KeyWord(key, 8, 4));
            order_[i] = static_cast<std::uint32_t>(i);
        }
        for (unsigned shift = 0; shift < 64; shift += 8) {
            std::array<std::size_t, 257> start{};
            for (std::size_t i = from; i < to; ++i) {
                ++start[(prefix_[i] >> shift & 0xFF) + 1];
            }
            if (std::find(start.begin(), start.end(), to - from) != start.end()) {
                continue;  // this byte is the same in every prefix
            }
            start[0] = from;
            for (std::size_t d = 1; d < start.size(); ++d) {
                start[d] += start[d - 1];
            }
            for (std::size_t i = from; i < to; ++i) {
                const std::size_t at = start[prefix_[i] >> shift & 0xFF]++;
                prefixTo_[at] = prefix_[i];
                orderTo_[at] = order_[i];
            }
            std::copy(prefixTo_.get() + from, prefixTo_.get() + to, prefix_.get() + from);
            std::copy(orderTo_.get() + from, orderTo_.get() + to, order_.get() + from);
        }
        // Runs of equal prefixes by the rest: one order, with no two alike.
        for (std::size_t i = from; i < to;) {
            std::size_t j = i + 1;
            while (j < to && prefix_[j] == prefix_[i]) {
                ++j;
            }
            if (j - i > 1) {
                std::sort(order_.get() + i, order_.get() + j,
                          [this](std::uint32_t a, std::uint32_t b) { return LessPlace(a, b); });
            }
            i = j;
        }
    }

    const std::vector<BroltMemoData::Record*>& recs_;
    std::size_t n_;
    std::unique_ptr<std::uint64_t[]> prefix_;  // by sorted position
    std::unique_ptr<std::uint32_t[]> more_;    // key bytes 8 to 11, by file-order place
    std::unique_ptr<std::uint32_t[]> order_;   // file-order place, by sorted position
    std::unique_ptr<std::uint64_t[]> prefixTo_;
    std::unique_ptr<std::uint32_t[]> orderTo_;
};

}  // namespace

namespace memo_reading {

std::size_t SortAndMerge(std::vector<BroltMemoData::Record*>& recs) {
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
    std::vector<Record*> sorted;
    sorted.reserve(n);
    std::size_t merged = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && sort.SameKey(i, j)) {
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
