// A book that other programs write while it is open: the version of a file
// on disk, the document's look before every save, the merge of what another
// program wrote, and a book deleted or renamed away.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DocState.h"
#include "TestSupport.h"
#include "document/BroltMemoDoc.h"
#include "memo/SafeSave.h"
#include "support/FileVersion.h"

namespace {

namespace fs = std::filesystem;

void SetTime(const std::string& path, timespec t) {
    const timespec times[2] = {t, t};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Waits until the file's change time is older than a tick of the clock that
// stamps file times, so that its description alone tells a later rewrite.
void WaitOutTheTick(const std::string& path) {
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_ctim.tv_sec) +
            std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
    std::this_thread::sleep_until(changed + std::chrono::milliseconds(25));
}

// Overwrites the file's bytes where they stand: same file, no rename.
void RewriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// A new file that takes the name, as a sync tool or our own save writes.
void ReplaceByRename(const std::string& path, const std::string& bytes) {
    WriteBytes(path + ".tmp", bytes);
    fs::rename(path + ".tmp", path);
}

// What the cheap look at a file sees after each kind of change, for files
// with nanosecond times read long after their writing, files with whole-
// second times, and files read within a clock tick of their writing (a time
// in the future is as close to now as can be).
TEST(FileVersion, WhatTheLookSeesOfEachChange) {
    const std::string original = "apple\r\nred\r\n\r\n";
    const std::string sameSize = "apple\r\nRED\r\n\r\n";
    struct Row {
        const char* change;
        std::function<void(const std::string&, timespec)> apply;
        DiskState fine, coarse, recent;
    };
    const Row rows[] = {
        {"nothing", [](const std::string&, timespec) {}, DiskState::Unchanged, DiskState::Unchanged,
         DiskState::Unchanged},
        // The modification time forged back, as cp -p does: the change time,
        // which no program can set, tells. Where times are whole seconds or
        // recent, the bytes decide.
        {"other bytes of the same size, the time put back",
         [&](const std::string& p, timespec t) {
             RewriteInPlace(p, sameSize);
             SetTime(p, t);
         },
         DiskState::Changed, DiskState::Changed, DiskState::Changed},
        {"other bytes of the same size, a new time",
         [&](const std::string& p, timespec) { RewriteInPlace(p, sameSize); }, DiskState::Changed,
         DiskState::Changed, DiskState::Changed},
        {"the same bytes, a new time",
         [&](const std::string& p, timespec) { utimensat(AT_FDCWD, p.c_str(), nullptr, 0); },
         DiskState::Changed, DiskState::Unchanged, DiskState::Unchanged},
        {"a new file with the same bytes",
         [&](const std::string& p, timespec) { ReplaceByRename(p, original); }, DiskState::Changed,
         DiskState::Unchanged, DiskState::Unchanged},
        {"a new file with other bytes",
         [&](const std::string& p, timespec) { ReplaceByRename(p, sameSize); }, DiskState::Changed,
         DiskState::Changed, DiskState::Changed},
        {"longer", [&](const std::string& p, timespec) { RewriteInPlace(p, original + "x\r\n"); },
         DiskState::Changed, DiskState::Changed, DiskState::Changed},
        {"deleted", [](const std::string& p, timespec) { fs::remove(p); }, DiskState::Gone,
         DiskState::Gone, DiskState::Gone},
        {"renamed away", [](const std::string& p, timespec) { fs::rename(p, p + ".moved"); },
         DiskState::Gone, DiskState::Gone, DiskState::Gone},
    };
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec fine{1'600'000'000, 123'456'789};
    const timespec coarse{1'600'000'000, 0};
    const timespec recent{now.tv_sec + 3600, 987'654'321};
    for (const Row& row : rows) {
        for (const auto& [name, time, expected] :
             {std::tuple{"fine", fine, row.fine}, std::tuple{"coarse", coarse, row.coarse},
              std::tuple{"recent", recent, row.recent}}) {
            SCOPED_TRACE(std::string(row.change) + ", " + name);
            TempDir dir;
            const std::string path = dir / "memo.txt";
            WriteBytes(path, original);
            SetTime(path, time);
            WaitOutTheTick(path);
            FileVersion known = ReadFileVersion(path);
            EXPECT_EQ(known.hashed, time.tv_nsec != fine.tv_nsec);
            row.apply(path, time);
            FileVersion current;
            EXPECT_EQ(CompareWithDisk(known, path, &current), expected);
            // Proven the same bytes: the description on disk is the one known now.
            if (expected == DiskState::Unchanged) {
                EXPECT_TRUE(known.SameStat(current));
                EXPECT_EQ(CompareWithDisk(known, path), DiskState::Unchanged);
            }
        }
    }
}

class SharedBookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(path, "T>T\r\nt\r\n\r\napple\r\nred\r\n\r\nkiwi\r\ngreen\r\n\r\n");
        doc.Open(path);
    }

    // Another program's save: the book read afresh, changed, written anew.
    void OtherProgram(const std::function<void(BroltMemoData&)>& change) {
        BroltMemoData other;
        other.LoadFromFile(path);
        change(other);
        SaveMemoFile(other, path, false);
    }

    Memos OnDisk() const {
        BroltMemoData data;
        data.LoadFromFile(path);
        return AllMemos(data);
    }

    TempDir dir;
    std::string path = dir / "memo.txt";
    std::string backup = dir / "memo.bak";
    BroltMemoDoc doc;
};

TEST_F(SharedBookTest, UnchangedDiskIsSavedAsBefore) {
    doc.SubmitSetMemo("fig", "purple\n");
    const std::string before = ReadBytes(path);
    EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
    const auto outcome = doc.SaveOwnFile();
    EXPECT_EQ(outcome.status, BroltMemoDoc::SaveStatus::Saved);
    EXPECT_EQ(ReadBytes(backup), before);
    EXPECT_EQ(OnDisk(), (Memos{{"apple", "red\n"}, {"fig", "purple\n"}, {"kiwi", "green\n"}}));
    EXPECT_FALSE(doc.GetModified());
    EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
    // The version after the save is the file written: the next one looks at it.
    OtherProgram([](BroltMemoData& d) { d.SetMemo("lime", "sour\n"); });
    EXPECT_EQ(doc.CheckDisk(), DiskState::Changed);
}

// A program that rewrites the book with the same size and puts the old
// modification time back (cp -p, rsync, some sync tools) is seen, and its
// change merged, though the document's version of the file has no hash.
TEST_F(SharedBookTest, RewriteThatPutsTheTimeBackIsMerged) {
    SetTime(path, {1'600'000'000, 123'456'789});
    WaitOutTheTick(path);
    doc.Open(path);
    ASSERT_FALSE(doc.DiskVersion().hashed);
    doc.SubmitSetMemo("fig", "purple\n");
    RewriteInPlace(path, "T>T\r\nt\r\n\r\napple\r\nRED\r\n\r\nkiwi\r\ngreen\r\n\r\n");
    SetTime(path, {1'600'000'000, 123'456'789});
    EXPECT_EQ(doc.CheckDisk(), DiskState::Changed);
    EXPECT_EQ(doc.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Merged);
    EXPECT_EQ(OnDisk(), (Memos{{"apple", "RED\n"}, {"fig", "purple\n"}, {"kiwi", "green\n"}}));
}

// Our own save gives the new file a new change time when it takes the name:
// the version the save returns is the one on disk after that, so that the
// file just saved is not taken for another program's. A large book's
// version has no hash (its description alone tells); a small one's has one
// while its times are recent, and not after the next look.
TEST_F(SharedBookTest, SavedBookIsUnchangedAfterwards) {
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        if (large) {
            doc.SubmitSetMemo("large", std::string(5 << 20, 'x') + "\n");
        }
        doc.SubmitSetMemo("fig", large ? "large\n" : "small\n");
        ASSERT_EQ(doc.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Saved);  // with a backup
        if (large) {
            EXPECT_FALSE(doc.DiskVersion().hashed);
        }
        WaitOutTheTick(path);
        EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
        EXPECT_FALSE(doc.DiskVersion().hashed);
        EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);  // by the description alone

        const std::string copy = dir / (large ? "large.txt" : "small.txt");
        doc.Save(copy, true);  // a new file: no backup
        WaitOutTheTick(copy);
        EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
        EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
        doc.Open(path);
        doc.SubmitDeleteMemo("fig");
    }
}

// The issue's own case: a memo added with bmemo while the window had the book
// open no longer vanishes at the window's next save.
TEST_F(SharedBookTest, AnotherProgramsChangeIsMergedNotOverwritten) {
    doc.SubmitSetMemo("fig", "purple\n");
    doc.SubmitSetMemo("apple", "green\n");
    OtherProgram([](BroltMemoData& d) {
        d.SetMemo("lime", "sour\n");
        d.EraseMemo("kiwi");
    });
    const std::string theirs = ReadBytes(path);
    EXPECT_EQ(doc.CheckDisk(), DiskState::Changed);

    const auto outcome = doc.SaveOwnFile();
    EXPECT_EQ(outcome.status, BroltMemoDoc::SaveStatus::Merged);
    EXPECT_EQ(outcome.merge.fromOurs, 2u);
    EXPECT_EQ(outcome.merge.fromTheirs, 2u);
    EXPECT_TRUE(outcome.merge.conflicts.empty());
    const Memos merged{{"apple", "green\n"}, {"fig", "purple\n"}, {"lime", "sour\n"}};
    EXPECT_EQ(AllMemos(doc.Data()), merged);
    EXPECT_EQ(OnDisk(), merged);
    EXPECT_EQ(ReadBytes(backup), theirs);
    EXPECT_FALSE(doc.GetModified());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
}

// Conflicts are not resolved unasked: nothing is written until the caller
// answers, and a choice that drops text applies only to what it was shown.
TEST_F(SharedBookTest, ConflictsWaitForAnAnswer) {
    doc.SubmitSetMemo("apple", "mine\n");
    OtherProgram([](BroltMemoData& d) { d.SetMemo("apple", "theirs\n"); });
    const std::string theirs = ReadBytes(path);
    const DocState before = StateOf(doc);

    auto outcome = doc.SaveOwnFile();
    EXPECT_EQ(outcome.status, BroltMemoDoc::SaveStatus::Conflicts);
    ASSERT_EQ(outcome.merge.conflicts.size(), 1u);
    EXPECT_EQ(outcome.merge.conflicts[0].kind, MergeConflict::Kind::BothChanged);
    EXPECT_EQ(outcome.merge.conflicts[0].headword, "apple");
    EXPECT_EQ(outcome.merge.conflicts[0].theirsHeadword, "apple(2)");
    EXPECT_EQ(ReadBytes(path), theirs);
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(StateOf(doc), before);

    // The disk changed again after the question: "mine wins" was an answer to
    // another question.
    const FileVersion asked = outcome.disk;
    OtherProgram([](BroltMemoData& d) { d.SetMemo("kiwi", "theirs too\n"); });
    outcome = doc.SaveOwnFile(ConflictChoice::KeepOurs, &asked);
    EXPECT_EQ(outcome.status, BroltMemoDoc::SaveStatus::Conflicts);
    EXPECT_EQ(StateOf(doc), before);

    outcome = doc.SaveOwnFile(ConflictChoice::KeepOurs, &outcome.disk);
    EXPECT_EQ(outcome.status, BroltMemoDoc::SaveStatus::Merged);
    EXPECT_EQ(OnDisk(), (Memos{{"apple", "mine\n"}, {"kiwi", "theirs too\n"}}));
}

TEST_F(SharedBookTest, KeepBothNeedsNoQuestion) {
    doc.SubmitDeleteMemo("kiwi");
    doc.SubmitSetMemo("apple", "mine\n");
    OtherProgram([](BroltMemoData& d) {
        d.SetMemo("apple", "theirs\n");
        d.SetMemo("kiwi", "theirs\n");
    });
    const auto outcome = doc.SaveOwnFile(ConflictChoice::KeepBoth);
    EXPECT_EQ(outcome.status, BroltMemoDoc::SaveStatus::Merged);
    EXPECT_EQ(outcome.merge.conflicts.size(), 2u);
    EXPECT_EQ(OnDisk(),
              (Memos{{"apple", "mine\n"}, {"apple(2)", "theirs\n"}, {"kiwi", "theirs\n"}}));
}

// A book deleted or renamed away: nothing is written where it was until the
// user names the file, and Save As to the old name then writes a new one.
TEST_F(SharedBookTest, BookGoneAsksForAName) {
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed away" : "deleted");
        SetUp();
        doc.SubmitSetMemo("fig", "purple\n");
        const std::string moved = dir / "moved.txt";
        if (renamed) {
            fs::rename(path, moved);
        } else {
            fs::remove(path);
        }
        const DocState before = StateOf(doc);
        EXPECT_EQ(doc.CheckDisk(), DiskState::Gone);
        EXPECT_EQ(doc.SaveOwnFile(ConflictChoice::KeepBoth).status,
                  BroltMemoDoc::SaveStatus::NeedsName);
        EXPECT_EQ(StateOf(doc), before);
        EXPECT_FALSE(fs::exists(path));

        doc.Save(doc.FileName(), true);
        EXPECT_EQ(OnDisk(), (Memos{{"apple", "red\n"}, {"fig", "purple\n"}, {"kiwi", "green\n"}}));
        EXPECT_FALSE(fs::exists(backup));
        EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
        if (renamed) {
            EXPECT_EQ(ReadBytes(moved),
                      "T>T\r\nt\r\n\r\napple\r\nred\r\n\r\nkiwi\r\ngreen\r\n\r\n");
            fs::remove(moved);
        }
        fs::remove(path);
    }
}

// A copy saved under another name clears the history while the book's own
// file stays as it was read: the changes before the copy still count as ours.
TEST_F(SharedBookTest, ChangesBeforeACopyStillCountAsOurs) {
    doc.SubmitSetMemo("apple", "green\n");
    doc.Save(dir / "copy.txt", false);
    doc.SubmitSetMemo("fig", "purple\n");
    OtherProgram([](BroltMemoData& d) { d.SetMemo("lime", "sour\n"); });
    EXPECT_EQ(doc.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Merged);
    EXPECT_EQ(
        OnDisk(),
        (Memos{
            {"apple", "green\n"}, {"fig", "purple\n"}, {"kiwi", "green\n"}, {"lime", "sour\n"}}));
}

TEST_F(SharedBookTest, UnmodifiedBookReloads) {
    OtherProgram([](BroltMemoData& d) {
        d.SetMemo("lime", "sour\n");
        d.SetTemplate("U", "u\n");
    });
    EXPECT_EQ(doc.CheckDisk(), DiskState::Changed);
    doc.Reload();
    EXPECT_EQ(AllMemos(doc.Data()),
              (Memos{{"apple", "red\n"}, {"kiwi", "green\n"}, {"lime", "sour\n"}}));
    EXPECT_EQ(doc.TemplateHeadword(), "U");
    EXPECT_EQ(doc.FileName(), path);
    EXPECT_EQ(doc.CheckDisk(), DiskState::Unchanged);
}

// A writer that holds no lock of ours replaces the file while a save writes:
// the save sees it before the rename, and nothing of either is lost.
TEST_F(SharedBookTest, SaveStopsWhenTheFileChangesDuringTheWrite) {
    const FileVersion expected = ReadFileVersion(path);
    ReplaceByRename(path, "lime\r\nsour\r\n\r\n");
    BroltMemoData mine;
    mine.SetMemo("fig", "purple\n");
    EXPECT_THROW(SaveMemoFile(mine, path, true, &expected), book_changed);
    EXPECT_EQ(ReadBytes(path), "lime\r\nsour\r\n\r\n");
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"memo.txt"}));
}

}  // namespace
