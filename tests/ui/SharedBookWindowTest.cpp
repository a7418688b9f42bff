// A book that another program writes while the window has it open: the save
// that merges, the question about conflicts and each of its answers, a book
// deleted or renamed away, and the look at the file when the window is
// activated or the watch fires. The other program is the core's own save, as
// bmemo uses it.

#include <sys/stat.h>

#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>

#include "app/MergeTexts.h"
#include "document/BroltMemoDoc.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

const char kBook[] = "apple\nred\n\nbanana\nyellow\n\ncherry\nred fruit\n\n";

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The memos of the book on disk, UTF-8 headword to content.
std::map<std::string, std::string> OnDisk(const std::string& path) {
    BroltMemoData data;
    data.LoadFromFile(path);
    std::map<std::string, std::string> memos;
    for (std::size_t i = 0; i < data.Count(); ++i) {
        memos[cp932::ToUtf8(std::string(data.HeadwordAt(i)))] =
            cp932::ToUtf8(std::string(data.ContentAt(i)));
    }
    return memos;
}

using Memos = std::map<std::string, std::string>;

}  // namespace

class SharedBookWindowTest : public MainWindowTest {
  protected:
    std::string Book() { return Path("book.txt"); }

    // Another program changes the book on disk, saving as bmemo does.
    void Outside(const std::function<void(BroltMemoDoc&)>& change) {
        BroltMemoDoc other;
        other.Open(Book());
        change(other);
        ASSERT_NE(other.SaveOwnFile(ConflictChoice::KeepBoth).status,
                  BroltMemoDoc::SaveStatus::NeedsName);
    }
    void OutsideSets(const std::string& headword, const std::string& content) {
        Outside([&](BroltMemoDoc& d) { d.SubmitSetMemo(Cp(headword), Cp(content)); });
    }

    // A change made in the window.
    void WindowSets(const std::string& headword, const std::string& content) {
        window->Document().SubmitSetMemo(Cp(headword), Cp(content));
        window->Browser().ShowBook(false);
    }

    QLabel* Notice(const char* name) { return window->findChild<QLabel*>(name); }
    bool Shows(const char* name) { return !Notice(name)->isHidden(); }
    QString StatusMessage() { return window->statusBar()->currentMessage(); }
};

// Ctrl+S, and Save As to the book's own name, merge what another program
// added with what the window added, tell so in one message, show the merged
// book with the selection kept and keep the other version as the backup.
TEST_F(SharedBookWindowTest, SaveMergesAnotherProgramsChangesAndSaysSo) {
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Save As to its own name" : "Save");
        StartWith(kBook);
        Select("banana");
        WindowSets("kiwi", "green\n");
        Select("banana");
        OutsideSets("date", "brown\n");
        const std::string theirs = ReadFile(Book());
        seam.Reset();
        if (saveAs) {
            seam.saveNames = {FromPath(Book())};
        }
        EXPECT_EQ(window->Flow().Save(!saveAs), SaveResult::Saved);

        ASSERT_EQ(seam.shown.size(), 1u);
        EXPECT_EQ(seam.shown[0].style, unsigned{MB_ICONINFORMATION});
        EXPECT_TRUE(seam.shown[0].text.contains("「book.txt」"))
            << seam.shown[0].text.toStdString();
        EXPECT_TRUE(seam.shown[0].text.contains("まとめて保存しました"));
        EXPECT_TRUE(seam.shown[0].details.contains("こちらの変更: 1 件"))
            << seam.shown[0].details.toStdString();
        EXPECT_TRUE(seam.shown[0].details.contains("ディスク上の変更: 1 件"));
        EXPECT_FALSE(seam.shown[0].details.contains("違う変更"));

        const Memos merged = {{"apple", "red\n"},
                              {"banana", "yellow\n"},
                              {"cherry", "red fruit\n"},
                              {"date", "brown\n"},
                              {"kiwi", "green\n"}};
        EXPECT_EQ(OnDisk(Book()), merged);
        EXPECT_EQ(ReadFile(Path("book.bak")), theirs);
        EXPECT_EQ(Headwords(),
                  (std::vector<std::string>{"apple", "banana", "cherry", "date", "kiwi"}));
        EXPECT_EQ(Selected(), "banana");
        EXPECT_FALSE(window->Document().GetModified());
        EXPECT_FALSE(window->Document().CanUndo());

        // Saved again with nothing new on disk: written without a word.
        WindowSets("fig", "purple\n");
        seam.Reset();
        EXPECT_EQ(window->Flow().Save(true), SaveResult::Saved);
        EXPECT_TRUE(seam.shown.empty());
    }
}

// The same memo changed differently in the window and on disk: the question
// lists it, keeping both is the default button, and every answer does what
// it says; not saving writes nothing and keeps the window's changes.
TEST_F(SharedBookWindowTest, ConflictsAreAskedKeepingBothByDefault) {
    struct Row {
        const char* answer;
        int choice;
        SaveResult result;
        Memos disk;
        const char* outcome;  // in the message after the save
    };
    const Row rows[] = {
        {"Enter",
         ScriptedSeam::kEnter,
         SaveResult::Saved,
         {{"apple", "green\n"}, {"apple(2)", "gold\n"}, {"banana", "ripe\n"}, {"cherry", "dark\n"}},
         "こちらの版を「apple」に、ディスク上の版を「apple(2)」に残しました"},
        {"keep ours",
         1,
         SaveResult::Saved,
         {{"apple", "green\n"}, {"banana", "ripe\n"}, {"cherry", "dark\n"}},
         "「apple」（両方で変更）: こちらの版を残しました"},
        {"keep theirs",
         2,
         SaveResult::Saved,
         {{"apple", "gold\n"}, {"banana", "ripe\n"}, {"cherry", "dark\n"}},
         "「apple」（両方で変更）: ディスク上の版を残しました"},
        {"don't save",
         3,
         SaveResult::Cancelled,
         {{"apple", "gold\n"}, {"banana", "yellow\n"}, {"cherry", "dark\n"}},
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        StartWith(kBook);
        WindowSets("apple", "green\n");
        WindowSets("banana", "ripe\n");
        Outside([&](BroltMemoDoc& d) {
            d.SubmitSetMemo("apple", "gold\n");
            d.SubmitSetMemo("cherry", "dark\n");
        });
        seam.Reset();
        seam.chosen = {row.choice};
        EXPECT_EQ(window->Flow().Save(true), row.result);

        ASSERT_GE(seam.shown.size(), 1u);
        const ScriptedSeam::Shown& question = seam.shown[0];
        EXPECT_EQ(question.choices,
                  (QStringList{"両方残す", "こちらを優先", "ディスク上を優先", "保存しない"}));
        EXPECT_EQ(question.defaultChoice, 0);
        EXPECT_TRUE(question.text.contains("・「apple」（両方で変更）"))
            << question.text.toStdString();
        EXPECT_TRUE(question.details.contains("こちら 1 件、ディスク上 1 件"))
            << question.details.toStdString();
        EXPECT_EQ(OnDisk(Book()), row.disk);
        if (row.outcome) {
            // One box: the question; the status bar tells the merge.
            EXPECT_EQ(seam.shown.size(), 1u);
            EXPECT_TRUE(StatusMessage().contains("まとめて保存しました"))
                << StatusMessage().toStdString();
            EXPECT_FALSE(window->Document().GetModified());
            EXPECT_EQ(Rows(), static_cast<int>(row.disk.size()));
        } else {
            EXPECT_EQ(seam.shown.size(), 1u);
            EXPECT_TRUE(window->Document().GetModified());
            EXPECT_EQ(cp932::ToUtf8(std::string(window->Document().Content("apple"))), "green\n");
            // Closing asks to save; not saving at the question keeps the window open.
            seam.Reset();
            seam.answers = {IDYES};
            seam.chosen = {3};
            EXPECT_FALSE(window->close());
            EXPECT_EQ(OnDisk(Book()), row.disk);
        }
    }
}

// A deletion against a change, and the template changed on both sides:
// Enter keeps the changed memo and both templates, and the question says
// where each would go: no report follows it.
TEST_F(SharedBookWindowTest, TheQuestionTellsWhereEachConflictGoes) {
    TBroltMemoAppForm& w = StartWith(std::string("T>Contact\nPhone:\n\n") + kBook);
    w.Document().SubmitDeleteMemo("banana");
    w.Document().SubmitSetTemplate("Contact", "Phone: ours\n");
    w.Browser().ShowBook(false);
    Outside([](BroltMemoDoc& d) {
        d.SubmitSetMemo("banana", "brown\n");
        d.SubmitSetTemplate("Contact", "Phone: theirs\n");
    });
    seam.chosen = {ScriptedSeam::kEnter};
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Saved);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(
        seam.shown[0].text.contains("・「banana」（こちらで削除、ディスク上で変更）\n"
                                    "・テンプレート「Contact」（両方で変更）"))
        << seam.shown[0].text.toStdString();
    EXPECT_TRUE(seam.shown[0].details.contains(
        "・「banana」（こちらで削除、ディスク上で変更）: ディスク上の版を残しました\n"
        "・テンプレート「Contact」（両方で変更）: こちらの版をテンプレートに、"
        "ディスク上の版をメモ「Contact」に残しました"))
        << seam.shown[0].details.toStdString();
    EXPECT_EQ(OnDisk(Book()), (Memos{{"Contact", "Phone: theirs\n"},
                                     {"apple", "red\n"},
                                     {"banana", "brown\n"},
                                     {"cherry", "red fruit\n"}}));
    EXPECT_EQ(w.Document().TemplateContent(), "Phone: ours\n");
}

// Two different sets of bytes after 0x1A (a merge of three files can meet
// them; the window's own book never changes its tail) are named in the
// question and the message, with what each answer does.
TEST(MergeTexts, BytesAfterTheEndMarkChangedOnBothSides) {
    MergeReport report;
    report.conflicts.push_back({MergeConflict::Kind::UnreadTail, {}, {}});
    const QString head = "・ファイルの終わりの印 (1Ah) の後の読み込まれない部分（両方で変更）";
    EXPECT_TRUE(ConflictQuestion("book.txt", report, TextEncoding::Cp932).contains(head));
    EXPECT_TRUE(ConflictQuestionDetails(report, TextEncoding::Cp932)
                    .contains("こちらの版の後にディスク上の版を続けて"));
    EXPECT_EQ(MergedDetails(report, ConflictChoice::KeepBoth, TextEncoding::Cp932),
              "両方で違う変更があったもの:\n" + head +
                  ": 両方で変更されたため、こちらの版の後にディスク上の版を続けて、"
                  "両方を残しました");
    EXPECT_TRUE(MergedDetails(report, ConflictChoice::KeepOurs, TextEncoding::Cp932)
                    .endsWith("こちらの版を残しました"));
    EXPECT_TRUE(MergedDetails(report, ConflictChoice::KeepTheirs, TextEncoding::Cp932)
                    .endsWith("ディスク上の版を残しました"));
}

// An answer that drops text holds only for the conflicts the user saw: a
// change on disk during the question is asked about again.
TEST_F(SharedBookWindowTest, AChangeDuringTheQuestionIsAskedAboutAgain) {
    StartWith(kBook);
    WindowSets("apple", "green\n");
    OutsideSets("apple", "gold\n");
    seam.whileChoosing = [this] {
        seam.whileChoosing = nullptr;
        OutsideSets("apple", "blue\n");
    };
    seam.chosen = {1, 1};  // keep ours, twice
    EXPECT_EQ(window->Flow().Save(true), SaveResult::Saved);
    ASSERT_EQ(seam.shown.size(), 2u);  // two questions, no report
    EXPECT_FALSE(seam.shown[1].choices.isEmpty());
    EXPECT_EQ(OnDisk(Book()),
              (Memos{{"apple", "green\n"}, {"banana", "yellow\n"}, {"cherry", "red fruit\n"}}));
}

// A book deleted or renamed away: the status bar says so, and the next save
// asks for a name, the old one offered first; no answer loses the changes.
TEST_F(SharedBookWindowTest, ABookGoneFromDiskAsksForANameTheOldOneFirst) {
    const std::function<void(const std::string&)> gone[] = {
        [](const std::string& book) { fs::remove(book); },
        [this](const std::string& book) { fs::rename(book, Path("renamed.txt")); },
    };
    for (const auto& takeAway : gone) {
        fs::remove(Path("renamed.txt"));
        StartWith(kBook);
        WindowSets("kiwi", "green\n");
        takeAway(Book());
        window->Flow().LookAtDisk();
        EXPECT_TRUE(Shows("statusGone"));
        EXPECT_EQ(Notice("statusGone")->text(), "ディスク上にありません");

        // No at the question, then cancelling the dialog: nothing written.
        seam.Reset();
        seam.answers = {IDNO, IDYES};
        seam.saveNames = {""};
        EXPECT_EQ(window->Flow().Save(true), SaveResult::Cancelled);
        EXPECT_EQ(window->Flow().Save(true), SaveResult::Cancelled);
        ASSERT_EQ(seam.shown.size(), 2u);
        EXPECT_TRUE(seam.shown[0].text.contains("「book.txt」はディスク上にありません"))
            << seam.shown[0].text.toStdString();
        EXPECT_EQ(seam.shown[0].style, unsigned{MB_YESNO | MB_ICONQUESTION});
        EXPECT_EQ(seam.savePresets, QStringList{FromPath(Book())});
        EXPECT_FALSE(fs::exists(Book()));
        EXPECT_TRUE(window->Document().GetModified());

        seam.Reset();
        seam.answers = {IDYES};
        seam.saveNames = {FromPath(Book())};
        EXPECT_EQ(window->Flow().Save(true), SaveResult::Saved);
        EXPECT_EQ(OnDisk(Book()).count("kiwi"), 1u);
        EXPECT_FALSE(fs::exists(Path("book.bak")));
        EXPECT_FALSE(window->Document().GetModified());
        EXPECT_FALSE(Shows("statusGone"));
    }
    EXPECT_EQ(OnDisk(Path("renamed.txt")).count("kiwi"), 0u);
}

// A book deleted on disk without changes in the window: the window holds its
// only copy. Save stays enabled and quitting asks first; Enter (Yes) goes to
// the save dialog with the old name, and only No gives the memos up.
TEST_F(SharedBookWindowTest, AnUnchangedBookGoneFromDiskIsAskedForAtQuit) {
    StartWith(kBook);
    fs::remove(Book());
    window->Flow().LookAtDisk();
    window->UpdateActions();
    EXPECT_TRUE(Act("actSave")->isEnabled());

    // Cancel at the question, then cancel the dialog: the window stays.
    seam.answers = {IDCANCEL};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.shown[0].text.contains("「book.txt」はディスク上にありません"));
    EXPECT_EQ(seam.shown[0].style, unsigned{MB_YESNOCANCEL | MB_ICONQUESTION});
    seam.Reset();
    seam.answers = {IDYES};
    seam.saveNames = {""};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(seam.savePresets, QStringList{FromPath(Book())});

    // Yes and the old name: the book is back on disk, and the window closes.
    seam.Reset();
    seam.answers = {IDYES};
    seam.saveNames = {FromPath(Book())};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(OnDisk(Book()).count("banana"), 1u);

    // New and Open ask too; No gives the book up.
    fs::remove(Book());
    StartWith(kBook);
    fs::remove(Book());
    seam.Reset();
    seam.answers = {IDNO};
    Run("actNew");
    EXPECT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(window->Document().FileName().empty());
}

// Unmodified, the window reads a changed book again without a word but the
// status bar's: the selected headword stays selected, its new content shows,
// and the search in force marks the hits of the new content.
TEST_F(SharedBookWindowTest, AnUnmodifiedBookIsReloadedKeepingSelectionAndSearch) {
    StartWith(kBook);
    Find("red");
    EXPECT_EQ(window->Browser().Hits().Words(), (std::vector<std::string>{"apple", "cherry"}));
    Select("banana");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Outside([&](BroltMemoDoc& d) {
        d.SubmitSetMemo("aardvark", "not red\n");
        d.SubmitSetMemo("banana", "brown now\n");
        d.SubmitDeleteMemo("cherry");
    });
    seam.Reset();

    // Activation: the look comes at once, long before the watch settles,
    // and reads the book again on another thread.
    QSignalSpy reloaded(&window->Flow(), &DocumentFlow::Reloaded);
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(window.get(), &activation);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->Flow().Loading() || !reloaded.isEmpty());
    ASSERT_TRUE(reloaded.size() == 1 || reloaded.wait(5000));

    EXPECT_EQ(Headwords(), (std::vector<std::string>{"aardvark", "apple", "banana"}));
    EXPECT_EQ(Selected(), "banana");
    EXPECT_EQ(Content()->toPlainText(), "brown now\n");
    EXPECT_EQ(window->Browser().Hits().Words(), (std::vector<std::string>{"aardvark", "apple"}));
    EXPECT_TRUE(Model()->IsHit(RowOf("aardvark")));
    EXPECT_EQ(StatusMessage(), "ディスク上で変更されたため読み込み直しました");
    EXPECT_FALSE(window->Document().GetModified());
    EXPECT_TRUE(seam.shown.empty());

    // The watch: a further change shows without any activation.
    OutsideSets("banana", "red again\n");
    EXPECT_TRUE(WaitFor([this] { return Content()->toPlainText() == "red again\n"; }));
    EXPECT_EQ(Selected(), "banana");
    EXPECT_EQ(window->Browser().Hits().Words(),
              (std::vector<std::string>{"aardvark", "apple", "banana"}));
    EXPECT_TRUE(seam.shown.empty());
}

// A book opened through a symbolic link in another folder: another
// program's save goes to the link's target, and the watch sees it there.
TEST_F(SharedBookWindowTest, TheWatchFollowsASymbolicLinkToItsTarget) {
    fs::create_directory(Path("sync"));
    WriteBook("sync/book.txt", kBook);
    fs::create_symlink(Path("sync/book.txt"), Book());
    Start({FromPath(Book())}).show();
    OutsideSets("date", "brown\n");
    EXPECT_TRUE(fs::is_symlink(Book()));
    EXPECT_TRUE(WaitFor([this] { return RowOf("date") >= 0; }));
}

// Modified, the window keeps its book as it is and says in the status bar
// that the next save merges; no box interrupts the typing.
TEST_F(SharedBookWindowTest, AModifiedBookIsNotReloadedButTheStatusBarSaysTheSaveMerges) {
    StartWith(kBook);
    WindowSets("kiwi", "green\n");
    OutsideSets("date", "brown\n");
    EXPECT_TRUE(WaitFor([this] { return Shows("statusChangedOnDisk"); }));
    EXPECT_EQ(Notice("statusChangedOnDisk")->text(), "ディスク上で変更あり（保存時にマージ）");
    EXPECT_TRUE(Shows("statusModified"));
    EXPECT_EQ(RowOf("date"), -1);
    EXPECT_TRUE(window->Document().GetModified());
    EXPECT_TRUE(seam.shown.empty());

    EXPECT_EQ(window->Flow().Save(true), SaveResult::Saved);
    EXPECT_NE(RowOf("date"), -1);
    EXPECT_FALSE(Shows("statusChangedOnDisk"));
    EXPECT_FALSE(Shows("statusModified"));
}

// A file that cannot be read again (here: replaced by a pipe, which is
// refused) leaves the book as it was, with a notice; the next look reads it.
TEST_F(SharedBookWindowTest, AReloadThatFailsKeepsTheBookAndTriesAgain) {
    StartWith(kBook);
    Select("banana");
    fs::remove(Book());
    ASSERT_EQ(::mkfifo(Book().c_str(), 0644), 0);
    window->Flow().LookAtDisk();
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(Headwords(), (std::vector<std::string>{"apple", "banana", "cherry"}));
    EXPECT_EQ(Selected(), "banana");
    EXPECT_TRUE(Shows("statusUnreadable"));
    EXPECT_TRUE(Notice("statusUnreadable")->toolTip().contains(FromPath(Book())));
    EXPECT_TRUE(seam.shown.empty());

    fs::remove(Book());
    WriteBook("book.txt", "banana\nsweet\n\n");
    window->Flow().LookAtDisk();
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(Headwords(), std::vector<std::string>{"banana"});
    EXPECT_EQ(Selected(), "banana");
    EXPECT_FALSE(Shows("statusUnreadable"));
}

// A chmod while the book is open shows at the next look at the disk, at
// once (the book is then read again, its file's times changed).
TEST_F(SharedBookWindowTest, ABookMadeReadOnlyWhileOpenSaysSoAtTheNextLook) {
    StartWith(kBook);
    EXPECT_FALSE(Shows("statusReadOnly"));
    ASSERT_EQ(::chmod(Book().c_str(), 0444), 0);
    window->Flow().LookAtDisk();
    EXPECT_TRUE(Shows("statusReadOnly"));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(Shows("statusReadOnly"));
    ASSERT_EQ(::chmod(Book().c_str(), 0644), 0);
    window->Flow().LookAtDisk();
    EXPECT_FALSE(Shows("statusReadOnly"));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_FALSE(Shows("statusReadOnly"));
}
