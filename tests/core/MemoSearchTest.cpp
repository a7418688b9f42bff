// The search rule against a plain walk over the characters, on texts whose
// bytes are lead bytes, trail bytes or both, at every length around the
// search's 64-position chunks; and its cost on lines where raw matches
// begin on trail bytes at every other byte.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "memo/MemoSearch.h"
#include "support/Cp932.h"

namespace {

using Offsets = std::vector<std::size_t>;

// The occurrences at character boundaries, none overlapping the one before,
// found by stepping through the text one character at a time.
Offsets PlainOccurrences(std::string_view hay, std::string_view needle) {
    Offsets found;
    auto step = [&](std::size_t i) {
        return cp932::IsLeadByte(static_cast<unsigned char>(hay[i])) && i + 1 < hay.size() ? 2 : 1;
    };
    for (std::size_t i = 0; !needle.empty() && i + needle.size() <= hay.size();) {
        if (hay.compare(i, needle.size(), needle) == 0) {
            found.push_back(i);
            for (const std::size_t end = i + needle.size(); i < end;) {
                i += step(i);
            }
        } else {
            i += step(i);
        }
    }
    return found;
}

TEST(MemoSearch, OccurrencesBeginAtCharacterBoundaries) {
    // ア is 83 41, ャ 83 83, ソ 83 5C, ｱ is the single byte B1.
    struct Case {
        std::string hay;
        std::string text;
        Offsets expected;
    };
    const Case cases[] = {
        {Sj("アA"), "A", {2}},                 // not the trail byte of ア
        {Sj("ャア"), "\x83\x83", {0}},         // 83 83 once, not 83 [83] again
        {Sj("ソ\\"), "\\", {2}},               // not the trail byte of ソ
        {Sj("ｱA"), "A", {1}},                  // half-width kana are one byte
        {Sj("ああああ"), Sj("ああ"), {0, 4}},  // one after the other, none overlapping
        {"ab\x82", "\x82", {2}},               // a lead byte that ends the text
        {"\x82"
         "A\x82"
         "A",
         "\x82",
         {0, 2}},  // a search text that ends inside a character
        {Sj("あ"), "", {}},
        {"ab", "abc", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindOccurrences(c.hay, c.text), c.expected) << testing::PrintToString(c.hay);
        EXPECT_EQ(PlainOccurrences(c.hay, c.text), c.expected);
    }
}

TEST(MemoSearch, AgreesWithAPlainWalk) {
    std::mt19937 random(17);
    // Lead-range bytes (81 82 9F E0 FC) that also serve as trail bytes, trail
    // bytes that look like ASCII, a half-width kana, a line end and a NUL.
    const char alphabet[] = {'\x82', '\x9F', '\x81', '\xE0', '\xFC', 'A',
                             '\\',   '\x41', '\xB1', '\n',   '\0'};
    auto text = [&](std::size_t length) {
        std::string s;
        const std::size_t kinds = 2 + random() % (sizeof alphabet - 1);  // few kinds: many hits
        for (std::size_t i = 0; i < length; ++i) {
            s += alphabet[random() % kinds];
        }
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string first = text(random() % 40);
        const std::string second = text(random() % 300);
        const std::string joined = first + second;
        // Mostly a piece of the text, so that it occurs; up to longer than a chunk.
        std::string needle = text(1 + random() % 4);
        if (round % 4 != 0 && !joined.empty()) {
            const std::size_t at = random() % joined.size();
            needle = joined.substr(at, 1 + random() % (round % 8 == 1 ? 90 : 6));
        }
        const MemoSearcher searcher(needle);
        Offsets found;
        searcher.Occurrences(joined, found);
        ASSERT_EQ(found, PlainOccurrences(joined, needle))
            << testing::PrintToString(joined) << " " << testing::PrintToString(needle);
        EXPECT_EQ(searcher.FoundIn(joined), !found.empty());
        // Two texts back to back: found in either, never across the two.
        const bool inEither =
            !PlainOccurrences(first, needle).empty() || !PlainOccurrences(second, needle).empty();
        ASSERT_EQ(searcher.FoundInEither(joined, first.size()), inEither)
            << testing::PrintToString(first) << " " << testing::PrintToString(second) << " "
            << testing::PrintToString(needle);
    }
}

TEST(MemoSearch, CostStaysLinearWhereRawMatchesBeginOnTrailBytes) {
    // In a line of ぁ (82 9F) the bytes 9F 82 stand at every other byte, each
    // time across two characters; with ASCII between them the runs of
    // lead-range bytes are short but the raw matches as many. Checking each
    // one by looking back to the line's start took seconds on 200 KB.
    struct Case {
        std::string unit;
        std::string text;
    };
    const Case cases[] = {
        {"\x82\x9F", "\x9F\x82"},
        {"\x82\x9F", "\x9F"},
        {"\x82\x9F", "\x9F\x82\x9F\x82\x9F\x82\x9F\x82\x9F\x82\x9F\x82\x9F\x82\x9F\x82\x9F\x82"},
        {"\x82\x9F"
         "A",
         "\x9F"
         "A"},
        {"\xE0\x82", "\x82\xE0"},
    };
    for (const Case& c : cases) {
        for (std::size_t length : {20'000u, 200'000u, 1'000'000u}) {
            std::string line;
            while (line.size() < length) {
                line += c.unit;
            }
            const MemoSearcher searcher(c.text);
            EXPECT_FALSE(searcher.FoundIn(line));
            EXPECT_LE(searcher.Steps(), 3 * line.size())
                << testing::PrintToString(c.text) << " in " << line.size() << " bytes";
            // The same text where the characters resume their boundary: found.
            line += "A" + c.text;
            EXPECT_TRUE(searcher.FoundIn(line));
            EXPECT_LE(searcher.Steps(), 7 * line.size());
            if (HasFailure()) {
                return;  // longer lines would take minutes
            }
        }
    }
}

}  // namespace
