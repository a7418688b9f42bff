// Memos too long to lay out whole: what the list, the headword and the
// content view show of them (bounded at a character, marked), where the
// search marks fall then, and that the book keeps them whole.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <string>
#include <vector>

#include "app/ContentHighlight.h"
#include "app/HeadwordView.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/MemoText.h"
#include "ui/ShownText.h"

namespace {

using shown_text::ContentBounds;

std::string Sjis(const char* utf8) {
    return cp932::EncodeUtf8(utf8);
}

QString Omitted(int lines) {
    return QString("（以下 %1 行省略）").arg(lines);
}

TEST(ShownContent, CutsLinesAndTheWholeAtCharactersAndMarksIt) {
    struct Case {
        const char* name;
        TextEncoding encoding;
        std::string content;
        ContentBounds bounds;  // line bytes, bytes, lines
        QString shown;
        std::vector<TextRange> marks;
    };
    const auto sjis = TextEncoding::Cp932;
    const auto utf8 = TextEncoding::Utf8;
    const Case cases[] = {
        {"within the bounds: as ever", sjis, Sjis("ab\r\nあい\n"), {10, 100, 10}, "ab\nあい\n", {}},
        {"the last line without a break", sjis, "ab\ncd", {10, 100, 10}, "ab\ncd", {}},
        {"a line cut, never between the bytes of a character",
         sjis,
         Sjis("あいう\nx\n"),
         {5, 100, 10},
         "あい…\nx\n",
         {{2, 1}}},
        {"UTF-8: never half a character", utf8, "あいう\n", {7, 100, 10}, "あい…\n", {{2, 1}}},
        {"UTF-8: never half a surrogate pair", utf8, "𠮷𠮷x\n", {6, 100, 10}, "𠮷…\n", {{2, 1}}},
        {"the CR of a CR LF is the break's, not the line's",
         sjis,
         "abc\r\nd\r\n",
         {3, 100, 10},
         "abc\nd\n",
         {}},
        {"lines beyond the bound",
         sjis,
         "a\nb\nc\nd",
         {10, 100, 2},
         "a\nb\n" + Omitted(2),
         {{4, 10}}},
        {"bytes beyond the bound: whole lines",
         sjis,
         "ab\r\ncd\r\nef\r\n",
         {10, 5, 10},
         "ab\ncd\n" + Omitted(1),
         {{6, 10}}},
        {"the first line shows in any case",
         sjis,
         "abcdef\nx\n",
         {4, 2, 10},
         "abcd…\n" + Omitted(1),
         {{4, 1}, {6, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownContent shown = ShowContent(c.content, c.encoding, c.bounds);
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_EQ(shown.marks, c.marks);
        EXPECT_EQ(shown.cut, !c.marks.empty());
        if (!shown.cut) {
            EXPECT_EQ(shown.text, ContentToQString(c.content, c.encoding));
        }
    }
    // Big numbers are grouped.
    EXPECT_EQ(shown_text::OmittedLines(1234567), "（以下 1,234,567 行省略）");
}

TEST(ShownContent, AHeadwordIsCutAtACharacterAndMarked) {
    bool cut = true;
    EXPECT_EQ(BoundedText("abc", TextEncoding::Cp932, 3, &cut), "abc");
    EXPECT_FALSE(cut);
    EXPECT_EQ(BoundedText(Sjis("あいう"), TextEncoding::Cp932, 5, &cut), "あい…");
    EXPECT_TRUE(cut);
    EXPECT_EQ(BoundedText("𠮷𠮷", TextEncoding::Utf8, 7), "𠮷…");
    EXPECT_EQ(BoundedText("a𠮷", TextEncoding::Utf8, 2), "a…");
}

TEST(ShownContent, SearchMarksFallOnlyOnTheTextShown) {
    struct Case {
        const char* name;
        std::string content;
        const char* text;
        MatchMode mode;
        std::size_t lineBytes;
        std::vector<TextRange> marks;
    };
    const Case cases[] = {
        // "abcXYZde…" then "XYZ": the one past the cut is not marked, and
        // the next line's counts the mark before it.
        {"beyond the cut",
         "abcXYZdefXYZ\r\nXYZ\r\n",
         "XYZ",
         MatchMode::Exact,
         8,
         {{3, 3}, {10, 3}}},
        {"across the cut: up to it",
         "abcXYZdefXYZ\r\nXYZ\r\n",
         "XYZ",
         MatchMode::Exact,
         4,
         {{3, 1}, {6, 3}}},
        // Half-width ｶﾞ is ガ: cut after ｶ, it is still no カ, and ガ marks
        // the ｶ that is shown.
        {"a voiced mark past the cut", Sjis("ｱｶﾞ\n"), "カ", MatchMode::Loose, 2, {}},
        {"a voiced mark past the cut, found", Sjis("ｱｶﾞ\n"), "ガ", MatchMode::Loose, 2, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownContent shown = ShowContent(c.content, TextEncoding::Cp932, {c.lineBytes});
        EXPECT_EQ(OccurrenceRanges(shown, Sjis(c.text), c.mode, TextEncoding::Cp932, 100), c.marks);
    }
}

// A book whose memo "あ…" has a headword of 20,000 bytes, a line of 300,000
// bytes and 6,000 more lines; "末尾" stands only at the end of the long line.
class LongMemoTest : public MainWindowTest {
  protected:
    LongMemoTest() {
        for (int i = 0; i < 10'000; ++i) {
            longHeadword += "長";
        }
        std::string line;
        for (int i = 0; i < 50'000; ++i) {
            line += "行の中身";
        }
        line += "末尾";
        std::string content = "最初\r\n" + line + "\r\n";
        for (int i = 0; i < 6'000; ++i) {
            content += "続き" + std::to_string(i) + "\r\n";
        }
        book = "あ" + longHeadword + "\r\n" + content + "\r\n普通\r\n短い。\r\n\r\n";
        wholeMemo =
            QString::fromStdString("あ" + longHeadword + "\n" + content).replace("\r\n", "\n");
    }

    std::string longHeadword;  // UTF-8
    std::string book;          // UTF-8, as the program writes it
    QString wholeMemo;         // as the clipboard gets it
};

TEST_F(LongMemoTest, ShowsWhatAScreenCanShowMarkedAndKeepsTheMemoWhole) {
    StartWith(book);
    const std::string original = ReadFile(Path("book.txt"));
    const int row = RowOf("あ" + longHeadword);
    ASSERT_EQ(row, 0);
    window->Browser().SelectRow(row);

    // The list row, the headword above the memo: a few hundred, a few
    // thousand characters, then the mark.
    const QString listed = Model()->index(0).data().toString();
    EXPECT_LE(listed.size(), 513);
    EXPECT_TRUE(listed.startsWith("あ長長") && listed.endsWith("…"))
        << listed.left(10).toStdString();
    const QString label = window->findChild<HeadwordView*>()->Label()->text();
    EXPECT_LE(label.size(), 4097);
    EXPECT_TRUE(label.startsWith("あ長長") && label.endsWith("…"));

    // The content: the long line cut and marked, the lines past the bound
    // counted.
    const QStringList lines = Content()->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "最初");
    EXPECT_TRUE(lines[1].startsWith("行の中身") && lines[1].endsWith("…"));
    EXPECT_LE(lines[1].size(), 10'001);
    const auto following = static_cast<std::size_t>(6'000 - (lines.size() - 3));
    EXPECT_EQ(lines.last(), shown_text::OmittedLines(following));
    EXPECT_LE(Content()->toPlainText().size(), 200'000 + 20);

    // Copying the memo from the list copies it whole.
    List()->setFocus();
    Run("actCopy");
    EXPECT_EQ(Clipboard(), wholeMemo);

    // A hit past the cut: the memo hits and is counted, nothing is marked.
    Find("末尾");
    EXPECT_EQ(window->Browser().Hits().Count(), 1u);
    EXPECT_EQ(Selected(), "あ" + longHeadword);
    EXPECT_TRUE(Content()->extraSelections().isEmpty());

    // The edit dialog only shows it: nothing to edit, OK off, and an OK
    // anyway changes nothing.
    bool viewOnly = false;
    auto answered = AnswerNextDialog([&viewOnly](QDialog* dialog) {
        viewOnly = dialog->findChild<QLineEdit*>("edtEntryWord")->isReadOnly() &&
                   dialog->findChild<QPlainTextEdit*>("memoContent")->isReadOnly() &&
                   !dialog->findChild<QPushButton*>("btnOK")->isEnabled() &&
                   !dialog->findChild<QLabel*>("lblTooLong")->isHidden();
        dialog->accept();
    });
    Run("actEditMemo");
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(viewOnly);
    EXPECT_FALSE(window->Document().GetModified());

    // Deleted and brought back by undo, found by the key it was deleted
    // with: selected again, whole.
    Select("あ" + longHeadword);
    Run("actDelMemo");
    EXPECT_EQ(RowOf("あ" + longHeadword), -1);
    Run("actUndo");
    EXPECT_EQ(Selected(), "あ" + longHeadword);
    List()->setFocus();
    Run("actCopy");
    EXPECT_EQ(Clipboard(), wholeMemo);

    // Saved after a change undone by another, the file is what it was,
    // byte for byte.
    Select("普通");
    RunEditDialog("actEditMemo", "普通", "変えた。");
    RunEditDialog("actEditMemo", "普通", "短い。");
    ASSERT_TRUE(window->Document().GetModified());
    Run("actSave");
    EXPECT_FALSE(window->Document().GetModified());
    EXPECT_TRUE(ReadFile(Path("book.txt")) == original);
}

// A memo of megabytes reaches the clipboard whole, in slices between the
// window's events, with a word in the status bar meanwhile; one copied next
// replaces it.
TEST_F(MainWindowTest, AMemoOfMegabytesIsCopiedWholeAMomentLater) {
    std::string content;
    for (int i = 0; i < 3'000; ++i) {
        content += std::to_string(i) + "行目：" + std::string(1'000, 'x') + "字\r\n";
    }
    StartWith("大きい\r\n" + content + "\r\n小さい\r\n一行。\r\n\r\n");
    Select("大きい");
    List()->setFocus();
    QGuiApplication::clipboard()->setText("before");
    Run("actCopy");
    EXPECT_EQ(Clipboard(), "before");  // not yet: it is being decoded
    EXPECT_EQ(window->statusBar()->currentMessage(), "メモをコピーしています…");
    const QString whole = QString::fromStdString("大きい\n" + content).replace("\r\n", "\n");
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == whole; }));
    EXPECT_EQ(window->statusBar()->currentMessage(), "");

    // The next copy wins over one still on its way.
    Run("actCopy");
    Select("小さい");
    Run("actCopy");
    EXPECT_EQ(Clipboard(), "小さい\n一行。\n");
    EXPECT_EQ(window->statusBar()->currentMessage(), "");
    // So does a text copied from the content view.
    Select("大きい");
    Run("actCopy");
    Content()->setFocus();
    Content()->selectAll();
    Run("actCopy");
    QTest::qWait(200);
    EXPECT_EQ(Clipboard(),
              Content()->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'));
    EXPECT_EQ(window->statusBar()->currentMessage(), "");
}

}  // namespace
