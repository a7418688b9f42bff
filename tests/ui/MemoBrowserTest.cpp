// The memo browser on its own, with a document and no window: what it
// selects and shows, the search in force and its signals, only the hits,
// a deleted memo, a book replaced in place and a search typed.

#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

#include "app/EntryListModel.h"
#include "app/HeadwordView.h"
#include "app/MemoBrowser.h"
#include "document/BroltMemoDoc.h"
#include "support/Cp932.h"
#include "tests/ui/ScriptedSeam.h"

namespace {

std::string Cp(const std::string& utf8) {
    return cp932::EncodeUtf8(utf8);
}

class MemoBrowserTest : public ::testing::Test {
  protected:
    MemoBrowserTest() : browser(doc, nullptr) {
        // In list order: a, B, c, d, e. "流星" stands in the contents of a, B, d.
        for (const auto& [headword, content] :
             std::vector<std::pair<std::string, std::string>>{{"a", "x 流星\n"},
                                                              {"B", "流星\n"},
                                                              {"c", "none\n"},
                                                              {"d", "流星 y\n"},
                                                              {"e", "end\n"}}) {
            doc.Data().SetMemo(Cp(headword), Cp(content));
        }
        browser.resize(472, 300);
        browser.show();
        browser.ShowBook(true);
    }

    EntryListModel* Model() { return qobject_cast<EntryListModel*>(browser.List()->model()); }
    int Row(const std::string& utf8) { return static_cast<int>(doc.Data().IndexOf(Cp(utf8))); }
    // The headwords the list shows, in order.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            shown.push_back(cp932::ToUtf8(Model()->HeadwordAt(Model()->StoreRow(row))));
        }
        return shown;
    }
    std::string Selected() {
        const int row = browser.SelectedRow();
        return row < 0 ? "" : cp932::ToUtf8(Model()->HeadwordAt(row));
    }
    QString HeadwordShown() { return browser.findChild<HeadwordView*>()->Label()->text(); }

    ScriptedSeam seam;
    BroltMemoDoc doc;
    MemoBrowser browser;
};

using Names = std::vector<std::string>;

TEST_F(MemoBrowserTest, ShowsTheSelectedMemoAndTellsItsPosition) {
    QSignalSpy position(&browser, &MemoBrowser::PositionChanged);
    EXPECT_EQ(Shown(), (Names{"a", "B", "c", "d", "e"}));
    EXPECT_EQ(Selected(), "");
    EXPECT_FALSE(browser.ContentView()->isEnabled());

    browser.SelectRow(Row("c"));
    EXPECT_EQ(HeadwordShown(), "c");
    EXPECT_EQ(browser.ContentView()->toPlainText(), "none\n");
    EXPECT_TRUE(browser.ContentView()->isEnabled());
    ASSERT_FALSE(position.isEmpty());
    EXPECT_EQ(position.last(), (QList<QVariant>{3, 5}));
    EXPECT_EQ(browser.SelectedMemoText(), "c\nnone\n");

    // The document names the memo to select after a change.
    doc.SubmitSetMemo(Cp("f"), Cp("new\n"));
    browser.ShowBook(false);
    EXPECT_EQ(Selected(), "f");
    EXPECT_EQ(position.last(), (QList<QVariant>{6, 6}));

    // A deleted memo's row goes; the one below takes the selection, or the
    // one above at the end.
    browser.SelectRow(Row("d"));
    const int d = Row("d");
    doc.SubmitDeleteMemo(Cp("d"));
    browser.MemoDeleted(d);
    EXPECT_EQ(Selected(), "e");
    EXPECT_EQ(Shown(), (Names{"a", "B", "c", "e", "f"}));
}

// With nothing selected the first row is current but not selected; Down,
// Home and Space select it, as in a tree view, and Down goes on from there.
TEST_F(MemoBrowserTest, DownHomeAndSpaceWithNothingSelectedSelectTheFirstMemo) {
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Home, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        browser.SelectRow(-1);
        ASSERT_EQ(Selected(), "");
        QTest::keyClick(browser.List(), key);
        EXPECT_EQ(Selected(), "a");
        EXPECT_EQ(HeadwordShown(), "a");
    }
    QTest::keyClick(browser.List(), Qt::Key_Down);
    EXPECT_EQ(Selected(), "B");
}

TEST_F(MemoBrowserTest, TheSearchMarksStepsAndTellsItsHits) {
    QSignalSpy hits(&browser, &MemoBrowser::HitsChanged);
    QSignalSpy replaced(&browser, &MemoBrowser::SearchReplaced);
    browser.Find(Cp("流星"));
    EXPECT_EQ(browser.Hits().Count(), 3u);
    EXPECT_EQ(Selected(), "a");
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits.last().at(1).toInt(), 3);
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_TRUE(Model()->IsHit(Row("B")));
    EXPECT_FALSE(Model()->IsHit(Row("c")));

    browser.StepToHit(false);
    EXPECT_EQ(Selected(), "B");
    browser.StepToHit(false);
    EXPECT_EQ(Selected(), "d");  // c is no hit
    browser.StepToHit(false);
    EXPECT_EQ(seam.beeps, 1);  // no wrap-around
    EXPECT_EQ(Selected(), "d");

    // Only the hits shown: the selection kept, the position counts the hits.
    QSignalSpy position(&browser, &MemoBrowser::PositionChanged);
    browser.SetHitsOnly(true);
    EXPECT_EQ(Shown(), (Names{"a", "B", "d"}));
    EXPECT_EQ(Selected(), "d");
    EXPECT_EQ(position.last(), (QList<QVariant>{3, 3}));

    browser.ClearSearch();
    EXPECT_TRUE(browser.Hits().Text().empty());
    EXPECT_EQ(hits.last().at(0).value<std::string>(), "");
    EXPECT_EQ(Shown().size(), 5u);  // without a search, every memo
    EXPECT_EQ(Selected(), "d");
}

TEST_F(MemoBrowserTest, AMemoTheListDoesNotShowIsNeverLeftOnShow) {
    browser.Find(Cp("流星"));
    browser.SetHitsOnly(true);
    browser.SelectRow(Row("B"));
    ASSERT_EQ(HeadwordShown(), "B");
    // c is to be selected, but only the hits are shown.
    doc.SubmitSetMemo(Cp("c"), Cp("still none\n"));
    browser.ShowBook(false);
    EXPECT_EQ(Selected(), "");
    EXPECT_TRUE(HeadwordShown().isEmpty());
    EXPECT_TRUE(browser.ContentView()->toPlainText().isEmpty());
    EXPECT_FALSE(browser.ContentView()->isEnabled());
    EXPECT_FALSE(browser.HasSelectedText());
    EXPECT_TRUE(browser.SelectedMemoText().isEmpty());
}

TEST_F(MemoBrowserTest, ABookReplacedInPlaceKeepsTheSelectedHeadwordAndTheSearch) {
    browser.Find(Cp("流星"));
    browser.SelectRow(Row("d"));
    browser.KeepSelection();
    // Another program's version: d stays, B no longer hits, z does.
    BroltMemoDoc::LoadedBook other;
    other.data.SetMemo(Cp("B"), Cp("晴れ\n"));
    other.data.SetMemo(Cp("d"), Cp("流星 y\n"));
    other.data.SetMemo(Cp("z"), Cp("流星群\n"));
    doc.Adopt("other.txt", other);
    browser.ShowKeptSelection();
    EXPECT_EQ(Selected(), "d");
    EXPECT_EQ(browser.Hits().Count(), 2u);
    EXPECT_FALSE(Model()->IsHit(Row("B")));
    EXPECT_TRUE(Model()->IsHit(Row("z")));
}

TEST_F(MemoBrowserTest, ATypedSearchRunsElsewhereAndIsTakenWhenItIsTheLatest) {
    QSignalSpy replaced(&browser, &MemoBrowser::SearchReplaced);
    browser.SearchAsTyped(Cp("流"));
    browser.TypingGoesOn();  // a keystroke made it stale
    browser.SearchAsTyped(Cp("end"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return browser.Hits().Text() == Cp("end"); }, 5000));
    EXPECT_EQ(browser.Hits().Words(), std::vector<std::string>{"e"});
    EXPECT_EQ(Selected(), "e");
    EXPECT_TRUE(replaced.isEmpty());  // the field's own search
    QTest::qWait(50);
    EXPECT_EQ(browser.Hits().Text(), Cp("end"));  // the stale one never arrives

    browser.SearchAsTyped({});  // an empty text ends the search
    EXPECT_TRUE(browser.Hits().Text().empty());
}

TEST_F(MemoBrowserTest, ALongHeadwordWrapsWithinAFewLines) {
    std::string paragraph;
    for (int i = 0; i < 400; ++i) {
        paragraph += "a word ";
    }
    doc.Data().SetMemo(paragraph, "x\n");
    browser.ShowBook(false);
    auto* view = browser.findChild<HeadwordView*>();
    browser.SelectRow(Row("c"));
    const int oneLine = view->height();
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);  // a Tab stop with nothing to scroll to
    browser.SelectRow(Row(paragraph));
    EXPECT_GT(view->height(), oneLine);
    EXPECT_LE(view->height(), oneLine * HeadwordView::kMaxLines + 8);
    EXPECT_EQ(browser.width(), 472);  // the browser never grows for it
    // Then the keys scroll it, and a screen reader reads it there.
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(view->accessibleDescription(), QString::fromStdString(paragraph));
    browser.SelectRow(Row("c"));
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
}

}  // namespace
