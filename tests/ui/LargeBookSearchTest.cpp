// A book large enough that the window searches it on another thread: a
// search from the find dialog, the search in force made again for a book
// opened or read again, and after a change in the window. Meanwhile the
// window says it is busy and steps through no stale hits; then the hits and
// the selection are what a small book gives at once.

#include <QCursor>
#include <QStatusBar>

#include <string>

#include "document/BroltMemoDoc.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

// More memos than the window searches at once: "memo00000" ... with the
// content "fizz" in every third one, "buzz" in the others.
std::string LargeBook() {
    std::string text;
    char headword[16];
    for (int i = 0; i < 30000; ++i) {
        std::snprintf(headword, sizeof headword, "memo%05d", i);
        text += std::string(headword) + (i % 3 == 0 ? "\nfizz\n\n" : "\nbuzz\n\n");
    }
    return text;
}

}  // namespace

class LargeBookSearchTest : public MainWindowTest {
  protected:
    bool WaitForSearch() {
        return WaitFor([this] { return !window->Browser().Searching(); });
    }
    // Busy as the user sees it: the cursor, the status bar, and no stepping.
    bool ShowsBusy() {
        window->UpdateActions();
        return window->testAttribute(Qt::WA_SetCursor) &&
               window->cursor().shape() == Qt::BusyCursor &&
               window->statusBar()->currentMessage() == "検索しています…" &&
               !Act("actFindNext")->isEnabled() && !Act("actFindPrev")->isEnabled();
    }
};

TEST_F(LargeBookSearchTest, AFindFromTheDialogIsShownWhenThrough) {
    StartWith(LargeBook());
    Find("buzz");
    ASSERT_TRUE(WaitForSearch());
    Select("memo00004");

    Find("fizz");
    EXPECT_TRUE(window->Browser().Searching());
    EXPECT_TRUE(ShowsBusy());
    EXPECT_EQ(seam.beeps, 1);  // the search before, not this one
    ASSERT_TRUE(WaitForSearch());
    EXPECT_FALSE(ShowsBusy());
    EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(window->Browser().Hits().Count(), 10000u);
    EXPECT_EQ(Selected(), "memo00000");
    EXPECT_EQ(seam.beeps, 2);
    EXPECT_TRUE(Act("actFindNext")->isEnabled());
    Run("actFindNext");
    EXPECT_EQ(Selected(), "memo00003");

    // Nothing found: told once it is through; the selection goes, as at once.
    Find("nowhere");
    EXPECT_TRUE(seam.shown.empty());
    ASSERT_TRUE(WaitForSearch());
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, Msg(22));
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(seam.beeps, 2);
}

TEST_F(LargeBookSearchTest, TheSearchInForceFollowsABookOpenedReadAgainOrChanged) {
    StartWith("apple\nfizz\n\n");
    Find("fizz");
    ASSERT_EQ(window->Browser().Hits().Count(), 1u);  // a small book: at once
    const std::string large = WriteBook("large.txt", LargeBook());
    ASSERT_TRUE(OpenBook(large));
    // Never the old book's hits on the new one.
    EXPECT_TRUE(window->Browser().Hits().Empty());
    EXPECT_TRUE(ShowsBusy());
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ(window->Browser().Hits().Count(), 10000u);
    EXPECT_EQ(Selected(), "");

    // Read again after another program changed it, with only the hits
    // shown: the selected memo is selected again once the hits are there.
    Select("memo00003");
    window->Browser().SetHitsOnly(true);
    BroltMemoDoc other;
    other.Open(large);
    other.SubmitSetMemo("memo00005", "fizz too\n");
    ASSERT_EQ(other.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Saved);
    window->Flow().LookAtDisk();
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ(window->Browser().Hits().Count(), 10001u);
    EXPECT_EQ(Rows(), 10001);
    EXPECT_EQ(Selected(), "memo00003");
    EXPECT_TRUE(Model()->IsHit(window->Browser().SelectedRow()));

    // A memo added in the window: its mark comes with the others, which
    // stay meanwhile.
    window->Browser().SetHitsOnly(false);
    RunEditDialog("actAddMemo", "memo99999", "fizz");
    EXPECT_EQ(window->Browser().Hits().Count(), 10001u);
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ(window->Browser().Hits().Count(), 10002u);
    EXPECT_EQ(Selected(), "memo99999");
    EXPECT_TRUE(Model()->IsHit(RowOf("memo99999")));
}
