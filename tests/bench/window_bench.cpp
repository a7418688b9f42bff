// Speed of the main window with a large memo book, in-process on the
// offscreen platform: from the start to the list shown, a rebuild of the
// list, moving the selection and scrolling; adding a memo, undo and redo;
// a search from its dialog to the first hit shown, and stepping through the
// hits; typing in the search field (keystroke to marks, and the longest the
// window is blocked); with a copy of the book in a temporary directory, the look at the
// file on disk when the window is activated, a save beside the core's own
// save of the same book, and a save that merges another program's changes.
// Then the longest time the window's thread is blocked by an action that
// works on the whole book: reading it (and LARGE), a search from the find
// dialog that hits most memos, reading it again after another program
// changed it, New, and quitting while a book is read and a search runs;
// then, on books of very long lines it writes to a temporary directory, the
// longest block of the window's thread per action. Prints the figures.
//
//   window_bench [--large LARGE] [--many MANY] [--blocks] BOOK [SEARCH]
//   window_bench --long-lines      (only the books of long lines)
//
// SEARCH (UTF-8) should have a few hundred hits, MANY most memos; the
// defaults suit the books of gen_memobook. LARGE: a larger book (3,000,000
// memos), read once more for its own row. --blocks: only the start and the
// longest blocks.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/AppForm.h"
#include "app/DocumentFlow.h"
#include "app/MemoBrowser.h"
#include "app/SearchField.h"
#include "app/Startup.h"
#include "document/BroltMemoDoc.h"
#include "memo/RomajiDictionary.h"
#include "support/Cp932.h"
#include "ui/Settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Paints the list now, as the screen would show it.
void Paint(QListView* list) {
    list->viewport()->repaint();
    QCoreApplication::processEvents();
}

// Books are read on another thread: waits until the window has taken one,
// and has looked at its file once more, as it does then.
void WaitForBook(TBroltMemoAppForm& window) {
    if (window.Flow().Loading()) {
        QEventLoop loop;
        QObject::connect(&window.Flow(), &DocumentFlow::Opened, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::processEvents();
}

struct Stats {
    double median;
    double max;
};

Stats Summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// The longest time the thread went without handling its events: a timer
// that asks to run every millisecond notes the longest gap between runs, in
// wall time and in the thread's own CPU time (on a busy machine the thread
// also waits for a core).
class Heartbeat {
  public:
    Heartbeat() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { Beat(); });
        timer.start();
    }
    void Reset() {
        last = Clock::now();
        lastCpu = ThreadCpuMs();
        longest = longestCpu = 0;
    }
    double Longest() {
        Beat();
        return longest;
    }
    double LongestCpu() {
        Beat();
        return longestCpu;
    }

  private:
    static double ThreadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    void Beat() {
        const Clock::time_point now = Clock::now();
        const double cpu = ThreadCpuMs();
        longest = std::max(longest, Ms(now - last));
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    }

    QTimer timer;
    Clock::time_point last = Clock::now();
    double lastCpu = ThreadCpuMs();
    double longest = 0;
    double longestCpu = 0;
};

// A figure without a target.
void Figure(const char* what, Stats s) {
    std::printf("%-34s median %8.2f ms   max %8.2f ms\n", what, s.median, s.max);
}

void Report(const char* what, Stats s, double limit) {
    std::printf("%-34s median %8.2f ms   max %8.2f ms   (limit %.0f ms) %s\n", what, s.median,
                s.max, limit, s.max <= limit ? "ok" : "SLOW");
}

// Triggers `action` and answers the modal dialog it opens with `fill`, then
// OK; returns the time from OK to the list painted after the command.
double ConfirmDialog(QAction* action, QListView* list, const std::function<void(QDialog*)>& fill) {
    Clock::time_point confirmed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        fill(dialog);
        confirmed = Clock::now();
        dialog->accept();
    });
    action->trigger();
    Paint(list);
    return Ms(Clock::now() - confirmed);
}

// Runs an action as the user would: enabled states first, as at idle.
double Timed(TBroltMemoAppForm& window, QAction* action, QListView* list) {
    window.UpdateActions();
    const Clock::time_point t = Clock::now();
    action->trigger();
    Paint(list);
    return Ms(Clock::now() - t);
}

// ---- Very long lines ----

// Runs the event loop for `ms`, so that what an action queued is handled
// and the heartbeat sees it.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

enum class Long { Headword, Line, Lines };

// A memo book of ordinary memos and one whose headword or one content line
// is `bytes` long, or whose content is `bytes` in lines of 50 bytes, written
// as Shift-JIS; the long memo sorts first.
bool WriteLongLineBook(const QString& path, Long what, std::size_t bytes) {
    std::string book;
    for (int i = 0; i < 500; ++i) {
        book += cp932::EncodeUtf8("メモ" + std::to_string(1000 + i) + "\r\n内容の一行目\r\n" +
                                  "二行目：検索語を含む\r\n\r\n");
    }
    const std::string unit = cp932::EncodeUtf8("とても長い行の繰り返し、検索語を含む。");
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) {
        text += what == Long::Lines && !text.empty() ? "0123456789\r\n" + unit : unit;
    }
    if (what == Long::Headword) {
        book +=
            cp932::EncodeUtf8("あ") + text + "\r\n" + cp932::EncodeUtf8("短い内容") + "\r\n\r\n";
    } else {
        book += cp932::EncodeUtf8("あ長い内容\r\n最初の行\r\n") + text + "\r\n" +
                cp932::EncodeUtf8("最後の行") + "\r\n\r\n";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(book.data(), static_cast<qint64>(book.size())) ==
               static_cast<qint64>(book.size());
}

// What a user does with a memo of a very long line: each step's longest
// block of the window's thread (wall and the thread's CPU time).
bool MeasureLongLineBook(const QString& path, const char* label) {
    std::printf("%s:\n", label);
    Heartbeat beat;
    // The longest block while `step` runs and the events it queued are
    // handled; `limit` 0: a figure without a target.
    auto measure = [&](const char* what, const std::function<void()>& step, double limit = 100) {
        Settle(20);
        beat.Reset();
        step();
        Settle(50);
        const double wall = beat.Longest();
        std::printf("  %-34s longest block %8.1f ms (CPU %7.1f ms)", what, wall, beat.LongestCpu());
        if (limit > 0) {
            std::printf("   (limit %.0f ms) %s", limit, wall <= limit ? "ok" : "SLOW");
        }
        std::printf("\n");
        std::fflush(stdout);
    };

    TBroltMemoAppForm window;
    window.resize(640, 480);
    auto* list = window.findChild<QListView*>("treeEntryWord");
    auto* content = window.Browser().ContentView();
    auto action = [&](const char* name) { return window.findChild<QAction*>(name); };
    // Runs the action; the modal dialog or message box it opens is shown,
    // then answered by `answer`.
    auto answered = [&](const char* name, std::function<void(QDialog*)> answer) {
        return [&window, &action, name, answer] {
            QTimer::singleShot(30, [answer] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    dialog->repaint();
                    answer(dialog);
                }
            });
            window.UpdateActions();
            action(name)->trigger();
        };
    };
    auto cancel = [](QDialog* dialog) { dialog->reject(); };

    measure("open, list shown", [&] {
        window.FormCreate({path.toStdString()});
        window.show();
        WaitForBook(window);
        Paint(list);
    });
    if (window.Document().Data().Count() != 501) {
        std::fprintf(stderr, "the long-line book was not read\n");
        return false;
    }
    measure("select the long memo", [&] {
        window.Browser().SelectRow(0);
        window.repaint();
    });
    measure("select another and back", [&] {
        window.Browser().SelectRow(1);
        window.repaint();
        window.Browser().SelectRow(0);
        window.repaint();
    });
    measure("scroll the list", [&] {
        QScrollBar* bar = list->verticalScrollBar();
        for (int i = 0; i < 3; ++i) {
            bar->setValue(bar->maximum());
            Paint(list);
            bar->setValue(0);
            Paint(list);
        }
    });
    measure("scroll the content", [&] {
        QScrollBar* bar = content->verticalScrollBar();
        for (int i = 0; i < 3; ++i) {
            bar->setValue(bar->maximum());
            content->viewport()->repaint();
            bar->setValue(0);
            content->viewport()->repaint();
        }
    });
    measure("resize the window", [&] {
        for (const QSize size : {QSize(900, 700), QSize(500, 400), QSize(640, 480)}) {
            window.resize(size);
            window.repaint();
        }
    });
    measure("search its text (marks shown)", [&] {
        window.Browser().Find(cp932::EncodeUtf8("検索語"));
        window.repaint();
    });
    measure("about box (F1), closed", answered("AboutItem", cancel));
    measure("edit dialog, cancelled", answered("actEditMemo", cancel));
    // A new headword where one can be typed (a long one cannot: the dialog
    // then only shows the memo).
    measure("edit dialog, renamed, OK", answered("actEditMemo", [](QDialog* dialog) {
                auto* edit = dialog->findChild<QLineEdit*>("edtEntryWord");
                if (!edit->isReadOnly()) {
                    edit->setText("あ改名");
                }
                dialog->accept();
            }));
    measure("undo", [&] {
        window.UpdateActions();
        action("actUndo")->trigger();
        window.repaint();
    });
    window.Browser().SelectRow(0);
    window.activateWindow();
    list->setFocus();
    window.UpdateActions();
    if (!action("actCopy")->isEnabled()) {
        std::fprintf(stderr, "nothing to copy\n");
        return false;
    }
    // A long memo reaches the clipboard a moment later: the step waits for it.
    double copied = 0;
    measure("copy the memo (Ctrl+C in the list)", [&] {
        bool changed = false;
        const QMetaObject::Connection watch = QObject::connect(
            QGuiApplication::clipboard(), &QClipboard::dataChanged, [&changed] { changed = true; });
        const Clock::time_point t = Clock::now();
        action("actCopy")->trigger();
        while (!changed) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        copied = Ms(Clock::now() - t);
        QObject::disconnect(watch);
    });
    std::printf("    %-32s %8.1f ms\n", "(Ctrl+C to the clipboard holding it)", copied);
    measure("delete the long memo", [&] {
        window.Browser().SelectRow(0);
        window.UpdateActions();
        action("actDelMemo")->trigger();
        window.repaint();
    });
    measure("undo the deletion", [&] {
        window.UpdateActions();
        action("actUndo")->trigger();
        window.repaint();
    });
    measure("redo it, undo again", [&] {
        window.UpdateActions();
        action("actRedo")->trigger();
        window.repaint();
        window.UpdateActions();
        action("actUndo")->trigger();
        window.repaint();
    });
    // Changed: the question to save is answered No.
    measure("quit (Alt+X)", answered("ExitItem", [](QDialog* dialog) {
                if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                    box->button(QMessageBox::No)->click();
                }
            }));
    if (window.isVisible()) {
        std::fprintf(stderr, "the window did not close\n");
        return false;
    }
    return true;
}

// Books with a headword of 10 MB, a content line of 50 MB, and a content
// of 950 kB in 19,000 lines (which the edit dialog still edits), made in a
// temporary directory.
bool MeasureLongLines() {
    QTemporaryDir dir;
    const QString headword = dir.path() + "/long-headword.txt";
    const QString line = dir.path() + "/long-line.txt";
    const QString lines = dir.path() + "/many-lines.txt";
    if (!WriteLongLineBook(headword, Long::Headword, 10'000'000) ||
        !WriteLongLineBook(line, Long::Line, 50'000'000) ||
        !WriteLongLineBook(lines, Long::Lines, 950'000)) {
        std::fprintf(stderr, "cannot write the long-line books\n");
        return false;
    }
    return MeasureLongLineBook(headword, "a headword of 10 MB") &&
           MeasureLongLineBook(line, "a content line of 50 MB") &&
           MeasureLongLineBook(lines, "a content of 950 kB in 19,000 lines");
}

// The longest the window's thread goes without handling its events while
// an action works on the whole book: reading `book` (and `large`), a search
// from the find dialog for `many`, reading a copy of the book in `dir` again
// after another program changed it, New, and quitting while a book is read
// and a search runs. The window is closed at the end.
int Blocks(TBroltMemoAppForm& window, const std::string& book, const std::string& large,
           const char* many, const QString& dir) {
    // From the action to its end shown, and a moment after (while what was
    // let go of is freed): wall time, and the thread's own CPU time.
    std::printf("longest block of the window's thread (wall time, the thread's CPU time):\n");
    auto* list = window.findChild<QListView*>("treeEntryWord");
    auto action = [&](const char* name) { return window.findChild<QAction*>(name); };
    const QString shared = dir + "/blocks.txt";
    if (!QFile::copy(QString::fromLocal8Bit(book.c_str()), shared)) {
        std::fprintf(stderr, "cannot copy the book\n");
        return 1;
    }
    std::mt19937 random(7);
    Heartbeat beat;
    const auto settle = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    const auto block = [&](const char* what, int reps, const std::function<void()>& prepare,
                           const std::function<void()>& act) {
        std::vector<double> wall, cpu;
        for (int i = 0; i < reps; ++i) {
            prepare();
            settle(100);
            beat.Reset();
            act();
            Paint(list);
            settle(100);
            wall.push_back(beat.Longest());
            cpu.push_back(beat.LongestCpu());
        }
        Report((std::string("  ") + what).c_str(), Summary(wall), 50);
        Report("    the same in the thread's CPU time", Summary(cpu), 50);
    };
    window.Browser().ClearSearch();
    const auto open = [&](const std::string& path) {
        window.Flow().Open(path);
        WaitForBook(window);
    };
    block(
        "open (the book read)", 3, [] {}, [&] { open(book); });
    if (!large.empty()) {
        block(
            "open (LARGE read)", 3, [] {}, [&] { open(large); });
        std::printf("    (LARGE: %d memos)\n", list->model()->rowCount());
    }

    // A search from the find dialog whose hits are most memos: OK to the
    // marks shown.
    open(shared.toStdString());
    const QString manyText = QString::fromUtf8(many);
    block(
        "find from the dialog, most hit", 3, [&] { window.Browser().ClearSearch(); },
        [&] {
            window.UpdateActions();
            ConfirmDialog(action("actFind"), list, [&](QDialog* dialog) {
                dialog->findChild<QComboBox*>("cmbFindWord")->setEditText(manyText);
            });
            while (window.Browser().Searching()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        });
    std::printf("    (hits of %s: %zu)\n", many, window.Browser().Hits().Count());
    window.Browser().ClearSearch();

    // Another program changes a memo: the window reads the book again (the
    // look the watch or an activation makes), the selection kept.
    int round = 0;
    block(
        "read again after a change on disk", 3,
        [&] {
            BroltMemoDoc other;
            other.Open(shared.toStdString());
            other.SubmitSetMemo(std::string(other.Data().HeadwordAt(other.Data().Count() / 2)),
                                "changed " + std::to_string(++round) + "\n");
            other.SaveOwnFile();
            window.Browser().SelectRow(
                std::uniform_int_distribution<int>(0, list->model()->rowCount() - 1)(random));
        },
        [&] {
            bool reloaded = false;
            QEventLoop loop;
            const QMetaObject::Connection told =
                QObject::connect(&window.Flow(), &DocumentFlow::Reloaded, &loop, [&] {
                    reloaded = true;
                    loop.quit();
                });
            window.Flow().LookAtDisk();
            if (!reloaded) {
                loop.exec();
            }
            QObject::disconnect(told);
        });

    // New, the book of a million memos let go of.
    block(
        "New", 3, [&] { open(shared.toStdString()); },
        [&] { Timed(window, action("actNew"), list); });

    // Quitting while a book is read and a typed search runs: the close and
    // what follows it on the window's thread. (The process then ends
    // without waiting for either: tests/bench/quit_bench.sh times that.)
    open(shared.toStdString());
    window.Flow().Open(large.empty() ? book : large);
    auto* field = window.findChild<SearchField*>("edtSearch");
    QInputMethodEvent typed;
    typed.setCommitString("の");
    QApplication::sendEvent(field, &typed);
    while (field->SearchPending()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    beat.Reset();
    window.close();
    window.LeaveWork();
    settle(100);
    Report("  quit during a read and a search", {beat.Longest(), beat.Longest()}, 50);
    Report("    the same in the thread's CPU time", {beat.LongestCpu(), beat.LongestCpu()}, 50);
    if (window.isVisible() || window.Flow().Loading()) {
        std::fprintf(stderr, "the window did not close\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    std::string large;
    const char* many = "登録";
    bool blocksOnly = false;
    bool longLinesOnly = false;
    std::vector<char*> args = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--large" && i + 1 < argc) {
            large = argv[++i];
        } else if (arg == "--many" && i + 1 < argc) {
            many = argv[++i];
        } else if (arg == "--blocks") {
            blocksOnly = true;
        } else if (arg == "--long-lines") {
            longLinesOnly = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    if (!longLinesOnly && argc != 2 && argc != 3) {
        std::fprintf(stderr,
                     "usage: window_bench [--large LARGE] [--many MANY] [--blocks] BOOK [SEARCH]\n"
                     "       window_bench --long-lines\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    QApplication app(argc, argv);
    SetUpApplication(app);
    // The long-line books close their windows (Alt+X) and go on.
    app.setQuitOnLastWindowClosed(false);
    QTemporaryDir settings;
    SetIniFilePath((settings.path() + "/bench.ini").toStdString());
    if (longLinesOnly) {
        return MeasureLongLines() ? 0 : 1;
    }

    TBroltMemoAppForm window;
    window.FormCreate({std::string(argv[1])});
    window.show();
    auto* list = window.findChild<QListView*>("treeEntryWord");
    WaitForBook(window);
    Paint(list);
    const double shown = Ms(Clock::now() - start);
    const int rows = list->model()->rowCount();
    std::printf("memos: %d\n", rows);
    Report("start to list shown", {shown, shown}, 1500);
    if (blocksOnly) {
        return Blocks(window, argv[1], large, many, settings.path());
    }
    if (rows < 2) {
        std::fprintf(stderr, "the book has too few memos\n");
        return 1;
    }

    std::mt19937 random(42);
    std::uniform_int_distribution<int> anyRow(0, rows - 1);

    std::vector<double> refresh;
    for (int i = 0; i < 10; ++i) {
        // Each rebuild selects a memo, as after adding or editing one.
        window.Document().SetHeadwordToSelect(LargeString(
            window.Document().Data().HeadwordAt(static_cast<std::size_t>(anyRow(random)))));
        const Clock::time_point t = Clock::now();
        window.Browser().ShowBook(false);
        Paint(list);
        refresh.push_back(Ms(Clock::now() - t));
    }
    Report("RefreshEntryList", Summary(refresh), 100);

    std::vector<double> select;
    for (int i = 0; i < 200; ++i) {
        const int row =
            i % 2 ? anyRow(random) : std::min(window.Browser().SelectedRow() + 1, rows - 1);
        const Clock::time_point t = Clock::now();
        window.Browser().SelectRow(row);
        Paint(list);
        select.push_back(Ms(Clock::now() - t));
    }
    Report("moving the selection", Summary(select), 20);

    std::vector<double> scroll;
    QScrollBar* bar = list->verticalScrollBar();
    for (int i = 0; i < 200; ++i) {
        const Clock::time_point t = Clock::now();
        bar->setValue(i % 2 ? bar->value() + bar->pageStep()
                            : std::uniform_int_distribution<int>(0, bar->maximum())(random));
        Paint(list);
        scroll.push_back(Ms(Clock::now() - t));
    }
    Report("scrolling a page or jumping", Summary(scroll), 20);

    auto action = [&](const char* name) { return window.findChild<QAction*>(name); };
    // Adding a memo through the dialog, then undoing and redoing it.
    std::vector<double> add, undo, redo;
    for (int i = 0; i < 10; ++i) {
        const QString headword = QString("ベンチマーク追加%1").arg(i);
        window.UpdateActions();
        add.push_back(ConfirmDialog(action("actAddMemo"), list, [&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>("edtEntryWord")->setText(headword);
            dialog->findChild<QPlainTextEdit*>("memoContent")->setPlainText("一行目\n二行目");
        }));
        if (window.Browser().SelectedRow() < 0) {
            std::fprintf(stderr, "the added memo is not selected\n");
            return 1;
        }
        undo.push_back(Timed(window, action("actUndo"), list));
        redo.push_back(Timed(window, action("actRedo"), list));
    }
    Report("add a memo (OK to shown)", Summary(add), 150);
    Report("undo the addition", Summary(undo), 150);
    Report("redo the addition", Summary(redo), 150);

    // A search from OK in its dialog to the marks drawn and the first hit
    // shown, then stepping through the hits.
    const QString findText = QString::fromUtf8(argc == 3 ? argv[2] : "新幹線");
    std::vector<double> find;
    for (int i = 0; i < 5; ++i) {
        window.Browser().SelectRow(-1);
        window.UpdateActions();
        const double confirmed = ConfirmDialog(action("actFind"), list, [&](QDialog* dialog) {
            dialog->findChild<QComboBox*>("cmbFindWord")->setEditText(findText);
        });
        // The search runs on another thread: on to its first hit shown.
        const Clock::time_point t = Clock::now();
        while (window.Browser().Searching()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        Paint(list);
        find.push_back(confirmed + Ms(Clock::now() - t));
    }
    const std::size_t hits = window.Browser().Hits().Words().size();
    std::printf("hits of %s: %zu\n", findText.toUtf8().constData(), hits);
    Report("find (OK to first hit shown)", Summary(find), 150);
    if (hits == 0) {
        std::fprintf(stderr, "the search string has no hits\n");
        return 1;
    }
    std::vector<double> step;
    for (int i = 0; i < 200; ++i) {
        // Forward through the hits, and back at the last one.
        const bool backward = (i / static_cast<int>(hits)) % 2 == 1;
        step.push_back(Timed(window, action(backward ? "actFindPrev" : "actFindNext"), list));
    }
    Report("StepToFoundWord (F3, Shift+F3)", Summary(step), 20);

    // With the search in force, adding runs it again over the whole book
    // (on another thread): OK to the memo shown and the marks made again.
    std::vector<double> addSearching;
    for (int i = 0; i < 5; ++i) {
        window.UpdateActions();
        const double added = ConfirmDialog(action("actAddMemo"), list, [&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>("edtEntryWord")->setText(QString("検索中%1").arg(i));
            dialog->findChild<QPlainTextEdit*>("memoContent")->setPlainText(findText);
        });
        const Clock::time_point t = Clock::now();
        while (window.Browser().Searching()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        Paint(list);
        addSearching.push_back(added + Ms(Clock::now() - t));
    }
    Report("add a memo, search in force", Summary(addSearching), 150);

    // Typing in the search field: from the keystroke that completes the
    // text (a character committed by the input method) to the marks drawn
    // and the first hit shown, the pause before the search included; and
    // the longest the window's thread went without handling an event
    // meanwhile. The text before the last character was searched first.
    auto* field = window.findChild<SearchField*>("edtSearch");
    Clock::time_point requested;
    QObject::connect(field, &SearchField::SearchRequested, [&] { requested = Clock::now(); });
    Heartbeat beat;
    auto commit = [&](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(field, &event);
    };
    auto awaitMarks = [&](const QString& text) {
        const std::string wanted = cp932::EncodeUtf8(text.toStdString());
        while (window.Browser().Hits().Text() != wanted ||
               !(window.Browser().Hits().Rule() == window.Browser().Rule())) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();  // the list painted
    };
    // Each rule: exact, loose (kana, width and case aside), romaji (with the
    // dictionary loaded, as the window has it once the switch was used).
    const std::shared_ptr<const RomajiDictionary> romaji = RomajiDictionary::Load();
    struct Typing {
        const char* typed;
        MatchRule rule;
        const char* label;
    };
    std::vector<Typing> typings = {{"の", MatchMode::Exact, ""},
                                   {"登録", MatchMode::Exact, ""},
                                   {"同音：", MatchMode::Exact, ""},
                                   {"の", MatchMode::Loose, ", loosely"},
                                   {"とうろく", MatchMode::Loose, ", loosely"}};
    if (romaji) {
        typings.push_back({"touroku", MatchRule(MatchMode::Romaji, romaji), ", in romaji"});
        typings.push_back({"ka", MatchRule(MatchMode::Romaji, romaji), ", in romaji"});
    } else {
        std::printf("(no romaji dictionary in %s: romaji typing not measured)\n",
                    RomajiDictionary::kDefaultDirectory);
    }
    for (const Typing& typing : typings) {
        window.Browser().SetMatchRule(typing.rule);
        const char* typed = typing.typed;
        const QString text = QString::fromUtf8(typed);
        std::vector<double> toMarks, afterPause, blocked, blockedCpu;
        for (int i = 0; i < 5; ++i) {
            window.Browser().ClearSearch();
            if (text.size() > 1) {
                commit(text.left(text.size() - 1));
                awaitMarks(text.left(text.size() - 1));
            }
            beat.Reset();
            const Clock::time_point t = Clock::now();
            commit(text.right(1));
            const double handled = Ms(Clock::now() - t);
            awaitMarks(text);
            toMarks.push_back(Ms(Clock::now() - t));
            afterPause.push_back(Ms(Clock::now() - requested));
            blocked.push_back(std::max(handled, beat.Longest()));
            blockedCpu.push_back(beat.LongestCpu());
        }
        std::printf("typed %s%s (%d characters, %zu hits):\n", typed, typing.label,
                    static_cast<int>(text.size()), window.Browser().Hits().Words().size());
        Figure("  keystroke to marks (pause incl.)", Summary(toMarks));
        Figure("  search to marks (after the pause)", Summary(afterPause));
        Report("  longest block of the window", Summary(blocked), 50);
        Report("  the same in the thread's CPU time", Summary(blockedCpu), 50);
    }
    window.Browser().SetMatchRule(MatchMode::Exact);
    // Typing on while the search of the text before runs: each keystroke
    // stops it.
    std::vector<double> typingOn, typingOnCpu;
    for (int i = 0; i < 5; ++i) {
        window.Browser().ClearSearch();
        beat.Reset();
        commit("登");
        QTimer::singleShot(SearchField::kPauseMs + 20, [&] { commit("録"); });
        QTimer::singleShot(2 * SearchField::kPauseMs + 40, [&] { commit("す"); });
        awaitMarks("登録す");
        typingOn.push_back(beat.Longest());
        typingOnCpu.push_back(beat.LongestCpu());
    }
    std::printf("typed 登録す, a key each %d ms, stopping the search of the text before:\n",
                SearchField::kPauseMs + 20);
    Report("  longest block of the window", Summary(typingOn), 50);
    Report("  the same in the thread's CPU time", Summary(typingOnCpu), 50);

    // The book shared: copies in a temporary directory, saved over. The
    // window's look at its file, as on every activation: the check a save
    // over the file makes first, with the window's own steps around it.
    const QString shared = settings.path() + "/shared.txt";
    const QString core = settings.path() + "/core.txt";
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), shared) ||
        !QFile::copy(QString::fromLocal8Bit(argv[1]), core)) {
        std::fprintf(stderr, "cannot copy the book\n");
        return 1;
    }
    window.Flow().Open(shared.toStdString());
    WaitForBook(window);
    std::vector<double> look;
    for (int i = 0; i < 1000; ++i) {
        const Clock::time_point t = Clock::now();
        window.Flow().LookAtDisk();
        look.push_back(Ms(Clock::now() - t));
    }
    std::printf("%-34s median %8.1f us   max %8.1f us   (limit 5 ms) %s\n",
                "look at the file, unchanged", Summary(look).median * 1000,
                Summary(look).max * 1000, Summary(look).max <= 5 ? "ok" : "SLOW");

    // Ctrl+S with one memo changed, beside the core's save of the same book
    // with the same change: what the window's flow adds to a save (the
    // painting after it aside).
    BroltMemoDoc coreDoc;
    coreDoc.Open(core.toStdString());
    const std::string changed(window.Document().Data().HeadwordAt(0));
    std::vector<double> windowSave, coreSave, added;
    for (int i = 0; i < 9; ++i) {
        const std::string content = cp932::EncodeUtf8("保存") + std::to_string(i) + "\n";
        window.Document().SubmitSetMemo(changed, content);
        window.UpdateActions();
        Clock::time_point t = Clock::now();
        action("actSave")->trigger();
        windowSave.push_back(Ms(Clock::now() - t));
        Paint(list);
        coreDoc.SubmitSetMemo(changed, content);
        t = Clock::now();
        coreDoc.SaveOwnFile();
        coreSave.push_back(Ms(Clock::now() - t));
        added.push_back(windowSave.back() - coreSave.back());
        if (window.Document().GetModified()) {
            std::fprintf(stderr, "the window did not save\n");
            return 1;
        }
    }
    Report("save (Ctrl+S)", Summary(windowSave), 1000);
    Report("the core's save of the same book", Summary(coreSave), 1000);
    std::printf("%-34s median %8.2f ms   (within the saves' own spread)\n",
                "window save less core save", Summary(added).median);

    // The same on a book of ten memos, where the saves' own spread is small:
    // all the window's flow adds to a save (the look at the file, the
    // read-only check, the title, the status bar, the watch, the recent
    // files), which does not grow with the book.
    const QString small = settings.path() + "/small.txt";
    const QString smallCore = settings.path() + "/small-core.txt";
    for (const QString& name : {small, smallCore}) {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QByteArray("a\n1\n\nb\n2\n\nc\n3\n\nd\n4\n\ne\n5\n\n"
                                  "f\n6\n\ng\n7\n\nh\n8\n\ni\n9\n\nj\n10\n\n")) < 0) {
            std::fprintf(stderr, "cannot write the small book\n");
            return 1;
        }
    }
    window.Flow().Open(small.toStdString());
    WaitForBook(window);
    BroltMemoDoc smallDoc;
    smallDoc.Open(smallCore.toStdString());
    std::vector<double> flowAdds;
    for (int i = 0; i < 200; ++i) {
        const std::string content = std::to_string(i) + "\n";
        window.Document().SubmitSetMemo("a", content);
        window.UpdateActions();
        Clock::time_point t = Clock::now();
        action("actSave")->trigger();
        const double windowMs = Ms(Clock::now() - t);
        smallDoc.SubmitSetMemo("a", content);
        t = Clock::now();
        smallDoc.SaveOwnFile();
        flowAdds.push_back(windowMs - Ms(Clock::now() - t));
        QCoreApplication::processEvents();
    }
    // The median: a single save can wait on the disk for milliseconds.
    std::printf("%-34s median %8.2f ms   (limit 5 ms) %s\n", "window save less core save, small",
                Summary(flowAdds).median, Summary(flowAdds).median <= 5 ? "ok" : "SLOW");

    // 100 memos changed in the window and 100 others by another program:
    // Ctrl+S to the message shown (the list shown again first).
    window.Flow().Open(shared.toStdString());
    WaitForBook(window);
    std::vector<double> merged;
    for (int i = 0; i < 3; ++i) {
        const std::string round = std::to_string(i) + "\n";
        BroltMemoDoc other;
        other.Open(shared.toStdString());
        const std::size_t count = window.Document().Data().Count();
        for (std::size_t n = 0; n < 100; ++n) {
            const std::size_t at = (n * 2 + 1) * (count / 201);
            // New texts each round: the same text again would be no change.
            window.Document().SubmitSetMemo(std::string(window.Document().Data().HeadwordAt(at)),
                                            "ours" + round);
            other.SubmitSetMemo(std::string(other.Data().HeadwordAt(at + 1)), "theirs" + round);
        }
        other.SaveOwnFile();
        window.Browser().ShowBook(false);
        window.UpdateActions();
        Clock::time_point told;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            told = Clock::now();
            if (box) {
                box->accept();
            }
        });
        const Clock::time_point t = Clock::now();
        action("actSave")->trigger();
        merged.push_back(Ms(told - t));
        if (told < t || window.Document().GetModified() ||
            window.Document().Data().Count() != count) {
            std::fprintf(stderr, "the window did not merge\n");
            return 1;
        }
    }
    // The core's merged save reads the other version, merges and writes
    // (about 1.2 s for a million memos); the window then shows the list and
    // the search's marks again.
    Report("merged save, 100 + 100 changes", Summary(merged), 2000);

    if (Blocks(window, argv[1], large, many, settings.path()) != 0) {
        return 1;
    }
    return MeasureLongLines() ? 0 : 1;
}
