#include "document/BroltMemoDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AllocFailure.h"
#include "DocState.h"
#include "TestSupport.h"
#include "support/Collation.h"
#include "support/Message.h"

namespace {

class MemoDocTest : public ::testing::Test {
  protected:
    // Opens a file holding memos apple and kiwi and the template T.
    void OpenSample() {
        WriteBytes(path, "T>T\r\nt\r\n\r\napple\r\nred\r\n\r\nkiwi\r\ngreen\r\n\r\n");
        doc.Open(path);
    }
    std::string ExpectThrowText(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        ADD_FAILURE() << "no exception";
        return {};
    }

    TempDir dir;
    std::string path = dir / "memo.txt";
    BroltMemoDoc doc;
};

TEST_F(MemoDocTest, UndoingEveryCommandSinceOpenClearsModified) {
    OpenSample();
    EXPECT_FALSE(doc.GetModified());
    doc.SubmitSetMemo("banana", "yellow\n");
    doc.SubmitSetMemo("apple", "green\n");
    doc.SubmitSetTemplate("U", "u\n");
    doc.SubmitDeleteMemo("kiwi");
    for (int i = 0; i < 3; ++i) {
        doc.Undo();
        EXPECT_TRUE(doc.GetModified()) << "after undo " << i + 1;
    }
    doc.Undo();
    EXPECT_FALSE(doc.GetModified());
    EXPECT_FALSE(doc.CanUndo());
    doc.Redo();
    EXPECT_TRUE(doc.GetModified());

    // The same after MakeNew, and after a save the flag's base is the save.
    doc.MakeNew();
    doc.SubmitSetMemo("a", "1\n");
    doc.Save(path, true);
    EXPECT_FALSE(doc.CanUndo());
    doc.SubmitSetMemo("b", "2\n");
    doc.Undo();
    EXPECT_FALSE(doc.GetModified());
}

TEST_F(MemoDocTest, CommandsChangeTheStoreAndUndoRedoTakeItBack) {
    OpenSample();
    const DocState opened = StateOf(doc);

    doc.SubmitSetMemo("banana", "yellow\n");      // new
    doc.SubmitSetMemo("apple", "green\r\nsour");  // existing: content replaced
    doc.SubmitDeleteMemo("kiwi");
    doc.SubmitSetTemplate("", "");
    const DocState changed = StateOf(doc);
    EXPECT_EQ(changed.memos, (Memos{{"apple", "green\r\nsour"}, {"banana", "yellow\n"}}));
    EXPECT_EQ(changed.templateHeadword + changed.templateContent, "");

    // Undo everything, step by step, then redo it all; twice round.
    for (int round = 0; round < 2; ++round) {
        doc.Undo();
        EXPECT_EQ(doc.TemplateHeadword(), "T");
        EXPECT_EQ(doc.TemplateContent(), "t\n");
        doc.Undo();
        EXPECT_EQ(doc.Content("kiwi"), "green\n");
        doc.Undo();
        EXPECT_EQ(doc.Content("apple"), "red\n");
        doc.Undo();
        EXPECT_FALSE(doc.Exists("banana"));
        EXPECT_EQ(StateOf(doc).memos, opened.memos);
        EXPECT_FALSE(doc.GetModified());
        while (doc.CanRedo()) {
            doc.Redo();
        }
        EXPECT_EQ(StateOf(doc), changed);
    }
}

TEST_F(MemoDocTest, DeletionUndoRestoresContentOfItsTime) {
    OpenSample();
    doc.SubmitSetMemo("apple", "one\n");
    doc.SubmitSetMemo("apple", "two\n");
    doc.SubmitDeleteMemo("apple");
    EXPECT_FALSE(doc.Exists("apple"));
    doc.Undo();
    EXPECT_EQ(doc.Content("apple"), "two\n");
    doc.Undo();
    EXPECT_EQ(doc.Content("apple"), "one\n");
}

// A deletion keeps the key it found the memo by; after a change of the
// collation, undo and redo must key the headword again, or the memo would
// go back out of order and the redo would find nothing to delete.
TEST_F(MemoDocTest, DeletionUndoneAndRedoneAfterTheOrderChanged) {
    struct Restore {
        ~Restore() { SetNumericOrdering(false); }
    } restore;
    WriteBytes(path, "v10\r\nten\r\n\r\nv2\r\ntwo\r\n\r\nv3\r\nthree\r\n\r\n");
    doc.Open(path);
    doc.SubmitDeleteMemoAt(doc.Data().IndexOf("v2"));
    SetNumericOrdering(true);
    doc.Data().Rekey();
    doc.Undo();
    std::vector<std::string> order;
    for (std::size_t i = 0; i < doc.Data().Count(); ++i) {
        order.emplace_back(doc.Data().HeadwordAt(i));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"v2", "v3", "v10"}));
    EXPECT_EQ(doc.Content("v2"), "two\n");
    EXPECT_EQ(doc.HeadwordToSelect(), "v2");
    EXPECT_EQ(doc.KeyToSelect(), CollationKey("v2"));
    doc.Redo();
    EXPECT_FALSE(doc.Exists("v2"));
    EXPECT_EQ(doc.Data().Count(), 2u);
}

TEST_F(MemoDocTest, HeadwordToSelectAfterEachCommandUndoAndRedo) {
    OpenSample();
    EXPECT_EQ(doc.HeadwordToSelect(), "");
    struct Step {
        std::function<void()> action;
        const char* select;
    };
    const Step steps[] = {
        {[&] { doc.SubmitSetMemo("banana", "y\n"); }, "banana"},  // new memo
        {[&] { doc.SubmitSetMemo("apple", "r\n"); }, "apple"},    // existing memo
        {[&] { doc.SubmitSetTemplate("U", "u\n"); }, "apple"},    // template: unchanged
        {[&] { doc.SubmitDeleteMemo("kiwi"); }, ""},              // nothing left to select
        {[&] { doc.Undo(); }, "kiwi"},                            // the restored memo
        {[&] { doc.Undo(); }, "kiwi"},                            // template: unchanged
        {[&] { doc.Undo(); }, "banana"},  // the selection before "apple" was set
        {[&] { doc.Undo(); }, ""},        // the selection right after open
        {[&] { doc.Redo(); }, "banana"},
        {[&] { doc.Redo(); }, "apple"},
        {[&] { doc.Redo(); }, "apple"},
        {[&] { doc.Redo(); }, ""},
    };
    int n = 0;
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(doc.HeadwordToSelect(), step.select) << "step " << ++n;
    }
    doc.Save(path, false);
    EXPECT_EQ(doc.HeadwordToSelect(), "");
}

TEST_F(MemoDocTest, RenameIsDeleteAndSetUndoneInTwoSteps) {
    OpenSample();
    doc.SubmitSetMemo("kiwi", "picked\n");  // something selected before the rename
    doc.SubmitDeleteMemo("apple");
    doc.SubmitSetMemo("avocado", "red\n");
    EXPECT_EQ(StateOf(doc).memos, (Memos{{"avocado", "red\n"}, {"kiwi", "picked\n"}}));
    EXPECT_EQ(doc.HeadwordToSelect(), "avocado");

    doc.Undo();  // the set: neither name is there, nothing to select
    EXPECT_EQ(StateOf(doc).memos, (Memos{{"kiwi", "picked\n"}}));
    EXPECT_EQ(doc.HeadwordToSelect(), "");
    doc.Undo();  // the deletion: the old memo is back and selected
    EXPECT_EQ(StateOf(doc).memos, (Memos{{"apple", "red\n"}, {"kiwi", "picked\n"}}));
    EXPECT_EQ(doc.HeadwordToSelect(), "apple");
    EXPECT_TRUE(doc.GetModified());
}

// Headwords too long for the short-string buffer, so that selecting them
// needs memory and can fail; each longer than the one before, so that the
// selection's buffer must grow for it.
const std::string kPicked = "the memo selected before";
const std::string kNew = "a new memo with a longer headword";
const std::string kOld = "an old memo, loaded, with the longest headword";

std::vector<std::function<void(BroltMemoDoc&)>> SubmitsOfEveryKind() {
    return {
        [](BroltMemoDoc& d) { d.SubmitSetMemo(kNew, "a new content\n"); },
        [](BroltMemoDoc& d) { d.SubmitSetMemo(kOld, "a replaced content\n"); },
        [](BroltMemoDoc& d) { d.SubmitDeleteMemo(kOld); },
        [](BroltMemoDoc& d) {
            d.SubmitSetTemplate("a long template headword", "a long template content\n");
        },
    };
}

// An allocation failure at any point of a change leaves the memos, the
// template, the selection and the history as they were; the command is
// destroyed (the leak checker watches) and the redo history survives.
TEST_F(MemoDocTest, FailedSubmitLeavesBookAndHistoryUntouched) {
    WriteBytes(path, "T>T\r\nt\r\n\r\n" + kOld + "\r\nold\r\n\r\n");
    int points = 0;
    for (const auto& submit : SubmitsOfEveryKind()) {
        BroltMemoDoc d;
        d.Open(path);
        d.SubmitSetMemo(kPicked, "picked\n");
        d.SubmitSetMemo("cherry", "undone\n");
        d.Undo();
        const DocState before = StateOf(d);
        points += alloc_failure::Sweep([&] { submit(d); }, [&] { EXPECT_EQ(StateOf(d), before); });
        EXPECT_FALSE(d.CanRedo());
        d.Undo();
        EXPECT_EQ(StateOf(d).memos, before.memos);
    }
    EXPECT_GT(points, 4);
}

// A command that fails its Undo or Redo stays where it was: the book and the
// history are unchanged, and only the modified flag may say "modified". Run
// again, it does its job.
TEST_F(MemoDocTest, FailedUndoOrRedoKeepsCommandInItsList) {
    WriteBytes(path, "T>T\r\nt\r\n\r\n" + kOld + "\r\nold\r\n\r\n");
    for (const auto& submit : SubmitsOfEveryKind()) {
        BroltMemoDoc d;
        d.Open(path);
        d.SubmitSetMemo(kPicked, "picked\n");
        const DocState base = StateOf(d);
        submit(d);
        const DocState done = StateOf(d);

        alloc_failure::Sweep([&] { d.Undo(); }, [&] { EXPECT_EQ(StateOf(d), done); });
        const DocState undone = StateOf(d);
        EXPECT_EQ(undone.memos, base.memos);
        EXPECT_EQ(undone.templateHeadword, base.templateHeadword);
        EXPECT_EQ(undone.templateContent, base.templateContent);
        alloc_failure::Sweep([&] { d.Redo(); }, [&] { EXPECT_EQ(StateOf(d), undone); });
        EXPECT_EQ(StateOf(d), done);

        // Undone down to the open, a failed undo leaves the flag "modified".
        d.Undo();
        alloc_failure::Sweep([&] { d.Undo(); }, [&] { EXPECT_TRUE(d.GetModified()); });
        EXPECT_FALSE(d.GetModified());
    }
}

TEST_F(MemoDocTest, BackupNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"memo.txt", "memo.bak"},
        {"notes", "notes.bak"},
        {"/home/u/memo.tar.gz", "/home/u/memo.tar.bak"},
        {"/home/u/v1.2/notes", "/home/u/v1.2/notes.bak"},  // a dot only in a directory
        {"/home/u/v1.2/memo.txt", "/home/u/v1.2/memo.bak"},
        {"/home/u/.memo", "/home/u/.memo.bak"},  // a leading dot is no extension
        {"memo.bak", "memo.bak.bak"},            // never the book's own name
    };
    for (const auto& [name, backup] : cases) {
        EXPECT_EQ(BroltMemoDoc::BackupName(name), backup) << name;
    }
}

TEST_F(MemoDocTest, SecondSaveLeavesFirstSavedVersionAsBackup) {
    const std::string backup = dir / "memo.bak";
    doc.SubmitSetMemo("a", "1\n");
    doc.Save(path, true);  // a new document: no backup
    EXPECT_EQ(doc.FileName(), path);
    EXPECT_FALSE(doc.GetModified());
    EXPECT_FALSE(std::filesystem::exists(backup));
    const std::string first = ReadBytes(path);
    EXPECT_EQ(first, "a\r\n1\r\n\r\n");

    doc.SubmitSetMemo("b", "2\n");
    doc.Save(path, false);
    EXPECT_EQ(ReadBytes(backup), first);
    const std::string second = ReadBytes(path);
    EXPECT_EQ(second, "a\r\n1\r\n\r\nb\r\n2\r\n\r\n");

    doc.SubmitDeleteMemo("a");
    doc.Save(path, true);
    EXPECT_EQ(ReadBytes(backup), second);
    EXPECT_EQ(ReadBytes(path), "b\r\n2\r\n\r\n");
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"memo.bak", "memo.txt"}));
}

TEST_F(MemoDocTest, SaveAsToAnotherExistingFileMakesNoBackup) {
    OpenSample();
    const std::string original = ReadBytes(path);
    const std::string other = dir / "other.txt";
    WriteBytes(other, "old\r\n\r\n");
    doc.SubmitSetMemo("banana", "yellow\n");

    doc.Save(other, false);  // a copy: the document keeps its name
    EXPECT_EQ(doc.FileName(), path);
    EXPECT_FALSE(doc.GetModified());
    doc.Save(other, true);
    EXPECT_EQ(doc.FileName(), other);

    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(ReadBytes(other),
              "T>T\r\nt\r\n\r\napple\r\nred\r\n\r\nbanana\r\nyellow\r\n\r\n"
              "kiwi\r\ngreen\r\n\r\n");
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"memo.txt", "other.txt"}));
}

// What the reader does not take as memos goes with the book and back to
// disk at every save: the bytes after 0x1A behind one 0x1A as they were,
// earlier template records as memos; a CR-only file is written with CR LF.
TEST_F(MemoDocTest, SavesKeepWhatTheReaderDidNotTakeAsMemos) {
    const std::string tail = std::string("\r\nold\n\0\x1A\xFF", 10);
    const std::string withTail = "apple\r\nred\r\n\r\nkiwi\r\ngreen\r\n\r\n\x1A" + tail;
    struct Case {
        const char* name;
        std::string file;
        std::function<void()> edit;
        std::string written;
    };
    const Case cases[] = {
        {"set a memo", withTail, [&] { doc.SubmitSetMemo("fig", "purple\n"); },
         "apple\r\nred\r\n\r\nfig\r\npurple\r\n\r\nkiwi\r\ngreen\r\n\r\n\x1A" + tail},
        {"delete a memo", withTail, [&] { doc.SubmitDeleteMemo("apple"); },
         "kiwi\r\ngreen\r\n\r\n\x1A" + tail},
        {"delete every memo", withTail,
         [&] {
             doc.SubmitDeleteMemo("apple");
             doc.SubmitDeleteMemo("kiwi");
         },
         "\x1A" + tail},
        {"set the template", withTail, [&] { doc.SubmitSetTemplate("T", "t\n"); },
         "T>T\r\nt\r\n\r\n" + withTail},
        {"0x1A inside a line", "a\nx\x1Ay\nz", [&] { doc.SubmitSetMemo("b", ""); },
         "a\r\nx\r\n\r\nb\r\n\r\n\x1Ay\nz"},
        {"a book of nothing but a tail", "\x1A\x1A\n", [&] { doc.SubmitSetMemo("m", "1\n"); },
         "m\r\n1\r\n\r\n\x1A\x1A\n"},
        {"a lone 0x1A at the end holds nothing", "a\r\n\r\n\x1A",
         [&] { doc.SubmitSetMemo("b", ""); }, "a\r\n\r\nb\r\n\r\n"},
        {"two templates", "T>one\nx\n\nT>two\ny\n\nm\nz\n", [&] { doc.SubmitDeleteMemo("m"); },
         ""},  // refused: "T>one" alone would read back as the template
        {"two templates", "T>one\nx\n\nT>two\ny\n\nm\nz\n", [&] { doc.SubmitSetMemo("m", "w\n"); },
         "T>two\r\ny\r\n\r\nm\r\nw\r\n\r\nT>one\r\nx\r\n\r\n"},
        {"CR-only line ends", "apple\rred\r\rbanana\ryellow\r\r",
         [&] { doc.SubmitSetMemo("cherry", "red\n"); },
         "apple\r\nred\r\n\r\nbanana\r\nyellow\r\n\r\ncherry\r\nred\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.file);
        doc.Open(path);
        c.edit();
        if (c.written.empty()) {
            EXPECT_THROW(doc.Save(path, false), std::runtime_error);
            EXPECT_EQ(ReadBytes(path), c.file);
            continue;
        }
        doc.Save(path, false);
        EXPECT_EQ(ReadBytes(path), c.written);
        EXPECT_EQ(ReadBytes(dir / "memo.bak"), c.file);
        // Read back: the same book, written again byte for byte.
        const DocState saved = StateOf(doc);
        doc.Open(path);
        EXPECT_EQ(StateOf(doc), saved);
        doc.Save(dir / "again.txt", false);
        EXPECT_EQ(ReadBytes(dir / "again.txt"), c.written);
    }

    // Save As takes the tail along; a new book, or one opened next, has none.
    WriteBytes(path, withTail);
    doc.Open(path);
    doc.Save(dir / "copy.txt", true);
    EXPECT_EQ(ReadBytes(dir / "copy.txt"), withTail);
    WriteBytes(dir / "plain.txt", "a\r\n\r\n");
    doc.Open(dir / "plain.txt");
    doc.Save(dir / "plain.txt", false);
    EXPECT_EQ(ReadBytes(dir / "plain.txt"), "a\r\n\r\n");
    doc.Open(path);
    doc.MakeNew();
    doc.SubmitSetMemo("n", "");
    doc.Save(dir / "new.txt", true);
    EXPECT_EQ(ReadBytes(dir / "new.txt"), "n\r\n\r\n");
}

TEST_F(MemoDocTest, FailedOpenKeepsBookNameFlagAndHistory) {
    OpenSample();
    doc.SubmitSetMemo("banana", "yellow\n");
    doc.SubmitSetMemo("cherry", "red\n");
    doc.Undo();
    const DocState before = StateOf(doc);
    std::filesystem::create_directory(dir / "folder");

    EXPECT_EQ(ExpectThrowText([&] { doc.Open(dir / "missing.txt"); }), Message(13));
    EXPECT_EQ(StateOf(doc), before);
    EXPECT_EQ(ExpectThrowText([&] { doc.Open(dir / "folder"); }), Message(14));  // read fails
    EXPECT_EQ(StateOf(doc), before);

    // Running out of memory anywhere in an open changes nothing either.
    const std::string other = dir / "other.txt";
    WriteBytes(other, "T>U\r\n\r\nfig\r\npurple\r\n\r\n\x1A" + std::string(100, 't'));
    int points =
        alloc_failure::Sweep([&] { doc.Open(other); }, [&] { EXPECT_EQ(StateOf(doc), before); });
    EXPECT_GT(points, 3);
    EXPECT_EQ(StateOf(doc).memos, (Memos{{"fig", "purple\n"}}));
    EXPECT_EQ(StateOf(doc).unreadTail, std::string(100, 't'));
    EXPECT_EQ(doc.FileName(), other);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());

    // And the history of the first book was still usable until then.
    BroltMemoDoc again;
    again.Open(path);
    again.SubmitSetMemo("banana", "yellow\n");
    EXPECT_THROW(again.Open(dir / "missing.txt"), std::runtime_error);
    again.Undo();
    EXPECT_FALSE(again.Exists("banana"));
    EXPECT_FALSE(again.GetModified());
}

// New and a book taken leave what they let go of (a million memos and
// their history take a while to free) for the caller to free elsewhere,
// and are then as without.
TEST_F(MemoDocTest, TheBookLetGoOfIsLeftToTheCaller) {
    OpenSample();
    doc.SubmitSetMemo("banana", "yellow\n");
    doc.SubmitSetMemo("cherry", "red\n");
    doc.Undo();
    BroltMemoDoc::LoadedBook previous;
    doc.MakeNew(TextEncoding::Utf8, &previous);
    EXPECT_EQ(doc.Data().Count(), 0u);
    EXPECT_EQ(doc.Data().Encoding(), TextEncoding::Utf8);
    EXPECT_TRUE(doc.FileName().empty());
    EXPECT_TRUE(doc.TemplateHeadword().empty());
    EXPECT_FALSE(doc.GetModified() || doc.CanUndo() || doc.CanRedo());
    EXPECT_EQ(previous.data.Count(), 3u);  // apple, banana, kiwi
    EXPECT_EQ(previous.data.TemplateHeadword(), "T");
    EXPECT_TRUE(previous.history.CanUndo());
    EXPECT_TRUE(previous.history.CanRedo());

    // Adopt leaves the book and history it replaced in the book it takes.
    doc.SubmitSetMemo("fig", "purple\n");
    BroltMemoDoc::LoadedBook read;
    BroltMemoDoc::Load(path, read);
    doc.Adopt(path, read);
    EXPECT_EQ(StateOf(doc).memos, (Memos{{"apple", "red\n"}, {"kiwi", "green\n"}}));
    EXPECT_FALSE(doc.GetModified() || doc.CanUndo() || doc.CanRedo());
    EXPECT_EQ(read.data.Count(), 1u);  // fig
    EXPECT_TRUE(read.history.CanUndo());
}

TEST_F(MemoDocTest, SavingOverOwnFileThatDisappearedFailsWithMessage10) {
    OpenSample();
    const std::string backup = dir / "memo.bak";
    WriteBytes(backup, "previous backup\r\n\r\n");
    doc.SubmitSetMemo("banana", "yellow\n");
    const DocState before = StateOf(doc);
    std::filesystem::remove(path);

    EXPECT_EQ(ExpectThrowText([&] { doc.Save(path, false); }), Message(10));
    EXPECT_EQ(StateOf(doc), before);
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"memo.bak"}));
    EXPECT_EQ(ReadBytes(backup), "previous backup\r\n\r\n");
}

}  // namespace
