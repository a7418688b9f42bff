#pragma once

// Where the main window stands and how large it is, kept across runs in the
// settings file's "Window" section. The normal bounds (not maximized, not
// minimized) are tracked while the program runs, so that a window closed
// maximized or minimized comes back where it was before.
//
// Where the program may not place its windows (Wayland), only the size and
// the state are kept: the window is never moved, and a position stored in
// another session stays in the file for the next one that can use it.

#include <QRect>
#include <QSize>

class IniFile;
class QWidget;

class WindowPlacement {
  public:
    // `movable`: the program may place its windows (see ProgramPlacesWindows).
    explicit WindowPlacement(QWidget* placed);
    WindowPlacement(QWidget* placed, bool movable) : window(placed), canMove(movable) {}

    // Applies the stored position and outer size ("Left", "Top", "Width",
    // "Height"); where none is stored, or the window may not be moved, the
    // desktop places the window. The
    // window then lies on a screen there is: moved onto it, and shrunk to it
    // only when it is larger.
    void RestoreBounds(const IniFile& ini);

    // `outer` moved (when `placed`, or when it sticks out) and then shrunk
    // to lie within the available area of the screen that holds most of it,
    // or of the primary screen when none does.
    static QRect FitToScreen(const QRect& outer, bool placed);
    // Applies the stored window state ("WindowState", "RestoreMaximize").
    void RestoreState(const IniFile& ini);
    // Writes the state and the normal bounds (the size only where the
    // window may not be moved).
    void Store(IniFile& ini) const;

    // The window moved, was resized or changed its state.
    void MarkChanged() { boundsChanged = true; }
    void Minimized();
    void Restored();
    // At idle: a pending outer size is applied once the frame is known, and
    // changed bounds are recorded while the window is in its normal state.
    void Idle();

  private:
    struct Bounds {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    void RecordNormalBounds();

    QWidget* window;
    bool canMove;
    bool boundsChanged = false;
    bool appMinimized = false;
    Bounds normalBounds;
    // A stored outer size applied before the frame was known; the client
    // area is corrected once the frame shows (else every start would grow
    // the window by its frame).
    QSize pendingOuterSize;
};
