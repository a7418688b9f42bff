#pragma once

// The status bar's permanent panels, right of the hints: the book's file
// state (read-only, unsaved changes, what another program did to the file),
// the book's encoding, the position of the selection and the room for the
// size grip; and the word and the busy cursor while the window waits for
// work in the background.

#include <QString>

#include "app/DocumentFlow.h"
#include "support/TextEncoding.h"

class QHBoxLayout;
class QLabel;
class QStatusBar;
class QWidget;

class StatusPanels {
  public:
    // What is true of the book and its file right now.
    struct FileState {
        bool readOnly = false;
        bool modified = false;
        DiskNotice disk = DiskNotice::None;
        QString diskReason;  // why the file could not be read (Unreadable)
        TextEncoding encoding = TextEncoding::Cp932;
    };

    // Adds the panels to `bar`.
    explicit StatusPanels(QStatusBar* bar);

    void ShowFileState(const FileState& state);
    // "position/count件"; the panel widens to hold the count, whatever it is.
    void ShowPosition(int position, int count);
    // How many memos the search in force hit; nothing without a search.
    void ShowHits(bool inForce, int count);
    // The busy cursor over the window and `text` in the status bar while
    // the window waits for work in the background (a book read, a search
    // from the find dialog); an empty text ends both. The window still
    // answers meanwhile.
    void ShowBusy(const QString& text);
    // Measures the panels again (the font or the style changed).
    void Adjust();

    // The position text as the panel shows it.
    static QString PositionText(int position, int count);

  private:
    QLabel* AddNotice(const char* name, const QString& text, const QString& tip);
    void FitPosition();

    QStatusBar* bar;
    QString busyText;  // the word ShowBusy put there, if any
    QWidget* fileState;
    QHBoxLayout* notices;
    QLabel* readOnly;
    QLabel* modified;
    QLabel* changedOnDisk;
    QLabel* unreadable;
    QLabel* gone;
    QLabel* hits;
    QLabel* encoding;
    QLabel* position;
    QLabel* grip;
    int shownCount = 0;
};
