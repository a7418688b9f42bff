#pragma once

// Opening and saving the window's book, and the question before unsaved
// changes are given up: the flows that New, Open, a recent file, Save, Save
// As and closing share. Failures and questions reach the user through the
// seam; the results say in words what happened.

#include <QString>

#include <functional>
#include <string>

class BroltMemoDoc;
class QWidget;
class RecentUsedFilesMenu;

// The open and save dialogs' filter: memo books are text files; all files
// are all names, those without a dot too.
inline constexpr char kBookFileFilter[] = "テキストファイル (*.txt)|*.txt|すべて (*)|*";

enum class SaveResult {
    Saved,
    Failed,     // the user was told why
    Cancelled,  // in the save dialog or a question
};

// What follows when the changes may be given up: the book is replaced (New,
// Open, a recent file) or the window closes. After a failed save the first
// gives up; the second asks whether to quit without saving.
enum class DiscardFor { Replace, Quit };

class DocumentFlow {
  public:
    // `onSaved` runs after every successful save (the title follows the name).
    DocumentFlow(QWidget* parent, BroltMemoDoc& document, RecentUsedFilesMenu& recentFiles,
                 std::function<void()> onSaved);

    // Reads `path` (made absolute) into the book; shows what went wrong, or
    // what is odd about the file. True when the book was read.
    bool Open(const std::string& path);

    // With `useCurrentName`, saves over the book's own file (its previous
    // version becomes the backup); an unnamed book asks for a name, which
    // it does not take. Without, asks for a name and the book takes it.
    SaveResult Save(bool useCurrentName);

    // The unsaved-changes question (unless saving is always wanted): true
    // when the caller may go on and the changes are saved or given up.
    bool MayDiscard(DiscardFor purpose);

  private:
    QWidget* parent;
    BroltMemoDoc& document;
    RecentUsedFilesMenu& recentFiles;
    std::function<void()> onSaved;
    // The save dialog starts from the name it had at its last use.
    QString saveDialogName = "Memo.txt";
};
