// Loose matching: what folds together and what must not, the loose search
// against folding both texts whole and comparing plainly, the spans it gives
// in the bytes of the text searched, and its cost where candidates begin on
// trail bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "LooseReference.h"
#include "TestSupport.h"
#include "memo/BroltMemoData.h"
#include "memo/LooseSearch.h"
#include "memo/LooseUtf8Search.h"
#include "memo/MemoSnapshot.h"
#include "support/Cp932.h"
#include "support/LooseFold.h"
#include "support/TextEncoding.h"

namespace {

using Spans = std::vector<MatchSpan>;

TEST(LooseFold, FoldsKanaWidthAndCaseButNotMarksOrSmallKana) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"かたかな", "カタカナ", true},
        {"かたかな", "ｶﾀｶﾅ", true},
        {"がぎぐげご", "ｶﾞｷﾞｸﾞｹﾞｺﾞ", true},  // a kana and its mark are one character
        {"ぱぴぷぺぽ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", true},
        {"ヴ", "ｳﾞ", true},
        {"ぁぃぅぇぉっゃゅょ", "ｧｨｩｪｫｯｬｭｮ", true},  // small kana in all three scripts
        {"ゝゞ", "ヽヾ", true},
        {"ＡＢＣｘｙｚ", "abcXYZ", true},
        {"Ｍｅｍｏ", "mEMO", true},
        {"０１２３", "0123", true},
        {"。「」、・ー", "｡｢｣､･ｰ", true},
        {"゛゜", "ﾞﾟ", true},  // marks on their own
        {"　！？", " !?", true},
        {"ΑΒΓ", "αβγ", true},
        {"かき", "がぎ", false},  // voiced marks count
        {"はは", "ぱぱ", false},
        {"はは", "ばば", false},
        {"ｶ", "ｶﾞ", false},
        {"つ", "っ", false},  // small kana are other words: きって, きつて
        {"ア", "ァ", false},
        {"ヤ", "ャ", false},
        {"ケ", "ヶ", false},
        {"漢字", "漢字", true},
        {"漢", "字", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loose_fold::FoldText(Sj(c.a)) == loose_fold::FoldText(Sj(c.b)), c.same)
            << c.a << " " << c.b;
    }
}

TEST(LooseFold, EveryCharacterFoldsToOneThatFoldsToItself) {
    const loose_fold::Table& table = loose_fold::Get();
    int folded = 0;
    for (unsigned code = 0; code < 0x10000; ++code) {
        const loose_fold::Code f = table.Fold(static_cast<loose_fold::Code>(code));
        if (f == loose_fold::Table::kNone) {
            continue;
        }
        folded += f != code;
        ASSERT_EQ(table.Fold(f), f) << std::hex << code;
        const std::vector<loose_fold::Code> forms = table.FormsOf(f);
        ASSERT_NE(std::find(forms.begin(), forms.end(), code), forms.end()) << std::hex << code;
    }
    EXPECT_GT(folded, 500);  // kana, letters, digits, signs: the table was read
}

TEST(LooseSearch, SpansAreInTheBytesSearched) {
    struct Case {
        std::string hay;
        std::string text;
        Spans expected;
    };
    // ア is 83 41, ャ 83 83, じ 82 B6, ｶ B6, カ 83 4A, か 82 A9.
    const Case cases[] = {
        {Sj("カレーとかれー"), Sj("かれー"), {{0, 6}, {8, 6}}},
        {Sj("ｶﾞｲﾄﾞとガイド"), Sj("ガイド"), {{0, 5}, {7, 6}}},
        {Sj("ガイド"), Sj("ｶﾞｲﾄﾞ"), {{0, 6}}},
        {Sj("ＡａA"), "a", {{0, 2}, {2, 2}, {4, 1}}},
        {Sj("Ｍｅｍｏ memo"), "MEMO", {{0, 8}, {9, 4}}},
        {Sj("ｶﾞ"), Sj("カ"), {}},        // ｶﾞ is one character, ガ
        {Sj("ｶﾞ"), Sj("ﾞ"), {}},         // and its mark begins nothing
        {Sj("ﾜﾞ"), Sj("゛"), {{1, 1}}},  // ヷ is no CP932 character: two
        {Sj("ｶｶﾞ"), Sj("ｶ"), {{0, 1}}},
        {Sj("アA"), "a", {{2, 1}}},       // not the trail byte of ア
        {Sj("じｶ"), Sj("か"), {{2, 1}}},  // not the B6 of じ
        {Sj("ャJ"), Sj("か"), {}},        // 83 [83 4A]: across two characters
        {Sj("かき"), Sj("がぎ"), {}},
        {Sj("パパ"), Sj("はは"), {}},
        {Sj("ツ"), Sj("っ"), {}},
        {Sj("かかか"), Sj("カカ"), {{0, 4}}},  // none overlapping
        {"ab\x82", "\x82", {{2, 1}}},          // a lead byte that ends the text
        // Forms of the second character as long as or other than the first's.
        {Sj("ｶｶﾞがｶﾞｶﾞ"), Sj("かが"), {{0, 3}}},
        {Sj("ＡＢaBＡb"), "ab", {{0, 4}, {4, 2}, {6, 3}}},
        {Sj("ｶﾞｲガイ"), Sj("がい"), {{0, 3}, {3, 4}}},
        {std::string(63, '.') + Sj("ｶﾞｲ") + std::string(64, '.'), Sj("がい"), {{63, 3}}},
        {std::string(62, '.') + Sj("ａB"), "ab", {{62, 3}}},  // the end of a text
        {std::string(130, '.') + Sj("ＡＢ"), "ab", {{130, 4}}},
        // Ⅹ is 87 5D, ⅹ FA 49 and ⅰ FA 40; ョ is 83 87.
        {Sj("ⅰXⅹＸⅩ"), "x", {{2, 1}, {3, 2}, {5, 2}, {7, 2}}},
        {Sj("ョ]ⅰ"), "x", {}},  // 83 [87 5D]: across two characters
        {Sj("ⅹＹⅩy"), "xy", {{0, 4}, {4, 3}}},
        {Sj("①1１"), "1", {{0, 2}, {2, 1}, {3, 2}}},
        // ﾉ is C9, the trail byte of に (82 C9); ぁ is 82 9F, two bytes that
        // may be lead bytes.
        {Sj("にﾉにのの"), Sj("の"), {{2, 1}, {5, 2}, {7, 2}}},
        {Sj("ぁぁぁぁにﾉ") + Sj("ぁぁに"), Sj("の"), {{10, 1}}},
        {Sj("ぁぁぁにｯ"), Sj("のっ"), {}},
        {Sj("あ"), "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindMatches(c.hay, c.text, MatchMode::Loose), c.expected)
            << testing::PrintToString(c.hay) << " " << testing::PrintToString(c.text);
        EXPECT_EQ(PlainLooseSpans(c.hay, c.text), c.expected);
    }
    // The exact rule keeps its spans: the search text's length each.
    EXPECT_EQ(FindMatches(Sj("かカか"), Sj("か"), MatchMode::Exact), (Spans{{0, 2}, {4, 2}}));
}

TEST(LooseSearch, NeverAcrossTheTwoTexts) {
    struct Case {
        std::string first;
        std::string second;
        std::string text;
        bool inEither;
    };
    const Case cases[] = {
        {Sj("ｶ"), Sj("ﾞ"), Sj("ガ"), false},  // the mark does not join across
        {Sj("ｶ"), Sj("ﾞ"), Sj("カ"), true},
        {Sj("か"), Sj("れ"), Sj("カレ"), false},
        {Sj("あ"), Sj("カレ"), Sj("かれ"), true},
        {"\x82", "A", "A", true},  // a lead byte that ends the first text pairs with nothing
        {std::string(70, 'a') + "\x82", Sj("ﾉ"), Sj("の"), true},
        {std::string(70, 'a') + Sj("ｶ"), Sj("ｶﾞ"), Sj("かが"), false},
        {std::string(70, 'a') + Sj("ｶ"), Sj("ｶﾞ"), Sj("が"), true},
    };
    for (const Case& c : cases) {
        const LooseSearcher searcher(c.text);
        EXPECT_EQ(searcher.FoundInEither(c.first + c.second, c.first.size()), c.inEither)
            << testing::PrintToString(c.first + c.second);
    }
    EXPECT_TRUE(LooseSearcher(Sj("ガ")).FoundIn(Sj("ｶﾞ")));
}

TEST(LooseSearch, AgreesWithFoldingWholeTexts) {
    std::mt19937 random(23);
    // Forms of カ and ガ in all scripts, the marks, letters in both widths and
    // cases, and bytes that are lead and trail bytes at once: many candidates,
    // many of them on trail bytes or inside ｶﾞ.
    const std::vector<std::string> pieces = {Sj("か"), Sj("カ"), Sj("ｶ"),  Sj("が"),
                                             Sj("ガ"), "\xDE",   "\xDF",   Sj("ﾜ"),
                                             "a",      "A",      Sj("Ａ"), Sj("ａ"),
                                             "\x82",   "\x83",   "\xB6",   "J",
                                             "\x9F",   "\xE0",   "\n",     std::string(1, '\0')};
    auto text = [&](std::size_t count) {
        std::string s;
        const std::size_t kinds = 2 + random() % (pieces.size() - 1);
        for (std::size_t i = 0; i < count; ++i) {
            s += pieces[random() % kinds];
        }
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string first = text(random() % 20);
        const std::string second = text(random() % 150);
        const std::string joined = first + second;
        std::string needle = text(1 + random() % 3);
        if (round % 4 != 0 && !joined.empty()) {
            const std::size_t at = random() % joined.size();
            needle = joined.substr(at, 1 + random() % (round % 8 == 1 ? 90 : 6));
        }
        const LooseSearcher searcher(needle);
        Spans found;
        searcher.Occurrences(joined, found);
        ASSERT_EQ(found, PlainLooseSpans(joined, needle))
            << testing::PrintToString(joined) << " " << testing::PrintToString(needle);
        EXPECT_EQ(searcher.FoundIn(joined), !found.empty());
        const bool inEither =
            !PlainLooseSpans(first, needle).empty() || !PlainLooseSpans(second, needle).empty();
        ASSERT_EQ(searcher.FoundInEither(joined, first.size()), inEither)
            << testing::PrintToString(first) << " " << testing::PrintToString(second) << " "
            << testing::PrintToString(needle);
        // As the store searches: told whether the texts hold half-width
        // kana, found as their bytes are checked (the check of the bytes and
        // the scan of 64 at a time agree).
        bool kana = false;
        for (const std::string* t : {&first, &second}) {
            bool counted = false;
            cp932::CountInvalid(*t, counted);
            ASSERT_EQ(cp932::HasOneByteKana(*t), counted) << testing::PrintToString(*t);
            kana = kana || counted;
        }
        ASSERT_EQ(searcher.FoundInEither(joined, first.size(), kana), inEither)
            << testing::PrintToString(first) << " " << testing::PrintToString(second) << " "
            << testing::PrintToString(needle);
    }
}

// In a UTF-8 book the same characters match as in a Shift-JIS one: the
// occurrences of random texts, as character positions, agree. Texts of
// characters Shift-JIS holds, many of them forms of one another.
TEST(LooseSearch, Utf8TextsMatchAsTheirShiftJisTwins) {
    std::mt19937 random(29);
    const std::vector<std::string> pieces = {"か", "カ", "ｶ",  "が", "ガ", "ﾞ", "ﾟ",
                                             "ﾜ",  "a",  "A",  "Ａ", "ａ", "é", "É",
                                             "\n", "検", "ﾊﾟ", "パ", "は"};
    // Where each character of UTF-8 text begins, and its end.
    const auto starts = [](const std::string& s) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                at.push_back(i);
            }
        }
        at.push_back(s.size());
        return at;
    };
    const auto toChars = [](const Spans& spans, const std::vector<std::size_t>& at) {
        std::vector<std::pair<std::size_t, std::size_t>> chars;
        for (const MatchSpan& m : spans) {
            const auto first = std::find(at.begin(), at.end(), m.offset) - at.begin();
            const auto end = std::find(at.begin(), at.end(), m.offset + m.length) - at.begin();
            chars.emplace_back(first, end);
        }
        return chars;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string hay;
        std::string needle;
        const std::size_t kinds = 2 + random() % (pieces.size() - 1);
        for (std::size_t i = random() % 60; i > 0; --i) {
            hay += pieces[random() % kinds];
        }
        for (std::size_t i = 1 + random() % 3; i > 0; --i) {
            needle += pieces[random() % kinds];
        }
        std::string haySj;
        std::string needleSj;
        if (!text_encoding::FromUtf8(TextEncoding::Cp932, hay, haySj) ||
            !text_encoding::FromUtf8(TextEncoding::Cp932, needle, needleSj)) {
            continue;  // é: Shift-JIS has no twin
        }
        Spans utf8;
        LooseUtf8Searcher(needle).Occurrences(hay, utf8);
        Spans sj;
        LooseSearcher(needleSj).Occurrences(haySj, sj);
        std::vector<std::size_t> sjStarts;
        for (std::size_t i = 0; i < haySj.size(); i += cp932::IsLeadByte(haySj[i]) ? 2 : 1) {
            sjStarts.push_back(i);
        }
        sjStarts.push_back(haySj.size());
        ASSERT_EQ(toChars(utf8, starts(hay)), toChars(sj, sjStarts)) << hay << " / " << needle;
    }
    // What Shift-JIS does not hold folds by its case alone.
    Spans spans;
    LooseUtf8Searcher("é🍓").Occurrences("É🍓 é🍓 e🍓", spans);
    EXPECT_EQ(spans, (Spans{{0, 6}, {7, 6}}));
    spans.clear();
    LooseUtf8Searcher("ガ").Occurrences("ｶﾞ がｶ\xFFﾞ", spans);  // a stray byte joins nothing
    EXPECT_EQ(spans, (Spans{{0, 6}, {7, 3}}));
    EXPECT_FALSE(LooseUtf8Searcher("ﾞ").FoundIn("ｶﾞ"));
    EXPECT_TRUE(LooseUtf8Searcher("ﾞ").FoundIn("ｶ ﾞ"));
    EXPECT_FALSE(LooseUtf8Searcher("ab").FoundInEither("xAB", 2));
    EXPECT_TRUE(LooseUtf8Searcher("ab").FoundInEither("xAB", 1));

    BroltMemoData data;
    data.SetEncoding(TextEncoding::Utf8);
    data.SetMemo("ｶﾞｲﾄﾞ", "guide 🍓\n");
    data.SetMemo("カレー", "火曜日\n");
    std::vector<std::string> headwords;
    EXPECT_TRUE(data.FindMemos("がいど", headwords, MatchMode::Loose));
    EXPECT_EQ(headwords, std::vector<std::string>{"ｶﾞｲﾄﾞ"});
}

TEST(LooseSearch, CostStaysLinearWhereCandidatesBeginOnTrailBytes) {
    // じ is 82 B6 and ｶ is B6: searched for か, every trail byte of a line
    // of じ is a candidate. In a line of ｶﾞ every mark is one for ゛, and in
    // one of ぁ (82 9F) the character 9F 82 begins on every trail byte.
    struct Case {
        std::string unit;
        std::string text;
    };
    const Case cases[] = {
        {Sj("じ"), Sj("か")},
        {Sj("じ"), Sj("かか")},
        {Sj("ｶﾞ"), Sj("゛")},
        {"\x82\x9F", "\x9F\x82"},
    };
    for (const Case& c : cases) {
        std::string line;
        while (line.size() < 400'000) {
            line += c.unit;
        }
        const LooseSearcher searcher(c.text);
        EXPECT_FALSE(searcher.FoundIn(line)) << testing::PrintToString(c.text);
        EXPECT_LE(searcher.Steps(), 4 * line.size()) << testing::PrintToString(c.text);
    }
}

TEST(LooseSearch, TheStoreAndItsSnapshotsSearchLoosely) {
    BroltMemoData data;
    data.SetMemo(Sj("カレー"), Sj("火曜日に作る。\n"));
    data.SetMemo(Sj("ｶﾞｲﾄﾞ"), "guide\n");
    data.SetMemo("Apple", Sj("りんご\n"));
    data.SetMemo(Sj("がれー"), "\n");
    // ﾉ (C9) is also the trail byte of に in the content of カレー.
    data.SetMemo(Sj("ﾉｰﾄ"), "\n");
    struct Case {
        const char* text;
        std::vector<std::string> exact;
        std::vector<std::string> loose;
    };
    const Case cases[] = {
        {"かれー", {}, {"カレー"}}, {"ガイド", {}, {"ｶﾞｲﾄﾞ"}}, {"ＡＰＰＬＥ", {}, {"Apple"}},
        {"リンゴ", {}, {"Apple"}},  {"GUIDE", {}, {"ｶﾞｲﾄﾞ"}},  {"の", {}, {"ﾉｰﾄ"}},
    };
    const MemoSnapshot snapshot = data.Snapshot();
    for (const Case& c : cases) {
        for (MatchMode mode : {MatchMode::Exact, MatchMode::Loose}) {
            std::vector<std::string> expected;
            for (const std::string& h : mode == MatchMode::Exact ? c.exact : c.loose) {
                expected.push_back(Sj(h));
            }
            std::vector<std::string> headwords;
            EXPECT_EQ(data.FindMemos(Sj(c.text), headwords, mode), !expected.empty());
            EXPECT_EQ(headwords, expected) << c.text;
            std::vector<std::size_t> positions;
            EXPECT_TRUE(snapshot.FindMemoIndexes(Sj(c.text), positions, {}, mode));
            ASSERT_EQ(positions.size(), expected.size()) << c.text;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                EXPECT_EQ(snapshot.HeadwordAt(positions[i]), expected[i]);
            }
        }
    }
}

}  // namespace
