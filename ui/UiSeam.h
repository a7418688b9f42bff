#pragma once

// Everything the main window and its dialogs ask of the user or the desktop
// goes through this one interface: message boxes, file and font dialogs,
// beeps, opening a string with the desktop and starting processes. The
// program uses the Qt implementation; tests install a scripted one.

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;
class QWidget;

// Button ids returned by message boxes.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Message-box styles: buttons and icon.
enum : unsigned {
    MB_OK = 0x00,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    // The second button (No) is the default: for questions whose Yes discards work.
    MB_DEFBUTTON2 = 0x100,
};

class UiSeam {
  public:
    virtual ~UiSeam() = default;

    // A modal message box captioned `caption`, with `details` (may be empty)
    // beneath the text; returns IDOK, IDYES, IDNO or IDCANCEL.
    virtual int MessageBox(QWidget* parent, const QString& caption, const QString& text,
                           unsigned style, const QString& details) = 0;
    // A modal question with the question icon and one button for each of
    // `choices`, left to right; returns the index of the button pressed.
    // Enter presses `defaultChoice`; Esc and closing the box answer
    // `escapeChoice`. For questions that yes and no cannot answer.
    virtual int Choose(QWidget* parent, const QString& caption, const QString& text,
                       const QString& details, const QStringList& choices, int defaultChoice,
                       int escapeChoice) = 0;
    // Empty when the user cancels.
    virtual QString GetOpenFileName(QWidget* parent, const QString& filter) = 0;
    // `filterIndex`, when given, selects the filter shown first (its index
    // among the filter's names) and receives the one chosen.
    virtual QString GetSaveFileName(QWidget* parent, const QString& presetPath,
                                    const QString& filter, int* filterIndex) = 0;
    // Starts at `font`; true when the user confirms, with `font` changed
    // only when the user changed the choice.
    virtual bool ChooseFont(QWidget* parent, QFont& font) = 0;
    // The print dialog with a preview of the pages `paint` lays on a
    // device (it may be asked more than once); true when it printed.
    virtual bool Print(QWidget* parent, const QString& title,
                       const std::function<bool(QPagedPaintDevice&)>& paint) = 0;
    virtual void Beep() = 0;
    // Opens a file name, web address or mail link with the desktop. False
    // with `error` set when nothing could open it.
    virtual bool ShellOpen(QWidget* parent, const QString& target, QString* error) = 0;
    // Starts a detached process; false when it could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

// A filter of the file dialogs, written as pairs of name and patterns
// ("Text (*.txt)|*.txt|All (*)|*"), as Qt takes it: "Text (*.txt);;All (*)".
QString QtFileFilter(const QString& filter);

// The seam in use: the Qt one unless a test installed another.
UiSeam& Seam();
// Installs `seam` (not owned); nullptr goes back to the Qt implementation.
void SetSeam(UiSeam* seam);
