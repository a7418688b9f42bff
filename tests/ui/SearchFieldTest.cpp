// The search field of the tool bar: the pause before a search, Enter,
// Shift+Enter and Esc, the find history, input-method compositions (never
// searched; the committing Return does not step), text a memo cannot hold,
// only the hits in the list, the search text marked in the memo shown on
// character boundaries, and the keys that reach the field.

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "app/ContentHighlight.h"
#include "app/SearchField.h"
#include "app/SearchHits.h"
#include "dialogs/BmDFind.h"
#include "memo/MemoSnapshot.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

// In list order: a, B, c, d, e. "流星" stands only in contents (a, B, d).
const char kBook[] = "a\nx 流星\n\nB\n流星\n\nc\nnone\n\nd\n流星 y\n\ne\nend\n\n";

class SearchFieldTest : public MainWindowTest {
  protected:
    TBroltMemoAppForm& StartActive(const std::string& book = kBook) {
        TBroltMemoAppForm& w = StartWith(book);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QObject::connect(Field(), &SearchField::SearchRequested, [this] { ++requests; });
        return w;
    }

    SearchField* Field() { return window->findChild<SearchField*>("edtSearch"); }
    QToolButton* HitsOnly() { return window->findChild<QToolButton*>("tbtnHitsOnly"); }
    QString Panel(const char* name) { return window->findChild<QLabel*>(name)->text(); }

    // One keystroke that types `text` (QTest::keyClicks cannot type Japanese).
    void Type(const QString& text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(Field(), &key);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(Field(), &press);
    }
    // What an input method sends: the composition shown, then the text committed.
    void Preedit(const QString& text) {
        QInputMethodEvent event(text, {});
        QApplication::sendEvent(Field(), &event);
    }
    void Commit(const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(Field(), &event);
    }

    // Waits until `utf8` is the search in force.
    bool SearchedFor(const std::string& utf8) {
        return QTest::qWaitFor([&] { return window->Browser().Hits().Text() == Cp(utf8); }, 5000);
    }
    std::vector<std::string> Marked() {
        std::vector<std::string> marked;
        for (const std::string& h : Headwords()) {
            if (Model()->IsHit(RowOf(h))) {
                marked.push_back(h);
            }
        }
        return marked;
    }
    // The headwords the list shows, in its order.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (int row = 0; row < Rows(); ++row) {
            shown.push_back(Model()->index(row).data().toString().toStdString());
        }
        return shown;
    }
    // The memo shown's marked stretches.
    std::vector<TextRange> Highlighted() {
        std::vector<TextRange> ranges;
        for (const QTextEdit::ExtraSelection& mark : Content()->extraSelections()) {
            ranges.push_back({mark.cursor.selectionStart(),
                              mark.cursor.selectionEnd() - mark.cursor.selectionStart()});
        }
        return ranges;
    }
    bool Beeped(int before) { return seam.beeps > before; }

    int requests = 0;
};

using Names = std::vector<std::string>;

TEST_F(SearchFieldTest, TypingSearchesAfterAPauseThatEachKeystrokeStartsAgain) {
    TBroltMemoAppForm& w = StartActive();
    EXPECT_EQ(Field()->placeholderText(), "検索");
    Type("流");
    Type("星");
    EXPECT_TRUE(Field()->SearchPending());
    EXPECT_TRUE(w.Browser().Hits().Text().empty());  // not before the pause
    ASSERT_TRUE(SearchedFor("流星"));
    EXPECT_EQ(requests, 1);
    // The find dialog's search: marks, the first hit in list order; and
    // the count in the status bar, but neither beep nor box per keystroke.
    EXPECT_EQ(Marked(), (Names{"a", "B", "d"}));
    EXPECT_EQ(Selected(), "a");
    EXPECT_EQ(Panel("statusHits"), "3件ヒット");
    EXPECT_EQ(seam.beeps, 0);
    EXPECT_TRUE(seam.shown.empty());

    // A text found nowhere keeps the memo being read; an empty one ends the search.
    Type("雨");
    ASSERT_TRUE(SearchedFor("流星雨"));
    EXPECT_EQ(Selected(), "a");
    EXPECT_EQ(Panel("statusHits"), "0件ヒット");
    EXPECT_TRUE(seam.shown.empty());
    Field()->selectAll();
    Key(Qt::Key_Backspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Field()->SearchPending(); }, 5000));
    EXPECT_TRUE(w.Browser().Hits().Text().empty());
    EXPECT_TRUE(window->findChild<QLabel*>("statusHits")->isHidden());
}

TEST_F(SearchFieldTest, EnterStepsShiftEnterStepsBackEscEndsTheSearch) {
    TBroltMemoAppForm& w = StartActive();
    Type("流星");
    Key(Qt::Key_Return);  // before the pause: searched at once, not stepped
    EXPECT_FALSE(Field()->SearchPending());
    ASSERT_TRUE(SearchedFor("流星"));
    EXPECT_EQ(Selected(), "a");
    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* selected;
        bool beep;
    } steps[] = {
        {Qt::NoModifier, "B", false},    {Qt::NoModifier, "d", false},
        {Qt::NoModifier, "d", true},  // the last hit: no wrap-around
        {Qt::ShiftModifier, "B", false}, {Qt::KeypadModifier, "d", false},  // Enter of the keypad
    };
    for (const auto& step : steps) {
        const int beeps = seam.beeps;
        Key(step.modifiers == Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return, step.modifiers);
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(Beeped(beeps), step.beep) << step.selected;
    }
    EXPECT_EQ(requests, 1);

    Key(Qt::Key_Escape);
    EXPECT_TRUE(w.Browser().Hits().Text().empty());
    EXPECT_TRUE(Field()->text().isEmpty());
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Selected(), "d");  // the selection stays
    EXPECT_TRUE(List()->hasFocus());
}

TEST_F(SearchFieldTest, CompositionsAreNeverSearchedAndTheirReturnDoesNotStep) {
    TBroltMemoAppForm& w = StartActive();
    Type("流星");
    Key(Qt::Key_Return);
    ASSERT_TRUE(SearchedFor("流星"));
    Key(Qt::Key_Return);
    ASSERT_EQ(Selected(), "B");

    // Typed over the selected text: while composing, the field's own text is
    // empty, yet nothing is searched (an empty text would end the search).
    Field()->selectAll();
    Preedit("りゅうせい");
    EXPECT_TRUE(Field()->Composing());
    EXPECT_TRUE(Field()->text().isEmpty());
    EXPECT_FALSE(Field()->SearchPending());
    Key(Qt::Key_Return);  // reaches the field during the composition: the input method's
    Preedit("流星");
    Commit("流星");
    EXPECT_FALSE(Field()->Composing());
    EXPECT_EQ(w.Browser().Hits().Text(), Cp("流星"));
    EXPECT_EQ(Selected(), "B");  // neither stepped nor searched anew
    // The committed text is the search in force: Enter steps.
    Key(Qt::Key_Return);
    EXPECT_EQ(Selected(), "d");

    // A new text, composed: searched once committed, after the pause.
    Field()->selectAll();
    Preedit("え");
    EXPECT_FALSE(Field()->SearchPending());
    Commit("end");
    EXPECT_TRUE(Field()->SearchPending());
    ASSERT_TRUE(SearchedFor("end"));
    EXPECT_EQ(Selected(), "e");
    EXPECT_EQ(requests, 2);
}

TEST_F(SearchFieldTest, TheTextJoinsTheFindHistoryOnEnterAndWhenTheFieldIsLeft) {
    StartActive();
    Field()->setFocus();
    Type("流星");
    Key(Qt::Key_Return);
    EXPECT_EQ(TFindDlg::History().last(), "流星");
    Type(" y");
    List()->setFocus();
    EXPECT_EQ(TFindDlg::History().last(), "流星 y");
    EXPECT_EQ(TFindDlg::History().count("流星"), 1);
    // Esc gives the text up; so does a text that cannot be searched.
    Field()->setFocus();
    Type("z");
    Key(Qt::Key_Escape);
    Field()->setFocus();
    Type("😀");
    List()->setFocus();
    EXPECT_EQ(TFindDlg::History().last(), "流星 y");
    // The find dialog lists it first.
    TFindDlg dialog(window.get(), TextEncoding::Cp932);
    EXPECT_EQ(dialog.findChild<QComboBox*>("cmbFindWord")->itemText(0), "流星 y");
}

TEST_F(SearchFieldTest, TextAMemoCannotHoldTurnsTheFieldRedWithoutABox) {
    TBroltMemoAppForm& w = StartActive();
    Field()->setFocus();
    const QColor normal = Field()->palette().color(QPalette::Base);
    Type("流星😀");
    EXPECT_TRUE(Field()->Refused());
    EXPECT_NE(Field()->palette().color(QPalette::Base), normal);
    EXPECT_EQ(Field()->toolTip(), TFindDlg::RefusalText(TextEncoding::Cp932, U'😀'));
    EXPECT_TRUE(Field()->toolTip().contains("U+1F600"));
    EXPECT_TRUE(Field()->toolTip().contains("UTF-8 に変換"));
    EXPECT_FALSE(Field()->SearchPending());
    Key(Qt::Key_Return);  // neither searches nor steps
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(Field()->text(), "流星😀");  // nothing typed is lost

    Key(Qt::Key_Backspace);
    EXPECT_FALSE(Field()->Refused());
    EXPECT_EQ(Field()->palette().color(QPalette::Base), normal);
    ASSERT_TRUE(SearchedFor("流星"));
    EXPECT_TRUE(w.Browser().Hits().Text() == Cp("流星"));
}

TEST_F(SearchFieldTest, HitsOnlyKeepsTheListOrderAndTheSelection) {
    StartActive();
    Type("流星");
    Key(Qt::Key_Return);
    ASSERT_TRUE(SearchedFor("流星"));
    Select("B");
    HitsOnly()->click();
    EXPECT_EQ(Shown(), (Names{"a", "B", "d"}));
    EXPECT_EQ(Selected(), "B");
    EXPECT_EQ(Panel("statusPanel1"), "2/3件");
    EXPECT_EQ(Panel("statusHits"), "3件ヒット");

    // A new search shows its own hits.
    Type(" y");
    ASSERT_TRUE(SearchedFor("流星 y"));
    EXPECT_EQ(Shown(), Names{"d"});
    EXPECT_EQ(Selected(), "d");
    // Back to every memo, the selection kept.
    HitsOnly()->click();
    EXPECT_EQ(Shown(), (Names{"a", "B", "c", "d", "e"}));
    EXPECT_EQ(Selected(), "d");
    EXPECT_EQ(Panel("statusPanel1"), "4/5件");

    // Deleting a hit shown alone: the next one shown takes the selection.
    Field()->selectAll();
    Type("流星");
    ASSERT_TRUE(SearchedFor("流星"));
    HitsOnly()->click();
    Select("B");
    Run("actDelMemo");
    EXPECT_EQ(Shown(), (Names{"a", "d"}));
    EXPECT_EQ(Selected(), "d");
    // Without a search every memo is shown, the switch still on.
    Field()->setFocus();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(HitsOnly()->isChecked());
    EXPECT_EQ(Shown(), (Names{"a", "c", "d", "e"}));
    EXPECT_EQ(Selected(), "d");
}

TEST_F(SearchFieldTest, TheMemoShownMarksTheTextOnCharacterBoundariesAndScrollsToIt) {
    // ア is 83 41 in CP932: its second byte is the letter A. Memo b's
    // content has A on its third line, far down.
    std::string far = "A\n";
    for (int i = 0; i < 300; ++i) {
        far = "line\n" + far;
    }
    StartActive("ア\nアイウ\n\nb\nアA\nxA\n\nc\n" + far + "\n");
    Type("A");
    ASSERT_TRUE(SearchedFor("A"));
    EXPECT_EQ(Marked(), (Names{"b", "c"}));  // not ア
    EXPECT_EQ(Selected(), "b");
    EXPECT_EQ(Highlighted(), (std::vector<TextRange>{{1, 1}, {4, 1}}));
    Key(Qt::Key_Return);
    EXPECT_EQ(Selected(), "c");
    EXPECT_EQ(Highlighted(), (std::vector<TextRange>{{300 * 5, 1}}));
    EXPECT_GT(Content()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Content()->textCursor().position(), 300 * 5);
    // No search, no marks.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Content()->extraSelections().isEmpty());
}

TEST(OccurrenceRanges, PositionsInTheTextTheViewShows) {
    const struct {
        const char* content;  // UTF-8, or CP932 bytes where noted
        const char* text;
        std::vector<TextRange> ranges;
    } cases[] = {
        {"アイウ", "A", {}},                   // only trail bytes
        {"アA\r\nxA", "A", {{1, 1}, {4, 1}}},  // CR LF is one line break
        {"東京と東京", "東京", {{0, 2}, {3, 2}}},
        {"AAAA", "A", {{0, 1}, {1, 1}, {2, 1}}},  // the limit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OccurrenceRanges(cp932::EncodeUtf8(c.content), cp932::EncodeUtf8(c.text),
                                   MatchMode::Exact, TextEncoding::Cp932, 3),
                  c.ranges)
            << c.content;
    }
    // A byte that is no CP932 shows as one U+FFFD.
    EXPECT_EQ(OccurrenceRanges("\xFF\xFF"
                               "A",
                               "A", MatchMode::Exact, TextEncoding::Cp932, 3),
              (std::vector<TextRange>{{2, 1}}));
    // A UTF-8 book: a character beyond U+FFFF is two UTF-16 units of the view.
    const struct {
        const char* content;  // UTF-8, as stored
        const char* text;
        std::vector<TextRange> ranges;
    } utf8[] = {
        {"🍓と🍓", "🍓", {{0, 2}, {3, 2}}},
        {"𠮷野家\r\n𠮷", "𠮷", {{0, 2}, {5, 2}}},
        {"\xFF🍓", "🍓", {{1, 2}}},  // a byte that is no UTF-8: one U+FFFD
    };
    for (const auto& c : utf8) {
        EXPECT_EQ(OccurrenceRanges(c.content, c.text, MatchMode::Exact, TextEncoding::Utf8, 3),
                  c.ranges)
            << c.content;
    }
}

TEST(SearchHits, HitsInPlainByteOrderWithTheirRowsInStoreOrder) {
    // Headwords that share their first eight bytes, a proper prefix, and
    // bytes above 0x7F (CP932 lead bytes).
    BroltMemoData store;
    for (const char* headword :
         {"abcdefgh2", "abcdefgh", "abcdefgh10", "b", "あ", "ア", "A", "abc", "none"}) {
        store.SetMemo(cp932::EncodeUtf8(headword), headword == std::string("none") ? "-" : "x");
    }
    SearchHits::Found found;
    ASSERT_TRUE(SearchHits::Find(store.Snapshot(), "x", MatchMode::Exact, {}, found));
    std::vector<std::string> sorted = found.words;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(found.words, sorted);
    EXPECT_EQ(found.words.size(), 8u);
    EXPECT_TRUE(std::is_sorted(found.rows.begin(), found.rows.end()));
    SearchHits hits;
    hits.Run(store, "x");
    EXPECT_EQ(hits.Words(), found.words);
    EXPECT_EQ(hits.Rows(store), found.rows);
}

TEST_F(SearchFieldTest, CtrlKAndSlashPutTheCursorInTheFieldWithItsTextSelected) {
    StartActive();
    EXPECT_TRUE(List()->hasFocus());  // at start, not the field before it
    Field()->setText("abc");
    QTest::keyClick(List(), Qt::Key_Slash);
    EXPECT_TRUE(Field()->hasFocus());
    EXPECT_EQ(Field()->selectedText(), "abc");
    Content()->setFocus();
    QTest::keyClick(Content(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(Field()->hasFocus());
    // In the field too, where Ctrl+K would delete to the end of the line.
    Field()->setCursorPosition(0);
    QTest::keyClick(Field(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(Field()->text(), "abc");
    EXPECT_EQ(Field()->selectedText(), "abc");
    // The field's editing keys are its own, not the window's commands (Del
    // deletes the selected memo elsewhere).
    Select("a");
    Field()->setCursorPosition(0);
    QTest::keyClick(Field(), Qt::Key_Delete);
    EXPECT_EQ(Field()->text(), "bc");
    EXPECT_EQ(Rows(), 5);
}

TEST_F(SearchFieldTest, TheFieldShowsTheSearchInForceMadeElsewhere) {
    TBroltMemoAppForm& w = StartActive();
    Type("流星");  // given up for the dialog's search below
    Find("end");
    EXPECT_EQ(Field()->text(), "end");
    EXPECT_FALSE(Field()->SearchPending());
    EXPECT_EQ(w.Browser().Hits().Text(), "end");
    EXPECT_EQ(Selected(), "e");
    const int beeps = seam.beeps;
    Key(Qt::Key_Return, Qt::ShiftModifier);  // its search is in force: Enter steps
    EXPECT_EQ(Selected(), "e");
    EXPECT_TRUE(Beeped(beeps));  // e is the only hit
    Run("ResetFindItem");
    EXPECT_TRUE(Field()->text().isEmpty());
    EXPECT_TRUE(w.Browser().Hits().Text().empty());
}

TEST_F(SearchFieldTest, ASearchThatMetAChangedBookRunsAgainOnTheBookAsItIs) {
    TBroltMemoAppForm& w = StartActive();
    Type("流星");
    Key(Qt::Key_Return);  // started on the book as it is now
    // Changed before the search comes back (it comes back through the event loop).
    w.Document().SubmitSetMemo(Cp("f"), Cp("流星群"));
    w.Browser().ShowBook(false);
    ASSERT_TRUE(SearchedFor("流星"));
    EXPECT_EQ(Marked(), (Names{"a", "B", "d", "f"}));
    EXPECT_EQ(Selected(), "a");
}

}  // namespace

// Reading a memo, a search that finds nothing leaves it on show, and Esc
// ends the search with it still there; with only the hits shown, the memo
// the empty list hid comes back.
TEST_F(SearchFieldTest, ASearchWithoutHitsKeepsTheMemoBeingRead) {
    StartActive();
    Select("c");
    Field()->setFocus();
    Type("zzz");
    ASSERT_TRUE(SearchedFor("zzz"));
    EXPECT_EQ(Selected(), "c");
    EXPECT_EQ(Content()->toPlainText(), "none\n");
    Key(Qt::Key_Escape);
    EXPECT_TRUE(window->Browser().Hits().Text().empty());
    EXPECT_EQ(Selected(), "c");

    HitsOnly()->click();
    Field()->setFocus();
    Type("zzz");
    ASSERT_TRUE(SearchedFor("zzz"));
    EXPECT_EQ(Rows(), 0);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(Selected(), "c");
    EXPECT_EQ(Content()->toPlainText(), "none\n");
}

// A text that cannot be searched drops the results of the one before and
// says why in the status bar.
TEST_F(SearchFieldTest, AnUnsearchableTextDropsTheOldResultsAndSaysWhy) {
    TBroltMemoAppForm& w = StartActive();
    Type("流星");
    ASSERT_TRUE(SearchedFor("流星"));
    Type("😀");
    EXPECT_TRUE(Field()->Refused());
    EXPECT_TRUE(w.Browser().Hits().Text().empty());
    EXPECT_TRUE(Marked().empty());
    EXPECT_TRUE(window->findChild<QLabel*>("statusHits")->isHidden());
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("検索できません"))
        << w.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(Field()->text(), "流星😀");  // nothing typed is lost
}

// With the tool bar hidden, Ctrl+K and "/" show it: nobody types into a
// field they cannot see.
TEST_F(SearchFieldTest, AskingForTheFieldShowsAHiddenToolBar) {
    TBroltMemoAppForm& w = StartActive();
    auto* bar = w.findChild<QToolBar*>("tbBasic");
    for (const bool slash : {false, true}) {
        SCOPED_TRACE(slash ? "/" : "Ctrl+K");
        Run("menuShowtbBasic");
        ASSERT_TRUE(bar->isHidden());
        List()->setFocus();
        if (slash) {
            QTest::keyClick(List(), Qt::Key_Slash);
        } else {
            QTest::keyClick(List(), Qt::Key_K, Qt::ControlModifier);
        }
        EXPECT_FALSE(bar->isHidden());
        EXPECT_TRUE(Field()->hasFocus());
    }
}

// Stepping past the last hit beeps, which many desktops keep silent: the
// status bar says it too.
TEST_F(SearchFieldTest, SteppingPastTheLastHitSaysSo) {
    TBroltMemoAppForm& w = StartActive();
    Type("end");
    ASSERT_TRUE(SearchedFor("end"));
    const int before = seam.beeps;
    Key(Qt::Key_Return);
    EXPECT_TRUE(Beeped(before));
    EXPECT_EQ(w.statusBar()->currentMessage(), "これより後に該当するメモはありません");
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(w.statusBar()->currentMessage(), "これより前に該当するメモはありません");
}
