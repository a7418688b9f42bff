#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include <climits>

#include "support/IniFile.h"
#include "ui/CenterOverForm.h"

namespace {

const char kWindow[] = "Window";
// Where no number is stored the desktop places the window.
constexpr int kNone = INT_MIN;

}  // namespace

WindowPlacement::WindowPlacement(QWidget* placed)
    : WindowPlacement(placed, ProgramPlacesWindows()) {}

void WindowPlacement::RecordNormalBounds() {
    const QRect outer = window->frameGeometry();
    normalBounds = {outer.left(), outer.top(), outer.left() + outer.width(),
                    outer.top() + outer.height()};
}

void WindowPlacement::RestoreBounds(const IniFile& ini) {
    const QRect outer = window->frameGeometry();
    const int left = canMove ? ini.ReadInteger(kWindow, "Left", kNone) : kNone;
    const int top = canMove ? ini.ReadInteger(kWindow, "Top", kNone) : kNone;
    const int width = ini.ReadInteger(kWindow, "Width", kNone);
    const int height = ini.ReadInteger(kWindow, "Height", kNone);
    const bool placed = left != kNone || top != kNone;
    const bool sized = width != kNone || height != kNone;
    // Stored in Qt's device-independent pixels, like every geometry here: the
    // numbers mean the same size under any scale factor. But the screen they
    // were taken on may be smaller now (a higher scale factor leaves fewer
    // of them) or gone.
    const QRect stored = FitToScreen(
        QRect(left != kNone ? left : outer.left(), top != kNone ? top : outer.top(),
              width != kNone ? width : outer.width(), height != kNone ? height : outer.height()),
        placed);
    if (canMove && (placed || stored.topLeft() != outer.topLeft())) {
        window->move(stored.topLeft());
    }
    // Width and Height are outer sizes; the frame's share is what the window
    // adds around its client area.
    if (sized || stored.size() != outer.size()) {
        const QSize frame = outer.size() - window->geometry().size();
        window->resize((stored.size() - frame).expandedTo(QSize(1, 1)));
        if (frame.isNull()) {
            pendingOuterSize = stored.size();
        }
    }
    RecordNormalBounds();
}

QRect WindowPlacement::FitToScreen(const QRect& outer, bool placed) {
    // The screen that holds the most of it; where none does, the primary one.
    const QScreen* best = nullptr;
    qint64 most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(outer);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    if (!best) {
        best = QGuiApplication::primaryScreen();
    }
    if (!best) {
        return outer;
    }
    const QRect room = best->availableGeometry();
    QRect fitted(outer.topLeft(), outer.size().boundedTo(room.size()));
    if (placed || !room.contains(fitted)) {
        // Shrunk above only where larger than the room; here moved into it.
        fitted.moveLeft(std::clamp(fitted.left(), room.left(), room.right() - fitted.width() + 1));
        fitted.moveTop(std::clamp(fitted.top(), room.top(), room.bottom() - fitted.height() + 1));
    }
    return fitted;
}

void WindowPlacement::RestoreState(const IniFile& ini) {
    const std::string state = ini.ReadString(kWindow, "WindowState", "Normal");
    if (state == "Maximized") {
        window->setWindowState(Qt::WindowMaximized);
    } else if (state == "Minimized") {
        // Restoring shows the window maximized or normal, as it was.
        const bool maximized = ini.ReadBool(kWindow, "RestoreMaximize", false);
        window->setWindowState(Qt::WindowMinimized |
                               (maximized ? Qt::WindowMaximized : Qt::WindowNoState));
        appMinimized = true;
    } else {
        window->setWindowState(Qt::WindowNoState);
    }
}

void WindowPlacement::Store(IniFile& ini) const {
    const Qt::WindowStates state = window->windowState();
    if (appMinimized) {
        ini.WriteString(kWindow, "WindowState", "Minimized");
    } else if (state & Qt::WindowMaximized) {
        ini.WriteString(kWindow, "WindowState", "Maximized");
    } else if (!(state & Qt::WindowFullScreen)) {
        ini.WriteString(kWindow, "WindowState", "Normal");
    }
    ini.WriteBool(kWindow, "RestoreMaximize", state & Qt::WindowMaximized);
    if (canMove) {
        ini.WriteInteger(kWindow, "Left", normalBounds.left);
        ini.WriteInteger(kWindow, "Top", normalBounds.top);
    }
    ini.WriteInteger(kWindow, "Width", normalBounds.right - normalBounds.left);
    ini.WriteInteger(kWindow, "Height", normalBounds.bottom - normalBounds.top);
}

void WindowPlacement::Minimized() {
    appMinimized = true;
    boundsChanged = true;
}

void WindowPlacement::Restored() {
    boundsChanged = true;
    appMinimized = false;
}

void WindowPlacement::Idle() {
    if (pendingOuterSize.isValid() && window->isVisible() &&
        window->windowState() == Qt::WindowNoState) {
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        if (!frame.isNull()) {
            window->resize((pendingOuterSize - frame).expandedTo(QSize(1, 1)));
            pendingOuterSize = QSize();
        }
    }
    if (boundsChanged) {
        if (!(window->windowState() &
              (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
            !appMinimized) {
            RecordNormalBounds();
        }
        boundsChanged = false;
    }
}
