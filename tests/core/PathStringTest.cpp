/*
 * Tests the byte-level path helpers and a few text and error utilities. CheckPaths runs one table
 * of expectations through either windows_path_string or posix_path_string. The Windows cases use
 * Shift JIS names whose trail byte 5C equals the backslash, so a raw byte search would misplace
 * the name. WorkingDirectory changes the process-wide working directory for one test and restores
 * it on destruction, and resolve_disk_name is checked against that directory and against symbolic
 * links.
 */
#include "support/PathString.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "support/OsError.h"
#include "support/TextUtil.h"

namespace {

// 予 is 97 5C: its trail byte is the Windows separator.
const std::string kYotei = "\x97\x5C\x92\xE8";  // 予定

struct PathCase {
    std::string path;
    // Byte offset where the file name begins, just past the last separator. For "C:file.txt" it is
    // 2, past the drive colon; in "dir\\a:b" the colon after the backslash does not count.
    std::size_t nameOffset;
    std::string fileName;
    bool hasExtension;
    // Only the last extension is replaced ("a.b.c" gives "a.b.ini"). A leading dot, as in
    // ".profile", is not an extension, so ".ini" is appended to it.
    std::string withIni;  // after set_extension("ini")
};

template <class Path>
void CheckPaths(const std::vector<PathCase>& cases) {
    for (const PathCase& c : cases) {
        Path p(c.path);
        EXPECT_EQ(p.name_offset(), c.nameOffset) << c.path;
        EXPECT_EQ(p.file_name(), c.fileName) << c.path;
        EXPECT_EQ(p.has_extension(), c.hasExtension) << c.path;
        // Compared as the raw string bytes, so a wrong replacement cannot be hidden by the path
        // type's own equality.
        EXPECT_EQ(static_cast<const std::string&>(p.set_extension("ini")), c.withIni) << c.path;
    }
}

// The last case gives offset 2 because a forward slash is not a separator here; only the drive
// colon splits it.
TEST(PathString, WindowsRules) {
    CheckPaths<windows_path_string>({
        {"C:\\memo\\file.txt", 8, "file.txt", true, "C:\\memo\\file.ini"},
        {"C:file.txt", 2, "file.txt", true, "C:file.ini"},
        {"file.txt", 0, "file.txt", true, "file.ini"},
        {"dir\\a:b", 4, "a:b", false, "dir\\a:b.ini"},  // a backslash decides
        {"C:\\memo\\" + kYotei + ".txt", 8, kYotei + ".txt", true, "C:\\memo\\" + kYotei + ".ini"},
        {"C:\\memo\\", 8, "", false, "C:\\memo\\.ini"},
        {"C:\\my.dir\\memo", 10, "memo", false, "C:\\my.dir\\memo.ini"},
        {"C:\\memo\\.profile", 8, ".profile", false, "C:\\memo\\.profile.ini"},
        {"C:\\memo\\a.b.c", 8, "a.b.c", true, "C:\\memo\\a.b.ini"},
        {"C:\\memo\\file.", 8, "file.", true, "C:\\memo\\file.ini"},
        {"C:\\Tools\\memo.exe", 9, "memo.exe", true, "C:\\Tools\\memo.ini"},
        {"C:\\Tools\\memo", 9, "memo", false, "C:\\Tools\\memo.ini"},
        {"C:/memo/file.txt", 2, "/memo/file.txt", true, "C:/memo/file.ini"},
    });
    // In "C:\\memo\\" + kYotei the byte 5C also appears at offset 9, as the trail byte of 予; the
    // search must skip it and report the real separator at 7.
    EXPECT_EQ(windows_path_string("C:\\memo\\" + kYotei).find_last('\\'), 7u);
    EXPECT_EQ(windows_path_string(kYotei).find_last('\\'), std::string::npos);
}

TEST(PathString, WindowsEquality) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    // Only ASCII letters fold case. Separators, "." segments and bytes inside double-byte
    // characters are compared exactly.
    const Case cases[] = {
        {"C:\\Memo\\A.TXT", "c:\\memo\\a.txt", true},
        {"C:\\memo\\a.txt", "C:/memo/a.txt", false},
        {"C:\\memo\\a.txt", "C:\\memo\\a.txt2", false},
        {"C:\\memo\\a.txt", "C:\\memo\\.\\a.txt", false},
        {Sj("Ａ"), Sj("ａ"), false},      // full-width letters keep their case
        {"\x83\x41", "\x83\x61", false},  // a trail byte 'A' is not folded
        {"x\\" + kYotei, "X\\" + kYotei, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windows_path_string(c.a) == windows_path_string(c.b), c.equal)
            << c.a << " / " << c.b;
    }
}

// A backslash is an ordinary byte here, so a whole Windows path is one file name with offset 0.
TEST(PathString, PosixRules) {
    CheckPaths<posix_path_string>({
        {"/home/memo/file.txt", 11, "file.txt", true, "/home/memo/file.ini"},
        {"file.txt", 0, "file.txt", true, "file.ini"},
        {"/memo/", 6, "", false, "/memo/.ini"},
        {"C:\\memo\\file.txt", 0, "C:\\memo\\file.txt", true, "C:\\memo\\file.ini"},
        {"/my.dir/memo", 8, "memo", false, "/my.dir/memo.ini"},
        {"/memo/.profile", 6, ".profile", false, "/memo/.profile.ini"},
        {"/memo/a.b.c", 6, "a.b.c", true, "/memo/a.b.ini"},
        {"/memo/file.", 6, "file.", true, "/memo/file.ini"},
        {"/メモ/予定.txt", 8, "予定.txt", true, "/メモ/予定.ini"},
    });
    // POSIX equality is byte-exact: case matters and a doubled slash is not collapsed.
    EXPECT_TRUE(posix_path_string("/memo/a.txt") == posix_path_string("/memo/a.txt"));
    EXPECT_FALSE(posix_path_string("/memo/A.txt") == posix_path_string("/memo/a.txt"));
    EXPECT_FALSE(posix_path_string("/memo//a.txt") == posix_path_string("/memo/a.txt"));
}

// Runs a test body in another working directory and comes back.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

TEST(PathString, ResolveDiskNameMakesExistingPathsAbsolute) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    WriteBytes(dir / "memo.txt", "x");
    // The working directory belongs to the whole process, so "here" must outlive every relative
    // resolution below.
    WorkingDirectory here(dir.path() / "sub");
    // Built from current_path() rather than dir, so the expected text matches the directory as the
    // system reports it.
    const std::string absolute = (std::filesystem::current_path().parent_path() / "memo.txt");

    for (const char* relative : {"../memo.txt", "./../sub/../memo.txt"}) {
        path_string p(relative);
        EXPECT_TRUE(p.resolve_disk_name()) << relative;
        EXPECT_EQ(p, path_string(absolute)) << relative;
    }
    // A path that does not exist, including the empty one, returns false and leaves the string
    // byte for byte as it was.
    for (const char* missing : {"missing.txt", "../nothing/memo.txt", ""}) {
        path_string p(missing);
        EXPECT_FALSE(p.resolve_disk_name()) << missing;
        EXPECT_EQ(static_cast<const std::string&>(p), missing);
    }
}

// ".." after a symbolic link leads where the kernel goes: to the parent of
// the link's target. A link to a book stays a link.
TEST(PathString, ResolveDiskNameFollowsLinksBeforeDotDot) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directories(dir.path() / "real/sub");
    fs::create_directory(dir.path() / "b");
    WriteBytes(dir / "real/memo.txt", "shell's book");
    WriteBytes(dir / "b/memo.txt", "another book");
    fs::create_directory_symlink(dir.path() / "real/sub", dir.path() / "b/link");
    fs::create_symlink("real/memo.txt", dir.path() / "book-link.txt");
    const std::string root = fs::canonical(dir.path()).string();

    // b/link points at real/sub, so "link/.." is real, and the file read back is real/memo.txt,
    // not b/memo.txt.
    path_string through(dir / "b/link/../memo.txt");
    ASSERT_TRUE(through.resolve_disk_name());
    EXPECT_EQ(through, path_string(root + "/real/memo.txt"));
    EXPECT_EQ(ReadBytes(through), "shell's book");

    // "b/.." collapses to the directory, but the last component stays the link rather than
    // becoming real/memo.txt.
    path_string link(dir / "b/../book-link.txt");
    ASSERT_TRUE(link.resolve_disk_name());
    EXPECT_EQ(link, path_string(root + "/book-link.txt"));
}

TEST(TextUtil, SplitStringAppendsEveryPiece) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {Sj("ＭＳ Ｐゴシック") + ",9,0,1", {Sj("ＭＳ Ｐゴシック"), "9", "0", "1"}},
        {"a,,b,", {"a", "", "b", ""}},
        {"", {""}},
        {",", {"", ""}},
        {"plain", {"plain"}},
    };
    for (const Case& c : cases) {
        // Starting with "kept" shows that split_string appends. Its result is the list's new size:
        // for "," that is 1 + 2 empty pieces = 3.
        std::vector<std::string> list = {"kept"};
        EXPECT_EQ(split_string(c.text, ',', list), c.pieces.size() + 1) << c.text;
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(list, expected) << c.text;
    }
}

// In "aabbab", removing "ab" at 1 gives "abab". The search resumes at 1, finds "ab" at 2 and
// leaves "ab"; the "ab" newly formed at 0 is not searched again.
TEST(TextUtil, ReplaceAllResumesBehindTheReplacement) {
    struct Case {
        const char* find;
        const char* replacement;
        std::string text;
        std::string result;
    };
    const Case cases[] = {
        {"\n", "\r\n", "a\nb\n", "a\r\nb\r\n"},
        {"\n", "\r\n", "no line feed", "no line feed"},
        {"\n", "\r\n", "", ""},
        {"a", "aa", "aba", "aabaa"},
        {"ab", "", "aabbab", "ab"},
        {"xx", "y", "xxxxx", "yyx"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        replace_all(c.find, c.replacement, s);
        EXPECT_EQ(s, c.result) << c.text;
    }
}

TEST(OsError, CarriesTheSystemText) {
    os_error e(ENOENT);
    EXPECT_EQ(e.code, ENOENT);
    EXPECT_STREQ(e.what(), std::strerror(ENOENT));
    // what() must give the same text through the std::runtime_error base. An unknown code must
    // still show its number in the message.
    const std::runtime_error& base = e;
    EXPECT_STREQ(base.what(), std::strerror(ENOENT));
    EXPECT_NE(std::string(os_error(987654).what()).find("987654"), std::string::npos);
}

}  // namespace
