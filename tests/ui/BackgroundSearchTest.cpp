// The search on another thread on its own: a search is delivered on the
// receiver's thread, and one that a later start or a cancel made stale never
// is, however the threads interleave.

#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "app/BackgroundSearch.h"
#include "memo/BroltMemoData.h"
#include "memo/MemoSnapshot.h"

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

}  // namespace
