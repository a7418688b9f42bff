// bmemo merge as a command and as git's merge driver, and bmemo writing a
// book that a document holds open.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DocState.h"
#include "RunBmemo.h"
#include "TestSupport.h"
#include "document/BroltMemoDoc.h"
#include "support/TextEncoding.h"

namespace {

namespace fs = std::filesystem;

class BmemoMerge : public ::testing::Test {
  protected:
    BmemoResult Run(const std::vector<std::string>& args, const std::string& input = "") {
        return RunBmemo(args, input, io, "", {}, kEnglishMessages);
    }
    Memos Read(const std::string& path) {
        BroltMemoData data;
        data.LoadFromFile(path);
        return AllMemos(data);
    }

    TempDir dir, io;
    std::string base = dir / "base.txt", ours = dir / "ours.txt", theirs = dir / "theirs.txt",
                out = dir / "out.txt";
};

TEST_F(BmemoMerge, CleanMergeAndConflicts) {
    WriteBytes(base, Sj("りんご\n赤い。\n\nみかん\n冬。\n\n"));
    WriteBytes(ours, Sj("りんご\n赤い。\n\nみかん\n冬の果物。\n\n"));
    WriteBytes(theirs, Sj("りんご\n赤い。\n\nみかん\n冬。\n\nかき\n秋。\n\n"));
    BmemoResult r = Run({"merge", base, ours, theirs, out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(Read(out), (Memos{{Sj("かき"), Sj("秋。\n")},
                                {Sj("みかん"), Sj("冬の果物。\n")},
                                {Sj("りんご"), Sj("赤い。\n")}}));

    // A conflict: exit status 3, both versions in OUT, one line about it.
    WriteBytes(theirs, Sj("りんご\n青い。\n\nみかん\nこたつで。\n\n"));
    r = Run({"merge", base, ours, theirs, ours});  // OUT may be OURS, as git passes it
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\"みかん\" changed on both sides"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"みかん(2)\""), std::string::npos) << r.err;
    EXPECT_EQ(Read(ours), (Memos{{Sj("みかん"), Sj("冬の果物。\n")},
                                 {Sj("みかん(2)"), Sj("こたつで。\n")},
                                 {Sj("りんご"), Sj("青い。\n")}}));
    // No backups: git's files need none.
    EXPECT_EQ(Listing(dir.path()),
              (std::vector<std::string>{"base.txt", "ours.txt", "out.txt", "theirs.txt"}));

    EXPECT_EQ(Run({"merge", base, ours, dir / "missing.txt", out}).status, 1);
    EXPECT_EQ(Run({"merge", base, ours, theirs}).status, 2);
}

// git passes temporary files and, with --name, the book's own path: every
// message names that path (with the version read), never the files. The
// form without --name names the files as given.
TEST_F(BmemoMerge, MessagesNameTheBookGivenByName) {
    const std::string named = "notes/memo.txt";
    const std::string duplicates = dir / ".merge_file_dup";
    WriteBytes(base, "apple\r\nred\r\n\r\n");
    WriteBytes(ours, "apple\r\ngreen\r\n\r\n");
    WriteBytes(theirs, "apple\r\nblue\r\n\r\n");
    WriteBytes(duplicates, "apple\r\nred\r\n\r\napple\r\nred\r\n\r\n");
    struct Case {
        std::vector<std::string> args;  // after "merge"
        int status;
        std::vector<std::string> lines;  // standard error, line by line
    };
    const std::string conflict =
        ": \"apple\" changed on both sides: ours kept under its "
        "headword, theirs as \"apple(2)\"";
    const Case cases[] = {
        {{"--name", named, base, ours, theirs, out}, 3, {"bmemo: conflict: " + named + conflict}},
        {{"--name=" + named, base, ours, theirs, out}, 3, {"bmemo: conflict: " + named + conflict}},
        {{base, ours, theirs, out}, 3, {"bmemo: conflict: " + out + conflict}},
        {{"--name", named, duplicates, ours, theirs, out},
         3,
         {"bmemo: warning: " + named +
              " (base): duplicate headwords (1 record(s) merged into the memo of the same "
              "headword)",
          "bmemo: conflict: " + named + conflict}},
        {{"--name", named, base, dir / "gone", theirs, out},
         1,
         {"bmemo: " + named + " (ours): cannot be opened (No such file or directory)"}},
        {{"--name", named, base, ours, dir / "gone", out},
         1,
         {"bmemo: " + named + " (theirs): cannot be opened (No such file or directory)"}},
        {{"--name", named, base, ours, theirs, dir / "no-dir/out"},
         1,
         {"bmemo: " + named + ": not saved (No such file or directory)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"merge"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BmemoResult r = Run(args);
        EXPECT_EQ(r.status, c.status);
        std::string expected;
        for (const std::string& line : c.lines) {
            expected += line + "\n";
        }
        EXPECT_EQ(r.err, expected);
    }
}

// The bytes after 0x1A merge as one more value: one side's change wins, two
// different changes are both kept, ours first, and reported as a conflict.
TEST_F(BmemoMerge, BytesAfterTheEndMark) {
    const std::string records = "apple\r\nred\r\n\r\n\x1A";
    struct Case {
        std::string ours, theirs, out;
        int status;
    };
    const Case cases[] = {
        {"base\n", "theirs\r", "theirs\r", 0},
        {"ours\n", "base\n", "ours\n", 0},
        {"ours\n", "", "ours\n", 3},  // changed against gone: the changed one stays
        {"ours\n", "theirs\r", "ours\ntheirs\r", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ours + "|" + c.theirs);
        WriteBytes(base, records + "base\n");
        WriteBytes(ours, records + c.ours);
        WriteBytes(theirs, c.theirs.empty() ? "apple\r\nred\r\n\r\n" : records + c.theirs);
        const BmemoResult r = Run({"merge", base, ours, theirs, out});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(ReadBytes(out), records + c.out);
        EXPECT_EQ(
            r.err.find("the unread bytes after 0x1A changed on both sides") != std::string::npos,
            c.status == 3)
            << r.err;
    }
}

// Books of one encoding merge in it, the byte-order mark being one side's
// change like any other; books of different encodings are refused, each
// named with its own, and nothing is written.
TEST_F(BmemoMerge, OneEncodingOnly) {
    const std::string bom(text_encoding::kUtf8Bom);
    WriteBytes(base, "苺\r\n赤い。\r\n\r\n");
    WriteBytes(ours, bom + "苺\r\n赤い。\r\n\r\n");
    WriteBytes(theirs, "苺\r\n赤い。\r\n\r\n𠮷\r\n🍓\r\n\r\n");
    BmemoResult r = Run({"merge", base, ours, theirs, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(out), bom + "苺\r\n赤い。\r\n\r\n𠮷\r\n🍓\r\n\r\n");

    WriteBytes(ours, Sj("苺\r\n赤い。\r\n\r\n"));
    const std::string oursBytes = ReadBytes(ours);
    for (const bool named : {false, true}) {
        std::vector<std::string> args = {"merge", base, ours, theirs, ours};
        if (named) {
            args.insert(args.begin() + 1, {"--name", "notes/memo.txt"});
        }
        r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  "bmemo: the books to merge are not all in one encoding (" +
                      (named ? "notes/memo.txt (base): UTF-8, notes/memo.txt (ours): Shift_JIS, "
                               "notes/memo.txt (theirs): UTF-8"
                             : base + ": UTF-8, " + ours + ": Shift_JIS, " + theirs + ": UTF-8") +
                      "); convert them to one with bmemo resave --encoding first; nothing was "
                      "written\n");
        EXPECT_EQ(ReadBytes(ours), oursBytes);
    }
}

// The case with a real program: a memo set with bmemo while the book
// is open in a document arrives with the document's own at its next save.
TEST_F(BmemoMerge, BmemoSetWhileADocumentHasTheBookOpen) {
    const std::string book = dir / "memo.txt";
    WriteBytes(book, "apple\r\nred\r\n\r\n");
    BroltMemoDoc doc;
    doc.Open(book);
    doc.SubmitSetMemo("fig", "purple\n");
    ASSERT_EQ(Run({"set", book, "メロン"}, "夏。\n").status, 0);
    EXPECT_EQ(doc.CheckDisk(), DiskState::Changed);
    EXPECT_EQ(doc.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Merged);
    EXPECT_EQ(Read(book),
              (Memos{{"apple", "red\n"}, {"fig", "purple\n"}, {Sj("メロン"), Sj("夏。\n")}}));
}

// Runs a shell command line in `cwd`, its output added to `cwd`/../git.log
// (outside the repository); returns its exit status.
int Shell(const std::string& cwd, const std::string& line) {
    const std::string command = "cd '" + cwd + "' && { " + line + "; } >>../git.log 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// bmemo as git's merge driver: the two lines of the README, two branches
// that changed one book.
TEST_F(BmemoMerge, GitMergeDriver) {
    if (std::system("git --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "git is not installed";
    }
    const std::string repo = (dir.path() / "repo").string();
    fs::create_directory(repo);
    const std::string git =
        "LC_ALL=C GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 git -c user.name=t "
        "-c user.email=t@t "
        "-c init.defaultBranch=main -c commit.gpgsign=false";
    const std::string set = std::string(BMEMO_PATH) + " --raw set memo.txt";
    ASSERT_EQ(Shell(repo, git + " init -q"), 0);
    ASSERT_EQ(Shell(repo, "echo '*.txt merge=memobook' > .gitattributes"), 0);
    ASSERT_EQ(Shell(repo, git + " config merge.memobook.driver '" + std::string(BMEMO_PATH) +
                              " merge --name %P %O %A %B %A'"),
              0);
    WriteBytes(repo + "/memo.txt", "apple\r\nred\r\n\r\nkiwi\r\ngreen\r\n\r\n");
    ASSERT_EQ(Shell(repo, git + " add . && " + git + " commit -qm base"), 0);
    ASSERT_EQ(Shell(repo, git + " checkout -qb other"), 0);
    ASSERT_EQ(Shell(repo, "echo sour | " + set + " lime && " + git + " commit -qam lime"), 0);
    ASSERT_EQ(Shell(repo, git + " checkout -q main"), 0);
    ASSERT_EQ(Shell(repo, "echo sweet | " + set + " melon && " + git + " commit -qam melon"), 0);

    // Both added a memo at the end of the file, where a merge by lines
    // would meet a conflict.
    EXPECT_EQ(Shell(repo, git + " merge -q --no-edit other"), 0) << ReadBytes(dir / "git.log");
    EXPECT_EQ(
        Read(repo + "/memo.txt"),
        (Memos{{"apple", "red\n"}, {"kiwi", "green\n"}, {"lime", "sour\n"}, {"melon", "sweet\n"}}));

    // Both branches change one memo: git reports the conflict, the file
    // holds both versions.
    ASSERT_EQ(Shell(repo, git + " checkout -qb other2 && echo blue | " + set + " apple && " + git +
                              " commit -qam blue"),
              0);
    ASSERT_EQ(Shell(repo, git + " checkout -q main && echo pink | " + set + " apple && " + git +
                              " commit -qam pink"),
              0);
    EXPECT_NE(Shell(repo, git + " merge --no-edit other2"), 0);
    const std::string log = ReadBytes(dir / "git.log");
    EXPECT_NE(log.find("CONFLICT"), std::string::npos) << log;
    // The driver's message names the book, not git's temporary file.
    EXPECT_NE(log.find("bmemo: conflict: memo.txt: \"apple\" changed on both sides"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(".merge_file"), std::string::npos) << log;
    EXPECT_EQ(Read(repo + "/memo.txt"), (Memos{{"apple", "pink\n"},
                                               {"apple(2)", "blue\n"},
                                               {"kiwi", "green\n"},
                                               {"lime", "sour\n"},
                                               {"melon", "sweet\n"}}));
}

}  // namespace
