#include "support/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "memo/BroltMemoData.h"
#include "memo/MemoMerge.h"

namespace {

TEST(Collation, JapaneseOrderIsNotByteOrder) {
    less_strcoll less;
    // カ (83 4A) has a greater first byte than き (82 AB); B is below a in ASCII.
    EXPECT_TRUE(less(Sj("カレー"), Sj("きつね")));
    EXPECT_FALSE(less(Sj("きつね"), Sj("カレー")));
    EXPECT_TRUE(less("apple", "Banana"));
    EXPECT_FALSE(less("Banana", "apple"));

    std::vector<std::string> words = {Sj("きつね"), "Banana", Sj("カレー"), "apple"};
    std::sort(words.begin(), words.end(), less);
    EXPECT_EQ(words, (std::vector<std::string>{"apple", "Banana", Sj("カレー"), Sj("きつね")}));
}

TEST(Collation, OnlyTheSameCharactersAreOneHeadword) {
    // Hiragana, katakana, half-width katakana, full-width and plain letter.
    const std::vector<std::string> distinct = {Sj("か"), Sj("カ"), Sj("ｶ"), Sj("Ａ"), "A", "a"};
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        for (std::size_t j = 0; j < distinct.size(); ++j) {
            EXPECT_EQ(CollationKey(distinct[i]) == CollationKey(distinct[j]), i == j)
                << i << " " << j;
        }
    }
    // Two CP932 codes of 纊 are one character, so one headword.
    EXPECT_EQ(CollationKey("\xED\x40"), CollationKey("\xFA\x5C"));
}

TEST(Collation, InvalidBytesAreEqualOnlyWhenTheBytesAre) {
    // All of these decode to text with U+FFFD in the same place.
    const std::vector<std::string> invalid = {"x\x81", "x\x80", "x\xA0", "x\x85\x40", "x\xFF"};
    for (std::size_t i = 0; i < invalid.size(); ++i) {
        EXPECT_EQ(CollationKey(invalid[i]), CollationKey(std::string(invalid[i])));
        for (std::size_t j = i + 1; j < invalid.size(); ++j) {
            EXPECT_NE(CollationKey(invalid[i]), CollationKey(invalid[j])) << i << " " << j;
        }
    }
}

TEST(Collation, LocaleComesFromTheEnvironmentInOrder) {
    struct Case {
        const char* lcAll;
        const char* lcCollate;
        const char* lang;
        const char* locale;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", "de_DE", "fr_FR", "ja_JP"}, {"", "de_DE.UTF-8@euro", "fr_FR", "de_DE"},
        {nullptr, nullptr, "ja_JP.eucJP", "ja_JP"}, {"C", "ja_JP", nullptr, ""},
        {"POSIX.UTF-8", nullptr, nullptr, ""},      {nullptr, nullptr, nullptr, ""},
    };
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto all = saved("LC_ALL"), collate = saved("LC_COLLATE"), lang = saved("LANG");
    auto set = [](const char* name, const char* value) {
        value ? setenv(name, value, 1) : unsetenv(name);
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_COLLATE", c.lcCollate);
        set("LANG", c.lang);
        EXPECT_EQ(CollationLocaleName(), c.locale);
    }
    set("LC_ALL", all ? all->c_str() : nullptr);
    set("LC_COLLATE", collate ? collate->c_str() : nullptr);
    set("LANG", lang ? lang->c_str() : nullptr);
}

}  // namespace

namespace {

// Numbers by value, for as long as a test lives.
class NumericOrdering : public ::testing::Test {
  protected:
    NumericOrdering() { SetNumericOrdering(true); }
    ~NumericOrdering() override { SetNumericOrdering(false); }
};

std::vector<std::string> Headwords(const BroltMemoData& data) {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < data.Count(); ++i) {
        all.emplace_back(data.HeadwordAt(i));
    }
    return all;
}

TEST_F(NumericOrdering, NumbersSortByValueAndStayDistinctHeadwords) {
    less_strcoll less;
    EXPECT_TRUE(less(Sj("外部2"), Sj("外部10")));
    EXPECT_TRUE(less("item9", "item10"));
    // "01" and "1" are equal by value but stay two headwords: the keys are
    // of identical strength.
    EXPECT_NE(CollationKey("01"), CollationKey("1"));
    SetNumericOrdering(false);
    EXPECT_TRUE(less(Sj("外部10"), Sj("外部2")));  // back to the order of characters
}

TEST_F(NumericOrdering, ABookIsReorderedAndMergedAsTwoHeadwords) {
    SetNumericOrdering(false);
    BroltMemoData data;
    for (const char* h : {"v10", "v2", "01", "1"}) {
        data.SetMemo(h, std::string(h) + "\n");
    }
    EXPECT_EQ(Headwords(data), (std::vector<std::string>{"01", "1", "v10", "v2"}));
    SetNumericOrdering(true);
    data.Rekey();
    const std::vector<std::string> byValue = Headwords(data);
    EXPECT_EQ(std::vector<std::string>(byValue.end() - 2, byValue.end()),
              (std::vector<std::string>{"v2", "v10"}));
    ASSERT_EQ(data.Count(), 4u);
    for (const char* h : {"01", "1", "v2", "v10"}) {
        EXPECT_EQ(data.Content(h), std::string(h) + "\n") << h;  // looked up under the new keys
    }
    // A merge of two books changed from one base keeps "01" and "1" apart too.
    BroltMemoData base, ours, theirs;
    for (BroltMemoData* book : {&base, &ours, &theirs}) {
        book->SetMemo("v10", "x\n");
    }
    ours.SetMemo("01", "ours\n");
    theirs.SetMemo("1", "theirs\n");
    const MergeReport report = MergeBooks(base, ours, theirs, ConflictChoice::KeepBoth);
    EXPECT_TRUE(report.conflicts.empty());
    EXPECT_EQ(theirs.Content("01"), "ours\n");
    EXPECT_EQ(theirs.Content("1"), "theirs\n");
}

}  // namespace
