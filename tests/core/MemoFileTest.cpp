/*
 * Tests how BroltMemoData writes a memo book to a file and reads it back. The fixture writes raw
 * bytes into one file in a temporary directory and loads them into a single store. Each test then
 * checks the store, the MemoLoadReport, or the exact bytes a save produces. The writer tests pin
 * the layout: the template record comes first, marked "T>", memos follow in collation order, every
 * line ends in CR LF, and a blank line ends each record. The reader tests run a table of inputs.
 * Further tests cover buffer refills, unreadable paths that must leave the store intact, binary
 * files that are counted and kept, and write failures raised as file_error.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "memo/BroltMemoData.h"
#include "support/FileError.h"
#include "support/Message.h"

namespace {

using namespace std::string_literals;

class MemoFile : public ::testing::Test {
  protected:
    // Loads `bytes` as a memo file into `data`; returns the duplicate count.
    std::size_t Load(const std::string& bytes, MemoLoadReport* report = nullptr) {
        // WriteBytes replaces the whole file on each call, so a test that loads several times in a
        // row reads only the newest bytes.
        WriteBytes(file, bytes);
        // The report is optional; the same duplicate count is returned whether or not a report is
        // passed.
        return data.LoadFromFile(file, report);
    }

    TempDir dir;
    // Initialised from `dir`, so it must stay declared after `dir`: members are built in
    // declaration order.
    std::string file = dir / "memo.txt";
    BroltMemoData data;
};

// Round trip of a template and two memos. "yellow\r\nlong" is written as "yellow\r\r\nlong\r\n":
// each LF gains a CR, the CR already before it stays, and the missing final line end is added.
// Reading drops every CR, so the content comes back as "yellow\nlong\n". The memo "apple" is
// written before "banana" although it was set later.
TEST_F(MemoFile, WorkedExampleByteForByte) {
    data.SetTemplate("Contact", "Phone:\nMail:\n");
    data.SetMemo("banana", "yellow\r\nlong");  // as the edit dialog gives it
    data.SetMemo("apple", "red fruit\n");      // as loaded from a file
    data.SaveToFile(file);
    EXPECT_EQ(ReadBytes(file),
              "T>Contact\r\n"
              "Phone:\r\n"
              "Mail:\r\n"
              "\r\n"
              "apple\r\n"
              "red fruit\r\n"
              "\r\n"
              "banana\r\n"
              "yellow\r\r\n"
              "long\r\n"
              "\r\n");

    BroltMemoData back;
    EXPECT_EQ(back.LoadFromFile(file), 0u);
    EXPECT_EQ(back.TemplateHeadword(), "Contact");
    EXPECT_EQ(back.TemplateContent(), "Phone:\nMail:\n");
    // The first round trip changes banana's content, adding the final LF and losing the CR, so the
    // fixed point is checked one save later.
    EXPECT_EQ(AllMemos(back), (Memos{{"apple", "red fruit\n"}, {"banana", "yellow\nlong\n"}}));

    // Once every content is LF-terminated, a save reproduces its input exactly.
    const std::string file2 = dir / "again.txt";
    back.SaveToFile(file2);
    BroltMemoData third;
    third.LoadFromFile(file2);
    const std::string file3 = dir / "third.txt";
    third.SaveToFile(file3);
    // The second and third files are compared, not the first, because the first still held
    // banana's CR CR LF.
    EXPECT_EQ(ReadBytes(file3), ReadBytes(file2));
}

TEST_F(MemoFile, WriterEdgeCasesReadBack) {
    data.SaveToFile(file);
    EXPECT_EQ(ReadBytes(file), "");  // empty store, empty template: zero bytes

    // An empty headword still writes the "T>" record, because the template content is not empty.
    data.SetTemplate("", "only content\n");
    // An empty content writes only the headword line and the record's blank line.
    data.SetMemo("empty", "");
    // Explicit lengths keep the embedded NUL bytes; both writer and reader keep them.
    data.SetMemo(std::string("nul\0byte", 8), std::string("a\0b\n", 4));
    data.SetMemo("sub", "x\x1Ay\n");  // written as it is
    data.SaveToFile(file);
    EXPECT_EQ(ReadBytes(file),
              "T>\r\nonly content\r\n\r\n"
              "empty\r\n\r\n"
              "nul\0byte\r\na\0b\r\n\r\n"
              "sub\r\nx\x1Ay\r\n\r\n"s);
    BroltMemoData back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.TemplateHeadword(), "");
    EXPECT_EQ(back.TemplateContent(), "only content\n");
    // On reading, the 0x1A ends the input in the middle of the line, so "sub" comes back as "x\n".
    // The bytes after it become the unread tail and are not memos.
    EXPECT_EQ(AllMemos(back), (Memos{{"empty", ""},
                                     {std::string("nul\0byte", 8), std::string("a\0b\n", 4)},
                                     {"sub", "x\n"}}));
}

TEST_F(MemoFile, MemoBeginningWithTemplateMarkerStaysAMemo) {
    // "T>x" sorts before "z"; written first, it would read back as the template.
    EXPECT_EQ(Load("T>tmpl\r\nbody\r\n\r\nz\r\n\r\nT>x\r\nkept\r\n"), 0u);
    // The save must not let the memo "T>x" turn into the template on the next load. The template
    // and the memo count are checked after reading back.
    data.SaveToFile(file);
    BroltMemoData back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.TemplateHeadword(), "tmpl");
    EXPECT_EQ(back.TemplateContent(), "body\n");
    EXPECT_EQ(AllMemos(back), AllMemos(data));
    // Count covers only the memos "z" and "T>x"; the template is not counted.
    EXPECT_EQ(back.Count(), 2u);
}

// Each row: the file's bytes and the store the reader must make of them.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::string templateHeadword;
    std::string templateContent;
    Memos memos;
    // Records merged into an earlier record whose headword is collation-equal. The same number
    // must come from both the return value and the report.
    std::size_t duplicates;
    // Every record read is counted, template records included: "T>a,T>b,m,T>c" gives 4.
    std::size_t records;
    bool templateFound;
    // Template records before the first memo other than the last of them, which are kept as memos.
    // In "T>a,T>a,T>,T>b,m,T>a" that is 3; a "T>" record after the first memo is an ordinary memo
    // and is not counted.
    std::size_t templatesKept = 0;
    // Set for the rows whose lines end in CR alone. There a run of CRs separates records, as a
    // blank line does elsewhere.
    bool crLineEnds = false;
    std::string tail = "";  // the bytes after the 0x1A, kept
};

TEST_F(MemoFile, ReaderRules) {
    const std::string fa5c = "\xFA\x5C", ed40 = "\xED\x40";  // one character, two codes
    // Rows cover template selection, duplicate merging, CR handling, the 0x1A end mark, a missing
    // final line end, NUL bytes and store order. In the "CR anywhere" row, "a\rb\r\n" yields the
    // headword "ab": a lone CR is dropped, not treated as a line end.
    const ReadCase cases[] = {
        {"zero bytes", "", "", "", {}, 0, 0, false},
        {"empty lines only", "\r\n\n\r\r\n\n", "", "", {}, 0, 0, false},
        {"bare marker", "T>", "", "", {}, 0, 1, true},
        {"template", "T>Head\r\none\r\ntwo\r\n\r\n", "Head", "one\ntwo\n", {}, 0, 1, true},
        {"last template before the first memo wins, the earlier stays a memo",
         "T>a\nx\n\nT>b\ny\n\nm\n\nT>c\nz\n",
         "b",
         "y\n",
         {{"m", ""}, {"T>a", "x\n"}, {"T>c", "z\n"}},
         0,
         4,
         true,
         1},
        {"earlier templates are memos, merged as duplicates are",
         "T>a\n1\n\nT>a\n2\n\nT>\n\nT>b\n3\n\nm\n\nT>a\n4\n",
         "b",
         "3\n",
         {{"m", ""}, {"T>", ""}, {"T>a", "1\n2\n4\n"}},
         2,
         6,
         true,
         3},
        {"templates only", "T>a\nx\n\nT>b\ny\n", "b", "y\n", {{"T>a", "x\n"}}, 0, 2, true, 1},
        {"duplicates merged in file order, counted",
         "A\nx\n\nB\nb\n\nA\ny\n\n\nA\nz\n",
         "",
         "",
         {{"A", "x\ny\nz\n"}, {"B", "b\n"}},
         2,
         4,
         false},
        {"duplicates side by side", "A\nx\n\nA\ny\n", "", "", {{"A", "x\ny\n"}}, 1, 2, false},
        {"collation-equal headwords are duplicates",
         fa5c + "\n1\n\nz\n\n" + ed40 + "\n2\n",
         "",
         "",
         {{"z", ""}, {fa5c, "1\n2\n"}},
         1,
         3,
         false},
        {"CR anywhere is dropped",
         "a\rb\r\nc\r\r\nd\re\n\r\r\nf\r",
         "",
         "",
         {{"ab", "c\nde\n"}, {"f", ""}},
         0,
         2,
         false},
        {"0x1A ends the input mid-line, the rest is kept",
         "a\nx\x1Ay\r\nb\x1A\n",
         "",
         "",
         {{"a", "x\n"}},
         0,
         1,
         false,
         0,
         false,
         "y\r\nb\x1A\n"},
        {"a lone 0x1A at the end leaves nothing unread",
         "a\r\n\x1A",
         "",
         "",
         {{"a", ""}},
         0,
         1,
         false},
        {"CR-only line ends",
         "apple\rred\r\rbanana\ryellow\r\r",
         "",
         "",
         {{"apple", "red\n"}, {"banana", "yellow\n"}},
         0,
         2,
         false,
         0,
         true},
        {"CR-only: runs of CR separate records, LF after the 0x1A is no line end",
         "\rT>t\rx\r\r\r\ra\r1\r2\r\r\rb\x1A\n\r\n",
         "t",
         "x\n",
         {{"a", "1\n2\n"}, {"b", ""}},
         0,
         3,
         true,
         0,
         true,
         "\n\r\n"},
        {"no final line end keeps the line", "a\nx", "", "", {{"a", "x\n"}}, 0, 1, false},
        {"last line a headword", "a\nx\n\nb", "", "", {{"a", "x\n"}, {"b", ""}}, 0, 2, false},
        {"empty lines anywhere",
         "\n\n\na\n\n\n\nb\nc\n\n\n",
         "",
         "",
         {{"a", ""}, {"b", "c\n"}},
         0,
         2,
         false},
        {"NUL bytes kept",
         std::string("a\0b\nc\0\n", 7),
         "",
         "",
         {{std::string("a\0b", 3), std::string("c\0\n", 3)}},
         0,
         1,
         false},
        {"store order is collation order",
         Sj("きつね\n\nカレー\n\nBanana\n\napple\n"),
         "",
         "",
         {{"apple", ""}, {"Banana", ""}, {Sj("カレー"), ""}, {Sj("きつね"), ""}},
         0,
         4,
         false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A memo set before each load must be gone afterwards, which shows that a load replaces
        // the whole store instead of adding to it.
        data.SetMemo("stale", "from before");
        MemoLoadReport report;
        EXPECT_EQ(Load(c.bytes, &report), c.duplicates);
        EXPECT_EQ(data.TemplateHeadword(), c.templateHeadword);
        EXPECT_EQ(data.TemplateContent(), c.templateContent);
        EXPECT_EQ(AllMemos(data), c.memos);
        EXPECT_EQ(report.duplicates, c.duplicates);
        EXPECT_EQ(report.records, c.records);
        EXPECT_EQ(report.templateFound, c.templateFound);
        EXPECT_EQ(report.templatesKept, c.templatesKept);
        EXPECT_EQ(report.crLineEnds, c.crLineEnds);
        EXPECT_EQ(data.UnreadTail(), c.tail);
        // unreadBytes is the length of the kept tail, so it is 0 for every row without a 0x1A
        // followed by more bytes.
        EXPECT_EQ(report.unreadBytes, c.tail.size());
    }
}

// Line ends, CR runs and 0x1A where the reader's 1 MiB buffer is refilled.
TEST_F(MemoFile, ReaderAcrossBufferBoundaries) {
    // One MiB, the size of the reader's buffer as the test's comment states, so the boundary cases
    // fall where a refill happens.
    const std::size_t chunk = 1 << 20;
    std::string bytes;
    Memos expected;
    // Fills with 213-byte records ("h1000NN", CR LF, 200 'c', CR LF CR LF) until within 1000 bytes
    // of the boundary.
    for (int i = 0; bytes.size() < chunk - 1000; ++i) {
        std::string headword = "h" + std::to_string(100000 + i);
        bytes += headword + "\r\n" + std::string(200, 'c') + "\r\n\r\n";
        expected.emplace_back(headword, std::string(200, 'c') + "\n");
    }
    bytes += "tail\r\n";
    // Pads the tail record's content line so the file is exactly chunk - 1 bytes before its CR LF.
    const std::size_t pad = chunk - 1 - bytes.size();
    bytes += std::string(pad, 'x');
    ASSERT_EQ(bytes.size(), chunk - 1);  // its CR is the chunk's last byte, its LF the next
    // After the boundary: a CR run before an LF that must still read as one line end, then a 0x1A
    // in mid-line; "ignored" stays unread.
    bytes +=
        "\r\ny\r\r\r\nend\x1A"
        "ignored\r\n";
    // The padding line, "y" (its CRs dropped) and "end" (cut at the 0x1A) each become one content
    // line.
    expected.emplace_back("tail", std::string(pad, 'x') + "\ny\nend\n");

    EXPECT_EQ(Load(bytes), 0u);
    EXPECT_EQ(AllMemos(data), expected);
}

TEST_F(MemoFile, UnreadableFileLeavesTheStoreIntact) {
    data.SetTemplate("T", "t\n");
    data.SetMemo("kept", "yes\n");
    struct Case {
        std::string path;
        // Passed to Message to get the text the exception must carry.
        int message;
    };
    // A pipe without a writer and endless devices fail at once instead of
    // freezing the program; the alarm ends the test should they not.
    const std::string pipe = dir / "pipe";
    // A FIFO with no writer; opening it for reading could block, and the test expects an error
    // instead.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const Case cases[] = {
        {dir / "missing.txt", 13},
        {dir / "missing-dir/memo.txt", 13},
        {dir.path().string(), 14},  // opens, but reading a directory fails
        {pipe, 13},
        {"/dev/zero", 13},
        {"/dev/null", 13},
    };
    ::alarm(30);
    for (const Case& c : cases) {
        try {
            data.LoadFromFile(c.path);
            ADD_FAILURE() << "no failure for " << c.path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), Message(c.message)) << c.path;
        }
        // After each failed load the store still holds exactly what was set before the loop,
        // neither cleared nor partly filled.
        EXPECT_EQ(AllMemos(data), (Memos{{"kept", "yes\n"}}));
        EXPECT_EQ(data.TemplateHeadword(), "T");
        EXPECT_EQ(data.TemplateContent(), "t\n");
    }
    ::alarm(0);
}

// A file that is no memo book (a program, an image) is counted for the
// warning, and what was read goes back out byte for byte; what follows a
// 0x1A is not read as memos, but counted and written back as it was.
TEST_F(MemoFile, SignsOfAFileThatIsNoMemoBookAreCountedAndKept) {
    // sizeof - 1 drops only the literal's terminating NUL; the embedded NULs stay in `binary`.
    const char kBinary[] = "ELF\0\x80\n\x01\xFD\0\0x\nT>y\n";
    const std::string binary(kBinary, sizeof kBinary - 1);
    // The tail holds its own 0x1A; all of it is kept and counted, none of it is read.
    const std::string tail = std::string(100, '\0') + "\n\r\x1A";
    MemoLoadReport report;
    Load(binary + "\x1A" + tail, &report);
    // Three NULs lie before the end mark; the 100 in the tail are not counted.
    EXPECT_EQ(report.nulBytes, 3u);
    EXPECT_EQ(report.invalidBytes, 2u);
    EXPECT_EQ(report.unreadBytes, tail.size());
    // endMark is the byte offset of the 0x1A, here the length of `binary`.
    EXPECT_EQ(report.endMark, static_cast<std::int64_t>(binary.size()));
    EXPECT_TRUE(report.Suspicious());
    data.SaveToFile(dir / "copy.txt");
    // One record, "ELF\0\x80" with two content lines. Each LF becomes CR LF, the blank line closes
    // the record, and the 0x1A and the tail are written back unchanged.
    const char kWritten[] = "ELF\0\x80\r\n\x01\xFD\0\0x\r\nT>y\r\n\r\n\x1A";
    EXPECT_EQ(ReadBytes(dir / "copy.txt"), std::string(kWritten, sizeof kWritten - 1) + tail);

    // The same report object is reused; it comes back non-suspicious, so a load does not keep the
    // earlier counts.
    Load(Sj("T>雛形\n本文\n\nりんご\n赤い。\n\n"), &report);
    EXPECT_FALSE(report.Suspicious());
}

TEST_F(MemoFile, FailingWritesAreReported) {
    // About 11 KB of memos, well past the 4096-byte limit set below.
    for (int i = 0; i < 100; ++i) {
        data.SetMemo("memo " + std::to_string(i), std::string(100, 'x') + "\n");
    }
    {
        // The limit holds only inside this block, so the saves that follow can write normally.
        FileSizeLimit limit(4096);  // the first write is cut short, the next fails
        try {
            data.SaveToFile(file);
            ADD_FAILURE() << "a write beyond the file-size limit was reported as success";
        } catch (const file_error& e) {
            EXPECT_EQ(e.what(), Message(11));
            EXPECT_EQ(e.reason(), std::strerror(EFBIG));
            // file_error carries the message text, the strerror text of the errno and the path
            // written to.
            EXPECT_EQ(e.path(), file);
        }
    }
    struct Case {
        std::string path;
        int error;
    };
    // Saving onto a directory's path must fail with EISDIR.
    std::filesystem::create_directory(dir / "a-directory");
    const Case cases[] = {
        {dir / "missing-dir/memo.txt", ENOENT},
        {dir / "a-directory", EISDIR},
    };
    for (const Case& c : cases) {
        try {
            data.SaveToFile(c.path);
            ADD_FAILURE() << "no failure for " << c.path;
        } catch (const file_error& e) {
            // code() is the errno value; reason() is its text.
            EXPECT_EQ(e.code(), c.error) << c.path;
            EXPECT_EQ(e.reason(), std::strerror(c.error)) << c.path;
        }
    }
}

}  // namespace
