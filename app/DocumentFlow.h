#pragma once

// Opening and saving the window's book, and the question before unsaved
// changes are given up: the flows that New, Open, a recent file, Save, Save
// As and closing share. Failures and questions reach the user through the
// seam; the results say in words what happened.
//
// The book may be shared with other programs (a sync tool, bmemo, a second
// window): a save over its own file merges what another program wrote
// meanwhile instead of writing over it, and LookAtDisk tells whether the file
// changed while the book is open, reading it again when nothing is lost by it.

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "app/BookLoader.h"
#include "memo/BroltMemoDoc.h"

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

// What the window should tell about the book's file, as last looked at.
enum class DiskNotice {
    None,        // the version read or last saved, as far as known
    Changed,     // another program changed it while the book has changes of
                 // its own: the next save merges the two
    Unreadable,  // another program changed it and it could not be read again
                 // (yet): the book stays as it was, and the next look retries
    Gone,        // deleted or renamed away: the next save asks for a name
};

class DocumentFlow {
  public:
    // What the window does around the flows.
    struct Hooks {
        // After every successful save (the title follows the name).
        std::function<void()> saved;
        // Before a flow that may replace the book's content in place (a
        // save that merges, a reload): the window notes its selection.
        std::function<void()> replacing;
        // Right after the content was replaced, before anything is shown:
        // the window shows the new content, its selection and search kept.
        std::function<void()> replaced;
    };

    DocumentFlow(QWidget* parent, BroltMemoDoc& document, RecentUsedFilesMenu& recentFiles,
                 Hooks hooks);

    // Makes the book new and unnamed.
    void New();

    // Opening is two steps, so that a large book can be read on another
    // thread while the window stays responsive (BookLoader): the name to
    // read, `path` made absolute with its file name as stored on disk; then
    // the book read from it, taken as the open one. Opened shows what went
    // wrong, or what is odd about the file; true when the book was taken
    // (`loaded.book` then holds the previous one).
    static std::string OpenTarget(const std::string& path);
    bool Opened(BookLoader::Loaded& loaded);

    // With `useCurrentName`, saves over the book's own file (its previous
    // version becomes the backup); an unnamed book asks for a name, which
    // it does not take. Without, asks for a name and the book takes it.
    //
    // Over the book's own file (also by Save As to its own name), a version
    // another program wrote meanwhile is merged with the book's changes and
    // the user told so; conflicts are asked about first, keeping both by
    // default. A book whose file is gone asks for a name, the old one by
    // default.
    SaveResult Save(bool useCurrentName);

    // The unsaved-changes question (unless saving is always wanted): true
    // when the caller may go on and the changes are saved or given up.
    bool MayDiscard(DiscardFor purpose);

    // Looks whether the book's file is still the version read or last saved
    // (cheap when it is). Changed while the book has no unsaved changes:
    // reads it again, quietly (true is returned); otherwise only the notice
    // changes. Does nothing while a flow is running.
    bool LookAtDisk();
    DiskNotice Notice() const { return notice; }
    // Looks now whether the book's file is gone (deleted or renamed away):
    // then the window holds its only copy, and saving asks for a name.
    bool BookGone();
    // A flow is running: its questions run the event loop.
    bool Busy() const { return busy; }
    // Why the file could not be read again (Unreadable).
    const QString& NoticeReason() const { return noticeReason; }

  private:
    // Over the book's own file; `nameChosen`: the user chose its name in the
    // save dialog (a gone file is then written without asking again).
    SaveResult SaveOwnFile(bool nameChosen);
    // The book's file is gone: asks for a name, the old one by default;
    // with `ask`, whether to save under a name first.
    SaveResult SaveGoneFile(bool ask);
    // Writes the book to `path`, which it takes as its name.
    SaveResult SaveUnder(const std::string& path);
    // A save went through: the window and the recent files follow.
    void Saved(const std::string& path);

    QWidget* parent;
    BroltMemoDoc& document;
    RecentUsedFilesMenu& recentFiles;
    Hooks hooks;
    // The save dialog starts from the name it had at its last use.
    QString saveDialogName = "Memo.txt";
    DiskNotice notice = DiskNotice::None;
    QString noticeReason;
    // A flow is running (its questions run the event loop, where a look at
    // the disk could come).
    bool busy = false;
};
