// The recently used files: list rules, menu entries and their settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "app/RecentUsedFilesMenu.h"
#include "support/IniFile.h"

namespace {

// Each test gets a new temporary folder holding settings.ini and a menu with Save, Settings, a
// separator and Exit. The recent-files list is anchored on Settings and capped at 5 entries, and
// every entry click is recorded in clicked.
class RecentFilesTest : public ::testing::Test {
  protected:
    // Members are built in declaration order. dir exists before ini takes its path, and menu and
    // clicked exist before files. Anchor() fills the menu before files receives the anchor, so
    // reordering the fields would break this constructor.
    RecentFilesTest()
        : ini(QFile::encodeName(dir.path()).toStdString() + "/settings.ini"),
          files(
              &menu, Anchor(), [this](QAction* item) { clicked.push_back(item); }, 5) {}

    // Entries go after the separator that follows this action, and they get a separator of their
    // own that closes the block before Exit.
    QAction* Anchor() {
        menu.addAction("保存(&S)");
        QAction* anchor = menu.addAction("設定(&P)...");
        menu.addSeparator();
        menu.addAction("終了(&X)");
        return anchor;
    }

    // The menu as text: "-" for a separator.
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (QAction* a : menu.actions()) {
            items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        }
        return items;
    }

    // Reads the list through Count and FileAt rather than from menu texts, so the order is checked
    // apart from the labels.
    std::vector<std::string> Listed() const {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < files.Count(); ++i) {
            paths.push_back(files.FileAt(i));
        }
        return paths;
    }

    void WriteSection(const std::vector<std::pair<std::string, std::string>>& keys) {
        for (const auto& [key, value] : keys) {
            ini.WriteString("RecentUsedFiles", key, value);
        }
    }

    QTemporaryDir dir;
    IniFile ini;
    QMenu menu;
    std::vector<QAction*> clicked;
    RecentUsedFilesMenu files;
};

using Strings = std::vector<std::string>;

}  // namespace

// Index 4 of the menu is the second entry (Save, Settings, separator, &1 b, &2 a), so its click
// reports /home/u/a.txt. FileOf on a non-entry action gives an empty path, and so does FileAt past
// the end.
TEST_F(RecentFilesTest, EntriesFollowTheAnchorMostRecentFirst) {
    EXPECT_EQ(Items(), (Strings{"保存(&S)", "設定(&P)...", "-", "終了(&X)"}));
    files.AddFile("/home/u/a.txt");
    EXPECT_EQ(Items(),
              (Strings{"保存(&S)", "設定(&P)...", "-", "&1 /home/u/a.txt", "-", "終了(&X)"}));
    files.AddFile("/home/u/b.txt");
    EXPECT_EQ(Items(), (Strings{"保存(&S)", "設定(&P)...", "-", "&1 /home/u/b.txt",
                                "&2 /home/u/a.txt", "-", "終了(&X)"}));
    // A click reports the entry; FileOf tells its path.
    menu.actions()[4]->trigger();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(std::string(files.FileOf(clicked[0])), "/home/u/a.txt");
    EXPECT_EQ(std::string(files.FileOf(menu.actions()[1])), "");
    EXPECT_EQ(std::string(files.FileAt(5)), "");
}

// Adding /a to /e gives e, d, c, b, a, and re-adding /c moves it to the front. /C counts as new,
// so the full list of 5 loses /a. That leaves 4 fixed items, 1 separator and 5 entries, with the
// first entry at index 3 and the fifth at index 7.
TEST_F(RecentFilesTest, AListedPathMovesToTheFrontAndTheSixthDropsTheOldest) {
    for (const char* p : {"/a", "/b", "/c", "/d", "/e"}) {
        files.AddFile(p);
    }
    files.AddFile("/c");
    EXPECT_EQ(Listed(), (Strings{"/c", "/e", "/d", "/b", "/a"}));
    // Paths here are compared byte for byte: other letter case is another file.
    files.AddFile("/C");
    EXPECT_EQ(Listed(), (Strings{"/C", "/c", "/e", "/d", "/b"}));
    EXPECT_EQ(Items().size(), 4u + 1 + 5);
    EXPECT_EQ(Items()[3], "&1 /C");
    EXPECT_EQ(Items()[7], "&5 /b");
}

// The ampersand is doubled so the menu shows it instead of taking it as a shortcut marker.
TEST_F(RecentFilesTest, AnAmpersandInAPathIsShownAsItself) {
    files.AddFile("/R&D/memo.txt");
    EXPECT_EQ(Items()[3], "&1 /R&&D/memo.txt");
}

// Num counts the keys read but at most 5 are kept. An empty value is skipped, a negative,
// non-numeric or missing Num yields nothing, and a repeated path keeps its lowest-numbered key.
TEST_F(RecentFilesTest, ReadFromIniTakesTheKeysUpToNum) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        Strings listed;
    };
    const std::vector<Case> cases = {
        {"seven, five kept",
         {{"Num", "7"},
          {"File1", "/1"},
          {"File2", "/2"},
          {"File3", "/3"},
          {"File4", "/4"},
          {"File5", "/5"},
          {"File6", "/6"},
          {"File7", "/7"}},
         {"/1", "/2", "/3", "/4", "/5"}},
        {"empty key skipped", {{"Num", "2"}, {"File1", "/1"}, {"File2", ""}}, {"/1"}},
        {"no keys", {{"Num", "2"}}, {}},
        {"keys beyond Num", {{"Num", "1"}, {"File1", "/1"}, {"File2", "/2"}}, {"/1"}},
        {"negative Num", {{"Num", "-3"}, {"File1", "/1"}}, {}},
        {"Num not a number", {{"Num", "two"}, {"File1", "/1"}}, {}},
        {"equal paths keep the lowest number",
         {{"Num", "3"}, {"File1", "/1"}, {"File2", "/2"}, {"File3", "/1"}},
         {"/1", "/2"}},
        {"no Num", {{"File1", "/1"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(ini.FileName()));
        WriteSection(c.keys);
        files.ReadFromIni(ini);
        EXPECT_EQ(Listed(), c.listed);
        // A separator comes only with entries.
        EXPECT_EQ(Items().size(), 4 + (c.listed.empty() ? 0 : 1 + c.listed.size()));
    }
    // From an empty list, AddFile brings one separator and one entry.
    files.AddFile("/new");
    EXPECT_EQ(Items(), (Strings{"保存(&S)", "設定(&P)...", "-", "&1 /new", "-", "終了(&X)"}));
}

// File4 to File6 are written before the list exists. The list holds /a, /b and /c because the last
// file added comes first. Writing deletes File4 and File5, which lie within the limit of 5, and
// leaves File6 untouched.
TEST_F(RecentFilesTest, WriteToIniWritesTheListedAndDeletesTheRestUpToFive) {
    WriteSection({{"File4", "/old4"}, {"File5", "/old5"}, {"File6", "/keep6"}});
    for (const char* p : {"/c", "/b", "/a"}) {
        files.AddFile(p);
    }
    files.WriteToIni(ini);
    EXPECT_EQ(ini.ReadInteger("RecentUsedFiles", "Num", -1), 3);
    EXPECT_EQ(ini.ReadString("RecentUsedFiles", "File1", ""), "/a");
    EXPECT_EQ(ini.ReadString("RecentUsedFiles", "File3", ""), "/c");
    EXPECT_FALSE(ini.ValueExists("RecentUsedFiles", "File4"));
    EXPECT_FALSE(ini.ValueExists("RecentUsedFiles", "File5"));
    EXPECT_EQ(ini.ReadString("RecentUsedFiles", "File6", ""), "/keep6");

    // Read back as it was written.
    files.ReadFromIni(ini);
    EXPECT_EQ(Listed(), (Strings{"/a", "/b", "/c"}));

    // Once the list is cleared, writing stores Num 0 and removes File1, and the menu drops both
    // the entries and their separator.
    files.ClearEntries();
    files.WriteToIni(ini);
    EXPECT_EQ(ini.ReadInteger("RecentUsedFiles", "Num", -1), 0);
    EXPECT_FALSE(ini.ValueExists("RecentUsedFiles", "File1"));
    EXPECT_EQ(Items().size(), 4u);
}

// AddFile rejects paths containing LF or CR, so only /a is listed and written, with Num 1.
TEST_F(RecentFilesTest, NamesWithLineBreaksAreNotListedAndTheRestIsWrittenWhole) {
    files.AddFile("/a");
    files.AddFile("/two\nlines.txt");
    files.AddFile("/cr\rname.txt");
    EXPECT_EQ(Listed(), Strings{"/a"});
    files.WriteToIni(ini);
    EXPECT_EQ(ini.ReadInteger("RecentUsedFiles", "Num", -1), 1);
    EXPECT_EQ(ini.ReadString("RecentUsedFiles", "File1", ""), "/a");
}
