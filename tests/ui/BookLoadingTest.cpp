// A book read on another thread while the window stays usable: what works
// and what waits meanwhile, when the book is taken, and what becomes of a
// load that another open or closing the window makes pointless.

#include <QCursor>
#include <QStatusBar>
#include <QTimer>

#include "app/RecentUsedFilesMenu.h"
#include "support/FileVersion.h"
#include "tests/ui/Gate.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

const char kBook[] = "apple\nred\n\nbanana\nyellow\n\ncherry\nred fruit\n\n";
const char kOther[] = "kiwi\ngreen\n\nlemon\nyellow\n\n";

}  // namespace

class BookLoadingTest : public MainWindowTest {
  protected:
    // The enabled state as the user finds it: at idle, and when a menu opens.
    bool Enabled(const char* name) {
        window->UpdateActions();
        emit window->findChild<QMenu*>("EditMenu")->aboutToShow();
        return Act(name)->isEnabled();
    }
    QString StatusMessage() { return window->statusBar()->currentMessage(); }
    bool BusyCursor() {
        return window->testAttribute(Qt::WA_SetCursor) &&
               window->cursor().shape() == Qt::BusyCursor;
    }
};

TEST_F(BookLoadingTest, WhileABookIsReadOnlyWhatLeavesTheOldOneAloneWorks) {
    StartWith(kBook);
    window->Document().SubmitSetMemo(Cp("date"), Cp("brown\n"));
    window->Browser().ShowBook(false);
    Select("apple");
    const std::string other = WriteBook("other.txt", kOther);

    window->Flow().Open(other);  // as the commands do, after the question
    ASSERT_TRUE(window->Flow().Loading());
    EXPECT_TRUE(BusyCursor());
    EXPECT_TRUE(StatusMessage().contains("other.txt")) << StatusMessage().toStdString();
    for (const char* name : {"actNew", "actSave", "SaveAsItem", "actUndo", "actAddMemo",
                             "actEditMemo", "actDelMemo", "EditTemplateItem", "actFind"}) {
        EXPECT_FALSE(Enabled(name)) << name;
    }
    for (const char* name :
         {"actOpen", "SettingItem", "ExitItem", "ExitWithCancelItem", "AboutItem"}) {
        EXPECT_TRUE(Enabled(name)) << name;
    }
    // Past the rules (a rule not yet asked again, a double click): nothing
    // changes the book that is about to go.
    bool edited = false;  // a dialog came: this runs within it
    QTimer::singleShot(0, window.get(), [&edited] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            edited = true;
            dialog->reject();
        }
    });
    DoubleClickList();
    Act("actDelMemo")->setEnabled(true);
    Act("actDelMemo")->trigger();
    EXPECT_FALSE(edited);
    EXPECT_EQ(Headwords(), (std::vector<std::string>{"apple", "banana", "cherry", "date"}));

    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(window->windowTitle(), Title("other.txt"));
    EXPECT_EQ(Headwords(), (std::vector<std::string>{"kiwi", "lemon"}));
    EXPECT_FALSE(window->Document().GetModified());
    EXPECT_FALSE(BusyCursor());
    EXPECT_TRUE(StatusMessage().isEmpty());
    EXPECT_TRUE(Enabled("actAddMemo"));
    EXPECT_TRUE(seam.shown.empty());
    // The version read is the book's, and the watch follows it.
    EXPECT_TRUE(window->Document().DiskVersion().exists);
    EXPECT_TRUE(window->Document().DiskVersion().SameStat(ReadFileVersion(other)));
    BroltMemoDoc outside;
    outside.Open(other);
    outside.SubmitSetMemo(Cp("melon"), Cp("orange\n"));
    ASSERT_EQ(outside.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Saved);
    EXPECT_TRUE(WaitFor([this] { return RowOf("melon") >= 0; }));
}

// Another program writes the book while it is read: whichever version the
// read met, the window ends up showing the new one.
TEST_F(BookLoadingTest, AChangeOnDiskDuringTheReadShowsOnceTheBookIsTaken) {
    Start();
    const std::string other = WriteBook("other.txt", kOther);
    window->Flow().Open(other);
    BroltMemoDoc outside;
    outside.Open(other);
    outside.SubmitSetMemo(Cp("melon"), Cp("orange\n"));
    ASSERT_EQ(outside.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Saved);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(WaitFor([this] { return RowOf("melon") >= 0; }));
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(BookLoadingTest, ABookReadWhileADialogIsOpenIsTakenWhenItCloses) {
    StartWith(kBook);
    window->Flow().Open(WriteBook("other.txt", kOther));
    auto about = AnswerNextDialog([this](QDialog* box) {
        EXPECT_TRUE(WaitFor([this] { return BookReadNotTaken(); }));
        QCoreApplication::processEvents();  // the loader's word that it is there
        EXPECT_TRUE(window->Flow().Loading());
        EXPECT_EQ(window->windowTitle(), Title("book.txt"));
        box->reject();
    });
    Run("AboutItem");
    EXPECT_TRUE(*about);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(window->windowTitle(), Title("other.txt"));
}

// The window shows at once; the book fills it, and what went wrong shows
// over it, once the read has ended.
TEST_F(BookLoadingTest, AtStartTheWindowShowsBeforeTheBookAndItsMessages) {
    const std::string book = WriteBook("book.txt", kBook);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        QStringList messages;  // after the read
        int rows;
    };
    const Case cases[] = {
        {"a book", {book}, {}, 3},
        {"a missing last book", {}, {Msg(13)}, 0},
    };
    Ini().WriteBool("Operation", "OpenLastFile", true);
    Ini().WriteInteger("RecentUsedFiles", "Num", 1);
    Ini().WriteString("RecentUsedFiles", "File1", Path("gone.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.Reset();
        window = std::make_unique<TBroltMemoAppForm>();
        window->FormCreate(c.arguments);  // as the program starts
        EXPECT_TRUE(window->Flow().Loading());
        EXPECT_EQ(Rows(), 0);
        EXPECT_EQ(window->windowTitle(), Title("新規"));
        EXPECT_TRUE(seam.shown.empty());
        window->show();
        ASSERT_TRUE(WaitForLoad());
        EXPECT_EQ(seam.Texts(), c.messages);
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(BookLoadingTest, AnOpenDuringAReadReplacesIt) {
    Start();
    std::vector<bool> ends;
    QObject::connect(&window->Flow(), &DocumentFlow::Opened,
                     [&ends](bool read) { ends.push_back(read); });
    const std::string other = WriteBook("other.txt", kOther);
    window->Flow().Open(Path("missing.txt"));
    window->Flow().Open(other);
    ASSERT_TRUE(WaitForLoad());
    QCoreApplication::processEvents();  // anything further the first read left
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_TRUE(seam.shown.empty()) << "the first read's failure is nobody's concern";
    EXPECT_EQ(window->windowTitle(), Title("other.txt"));
    ASSERT_EQ(window->RecentFiles().Count(), 1u);
    EXPECT_EQ(std::string(window->RecentFiles().FileAt(0)), other);
}

// A read that never ends (a hung network mount): quitting lets go of it and
// of the searches without waiting, and still writes the settings; the
// window goes while the read is blocked.
TEST_F(BookLoadingTest, QuittingNeverWaitsForARead) {
    StartWith(kBook);
    auto gate = std::make_shared<Gate>();
    window->Flow().SetBookReader([gate](const std::string& path, BookLoader::Book& book) {
        gate->Wait();
        BroltMemoDoc::Load(path, book);
    });
    window->Flow().Open(WriteBook("other.txt", kOther));
    ASSERT_TRUE(gate->Reached());
    window->Browser().SearchAsTyped(Cp("red"));
    Ini().DeleteKey("Window", "EntryWordWidth");

    EXPECT_TRUE(window->close());
    window->LeaveWork();
    window.reset();
    EXPECT_TRUE(gate->Holding()) << "the read was waited for";
    EXPECT_TRUE(Ini().ValueExists("Window", "EntryWordWidth"));
    EXPECT_TRUE(seam.shown.empty());
    gate->Open();  // the read runs out on its own thread, which frees its book
}

TEST_F(BookLoadingTest, ClosingDuringAReadQuitsAndDropsTheBook) {
    StartWith(kBook);
    bool opened = false;
    QObject::connect(&window->Flow(), &DocumentFlow::Opened, [&opened](bool) { opened = true; });
    window->Flow().Open(WriteBook("other.txt", kOther));
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Flow().Loading());
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(window->Document().FileName(), Path("book.txt"));
    EXPECT_TRUE(seam.shown.empty());
    window.reset();  // waits for a read still under way
}
