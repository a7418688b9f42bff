// The document flow on its own, with the seam scripted and no main window:
// an open from the start of the read to the book taken (or its failure
// told), saves and the unsaved-changes question, and the watch on the book's
// file that reads it again when another program changed it.

#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/DiskWatch.h"
#include "app/DocumentFlow.h"
#include "app/RecentUsedFilesMenu.h"
#include "support/IniFile.h"
#include "support/Message.h"
#include "tests/ui/ScriptedSeam.h"
#include "ui/Settings.h"

namespace {

class DocumentFlowTest : public ::testing::Test {
  protected:
    DocumentFlowTest()
        : previousIni(GetIniFile().FileName()),
          recent(
              &menu, menu.addAction("設定(&P)..."), [](QAction*) {}, 5),
          flow(&parent, doc, recent) {
        SetIniFilePath(Path("settings.ini"));
    }
    ~DocumentFlowTest() override { SetIniFilePath(previousIni); }

    std::string Path(const std::string& name) const {
        return QFile::encodeName(dir.path()).toStdString() + "/" + name;
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Read(const std::string& path) {
        std::stringstream s;
        s << std::ifstream(path, std::ios::binary).rdbuf();
        return s.str();
    }
    // Opens `path` and waits for the open to end; the `read` it told.
    std::optional<bool> Open(const std::string& path) {
        QSignalSpy opened(&flow, &DocumentFlow::Opened);
        flow.Open(path);
        EXPECT_TRUE(flow.Loading());
        if (!opened.wait(5000)) {
            return std::nullopt;
        }
        return opened.first().first().toBool();
    }

    std::string previousIni;
    QTemporaryDir dir;
    ScriptedSeam seam;
    QWidget parent;
    QMenu menu;
    BroltMemoDoc doc;
    RecentUsedFilesMenu recent;
    DocumentFlow flow;
};

TEST_F(DocumentFlowTest, AnOpenReadsElsewhereAndTellsWhenTheBookIsTaken) {
    const std::string book = Write("book.txt", "apple\r\nred\r\n\r\n");
    QSignalSpy started(&flow, &DocumentFlow::LoadStarted);
    QSignalSpy named(&flow, &DocumentFlow::FileNameChanged);
    EXPECT_EQ(Open(book), true);
    EXPECT_EQ(started.first().first().toString(), "book.txt");
    EXPECT_FALSE(flow.Loading());
    EXPECT_EQ(doc.FileName(), book);
    EXPECT_EQ(doc.Data().Count(), 1u);
    EXPECT_EQ(named.size(), 1);
    EXPECT_EQ(std::string(recent.FileAt(0)), book);
    EXPECT_TRUE(seam.shown.empty());

    // A failure is shown, and the book stays.
    EXPECT_EQ(Open(Path("missing.txt")), false);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text.toStdString().substr(0, Message(13).size()), Message(13));
    EXPECT_EQ(doc.FileName(), book);

    // An open that another replaces is never told.
    QSignalSpy opened(&flow, &DocumentFlow::Opened);
    flow.Open(Path("missing.txt"));
    flow.Open(book);
    ASSERT_TRUE(opened.wait(5000));
    QTest::qWait(50);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().first().toBool());
}

TEST_F(DocumentFlowTest, SavesAndTheQuestionBeforeChangesAreGivenUp) {
    const std::string book = Write("book.txt", "apple\r\nred\r\n\r\n");
    ASSERT_EQ(Open(book), true);
    EXPECT_TRUE(flow.MayDiscard(DiscardFor::Replace));  // nothing to lose
    EXPECT_TRUE(seam.shown.empty());

    doc.SubmitSetMemo("kiwi", "green\n");
    seam.answers = {IDCANCEL, IDNO};
    EXPECT_FALSE(flow.MayDiscard(DiscardFor::Replace));
    EXPECT_TRUE(flow.MayDiscard(DiscardFor::Replace));
    EXPECT_EQ(seam.shown.size(), 2u);
    EXPECT_TRUE(doc.GetModified());

    // Yes saves over the book's own file, its previous version the backup.
    seam.Reset();
    seam.answers = {IDYES};
    EXPECT_TRUE(flow.MayDiscard(DiscardFor::Quit));
    EXPECT_FALSE(doc.GetModified());
    EXPECT_NE(Read(book).find("kiwi"), std::string::npos);
    EXPECT_EQ(Read(Path("book.bak")), "apple\r\nred\r\n\r\n");

    // Save As asks for a name, which the book takes.
    doc.SubmitSetMemo("lemon", "yellow\n");
    seam.saveNames = {QFile::decodeName(QByteArray::fromStdString(Path("copy.txt")))};
    EXPECT_EQ(flow.Save(false), SaveResult::Saved);
    EXPECT_EQ(doc.FileName(), Path("copy.txt"));
    EXPECT_EQ(std::string(recent.FileAt(0)), Path("copy.txt"));
}

TEST_F(DocumentFlowTest, TheWatchReadsABookAnotherProgramChangedAgain) {
    const std::string book = Write("book.txt", "apple\r\nred\r\n\r\n");
    ASSERT_EQ(Open(book), true);
    QSignalSpy reloaded(&flow, &DocumentFlow::Reloaded);
    QSignalSpy replacing(&flow, &DocumentFlow::Replacing);
    QSignalSpy replaced(&flow, &DocumentFlow::Replaced);
    // Another program saves a new version: the watch (DiskWatch) sees it.
    BroltMemoDoc other;
    other.Open(book);
    other.SubmitSetMemo("melon", "orange\n");
    ASSERT_EQ(other.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Saved);
    ASSERT_TRUE(reloaded.wait(5000));
    EXPECT_EQ(replacing.size(), 1);
    EXPECT_EQ(replaced.size(), 1);
    EXPECT_TRUE(doc.Exists("melon"));
    EXPECT_EQ(flow.Notice(), DiskNotice::None);

    // With changes of its own, the book stays; the next save merges.
    QSignalSpy state(&flow, &DocumentFlow::FileStateChanged);
    doc.SubmitSetMemo("kiwi", "green\n");
    other.Open(book);
    other.SubmitSetMemo("plum", "purple\n");
    ASSERT_EQ(other.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Saved);
    ASSERT_TRUE(QTest::qWaitFor([this] { return flow.Notice() == DiskNotice::Changed; }, 5000));
    EXPECT_FALSE(state.isEmpty());
    EXPECT_FALSE(doc.Exists("plum"));
    EXPECT_EQ(flow.Save(true), SaveResult::Saved);  // merged, and told
    EXPECT_TRUE(doc.Exists("plum"));
    EXPECT_TRUE(doc.Exists("kiwi"));
    EXPECT_EQ(seam.shown.size(), 1u);
}

// The watch alone: a burst of writes gives one look, and a file that comes
// back under its name after a rename is still watched.
TEST(DiskWatch, ABurstOfChangesGivesOneLook) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/book.txt";
    QFile(file).open(QIODevice::WriteOnly);
    int looks = 0;
    DiskWatch watch([&looks] { ++looks; }, nullptr);
    watch.Follow(QFile::encodeName(file).toStdString());
    for (int i = 0; i < 5; ++i) {
        QFile f(file);
        f.open(QIODevice::Append);
        f.write("x\n");
    }
    ASSERT_TRUE(QTest::qWaitFor([&looks] { return looks > 0; }, 5000));
    QTest::qWait(400);
    EXPECT_EQ(looks, 1);

    // Replaced by a rename, as every save does: still watched.
    QFile::remove(file);
    QFile replacement(dir.path() + "/new.txt");
    replacement.open(QIODevice::WriteOnly);
    replacement.close();
    QFile::rename(dir.path() + "/new.txt", file);
    ASSERT_TRUE(QTest::qWaitFor([&looks] { return looks > 1; }, 5000));
    QTest::qWait(400);
    const int before = looks;
    QFile again(file);
    again.open(QIODevice::Append);
    again.write("y\n");
    again.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return looks > before; }, 5000));
}

}  // namespace
