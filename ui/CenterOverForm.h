#pragma once

class QWidget;

// Whether the program may place its windows: not under Wayland, where the
// compositor places every window (a dialog over the window it belongs to).
bool ProgramPlacesWindows();

// Places `dialog` centred over `mainWindow` and inside the primary screen;
// a dialog larger than the screen ends at the screen's top-left corner.
// Where the program may not place windows, the dialog only belongs to
// `mainWindow` (its parent), which the compositor centres it over.
void center_over_form(QWidget* mainWindow, QWidget* dialog);
