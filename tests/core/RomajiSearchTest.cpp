// The search in romaji against the real dictionary of cmigemo-common: what a
// text typed in romaji finds, where the hits lie in the CP932 bytes, that no
// hit runs from a headword into its content, and that any bytes are searched
// safely (the sanitizers watch the decoding and the offsets).

#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "memo/BroltMemoData.h"
#include "memo/KanaFold.h"
#include "memo/MemoSearch.h"
#include "memo/MemoSnapshot.h"
#include "memo/RomajiDictionary.h"
#include "memo/RomajiPrefilter.h"
#include "memo/RomajiSearch.h"
#include "support/Cp932.h"

namespace {

using Spans = std::vector<MatchSpan>;

class RomajiSearch : public ::testing::Test {
  protected:
    // Loaded once: it takes a good part of a second.
    static void SetUpTestSuite() {
        dictionary = RomajiDictionary::Load(RomajiDictionary::kDefaultDirectory, &failure);
    }
    static void TearDownTestSuite() { dictionary.reset(); }

    void SetUp() override {
        if (!dictionary && failure.code == ENOENT) {
            GTEST_SKIP() << "no romaji dictionary in " << RomajiDictionary::kDefaultDirectory
                         << " (" << failure.file << "): the package cmigemo-common is missing";
        }
        ASSERT_NE(dictionary, nullptr) << failure.file << ": " << failure.code;
    }

    // A searcher for `text` given in UTF-8.
    static RomajiSearcher Searcher(const std::string& text) {
        return RomajiSearcher(*dictionary, Sj(text));
    }

    static inline std::shared_ptr<RomajiDictionary> dictionary;
    static inline RomajiLoadFailure failure;
};

TEST_F(RomajiSearch, FindsWhatTheRomajiMayMean) {
    struct Case {
        const char* search;
        const char* memo;
        bool found;
    };
    const Case cases[] = {
        {"kensaku", "全文検索", true},
        {"kensaku", "けんさくする", true},
        {"kensaku", "ケンサク", true},
        {"kensaku", "ｹﾝｻｸ", true},  // half-width katakana stand for the full-width ones
        {"kensaku", "KenSaku", true},
        {"kensaku", "けんさ", false},
        {"kensaku", "研究", false},
        {"ringo", "りんご", true},
        {"ringo", "リンゴ", true},
        {"ringo", "林檎", true},
        {"ringo", "ﾘﾝｺﾞ", true},  // ｺﾞ is ゴ
        {"ringo", "ﾘﾝｺ", false},
        {"APP", "apple", true},  // letter case does not count
        {"app", "APPLE", true},
        {"zzqx", "全文検索 kensaku", false},
        {"", "anything", true},
        // Typed as it is meant: kana, kanji, digits and symbols find themselves.
        {"けんさく", "けんさく", true},
        {"ケンサク", "ケンサク", true},
        {"ｹﾝｻｸ", "ｹﾝｻｸ", true},
        {"ｹﾝｻｸ", "ケンサク", true},
        {"ガ", "ｶﾞ", true},
        {"検索", "全文検索", true},
        {"①", "①番", true},
        {"1234", "1234", true},
        {"1234", "１２３４", true},
        {"c++", "c++ の本", true},
        {"c++", "c の本", false},
        {"a|b", "a|b", true},
        {"a|b", "a", false},  // a symbol is never an operator
        {"[x]", "[x]", true},
        {"[x]", "x", false},
        {"a.b", "acb", false},
        {"\\", "C:\\", true},
    };
    for (const Case& c : cases) {
        const RomajiSearcher searcher = Searcher(c.search);
        EXPECT_EQ(searcher.FoundIn(Sj(c.memo)), c.found)
            << c.search << " in " << c.memo << ": " << searcher.Pattern();
    }
}

TEST_F(RomajiSearch, HitsAreSpansOfTheCp932Bytes) {
    struct Case {
        const char* search;
        const char* memo;
        Spans spans;
    };
    const Case cases[] = {
        // abc | 検索 at 3 | xyz | ケンサク at 10 | ｹﾝｻｸ at 18
        {"kensaku", "abc検索xyzケンサクｹﾝｻｸ", {{3, 4}, {10, 8}, {18, 4}}},
        {"ringo", "ﾘﾝｺﾞとりんご", {{0, 4}, {6, 6}}},  // ｺﾞ is two bytes, one character
        {"app", "an Apple, apps", {{3, 3}, {10, 3}}},
        {"aa", "aaaaa", {{0, 2}, {2, 2}}},  // none overlapping the one before
        {"kensaku", "nothing", {}},
        {"", "abc", {}},
    };
    for (const Case& c : cases) {
        Spans spans;
        Searcher(c.search).Occurrences(Sj(c.memo), spans);
        EXPECT_EQ(spans.size(), c.spans.size()) << c.search << " in " << c.memo;
        for (std::size_t i = 0; i < std::min(spans.size(), c.spans.size()); ++i) {
            EXPECT_EQ(spans[i].offset, c.spans[i].offset) << c.search << " " << i;
            EXPECT_EQ(spans[i].length, c.spans[i].length) << c.search << " " << i;
        }
    }
}

// A UTF-8 book: the same hits, as spans of its bytes, and bytes that are not
// UTF-8 neither match nor shift the spans after them.
TEST_F(RomajiSearch, HitsAreSpansOfUtf8Bytes) {
    const auto spansOf = [](const char* search, std::string_view memo) {
        Spans spans;
        RomajiSearcher(*dictionary, search, TextEncoding::Utf8).Occurrences(memo, spans);
        return spans;
    };
    EXPECT_EQ(spansOf("kensaku", "abc検索xyzケンサクｹﾝｻｸ🍓"), (Spans{{3, 6}, {12, 12}, {24, 12}}));
    EXPECT_EQ(spansOf("ringo", "\xFF\xFEりんご"), (Spans{{2, 9}}));
    EXPECT_EQ(spansOf("検索", "𠮷検索"), (Spans{{4, 6}}));

    BroltMemoData data;
    data.SetEncoding(TextEncoding::Utf8);
    data.SetMemo("苺", "🍓 けんさく\n");
    data.SetMemo("りんご", "赤い\n");
    std::vector<std::string> headwords;
    EXPECT_TRUE(data.FindMemos("kensaku", headwords, MatchRule(MatchMode::Romaji, dictionary)));
    EXPECT_EQ(headwords, std::vector<std::string>{"苺"});
}

TEST_F(RomajiSearch, NoHitRunsFromTheHeadwordIntoTheContent) {
    struct Case {
        const char* search;
        std::string joined;
        std::size_t split;
        bool either;
    };
    const Case cases[] = {
        {"kensaku", Sj("けんさく"), 4, false},  // けん | さく
        {"kensaku", Sj("けんさく"), 8, true},
        {"kensaku", Sj("見出しけんさく"), 6, true},
        {"a", "\x82\xA0", 1, false},  // 82 | A0: あ only across the two
        {"", "x", 0, true},
    };
    for (const Case& c : cases) {
        const RomajiSearcher searcher = Searcher(c.search);
        EXPECT_EQ(searcher.FoundInEither(c.joined, c.split), c.either) << c.search << c.split;
    }
    EXPECT_TRUE(Searcher("a").FoundIn("\x82\xA0"));
}

// Bytes that are not CP932 decode to U+FFFD: any text is searched, and every
// span lies inside it, in order.
TEST_F(RomajiSearch, SearchesAnyBytes) {
    Spans spans;
    Searcher("kensaku").Occurrences(Sj("検索") + "\x85\x40" + Sj("検索") + "\x82", spans);
    EXPECT_EQ(spans, (Spans{{0, 4}, {6, 4}}));

    std::mt19937 random(7);
    const char alphabet[] = "aknsu\x82\xA0\x83\x8C\x9F\xB6\xDE\x85\x40\xFF";
    std::uniform_int_distribution<std::size_t> letter(0, sizeof alphabet - 2);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    auto any = [&](std::size_t most) {
        std::string s(length(random) % (most + 1), '\0');
        for (char& c : s) {
            c = alphabet[letter(random)];
        }
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        const std::string text = any(6);
        const RomajiSearcher searcher(*dictionary, text);
        const std::string hay = any(40);
        searcher.FoundInEither(hay, hay.size() / 2);
        spans.clear();
        searcher.Occurrences(hay, spans);
        std::size_t end = 0;
        for (const MatchSpan& span : spans) {
            EXPECT_GE(span.offset, end) << round;
            EXPECT_GT(span.length, 0u) << round;
            end = span.offset + span.length;
        }
        EXPECT_LE(end, hay.size()) << round;
        // An empty text is in every text, with nothing to mark.
        EXPECT_EQ(!spans.empty(), searcher.FoundIn(hay) && !text.empty()) << round;
    }
}

// The searcher tries a match only where one may begin, and passes over
// memos where none may; PCRE2 tried at every place of the whole text must
// find the same.
TEST_F(RomajiSearch, TriesMatchesOnlyWhereOneMayBeginAndMissesNone) {
    const auto plainSpans = [](const std::string& pattern, std::string_view hay) {
        int error = 0;
        PCRE2_SIZE at = 0;
        pcre2_code* code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_CASELESS, &error, &at, nullptr);
        EXPECT_NE(code, nullptr) << pattern;
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
        std::string decoded;
        std::vector<std::size_t> from;
        cp932::DecodeUtf8Into(hay, decoded, &from);
        kana_fold::Fold(decoded, &from);
        Spans spans;
        for (std::size_t start = 0;
             pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(decoded.data()), decoded.size(), start,
                         PCRE2_NOTEMPTY, data, nullptr) > 0;) {
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
            spans.push_back({from[ovector[0]], from[ovector[1]] - from[ovector[0]]});
            start = ovector[1];
        }
        pcre2_match_data_free(data);
        pcre2_code_free(code);
        return spans;
    };
    const char* searches[] = {"kensaku", "ke",    "k",    "a",  "n",  "ringo", "APP",
                              "xtu",     "ka-do", "けん", "ｹﾝ", "ガ", "検",    "Ω",
                              "ω",       "Ｋ",    "c++",  "\\", "1"};
    const char* words[] = {"検索", "けんさく", "ケンサク", "ｹﾝｻｸ",   "ｶﾞｲﾄﾞ", "ガイド",
                           "見る", "家",       "Kensaku",  "ＫＥＮ", "apple", "ΩΨ",
                           "ωψ",   "ｷｰ",       "ka-do",    "カード", "1",     "１",
                           "c++",  "C:\\",     " ",        "。",     "\n"};
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    std::vector<std::string> memos = {"\x82", Sj("検索") + "\x85\x40" + Sj("け") + "\x81"};
    for (int i = 0; i < 60; ++i) {
        std::string memo;
        for (int k = i % 7; k >= 0; --k) {
            memo += Sj(words[pick(random)]);
        }
        memos.push_back(memo);
    }
    for (const char* search : searches) {
        const RomajiSearcher searcher = Searcher(search);
        EXPECT_TRUE(RomajiPrefilter(searcher.Pattern()).Usable()) << searcher.Pattern();
        for (const std::string& memo : memos) {
            Spans spans;
            searcher.Occurrences(memo, spans);
            const Spans expected = plainSpans(searcher.Pattern(), memo);
            EXPECT_EQ(spans, expected) << search << " in " << cp932::ToUtf8(memo);
            EXPECT_EQ(searcher.FoundIn(memo), !expected.empty()) << search;
        }
    }
}

TEST_F(RomajiSearch, TheStoreFindsMemosInItsOrder) {
    BroltMemoData data;
    data.SetMemo(Sj("検索"), "x\n");
    data.SetMemo("apple", Sj("けんさく\n"));
    data.SetMemo(Sj("りんご"), "y\n");
    data.SetMemo("Banana", Sj("ｹﾝｻｸ\n"));
    const MatchRule romaji(MatchMode::Romaji, dictionary);
    std::vector<std::string> headwords;
    EXPECT_TRUE(data.FindMemos("kensaku", headwords, romaji));
    EXPECT_EQ(headwords, (std::vector<std::string>{"apple", "Banana", Sj("検索")}));

    const MemoSnapshot snapshot = data.Snapshot();
    std::vector<std::size_t> positions;
    EXPECT_TRUE(snapshot.FindMemoIndexes("kensaku", positions, {}, romaji));
    EXPECT_EQ(positions, (std::vector<std::size_t>{0, 1, 3}));
    std::stop_source stop;
    stop.request_stop();
    positions.clear();
    EXPECT_FALSE(snapshot.FindMemoIndexes("kensaku", positions, stop.get_token(), romaji));

    headwords.clear();
    EXPECT_FALSE(data.FindMemos("zzqx", headwords, romaji));
    EXPECT_TRUE(headwords.empty());
    // The highlight of a memo takes the same rule.
    EXPECT_EQ(FindMatches(Sj("ABけんさく"), "kensaku", romaji), (Spans{{2, 8}}));
    // Without its dictionary (not loaded yet) a romaji search matches loosely.
    EXPECT_TRUE(data.FindMemos(Sj("ケンサク"), headwords, MatchMode::Romaji));
    EXPECT_EQ(headwords, (std::vector<std::string>{"apple", "Banana"}));
}

// The engine is not thread-safe; patterns asked for at once come out as
// another dictionary makes them one at a time, and a text asked for again
// gets the same pattern.
TEST_F(RomajiSearch, PatternsMayBeAskedForFromAnyThread) {
    const std::vector<std::string> texts = {"hana",  "yama", "sakura", "kyou", "sha",
                                            "tokyo", "umi",  "kawa",   "sora", "hoshi"};
    std::vector<std::vector<std::string>> got(4);
    {
        std::vector<std::jthread> threads;
        for (auto& list : got) {
            threads.emplace_back([&list, &texts] {
                for (const std::string& t : texts) {
                    list.push_back(dictionary->Pattern(t));
                }
            });
        }
    }
    const auto other = RomajiDictionary::Load(RomajiDictionary::kDefaultDirectory);
    ASSERT_NE(other, nullptr);
    other->PrepareLetters();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string expected = other->Pattern(texts[i]);
        EXPECT_NE(expected.find("|"), std::string::npos) << texts[i];
        for (const auto& list : got) {
            EXPECT_EQ(list[i], expected) << texts[i];
        }
        EXPECT_EQ(dictionary->Pattern(texts[i]), expected) << texts[i];
    }
    EXPECT_EQ(other->Pattern("k"), dictionary->Pattern("k"));
}

TEST(RomajiDictionary, RefusesAMissingOrUnusableDictionary) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path source = RomajiDictionary::kDefaultDirectory;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string file;
        int code;
    };
    const auto copyTables = [&](const fs::path& to) {
        fs::create_directory(to);
        for (const char* table : {"roma2hira.dat", "hira2kata.dat", "han2zen.dat"}) {
            std::error_code ec;
            fs::copy_file(source / table, to / table, ec);
        }
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "migemo-dict", ENOENT},
        {"folder",
         [&](const fs::path& d) {
             copyTables(d);
             fs::create_directory(d / "migemo-dict");  // migemo would read it for ever
         },
         "migemo-dict", EISDIR},
        {"empty",
         [&](const fs::path& d) {
             copyTables(d);
             WriteBytes(d / "migemo-dict", "");
         },
         "migemo-dict", 0},
        {"euc-jp",
         [&](const fs::path& d) {
             copyTables(d);
             WriteBytes(d / "migemo-dict", "\xA4\xA2\t\xB0\xA1\n");  // not UTF-8
         },
         "migemo-dict", 0},
        {"no tables",
         [&](const fs::path& d) {
             fs::create_directory(d);
             WriteBytes(d / "migemo-dict", "kensaku\t\xE6\xA4\x9C\xE7\xB4\xA2\n");
         },
         "roma2hira.dat", ENOENT},
    };
    for (const Case& c : cases) {
        const fs::path d = dir.path() / c.name;
        c.make(d);
        RomajiLoadFailure failure;
        EXPECT_EQ(RomajiDictionary::Load(d.string(), &failure), nullptr) << c.name;
        EXPECT_EQ(failure.file, (d / c.file).string()) << c.name;
        EXPECT_EQ(failure.code, c.code) << c.name;
    }
}

}  // namespace
