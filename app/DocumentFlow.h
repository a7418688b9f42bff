#pragma once

// Opening and saving the window's book, and the question before unsaved
// changes are given up: the flows that New, Open, a recent file, Save, Save
// As and closing share. Failures and questions reach the user through the
// seam; the results say in words what happened, and the signals tell the
// window what to show.
//
// Opening is one story here: the book is read on another thread by the
// loader while the window stays usable, and taken at a quiet moment (no
// dialog, box or menu open, no flow running). A book read again after
// another program changed it comes the same way, and so does every book let
// go of leave: it is freed on another thread.
//
// The book may be shared with other programs (a sync tool, bmemo, a second
// window): a save over its own file merges what another program wrote
// meanwhile instead of writing over it, and the watch on its file (and the
// window's activation) make LookAtDisk tell whether the file changed while
// the book is open, reading it again when nothing is lost by it.

#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include "app/BookLoader.h"
#include "document/BroltMemoDoc.h"

class DiskWatch;
class QWidget;
class RecentUsedFilesMenu;

// The open and save dialogs' filter: memo books are text files; all files
// are all names, those without a dot too.
inline constexpr char kBookFileFilter[] = "テキストファイル (*.txt)|*.txt|すべて (*)|*";
// The save dialog's: a text file in each encoding (in the order of
// TextEncoding), the book's shown first; choosing the other converts the
// book before it is saved. All names keep the book's encoding.
inline constexpr char kSaveFileFilter[] =
    "Shift_JIS テキスト (*.txt)|*.txt|UTF-8 テキスト (*.txt)|*.txt|すべて (*)|*";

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

class DocumentFlow : public QObject {
    Q_OBJECT
  public:
    // `parent` owns the boxes and dialogs shown.
    DocumentFlow(QWidget* parent, BroltMemoDoc& document, RecentUsedFilesMenu& recentFiles);
    ~DocumentFlow() override;

    // Makes the book new and unnamed.
    void New();

    // Starts reading the book at `path` (made absolute, its file name as
    // stored on disk) on another thread, in place of any book being read.
    // LoadStarted tells at once; Opened when the book was taken, or what
    // went wrong shown.
    void Open(const std::string& path);
    // A book is being read.
    bool Loading() const { return loader->Busy(); }
    // The book being read is there, waiting to be taken.
    bool LoadReady() const { return loader->Ready(); }
    // Reads the book being read again from its start (its keys were made
    // in a collation that changed meanwhile); nothing when none is read.
    void RestartLoad();
    // Drops the book being read (the window closes).
    void DropLoad() { loader->Cancel(); }
    // Reads books with `read` from now on, where a test stands in for the
    // reader.
    void SetBookReader(BookLoader::ReadBook read) { loader->SetReader(std::move(read)); }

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
    // The user gave the book up: the next MayDiscard does not ask.
    void GiveUp() { givenUp = true; }

    // Looks whether the book's file is still the version read or last saved
    // (cheap when it is). Changed while the book has no unsaved changes:
    // reads it again on the loader's thread, quietly (LoadStarted, then
    // Replacing, Replaced and Reloaded tell; a failure only the notice);
    // otherwise only the notice changes. Does nothing while a flow is
    // running, a book is being read, or a dialog is open (it works on the
    // book as it is; closing it activates the window, which looks then).
    void LookAtDisk();
    DiskNotice Notice() const { return notice; }
    // Looks now whether the book's file is gone (deleted or renamed away):
    // then the window holds its only copy, and saving asks for a name.
    bool BookGone();
    // A flow is running: its questions run the event loop.
    bool Busy() const { return busy; }
    // Why the file could not be read again (Unreadable).
    const QString& NoticeReason() const { return noticeReason; }

  signals:
    // A read has started (an open, or a book read again); the window shows
    // that it waits for `name`.
    void LoadStarted(const QString& name);
    // The read has ended and its book is about to be taken (or its failure
    // told): the window waits no more. Not for a read that was dropped.
    void LoadEnded();
    // An open has ended: the book was read and taken (`read`), or the
    // failure shown. Not for an open that another one replaced or that was
    // dropped.
    void Opened(bool read);
    // The book's name or file changed (new, opened, saved under a name).
    void FileNameChanged();
    // Before the book's content is replaced in place (a save that merges, a
    // reload), and right after: the window keeps its selection and search.
    void Replacing();
    void Replaced();
    // Read again quietly after another program changed it.
    void Reloaded();
    // A word for the status bar, where a box would be one too many.
    void Said(const QString& text);
    // The file's state as the status bar shows it changed (Notice).
    void FileStateChanged();

  private:
    // Takes the book the loader has read, once nothing is in the way.
    void TakeLoadedBook();
    bool Adopt(BookLoader::Loaded& loaded);
    // Takes the book read again after another program changed it.
    void TakeReloadedBook(BookLoader::Loaded& loaded);
    void SetNotice(DiskNotice value);
    // Over the book's own file; `nameChosen`: the user chose its name in the
    // save dialog (a gone file is then written without asking again).
    SaveResult SaveOwnFile(bool nameChosen);
    // The book's file is gone: asks for a name, the old one by default;
    // with `ask`, whether to save under a name first.
    SaveResult SaveGoneFile(bool ask);
    // Writes the book to `path`, which it takes as its name.
    SaveResult SaveUnder(const std::string& path);
    // The save dialog, starting at `preset`: the name chosen (empty when
    // cancelled), the book converted first when the user chose the other
    // encoding. A book that cannot be converted is refused with a message
    // and gives an empty name too.
    QString AskSaveName(const QString& preset);
    // A save went through: the window and the recent files follow.
    void Saved(const std::string& path);

    QWidget* parent;
    BroltMemoDoc& document;
    RecentUsedFilesMenu& recentFiles;
    BookLoader* loader;      // children of this object
    std::string loading;     // the book being read, while it is
    bool reloading = false;  // it is the book's own file, read again
    DiskWatch* watch;
    // The save dialog starts from the name it had at its last use.
    QString saveDialogName = "Memo.txt";
    DiskNotice notice = DiskNotice::None;
    QString noticeReason;
    // A flow is running (its questions run the event loop, where a look at
    // the disk could come).
    bool busy = false;
    bool givenUp = false;
};
