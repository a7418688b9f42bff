#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "memo/BroltMemoData.h"
#include "memo/MemoSearch.h"
#include "support/Collation.h"
#include "support/TextEncoding.h"

namespace {

using namespace std::string_literals;

const std::string kBom = "\xEF\xBB\xBF";
// "検索" and "りんご" in each encoding.
const std::string kKensakuSjis = "\x8C\x9F\x8D\xF5";
const std::string kKensakuUtf8 = "検索";
const std::string kRingoSjis = "\x82\xE8\x82\xF1\x82\xB2";

class Utf8Book : public ::testing::Test {
  protected:
    MemoLoadReport Load(const std::string& bytes) {
        WriteBytes(file, bytes);
        MemoLoadReport report;
        data.LoadFromFile(file, &report);
        return report;
    }

    TempDir dir;
    std::string file = dir / "memo.txt";
    BroltMemoData data;
};

// Which encoding a file is read in, and that a save gives back its bytes.
TEST_F(Utf8Book, ReadsEachEncodingAndSavesItBackByteForByte) {
    const std::string asciiPad(70000, 'a');  // the first look reads 64 KiB
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        bool bom;
        std::size_t memos;
    };
    const std::vector<Case> cases = {
        {"bom, ascii only", kBom + "T>tmpl\r\n\r\napple\r\nred\r\n\r\n", TextEncoding::Utf8, true,
         1},
        {"bom, japanese", kBom + "検索\r\n探す\r\n\r\n", TextEncoding::Utf8, true, 1},
        {"no bom", "りんご\r\n赤い\r\n\r\n検索\r\n探す\r\n\r\n", TextEncoding::Utf8, false, 2},
        {"astral", "𠮷野家\r\n🍓 と 髙\r\n\r\n", TextEncoding::Utf8, false, 1},
        {"shift-jis", kKensakuSjis + "\r\n" + kRingoSjis + "\r\n\r\n", TextEncoding::Cp932, false,
         1},
        {"pure ascii", "apple\r\nred\r\n\r\n", TextEncoding::Cp932, false, 1},
        {"utf-8 at first, not later", "a検索\r\n" + asciiPad + "\r\n\r\nx\r\n\x8C\x9F\r\n\r\n",
         TextEncoding::Cp932, false, 2},
        {"utf-8 after 64 KiB of ascii", asciiPad + "\r\n\r\n検索\r\n探す\r\n\r\n",
         TextEncoding::Utf8, false, 2},
        {"bom, then bytes no encoding holds", kBom + "a\r\n\xFF\xFE\r\n\r\n", TextEncoding::Utf8,
         true, 1},
        // The mark's bytes after the first byte are U+FEFF, a character; a
        // first headword that begins with it follows an empty line.
        {"u+feff after the start", "apple\r\n" + kBom + "red\r\n\r\n", TextEncoding::Utf8, false,
         1},
        {"a first headword with u+feff", "\r\n" + kBom + "x\r\n🍓\r\n\r\n", TextEncoding::Utf8,
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoLoadReport report = Load(c.bytes);
        EXPECT_EQ(data.Encoding(), c.encoding);
        EXPECT_EQ(report.encoding, c.encoding);
        EXPECT_EQ(data.ByteOrderMark(), c.bom);
        EXPECT_EQ(data.Count(), c.memos);
        const std::string copy = dir / "copy.txt";
        data.SaveToFile(copy);
        EXPECT_EQ(ReadBytes(copy), c.bytes);
    }
    // A CR that ends no line is dropped on reading: the text as read is
    // judged, so that the book reads back as it was read.
    Load("\xE3\r\x81\x82\r\n\r\n");
    EXPECT_EQ(data.Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(data.HeadwordAt(0), "あ");
}

TEST_F(Utf8Book, TextsAndOrderAreTheSameInEitherEncoding) {
    Load("りんご\r\n赤い\r\n\r\n検索\r\n探す\r\n\r\napple\r\n\r\nりんご\r\nまた\r\n\r\n");
    ASSERT_EQ(data.Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(AllMemos(data),
              (Memos{{"apple", ""}, {"りんご", "赤い\nまた\n"}, {"検索", "探す\n"}}));
    EXPECT_TRUE(data.Exists("検索"));
    EXPECT_EQ(data.KeyAt(2), CollationKey(kKensakuSjis, TextEncoding::Cp932));

    // Search: character boundaries of UTF-8, offsets in its bytes.
    std::vector<std::string> found;
    EXPECT_TRUE(data.FindMemos("探す", found));
    EXPECT_EQ(found, std::vector<std::string>{"検索"});
    EXPECT_EQ(FindOccurrences("a検索b検索", "検索", TextEncoding::Utf8),
              (std::vector<std::size_t>{1, 8}));
    found.clear();
    EXPECT_FALSE(data.FindMemos("\x8C\x9F", found));  // Shift-JIS bytes find nothing
}

TEST_F(Utf8Book, ConvertsBothWaysAndRefusesWhatItCannotHold) {
    Load(kKensakuSjis + "\r\n" + kRingoSjis + "\r\n\r\nT>x\r\n\r\n");
    data.SetTemplate("t", kRingoSjis);
    ASSERT_TRUE(data.ConvertTo(TextEncoding::Utf8, false));
    EXPECT_EQ(AllMemos(data), (Memos{{"T>x", ""}, {"検索", "りんご\n"}}));
    EXPECT_EQ(data.TemplateContent(), "りんご");
    data.SaveToFile(file);
    // (A memo that is no template's leads, as ever.)
    EXPECT_EQ(ReadBytes(file), "T>t\r\nりんご\r\n\r\n検索\r\nりんご\r\n\r\nT>x\r\n\r\n");

    data.SetMemo("苺", "🍓");
    std::string refused;
    cp932::Unencodable bad;
    EXPECT_FALSE(data.ConvertTo(TextEncoding::Cp932, false, &refused, &bad));
    EXPECT_EQ(refused, "苺");
    EXPECT_EQ(bad.character, U'🍓');
    EXPECT_EQ(data.Encoding(), TextEncoding::Utf8);  // nothing changed
    EXPECT_EQ(data.Content("苺"), "🍓");

    data.EraseMemo("苺");
    ASSERT_TRUE(data.ConvertTo(TextEncoding::Cp932, false));
    EXPECT_EQ(data.Content(kKensakuSjis), kRingoSjis + "\n");
    EXPECT_EQ(data.TemplateContent(), kRingoSjis);

    // A byte Shift-JIS does not assign would be lost to U+FFFD: refused.
    BroltMemoData broken;
    broken.SetMemo("a", "\x85\x40");
    EXPECT_FALSE(broken.ConvertTo(TextEncoding::Utf8, false, &refused, &bad));
    EXPECT_EQ(refused, "a");
    EXPECT_EQ(broken.Encoding(), TextEncoding::Cp932);
}

TEST_F(Utf8Book, LargeBookReadInStretchesKeepsEveryMemo) {
    std::string bytes;
    for (int i = 0; i < 60000; ++i) {
        bytes += "見出し" + std::to_string(59999 - i) + "\r\n内容🍓\r\n\r\n";
    }
    Load(bytes);
    ASSERT_EQ(data.Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(data.Count(), 60000u);
    EXPECT_EQ(data.Content("見出し123"), "内容🍓\n");
    for (std::size_t i = 1; i < data.Count(); ++i) {
        ASSERT_LT(data.KeyAt(i - 1), data.KeyAt(i));
    }
}

// The exact search of UTF-8 text finds what a plain find finds (in valid
// UTF-8 every raw match begins a character), however the candidates fall.
TEST(Utf8Search, AgreesWithAPlainFind) {
    std::mt19937 random(31);
    const std::vector<std::string> pieces = {"の", "ノ",       "a",    "検", "索",
                                             "🍓",  "\xE3\x81", "\xAE", "x"};
    for (int round = 0; round < 20000; ++round) {
        std::string hay;
        for (std::size_t i = random() % 120; i > 0; --i) {
            hay += pieces[random() % pieces.size()];
        }
        std::string needle;
        for (std::size_t i = 1 + random() % 3; i > 0; --i) {
            needle += pieces[random() % 6];  // whole characters only
        }
        std::vector<std::size_t> plain;
        for (std::size_t at = hay.find(needle); at != std::string::npos;
             at = hay.find(needle, at + needle.size())) {
            if (text_encoding::IsCharBoundary(TextEncoding::Utf8, hay, at)) {
                plain.push_back(at);
            }
        }
        ASSERT_EQ(FindOccurrences(hay, needle, TextEncoding::Utf8), plain)
            << hay << " / " << needle;
    }
    // Bytes from inside a character (bmemo --raw passes any) find nothing.
    EXPECT_EQ(FindOccurrences("ああ", "\x81\x82", TextEncoding::Utf8), std::vector<std::size_t>{});
}

// Where a long text is cut to show: the last boundary at or before a
// position, in either encoding; a cut never splits a character.
TEST(TextEncodingCut, FallsOnTheLastCharacterBoundary) {
    struct Case {
        TextEncoding encoding;
        std::string text;
        std::size_t pos;
        std::size_t boundary;
    };
    const std::string sjis = cp932::EncodeUtf8("aあい");  // 61 82A0 82A2
    const Case cases[] = {
        {TextEncoding::Cp932, sjis, 0, 0},
        {TextEncoding::Cp932, sjis, 1, 1},
        {TextEncoding::Cp932, sjis, 2, 1},  // inside あ
        {TextEncoding::Cp932, sjis, 3, 3},
        {TextEncoding::Cp932, sjis, 4, 3},
        {TextEncoding::Cp932, sjis, 9, 5},  // past the end: the end
        // A run of bytes that may all lead: 88 9F 88 9F is 亜亜.
        {TextEncoding::Cp932, "\x88\x9F\x88\x9F", 3, 2},
        {TextEncoding::Utf8, "a🍓b", 1, 1},
        {TextEncoding::Utf8, "a🍓b", 2, 1},
        {TextEncoding::Utf8, "a🍓b", 4, 1},
        {TextEncoding::Utf8, "a🍓b", 5, 5},
        {TextEncoding::Utf8, "\x80\x80\x80\x80\x80", 4, 1},  // not UTF-8: no hang
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_encoding::CharBoundaryAtOrBefore(c.encoding, c.text, c.pos), c.boundary)
            << c.text << " at " << c.pos;
    }
}

TEST(TextEncodingNames, ParseAndName) {
    TextEncoding e = TextEncoding::Cp932;
    for (const char* name : {"utf-8", "UTF8", "utf_8"}) {
        EXPECT_TRUE(text_encoding::Parse(name, e)) << name;
        EXPECT_EQ(e, TextEncoding::Utf8);
    }
    for (const char* name : {"cp932", "Shift_JIS", "sjis"}) {
        EXPECT_TRUE(text_encoding::Parse(name, e)) << name;
        EXPECT_EQ(e, TextEncoding::Cp932);
    }
    EXPECT_FALSE(text_encoding::Parse("latin1", e));
    EXPECT_STREQ(text_encoding::Name(TextEncoding::Utf8), "UTF-8");
    EXPECT_STREQ(text_encoding::Name(TextEncoding::Cp932), "Shift_JIS");
    // UTF-8 holds anything but what is no text.
    std::string out;
    EXPECT_TRUE(text_encoding::FromUtf16(TextEncoding::Utf8, u"𠮷🍓", out));
    EXPECT_EQ(out, "𠮷🍓");
    EXPECT_FALSE(text_encoding::FromUtf16(TextEncoding::Utf8, u"a\xD800", out));
    EXPECT_FALSE(text_encoding::FromUtf8(TextEncoding::Utf8, "a\xC0\x80", out));
    EXPECT_EQ(text_encoding::CountInvalidUtf8("ok\xED\xA0\x80!"), 3u);  // a surrogate
    EXPECT_EQ(text_encoding::ToUtf8(TextEncoding::Utf8, "a\xFF🍓"), "a\uFFFD🍓");
}

}  // namespace
