// The sort of a book read in another order than its keys': keys compared as
// bytes, file order among equal keys, equal keys merged into the first
// record. Keys are made here byte by byte, to meet what the sort holds beside
// each record (its first sixteen key bytes and its length) at each edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "memo/MemoRecord.h"
#include "memo/RecordSort.h"

namespace {

using Record = BroltMemoData::Record;

// Key, headword, content of each memo.
using Memo = std::tuple<std::string, std::string, std::string>;

// What sorting and merging `records` must give: by key, file order among
// equal keys, each run of them one memo under its first headword.
std::vector<Memo> Expected(const std::vector<Memo>& records, std::size_t& merged) {
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::get<0>(records[a]) < std::get<0>(records[b]);
    });
    std::vector<Memo> memos;
    merged = 0;
    for (std::size_t i : order) {
        if (!memos.empty() && std::get<0>(memos.back()) == std::get<0>(records[i])) {
            std::get<2>(memos.back()) += std::get<2>(records[i]);
            ++merged;
        } else {
            memos.push_back(records[i]);
        }
    }
    return memos;
}

std::vector<Memo> SortedByTheStore(const std::vector<Memo>& records, std::size_t& merged) {
    BroltMemoData::RecordVector recs;
    for (const auto& [key, headword, content] : records) {
        recs.push_back(Record::Make(key, headword, content));
    }
    merged = memo_reading::SortAndMerge(recs);
    std::vector<Memo> memos;
    for (Record* r : recs) {
        memos.emplace_back(r->Key(), r->Headword(), r->Content());
        Record::Destroy(r);
    }
    return memos;
}

}  // namespace

TEST(RecordSort, KeysAlikeInTheirFirstBytesSortAsBytes) {
    // Pieces that make keys alike up to and past byte 8 and byte 16, keys
    // that are a prefix of others (also with zero bytes behind them, which
    // pad the bytes held beside a record), and many equal keys. The larger
    // counts sort on two threads; in the last, more than half the keys share
    // their lowest first two bytes, which then stand alone on one side.
    const std::vector<std::string> pieces = {"",
                                             std::string(1, '\0'),
                                             std::string(2, '\0'),
                                             "\x01",
                                             "\xFF",
                                             "a",
                                             "ab",
                                             std::string(7, 'x'),
                                             std::string(8, 'x'),
                                             std::string(9, 'x'),
                                             std::string(15, 'x'),
                                             std::string(16, 'x'),
                                             std::string(17, 'x'),
                                             "y"};
    struct Case {
        std::size_t count;
        bool lowFirst;  // most keys begin with two zero bytes
    };
    for (const Case& c : {Case{3000, false}, Case{70000, false}, Case{70000, true}}) {
        std::mt19937 random(static_cast<unsigned>(c.count) + (c.lowFirst ? 1 : 0));
        std::vector<Memo> records;
        for (std::size_t i = 0; i < c.count; ++i) {
            std::string key = c.lowFirst && random() % 10 < 6 ? std::string(2, '\0') : "";
            for (std::size_t parts = 1 + random() % 4; parts > 0; --parts) {
                key += pieces[random() % pieces.size()];
            }
            records.emplace_back(key, "h" + std::to_string(i), std::to_string(i) + "\n");
        }
        std::size_t expectedMerged = 0;
        const std::vector<Memo> expected = Expected(records, expectedMerged);
        ASSERT_GT(expectedMerged, c.count / 10);  // duplicates in plenty
        std::size_t merged = 0;
        const std::vector<Memo> memos = SortedByTheStore(records, merged);
        EXPECT_EQ(merged, expectedMerged) << c.count;
        ASSERT_EQ(memos.size(), expected.size()) << c.count;
        const auto differ = std::mismatch(memos.begin(), memos.end(), expected.begin());
        EXPECT_TRUE(differ.first == memos.end())
            << c.count << " " << c.lowFirst << ": memo " << differ.first - memos.begin();
    }
}
