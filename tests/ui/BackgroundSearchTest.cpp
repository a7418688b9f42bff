// The search on another thread on its own: a search is delivered on the
// receiver's thread, and one that a later start or a cancel made stale never
// is, however the threads interleave; and nothing waits for a search (a
// million hits take a while to sort), not its end, not the program's.

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/BackgroundSearch.h"
#include "memo/BroltMemoData.h"
#include "memo/MemoSnapshot.h"
#include "tests/ui/Gate.h"

namespace {

TEST(BackgroundSearch, OnlyTheLatestSearchIsDelivered) {
    BroltMemoData book;
    for (int i = 0; i < 20000; ++i) {
        book.SetMemo("memo" + std::to_string(i), i % 2 ? "odd\n" : "even\n");
    }
    std::vector<std::string> delivered;
    std::size_t hits = 0;
    BackgroundSearch search(
        [&](SearchHits::Found&& found) {
            delivered.push_back(found.text);
            hits = found.words.size();
        },
        nullptr);

    search.Start(book.Snapshot(), "even");
    search.Start(book.Snapshot(), "odd");  // replaces the first
    EXPECT_EQ(search.Pending(), std::string("odd"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.empty(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(delivered, std::vector<std::string>{"odd"});
    EXPECT_EQ(hits, 10000u);
    EXPECT_FALSE(search.Pending());

    // A cancelled search is never delivered.
    search.Start(book.Snapshot(), "memo1");
    search.Cancel();
    EXPECT_FALSE(search.Pending());
    QTest::qWait(200);
    EXPECT_EQ(delivered.size(), 1u);
}

// A search that does not end until the gate opens: neither Abandon nor the
// object's end waits for it, and nothing is delivered after either.
TEST(BackgroundSearch, NothingWaitsForASearchUnderWay) {
    BroltMemoData book;
    book.SetMemo("apple", "red\n");
    int delivered = 0;
    for (const bool abandon : {true, false}) {
        SCOPED_TRACE(abandon ? "Abandon" : "the end");
        auto gate = std::make_shared<Gate>();
        const auto blocked = [gate](const MemoSnapshot& snapshot, std::string text, MatchRule rule,
                                    std::stop_token stop, SearchHits::Found& out) {
            gate->Wait();
            return SearchHits::Find(snapshot, std::move(text), std::move(rule), stop, out);
        };
        auto search = std::make_unique<BackgroundSearch>(
            [&delivered](SearchHits::Found&&) { ++delivered; }, nullptr, blocked);
        search->Start(book.Snapshot(), "red");
        ASSERT_TRUE(gate->Reached());
        if (abandon) {
            search->Abandon();
            EXPECT_FALSE(search->Pending());
            search->Start(book.Snapshot(), "red");  // nothing starts any more
            EXPECT_FALSE(search->Pending());
        } else {
            search.reset();
        }
        EXPECT_TRUE(gate->Holding()) << "the search was waited for";
        gate->Open();
        QTest::qWait(100);  // the worker ends on its own, freeing what it holds
        EXPECT_EQ(delivered, 0);
    }
}

}  // namespace
