// What the window tells about the book's file and never does to it unasked:
// a read-only book, a file that is no memo book, failures with the file and
// the system's reason, a book the file format cannot hold.

#include <sys/stat.h>

#include <QLabel>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
