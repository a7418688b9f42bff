// Export and import: every importable format gives the same book back, CSV's
// hard cases, refusals that change nothing, and how imported memos merge.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "memo/BookExport.h"
#include "memo/BookImport.h"
#include "memo/BroltMemoData.h"

namespace {

using book_exchange::Export;
using book_exchange::Merge;
using book_exchange::Parse;

// Joins the pieces that Export hands to the callback into one string, so a test can compare or
// search the whole export.
std::string Exported(const BroltMemoData& data, BookFormat format, std::string_view title = "t") {
    std::string out;
    Export(data, format, title, [&out](std::string_view piece) { out.append(piece); });
    return out;
}

// A book whose texts hold what each format must escape, read from a file as
// a user's book is.
void Fill(BroltMemoData& data, TextEncoding encoding, const std::string& dir) {
    // Lines end with CR LF, as in a file saved by the user. The book holds a quote, a comma, a
    // tab, backslashes, a memo with no content, a line that starts with "#", and HTML text.
    const std::string file = dir + "/source.txt";
    std::string text =
        "T>連絡先\r\n電話: \"03\", 内線\r\nメール:\r\n\r\n"
        "apple\r\nred, \"round\"\r\n\ttabbed \\ back\\slash\r\n\r\n"
        "T>kept\r\nold template\r\n\r\n"
        "りんご\r\n赤い\r\n\r\n"
        "empty\r\n\r\n"
        "# not a heading\r\n<b>&amp;</b>\r\n\r\n";
    // Only the UTF-8 book gets characters outside Shift-JIS, one of them beyond the basic plane.
    // The other text is turned into CP932 bytes, so loading must report that encoding.
    if (encoding == TextEncoding::Utf8) {
        text += "苺\r\n🍓 と 𠮷\r\n\r\n";
    } else {
        text = cp932::EncodeUtf8(text);
    }
    WriteBytes(file, text);
    data.LoadFromFile(file);
    // ASSERT_EQ in a void helper only returns from Fill, so the calling test goes on even after a
    // failure here.
    ASSERT_EQ(data.Encoding(), encoding);
}

TEST(BookExchange, EachImportableFormatGivesTheSameBookBack) {
    TempDir dir;
    for (const TextEncoding encoding : {TextEncoding::Cp932, TextEncoding::Utf8}) {
        BroltMemoData book;
        Fill(book, encoding, dir.path().string());
        // Html and Markdown are left out because Parse refuses them, as PagesForReading shows for
        // Markdown.
        for (const BookFormat format : {BookFormat::Csv, BookFormat::Tsv, BookFormat::Json}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " in " +
                         text_encoding::Name(encoding));
            BroltMemoData back;
            // The new book takes the source's encoding before the merge, since Merge checks every
            // text against the book's encoding.
            back.SetEncoding(encoding);
            const book_exchange::ImportReport report =
                Merge(back, Parse(Exported(book, format), format));
            // The new book starts empty, so every memo counts as added, and none as same or
            // renamed.
            EXPECT_EQ(report.added, book.Count());
            EXPECT_TRUE(report.templateSet);
            EXPECT_EQ(AllMemos(back), AllMemos(book));
            EXPECT_EQ(back.TemplateHeadword(), book.TemplateHeadword());
            EXPECT_EQ(back.TemplateContent(), book.TemplateContent());
            // Saved, the two books are the same file.
            book.SaveToFile(dir / "a.txt");
            back.SaveToFile(dir / "b.txt");
            EXPECT_EQ(ReadBytes(dir / "b.txt"), ReadBytes(dir / "a.txt"));
        }
    }
}

TEST(BookExchange, CsvAsOtherProgramsWriteIt) {
    struct Case {
        const char* name;
        std::string csv;
        // An empty error means the import must succeed. Otherwise the error is a part that the
        // message must contain.
        Memos memos;  // as stored: contents end with a line break
        std::string error;
    };
    const std::vector<Case> cases = {
        {"quotes, commas, line breaks, CR LF",
         "headword,content\r\n\"a,b\",\"say \"\"hi\"\"\r\nbye\"\r\n",
         {{"a,b", "say \"hi\"\nbye\n"}},
         ""},
        {"no header, LF, a last row without its line end",
         "x,1\ny,2",
         {{"x", "1\n"}, {"y", "2\n"}},
         ""},
        {"byte-order mark, empty content, headword only",
         "\xEF\xBB\xBFheadword,content\nx,\ny\n",
         {{"x", ""}, {"y", ""}},
         ""},
        {"an empty line between rows", "x,1\n\ny,2\n", {{"x", "1\n"}, {"y", "2\n"}}, ""},
        {"a quote never closed", "x,1\ny,\"open\n", {}, "row 2: a quoted field is not closed"},
        {"text after a closing quote", "x,\"a\"b\n", {}, "row 1: text after the closing quote"},
        {"three fields", "headword,content\nx,1\ny,2,3\n", {}, "row 3: 3 fields"},
        {"an empty line in a content", "x,\"a\n\nb\"\n", {}, "row 1: the content"},
        {"a headword of two lines", "\"x\ny\",1\n", {}, "row 1: the headword"},
        {"not UTF-8", "x,\x82\xA0\n", {}, "not UTF-8"},
    };
    // Each case gets a new empty book, so a refused case can be checked by a count of zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroltMemoData data;
        data.SetEncoding(TextEncoding::Utf8);
        try {
            Merge(data, Parse(c.csv, BookFormat::Csv));
            EXPECT_EQ(c.error, "");
            EXPECT_EQ(AllMemos(data), c.memos);
        } catch (const import_error& e) {
            EXPECT_NE(c.error, "") << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_EQ(data.Count(), 0u);
        }
    }
}

TEST(BookExchange, ImportMergesAndRefusesWholly) {
    BroltMemoData data;  // Shift-JIS
    data.SetTemplate("T", "t\n");
    data.SetMemo("same", "1\n");
    data.SetMemo("other", "1\n");
    const std::string json =
        R"({"template": {"headword": "U", "content": "u"},
            "memos": [{"headword": "same", "content": "1"},
                      {"headword": "other", "content": "2"},
                      {"headword": "new", "content": "3"}]})";
    // "same" has the same headword and the same content, so it is only counted. "other" differs,
    // so it goes in as "other(2)". The book's template T stays, and the imported template is kept
    // as the memo "U".
    const book_exchange::ImportReport report = Merge(data, Parse(json, BookFormat::Json));
    EXPECT_EQ(report.added, 2u);  // new, and U for the template
    EXPECT_EQ(report.same, 1u);
    EXPECT_EQ(report.renamed, 1u);
    EXPECT_TRUE(report.templateKeptAsMemo);
    // What undoing the import takes out: the memos put in, numbered ones as numbered.
    EXPECT_EQ(report.putIn, (std::vector<std::string>{"U", "other(2)", "new"}));
    EXPECT_EQ(
        AllMemos(data),
        (Memos{
            {"new", "3\n"}, {"other", "1\n"}, {"other(2)", "2\n"}, {"same", "1\n"}, {"U", "u\n"}}));
    EXPECT_EQ(data.TemplateHeadword(), "T");

    // A character Shift-JIS cannot hold, in the third row: nothing goes in.
    const std::string csv = "a,1\nb,2\nc,🍓\n";
    try {
        Merge(data, Parse(csv, BookFormat::Csv));
        ADD_FAILURE() << "imported what Shift-JIS cannot hold";
    } catch (const import_error& e) {
        EXPECT_NE(std::string(e.what()).find("row 3"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("U+1F353"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(data.Exists("a"));
    // Parse itself refuses a memo that is not an object, JSON cut short, and a TSV escape it does
    // not know.
    EXPECT_THROW(Parse("{\"memos\": [1]}", BookFormat::Json), import_error);
    EXPECT_THROW(Parse("[", BookFormat::Json), import_error);
    EXPECT_THROW(Parse("x\\q\t1\n", BookFormat::Tsv), import_error);
}

TEST(BookExchange, PagesForReading) {
    BroltMemoData data;
    data.SetEncoding(TextEncoding::Utf8);
    data.SetMemo("a<b>", "x & y\n# z\n");
    data.SetMemo("c#", "");
    // The title and the headword are HTML-escaped. Anchors are numbered from m1, for the first
    // memo.
    const std::string html = Exported(data, BookFormat::Html, "本 & 帳");
    EXPECT_NE(html.find("<title>本 &amp; 帳</title>"), std::string::npos);
    EXPECT_NE(html.find("<li><a href=\"#m1\">a&lt;b&gt;</a></li>"), std::string::npos);
    EXPECT_NE(html.find("<section id=\"m1\">\n<h2>a&lt;b&gt;</h2>\n<div class=\"content\">x &amp; "
                        "y\n# z</div>"),
              std::string::npos);
    // In Markdown, "<", ">" and a leading "#" are escaped with a backslash. Each content line ends
    // with two spaces to force a line break. A memo with empty content gives only its heading.
    EXPECT_EQ(Exported(data, BookFormat::Markdown, "帳"),
              "# 帳\n\n## a\\<b\\>\n\nx & y  \n\\# z  \n\n## c\\#\n\n");

    BookFormat format;
    // The extension is matched without regard to case, and only in the last part of the path, as
    // the next check shows.
    EXPECT_TRUE(book_exchange::FormatOfPath("/x/book.Md", format));
    EXPECT_EQ(format, BookFormat::Markdown);
    EXPECT_FALSE(book_exchange::FormatOfPath("/x.csv/book", format));
    // Markdown can be exported but not imported.
    EXPECT_THROW(Parse("# x", BookFormat::Markdown), import_error);
}

}  // namespace
