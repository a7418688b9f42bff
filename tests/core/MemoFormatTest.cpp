// The format's rules for texts on their way in and out of a book: the
// content's line ends, and the headword taken from the content.

#include "memo/MemoFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "memo/BroltMemoData.h"

namespace {

TEST(MemoFormat, ContentLineEnds) {
    struct Case {
        std::string content, withLf, withCrLf, normalized;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"a\nb\n", "a\nb\n", "a\r\nb\r\n", "a\nb\n"},  // as read from a file
        {"a\r\nb", "a\nb", "a\r\r\nb", "a\nb\n"},      // as the edit dialog gives it
        {"a\r\n\nb\r\n", "a\n\nb\n", "a\r\r\n\r\nb\r\r\n", "a\n\nb\n"},  // both forms
        {"a\n\r\n\n", "a\n\n\n", "a\r\n\r\r\n\r\n", "a\n"},              // empty lines at the end
        {"\r\n\n", "\n\n", "\r\r\n\r\n", ""},                            // empty lines only
        {Sj("ソ表\r\n能"), Sj("ソ表\n能"), Sj("ソ表\r\r\n能"), Sj("ソ表\n能\n")},  // trail 0x5C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(memo_format::ContentWithLf(c.content), c.withLf);
        EXPECT_EQ(memo_format::ContentWithCrLf(c.content), c.withCrLf);
        EXPECT_EQ(memo_format::NormalizedContent(c.content), c.normalized);
    }
}

// The writer translates eight bytes at a time; whatever the lengths and
// wherever the line ends fall, it writes what the rule says.
TEST(MemoFormat, WriterFollowsTheLineEndRule) {
    BroltMemoData data;
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t lf = 0; lf < length; ++lf) {
            std::string content(length, 'x');
            content[lf] = '\n';
            content[length / 2] = lf == length / 2 ? '\n' : '\r';  // some CR LF, some lone CR
            content.back() = '\n';
            data.SetMemo(std::to_string(length) + "/" + std::to_string(lf), content);
        }
    }
    TempDir dir;
    data.SaveToFile(dir / "memo.txt");
    std::string expected;
    for (std::size_t i = 0; i < data.Count(); ++i) {
        expected += std::string(data.HeadwordAt(i)) + "\r\n" +
                    memo_format::ContentWithCrLf(data.ContentAt(i)) + "\r\n";
    }
    EXPECT_EQ(ReadBytes(dir / "memo.txt"), expected);
}

TEST(MemoFormat, HeadwordFromTheFirstContentLine) {
    struct Case {
        std::string headword, content;
        bool split;
        std::string headwordAfter, contentAfter;
    };
    const Case cases[] = {
        {"", "first\nsecond\n", true, "first", "second\n"},
        {"", "only", true, "only", ""},
        {"", "only\n", true, "only", ""},
        {"", "", true, "", ""},
        {"h", "first\nsecond", false, "h", "first\nsecond"},  // a headword given stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::string headword = c.headword;
        std::string content = c.content;
        EXPECT_EQ(memo_format::SplitHeadwordFromContent(headword, content), c.split);
        EXPECT_EQ(headword, c.headwordAfter);
        EXPECT_EQ(content, c.contentAfter);
    }
}

}  // namespace
