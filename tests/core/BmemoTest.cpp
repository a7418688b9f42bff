// The real bmemo executable, run on memo books in a temporary directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RunBmemo.h"
#include "TestSupport.h"
#include "memo/RomajiDictionary.h"
#include "support/TextEncoding.h"

namespace {

namespace fs = std::filesystem;

using Result = BmemoResult;

// A memo book with a template, Japanese headwords out of collation order, and
// アメ, whose first byte pair ends in 'A' (0x83 0x41).
const std::string kBookUtf8 =
    "T>連絡先\n電話:\nメール:\n\n"
    "きつね\n森の動物。\n\n"
    "apple\n赤い果物。\n\n"
    "カレー\n火曜日に作る。\n辛口。\n\n"
    "Banana\nyellow, Aisle 5\n\n"
    "アメ\nあめ\n\n";

struct Row {
    std::vector<std::string> args;
    std::string out;  // expected standard output, exactly
    int status;
    std::string err = "";  // a text standard error must hold; none at all when empty
};

class Bmemo : public ::testing::Test {
  protected:
    void SetUp() override { WriteBytes(book, Sj(kBookUtf8)); }

    // Runs bmemo with `args` and `input` on standard input, in English.
    Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        return RunBmemo(args, input, io, "", {}, kEnglishMessages);
    }

    void CheckRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            std::string shown;
            for (const std::string& a : row.args) {
                shown += " '" + a + "'";
            }
            SCOPED_TRACE("bmemo" + shown);
            Result r = Run(row.args);
            EXPECT_EQ(r.status, row.status);
            EXPECT_EQ(r.out, row.out);
            if (row.err.empty()) {
                EXPECT_EQ(r.err, "");
            } else {
                EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
            }
        }
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    TempDir dir;
    TempDir io;
    std::string book = dir / "memo.txt";
    std::string backup = dir / "memo.bak";
};

TEST_F(Bmemo, ReadingCommands) {
    const std::string missing = dir / "missing.txt";
    CheckRows({
        {{"list", book}, "apple\nBanana\nアメ\nカレー\nきつね\n", 0},
        {{"show", book, "カレー"}, "火曜日に作る。\n辛口。\n", 0},
        {{"show", book, "\xEF\xBD\xB6\xEF\xBE\x9A-"}, "", 1, "ｶﾚ-"},
        {{"show", book, "カ"}, "", 1, "\"カ\""},
        {{"show", book, "😀"}, "", 1, "U+1F600 (😀)"},
        {{"find", book, "A"}, "Banana\n", 0},  // not inside アメ
        {{"find", book, "ア"}, "アメ\n", 0},
        {{"find", book, "果"}, "apple\n", 0},
        {{"find", book, "absent"}, "", 1},  // nothing found, as grep
        {{"find", book, ""}, "apple\nBanana\nアメ\nカレー\nきつね\n", 0},
        {{"template", book}, "連絡先\n電話:\nメール:\n", 0},
        {{"check", book},
         "records read: 6\nmemos: 5\nduplicates merged: 0\ntemplate: found\n"
         "bytes not valid CP932: 0\nencoding: Shift_JIS\n",
         0},
        {{"--raw", "show", book, Sj("カレー")}, Sj("火曜日に作る。\n辛口。\n"), 0},
        {{"list", "--raw", book}, Sj("apple\nBanana\nアメ\nカレー\nきつね\n"), 0},
        {{"list", missing}, "", 1, missing + ": cannot be opened (No such file or directory)"},
        {{"list", dir.path().string()}, "", 1, ": cannot be read (Is a directory)"},
        {{"resave", missing, dir / "out.txt"}, "", 1, ": cannot be opened"},
        {{"resave", book, dir / "no-dir/out.txt"}, "", 1, ": not saved (No such file"},
    });
    EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt"}));
}

TEST_F(Bmemo, FindLoose) {
    CheckRows({
        {{"find", "--loose", book, "かれー"}, "カレー\n", 0},
        {{"find", "--loose", book, "ｶﾚｰ"}, "カレー\n", 0},
        {{"find", "--loose", book, "ＡＰＰＬＥ"}, "apple\n", 0},
        {{"find", "--loose", book, "a"}, "apple\nBanana\n", 0},  // not inside アメ
        {{"find", "--loose", book, "あめ"}, "アメ\n", 0},
        {{"find", "--loose", book, "がれー"}, "", 1},  // voiced marks count
        {{"--raw", "find", "--loose", book, Sj("ｱﾒ")}, Sj("アメ\n"), 0},
        {{"--loose", "list", book}, "", 2, "--loose"},
    });
    EXPECT_NE(Run({"--help"}).out.find("--loose"), std::string::npos);
}

TEST_F(Bmemo, UsageErrorsAndHelp) {
    CheckRows({
        {{}, "", 2, "Usage:"},
        {{"list"}, "", 2, "Usage:"},
        {{"list", book, "extra"}, "", 2, "Usage:"},
        {{"frobnicate", book}, "", 2, "Usage:"},
        {{"--bogus", "list", book}, "", 2, "Usage:"},
    });
    Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"list", "show", "find", "template", "check", "resave", "set", "delete",
                             "set-template", "merge", "--raw", ".bak", "Exit status"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    // A text that begins with '-' follows "--": searched for, not found.
    const Result dash = Run({"find", "--", book, "-x"});
    EXPECT_EQ(dash.status, 1);
    EXPECT_EQ(dash.err, "");
}

// find --romaji with the dictionary of cmigemo-common: what the romaji may
// mean, the text as typed, letter case aside.
TEST_F(Bmemo, FindsTextTypedInRomaji) {
    if (!fs::exists(std::string(RomajiDictionary::kDefaultDirectory) + "/migemo-dict")) {
        GTEST_SKIP() << "no romaji dictionary in " << RomajiDictionary::kDefaultDirectory
                     << ": the package cmigemo-common is missing";
    }
    CheckRows({
        {{"find", "--romaji", book, "ame"}, "アメ\n", 0},
        {{"find", book, "--romaji", "kare-"}, "カレー\n", 0},
        {{"find", "--romaji", book, "kudamono"}, "apple\n", 0},
        {{"find", "--romaji", book, "AISLE"}, "Banana\n", 0},
        {{"find", "--romaji", book, "火曜"}, "カレー\n", 0},
        {{"find", "--romaji", book, "zzqx"}, "", 1},
        {{"find", "--romaji", book, ""}, "apple\nBanana\nアメ\nカレー\nきつね\n", 0},
        {{"--raw", "find", "--romaji", book, "kitsune"}, Sj("きつね\n"), 0},
        {{"find", "--romaji", book}, "", 2, "wrong number of arguments"},
        {{"--romaji", "list", book}, "", 2, "the option --romaji is for bmemo find only"},
        {{"show", book, "apple", "--romaji"}, "", 2, "the option --romaji is for bmemo find only"},
    });
}

// Without the dictionary there is nothing to search with: a message that
// says where it belongs and which package puts it there.
TEST_F(Bmemo, FindInRomajiNeedsTheDictionary) {
    const std::string none = dir / "no-dictionary";
    std::vector<std::string> env = kEnglishMessages;
    env.push_back("MEMO_ROMAJI_DICTIONARY=" + none);
    const Result r = RunBmemo({"find", "--romaji", book, "ame"}, "", io, "", {}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "bmemo: " + none +
                         "/migemo-dict: the romaji dictionary cannot be read (No such file or "
                         "directory); bmemo find --romaji needs the package cmigemo-common, "
                         "which puts it in /usr/share/cmigemo/utf-8\n");
}

TEST_F(Bmemo, DuplicatesWarnAndInvalidBytesAreCounted) {
    WriteBytes(book, "A\nx\n\nB\n\x81\n\nA\ny\n\x85\x40\n");
    Result list = Run({"list", book});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "A\nB\n");
    EXPECT_NE(list.err.find("bmemo: warning: " + book +
                            ": duplicate headwords (1 record(s) merged into the memo of the "
                            "same headword)\n"),
              std::string::npos)
        << list.err;

    Result check = Run({"check", book});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out,
              "records read: 3\nmemos: 2\nduplicates merged: 1\ntemplate: none\n"
              "bytes not valid CP932: 3\nencoding: Shift_JIS\n");
    EXPECT_EQ(Run({"show", book, "B"}).out, "\xEF\xBF\xBD\n");  // U+FFFD
    EXPECT_EQ(Run({"--raw", "show", book, "A"}).out, "x\ny\n\x85\x40\n");

    // resave writes the merged book, which reads back without duplicates.
    const std::string out = dir / "out.txt";
    EXPECT_EQ(Run({"resave", book, out}).status, 0);
    EXPECT_EQ(ReadBytes(out), "A\r\nx\r\ny\r\n\x85\x40\r\n\r\nB\r\n\x81\r\n\r\n");
}

TEST_F(Bmemo, RefusalsWriteNothing) {
    struct Refusal {
        std::vector<std::string> args;  // the book's path follows the command
        std::string input;
        std::string err;
    };
    const Refusal refusals[] = {
        {{"set", "x"}, "ok\n😀\n", "line 2 of the content holds U+1F600 (😀)"},
        {{"set", "x"}, "한국\n", "U+D55C (한)"},
        {{"set", "x"}, "caf\xC3\xA9\n", "U+00E9 (é)"},
        {{"set", "x"}, "\xEF\xBF\xBD\n", "U+FFFD"},
        {{"set", "😀"}, "ok\n", "U+1F600 (😀)"},
        {{"set", "x"}, "a\n\nb\n", "line 2 of the content is empty, and an empty line ends"},
        {{"set", "x"}, "\na\n", "line 1 of the content is empty"},
        {{"set", "x"}, "a\r\n\r\nb", "line 2 of the content is empty"},
        {{"set", ""}, "ok\n", "the headword is empty"},
        {{"set", "a\nb"}, "ok\n", "the headword holds a line break"},
        {{"set", "a\rb"}, "ok\n", "the headword holds a line break"},
        {{"set", "x"}, "a\rb\n", "carriage return (U+000D) that does not end a line"},
        {{"set", "x"},
         "a\x1A"
         "b\n",
         "U+001A"},
        {{"set", "a\x1A"}, "ok\n", "U+001A"},
        {{"delete", "nothing"}, "", "\"nothing\""},
        {{"set-template", "a\nb"}, "ok\n", "the template headword holds a line break"},
        {{"set-template", "t"}, "na\xC3\xAFve\n", "U+00EF"},
        {{"set-template", "t"}, "a\n\nb\n", "line 2 of the content is empty"},
    };
    const std::string before = ReadBytes(book);
    for (const Refusal& r : refusals) {
        std::vector<std::string> args = {r.args[0], book, r.args[1]};
        SCOPED_TRACE(r.args[0] + " '" + r.args[1] + "'");
        Result result = Run(args, r.input);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(r.err), std::string::npos) << result.err;
        EXPECT_EQ(ReadBytes(book), before);
        EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt"}));
    }
}

// The file format takes a first record beginning with "T>" for the template,
// so a deletion that leaves only such memos must not be saved; a memo "T>..."
// beside another memo is stored and reads back.
TEST_F(Bmemo, RefusesABookThatWouldNotReadBack) {
    const std::string bytes = "T>tmpl\nt\n\n0\nzero\n\nT>x\ny\n\n";
    WriteBytes(book, bytes);
    EXPECT_EQ(Run({"list", book}).out, "0\nT>x\n");
    EXPECT_EQ(Run({"set", dir / "other.txt", "T>only"}, "alone\n").status, 1);
    EXPECT_FALSE(fs::exists(dir / "other.txt"));
    Result r = Run({"delete", book, "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("T>x"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(book), bytes);
    EXPECT_EQ(Run({"resave", book, dir / "out.txt"}).status, 0);  // "0" still comes first
    EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt", "out.txt"}));

    EXPECT_EQ(Run({"set", book, "T>new"}, "kept\n").status, 0);
    EXPECT_EQ(Run({"list", book}).out, "0\nT>new\nT>x\n");
    EXPECT_EQ(Run({"show", book, "T>new"}).out, "kept\n");
    EXPECT_EQ(Run({"template", book}).out, "tmpl\nt\n");
}

TEST_F(Bmemo, SetOnAMissingFileCreatesIt) {
    const std::string fresh = dir / "new.txt";
    Result r = Run({"set", fresh, "新語"}, "一行目\r\n二行目〜");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    // CR LF came in as LF, the last line got its line end, 〜 became 81 60.
    EXPECT_EQ(ReadBytes(fresh), Sj("新語\r\n一行目\r\n二行目") + "\x81\x60\r\n\r\n");
    EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt", "new.txt"}));

    EXPECT_EQ(Run({"set", dir / "no-dir/new.txt", "x"}, "x\n").status, 1);
    EXPECT_EQ(Run({"delete", dir / "gone.txt", "x"}).status, 1);
    EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt", "new.txt"}));
}

TEST_F(Bmemo, EditsKeepTheBackup) {
    const std::string original = ReadBytes(book);

    // Replace a memo; empty lines at the end of the input are dropped.
    Result r = Run({"set", book, "カレー"}, "中辛。\n\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(ReadBytes(backup), original);
    EXPECT_EQ(Run({"show", book, "カレー"}).out, "中辛。\n");
    EXPECT_EQ(Run({"list", book}).out, "apple\nBanana\nアメ\nカレー\nきつね\n");

    // Add one: it takes its collation place. The backup is the previous save.
    std::string previous = ReadBytes(book);
    EXPECT_EQ(Run({"set", book, "かさ"}, "").status, 0);
    EXPECT_EQ(ReadBytes(backup), previous);
    EXPECT_EQ(Run({"list", book}).out, "apple\nBanana\nアメ\nかさ\nカレー\nきつね\n");
    EXPECT_EQ(Run({"show", book, "かさ"}).out, "");

    previous = ReadBytes(book);
    EXPECT_EQ(Run({"delete", book, "apple"}).status, 0);
    EXPECT_EQ(ReadBytes(backup), previous);
    EXPECT_EQ(Run({"list", book}).out, "Banana\nアメ\nかさ\nカレー\nきつね\n");

    EXPECT_EQ(Run({"set-template", book, ""}, "件名:\r\n").status, 0);
    EXPECT_EQ(Run({"template", book}).out, "\n件名:\n");
    EXPECT_TRUE(ReadBytes(book).starts_with("T>\r\n" + Sj("件名:") + "\r\n\r\n"));

    // --raw takes CP932 bytes as they are, on the command line and on input.
    EXPECT_EQ(Run({"--raw", "set", book, Sj("生")}, "\x81\x60\x85\x40\n").status, 0);
    EXPECT_EQ(Run({"--raw", "show", book, Sj("生")}).out, "\x81\x60\x85\x40\n");
    EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt", "memo.bak"}));
}

// What the reader does not take as memos survives every command that writes:
// the bytes after 0x1A go back behind one 0x1A as they were, earlier
// template records stay as memos, and a CR-only book becomes CR LF.
TEST_F(Bmemo, EditsKeepWhatTheReaderDidNotTakeAsMemos) {
    const std::string tail = std::string("tail\r\n\0\x1A\x81", 9);
    const std::string withTail = "T>t\r\nx\r\n\r\napple\r\nred\r\n\r\n\x1A" + tail;
    const std::string twoTemplates = "T>one\nx\n\nT>two\ny\n\napple\nred\n";
    const std::string crOnly = "apple\rred\r\rbanana\ryellow\r\r";
    struct Case {
        std::string file;
        std::vector<std::string> args;  // the book's path follows the command
        std::string input;
        std::string written;
    };
    const Case cases[] = {
        {withTail,
         {"set", "fig"},
         "purple\n",
         "T>t\r\nx\r\n\r\napple\r\nred\r\n\r\nfig\r\npurple\r\n\r\n\x1A" + tail},
        {withTail, {"delete", "apple"}, "", "T>t\r\nx\r\n\r\n\x1A" + tail},
        {withTail, {"set-template", "u"}, "", "T>u\r\n\r\napple\r\nred\r\n\r\n\x1A" + tail},
        {withTail, {"resave"}, "", withTail},
        {twoTemplates,
         {"set", "apple"},
         "green\n",
         "T>two\r\ny\r\n\r\napple\r\ngreen\r\n\r\nT>one\r\nx\r\n\r\n"},
        {crOnly,
         {"set", "cherry"},
         "red\n",
         "apple\r\nred\r\n\r\nbanana\r\nyellow\r\n\r\ncherry\r\nred\r\n\r\n"},
        {crOnly, {"delete", "apple"}, "", "banana\r\nyellow\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file) + " " + c.args[0]);
        WriteBytes(book, c.file);
        std::vector<std::string> args = {c.args[0], book};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        if (c.args[0] == "resave") {
            args.push_back(book);
        }
        Result r = Run(args, c.input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBytes(book), c.written);
        EXPECT_EQ(ReadBytes(backup), c.file);
    }
    // A copy keeps them too.
    WriteBytes(book, withTail);
    EXPECT_EQ(Run({"resave", book, dir / "copy.txt"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "copy.txt"), withTail);
}

TEST_F(Bmemo, CheckReportsWhatIsOddAboutAFile) {
    struct Case {
        std::string file;
        std::string out;  // standard output, exactly
        int status;
    };
    const Case cases[] = {
        {"a\r\nx\r\n\r\n\x1A"
         "tail!",
         "records read: 1\nmemos: 1\nduplicates merged: 0\n"
         "template: none\nbytes not valid CP932: 0\nencoding: Shift_JIS\n"
         "unread bytes after 0x1A: 5 (at offset 8)\n",
         1},
        {"T>one\nx\n\nT>two\ny\n\nm\nz\n",
         "records read: 3\nmemos: 2\nduplicates merged: 0\n"
         "template: found\nbytes not valid CP932: 0\nencoding: Shift_JIS\n"
         "earlier templates kept as memos: 1\n",
         0},
        {"apple\rred\r\rbanana\ryellow\r\r",
         "records read: 2\nmemos: 2\nduplicates merged: 0\n"
         "template: none\nbytes not valid CP932: 0\nencoding: Shift_JIS\n"
         "line ends: CR (written back as CR LF)\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        WriteBytes(book, c.file);
        Result r = Run({"check", book});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.empty(), c.status == 0) << r.err;
    }
    EXPECT_EQ(Run({"list", book}).out, "apple\nbanana\n");  // the CR-only book
}

// A UTF-8 book takes any character from the terminal and gives it back; a
// new one is made with --encoding; an existing book is never converted by
// set, and check names the encoding.
TEST_F(Bmemo, Utf8Books) {
    const std::string fresh = dir / "new.txt";
    const std::string bom = dir / "bom.txt";
    Result r = Run({"set", "--encoding", "utf-8", fresh, "苺"}, "🍓 jam\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(fresh), "苺\r\n🍓 jam\r\n\r\n");
    EXPECT_EQ(Run({"set", fresh, "𠮷"}, "髙\n").status, 0);
    WriteBytes(bom, std::string(text_encoding::kUtf8Bom) + "a\r\n🍓\r\n\r\n");
    const std::string utf8Check =
        "records read: 2\nmemos: 2\nduplicates merged: 0\ntemplate: none\n"
        "bytes not valid UTF-8: 0\nencoding: UTF-8\n";
    CheckRows({
        {{"list", fresh}, "苺\n𠮷\n", 0},  // a JIS kanji before one beyond JIS
        {{"show", fresh, "苺"}, "🍓 jam\n", 0},
        {{"find", fresh, "🍓"}, "苺\n", 0},
        {{"find", fresh, "髙"}, "𠮷\n", 0},
        {{"--raw", "show", fresh, "𠮷"}, "髙\n", 0},  // the book's bytes are UTF-8
        {{"check", fresh}, utf8Check, 0},
        {{"check", bom},
         "records read: 1\nmemos: 1\nduplicates merged: 0\ntemplate: none\n"
         "bytes not valid UTF-8: 0\nencoding: UTF-8 with byte-order mark\n",
         0},
        {{"set", "--encoding", "utf-8", book, "x"},
         "",
         1,
         "memo.txt is a Shift_JIS book, and --encoding utf-8 does not convert it"},
        {{"set", "--encoding=cp932", fresh, "x"},
         "",
         1,
         "new.txt is a UTF-8 book, and --encoding cp932 does not convert it"},
        {{"set", "--encoding", "latin1", fresh, "x"}, "", 2, "unknown encoding latin1"},
        {{"list", "--encoding", "utf-8", fresh}, "", 2, "--encoding is for bmemo set"},
    });
    // What a UTF-8 book cannot take: bytes that are no UTF-8.
    const std::string before = ReadBytes(fresh);
    r = Run({"set", fresh, "x"}, "ok\n\xFF\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 2 of the content holds bytes that are not UTF-8"), std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes(fresh), before);
    // --encoding that names the book's own is no change.
    EXPECT_EQ(Run({"set", "--encoding", "UTF8", fresh, "x"}, "y\n").status, 0);
    EXPECT_EQ(Run({"set", "--encoding", "sjis", book, "x"}, "y\n").status, 0);
    EXPECT_EQ(Run({"check", fresh}).out,
              "records read: 3\nmemos: 3\nduplicates merged: 0\ntemplate: none\n"
              "bytes not valid UTF-8: 0\nencoding: UTF-8\n");
}

// resave --encoding converts, all or nothing; a book in the encoding asked
// for, or resaved without --encoding, keeps its bytes (a byte-order mark
// included). Each case is written to another file and over itself.
TEST_F(Bmemo, ResaveConvertsBetweenEncodings) {
    const std::string utf8 =
        "T>連絡先\r\n電話:\r\n\r\napple\r\n赤い。\r\n\r\nカレー\r\n辛口。\r\n\r\n";
    const std::string sjis = Sj(utf8);
    const std::string bom = std::string(text_encoding::kUtf8Bom) + utf8;
    const std::string astral = "苺\r\n🍓\r\n\r\n";
    struct Case {
        std::string file;
        std::vector<std::string> options;
        std::string written;  // empty: refused, with `err` on standard error
        std::string err = "";
    };
    const Case cases[] = {
        {sjis, {"--encoding", "utf-8"}, utf8},
        {utf8, {"--encoding", "cp932"}, sjis},
        {bom, {"--encoding", "shift_jis"}, sjis},
        {bom, {"--encoding", "utf-8"}, bom},
        {bom, {}, bom},
        {sjis, {}, sjis},
        {sjis, {"--encoding", "cp932"}, sjis},
        {sjis + Sj("ん") + "\r\n\x81\r\n\r\n", {}, sjis + Sj("ん") + "\r\n\x81\r\n\r\n"},
        {utf8 + astral,
         {"--encoding", "cp932"},
         "",
         "in.txt: not converted to Shift_JIS, as the memo \"苺\" holds U+1F353 (🍓), which "
         "Shift_JIS cannot hold; nothing was written"},
        {"T>𠮷\r\n\r\na\r\nb\r\n\r\n",
         {"--encoding", "cp932"},
         "",
         "as the template holds U+20BB7 (𠮷)"},
        {sjis + Sj("ん") + "\r\n\x81\r\n\r\n",
         {"--encoding", "utf-8"},
         "",
         "as the memo \"ん\" holds bytes not valid Shift_JIS, which would be lost"},
    };
    const std::string in = dir / "in.txt";
    const std::string out = dir / "out.txt";
    for (const Case& c : cases) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(c.file) + testing::PrintToString(c.options) +
                         (inPlace ? " in place" : ""));
            fs::remove(out);
            fs::remove(dir / "in.bak");
            WriteBytes(in, c.file);
            std::vector<std::string> args = {"resave"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.insert(args.end(), {in, inPlace ? in : out});
            const Result r = Run(args);
            if (c.written.empty()) {
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
                EXPECT_EQ(ReadBytes(in), c.file);
                EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt", "in.txt"}));
                continue;
            }
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out + r.err, "");
            EXPECT_EQ(ReadBytes(inPlace ? in : out), c.written);
            EXPECT_EQ(ReadBytes(inPlace ? dir / "in.bak" : in), c.file);
        }
    }
}

// Every write goes through the safe save: a full disk never truncates the
// book, and a book named like a backup is saved, keeping its own backup.
TEST_F(Bmemo, EveryWriteIsASafeSave) {
    WriteBytes(book, ReadBytes(book) + "long\n" + std::string(8192, 'x') + "\n\n");
    const std::string original = ReadBytes(book);
    {
        FileSizeLimit limit(4096);  // inherited by bmemo: the disk is "full"
        Result r = Run({"resave", book, book});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(book + ": not saved (File too large)"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(book), original);
    EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt"}));
    EXPECT_EQ(Run({"resave", book, book}).status, 0);
    EXPECT_EQ(ReadBytes(backup), original);

    const std::string named = dir / "old.bak";
    WriteBytes(named, "apple\nold\n\n");
    EXPECT_EQ(Run({"set", named, "apple"}, "new\n").status, 0);
    EXPECT_EQ(Run({"show", named, "apple"}).out, "new\n");
    EXPECT_EQ(ReadBytes(dir / "old.bak.bak"), "apple\nold\n\n");
}

// Every format goes to standard output and to a file alike; the importable
// ones read back into a new book give the same book, and into the book
// itself change nothing.
TEST_F(Bmemo, ExportThenImportGivesTheSameBook) {
    TempDir out;
    ASSERT_EQ(Run({"resave", book, out / "saved.txt"}).status, 0);
    for (const std::string format : {"csv", "tsv", "json", "markdown", "html"}) {
        SCOPED_TRACE(format);
        const std::string file = out / ("book." + format);
        const Result shown = Run({"export", "--format", format, book});
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(shown.err, "");
        EXPECT_NE(shown.out.find("Banana"), std::string::npos);
        EXPECT_EQ(Run({"export", "--format=" + format, book, file}).status, 0);
        EXPECT_EQ(ReadBytes(file), shown.out);
        if (format == "markdown" || format == "html") {
            EXPECT_NE(shown.out.find("memo.txt"), std::string::npos);  // the title
            continue;
        }
        const std::string back = out / ("back-" + format + ".txt");
        Result r = Run({"import", back, file});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out,
                  "5 memo(s) added, 0 already there, 0 kept twice (numbered \"(2)\")\n"
                  "the template came from the source\n");
        EXPECT_EQ(ReadBytes(back), ReadBytes(out / "saved.txt"));
        r = Run({"import", book, file});
        EXPECT_EQ(r.out, "0 memo(s) added, 5 already there, 0 kept twice (numbered \"(2)\")\n");
    }
    // The format from OUT's name; a name that tells none is a usage error.
    EXPECT_EQ(Run({"export", book, out / "x.JSON"}).status, 0);
    EXPECT_EQ(ReadBytes(out / "x.JSON"), ReadBytes(out / "book.json"));
    CheckRows({
        {{"export", book}, "", 2, "needs --format"},
        {{"export", book, out / "x.txt"}, "", 2, "x.txt: the format cannot be told"},
        {{"export", "--format", "pdf", book}, "", 2, "unknown format pdf"},
        {{"import", book, out / "book.markdown"}, "", 2, "Markdown and HTML are for reading"},
        {{"list", "--format", "csv", book}, "", 2, "--format is for bmemo export"},
        {{"export", "--format", "csv", book, book}, "", 1, "memo.txt is the book itself"},
        {{"export", book, dir / "no-dir/x.csv"}, "", 1, "x.csv: not saved (No such file"},
    });
    EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt", "memo.bak"}));
}

// A source that cannot be read or parsed, or a row the book cannot hold, is
// refused naming the source and the row: neither the book nor a new one is
// written, and no backup is made.
TEST_F(Bmemo, RefusedImportsWriteNothing) {
    struct Refusal {
        std::string source;
        std::string text;
        std::string err;
    };
    const Refusal refusals[] = {
        {"bad.csv", "a,1\nb,2\nc,🍓\n",
         "bad.csv: not imported, as row 3 holds U+1F353 (🍓), which CP932"},
        {"bad.tsv", "a\t1\nb\t\\q\n", "bad.tsv: not imported, as row 2 holds the unknown escape"},
        {"bad.json", "{\"memos\": [{\"headword\": \"a\"},",
         "bad.json: not imported, as it is not JSON"},
        {"empty-line.csv", "a,1\nb,\"x\n\ny\"\n", "the content of row 2 is empty"},
        {"garbled.csv", "\x82\xA0,1\n", "garbled.csv: not imported, as it is not UTF-8"},
        {"missing.csv", "", "missing.csv: cannot be opened (No such file or directory)"},
    };
    TempDir sources;
    const std::string before = ReadBytes(book);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.source);
        const std::string source = sources / r.source;
        if (r.source != "missing.csv") {
            WriteBytes(source, r.text);
        }
        for (const std::string& target : {book, dir / "new.txt"}) {
            const Result result = Run({"import", target, source});
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_NE(result.err.find(r.err), std::string::npos) << result.err;
        }
        EXPECT_EQ(ReadBytes(book), before);
        EXPECT_EQ(Files(), (std::set<std::string>{"memo.txt"}));
    }
}

}  // namespace
