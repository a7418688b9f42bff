// What a desktop user expects of the window beside its own commands: the
// usual shortcuts, Enter on a row, files dropped on the window, and a status
// bar that tells the book's state and always has room for the position.

#include <QDropEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/StatusPanels.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

const char kBook[] = "りんご\n赤い果物。\n\nカレー\n火曜日に作る。\n\napple\nred fruit\n\n";

class DesktopTest : public MainWindowTest {
  protected:
    TBroltMemoAppForm& StartActive(const std::string& utf8Book) {
        TBroltMemoAppForm& w = StartWith(utf8Book);
        Activate();
        return w;
    }
    // The window takes the keys again (after a dialog).
    void Activate() {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Drops `paths` on `over` (a widget of the window) as the desktop does:
    // the window finds the widget that takes drops there, enter, then drop.
    bool Drop(const QStringList& paths, QWidget* over) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(path));
        }
        data.setUrls(urls);
        const QPointF at = over->mapTo(window.get(), over->rect().center());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->windowHandle(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->windowHandle(), &drop);
        QTest::qWait(1);  // the open runs after the drop has ended
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    QLabel* Panel(const char* name) { return window->findChild<QLabel*>(name); }
    // Visible in the status bar (the bar itself is shown).
    bool Shows(const char* name) { return Panel(name)->isVisibleTo(window->statusBar()); }

    // Lets the event loop wait once, so that the idle hook runs.
    static void Idle() {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

TEST_F(DesktopTest, UsualShortcutsBesideTheOwnOnes) {
    TBroltMemoAppForm& w = StartActive(kBook);
    // The menus keep showing the window's own shortcuts.
    EXPECT_EQ(Act("ExitItem")->shortcut(), QKeySequence("Alt+X"));
    EXPECT_EQ(Act("ExitItem")->shortcuts().value(1), QKeySequence("Ctrl+Q"));

    // F1: the about box.
    auto about = AnswerNextDialog([](QDialog* d) { d->reject(); });
    QTest::keyClick(List(), Qt::Key_F1);
    EXPECT_TRUE(*about);
    Activate();

    // Ctrl+Shift+S: save as, the book taking the new name.
    w.Document().SubmitSetMemo(Cp("x"), Cp("y\n"));
    seam.saveNames = {QString::fromStdString(Path("as.txt"))};
    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.Document().FileName(), Path("as.txt"));
    EXPECT_TRUE(seam.saveNames.empty());

    // Ctrl+Q quits, asking about changes as 終了 does.
    w.Document().SubmitSetMemo(Cp("z"), Cp("1\n"));
    seam.answers = {IDCANCEL};
    QTest::keyClick(Content(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(seam.Texts().value(0), Msg(15));
    seam.answers = {IDNO};
    QTest::keyClick(List(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(DesktopTest, EnterOnARowEditsItAsADoubleClickDoes) {
    StartActive(kBook);
    Select("カレー");
    List()->setFocus();
    QString shownHeadword;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto edited = AnswerNextDialog([&shownHeadword](QDialog* d) {
            shownHeadword = d->findChild<QLineEdit*>("edtEntryWord")->text();
            d->reject();
        });
        QTest::keyClick(List(), key);
        QTRY_VERIFY(*edited);
        EXPECT_EQ(shownHeadword, "カレー");
    }
    // With no row selected Enter does nothing.
    List()->selectionModel()->clearSelection();
    auto none = AnswerNextDialog([](QDialog* d) { d->reject(); });
    QTest::keyClick(List(), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_FALSE(*none);
}

TEST_F(DesktopTest, AFileDroppedOnTheWindowOpensAfterTheQuestion) {
    TBroltMemoAppForm& w = StartActive(kBook);
    const QString other = QString::fromStdString(WriteBook("other.txt", "z\nzz\n\n"));
    const QString third = QString::fromStdString(WriteBook("third.txt", "t\ntt\n\n"));
    // Nothing that is no local file is taken.
    EXPECT_FALSE(Drop({"https://example.com/memo.txt"}, List()->viewport()));

    // Unsaved changes: Cancel keeps the book. Dropped on the list.
    w.Document().SubmitSetMemo(Cp("x"), Cp("y\n"));
    seam.answers = {IDCANCEL};
    EXPECT_TRUE(Drop({other}, List()->viewport()));
    EXPECT_EQ(w.Document().FileName(), Path("book.txt"));
    EXPECT_EQ(seam.Texts(), QStringList{Msg(15)});

    // No: the first file opens here, each further one in an instance of its
    // own. Dropped on the memo's content, which takes no drop of its own.
    Select("りんご");
    seam.answers = {IDNO};
    EXPECT_TRUE(Drop({other, third}, Content()->viewport()));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(w.Document().FileName(), Path("other.txt"));
    EXPECT_EQ(Headwords(), std::vector<std::string>{"z"});
    ASSERT_EQ(seam.started.size(), 1u);
    EXPECT_EQ(seam.started[0].second, QStringList{third});
}

TEST_F(DesktopTest, StatusBarShowsUnsavedChangesBesideReadOnlyAndTheTitleStaysAsItIs) {
    TBroltMemoAppForm& w = StartWith(kBook);
    Idle();
    EXPECT_FALSE(Shows("statusModified"));
    EXPECT_FALSE(Shows("statusReadOnly"));
    RunEditDialog("actAddMemo", "みかん", "黄色い。");
    Idle();
    EXPECT_TRUE(Shows("statusModified"));
    EXPECT_EQ(Panel("statusModified")->text(), "変更あり");
    EXPECT_EQ(w.windowTitle(), Title("book.txt"));  // no mark in the title
    Run("actUndo");
    Idle();
    EXPECT_FALSE(Shows("statusModified"));
    Run("actRedo");
    Idle();
    EXPECT_TRUE(Shows("statusModified"));
    Run("actSave");
    Idle();
    EXPECT_FALSE(Shows("statusModified"));
    EXPECT_EQ(w.windowTitle(), Title("book.txt"));
    // Both notices stand in one area, left of the position.
    auto* area = window->findChild<QWidget*>("statusFileState");
    EXPECT_EQ(Panel("statusModified")->parentWidget(), area);
    EXPECT_EQ(Panel("statusReadOnly")->parentWidget(), area);
}

TEST_F(DesktopTest, ALongHeadwordWrapsWithinTheContentPaneAndNeverGrowsTheWindow) {
    TBroltMemoAppForm& w = StartWith(kBook);
    Idle();
    const QSize before = w.size();
    auto* view = w.findChild<QScrollArea*>("scrEntryWord");
    auto* label = w.findChild<QLabel*>("lblEntryWord");
    const int line = label->fontMetrics().lineSpacing();
    Select("apple");
    Idle();
    const int oneLine = view->height();
    EXPECT_LT(oneLine, 2 * line);

    std::string longWord;
    for (int i = 0; i < 800; ++i) {
        longWord += "長い見出し語 ";
    }
    w.Document().SubmitSetMemo(Cp(longWord), Cp("内容"));
    w.Browser().ShowBook(false);
    Idle();
    EXPECT_EQ(Selected(), longWord);
    EXPECT_EQ(w.size(), before);
    EXPECT_LE(view->height(), 4 * line + 2 * view->frameWidth());
    EXPECT_GE(view->height(), 3 * line);
    EXPECT_LE(label->width(), w.findChild<QWidget*>("pnlContent")->width());
    EXPECT_GT(label->height(), view->height());  // the rest scrolls
    EXPECT_GT(w.findChild<QPlainTextEdit*>("memoContent")->height(), 2 * line);

    // A narrower window wraps again; a short headword takes one line again.
    w.resize(before.width() - 100, before.height());
    Idle();
    EXPECT_LE(label->width(), w.findChild<QWidget*>("pnlContent")->width());
    Select("apple");
    Idle();
    EXPECT_EQ(view->height(), oneLine);
}

TEST(StatusPanels, ThePositionPanelHoldsItsTextForAnyCount) {
    QStatusBar bar;
    StatusPanels panels(&bar);
    panels.Adjust();
    bar.show();
    auto* panel = bar.findChild<QLabel*>("statusPanel1");
    struct Case {
        int position;
        int count;
    };
    const Case cases[] = {{0, 0},
                          {3, 120},
                          {92, 252692},
                          {252692, 252692},
                          {9, 1000000},
                          {1000000, 1000000},
                          {2147483647, 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1/%2").arg(c.position).arg(c.count).toStdString());
        panels.ShowPosition(c.position, c.count);
        EXPECT_EQ(panel->text(), StatusPanels::PositionText(c.position, c.count));
        EXPECT_GE(panel->maximumWidth(), panel->fontMetrics().horizontalAdvance(panel->text()));
        // Stepping through a book does not make the panel jump.
        const int width = panel->maximumWidth();
        panels.ShowPosition(1, c.count);
        EXPECT_EQ(panel->maximumWidth(), width);
    }
    // A small book after a large one: the panel narrows again, to the four digits.
    panels.ShowPosition(0, 0);
    const int small = panel->maximumWidth();
    panels.ShowPosition(0, 9999);
    EXPECT_EQ(panel->maximumWidth(), small);
}

}  // namespace
