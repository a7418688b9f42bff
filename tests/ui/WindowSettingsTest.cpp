// Window settings written at close and read back at start, fonts, the
// settings dialog and the placement of dialogs.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <functional>

#include "app/RecentUsedFilesMenu.h"
#include "dialogs/BmDSttng.h"
#include "tests/ui/AppFormFixture.h"
#include "tests/ui/ModalAnswer.h"
#include "ui/CenterOverForm.h"

namespace {

// Lets the event loop wait once, so that the idle hook runs.
void Idle() {
    // exec returns only when the 10 ms single-shot timer quits the loop, so every event posted
    // before then is handled first, among them whatever the form leaves for its idle hook.
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `answer` on the modal dialog that the next call opens.
void OnNextDialog(std::function<void(TSettingDlg&)> answer) {
    // A zero timer fires only once control is back in an event loop, and that loop is the modal
    // one the next trigger opens; so this must be called before that trigger, since the trigger
    // does not return until the dialog closes.
    QTimer::singleShot(0, [answer] {
        // With no modal widget, or one of another type, the cast gives null and only a failure is
        // recorded.
        auto* dialog = qobject_cast<TSettingDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no settings dialog is open";
            return;
        }
        answer(*dialog);
    });
}

}  // namespace

// No settings file yet: the form comes from the design, and closing writes every value of the
// Window section plus an empty recent-files list.
TEST_F(AppFormTest, FirstStartUsesTheDesignAndCloseWritesTheWholeWindowSection) {
    TBroltMemoAppForm& w = Start();
    w.show();
    Idle();
    auto* list = w.findChild<QListView*>("treeEntryWord");
    // Taken before close because the stored Left, Top, Width and Height are the outer frame, not
    // the inner geometry.
    const QRect outer = w.frameGeometry();
    // The design's width, or more where the tool bar needs it to show whole.
    const int width = std::max(472, w.findChild<QToolBar*>("tbBasic")->sizeHint().width());
    EXPECT_GE(w.width(), width);
    // Integer division: a window 472 wide gives a list of 157.
    EXPECT_EQ(list->width(), w.width() / 3);
    EXPECT_TRUE(w.findChild<QToolBar*>("tbBasic")->isVisible());
    EXPECT_TRUE(w.statusBar()->isVisible());
    ASSERT_TRUE(w.close());

    EXPECT_EQ(Ini().ReadString("Window", "WindowState", ""), "Normal");
    EXPECT_EQ(Ini().ReadString("Window", "RestoreMaximize", ""), "0");
    EXPECT_EQ(Ini().ReadInteger("Window", "Left", -1), outer.left());
    EXPECT_EQ(Ini().ReadInteger("Window", "Top", -1), outer.top());
    EXPECT_EQ(Ini().ReadInteger("Window", "Width", -1), outer.width());
    EXPECT_EQ(Ini().ReadInteger("Window", "Height", -1), outer.height());
    EXPECT_EQ(Ini().ReadInteger("Window", "EntryWordWidth", -1), w.width() / 3);
    EXPECT_EQ(Ini().ReadString("Window", "ShowBasicToolBar", ""), "1");
    EXPECT_EQ(Ini().ReadString("Window", "ShowStatusBar", ""), "1");
    // The count is written even for an empty list.
    EXPECT_EQ(Ini().ReadInteger("RecentUsedFiles", "Num", -1), 0);
}

TEST_F(AppFormTest, PlacementListWidthAndBarsSurviveARestart) {
    TBroltMemoAppForm& w = Start();
    w.show();
    // The list gets 200 of the splitter's room; the restart must give it the same 200 whatever the
    // window's width.
    w.setGeometry(120, 90, 600, 420);
    w.findChild<QSplitter*>("spltEntry")->setSizes({200, 396});
    // The action is checkable, so one trigger turns the shown tool bar off and close stores it as
    // "0".
    w.findChild<QAction*>("menuShowtbBasic")->trigger();  // hides the tool bar
    Idle();
    // Read after the idle wait so the stored frame is the settled one.
    const QRect before = w.frameGeometry();
    ASSERT_TRUE(w.close());
    EXPECT_EQ(Ini().ReadString("Window", "ShowBasicToolBar", ""), "0");

    TBroltMemoAppForm& again = Start();
    again.show();
    Idle();
    EXPECT_EQ(again.frameGeometry(), before);
    EXPECT_EQ(again.findChild<QListView*>("treeEntryWord")->width(), 200);
    EXPECT_FALSE(again.findChild<QToolBar*>("tbBasic")->isVisible());
    EXPECT_FALSE(again.findChild<QAction*>("menuShowtbBasic")->isChecked());
    EXPECT_TRUE(again.statusBar()->isVisible());
}

TEST_F(AppFormTest, MaximizedKeepsTheNormalBoundsAndStartsMaximized) {
    TBroltMemoAppForm& w = Start();
    w.show();
    w.setGeometry(50, 60, 500, 350);
    Idle();
    // The normal frame is taken before maximizing, since what close stores as Left and Width are
    // these normal bounds.
    const QRect normal = w.frameGeometry();
    w.showMaximized();
    Idle();
    ASSERT_TRUE(w.isMaximized());
    ASSERT_TRUE(w.close());
    EXPECT_EQ(Ini().ReadString("Window", "WindowState", ""), "Maximized");
    EXPECT_EQ(Ini().ReadString("Window", "RestoreMaximize", ""), "1");
    EXPECT_EQ(Ini().ReadInteger("Window", "Left", -1), normal.left());
    EXPECT_EQ(Ini().ReadInteger("Window", "Width", -1), normal.width());

    TBroltMemoAppForm& again = Start();
    // Maximized before show: the state comes from the settings while the form is built.
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
    again.show();
    // Leaving maximized must bring back the stored normal bounds, not the maximized ones.
    again.showNormal();
    Idle();
    EXPECT_EQ(again.frameGeometry(), normal);
}

TEST_F(AppFormTest, MinimizedStartsMinimizedAndRestoresToWhatItWas) {
    // Both origins: RestoreMaximize records what un-minimizing returns to, maximized or normal.
    for (bool fromMaximized : {false, true}) {
        SCOPED_TRACE(fromMaximized ? "from maximized" : "from normal");
        TBroltMemoAppForm& w = Start();
        w.show();
        w.setGeometry(70, 80, 480, 330);
        Idle();
        const QRect normal = w.frameGeometry();
        if (fromMaximized) {
            w.showMaximized();
        }
        w.showMinimized();
        Idle();
        ASSERT_TRUE(w.close());
        EXPECT_EQ(Ini().ReadString("Window", "WindowState", ""), "Minimized");
        // The default is the opposite of the expected value, so a missing key cannot pass.
        EXPECT_EQ(Ini().ReadBool("Window", "RestoreMaximize", !fromMaximized), fromMaximized);
        EXPECT_EQ(Ini().ReadInteger("Window", "Width", -1), normal.width());

        TBroltMemoAppForm& again = Start();
        EXPECT_TRUE(again.windowState() & Qt::WindowMinimized);
        EXPECT_EQ(bool(again.windowState() & Qt::WindowMaximized), fromMaximized);
        again.show();
        // Only the minimized bit is cleared, so a maximized bit read from the settings stays in
        // place.
        again.setWindowState(again.windowState() & ~Qt::WindowMinimized);  // restore
        Idle();
        EXPECT_EQ(again.isMaximized(), fromMaximized);
        ASSERT_TRUE(again.close());
        // After un-minimizing, close writes the state the window returned to and the same normal
        // width.
        EXPECT_EQ(Ini().ReadString("Window", "WindowState", ""),
                  fromMaximized ? "Maximized" : "Normal");
        EXPECT_EQ(Ini().ReadInteger("Window", "Width", -1), normal.width());
    }
}

TEST_F(AppFormTest, ASettingsFileWithGarbageGivesTheDefaults) {
    // Every value is malformed: numbers that are not numbers, empty fields, a state in the wrong
    // case, a huge count and trailing bytes that are no text; each must fall back to its default.
    std::ofstream(Path("settings.ini"), std::ios::binary)
        << "\xEF\xBB\xBFgarbage line\n[Window]\nLeft=abc\nTop=\nWidth=12x\nHeight=--3\n"
           "EntryWordWidth=wide\nShowStatusBar=yes\nWindowState=maximized\nFont0=\n"
           "Font1=,,,\n[RecentUsedFiles]\nNum=2000000000\n\x01\x02\xff";
    TBroltMemoAppForm& w = Start();
    w.show();
    Idle();
    EXPECT_GE(w.width(), std::max(472, w.findChild<QToolBar*>("tbBasic")->sizeHint().width()));
    EXPECT_EQ(w.findChild<QListView*>("treeEntryWord")->width(), w.width() / 3);
    EXPECT_TRUE(w.statusBar()->isVisible());
    // The lower-case state in the file does not count as Maximized.
    EXPECT_FALSE(w.isMaximized());
    // A count of two billion with no entries gives an empty list, not a failure.
    EXPECT_EQ(w.RecentFiles().Count(), 0u);
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_TRUE(w.close());
}

TEST(FontDescriptor, WritesFaceSizeBoldItalic) {
    // The descriptor is family, points, bold and italic, with the two flags written as 0 or 1.
    QFont font("ＭＳ Ｐゴシック", 9);
    EXPECT_EQ(FontToString(font), "ＭＳ Ｐゴシック,9,0,0");
    font.setBold(true);
    font.setItalic(true);
    font.setPointSize(14);
    EXPECT_EQ(FontToString(font), "ＭＳ Ｐゴシック,14,1,1");
}

TEST(FontDescriptor, ReadsFieldsAndLeavesMissingOnesAlone) {
    struct Case {
        const char* text;
        QString family;
        int points;
        bool bold;
        bool italic;
    };
    // The size taken where the size field is zero, negative or not a number.
    const int fallback = QApplication::font().pointSize();
    // The cases: a space and a "pt" after the number are accepted; any nonzero flag counts as set;
    // a family that is not installed is kept as given; an empty field clears its flag, while a
    // missing one leaves the font's value; sizes above 1000 become 1000.
    const Case cases[] = {
        {"Foo,12,1,0", "Foo", 12, true, false},
        {"Foo, 14pt,0,7", "Foo", 14, false, true},
        {"NoSuchFace,0,1,0", "NoSuchFace", fallback, true, false},
        {"Foo,-4,x,", "Foo", fallback, false, false},
        {"Bar", "Bar", 30, true, true},  // fields missing: kept
        {"Baz,20", "Baz", 20, true, true},
        {"Huge,99999999999,0,0", "Huge", 1000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from 30 points, bold and italic, so that kept fields show as those
        // values.
        QFont font("Start", 30);
        font.setBold(true);
        font.setItalic(true);
        StringToFont(QString::fromUtf8(c.text), font);
        EXPECT_EQ(font.family(), c.family);
        EXPECT_EQ(font.pointSize(), c.points);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
    }
}

TEST_F(AppFormTest, StoredFontsApplyToTheLabelAndTheContent) {
    // Only the headword font is stored; the content font must stay at the design descriptor.
    Ini().WriteString("Window", "Font0", "IPAPGothic,20,1,0");
    TBroltMemoAppForm& w = Start();
    const QFont label = w.findChild<QLabel*>("lblEntryWord")->font();
    EXPECT_EQ(label.family(), "IPAPGothic");
    EXPECT_EQ(label.pointSize(), 20);
    EXPECT_TRUE(label.bold());
    const QFont content = w.findChild<QPlainTextEdit*>("memoContent")->font();
    EXPECT_EQ(FontToString(content), "ＭＳ Ｐゴシック,9,0,0");
    EXPECT_EQ(ReadFontDescriptor(1, FontToString(w.font())), "ＭＳ Ｐゴシック,9,0,0");
}

TEST_F(AppFormTest, SettingsDialogOkWritesTheFourValuesAndAppliesTheFonts) {
    // Preset so the dialog is shown opening with the stored value, and OK must keep it.
    Ini().WriteBool("Operation", "OpenLastFile", true);
    TBroltMemoAppForm& w = Start();
    QFont chosen("IPAPGothic", 16);
    chosen.setBold(true);
    // One answer per font-dialog call, in order: the empty one is a cancel, the second picks
    // `chosen`.
    seam.fonts = {std::nullopt, chosen};
    OnNextDialog([](TSettingDlg& d) {
        // The dialog opens on item 0, the headword font, whose sample text names that item.
        EXPECT_EQ(d.cmbFontItem->currentIndex(), 0);
        EXPECT_EQ(d.lblFontSample->text(), "見出しのフォント");
        EXPECT_TRUE(d.chkOpenLastFile->isChecked());
        EXPECT_FALSE(d.chkSaveAlways->isChecked());
        d.btnEditFont->click();  // cancelled: nothing changes
        EXPECT_EQ(d.GetFontDescriptor(0), "ＭＳ Ｐゴシック,9,0,0");
        d.btnEditFont->click();
        EXPECT_EQ(d.GetFontDescriptor(0), "IPAPGothic,16,1,0");
        EXPECT_EQ(d.lblFontSample->font().pointSize(), 16);
        d.cmbFontItem->setCurrentIndex(1);
        EXPECT_EQ(d.lblFontSample->text(), "内容のフォント");
        // Switching items shows item 1's own descriptor, which the edit of item 0 left alone.
        EXPECT_EQ(d.GetFontDescriptor(1), "ＭＳ Ｐゴシック,9,0,0");
        d.chkSaveAlways->setChecked(true);
        d.btnOK->click();
    });
    w.findChild<QAction*>("SettingItem")->trigger();
    // Both calls are recorded; the first started at the design font.
    ASSERT_EQ(seam.fontDialogStart.size(), 2u);
    EXPECT_EQ(FontToString(seam.fontDialogStart[0]), "ＭＳ Ｐゴシック,9,0,0");
    // OK writes both fonts, the unchanged content font included.
    EXPECT_EQ(Ini().ReadString("Window", "Font0", ""), "IPAPGothic,16,1,0");
    EXPECT_EQ(Ini().ReadString("Window", "Font1", ""), "ＭＳ Ｐゴシック,9,0,0");
    EXPECT_TRUE(ReadSaveAlways());
    EXPECT_TRUE(ReadOpenLastFile());
    EXPECT_EQ(w.findChild<QLabel*>("lblEntryWord")->font().pointSize(), 16);
}

TEST_F(AppFormTest, SettingsDialogCancelWritesNothing) {
    TBroltMemoAppForm& w = Start();
    // The edit would pick 16 points, but Cancel must drop it along with the check box.
    seam.fonts = {QFont("IPAPGothic", 16)};
    OnNextDialog([](TSettingDlg& d) {
        d.btnEditFont->click();
        d.chkSaveAlways->setChecked(true);
        d.btnCancel->click();
    });
    w.findChild<QAction*>("SettingItem")->trigger();
    // Cancel writes nothing at all, not even values left as they were.
    EXPECT_FALSE(Ini().ValueExists("Window", "Font0"));
    EXPECT_FALSE(Ini().ValueExists("Operation", "SaveAlways"));
    // The label keeps the design's 9 points.
    EXPECT_EQ(w.findChild<QLabel*>("lblEntryWord")->font().pointSize(), 9);
}

// Numbers by value: the open book is put in the new order at once, the memo
// being read kept; the setting comes back at the next start.
TEST_F(AppFormTest, NumbersByValueReorderTheOpenBookAndPersist) {
    // In character order the memo ending in 10 sorts before the one ending in 2, as the first
    // check shows.
    TBroltMemoAppForm& w = Start({QString::fromStdString(
        WriteBook("book.txt", "外部10\nten\n\n外部2\ntwo\n\n外部1\none\n\n"))});
    auto headwords = [&w] {
        std::vector<std::string> all;
        for (std::size_t i = 0; i < w.Document().Data().Count(); ++i) {
            all.push_back(cp932::ToUtf8(std::string(w.Document().Data().HeadwordAt(i))));
        }
        return all;
    };
    EXPECT_EQ(headwords(), (std::vector<std::string>{"外部1", "外部10", "外部2"}));
    // The memo ending in 2 is selected so that the reorder can be seen to keep it.
    w.Browser().SelectRow(static_cast<int>(w.Document().Data().IndexOf(Cp("外部2"))));
    OnNextDialog([](TSettingDlg& d) {
        EXPECT_FALSE(d.chkNumericOrder->isChecked());
        d.chkNumericOrder->setChecked(true);
        d.btnOK->click();
    });
    w.findChild<QAction*>("SettingItem")->trigger();
    EXPECT_EQ(headwords(), (std::vector<std::string>{"外部1", "外部2", "外部10"}));
    // It moved from index 2 to index 1 and is still the one selected.
    EXPECT_EQ(w.Browser().SelectedRow(), 1);  // 外部2, still the memo read
    // Reordering is no edit: the book is not marked modified.
    EXPECT_FALSE(w.Document().GetModified());
    EXPECT_TRUE(Ini().ReadBool("Operation", "NumericOrder", false));

    // The next start reads books in that order.
    TBroltMemoAppForm& again = Start({QString::fromStdString(Path("book.txt"))});
    // Read at start in numeric order, the memo ending in 10 comes third, at index 2.
    EXPECT_EQ(cp932::ToUtf8(std::string(again.Document().Data().HeadwordAt(2))), "外部10");
    Ini().WriteBool("Operation", "NumericOrder", false);
    Start();  // the order of characters again, for the tests that follow
}

TEST(CenterOverForm, CentresAndKeepsTheDialogOnTheScreen) {
    // The whole screen, panels included, since positions are kept inside it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        QRect main;
        QSize dialog;
        QPoint expected;
    };
    const int w = screen.width();
    const int h = screen.height();
    // The dialog goes to the main window's centre, truncated, then is clamped onto the screen.
    // Main 100,100 400×300 and dialog 200×100 give 100+200/2 = 200 and 100+200/2 = 200. For
    // 401×301 the 100.5 truncates to 100. Half off the right, x = w−100 would overrun, so it
    // becomes w−200. A main window off the top left, or a dialog taller than the screen, is
    // clamped to 0.
    const Case cases[] = {
        {"centred", {100, 100, 400, 300}, {200, 100}, {200, 200}},
        {"odd difference truncates", {0, 0, 401, 301}, {200, 100}, {100, 100}},
        {"main half off the right", {w - 200, 100, 400, 300}, {200, 100}, {w - 200, 200}},
        {"main below the bottom", {100, h - 100, 400, 300}, {200, 100}, {200, h - 100}},
        {"main off the top left", {-400, -300, 400, 300}, {200, 100}, {0, 0}},
        {"taller than the screen", {100, 100, 400, 300}, {200, h + 100}, {200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        main.setGeometry(c.main);
        QDialog dialog;
        // A fixed size, so the centring uses exactly the case's size.
        dialog.setFixedSize(c.dialog);
        center_over_form(&main, &dialog);
        EXPECT_EQ(dialog.pos(), c.expected + screen.topLeft());
    }
}

TEST(FontDialog, StartsAtTheItemsFontAndOkWithoutAChangeChangesNothing) {
    // As at the program's start: the design font is drawn with an installed face.
    QFont::insertSubstitutions("ＭＳ Ｐゴシック", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"});
    // The face the design font is really drawn with, which the Qt font dialog is expected to open
    // on.
    const QString installed = QFontInfo(QFont("ＭＳ Ｐゴシック", 9)).family();
    // The Qt font dialog itself: no scripted seam here.
    for (const char* descriptor : {"ＭＳ Ｐゴシック,9,0,0", "ＭＳ Ｐゴシック,12,1,0",
                                   "ＭＳ Ｐゴシック,10,1,1", "ＭＳ Ｐゴシック,14,0,1"}) {
        SCOPED_TRACE(descriptor);
        TSettingDlg dialog(nullptr);
        dialog.SetFontDescriptor(0, QString::fromUtf8(descriptor));
        dialog.SetFontDescriptor(1, "ＭＳ Ｐゴシック,9,0,0");
        dialog.show();
        QFont started;
        // Answers the Qt font dialog the click opens; `answered` tells whether the answer ran at
        // all.
        auto answered = AnswerNextDialog([&started](QDialog* d) {
            started = qobject_cast<QFontDialog*>(d)->currentFont();
            d->accept();
        });
        dialog.btnEditFont->click();
        ASSERT_TRUE(*answered);
        QFont item;
        StringToFont(QString::fromUtf8(descriptor), item);
        // The dialog starts at the installed face and the item's size, yet OK without a change
        // keeps the descriptor word for word, design family included.
        EXPECT_EQ(started.family(), installed);
        EXPECT_EQ(started.pointSize(), item.pointSize());
        EXPECT_EQ(dialog.GetFontDescriptor(0), QString::fromUtf8(descriptor));
        EXPECT_EQ(dialog.lblFontSample->font().family(), "ＭＳ Ｐゴシック");
    }
    // A change is taken as chosen.
    TSettingDlg dialog(nullptr);
    dialog.SetFontDescriptor(0, "ＭＳ Ｐゴシック,9,0,0");
    dialog.SetFontDescriptor(1, "ＭＳ Ｐゴシック,9,0,0");
    dialog.show();
    // A real change is the installed face at 15 points; the descriptor takes that family's name,
    // and item 1 is untouched.
    const QFont other(installed, 15);
    auto answered = AnswerNextDialog([other](QDialog* d) {
        qobject_cast<QFontDialog*>(d)->setCurrentFont(other);
        d->accept();
    });
    dialog.btnEditFont->click();
    ASSERT_TRUE(*answered);
    EXPECT_EQ(dialog.GetFontDescriptor(0), installed + ",15,0,0");
    EXPECT_EQ(dialog.GetFontDescriptor(1), "ＭＳ Ｐゴシック,9,0,0");
}

TEST_F(AppFormTest, ARestoredWindowLiesOnAScreenThereIs) {
    // The available area, without panels, is what a restored window must fit.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect stored;    // Left, Top, Width, Height
        QRect expected;  // the outer bounds after the start
    };
    const int w = room.width();
    const int h = room.height();
    // A window that cannot stay is moved just far enough; QRect's right edge is inclusive, so a
    // width of 400 puts left at right−399, e.g. 1520 on a room whose right edge is 1919. Only a
    // window larger than the room is shrunk, to the room itself.
    const Case cases[] = {
        {"fits: as stored", {120, 90, 600, 420}, {120, 90, 600, 420}},
        {"on a monitor that is gone",
         {w + 3000, h + 2000, 400, 300},
         {room.right() - 399, room.bottom() - 299, 400, 300}},
        {"left of every screen", {-5000, 40, 400, 300}, {room.left(), 40, 400, 300}},
        {"partly off the right: moved, not shrunk",
         {w - 100, 10, 400, 300},
         {room.right() - 399, 10, 400, 300}},
        {"larger than the screen: shrunk to it", {100, 50, 2 * w, 2 * h}, room},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before each start, which reads them afresh.
        Ini().WriteInteger("Window", "Left", c.stored.left());
        Ini().WriteInteger("Window", "Top", c.stored.top());
        Ini().WriteInteger("Window", "Width", c.stored.width());
        Ini().WriteInteger("Window", "Height", c.stored.height());
        TBroltMemoAppForm& again = Start();
        again.show();
        Idle();
        EXPECT_EQ(again.frameGeometry(), c.expected);
        // Whatever the case, the restored frame lies within the room.
        EXPECT_TRUE(room.contains(again.frameGeometry()));
    }
}
