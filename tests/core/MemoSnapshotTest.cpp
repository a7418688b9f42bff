// Snapshots of the store for searches on another thread, and books loaded on
// another thread: what a snapshot reads must stay as it was whatever the
// store does meanwhile (the sanitizers see any memo freed too early), and
// the store's revision must say whether positions still match.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "AllocFailure.h"
#include "TestSupport.h"
#include "document/BroltMemoDoc.h"
#include "memo/BroltMemoData.h"
#include "memo/HeldMemo.h"
#include "memo/MemoSnapshot.h"

namespace {

using Positions = std::vector<std::size_t>;

Memos AllMemos(const MemoSnapshot& snapshot) {
    Memos memos;
    for (std::size_t i = 0; i < snapshot.Count(); ++i) {
        memos.emplace_back(snapshot.HeadwordAt(i), snapshot.ContentAt(i));
    }
    return memos;
}

void Fill(BroltMemoData& data, int count, const std::string& content) {
    for (int i = 0; i < count; ++i) {
        data.SetMemo(Sj("メモ") + std::to_string(i), content + std::to_string(i) + "\n");
    }
}

TEST(MemoSnapshot, KeepsTheMemosAsTheyWereWhateverTheStoreDoes) {
    TempDir dir;
    WriteBytes(dir / "other.txt", "other\r\nbook\r\n\r\n");
    std::vector<MemoSnapshot> snapshots;
    std::vector<Memos> expected;
    {
        BroltMemoData data;
        Fill(data, 50, Sj("内容"));
        auto take = [&] {
            snapshots.push_back(data.Snapshot());
            expected.push_back(AllMemos(data));
        };
        take();
        data.SetMemo(Sj("メモ1"), "changed\n");  // replaced
        take();
        data.EraseMemo(Sj("メモ2"));
        data.SetMemo("new", "added\n");
        take();
        data.Clear();
        Fill(data, 5, "again");
        take();
        data.LoadFromFile(dir / "other.txt");
        take();
        BroltMemoData swapped;
        swapped.Swap(data);
        swapped.SetMemo("other", "changed\n");
        data.SetMemo("x", "y\n");
    }  // both stores gone
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        EXPECT_EQ(AllMemos(snapshots[i]), expected[i]) << i;
    }
    Positions hits;
    EXPECT_TRUE(snapshots[0].FindMemoIndexes(Sj("内容1"), hits));
    EXPECT_EQ(hits.size(), 11u);  // 1 and 10 to 19
}

// The memo a deletion keeps for its undo shares the store's record: what it
// holds stays whole whatever the store and its snapshots do (the sanitizers
// see a record freed early or twice), and put back it is the memo it was.
TEST(MemoSnapshot, AHeldMemoStaysWholeAndGoesBackAsItWas) {
    TempDir dir;
    const std::string big(200000, 'x');  // a block of the load's arena of its own
    WriteBytes(dir / "book.txt", "big\r\n" + big + "\r\n\r\nsmall\r\nshort\r\n\r\n");
    struct Case {
        const char* headword;
        bool edited;  // changed after the load: a record on the heap
        bool shared;  // held without a copy
    };
    const Case cases[] = {{"big", false, true}, {"small", false, false}, {"big", true, true}};
    for (const Case& c : cases) {
        for (const bool snapshots : {false, true}) {
            SCOPED_TRACE(std::string(c.headword) + (c.edited ? " edited" : "") +
                         (snapshots ? " with snapshots" : ""));
            std::optional<HeldMemo> held;
            std::optional<MemoSnapshot> early;  // sees the memo before it goes
            std::string content;
            Memos whole;
            {
                BroltMemoData data;
                data.LoadFromFile(dir / "book.txt");
                if (c.edited) {
                    data.SetMemo(c.headword, big + "y\n");
                }
                whole = AllMemos(data);
                if (snapshots) {
                    early = data.Snapshot();
                }
                const std::size_t at = data.IndexOf(c.headword);
                content = data.ContentAt(at);
                held = data.HoldMemoAt(at);
                EXPECT_EQ(held->Content().data() == data.ContentAt(at).data(), c.shared);
                const HeldMemo copy(*held);
                for (int round = 0; round < 2; ++round) {
                    EXPECT_EQ(data.EraseMemoWithKey(held->Key()), 1u);
                    std::optional<MemoSnapshot> late;  // lets go of its holder at once
                    if (snapshots) {
                        late = data.Snapshot();
                    }
                    data.PutMemo(round == 0 ? *held : copy);
                    EXPECT_EQ(AllMemos(data), whole);
                }
                data.Clear();
            }  // the store gone, and its arena with it
            if (early) {
                EXPECT_EQ(AllMemos(*early), whole);
            }
            EXPECT_EQ(held->Headword(), c.headword);
            EXPECT_EQ(held->Content(), content);
        }
    }
}

TEST(MemoSnapshot, RevisionChangesWithTheMemosOnly) {
    BroltMemoData data;
    BroltMemoData other;
    EXPECT_NE(data.Revision(), other.Revision());
    const auto start = data.Revision();
    data.SetTemplate("T", "t\n");
    EXPECT_EQ(data.Revision(), start);
    std::set<std::uint64_t> seen{start};
    auto changed = [&] { return seen.insert(data.Revision()).second; };
    data.SetMemo("a", "1\n");
    EXPECT_TRUE(changed());
    const MemoSnapshot snapshot = data.Snapshot();
    EXPECT_EQ(snapshot.Revision(), data.Revision());
    data.SetMemo("a", "2\n");
    EXPECT_TRUE(changed());
    data.EraseMemo("nothing");
    EXPECT_FALSE(changed());
    data.EraseMemo("a");
    EXPECT_TRUE(changed());
    data.Swap(other);
    EXPECT_TRUE(changed());
    data.Clear();
    EXPECT_TRUE(changed());
    EXPECT_NE(snapshot.Revision(), data.Revision());
}

TEST(MemoSnapshot, SearchStopsWhenAskedTo) {
    BroltMemoData data;
    Fill(data, 3000, "text");
    const MemoSnapshot snapshot = data.Snapshot();
    Positions hits;
    EXPECT_TRUE(snapshot.FindMemoIndexes("text", hits));
    EXPECT_EQ(hits.size(), 3000u);

    std::stop_source stop;
    stop.request_stop();
    hits.clear();
    EXPECT_FALSE(snapshot.FindMemoIndexes("text", hits, stop.get_token()));
    EXPECT_LT(hits.size(), 3000u);
}

TEST(MemoSnapshot, SearchesOnAnotherThreadWhileTheStoreChanges) {
    // The store's thread edits on and takes a snapshot now and then; a worker
    // searches each, as a window searches while the user types, and checks
    // the hits against the snapshot's own memos.
    BroltMemoData data;
    Fill(data, 400, Sj("果物"));
    std::atomic<int> searched{0};
    std::atomic<bool> wrong{false};
    std::vector<std::jthread> workers;
    for (int round = 0; round < 40; ++round) {
        workers.emplace_back([snapshot = data.Snapshot(), &searched, &wrong](std::stop_token stop) {
            Positions hits;
            if (!snapshot.FindMemoIndexes(Sj("果物1"), hits, stop)) {
                return;
            }
            std::size_t expected = 0;
            for (std::size_t i = 0; i < snapshot.Count(); ++i) {
                expected += snapshot.ContentAt(i).find(Sj("果物1")) != std::string::npos;
            }
            if (hits.size() != expected) {
                wrong = true;
            }
            ++searched;
        });
        for (int i = 0; i < 30; ++i) {
            const std::string headword = Sj("メモ") + std::to_string((round * 37 + i * 11) % 500);
            if (i % 3 == 0) {
                data.EraseMemo(headword);
            } else {
                data.SetMemo(headword, Sj("果物") + std::to_string(round) + "\n");
            }
        }
        if (round % 10 == 9) {
            data.Clear();
            Fill(data, 300, Sj("果物"));
        }
        if (round % 4 == 3) {
            workers.back().request_stop();  // the next keystroke
        }
    }
    workers.clear();  // joins
    EXPECT_FALSE(wrong);
    EXPECT_GT(searched, 20);
}

TEST(MemoSnapshot, ChangesThatRunOutOfMemoryChangeNothing) {
    // With a snapshot alive, the memos that leave the store are kept for it:
    // the room for them is made before anything changes.
    BroltMemoData data;
    Fill(data, 20, "text");
    const MemoSnapshot snapshot = data.Snapshot();
    const Memos before = AllMemos(data);
    const std::vector<std::function<void()>> changes = {
        [&] { data.SetMemo(Sj("メモ3"), "new\n"); },
        [&] { data.EraseMemo(Sj("メモ4")); },
        [&] { data.Clear(); },
    };
    for (const auto& change : changes) {
        const Memos current = AllMemos(data);
        EXPECT_GT(alloc_failure::Sweep(change, [&] { EXPECT_EQ(AllMemos(data), current); }), 0);
    }
    EXPECT_EQ(data.Count(), 0u);
    EXPECT_EQ(AllMemos(snapshot), before);
}

TEST(MemoSnapshot, BookLoadedOnAnotherThreadTakesThePlaceOfTheOpenOne) {
    TempDir dir;
    WriteBytes(dir / "a.txt", "T>T\r\nt\r\n\r\napple\r\nred\r\n\r\n");
    std::string big;
    for (int i = 0; i < 20000; ++i) {
        big += "memo" + std::to_string(i) + "\r\ncontent\r\n\r\n";
    }
    WriteBytes(dir / "b.txt", big);

    BroltMemoDoc doc;
    doc.Open(dir / "a.txt");
    doc.SubmitSetMemo("kiwi", "green\n");
    BroltMemoDoc::LoadedBook book;
    std::jthread([&] { BroltMemoDoc::Load(dir / "b.txt", book); }).join();
    EXPECT_EQ(doc.Data().Count(), 2u);  // the open book stayed as it was meanwhile

    doc.Adopt(dir / "b.txt", book);
    EXPECT_EQ(doc.FileName(), dir / "b.txt");
    EXPECT_EQ(doc.Data().Count(), 20000u);
    EXPECT_EQ(book.report.records, 20000u);
    EXPECT_TRUE(doc.DiskVersion().exists);
    EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
    EXPECT_FALSE(doc.GetModified());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.TemplateHeadword(), "");
    EXPECT_EQ(AllMemos(book.data), (Memos{{"apple", "red\n"}, {"kiwi", "green\n"}}));
}

}  // namespace
