// The three-way merge of memo books, one table of cases run through both of
// its entry points: the merge of three stores (bmemo merge), and the
// document's save over a file another program changed, whose base comes
// from the undo history.

#include "memo/MemoMerge.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/BroltMemoDoc.h"
#include "memo/MemoFormat.h"

namespace {

// The default template equals kT, so rows that name kT and books built without one agree.
struct Book {
    TemplateText tmpl{"T", "t\n"};
    Memos memos;
    std::string tail = "";  // the unread bytes after the 0x1A
};

// Builds a store from a book; memos go in through SetMemo, so their order comes from the store,
// not from the listing.
std::unique_ptr<BroltMemoData> Store(const Book& book) {
    auto data = std::make_unique<BroltMemoData>();
    data->SetTemplate(book.tmpl.headword, book.tmpl.content);
    data->SetUnreadTail(book.tail);
    for (const auto& [headword, content] : book.memos) {
        data->SetMemo(headword, content);
    }
    return data;
}

// The book as a store orders it, for comparison.
Book Sorted(const Book& book) {
    // Ordering through a real store lets table rows list memos in any order.
    return {book.tmpl, AllMemos(*Store(book)), book.tail};
}

Book BookOf(const BroltMemoData& data) {
    return {{data.TemplateHeadword(), data.TemplateContent()}, AllMemos(data), data.UnreadTail()};
}

// gtest uses this to print books in failure messages.
void PrintTo(const Book& b, std::ostream* os) {
    *os << "{template [" << b.tmpl.headword << "|" << b.tmpl.content << "]";
    for (const auto& [headword, content] : b.memos) {
        *os << " [" << headword << "|" << content << "]";
    }
    *os << " tail [" << b.tail << "]}";
}

// Needed by EXPECT_EQ on books; all three parts, the unread tail included, must match.
bool operator==(const Book& a, const Book& b) {
    return a.tmpl == b.tmpl && a.memos == b.memos && a.tail == b.tail;
}

using Kind = MergeConflict::Kind;
using Kinds = std::vector<Kind>;

// Keeps the report's order, so each row must list its conflict kinds in the order the merge
// reports them.
Kinds KindsOf(const MergeReport& report) {
    Kinds kinds;
    for (const MergeConflict& c : report.conflicts) {
        kinds.push_back(c.kind);
    }
    return kinds;
}

// `result` is the expected book after the merge, compared in store order through Sorted.
struct MergeRow {
    const char* name;
    Book base, ours, theirs;
    Book result;
    Kinds conflicts;
};

const TemplateText kT{"T", "t\n"};
// Two CP932 codes of one character (U+7E8A): collation-equal headwords.
const std::string kNec = "\xED\x40";
const std::string kIbm = "\xFA\x5C";

// One table, run by both the three-store test and the document test. With KeepBoth, ours keeps the
// headword and theirs takes the first free "(n)" name. Of a delete and a change, the changed memo
// stays. Their differing template becomes a memo named after its headword, or "テンプレート" when that
// is empty. Differing tails are joined, ours first.
std::vector<MergeRow> MergeTable() {
    return {
        {"nothing changed",
         {kT, {{"a", "1\n"}}},
         {kT, {{"a", "1\n"}}},
         {kT, {{"a", "1\n"}}},
         {kT, {{"a", "1\n"}}},
         {}},
        {"changed in ours only",
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"a", "2\n"}, {"b", "1\n"}}},
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"a", "2\n"}, {"b", "1\n"}}},
         {}},
        {"changed in theirs only",
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"a", "1\n"}, {"b", "2\n"}}},
         {kT, {{"a", "1\n"}, {"b", "2\n"}}},
         {}},
        {"each side changed another memo",
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"a", "2\n"}, {"b", "1\n"}}},
         {kT, {{"a", "1\n"}, {"b", "3\n"}}},
         {kT, {{"a", "2\n"}, {"b", "3\n"}}},
         {}},
        {"added on one side each",
         {kT, {{"a", "1\n"}}},
         {kT, {{"a", "1\n"}, {"c", "ours\n"}}},
         {kT, {{"a", "1\n"}, {"b", "theirs\n"}}},
         {kT, {{"a", "1\n"}, {"b", "theirs\n"}, {"c", "ours\n"}}},
         {}},
        {"deleted on one side, untouched on the other",
         {kT, {{"a", "1\n"}, {"b", "1\n"}, {"c", "1\n"}}},
         {kT, {{"b", "1\n"}, {"c", "1\n"}}},
         {kT, {{"a", "1\n"}, {"c", "1\n"}}},
         {kT, {{"c", "1\n"}}},
         {}},
        {"deleted on both sides",
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"b", "1\n"}}},
         {kT, {{"b", "1\n"}}},
         {kT, {{"b", "1\n"}}},
         {}},
        {"the same change on both sides is no conflict",
         {kT, {{"a", "1\n"}}},
         {kT, {{"a", "2\n"}, {"n", "new\n"}}},
         {kT, {{"a", "2\n"}, {"n", "new\n"}}},
         {kT, {{"a", "2\n"}, {"n", "new\n"}}},
         {}},
        {"changed differently: ours under its headword, theirs numbered",
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"a", "ours\n"}, {"b", "1\n"}}},
         {kT, {{"a", "theirs\n"}, {"b", "1\n"}}},
         {kT, {{"a", "ours\n"}, {"a(2)", "theirs\n"}, {"b", "1\n"}}},
         {Kind::BothChanged}},
        {"added differently on both sides",
         {kT, {}},
         {kT, {{"n", "ours\n"}}},
         {kT, {{"n", "theirs\n"}}},
         {kT, {{"n", "ours\n"}, {"n(2)", "theirs\n"}}},
         {Kind::BothAdded}},
        {"the numbered headword skips a taken one",
         {kT, {{"a", "1\n"}, {"a(2)", "x\n"}}},
         {kT, {{"a", "ours\n"}, {"a(2)", "x\n"}}},
         {kT, {{"a", "theirs\n"}, {"a(2)", "x\n"}}},
         {kT, {{"a", "ours\n"}, {"a(2)", "x\n"}, {"a(3)", "theirs\n"}}},
         {Kind::BothChanged}},
        {"deleted in ours, changed in theirs: the changed one stays",
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"b", "1\n"}}},
         {kT, {{"a", "theirs\n"}, {"b", "1\n"}}},
         {kT, {{"a", "theirs\n"}, {"b", "1\n"}}},
         {Kind::OursDeletedTheirsChanged}},
        {"changed in ours, deleted in theirs: the changed one stays",
         {kT, {{"a", "1\n"}, {"b", "1\n"}}},
         {kT, {{"a", "ours\n"}, {"b", "1\n"}}},
         {kT, {{"b", "1\n"}}},
         {kT, {{"a", "ours\n"}, {"b", "1\n"}}},
         {Kind::OursChangedTheirsDeleted}},
        {"collation-equal headwords are one memo",
         {kT, {{kNec, "1\n"}}},
         {kT, {{kNec, "1\n"}}},
         {kT, {{kIbm, "theirs\n"}}},
         {kT, {{kIbm, "theirs\n"}}},
         {}},
        {"collation-equal headwords changed on both sides",
         {kT, {{kNec, "1\n"}}},
         {kT, {{kNec, "ours\n"}}},
         {kT, {{kIbm, "theirs\n"}}},
         {kT, {{kNec, "ours\n"}, {kIbm + "(2)", "theirs\n"}}},
         {Kind::BothChanged}},
        {"Japanese headwords and contents",
         {kT, {{Sj("りんご"), Sj("赤い。\n")}, {Sj("みかん"), Sj("冬。\n")}}},
         {kT, {{Sj("りんご"), Sj("青い。\n")}, {Sj("みかん"), Sj("冬。\n")}}},
         {kT,
          {{Sj("りんご"), Sj("黄色い。\n")},
           {Sj("みかん"), Sj("冬。\n")},
           {Sj("かき"), Sj("秋。\n")}}},
         {kT,
          {{Sj("りんご"), Sj("青い。\n")},
           {Sj("りんご(2)"), Sj("黄色い。\n")},
           {Sj("みかん"), Sj("冬。\n")},
           {Sj("かき"), Sj("秋。\n")}}},
         {Kind::BothChanged}},
        {"template changed in ours only",
         {kT, {{"a", "1\n"}}},
         {{"U", "ours\n"}, {{"a", "1\n"}}},
         {kT, {{"a", "1\n"}, {"b", "2\n"}}},
         {{"U", "ours\n"}, {{"a", "1\n"}, {"b", "2\n"}}},
         {}},
        {"template changed in theirs only",
         {kT, {{"a", "1\n"}}},
         {kT, {{"a", "2\n"}}},
         {{"T", "theirs\n"}, {{"a", "1\n"}}},
         {{"T", "theirs\n"}, {{"a", "2\n"}}},
         {}},
        {"template changed the same way on both sides",
         {kT, {{"a", "1\n"}}},
         {{"", "same\n"}, {{"a", "1\n"}}},
         {{"", "same\n"}, {{"a", "1\n"}}},
         {{"", "same\n"}, {{"a", "1\n"}}},
         {}},
        {"template changed differently: theirs becomes a memo",
         {kT, {{"a", "1\n"}}},
         {{"T", "ours\n"}, {{"a", "1\n"}}},
         {{"a", "theirs\n"}, {{"a", "1\n"}}},
         {{"T", "ours\n"}, {{"a", "1\n"}, {"a(2)", "theirs\n"}}},
         {Kind::Template}},
        {"their template without a headword becomes a memo with a name",
         {kT, {{"a", "1\n"}}},
         {{"T", "ours\n"}, {{"a", "1\n"}}},
         {{"", "theirs\n"}, {{"a", "1\n"}}},
         {{"T", "ours\n"}, {{"a", "1\n"}, {Sj("テンプレート"), "theirs\n"}}},
         {Kind::Template}},
        // The bytes after the 0x1A, as one more value.
        {"unread tail changed in ours only",
         {kT, {{"a", "1\n"}}, "x"},
         {kT, {{"a", "1\n"}}, "ours\r"},
         {kT, {{"a", "2\n"}}, "x"},
         {kT, {{"a", "2\n"}}, "ours\r"},
         {}},
        {"unread tail changed in theirs only",
         {kT, {{"a", "1\n"}}, "x"},
         {kT, {{"a", "2\n"}}, "x"},
         {kT, {{"a", "1\n"}}, std::string("\0theirs\x1A", 8)},
         {kT, {{"a", "2\n"}}, std::string("\0theirs\x1A", 8)},
         {}},
        {"unread tail gone in theirs only", {kT, {}, "x"}, {kT, {}, "x"}, {kT, {}}, {kT, {}}, {}},
        {"unread tail changed the same way on both sides",
         {kT, {}, "x"},
         {kT, {}, "y"},
         {kT, {}, "y"},
         {kT, {}, "y"},
         {}},
        {"unread tail changed differently: ours then theirs",
         {kT, {{"a", "1\n"}}, "x"},
         {kT, {{"a", "1\n"}}, "ours"},
         {kT, {{"a", "1\n"}}, "theirs"},
         {kT, {{"a", "1\n"}}, "ourstheirs"},
         {Kind::UnreadTail}},
    };
}

TEST(MemoMerge, TableOfThreeStores) {
    for (const MergeRow& row : MergeTable()) {
        SCOPED_TRACE(row.name);
        // MergeBooks writes its result into the third store, so theirs is kept in a variable to be
        // read afterwards.
        auto theirs = Store(row.theirs);
        const MergeReport report =
            MergeBooks(*Store(row.base), *Store(row.ours), *theirs, ConflictChoice::KeepBoth);
        EXPECT_EQ(BookOf(*theirs), Sorted(row.result));
        EXPECT_EQ(KindsOf(report), row.conflicts);
    }
}

// The same table through the document: the base is a file, ours is reached
// by commands (with detours: every memo changed and changed back, every
// changed one by way of a draft), theirs is written over the file by
// another program, and the document's save merges.
TEST(MemoMerge, TableThroughTheDocumentsSave) {
    for (const MergeRow& row : MergeTable()) {
        if (row.ours.tail != row.base.tail) {
            continue;  // no command changes the unread tail
        }
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir / "memo.txt";
        // The base goes to disk first; the document opens it, so the base is what the document
        // last read.
        Store(row.base)->SaveToFile(path);
        BroltMemoDoc doc;
        doc.Open(path);

        const auto ours = Store(row.ours);
        const auto base = Store(row.base);
        // Each base memo is set to a draft and back before any deletion, so the history holds
        // changes that cancel out. The merge must see only the net change.
        for (std::size_t i = 0; i < base->Count(); ++i) {
            const std::string headword(base->HeadwordAt(i));
            const std::string content(base->ContentAt(i));
            doc.SubmitSetMemo(headword, "draft\n");
            doc.SubmitSetMemo(headword, content);
            if (!ours->Exists(headword)) {
                doc.SubmitDeleteMemo(headword);
            }
        }
        // Memos that are new or differ in ours reach their final content by way of a draft.
        for (std::size_t i = 0; i < ours->Count(); ++i) {
            const std::string_view headword = ours->HeadwordAt(i);
            if (doc.Content(headword) != ours->ContentAt(i) || !doc.Exists(headword)) {
                doc.SubmitSetMemo(headword, "draft\n");
                doc.SubmitSetMemo(headword, ours->ContentAt(i));
            }
        }
        doc.SubmitSetTemplate("draft", "draft\n");
        doc.SubmitSetTemplate(row.ours.tmpl.headword, row.ours.tmpl.content);
        // The document must equal ours before theirs is written; otherwise the merge checks would
        // test the wrong input.
        ASSERT_EQ(BookOf(doc.Data()), Sorted(row.ours));

        // Another program's write: the file changes behind the open document.
        Store(row.theirs)->SaveToFile(path);
        const std::string theirBytes = ReadBytes(path);
        const BroltMemoDoc::SaveOutcome outcome = doc.SaveOwnFile(ConflictChoice::KeepBoth);

        // The save reports Merged only when theirs differs from the base as a sorted book;
        // otherwise it is a plain save.
        const bool theirsChanged = !(Sorted(row.theirs) == Sorted(row.base));
        EXPECT_EQ(outcome.status, theirsChanged ? BroltMemoDoc::SaveStatus::Merged
                                                : BroltMemoDoc::SaveStatus::Saved);
        EXPECT_EQ(KindsOf(outcome.merge), row.conflicts);
        EXPECT_EQ(BookOf(doc.Data()), Sorted(row.result));
        BroltMemoData back;
        back.LoadFromFile(path);
        EXPECT_EQ(BookOf(back), Sorted(row.result));
        EXPECT_EQ(ReadBytes(dir / "memo.bak"), theirBytes);  // what was on disk
        // After the save there is nothing modified, no undo step left, and the disk state matches
        // the document.
        EXPECT_FALSE(doc.GetModified());
        EXPECT_FALSE(doc.CanUndo());
        EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
    }
}

// One book with a conflict of every kind, under each choice.
TEST(MemoMerge, ConflictChoices) {
    // Each book sets up one conflict of every kind, the unread tail included.
    const Book base{kT, {{"both", "1\n"}, {"gone-ours", "1\n"}, {"gone-theirs", "1\n"}}, "1"};
    const Book ours{{"T", "ours\n"},
                    {{"both", "ours\n"}, {"gone-theirs", "ours\n"}, {"new", "ours\n"}},
                    "ours"};
    const Book theirs{{"T", "theirs\n"},
                      {{"both", "theirs\n"}, {"gone-ours", "theirs\n"}, {"new", "theirs\n"}},
                      "theirs"};
    struct Case {
        ConflictChoice choice;
        Book result;
    };
    // KeepOurs and KeepTheirs give that side's book whole, even a memo the other side deleted or
    // changed.
    const Case cases[] = {
        {ConflictChoice::KeepBoth,
         {{"T", "ours\n"},
          {{"both", "ours\n"},
           {"both(2)", "theirs\n"},
           {"gone-ours", "theirs\n"},
           {"gone-theirs", "ours\n"},
           {"new", "ours\n"},
           {"new(2)", "theirs\n"},
           {"T", "theirs\n"}},  // their template, as a memo named after it
          "ourstheirs"}},
        {ConflictChoice::KeepOurs, ours},
        {ConflictChoice::KeepTheirs, theirs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        auto result = Store(theirs);
        const MergeReport report = MergeBooks(*Store(base), *Store(ours), *result, c.choice);
        EXPECT_EQ(BookOf(*result), Sorted(c.result));
        // The kinds come in the same fixed order under every choice.
        EXPECT_EQ(KindsOf(report), (Kinds{Kind::BothChanged, Kind::OursDeletedTheirsChanged,
                                          Kind::OursChangedTheirsDeleted, Kind::BothAdded,
                                          Kind::Template, Kind::UnreadTail}));
        // theirsHeadword names the memo their version ended up in. It is empty for the
        // ours-deleted case, where their memo keeps its own headword. It is "T" for the template,
        // which becomes a memo named after its headword.
        if (c.choice == ConflictChoice::KeepBoth) {
            EXPECT_EQ(report.conflicts[0].theirsHeadword, "both(2)");
            EXPECT_EQ(report.conflicts[1].theirsHeadword, "");
            EXPECT_EQ(report.conflicts[3].theirsHeadword, "new(2)");
            EXPECT_EQ(report.conflicts[4].theirsHeadword, "T");
        }
    }
}

// The first free number from 2 upward is used, so "a" gets "(3)" although "a(4)" is also taken. A
// collation-equal twin counts as taken, and the number goes onto the bytes given.
TEST(MemoMerge, UniqueHeadwordNumbersTakenOnes) {
    auto data = Store({kT, {{"a", "\n"}, {"a(2)", "\n"}, {"a(4)", "\n"}, {kNec, "\n"}}});
    EXPECT_EQ(memo_format::UniqueHeadword(*data, "b"), "b");
    EXPECT_EQ(memo_format::UniqueHeadword(*data, "a"), "a(3)");
    EXPECT_EQ(memo_format::UniqueHeadword(*data, kIbm), kIbm + "(2)");  // taken by its twin
}

// The change set the document derives from its history (commands, undo,
// redo, a copy saved under another name meanwhile) is the one a walk over
// the base and the document finds.
TEST(MemoMerge, HistoryGivesTheChangesADiffFinds) {
    // A fixed seed makes each round's sequence of steps the same on every run.
    std::mt19937 random(13);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        const std::string path = dir / "memo.txt";
        Book start;
        for (int i = 0; i < 12; ++i) {
            start.memos.emplace_back("m" + std::to_string(i), std::to_string(i) + "\n");
        }
        Store(start)->SaveToFile(path);
        BroltMemoData base;
        base.LoadFromFile(path);
        BroltMemoDoc doc;
        doc.Open(path);
        for (int step = 0; step < 60; ++step) {
            // Sixteen names over twelve starting memos, so some sets add new memos.
            const std::string headword = "m" + std::to_string(random() % 16);
            // Seven cases, two of them setting a memo, so sets come about twice as often as any
            // other step.
            switch (random() % 7) {
                case 0:
                case 1:
                    doc.SubmitSetMemo(headword, std::to_string(random() % 3) + "\n");
                    break;
                case 2:
                    if (doc.Exists(headword)) {
                        doc.SubmitDeleteMemo(headword);
                    }
                    break;
                case 3:
                    doc.SubmitSetTemplate(random() % 2 ? "T" : "", random() % 2 ? "t\n" : "");
                    break;
                case 4:
                    if (doc.CanUndo()) {
                        doc.Undo();
                    }
                    break;
                case 5:
                    if (doc.CanRedo()) {
                        doc.Redo();
                    }
                    break;
                case 6:
                    // Occasionally saves a copy under another name. The history must still give
                    // the changes measured against the file opened, which the diff against `base`
                    // checks.
                    if (random() % 4 == 0) {
                        doc.Save(dir / "copy.txt", false);
                    }
                    break;
            }
        }
        const MemoChanges fromHistory = doc.ChangesSinceDisk();
        const MemoChanges fromDiff = DiffBooks(base, nullptr, doc.Data());
        // Equal sizes first, so the loop below can index both lists.
        ASSERT_EQ(fromHistory.memos.size(), fromDiff.memos.size());
        for (std::size_t i = 0; i < fromDiff.memos.size(); ++i) {
            const MemoChange& h = fromHistory.memos[i];
            const MemoChange& d = fromDiff.memos[i];
            EXPECT_EQ(h.key, d.key);
            EXPECT_EQ(h.headword, d.headword);
            EXPECT_EQ(h.before, d.before) << d.headword;
            EXPECT_EQ(h.after, d.after) << d.headword;
        }
        EXPECT_EQ(fromHistory.templateBefore, fromDiff.templateBefore);
        // The template after is compared only when the diff reports a template change.
        if (fromDiff.templateBefore) {
            EXPECT_EQ(fromHistory.templateAfter, fromDiff.templateAfter);
        }
    }
}

}  // namespace
