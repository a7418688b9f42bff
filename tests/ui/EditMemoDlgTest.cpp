/*
 * Tests TEditMemoDlg through its child widgets, found by object name, against a BroltMemoDoc that
 * holds three memos and a template. Each test opens the dialog as the main window does, sets or
 * types text, accepts or rejects it, and then checks GetEntryWord and GetContent, which return
 * CP932 bytes. The ScriptedSeam records each message box in shown, with its text and style, and
 * answers questions from its answers list. The cases show the stored form: lines joined by CRLF, a
 * final LF added, and the field showing the content without that final break.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "dialogs/BmDEdit.h"
#include "document/BroltMemoDoc.h"
#include "support/Cp932.h"
#include "support/Message.h"
#include "tests/ui/ScriptedSeam.h"
#include "ui/Settings.h"

namespace {

// Turns UTF-8 literals into the CP932 bytes the document and the dialog's getters use, so expected
// values compare byte for byte.
std::string Sjis(const char* utf8) {
    return cp932::EncodeUtf8(utf8);
}

class EditMemoDlgTest : public ::testing::Test {
  protected:
    // "ABC" and "ABC(2)" make a third "ABC" take the number 3; the template gives the Add dialog
    // its starting text.
    EditMemoDlgTest() {
        doc.SubmitSetMemo("ABC", "abc\n");
        doc.SubmitSetMemo("ABC(2)", "abc 2\n");
        doc.SubmitSetMemo(Sjis("予定"), Sjis("会議\n"));
        doc.SubmitSetTemplate(Sjis("雛形"), Sjis("一行目\n二行目\n"));
    }

    // Opens the dialog as the main window does: created, told the memo, shown.
    std::unique_ptr<TEditMemoDlg> Open(bool templateMode, const std::string& entry = {}) {
        // An empty entry means a new memo, so SetEntryWord is skipped and the dialog starts from
        // the template.
        auto dlg = std::make_unique<TEditMemoDlg>(nullptr, templateMode, &doc);
        if (!entry.empty()) {
            dlg->SetEntryWord(entry);
        }
        dlg->show();
        return dlg;
    }
    static QLineEdit* Headword(TEditMemoDlg& dlg) {
        return dlg.findChild<QLineEdit*>("edtEntryWord");
    }
    static QPlainTextEdit* Content(TEditMemoDlg& dlg) {
        return dlg.findChild<QPlainTextEdit*>("memoContent");
    }
    static QPushButton* Ok(TEditMemoDlg& dlg) { return dlg.findChild<QPushButton*>("btnOK"); }
    // Fills both fields and presses OK; true when the dialog closed with OK.
    static bool Submit(TEditMemoDlg& dlg, const QString& headword, const QString& content) {
        Headword(dlg)->setText(headword);
        Content(dlg)->setPlainText(content);
        // accept() runs the dialog's checks first; a refused submit leaves it visible, so both
        // visibility and result are tested.
        dlg.accept();
        return !dlg.isVisible() && dlg.result() == QDialog::Accepted;
    }

    // Tests read each box shown from shown and script replies through answers; Reset clears both
    // between cases.
    ScriptedSeam seam;
    BroltMemoDoc doc;
};

TEST_F(EditMemoDlgTest, AddStartsFromTheTemplateAndEditFromTheMemo) {
    auto add = Open(false);
    EXPECT_EQ(add->windowTitle(), QString::fromStdString(Message(2)));
    // The QLineEdit holds Unicode text, so it compares with the UTF-8 literal, not with Sjis.
    EXPECT_EQ(Headword(*add)->text(), "雛形");
    EXPECT_EQ(Content(*add)->toPlainText(), "一行目\n二行目");  // no final line break
    EXPECT_EQ(add->focusWidget(), Headword(*add));

    auto edit = Open(false, Sjis("予定"));
    EXPECT_EQ(Headword(*edit)->text(), "予定");
    EXPECT_EQ(Content(*edit)->toPlainText(), "会議");
    // Submitting the memo's own headword unchanged is not a clash, so no number is added.
    ASSERT_TRUE(Submit(*edit, "予定", "会議\n議事録"));
    EXPECT_EQ(edit->GetEntryWord(), Sjis("予定"));  // its own headword is no clash
    EXPECT_EQ(edit->GetContent(), Sjis("会議\r\n議事録\n"));
}

TEST_F(EditMemoDlgTest, EmptyLineBeforeTheLastIsRefused) {
    struct Case {
        const char* content;
        bool accepted;
        const char* headword;  // results when accepted
        const char* stored;
    };
    // As the cases show, the final break is dropped, the remaining lines are joined with CRLF, and
    // LF is appended: "text\n\n" becomes "text\n", then the lines "text" and "", stored as
    // "text\r\n\n". "\n\n" leaves "" before a last "", so it is refused.
    const Case cases[] = {
        {"text\n\nmore", false, "", ""},
        {"\n\n", false, "", ""},
        {"text\n\n", true, "H", "text\r\n\n"},
        {"text\n", true, "H", "text\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // The seam lives across loop passes, so each case clears what the one before recorded.
        seam.shown.clear();
        auto dlg = Open(false);
        EXPECT_EQ(Submit(*dlg, "H", QString::fromUtf8(c.content)), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(seam.shown.empty());
            EXPECT_EQ(dlg->GetEntryWord(), c.headword);
            EXPECT_EQ(dlg->GetContent(), c.stored);
        } else {
            // A refusal shows exactly one box with Message(21), keeps the dialog open and moves
            // the focus to the content.
            ASSERT_EQ(seam.shown.size(), 1u);
            EXPECT_EQ(seam.shown[0].text.toStdString(), Message(21));
            EXPECT_EQ(seam.shown[0].style, 0x40u);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->focusWidget(), Content(*dlg));
        }
    }
}

// The content shows without its final line break, so a line typed after
// the last one just works (Ctrl+End, Enter, text); storing adds the break.
TEST_F(EditMemoDlgTest, ALineAppendedAfterTheLastOneIsNoEmptyLine) {
    auto dlg = Open(false, Sjis("予定"));
    Content(*dlg)->setFocus();
    // Ctrl+End puts the cursor after "会議", which has no final break, so Return starts the second
    // line rather than an empty one.
    QTest::keyClick(Content(*dlg), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Content(*dlg), Qt::Key_Return);
    QTest::keyClicks(Content(*dlg), "10:00");
    dlg->accept();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(seam.shown.empty());
    // "会議" and "10:00" joined by CRLF, plus the final LF.
    EXPECT_EQ(dlg->GetContent(), Sjis("会議\r\n10:00\n"));
    // A memo read back from its file has LF line ends and shows the same.
    doc.SubmitSetMemo(Sjis("予定"), Sjis("会議\n10:00\n"));
    auto again = Open(false, Sjis("予定"));
    EXPECT_EQ(Content(*again)->toPlainText(), "会議\n10:00");
}

TEST_F(EditMemoDlgTest, EmptyHeadwordTakesTheFirstContentLine) {
    auto dlg = Open(false);
    // With an empty headword, "題名" is taken from the first line and removed from the content,
    // leaving two lines.
    ASSERT_TRUE(Submit(*dlg, "", "題名\n本文\n続き"));
    EXPECT_EQ(dlg->GetEntryWord(), Sjis("題名"));
    EXPECT_EQ(dlg->GetContent(), Sjis("本文\r\n続き\n"));

    // A single line break: OK is enabled and gives an empty memo.
    auto blank = Open(false);
    Headword(*blank)->clear();
    // A lone break is two empty lines, yet it is accepted and both getters return empty strings.
    Content(*blank)->setPlainText("\n");
    EXPECT_TRUE(Ok(*blank)->isEnabled());
    blank->accept();
    ASSERT_EQ(blank->result(), QDialog::Accepted);
    EXPECT_EQ(blank->GetEntryWord(), "");
    EXPECT_EQ(blank->GetContent(), "");
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(EditMemoDlgTest, TakenHeadwordGetsTheNextFreeNumber) {
    auto add = Open(false);
    ASSERT_TRUE(Submit(*add, "ABC", "x"));
    // "ABC" and "ABC(2)" are taken, so the next free number is 3.
    EXPECT_EQ(add->GetEntryWord(), "ABC(3)");

    auto rename = Open(false, "ABC(2)");
    ASSERT_TRUE(Submit(*rename, "予定", "x"));
    // The renamed memo's own old headword is left out; "予定" is taken and "予定(2)" is free.
    EXPECT_EQ(rename->GetEntryWord(), Sjis("予定(2)"));

    // The template's headword is made unique against the memos' too.
    auto tmpl = Open(true);
    ASSERT_TRUE(Submit(*tmpl, "ABC", ""));
    // "ABC" in template mode is checked against the memos too, so it gets the same 3.
    EXPECT_EQ(tmpl->GetEntryWord(), "ABC(3)");
}

TEST_F(EditMemoDlgTest, UnchangedHeadwordKeepsItsBytes) {
    // 纊 has two CP932 codes; the memo file may hold either. Editing only the
    // content must not turn the headword into the other code, which the
    // memo book would then see as taken and number.
    const std::string necCode = "\xED\x40";
    doc.SubmitSetMemo(necCode, "old\n");
    auto dlg = Open(false, necCode);
    // The field shows the code decoded to Unicode; submitting that text unchanged must give back
    // necCode, not the other encoding of the same character.
    ASSERT_TRUE(Submit(*dlg, Headword(*dlg)->text(), "new"));
    EXPECT_EQ(dlg->GetEntryWord(), necCode);
    EXPECT_EQ(dlg->GetContent(), "new\n");
}

TEST_F(EditMemoDlgTest, TemplateModeShowsBlueAndAlwaysAllowsOk) {
    auto tmpl = Open(true);
    EXPECT_EQ(tmpl->windowTitle(), QString::fromStdString(Message(3)));
    EXPECT_EQ(Headword(*tmpl)->text(), "雛形");
    // Template mode colours the text of both fields blue; memo mode does not.
    EXPECT_EQ(Headword(*tmpl)->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(Content(*tmpl)->palette().color(QPalette::Text), QColor(Qt::blue));
    Headword(*tmpl)->clear();
    Content(*tmpl)->clear();
    // In template mode OK stays enabled with both fields empty.
    EXPECT_TRUE(Ok(*tmpl)->isEnabled());

    auto memo = Open(false);
    EXPECT_NE(Headword(*memo)->palette().color(QPalette::Text), QColor(Qt::blue));
    Headword(*memo)->clear();
    Content(*memo)->clear();
    // In memo mode empty fields disable OK.
    EXPECT_FALSE(Ok(*memo)->isEnabled());
    // Typed Japanese text (QTest::keyClicks cannot type it) enables OK.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, "メモ");
    QApplication::sendEvent(Headword(*memo), &typed);
    EXPECT_TRUE(Ok(*memo)->isEnabled());
    memo->accept();
    EXPECT_EQ(memo->GetEntryWord(), Sjis("メモ"));
}

TEST_F(EditMemoDlgTest, EnterBreaksContentLinesAndConfirmsTheHeadword) {
    auto dlg = Open(false);
    Content(*dlg)->clear();
    QTest::keyClicks(Content(*dlg), "a");
    // Return in the content inserts a line break and does not close the dialog.
    QTest::keyClick(Content(*dlg), Qt::Key_Return);
    QTest::keyClicks(Content(*dlg), "b");
    EXPECT_TRUE(dlg->isVisible());
    Headword(*dlg)->setText("key");
    // Return in the headword field accepts the dialog.
    QTest::keyClick(Headword(*dlg), Qt::Key_Return);
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->GetContent(), "a\r\nb\n");

    auto cancelled = Open(false);
    // Escape with the content unchanged rejects at once, without a question.
    QTest::keyClick(Content(*cancelled), Qt::Key_Escape);
    EXPECT_FALSE(cancelled->isVisible());
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
}

TEST_F(EditMemoDlgTest, ClosingWithTypedTextAsksFirstAndGoesOnEditingByDefault) {
    // Unchanged: Esc closes without a question.
    auto same = Open(false, Sjis("予定"));
    QTest::keyClick(Content(*same), Qt::Key_Escape);
    EXPECT_FALSE(same->isVisible());
    EXPECT_TRUE(seam.shown.empty());

    struct Case {
        const char* how;
        std::function<void(TEditMemoDlg&)> close;
    };
    const Case cases[] = {
        {"Esc", [](TEditMemoDlg& d) { QTest::keyClick(Content(d), Qt::Key_Escape); }},
        {"Cancel", [](TEditMemoDlg& d) { d.findChild<QPushButton*>("btnCancel")->click(); }},
        {"close button", [](TEditMemoDlg& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        seam.Reset();
        auto dlg = Open(false, Sjis("予定"));
        Content(*dlg)->setPlainText("会議\n議事録を書く");
        seam.answers = {IDNO};  // what Enter answers
        c.close(*dlg);
        ASSERT_EQ(seam.shown.size(), 1u);
        // Yes/No question whose default is the second button, No, so Enter keeps editing.
        EXPECT_EQ(seam.shown[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        // IDNO keeps the dialog open and the typed text intact.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(Content(*dlg)->toPlainText(), "会議\n議事録を書く");
        seam.answers = {IDYES};
        // IDYES discards the edits and closes the dialog as rejected.
        c.close(*dlg);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
    }
    // A changed headword counts too.
    seam.Reset();
    auto renamed = Open(false, Sjis("予定"));
    Headword(*renamed)->setText("予定表");
    seam.answers = {IDNO};
    // reject() with only the headword changed also asks; IDNO keeps the dialog open.
    renamed->reject();
    EXPECT_TRUE(renamed->isVisible());
}

TEST_F(EditMemoDlgTest, CtrlEnterAcceptsFromEitherFieldAndStillChecks) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        auto dlg = Open(false);
        dlg->activateWindow();
        // Waits until the dialog is the active window before sending the key presses.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        Headword(*dlg)->setText("key");
        Content(*dlg)->setPlainText("a\n\nb");  // an empty line: refused, the dialog stays
        Content(*dlg)->setFocus();
        // Ctrl plus Return or Enter in the content submits, running the same checks as OK.
        QTest::keyClick(Content(*dlg), key, Qt::ControlModifier);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(seam.shown.size(), 1u);
        // A refused Ctrl+Enter must not also type a line break into the content.
        EXPECT_EQ(Content(*dlg)->toPlainText(), "a\n\nb");  // no line break typed
        seam.Reset();

        Content(*dlg)->setPlainText("a\nb");
        QTest::keyClick(Content(*dlg), key, Qt::ControlModifier);
        ASSERT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->GetContent(), "a\r\nb\n");
    }
    // From the headword field too; not while OK is disabled.
    auto empty = Open(false);
    empty->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(empty.get()));
    Headword(*empty)->clear();
    Content(*empty)->clear();
    Headword(*empty)->setFocus();
    // With both fields empty OK is disabled, so Ctrl+Return from the headword does nothing.
    QTest::keyClick(Headword(*empty), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(empty->isVisible());
    Headword(*empty)->setText("x");
    QTest::keyClick(Headword(*empty), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(empty->result(), QDialog::Accepted);
}

TEST_F(EditMemoDlgTest, SizeIsStoredOnCancelAndOk) {
    auto dlg = Open(false);
    dlg->resize(520, 410);
    dlg->reject();
    // The default of 0 makes a key that was never written fail the check.
    EXPECT_EQ(GetIniFile().ReadInteger("MemoDlg", "Width", 0), 520);
    EXPECT_EQ(GetIniFile().ReadInteger("MemoDlg", "Height", 0), 410);
    auto again = Open(false);
    // A new dialog takes the stored size.
    EXPECT_EQ(again->size(), QSize(520, 410));
    again->resize(480, 330);
    ASSERT_TRUE(Submit(*again, "new", "x"));
    // Accepting stores the size too, replacing what the earlier cancel wrote.
    EXPECT_EQ(GetIniFile().ReadInteger("MemoDlg", "Width", 0), 480);
}

TEST_F(EditMemoDlgTest, TextAMemoCannotKeepIsRefused) {
    struct Case {
        const char* headword;
        const char* content;
        bool inHeadword;
        const char* named;  // in the message
    };
    // Each case has one character the memo cannot hold; the message names its code point as U+ and
    // hex digits.
    const Case cases[] = {
        {"smile 😀", "x", true, "U+1F600"},
        {"ok", "한국어", false, "U+D55C"},
        {"ok", "caf\u00e9", false, "U+00E9"},
        {"ok",
         "a\x1a"
         "b",
         false, "U+001A"},  // its byte would end the memo file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        seam.shown.clear();
        auto dlg = Open(false);
        EXPECT_FALSE(Submit(*dlg, QString::fromUtf8(c.headword), QString::fromUtf8(c.content)));
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(seam.shown.size(), 1u);
        EXPECT_TRUE(seam.shown[0].text.contains(c.named)) << seam.shown[0].text.toStdString();
        EXPECT_EQ(seam.shown[0].style, 0x40u);
        QWidget* field = c.inHeadword ? static_cast<QWidget*>(Headword(*dlg))
                                      : static_cast<QWidget*>(Content(*dlg));
        // The focus goes to the field that holds the character.
        EXPECT_EQ(dlg->focusWidget(), field);
        // Nothing the user typed is lost.
        EXPECT_EQ(Headword(*dlg)->text(), QString::fromUtf8(c.headword));
    }
}

// The file reads a first record beginning with "T>" as the template: such a
// headword is refused only where no other memo would come first.
TEST_F(EditMemoDlgTest, TemplateMarkerIsRefusedOnlyWhereTheFileCannotHoldIt) {
    // The fixture's memos come first in the file, so a new "T>" memo is accepted unchanged.
    auto added = Open(false);
    ASSERT_TRUE(Submit(*added, "T>plan", "x"));
    EXPECT_EQ(added->GetEntryWord(), "T>plan");
    auto tmpl = Open(true);
    // In template mode a "T>" headword is accepted too.
    ASSERT_TRUE(Submit(*tmpl, "T>雛形", "x"));
    EXPECT_EQ(tmpl->GetEntryWord(), Sjis("T>雛形"));

    // "A" comes before "T>x", so "T>x" can stay only while "A" keeps another headword.
    BroltMemoDoc pair;
    pair.SubmitSetMemo("A", "a\n");
    pair.SubmitSetMemo("T>x", "x\n");
    struct Case {
        std::string entry;  // the memo edited, empty for a new one
        const char* headword;
        bool accepted;
    };
    const Case cases[] = {
        {"T>x", "T>x", true},  // its content, with "A" still first
        {"", "T>y", true},     // beside "A"
        {"A", "T>a", false},   // "A" renamed: only "T>" memos would be left
        {"A", "B", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headword);
        seam.shown.clear();
        // Built on the stack against pair, since Open always uses the fixture's doc.
        TEditMemoDlg dlg(nullptr, false, &pair);
        if (!c.entry.empty()) {
            dlg.SetEntryWord(c.entry);
        }
        dlg.show();
        EXPECT_EQ(Submit(dlg, c.headword, "new"), c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(seam.shown.size(), 1u);
            // The refusal message names the headword, and the focus returns to the headword field.
            EXPECT_TRUE(seam.shown[0].text.contains(c.headword))
                << seam.shown[0].text.toStdString();
            EXPECT_EQ(dlg.focusWidget(), Headword(dlg));
        }
    }
}

TEST_F(EditMemoDlgTest, PastedLineBreaksNeverReachTheHeadword) {
    auto dlg = Open(false);
    QLineEdit* headword = Headword(*dlg);
    headword->clear();
    QApplication::clipboard()->setText("件名\r\n二行目\n三行目");
    headword->paste();
    // CRLF counts as one break: each break becomes a single space.
    EXPECT_EQ(headword->text(), "件名 二行目 三行目");
    headword->setText("a\nb");
    ASSERT_TRUE(Submit(*dlg, headword->text(), "x"));
    // The same replacement applies on submit to a break set directly in the field.
    EXPECT_EQ(dlg->GetEntryWord(), "a b");
}

// A memo too long to edit (a headword, a line or the whole past the bounds)
// is only shown, as the window shows it; a memo within them is edited whole.
TEST_F(EditMemoDlgTest, AMemoTooLongToEditIsOnlyShownAndKeptWhole) {
    std::string manyLines;  // 25,000 lines: past the dialog's 20,000
    for (int i = 0; i < 25'000; ++i) {
        manyLines += "l\n";
    }
    struct Case {
        const char* name;
        std::string headword;
        std::string content;
        bool templateMode;
    };
    const Case cases[] = {
        {"a long headword", std::string(5'000, 'h'), "short\n", false},
        {"a long line", "line", std::string(20'000, 'c') + "\nend\n", false},
        {"many lines", "lines", manyLines, false},
        {"a long template", "", std::string(20'000, 't') + "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.templateMode) {
            doc.SubmitSetTemplate(Sjis("雛形"), c.content);
        } else {
            doc.SubmitSetMemo(c.headword, c.content);
        }
        // For the template case the headword is empty, so Open edits no memo and opens the
        // template.
        auto dlg = Open(c.templateMode, c.headword);
        // Whichever bound is passed, the dialog opens view-only: both fields read-only, OK
        // disabled and the notice label shown.
        EXPECT_TRUE(dlg->ViewOnly());
        EXPECT_TRUE(Headword(*dlg)->isReadOnly());
        EXPECT_TRUE(Content(*dlg)->isReadOnly());
        EXPECT_FALSE(Ok(*dlg)->isEnabled());
        EXPECT_FALSE(dlg->findChild<QLabel*>("lblTooLong")->isHidden());
        // Cut and marked where it is long, never more than the window shows.
        const QString shown = Headword(*dlg)->text() + "\n" + Content(*dlg)->toPlainText();
        // The cut text carries one of two markers, an ellipsis or a line-omission note.
        EXPECT_TRUE(shown.contains(u'…') || shown.contains("行省略）"));
        EXPECT_LE(shown.size(), 4'097 + 200'000 + 20);
        // OK (by Ctrl+Enter too) changes nothing; Esc asks nothing.
        QTest::keyClick(Content(*dlg), Qt::Key_Return, Qt::ControlModifier);
        dlg->accept();
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_TRUE(seam.shown.empty());
        EXPECT_EQ(c.templateMode ? doc.TemplateContent() : std::string(doc.Content(c.headword)),
                  c.content);
    }
}

TEST_F(EditMemoDlgTest, AddingFromATemplateTooLongStartsEmpty) {
    // The template is too long, but Add still opens editable; it starts with both fields empty and
    // shows the notice label.
    doc.SubmitSetTemplate(Sjis("雛形"), std::string(20'000, 't') + "\n");
    auto dlg = Open(false);
    EXPECT_FALSE(dlg->ViewOnly());
    EXPECT_EQ(Headword(*dlg)->text(), "");
    EXPECT_EQ(Content(*dlg)->toPlainText(), "");
    EXPECT_FALSE(dlg->findChild<QLabel*>("lblTooLong")->isHidden());
    ASSERT_TRUE(Submit(*dlg, "新しい", "内容"));
    EXPECT_EQ(dlg->GetEntryWord(), Sjis("新しい"));
    EXPECT_EQ(dlg->GetContent(), Sjis("内容\n"));
}

TEST_F(EditMemoDlgTest, AMemoPastTheWindowsBoundsButWithinTheDialogsIsEditedWhole) {
    // 8,000 lines of 40 bytes: the window shows 5,000 of them.
    std::string content;
    for (int i = 0; i < 8'000; ++i) {
        // Each line is 37 'a', a digit and CRLF: 40 bytes.
        content += std::string(37, 'a') + std::to_string(i % 10) + "\r\n";
    }
    content.back() = '\n';
    // back() is already '\n', so the erase removes the last '\r', leaving the final line ending in
    // LF only.
    content.erase(content.size() - 2, 1);
    doc.SubmitSetMemo("big", content);
    auto dlg = Open(false, "big");
    EXPECT_FALSE(dlg->ViewOnly());
    EXPECT_FALSE(Content(*dlg)->isReadOnly());
    EXPECT_TRUE(dlg->findChild<QLabel*>("lblTooLong")->isHidden());
    // Each line shows as 38 characters plus '\n', 39 in all, and the last line has no break: 8,000
    // × 39 − 1.
    EXPECT_EQ(Content(*dlg)->toPlainText().size(), 8'000 * 39 - 1);
    dlg->accept();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    // Rejoining with CRLF and a final LF gives back the original bytes exactly.
    EXPECT_EQ(dlg->GetContent(), content);
}

}  // namespace
