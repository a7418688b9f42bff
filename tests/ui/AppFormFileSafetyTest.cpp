// What the window tells about the book's file and never does to it unasked:
// a read-only book, a file that is no memo book, failures with the file and
// the system's reason, a book the file format cannot hold.

#include <sys/mount.h>
#include <sys/stat.h>

#include <QLabel>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/ui/AppFormFixture.h"

namespace {

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

TEST_F(AppFormTest, ReadOnlyBookIsShownAndNeverReplacedUnasked) {
    const std::string book = WriteBook("locked.txt", "apple\nred\n\n");
    const std::string bytes = ReadFile(book);
    ::chmod(book.c_str(), 0444);
    TBroltMemoAppForm& w = Start({FromPath(book)});
    auto* panel = w.findChild<QLabel*>("statusReadOnly");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->text(), "読み取り専用");
    EXPECT_EQ(w.windowTitle(), Title("locked.txt"));  // the title rule stands

    w.Document().SubmitSetMemo(Cp("kiwi"), Cp("green"));
    seam.answers = {IDNO};
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Cancelled);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.shown[0].text.contains("読み取り専用")) << seam.shown[0].text.toStdString();
    EXPECT_TRUE(w.Document().GetModified());

    // Yes saves under another name, which the book then takes.
    seam.Reset();
    seam.answers = {IDYES};
    seam.saveNames = {FromPath(Path("copy.txt"))};
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Saved);
    EXPECT_EQ(w.Document().FileName(), Path("copy.txt"));
    EXPECT_NE(ReadFile(Path("copy.txt")).find("kiwi"), std::string::npos);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(ReadFile(book), bytes);
    EXPECT_FALSE(std::filesystem::exists(Path("locked.bak")));
}

TEST_F(AppFormTest, FileErrorsNameTheFileAndTheSystemsReason) {
    Start();
    const std::string pipe = Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    struct Case {
        std::string path;
        QString reason;
    };
    const Case cases[] = {
        {Path("missing.txt"), QString::fromUtf8(std::strerror(ENOENT))},
        {pipe, "FIFO"},  // refused at once: the window never waits on it
    };
    for (const Case& c : cases) {
        seam.Reset();
        EXPECT_FALSE(OpenBook(c.path));
        ASSERT_EQ(seam.shown.size(), 1u);
        EXPECT_EQ(seam.shown[0].text, Msg(13));  // the message text as it stands
        EXPECT_EQ(seam.shown[0].style, 0x30u);
        EXPECT_TRUE(seam.shown[0].details.contains(FromPath(c.path)));
        EXPECT_TRUE(seam.shown[0].details.contains(c.reason))
            << seam.shown[0].details.toStdString();
    }
}

TEST_F(AppFormTest, FileThatIsNoMemoBookIsReportedWhenOpened) {
    const std::string binary = Path("program");
    std::ofstream(binary, std::ios::binary) << std::string(
        "\x7F"
        "ELF\0\0\x80\x01\n\xFD",
        10);
    Start();
    EXPECT_TRUE(OpenBook(binary));
    ASSERT_EQ(seam.shown.size(), 1u);
    const QString text = seam.shown[0].text;
    EXPECT_TRUE(text.contains("NUL バイト: 2 個")) << text.toStdString();
    EXPECT_TRUE(text.contains("正しくないバイト: 2 個")) << text.toStdString();
    EXPECT_TRUE(text.contains("書き戻されます")) << text.toStdString();
    EXPECT_EQ(seam.shown[0].style, 0x30u);
    EXPECT_EQ(seam.shown[0].details, FromPath(binary));

    seam.Reset();
    EXPECT_TRUE(OpenBook(WriteBook("memo.txt", "りんご\n赤い。\n\n")));
    EXPECT_TRUE(seam.shown.empty());
}

// A file the reader took in an unusual way says so at open, and what a save
// does: bytes after 0x1A stay, extra templates stay as memos, CR line ends
// become CR LF. None of these is a sign of a file that is no memo book.
TEST_F(AppFormTest, OddFilesSayWhatASaveDoesWithThem) {
    struct Case {
        std::string bytes;
        QString says;
        bool noMemoBook;
    };
    const Case cases[] = {
        {"apple\r\nred\r\n\r\n\x1A"
         "tail!",
         "終わりの印 (1Ah) の後の 5 バイトは読み込まれていません。"
         "保存しても、この部分はそのまま残ります。",
         true},
        {"T>one\nx\n\nT>two\ny\n\nT>three\n\nm\nz\n",
         "テンプレートが 2 個余分にありました。"
         "最後のものをテンプレートとし、ほかはメモとして残しました。",
         false},
        {"apple\rred\r\rbanana\ryellow\r\r",
         "このファイルの行末は CR だけです。CR を行末として読み込みました。"
         "保存すると行末は CR LF になります。",
         false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        seam.Reset();
        const std::string book = Path("odd.txt");
        std::ofstream(book, std::ios::binary) << c.bytes;
        EXPECT_TRUE(OpenBook(book));
        ASSERT_EQ(seam.shown.size(), 1u);
        const QString text = seam.shown[0].text;
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_EQ(text.contains("メモファイルではない"), c.noMemoBook) << text.toStdString();
        EXPECT_FALSE(text.contains("失われ")) << text.toStdString();
        EXPECT_EQ(seam.shown[0].style, 0x30u);
    }
}

// Deleting the one memo not beginning with "T>" leaves a book the file
// cannot hold: the save is refused, naming the memo, and nothing is lost.
TEST_F(AppFormTest, BookTheFileCannotHoldIsNotSaved) {
    const std::string book = WriteBook("tmpl.txt", "T>Contact\nPhone:\n\nA\nfirst\n\nT>x\ny\n\n");
    const std::string bytes = ReadFile(book);
    TBroltMemoAppForm& w = Start({FromPath(book)});
    w.Document().SubmitDeleteMemo("A");
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Failed);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.shown[0].text.contains("「T>x」")) << seam.shown[0].text.toStdString();
    EXPECT_EQ(ReadFile(book), bytes);
    EXPECT_TRUE(w.Document().GetModified());

    w.Document().Undo();
    w.Document().SubmitSetMemo("B", "b\n");
    seam.Reset();
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Saved);
    EXPECT_TRUE(seam.shown.empty());
}

// A book bind-mounted over its name (as containers and sandboxes do) cannot
// be replaced: the save says what failed and offers another name. Mounts are
// made only in a mount namespace of the test's own (the ui_private_mounts
// test runs this one so).
TEST_F(AppFormTest, ABindMountedBookSaysWhatFailedAndOffersAnotherName) {
    if (qEnvironmentVariable("MEMO_PRIVATE_MOUNTS") != "1") {
        GTEST_SKIP() << "run by the test ui_private_mounts, in a mount namespace of its own";
    }
    const std::string source = WriteBook("source.txt", "apple\nred\n\n");
    const std::string book = WriteBook("book.txt", "apple\nred\n\n");
    ASSERT_EQ(::mount(source.c_str(), book.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    TBroltMemoAppForm& w = Start({FromPath(book)});
    w.Document().SubmitSetMemo(Cp("kiwi"), Cp("green\n"));

    seam.answers = {IDNO};
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Failed);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.shown[0].text.contains("マウント")) << seam.shown[0].text.toStdString();
    EXPECT_FALSE(seam.shown[0].text.contains("バックアップ"));
    EXPECT_EQ(seam.shown[0].style, unsigned{MB_YESNO | MB_ICONQUESTION});
    EXPECT_TRUE(w.Document().GetModified());

    seam.Reset();
    seam.answers = {IDYES};
    seam.saveNames = {FromPath(Path("copy.txt"))};
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Saved);
    EXPECT_EQ(w.Document().FileName(), Path("copy.txt"));
    EXPECT_NE(ReadFile(Path("copy.txt")).find("kiwi"), std::string::npos);
    EXPECT_EQ(ReadFile(source), "apple\nred\n\n");  // untouched
    window.reset();
    ::umount(book.c_str());
}
