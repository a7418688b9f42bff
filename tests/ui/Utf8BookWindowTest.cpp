// UTF-8 books in the window: their texts shown, searched and copied as in a
// Shift-JIS book, the encoding in the status bar, the offer to convert a
// Shift-JIS book when a character it cannot hold is typed, the encoding of
// new books and of Save As, and no merge across encodings.

#include <QLabel>
#include <QPushButton>
#include <QTextCursor>

#include "dialogs/BmDSttng.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

const char kSjisBook[] = "りんご\n赤い果物。\n\nカレー\n火曜日に作る。\n\n";
// As stored: UTF-8 bytes, CR LF line ends.
const char kUtf8Book[] = "いちご🍓\r\n甘い🍓\r\n丸い。\r\n\r\n𠮷野家\r\n牛丼\r\n\r\n";

class Utf8BookWindowTest : public MainWindowTest {
  protected:
    std::string WriteRaw(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    QString EncodingPanel() { return window->findChild<QLabel*>("statusEncoding")->text(); }
    TextEncoding Encoding() { return window->Document().Data().Encoding(); }
    // The view's text of a row, as the list shows it.
    QString RowText(int row) {
        return Model()->data(Model()->index(row), Qt::DisplayRole).toString();
    }
    int Utf8Row(const std::string& headword) {
        const std::size_t at = window->Document().Data().IndexOf(headword);
        return at == BroltMemoData::npos ? -1 : static_cast<int>(at);
    }
};

TEST_F(Utf8BookWindowTest, AUtf8BookIsShownSearchedAndCopiedAsItsCharacters) {
    TBroltMemoAppForm& w = Start({QString::fromStdString(WriteRaw("utf8.txt", kUtf8Book))});
    w.show();
    EXPECT_EQ(Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(EncodingPanel(), "UTF-8");
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(RowText(0), "いちご🍓");
    EXPECT_EQ(RowText(1), "𠮷野家");

    // The memo, its search marks (🍓 is two UTF-16 units) and the clipboard.
    w.Browser().Find("🍓");
    EXPECT_EQ(w.Browser().Hits().Count(), 1u);
    ASSERT_EQ(w.Browser().SelectedRow(), 0);
    EXPECT_EQ(Content()->toPlainText(), "甘い🍓\n丸い。\n");
    const QList<QTextEdit::ExtraSelection> marks = Content()->extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].cursor.selectionStart(), 2);
    EXPECT_EQ(marks[0].cursor.selectedText(), "🍓");
    List()->setFocus();
    Run("actCopy");
    EXPECT_EQ(Clipboard(), "いちご🍓\n甘い🍓\n丸い。\n");
    w.Browser().SelectRow(1);
    Content()->setFocus();
    QTextCursor cursor = Content()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    Content()->setTextCursor(cursor);
    Run("actCopy");
    EXPECT_EQ(Clipboard(), "牛丼");

    // The search in force goes on in a Shift-JIS book opened next, for the
    // same characters in its encoding.
    w.Browser().Find("丸い");
    EXPECT_EQ(w.Browser().Hits().Count(), 1u);
    ASSERT_TRUE(OpenBook(WriteBook("sjis.txt", "まる\n丸い。\n\nしかく\n四角い。\n\n")));
    EXPECT_EQ(Encoding(), TextEncoding::Cp932);
    EXPECT_EQ(EncodingPanel(), "Shift_JIS");
    EXPECT_EQ(w.Browser().Hits().Count(), 1u);
    EXPECT_EQ(w.Browser().Hits().Text(), Cp("丸い"));
}

TEST_F(Utf8BookWindowTest, ACharacterShiftJisCannotHoldOffersToConvertTheBook) {
    StartWith(kSjisBook);
    const std::string before = ReadFile(Path("book.txt"));
    Select("りんご");
    bool keptOpen = false;
    auto answered = AnswerNextDialog([&](QDialog* dialog) {
        dialog->findChild<QLineEdit*>("edtEntryWord")->setText("りんご🍓");
        // No: the dialog stays, the book as it was.
        seam.answers = {IDNO};
        dialog->accept();
        keptOpen = dialog->isVisible() && Encoding() == TextEncoding::Cp932;
        // Yes: converted, and the edit goes through.
        seam.answers = {IDYES};
        dialog->accept();
    });
    Run("actEditMemo");
    ASSERT_TRUE(*answered);
    EXPECT_TRUE(keptOpen);
    ASSERT_EQ(seam.shown.size(), 2u);
    for (const ScriptedSeam::Shown& shown : seam.shown) {
        EXPECT_EQ(shown.text,
                  "このブックの文字コード (Shift_JIS) では「🍓」(U+1F353) を保存できません。\n"
                  "ブックを UTF-8 に変換しますか？");
        EXPECT_EQ(shown.style, MB_YESNO | MB_ICONQUESTION);
    }
    // Renamed in the converted book: the old headword is gone.
    EXPECT_EQ(Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(EncodingPanel(), "UTF-8");
    EXPECT_EQ(Utf8Row("りんご"), -1);
    ASSERT_GE(Utf8Row("りんご🍓"), 0);
    EXPECT_EQ(window->Document().Data().ContentAt(static_cast<std::size_t>(Utf8Row("りんご🍓"))),
              "赤い果物。\n");
    EXPECT_TRUE(window->Document().GetModified());

    // Undo: the rename (two steps), then the conversion, which gives back
    // the Shift-JIS book as read.
    for (int step = 0; step < 3; ++step) {
        Run("actUndo");
    }
    EXPECT_EQ(Encoding(), TextEncoding::Cp932);
    EXPECT_EQ(EncodingPanel(), "Shift_JIS");
    EXPECT_EQ(Headwords(), (std::vector<std::string>{"カレー", "りんご"}));
    EXPECT_FALSE(window->Document().GetModified());

    // Redone and saved, the file is UTF-8.
    for (int step = 0; step < 3; ++step) {
        Run("actRedo");
    }
    Run("actSave");
    EXPECT_EQ(ReadFile(Path("book.txt")),
              "カレー\r\n火曜日に作る。\r\n\r\nりんご🍓\r\n赤い果物。\r\n\r\n");
    EXPECT_EQ(ReadFile(Path("book.bak")), before);
}

TEST_F(Utf8BookWindowTest, NewBooksTakeTheSettingAndSaveAsOffersBothEncodings) {
    TBroltMemoAppForm& w = StartWith(kSjisBook);
    // The setting, kept in the settings file.
    auto answered = AnswerNextDialog([](QDialog* dialog) {
        auto* settings = qobject_cast<TSettingDlg*>(dialog);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->NewBookEncoding(), TextEncoding::Cp932);  // the default
        settings->SetNewBookEncoding(TextEncoding::Utf8);
        settings->btnOK->click();
    });
    Run("SettingItem");
    ASSERT_TRUE(*answered);
    EXPECT_EQ(Ini().ReadString("Operation", "NewBookEncoding", ""), "UTF-8");
    EXPECT_EQ(ReadNewBookEncoding(), TextEncoding::Utf8);

    // Save As shows the book's encoding first; choosing the other converts.
    seam.saveNames = {QString::fromStdString(Path("copy.txt"))};
    seam.saveFilters = {1};
    Run("SaveAsItem");
    EXPECT_EQ(seam.saveFilterPresets, std::vector<int>{0});
    EXPECT_EQ(ReadFile(Path("copy.txt")),
              "カレー\r\n火曜日に作る。\r\n\r\nりんご\r\n赤い果物。\r\n\r\n");
    EXPECT_EQ(EncodingPanel(), "UTF-8");
    EXPECT_FALSE(w.Document().GetModified());

    // New: a UTF-8 book, which takes 🍓 without a question.
    Run("actNew");
    EXPECT_EQ(Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(EncodingPanel(), "UTF-8");
    RunEditDialog("actAddMemo", "🍓", "甘い");
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_GE(Utf8Row("🍓"), 0);

    // Back to Shift-JIS is refused, naming the memo: nothing is written.
    seam.saveNames = {QString::fromStdString(Path("sjis.txt"))};
    seam.saveFilters = {0};
    Run("SaveAsItem");
    EXPECT_EQ(seam.saveFilterPresets.back(), 1);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.shown[0].text.contains("メモ「🍓」")) << seam.shown[0].text.toStdString();
    EXPECT_TRUE(seam.shown[0].text.contains("Shift_JIS に変換できません"));
    EXPECT_FALSE(std::filesystem::exists(Path("sjis.txt")));
    EXPECT_EQ(Encoding(), TextEncoding::Utf8);
}

TEST_F(Utf8BookWindowTest, ABookChangedOnDiskInAnotherEncodingIsNotMerged) {
    TBroltMemoAppForm& w = StartWith(kSjisBook);
    RunEditDialog("actAddMemo", "みかん", "酸っぱい。");
    // Another program rewrites the book in UTF-8 meanwhile.
    const std::string theirs = "りんご\r\n赤い果物。\r\n\r\nいちご🍓\r\n甘い。\r\n\r\n";
    WriteRaw("book.txt", theirs);
    seam.answers = {IDNO};  // not under another name
    Run("actSave");
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(
        seam.shown[0].text.contains("ディスク上のブックの文字コードは UTF-8、"
                                    "このウィンドウのブックは Shift_JIS です。"))
        << seam.shown[0].text.toStdString();
    EXPECT_TRUE(seam.shown[0].text.endsWith("別の名前で保存しますか？"));
    EXPECT_EQ(ReadFile(Path("book.txt")), theirs);
    EXPECT_TRUE(w.Document().GetModified());
    EXPECT_EQ(Encoding(), TextEncoding::Cp932);
}

}  // namespace
