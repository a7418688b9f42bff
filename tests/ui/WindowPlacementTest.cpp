// The window placement on its own, over a plain widget and a settings file:
// what it stores, what it restores, and how it fits a window onto a screen.

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include "app/WindowPlacement.h"
#include "support/IniFile.h"

namespace {

class WindowPlacementTest : public ::testing::Test {
  protected:
    WindowPlacementTest() : ini(QFile::encodeName(dir.path()).toStdString() + "/settings.ini") {}

    QTemporaryDir dir;
    IniFile ini;
};

TEST_F(WindowPlacementTest, TheNormalBoundsAndTheStateComeBack) {
    {
        QWidget widget;
        WindowPlacement placement(&widget);
        widget.setGeometry(40, 50, 300, 200);
        placement.MarkChanged();
        placement.Idle();
        // Maximized at the end: the normal bounds are what is kept.
        widget.setWindowState(Qt::WindowMaximized);
        placement.MarkChanged();
        placement.Idle();
        placement.Store(ini);
    }
    EXPECT_EQ(ini.ReadString("Window", "WindowState", ""), "Maximized");
    EXPECT_EQ(ini.ReadInteger("Window", "Width", 0), 300);
    EXPECT_EQ(ini.ReadInteger("Window", "Left", 0), 40);

    QWidget again;
    WindowPlacement restored(&again);
    restored.RestoreBounds(ini);
    restored.RestoreState(ini);
    EXPECT_EQ(again.geometry().size(), QSize(300, 200));
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

// Under Wayland the program cannot place its window: the size is kept, the
// window never moved, and a position stored under X11 stays for the next
// session there.
TEST_F(WindowPlacementTest, WhereWindowsCannotBeMovedOnlyTheSizeIsKept) {
    ini.WriteInteger("Window", "Left", 123);
    ini.WriteInteger("Window", "Top", 45);
    ini.WriteInteger("Window", "Width", 300);
    ini.WriteInteger("Window", "Height", 200);
    QWidget widget;
    widget.move(7, 9);
    WindowPlacement placement(&widget, false);
    placement.RestoreBounds(ini);
    EXPECT_EQ(widget.pos(), QPoint(7, 9));
    EXPECT_EQ(widget.geometry().size(), QSize(300, 200));

    widget.setGeometry(0, 0, 320, 240);  // where a Wayland window reports itself
    placement.MarkChanged();
    placement.Idle();
    placement.Store(ini);
    EXPECT_EQ(ini.ReadInteger("Window", "Left", 0), 123);
    EXPECT_EQ(ini.ReadInteger("Window", "Top", 0), 45);
    EXPECT_EQ(ini.ReadInteger("Window", "Width", 0), 320);
    EXPECT_EQ(ini.ReadInteger("Window", "Height", 0), 240);
}

TEST_F(WindowPlacementTest, AMinimizedWindowComesBackAsItWasBefore) {
    QWidget widget;
    WindowPlacement placement(&widget);
    widget.setGeometry(10, 20, 320, 240);
    placement.MarkChanged();
    placement.Idle();
    placement.Minimized();
    widget.setGeometry(0, 0, 100, 100);  // what a minimized window reports
    placement.Idle();
    placement.Store(ini);
    EXPECT_EQ(ini.ReadString("Window", "WindowState", ""), "Minimized");
    EXPECT_EQ(ini.ReadInteger("Window", "Width", 0), 320);
    placement.Restored();
    widget.setGeometry(10, 20, 330, 240);
    placement.Idle();
    placement.Store(ini);
    EXPECT_EQ(ini.ReadString("Window", "WindowState", ""), "Normal");
    EXPECT_EQ(ini.ReadInteger("Window", "Width", 0), 330);
}

TEST_F(WindowPlacementTest, FitToScreenMovesAndShrinksOnlyWhatDoesNotFit) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        QRect outer;
        bool placed;
        QRect fitted;
    } cases[] = {
        {"inside stays", QRect(room.topLeft() + QPoint(10, 10), QSize(200, 100)), true,
         QRect(room.topLeft() + QPoint(10, 10), QSize(200, 100))},
        {"off the right edge moves in", QRect(room.right() - 50, room.top() + 10, 200, 100), true,
         QRect(room.right() - 199, room.top() + 10, 200, 100)},
        {"on no screen moves onto the primary one", QRect(-5000, -5000, 200, 100), true,
         QRect(room.topLeft(), QSize(200, 100))},
        {"larger than the screen shrinks to it", QRect(room.topLeft(), room.size() * 2), false,
         room},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::FitToScreen(c.outer, c.placed), c.fitted);
    }
}

}  // namespace
