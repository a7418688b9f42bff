// Start, title, open, save and the unsaved-changes questions of the main
// window, answered through the scripted seam.

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>

#include <filesystem>

#include "app/RecentUsedFilesMenu.h"
#include "tests/ui/AppFormFixture.h"
#include "ui/PathName.h"

namespace {

// Three memos, each a headword line, then its content, then a blank line that ends it; several
// tests count on exactly three rows.
const char kBook[] = "りんご\n赤い果物。\n\nカレー\n火曜日に作る。\n\napple\nred fruit\n\n";

}  // namespace

// With a fresh settings file and no arguments nothing is opened at start, so the title shows the
// unnamed name. Title appends message 1 to the file's name.
TEST_F(AppFormTest, TitleFollowsTheDocumentsFileName) {
    TBroltMemoAppForm& w = Start();
    EXPECT_EQ(w.windowTitle(), Title("新規"));
    const std::string book = WriteBook("予定.txt", kBook);
    ASSERT_TRUE(OpenBook(book));
    // The title takes only the file's name, not the directory of the temporary path.
    EXPECT_EQ(w.windowTitle(), Title("予定.txt"));
    // Saving under another name: the title follows; a modification does not show.
    w.Document().SubmitSetMemo(Cp("x"), Cp("y"));
    // Save(false) is Save As: the seam hands out this queued name instead of a dialog. decodeName
    // reverses the encodeName that Path applied.
    seam.saveNames = {QFile::decodeName(QByteArray::fromStdString(Path("別名.txt")))};
    EXPECT_EQ(w.Flow().Save(false), SaveResult::Saved);
    EXPECT_EQ(w.windowTitle(), Title("別名.txt"));
    // NewBook goes around the question, so no answer has to be queued here.
    NewBook();
    EXPECT_EQ(w.windowTitle(), Title("新規"));
    // Not one box was shown, even though a modified book was saved under a new name.
    EXPECT_TRUE(seam.shown.empty());
}

// Start encodes each argument to local bytes. Only the first is loaded into this window; each
// further one is recorded by the seam as a program and argument list.
TEST_F(AppFormTest, CommandLineOpensTheFirstFileHereAndStartsAnInstanceForEachFurther) {
    const std::string a = WriteBook("a.txt", kBook);
    TBroltMemoAppForm& w = Start({QString::fromStdString(a), "b.txt", "-c.txt"});
    EXPECT_EQ(w.Document().FileName(), a);
    EXPECT_EQ(w.windowTitle(), Title("a.txt"));
    ASSERT_EQ(seam.started.size(), 2u);
    // A further instance is started with the running program's own path.
    EXPECT_EQ(seam.started[0].first, QCoreApplication::applicationFilePath());
    // Each further instance gets exactly one file.
    EXPECT_EQ(seam.started[0].second, QStringList{"b.txt"});
    // A name that looks like an option still reaches the instance as a file.
    EXPECT_EQ(seam.started[1].second, QStringList{"./-c.txt"});
}

// A name that is not valid UTF-8 (from an old archive, another system) opens
// and saves under its own bytes, and reaches a further instance whole.
TEST_F(AppFormTest, ABookWhoseNameIsNoUtf8OpensAndSavesUnderItsBytes) {
    // Path only joins bytes, so the file is created under this name as it stands.
    const std::string book = WriteBook("caf\xe9.txt", kBook);
    window = std::make_unique<TBroltMemoAppForm>();
    // FormCreate is called directly with byte strings, because Start goes through QString
    // arguments.
    window->FormCreate(std::vector<std::string>{book, Path("\xff.txt")});
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(window->Document().FileName(), book);
    EXPECT_TRUE(seam.shown.empty()) << seam.Texts().join('\n').toStdString();
    // All three memos of kBook were read from the file with the unusual name.
    EXPECT_EQ(window->Document().Data().Count(), 3u);
    ASSERT_EQ(seam.started.size(), 1u);
    // PathFromArgument turns the argument handed to the instance back into a path, and it must
    // give the very same bytes.
    EXPECT_EQ(PathFromArgument(seam.started[0].second.value(0).toStdString()), Path("\xff.txt"));

    window->Document().SubmitSetMemo(Cp("x"), Cp("y"));
    // Save(true) writes to the document's own name without a dialog; the memo appears with CRLF
    // line ends.
    EXPECT_EQ(window->Flow().Save(true), SaveResult::Saved);
    EXPECT_NE(ReadFile(book).find("x\r\ny\r\n"), std::string::npos);
    // The backup keeps the stem's bytes and swaps the extension for .bak.
    EXPECT_TRUE(std::filesystem::exists(Path("caf\xe9.bak")));
}

// Each Start builds a new window on the same settings file, so the second call sees the same
// recent entry.
TEST_F(AppFormTest, OpenLastFileOpensTheMostRecentFileOnlyWithoutArguments) {
    const std::string a = WriteBook("a.txt", kBook);
    const std::string b = WriteBook("b.txt", kBook);
    Ini().WriteBool("Operation", "OpenLastFile", true);
    Ini().WriteInteger("RecentUsedFiles", "Num", 1);
    Ini().WriteString("RecentUsedFiles", "File1", a);
    EXPECT_EQ(Start().Document().FileName(), a);
    // An argument wins over OpenLastFile.
    EXPECT_EQ(Start({QString::fromStdString(b)}).Document().FileName(), b);
}

// The only recent entry names a file that was never written.
TEST_F(AppFormTest, AMissingLastFileIsReportedAndTheProgramStartsEmpty) {
    const std::string gone = Path("gone.txt");
    Ini().WriteBool("Operation", "OpenLastFile", true);
    Ini().WriteInteger("RecentUsedFiles", "Num", 1);
    Ini().WriteString("RecentUsedFiles", "File1", gone);
    TBroltMemoAppForm& w = Start();
    // Exactly one box: message 13 with style 0x30.
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, Msg(13));
    EXPECT_EQ(seam.shown[0].style, 0x30u);
    EXPECT_EQ(w.windowTitle(), Title("新規"));
    EXPECT_TRUE(w.Document().FileName().empty());
    // The missing path stays at the head of the recent list; it is not dropped.
    EXPECT_EQ(std::string(w.RecentFiles().FileAt(0)), gone);
}

// Opening a missing file fails in OpenBook, which returns false.
TEST_F(AppFormTest, AFailedOpenKeepsThePreviousBook) {
    const std::string a = WriteBook("a.txt", kBook);
    TBroltMemoAppForm& w = Start({QString::fromStdString(a)});
    auto* list = w.findChild<QListView*>("treeEntryWord");
    EXPECT_FALSE(OpenBook(Path("nothing.txt")));
    EXPECT_EQ(seam.Texts(), QStringList{Msg(13)});
    EXPECT_EQ(w.Document().FileName(), a);
    // The list still shows the three rows of a.txt.
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(w.windowTitle(), Title("a.txt"));
    // The failed path is not added to the recent list.
    EXPECT_EQ(w.RecentFiles().Count(), 1u);
}

TEST_F(AppFormTest, DuplicateHeadwordsAreReportedAfterLoading) {
    Start();
    // The book still opens; the duplicates are reported once it is read.
    EXPECT_TRUE(OpenBook(WriteBook("dup.txt", "a\n1\n\na\n2\n\n")));
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, Msg(20));
    // Message 20 with style 0x40, unlike the 0x30 of a failed open.
    EXPECT_EQ(seam.shown[0].style, 0x40u);
}

// What is reported about the book opened at start stands over the window,
// also before the window is active (a box of its own would hide behind it
// under Wayland, leaving the window waiting for an answer), and waits for a
// window shown meanwhile to be on the screen.
TEST_F(AppFormTest, ReportsAtStartStandOverTheWindow) {
    // Each case gives the path FormCreate gets and the message expected. WriteBook runs while the
    // table is built, so dup.txt exists before the loop.
    const struct {
        const char* name;
        std::string book;
        int message;
    } cases[] = {
        {"duplicate headwords", WriteBook("dup.txt", "a\n1\n\na\n2\n\n"), 20},
        {"a missing file", Path("missing.txt"), 13},
    };
    for (const auto& c : cases) {
        // Each case runs twice, with the window shown before the report arrives and without.
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shown ? ", shown" : ", not shown"));
            // Reset drops the boxes recorded for the previous window, so the wait below only sees
            // this one's report.
            seam.Reset();
            // Assigning destroys the previous iteration's window.
            window = std::make_unique<TBroltMemoAppForm>();
            window->FormCreate({c.book});
            if (shown) {
                window->show();
            }
            // The report comes later from the event loop after the load, so the test waits for a
            // box to be recorded.
            ASSERT_TRUE(WaitFor([this] { return !seam.shown.empty(); }));
            EXPECT_EQ(seam.shown[0].text, Msg(c.message));
            // parentOnScreen records whether the parent was on the screen when the box was shown;
            // it must match whether show() was called.
            EXPECT_EQ(seam.shown[0].parent, window.get());
            EXPECT_EQ(seam.shown[0].parentOnScreen, shown);
        }
    }
}

// Rows come out in collation order: the Latin headword, then カレー, then りんご. The count label reads
// selected position over row count, with 0 for no selection.
TEST_F(AppFormTest, RebuildListsInCollationOrderSelectsTheHeadwordToSelectAndCounts) {
    TBroltMemoAppForm& w = Start({QString::fromStdString(WriteBook("a.txt", kBook))});
    auto* list = w.findChild<QListView*>("treeEntryWord");
    auto* label = w.findChild<QLabel*>("lblEntryWord");
    auto* content = w.findChild<QPlainTextEdit*>("memoContent");
    auto* count = w.findChild<QLabel*>("statusPanel1");
    // Collects the display text of column 0 for every row of the list's model.
    auto rows = [&] {
        QStringList texts;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            texts << list->model()->index(r, 0).data().toString();
        }
        return texts;
    };
    // After an open nothing is selected and the content is disabled.
    EXPECT_EQ(rows(), (QStringList{"apple", "カレー", "りんご"}));
    EXPECT_EQ(w.Browser().SelectedRow(), -1);
    EXPECT_EQ(count->text(), "0/3件");
    EXPECT_FALSE(content->isEnabled());
    EXPECT_TRUE(label->text().isEmpty());

    // The new headword sorts between カレー and りんご. ShowBook(false) rebuilds without a new title, so
    // the submitted memo becomes the selection at row 2.
    w.Document().SubmitSetMemo(Cp("きつね"), Cp("森の動物。\r\n二行目"));
    w.Browser().ShowBook(false);
    EXPECT_EQ(rows(), (QStringList{"apple", "カレー", "きつね", "りんご"}));
    EXPECT_EQ(w.Browser().SelectedRow(), 2);
    EXPECT_EQ(label->text(), "きつね");
    // The CRLF stored in the memo shows as a plain line break in the editor.
    EXPECT_EQ(content->toPlainText(), "森の動物。\n二行目");
    EXPECT_TRUE(content->isEnabled());
    // Row 2 counts from one, so it reads as 3 of 4.
    EXPECT_EQ(count->text(), "3/4件");

    // Selecting another row shows it; the position follows.
    w.Browser().SelectRow(0);
    // Row 0 is apple, shown as 1/4 below.
    EXPECT_EQ(label->text(), "apple");
    EXPECT_EQ(content->toPlainText(), "red fruit\n");
    EXPECT_EQ(count->text(), "1/4件");

    // A rebuild with a new title drops the selection.
    NewBook();
    // NewBook calls ShowBook(true); the empty book gives "0/0件".
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(count->text(), "0/0件");
    EXPECT_TRUE(content->toPlainText().isEmpty());
    EXPECT_FALSE(content->isEnabled());
}

// A named book is saved by Save(true) without a dialog: no preset is recorded, the flag clears and
// a.bak appears.
TEST_F(AppFormTest, SaveWritesANamedBookWithoutAskingAndAsksForANameOtherwise) {
    const std::string a = WriteBook("a.txt", kBook);
    TBroltMemoAppForm& w = Start({QString::fromStdString(a)});
    w.Document().SubmitSetMemo(Cp("x"), Cp("y\n"));
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Saved);
    EXPECT_TRUE(seam.savePresets.isEmpty());
    EXPECT_FALSE(w.Document().GetModified());
    EXPECT_TRUE(std::filesystem::exists(Path("a.bak")));

    // Save As offers the document's name; cancelling changes nothing.
    w.Document().SubmitSetMemo(Cp("z"), Cp("1\n"));
    // An empty queued name stands for a cancelled dialog: Save returns Cancelled and the book
    // stays modified.
    seam.saveNames = {""};
    EXPECT_EQ(w.Flow().Save(false), SaveResult::Cancelled);
    // The dialog was offered the document's own path a.
    EXPECT_EQ(seam.savePresets.back().toStdString(), a);
    EXPECT_TRUE(w.Document().GetModified());

    // An unnamed book saved on the way to something else keeps no name.
    NewBook();
    w.Document().SubmitSetMemo(Cp("x"), Cp("y\n"));
    const std::string other = Path("other.txt");
    seam.saveNames = {QString::fromStdString(other)};
    // An unnamed book needs a name even for Save(true), so the dialog runs; its preset is a, the
    // last name used.
    EXPECT_EQ(w.Flow().Save(true), SaveResult::Saved);
    EXPECT_EQ(seam.savePresets.back(), QString::fromStdString(a))
        << "an unnamed book's dialog starts from its last name";
    // Saved on the way, the book stays unnamed yet clean, and the file still heads the recent
    // list.
    EXPECT_TRUE(w.Document().FileName().empty());
    EXPECT_FALSE(w.Document().GetModified());
    // Headword line, content line and the blank line ending the memo, all with CRLF.
    EXPECT_EQ(ReadFile(other), "x\r\ny\r\n\r\n");
    EXPECT_EQ(std::string(w.RecentFiles().FileAt(0)), other);
}

// The directory in the chosen name does not exist, so writing fails.
TEST_F(AppFormTest, AFailingSaveShowsTheSystemsMessageAndKeepsTheBookModified) {
    TBroltMemoAppForm& w = Start();
    w.Document().SubmitSetMemo(Cp("x"), Cp("y"));
    seam.saveNames = {QString::fromStdString(Path("no-such-dir/memo.txt"))};
    EXPECT_EQ(w.Flow().Save(false), SaveResult::Failed);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].style, 0x30u);
    // The text comes from the system, so only its presence is checked.
    EXPECT_FALSE(seam.shown[0].text.isEmpty());
    EXPECT_TRUE(w.Document().GetModified());
    EXPECT_TRUE(w.Document().FileName().empty());
    // Neither a name nor a recent entry is taken from a save that failed.
    EXPECT_EQ(w.RecentFiles().Count(), 0u);
    EXPECT_EQ(w.windowTitle(), Title("新規"));
}

// Each branch of the question asked before New, Open and a recent file.
TEST_F(AppFormTest, QuerySaveModifiedBranches) {
    // One case per way the unsaved-changes question can end, and what MayDiscard must return.
    struct Case {
        const char* name;
        int answer;          // to message 15; 0 = not asked
        const char* saveTo;  // the save dialog's answer; nullptr = not shown
        bool result;
        QStringList messages;  // besides message 15
    };
    // Only the failing save shows more boxes: the system's text, then message 11.
    const Case cases[] = {
        {"no", IDNO, nullptr, true, {}},
        {"cancel", IDCANCEL, nullptr, false, {}},
        {"yes, saved", IDYES, "saved.txt", true, {}},
        {"yes, dialog cancelled", IDYES, "", false, {}},
        {"yes, save fails", IDYES, "missing/x.txt", false, {"*", Msg(11)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset clears queues and records between cases; Start replaces the window.
        ScriptedSeam& local = seam;
        local.Reset();
        TBroltMemoAppForm& w = Start();
        w.Document().SubmitSetMemo(Cp("x"), Cp("y"));
        local.answers = {c.answer};
        if (c.saveTo) {
            // A non-empty saveTo becomes a path in the temporary directory; an empty one becomes
            // an empty QString, the cancelled dialog.
            local.saveNames = {*c.saveTo ? QString::fromStdString(Path(c.saveTo)) : QString()};
        }
        // MayDiscard tells the caller whether it may go on and replace the book.
        EXPECT_EQ(w.Flow().MayDiscard(DiscardFor::Replace), c.result);
        QStringList texts = local.Texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.takeFirst(), Msg(15));
        // The question carries style 0x23 in every case.
        EXPECT_EQ(local.shown[0].style, 0x23u);
        ASSERT_EQ(texts.size(), c.messages.size());
        for (int i = 0; i < texts.size(); ++i) {
            if (c.messages[i] != "*") {  // "*" = the system's text, whatever it says
                EXPECT_EQ(texts[i], c.messages[i]);
            }
        }
        // Every queued save name was taken, so the dialog ran exactly in the cases that script
        // one.
        EXPECT_TRUE(local.saveNames.empty());
    }
}

// An unmodified book gives true without any question.
TEST_F(AppFormTest, NoQuestionForAnUnmodifiedBookOrWithSaveAlways) {
    TBroltMemoAppForm& w = Start({QString::fromStdString(WriteBook("a.txt", kBook))});
    EXPECT_TRUE(w.Flow().MayDiscard(DiscardFor::Replace));
    // Set after start, the setting still takes effect, so it is read when MayDiscard runs.
    Ini().WriteBool("Operation", "SaveAlways", true);
    w.Document().SubmitSetMemo(Cp("x"), Cp("y\n"));
    EXPECT_TRUE(w.Flow().MayDiscard(DiscardFor::Replace));  // saved silently to its own file
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_NE(ReadFile(Path("a.txt")).find("x\r\ny\r\n"), std::string::npos);
}

// Each branch of the question asked when the window closes.
TEST_F(AppFormTest, CloseQueryBranches) {
    // Answers are taken in order: first to message 15, then to message 16 when the save fails.
    struct Case {
        const char* name;
        std::deque<int> answers;  // to message 15, then to message 16
        const char* saveTo;
        bool closes;
    };
    // The last two cases differ only in the answer to message 16.
    const Case cases[] = {
        {"no", {IDNO}, nullptr, true},
        {"cancel", {IDCANCEL}, nullptr, false},
        {"yes, saved", {IDYES}, "saved.txt", true},
        {"yes, dialog cancelled", {IDYES}, "", false},
        {"yes, save fails, discard", {IDYES, IDYES}, "missing/x.txt", true},
        {"yes, save fails, stay", {IDYES, IDNO}, "missing/x.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSeam& local = seam;
        local.Reset();
        TBroltMemoAppForm& w = Start();
        // Shown, so isVisible reveals whether the close went through.
        w.show();
        w.Document().SubmitSetMemo(Cp("x"), Cp("y"));
        local.answers = c.answers;
        if (c.saveTo) {
            local.saveNames = {*c.saveTo ? QString::fromStdString(Path(c.saveTo)) : QString()};
        }
        // close() returns whether the window accepted the close.
        EXPECT_EQ(w.close(), c.closes);
        EXPECT_EQ(w.isVisible(), !c.closes);
        // No case asks more than its script answers.
        EXPECT_TRUE(local.answers.empty());
        // Two answers mean three boxes: question 15, the failed save's system text, then question
        // 16.
        if (c.answers.size() == 2) {
            ASSERT_EQ(local.shown.size(), 3u);
            EXPECT_EQ(local.shown[1].style, 0x30u);  // the system's text
            EXPECT_EQ(local.shown[2].text, Msg(16));
            EXPECT_EQ(local.shown[2].style, 0x124u);  // No is the default: Yes discards
        }
        // Settings are written only when the window really closes.
        EXPECT_EQ(Ini().ValueExists("Window", "WindowState"), c.closes);
        // The file is removed so the next case's WindowState check sees only its own close.
        std::filesystem::remove(Path("settings.ini"));
    }
}

// Message 17 is asked whether or not the book is modified.
TEST_F(AppFormTest, QuitDiscardingChangesAsksEvenWhenUnmodified) {
    TBroltMemoAppForm& w = Start();
    w.show();
    auto* quit = w.findChild<QAction*>("ExitWithCancelItem");
    seam.answers = {IDNO};
    // Answering No leaves the window open.
    quit->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(seam.Texts(), QStringList{Msg(17)});
    EXPECT_EQ(seam.shown[0].style, 0x124u);  // No is the default: Yes discards

    w.Document().SubmitSetMemo(Cp("x"), Cp("y"));
    seam.answers = {IDYES};
    // With Yes, message 17 is the only question; Texts shows no message 15 even though the book is
    // modified.
    quit->trigger();  // then closes without the unsaved-changes question
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(seam.Texts(), (QStringList{Msg(17), Msg(17)}));
}

// An unnamed, unmodified book offers neither New nor Save.
TEST_F(AppFormTest, FileActionsFollowTheirEnablingRules) {
    TBroltMemoAppForm& w = Start();
    auto* actNew = w.findChild<QAction*>("actNew");
    auto* actSave = w.findChild<QAction*>("actSave");
    w.UpdateActions();
    EXPECT_FALSE(actNew->isEnabled());
    EXPECT_FALSE(actSave->isEnabled());
    // The action is not updated after this change, so actNew stays disabled until forced below.
    w.Document().SubmitSetMemo(Cp("x"), Cp("y"));
    // A disabled action re-checks its rule right before it would run.
    seam.answers = {IDNO};
    actNew->setEnabled(true);
    // Now modified, the book passes the rule; the question is answered No, so New discards the
    // changes.
    actNew->trigger();
    EXPECT_TRUE(w.Document().FileName().empty());
    EXPECT_FALSE(w.Document().GetModified());
    w.UpdateActions();
    EXPECT_FALSE(actNew->isEnabled());
    // An opened, unmodified book: New yes, Save no.
    OpenBook(WriteBook("a.txt", kBook));
    w.UpdateActions();
    EXPECT_TRUE(actNew->isEnabled());
    EXPECT_FALSE(actSave->isEnabled());
}

// Yes saves the unnamed book to new.txt; the open dialog is then cancelled by the empty name.
TEST_F(AppFormTest, OpenAsksAboutChangesFirstAndCancellingTheOpenDialogKeepsTheSavedBook) {
    TBroltMemoAppForm& w = Start();
    w.Document().SubmitSetMemo(Cp("x"), Cp("y\n"));
    seam.answers = {IDYES};
    seam.saveNames = {QString::fromStdString(Path("new.txt"))};
    seam.openNames = {""};
    w.findChild<QAction*>("actOpen")->trigger();
    EXPECT_TRUE(std::filesystem::exists(Path("new.txt")));
    EXPECT_FALSE(w.Document().GetModified());
    // The save on the way keeps no name, so the title is still the unnamed one.
    EXPECT_EQ(w.windowTitle(), Title("新規"));
    EXPECT_EQ(std::string(w.RecentFiles().FileAt(0)), Path("new.txt"));
}

// The tooltip and the hover status show the short hint; the action's status text is the longer
// one.
TEST_F(AppFormTest, ToolButtonsShowTheirShortHintMenusTheLongOne) {
    TBroltMemoAppForm& w = Start();
    w.show();
    auto* button = w.findChild<QToolButton*>("tbtnNew");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "新規作成");
    // Local, scene and global positions are all (1, 1), inside the button.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(w.statusBar()->currentMessage(), "新規作成");
    w.findChild<QAction*>("actNew")->showStatusText(&w);
    EXPECT_EQ(w.statusBar()->currentMessage(), "新規作成する");
}

TEST_F(AppFormTest, ASettingsFileThatCannotBeWrittenIsReportedButDoesNotKeepTheWindowOpen) {
    TBroltMemoAppForm& w = Start();
    w.show();
    // The path changes after start, so only writing at close can fail.
    SetIniFilePath(Path("no-such-dir/settings.ini"));
    // The close still goes through even though the settings could not be written.
    EXPECT_TRUE(w.close());
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].style, 0x30u);
    // The reported text names the settings path that failed.
    EXPECT_TRUE(seam.shown[0].text.contains("no-such-dir/settings.ini"));
}

// Opening c, b, then a leaves a first and b second in the recent list.
TEST_F(AppFormTest, ARecentFileClickOpensTheClickedFileAlsoAfterSavingAnUnnamedBook) {
    const std::string a = WriteBook("a.txt", kBook);
    const std::string b = WriteBook("b.txt", "b\nbb\n\n");
    const std::string c = WriteBook("c.txt", kBook);
    TBroltMemoAppForm& w = Start();
    for (const std::string& path : {c, b, a}) {
        ASSERT_TRUE(OpenBook(path));
    }
    NewBook();
    w.Document().SubmitSetMemo(Cp("x"), Cp("y\n"));
    // The entry of b (the second); saving the unnamed book as x shifts it down.
    QAction* entry = nullptr;
    // The caption is built with the same ItemCaption as the menu, for entry 2 and b.
    for (QAction* item : w.findChild<QMenu*>("FileMenu")->actions()) {
        if (item->text() == RecentUsedFilesMenu::ItemCaption(2, path_string(b))) {
            entry = item;
        }
    }
    ASSERT_NE(entry, nullptr);
    // Yes saves the unnamed book as x, which heads the list and moves b down; the entry clicked
    // must still open b.
    seam.answers = {IDYES};
    seam.saveNames = {QString::fromStdString(Path("x.txt"))};
    entry->trigger();
    // The open runs on another thread.
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(w.Document().FileName(), b);
    EXPECT_EQ(w.windowTitle(), Title("b.txt"));
    EXPECT_TRUE(std::filesystem::exists(Path("x.txt")));
    EXPECT_EQ(std::string(w.RecentFiles().FileAt(0)), b);
    // b moves to the top on opening; x, saved just before, follows.
    EXPECT_EQ(std::string(w.RecentFiles().FileAt(1)), Path("x.txt"));
}

// The seam records each dialog's filter; the open and Save As dialogs are both cancelled by empty
// names.
TEST_F(AppFormTest, AllFilesInTheFileDialogsAreAllNamesThoseWithoutADotToo) {
    TBroltMemoAppForm& w = Start();
    seam.openNames = {""};
    w.findChild<QAction*>("actOpen")->trigger();
    seam.saveNames = {""};
    w.findChild<QAction*>("SaveAsItem")->trigger();
    ASSERT_EQ(seam.filters.size(), 2);
    // The save dialog offers a text file in each encoding, then all names.
    const QStringList texts[] = {{"テキストファイル (*.txt)"},
                                 {"Shift_JIS テキスト (*.txt)", "UTF-8 テキスト (*.txt)"}};
    for (int dialog = 0; dialog < 2; ++dialog) {
        const QString& filter = seam.filters[dialog];
        SCOPED_TRACE(filter.toStdString());
        // Qt takes the patterns in the parentheses of each name.
        const QStringList qtFilters = QtFileFilter(filter).split(";;");
        ASSERT_EQ(qtFilters.size(), texts[dialog].size() + 1);
        // Takes the text between the last '(' and the final character, split on spaces; "テキストファイル
        // (*.txt)" gives "*.txt".
        auto patterns = [](const QString& entry) {
            const qsizetype open = entry.lastIndexOf('(');
            return entry.mid(open + 1, entry.size() - open - 2).split(' ');
        };
        for (qsizetype k = 0; k < texts[dialog].size(); ++k) {
            EXPECT_EQ(qtFilters[k], texts[dialog][k]);
            EXPECT_FALSE(QDir::match(patterns(qtFilters[k]), "README"));
            EXPECT_TRUE(QDir::match(patterns(qtFilters[k]), "memo.txt"));
        }
        // The last entry must also match names without a dot and names starting with one.
        for (const char* name : {"README", "memo.txt", "memo.bak", ".hidden"}) {
            EXPECT_TRUE(QDir::match(patterns(qtFilters.back()), name)) << name;
        }
    }
    // A filter written with "*.*" for all files is all files too.
    EXPECT_EQ(QtFileFilter("すべて (*.*)|*.*"), "すべて (*)");
}
