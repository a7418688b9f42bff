// The settings file class against files as people and other programs leave
// them: comments, blank lines, odd spacing, duplicates, other line ends.

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "support/IniFile.h"
#include "tests/core/TestSupport.h"

namespace {

class IniFileTest : public ::testing::Test {
  protected:
    IniFile WithText(std::string_view text) {
        WriteBytes(path, text);
        return IniFile(path);
    }

    TempDir dir;
    std::string path = dir / "settings.ini";
};

}  // namespace

TEST_F(IniFileTest, ReadsOddFiles) {
    struct Case {
        const char* name;
        std::string text;
        const char* key;       // in section "Window"
        std::string expected;  // "<none>" when the default is expected
    };
    const Case cases[] = {
        {"comment lines", "; Left=1\n[Window]\n# Left=2\n;Left=3\nLeft=4\n", "Left", "4"},
        {"blank lines", "\n\n[Window]\n\n\nLeft=5\n\n", "Left", "5"},
        {"odd spacing", "  [ Window ]  \n\t Left \t=  6  \n", "Left", "6"},
        {"letter case", "[wINDOW]\nlEFT=7\n", "Left", "7"},
        {"first of duplicate keys", "[Window]\nLeft=8\nLeft=9\n", "Left", "8"},
        {"no final line break", "[Window]\nTop=1\nLeft=10", "Left", "10"},
        {"CR LF lines", "[Window]\r\nLeft=11\r\n", "Left", "11"},
        {"byte order mark", "\xEF\xBB\xBF[Window]\nLeft=12\n", "Left", "12"},
        {"quoted value", "[Window]\nName=\" a b \"\n", "Name", " a b "},
        {"equals sign in value", "[Window]\nName=a=b\n", "Name", "a=b"},
        {"empty value", "[Window]\nLeft=\n", "Left", ""},
        {"key in another section", "[Other]\nLeft=13\n[Window]\n", "Left", "<none>"},
        {"line without equals sign", "[Window]\nLeft\n", "Left", "<none>"},
        {"section header without bracket", "[Window\nLeft=14\n", "Left", "<none>"},
        {"empty file", "", "Left", "<none>"},
        {"binary garbage", std::string("\x01\xff\0[x", 5), "Left", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini = WithText(c.text);
        EXPECT_EQ(ini.ReadString("Window", c.key, "<none>"), c.expected);
    }
}

TEST_F(IniFileTest, NumbersThatAreNoNumbersGiveTheDefault) {
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},  {"-7", -7},          {"+5", 5},
        {" 8 ", 8},  {"12abc", -1},       {"abc", -1},
        {"", -1},    {"0x10", -1},        {"1.5", -1},
        {"--3", -1}, {"99999999999", -1}, {"2147483647", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        IniFile ini = WithText(std::string("[S]\nN=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "N", -1), c.expected);
    }
    // Booleans are numbers: anything but 0 is true, no number is the default.
    EXPECT_TRUE(WithText("[S]\nB=2\n").ReadBool("S", "B", false));
    EXPECT_FALSE(WithText("[S]\nB=0\n").ReadBool("S", "B", true));
    EXPECT_TRUE(WithText("[S]\nB=no\n").ReadBool("S", "B", true));
}

TEST_F(IniFileTest, AMissingFileGivesDefaultsAndIsCreatedByTheFirstWrite) {
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Window", "Left", "d"), "d");
    EXPECT_FALSE(ini.ValueExists("Window", "Left"));
    ini.WriteInteger("Window", "Left", 3);
    EXPECT_EQ(ReadBytes(path), "[Window]\nLeft=3\n");
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineAsItStands) {
    IniFile ini = WithText("; settings\n[A]\n; note\nx = 1\n\n[B]\ny=2\n");
    ini.WriteString("a", "z", "3");  // a new key goes after the section's last key
    ini.WriteString("A", "X", "4");  // an existing key is replaced in place
    ini.WriteString("C", "w", "5");  // a new section goes at the end
    EXPECT_EQ(ReadBytes(path), "; settings\n[A]\n; note\nX=4\nz=3\n\n[B]\ny=2\n\n[C]\nw=5\n");
    ini.DeleteKey("b", "Y");
    ini.DeleteKey("B", "missing");
    EXPECT_EQ(ReadBytes(path), "; settings\n[A]\n; note\nX=4\nz=3\n\n[B]\n\n[C]\nw=5\n");
}

TEST_F(IniFileTest, WritesKeepTheFilesLineEndsAndMark) {
    IniFile crlf = WithText("[A]\r\nx=1");
    crlf.WriteString("A", "y", "2");
    EXPECT_EQ(ReadBytes(path), "[A]\r\nx=1\r\ny=2");

    IniFile bom = WithText("\xEF\xBB\xBF[A]\nx=1\n");
    bom.WriteString("A", "x", "2");
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF[A]\nx=2\n");
}

TEST_F(IniFileTest, AValueWithALineBreakIsRefusedAndTheFileStaysWhole) {
    IniFile ini = WithText("[A]\nx=1\n");
    // A file name may hold a line break; written as it is, it would inject
    // lines into the settings file.
    EXPECT_THROW(ini.WriteString("A", "File1", "/tmp/a\n[Operation]\nSaveAlways=1"),
                 IniFile::Error);
    EXPECT_THROW(ini.WriteString("A", "x\ry", "1"), IniFile::Error);
    EXPECT_EQ(ReadBytes(path), "[A]\nx=1\n");
}

TEST_F(IniFileTest, AFailedWriteNamesTheFile) {
    IniFile ini(dir / "no-such-dir/settings.ini");
    try {
        ini.WriteString("A", "x", "1");
        FAIL() << "no error";
    } catch (const IniFile::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-dir/settings.ini"), std::string::npos);
    }
}

namespace {

mode_t ModeOf(const std::string& file) {
    struct stat info;
    return lstat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace

// The file lists the user's books: a new one is private whatever the umask,
// an existing one keeps its permission bits and owner.
TEST_F(IniFileTest, WritesKeepTheFilesModeAndOwner) {
    const mode_t previous = umask(022);
    IniFile fresh(path);
    fresh.WriteString("Recent", "File1", "/home/a/memo.txt");
    umask(previous);
    EXPECT_EQ(ModeOf(path), 0600u);

    const bool root = geteuid() == 0;
    const struct passwd* nobody = getpwnam("nobody");
    for (const mode_t mode : {0600, 0640, 0664}) {
        IniFile ini = WithText("[A]\nx=1\n");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        if (root && nobody) {
            ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        ini.WriteString("A", "x", "2");
        ini.DeleteKey("A", "x");
        EXPECT_EQ(ModeOf(path), mode);
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        if (root && nobody) {
            EXPECT_EQ(info.st_uid, nobody->pw_uid);
        }
    }
}

// A settings file that is a symbolic link (to a folder of dotfiles, say)
// stays one: the link's target is written.
TEST_F(IniFileTest, WritesGoThroughASymbolicLink) {
    std::filesystem::create_directory(dir / "dotfiles");
    const std::string target = dir / "dotfiles/settings.ini";
    WriteBytes(target, "[A]\nx=1\n");
    std::filesystem::create_symlink("dotfiles/settings.ini", path);
    IniFile ini(path);
    ini.WriteString("A", "y", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadBytes(target), "[A]\nx=1\ny=2\n");
    EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
}

// Two instances of the program writing at once (both quitting, say) never
// lose each other's keys, and never leave a line that is not whole.
TEST_F(IniFileTest, WritersAtOnceLoseNoKeys) {
    constexpr int kEach = 300;
    WriteBytes(path, "[Window]\nLeft=1\n");
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        if (children[p] == 0) {
            int status = 0;
            try {
                IniFile ini(path);
                for (int i = 0; i < kEach; ++i) {
                    ini.WriteInteger("Recent", "p" + std::to_string(p) + "k" + std::to_string(i),
                                     i);
                }
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    IniFile ini(path);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(
                ini.ReadInteger("Recent", "p" + std::to_string(p) + "k" + std::to_string(i), -1),
                i);
        }
    }
    const std::string text = ReadBytes(path);
    ASSERT_TRUE(text.ends_with("\n"));
    auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // "[Window]", "Left=1", "", "[Recent]" or "p0k12=12".
    auto wellFormed = [&](std::string_view line) {
        if (line == "[Window]" || line == "Left=1" || line.empty() || line == "[Recent]") {
            return true;
        }
        const std::size_t k = line.find('k'), eq = line.find('=');
        return line.size() > 2 && line[0] == 'p' && (line[1] == '0' || line[1] == '1') && k == 2 &&
               eq != std::string_view::npos && digits(line.substr(3, eq - 3)) &&
               digits(line.substr(eq + 1));
    };
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size(); ++lines) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        EXPECT_TRUE(wellFormed(line)) << line;
        start = end + 1;
    }
    EXPECT_EQ(lines, 2u + 1 + 1 + 2 * kEach);  // with the blank line before [Recent]
}
