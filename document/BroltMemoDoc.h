#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/CCommandProcessor.h"
#include "memo/BookImport.h"
#include "memo/BroltMemoData.h"
#include "memo/HeldMemo.h"
#include "memo/MemoMerge.h"
#include "support/Collation.h"
#include "support/FileVersion.h"
#include "support/LargeMemory.h"

// A save over the book's own file found there a version in another encoding
// than the book's, or the book was converted since it was read or last
// saved: a merge would mix texts of two encodings, so nothing was written.
class book_encoding_differs : public std::runtime_error {
  public:
    book_encoding_differs(TextEncoding ours, TextEncoding theirs);
    TextEncoding ours() const noexcept { return ours_; }
    TextEncoding theirs() const noexcept { return theirs_; }

  private:
    TextEncoding ours_;
    TextEncoding theirs_;
};

// The open memo book: the store, the file it belongs to, whether it changed
// since it was made new, opened or saved, and the undo history of its changes.
//
// A book may be shared: a sync tool, a script with bmemo or a second window
// may write its file while it is open here. So the document remembers which
// version of the file it read or last saved (DiskVersion), tells cheaply
// whether the file on disk is still that version (CheckDisk), and saves over
// its own file with SaveOwnFile, which looks first and merges another
// program's changes instead of writing over them.
//
// The base of such a merge (the book as read or last saved) is not kept as a
// copy: it is the store with the changes since then taken back, and those
// are what the commands in the undo history replaced (ChangesSinceDisk). The
// history is cleared at every open and save, as before.
class BroltMemoDoc {
  public:
    BroltMemoDoc() = default;
    BroltMemoDoc(const BroltMemoDoc&) = delete;
    BroltMemoDoc& operator=(const BroltMemoDoc&) = delete;

    struct LoadedBook;
    // An empty, unnamed book in `encoding`. With `previous`, the book let go
    // of (its store and its undo history) goes there, to be freed wherever
    // suits: freeing a million memos takes a while.
    void MakeNew(TextEncoding encoding = TextEncoding::Cp932, LoadedBook* previous = nullptr);
    // Loads the file and takes its name; returns the duplicate count. On
    // failure nothing changes and the exception passes on.
    std::size_t Open(const std::string& path, MemoLoadReport* report = nullptr);

    // Open in two steps, so that a window can read a large book on another
    // thread while it stays responsive: Load touches no document and may run
    // on any thread; Adopt then takes the book, on the document's thread.
    struct LoadedBook {
        BroltMemoData data;
        FileVersion version;  // of the file as it was before the read
        MemoLoadReport report;
        // Empty after Load; Adopt (and MakeNew) leave the history let go of here.
        CCommandProcessor history;
    };
    // Reads the book at `path` into a fresh `book`; raises as
    // BroltMemoData::LoadFromFile does.
    static void Load(const std::string& path, LoadedBook& book);
    // Takes a book that Load read from `path` as the open one, as Open does.
    // `book.data` and `book.history` are left holding the previous book and
    // its undo history, to be freed wherever suits. On failure nothing
    // changes.
    void Adopt(const std::string& path, LoadedBook& book);
    // Writes the book to `target`; over its own file the previous version
    // becomes the backup. With adoptPath the document takes the name. On
    // failure the files and the document are as they were before.
    //
    // This writes without looking at what is on disk: it is for Save As and
    // for a new book, a name the user chose. Saving the book over its own
    // file goes through SaveOwnFile. A Save As to the book's own name when
    // its file is gone (see SaveStatus::NeedsName) writes a new file, with
    // no backup to make.
    void Save(const std::string& target, bool adoptPath);

    // ---- The book on disk (shared books) ----

    // The version of the book's file as read or last saved; one that does not
    // exist for a new book.
    const FileVersion& DiskVersion() const { return diskVersion; }

    // Whether the file on disk is still the version read or last saved. Costs
    // one stat, and a read of the whole file only where the file system's
    // times cannot tell (whole-second times, a file read within a clock tick
    // of its writing). A file that cannot be looked at counts as Changed.
    // Unchanged for a new book. For the window's activation and file-system
    // watch: Changed while not modified -> Reload; Changed while modified ->
    // tell the user that the next save merges; Gone -> the next save asks
    // for a name.
    DiskState CheckDisk();

    // Reads the book's own file again, as Open does (the history is
    // cleared). The caller keeps the selection and search by headword.
    std::size_t Reload(MemoLoadReport* report = nullptr);

    // What changed since the book was read or last saved, from the undo
    // history (and from copies saved under other names meanwhile).
    MemoChanges ChangesSinceDisk() const;

    enum class SaveStatus {
        Saved,      // the file on disk was the version known: written as is
        Merged,     // another version was on disk: merged and written (see merge)
        Conflicts,  // merged with conflicts and no choice given: nothing written
        NeedsName,  // a new book, or its file is gone (deleted or renamed away):
                    // nothing written; ask for a name, the old one by default,
                    // and Save(name, true)
    };
    struct SaveOutcome {
        SaveStatus status = SaveStatus::Saved;
        // Merged: what came from where and the conflicts resolved, with the
        // numbered headwords their versions went to. Conflicts: the same as
        // keeping both would give.
        MergeReport merge;
        // Merged, Conflicts: the version on disk merged with.
        FileVersion disk;
    };

    // Saves the book over its own file, under the writers' lock (BookLock)
    // from the look at the disk to the rename.
    // - The file is the version known: written, the previous one the backup.
    // - Another version is there: read, merged with the document's changes
    //   since the base (MemoMerge.h), written (its version the backup); the
    //   result becomes the document. Without conflicts that is Merged.
    // - With conflicts: `choice` resolves them. Without a choice, nothing is
    //   written and the outcome is Conflicts, listing them: show them, offer
    //   KeepBoth as the default (Enter loses nobody's text), KeepOurs,
    //   KeepTheirs and not saving at all, and call again with the answer and
    //   `asked` = outcome.disk. KeepOurs and KeepTheirs drop text, so they
    //   apply only to the conflicts the user saw: when the disk changed again
    //   since `asked`, the outcome is Conflicts again. KeepBoth always
    //   applies. (bmemo passes KeepBoth.)
    // - Another version is there and a merge would mix encodings (it is in
    //   another encoding than the book, or the book was converted since it
    //   was read or last saved): raises book_encoding_differs, writing
    //   nothing; the book can be saved under another name.
    // After Saved and Merged the history is cleared and the document is not
    // modified, as after Save; the window reloads its list after Merged.
    // Refusals and failures raise as Save does, and change nothing: the
    // document stays as it was, modified, with its history.
    SaveOutcome SaveOwnFile(std::optional<ConflictChoice> choice = std::nullopt,
                            const FileVersion* asked = nullptr);

    void ResetState();
    const std::string& FileName() const { return fileName; }
    // The book's file may not be written (see IsReadOnlyBook), as found when
    // it was opened or saved.
    bool ReadOnly() const { return readOnly; }
    // Looks again whether the file may be written (its mode may have changed).
    void RefreshReadOnly();

    // The backup name of a memo file: memo.txt -> memo.bak, notes -> notes.bak.
    static std::string BackupName(const std::string& path);

    bool GetModified() const { return modified; }
    void SetModified(bool value);

    // Told after every change of the book, its name, its modified state or
    // its history, also one that failed halfway (what may be done next
    // follows them: a window's enabled commands). One listener; empty for none.
    void SetChangeListener(std::function<void()> listener) { changed = std::move(listener); }
    std::string_view HeadwordToSelect() const {
        return memoToSelect ? memoToSelect.Headword() : std::string_view(headwordToSelect);
    }
    // Its collation key where the command that set it knew it, else empty:
    // a headword of megabytes is then not keyed again to find it.
    std::string_view KeyToSelect() const {
        if (keyToSelectUnder != CollationChanges()) {
            return {};
        }
        return memoToSelect ? memoToSelect.Key() : std::string_view(keyToSelect);
    }
    // Takes ready strings and cannot fail, so that a command can change the
    // store and then set the selection without a failure in between.
    void SetHeadwordToSelect(LargeString headword, LargeString key = {}) noexcept {
        headwordToSelect = std::move(headword);
        keyToSelect = std::move(key);
        memoToSelect = HeldMemo();
        keyToSelectUnder = CollationChanges();
    }
    // The same for a memo put back whole: its record is shared, not copied.
    void SetMemoToSelect(HeldMemo memo) noexcept {
        headwordToSelect.clear();
        keyToSelect.clear();
        memoToSelect = std::move(memo);
        keyToSelectUnder = CollationChanges();
    }
    BroltMemoData& Data() { return data; }
    const BroltMemoData& Data() const { return data; }

    bool Exists(std::string_view headword) const { return data.Exists(headword); }
    std::string_view Content(std::string_view headword) const { return data.Content(headword); }
    const std::string& TemplateHeadword() const { return data.TemplateHeadword(); }
    const std::string& TemplateContent() const { return data.TemplateContent(); }

    void SubmitSetMemo(std::string_view headword, std::string_view content);
    void SubmitDeleteMemo(std::string_view headword);
    // Deletes the memo at `index` of the store (its key taken from there).
    void SubmitDeleteMemoAt(std::size_t index);
    void SubmitSetTemplate(std::string_view headword, std::string_view content);
    // Converts the book to `to` as an undoable change (BmCmdConvert); raises
    // book_unconvertible, changing nothing, when a text cannot be held.
    void SubmitConvert(TextEncoding to, bool withByteOrderMark = false);
    // Merges memos from another program into the book as one undoable
    // change (BmCmdImport); raises import_error, changing nothing, where a
    // row cannot go in. A source the book holds already records no change.
    book_exchange::ImportReport SubmitImport(book_exchange::SourceBook source);
    void SubmitCommand(std::unique_ptr<CCommand> command);
    void Undo();
    void Redo();
    bool CanUndo() const { return commands.CanUndo(); }
    bool CanRedo() const { return commands.CanRedo(); }

  private:
    // Notes what the done commands replaced, after `notes`' own.
    void NoteDone(MemoBaseNotes& notes) const;
    // A done command converted the book: what the history replaced is in
    // the encoding of its time, no base for a merge.
    bool ConvertedSinceDisk() const;
    SaveOutcome SaveOwnFileOnce(std::optional<ConflictChoice> choice, const FileVersion* asked);
    // The book's own file now holds the store, in version `written`.
    void Saved(const FileVersion& written) noexcept;
    void Changed() const {
        if (changed) {
            changed();
        }
    }
    // Tells the listener when it ends, however the change ends.
    class Telling;

    BroltMemoData data;
    std::string fileName;
    bool readOnly = false;
    bool modified = false;
    CCommandProcessor commands;
    LargeString headwordToSelect;  // on huge pages, as a headword may run to megabytes
    LargeString keyToSelect;
    HeldMemo memoToSelect;  // in place of the two above when set
    unsigned keyToSelectUnder = 0;
    FileVersion diskVersion;
    // What was replaced before a copy was saved under another name, which
    // cleared the history while the book's own file stayed as it was.
    MemoBaseNotes carriedNotes;
    bool carriedConversion = false;  // the carried notes span a conversion
    std::function<void()> changed;
    mutable int tellDepth = 0;  // Telling objects alive
};
