// The switches of how search texts match: loose (kana, width and case
// aside) and romaji, from the edit menu, the search field's menu and the
// find dialog; kept in the settings file; the marks, the count and the
// highlight follow them; without the romaji dictionary its switch is off
// and says which package brings it.

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <cstdlib>

#include "app/ContentHighlight.h"
#include "app/SearchField.h"
#include "memo/RomajiDictionary.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

using Names = std::vector<std::string>;

TEST(OccurrenceRanges, ALooseMatchMarksTheTextAsTheMemoHoldsIt) {
    const struct {
        const char* content;
        const char* text;
        std::vector<TextRange> ranges;
    } cases[] = {
        {"ｶﾞｲﾄﾞとガイド", "ガイド", {{0, 5}, {6, 3}}},  // five characters, then three
        {"ABCとａｂｃ", "abc", {{0, 3}, {4, 3}}},
        {"かれー\r\nカレー", "カレー", {{0, 3}, {4, 3}}},  // CR LF is one line break
        {"かき", "がぎ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OccurrenceRanges(cp932::EncodeUtf8(c.content), cp932::EncodeUtf8(c.text),
                                   MatchMode::Loose, TextEncoding::Cp932, 10),
                  c.ranges)
            << c.content;
    }
}

// In list order: a, b, c, d. Loosely, かれー is in a, b and c; exactly in b.
const char kBook[] = "a\nカレーの日\n\nb\nかれー\n\nc\nｶﾚｰ\n\nd\n検索する\nけんさく\n\n";

class MatchSwitchTest : public MainWindowTest {
  protected:
    TBroltMemoAppForm& StartActive() {
        TBroltMemoAppForm& w = StartWith(kBook);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    SearchField* Field() { return window->findChild<SearchField*>("edtSearch"); }
    void Type(const QString& text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(Field(), &key);
    }
    // Waits until the search in force is `utf8`, searched by `mode`.
    bool SearchedFor(const std::string& utf8, MatchMode mode) {
        return QTest::qWaitFor(
            [&] {
                const SearchHits& hits = window->Browser().Hits();
                return hits.Text() == Cp(utf8) && hits.Rule().mode == mode;
            },
            10000);
    }
    Names Marked() {
        Names marked;
        for (const std::string& h : Headwords()) {
            if (Model()->IsHit(RowOf(h))) {
                marked.push_back(h);
            }
        }
        return marked;
    }
    QString HitsPanel() { return window->findChild<QLabel*>("statusHits")->text(); }
};

TEST_F(MatchSwitchTest, TheLooseSwitchFoldsKanaWidthAndCaseAndIsKept) {
    StartActive();
    Field()->setFocus();
    Type("かれー");
    ASSERT_TRUE(SearchedFor("かれー", MatchMode::Exact));
    EXPECT_EQ(Marked(), Names{"b"});

    // Switched on, the search in force is made again loosely.
    Act("LooseMatchItem")->trigger();
    ASSERT_TRUE(SearchedFor("かれー", MatchMode::Loose));
    EXPECT_EQ(Marked(), (Names{"a", "b", "c"}));
    EXPECT_EQ(HitsPanel(), "3件ヒット");
    EXPECT_EQ(Field()->placeholderText(), "検索 (あ=ア=ｱ, A=a)");
    EXPECT_TRUE(Ini().ReadBool("Search", "Loose", false));
    // The memo shown marks the half-width text it holds.
    Select("c");
    ASSERT_EQ(Content()->extraSelections().size(), 1);
    EXPECT_EQ(Content()->extraSelections()[0].cursor.selectedText(), "ｶﾚｰ");

    // The find dialog shows the switch and sets it.
    auto answered = AnswerNextDialog([](QDialog* dialog) {
        auto* loose = dialog->findChild<QCheckBox*>("chkLoose");
        EXPECT_TRUE(loose->isChecked());
        loose->setChecked(false);
        dialog->findChild<QComboBox*>("cmbFindWord")->setEditText("カレー");
        dialog->accept();
    });
    Run("actFind");
    ASSERT_TRUE(*answered);
    EXPECT_EQ(Marked(), Names{"a"});
    EXPECT_FALSE(Act("LooseMatchItem")->isChecked());
    EXPECT_FALSE(Ini().ReadBool("Search", "Loose", true));

    // Kept for the next start.
    Act("LooseMatchItem")->trigger();
    TBroltMemoAppForm& again = StartWith(kBook);
    EXPECT_TRUE(again.findChild<QAction*>("LooseMatchItem")->isChecked());
    EXPECT_EQ(again.Browser().Rule().mode, MatchMode::Loose);
}

TEST_F(MatchSwitchTest, RomajiFindsKanjiAndKanaOnceItsDictionaryIsLoaded) {
    if (!RomajiDictionary::Load()) {
        GTEST_SKIP() << "no romaji dictionary in " << RomajiDictionary::kDefaultDirectory
                     << " (Debian package cmigemo-common)";
    }
    StartActive();
    ASSERT_TRUE(Act("RomajiMatchItem")->isEnabled());
    Act("RomajiMatchItem")->trigger();
    EXPECT_EQ(Field()->placeholderText(), "検索 (ローマ字)");
    Field()->setFocus();
    Type("kensaku");
    // Loosely until the dictionary is there, then as romaji.
    ASSERT_TRUE(SearchedFor("kensaku", MatchMode::Romaji));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Browser().Hits().Rule().romaji != nullptr && Marked() == Names{"d"}; },
        10000));
    Select("d");
    ASSERT_EQ(Content()->extraSelections().size(), 2);  // 検索 and けんさく
    EXPECT_EQ(Content()->extraSelections()[0].cursor.selectedText(), "検索");
    EXPECT_EQ(Content()->extraSelections()[1].cursor.selectedText(), "けんさく");
    EXPECT_TRUE(Ini().ReadBool("Search", "Romaji", false));
}

TEST_F(MatchSwitchTest, WithoutTheDictionaryTheRomajiSwitchIsOffAndSaysWhy) {
    ::setenv("MEMO_ROMAJI_DICTIONARY", Path("nothing-here").c_str(), 1);
    Ini().WriteBool("Search", "Romaji", true);  // on from an earlier run
    StartActive();
    ::unsetenv("MEMO_ROMAJI_DICTIONARY");
    EXPECT_FALSE(Act("RomajiMatchItem")->isEnabled());
    EXPECT_TRUE(Act("RomajiMatchItem")->toolTip().contains("cmigemo-common"));
    EXPECT_NE(window->Browser().Rule().mode, MatchMode::Romaji);
    auto answered = AnswerNextDialog([](QDialog* dialog) {
        auto* romaji = dialog->findChild<QCheckBox*>("chkRomaji");
        EXPECT_FALSE(romaji->isEnabled());
        EXPECT_TRUE(romaji->toolTip().contains("cmigemo-common"));
        dialog->reject();
    });
    Run("actFind");
    EXPECT_TRUE(*answered);
}

}  // namespace
