#pragma once

#include <stdexcept>
#include <string>

#include "support/FileError.h"
#include "support/FileVersion.h"
#include "support/TextEncoding.h"

class BroltMemoData;

// Writes the store to `path` so that at every instant the name holds either
// the complete previous file or the complete new one: the new content goes to
// a temporary file in the same directory, reaches the disk, and only then
// takes the name. With `makeBackup` the previous version is kept under the
// backup name (memo.txt -> memo.bak), replacing an older backup.
//
// The save holds the writers' lock (BookLock) throughout, taking it unless
// the caller holds it already, and refuses as BookLock does where it cannot
// be taken. Under the lock it first removes the temporary files that earlier
// saves of this book left when they were killed (see RemoveStaleTemporaries).
// The temporary names stay within the file system's limit for a name.
//
// The saved file keeps the owner, group, permission bits and extended
// attributes of the file it replaces (as far as we may set them); a symbolic
// link stays a link and the save goes to its target, beside which the backup
// stands.
//
// Refused before anything is written: a book the file format cannot hold
// (book_unwritable naming the memo), a target that is not a regular file or is
// read-only (file_error with message 11). On failure the temporary file is
// removed and nothing else changes: file_error with message 10 when the file
// cannot be given the backup name (it is gone, say), message 9 when the old
// backup cannot be replaced, message 11 with the system's reason when
// writing fails, book_mounted (message 11) when the book is a mount point of
// its own that no other file may replace.
//
// With `expected`, the file on disk must still be that version (by its
// description: device, inode, size and times) when the new file is about to
// take its name; otherwise nothing changes and book_changed is raised, so that
// a writer that holds no lock of ours cannot be overwritten unseen during the
// write. Returns the version written, as it is on disk under the name.
FileVersion SaveMemoFile(const BroltMemoData& data, const std::string& path, bool makeBackup,
                         const FileVersion* expected = nullptr);

// The file on disk changed while a save was writing (see SaveMemoFile).
class book_changed : public file_error {
  public:
    explicit book_changed(const std::string& path);
};

// The book is a mount point of its own (a single file bind-mounted there, as
// containers and sandboxes do): the system refuses to put another file in its
// place, so it can only be saved under another name (Save As). The reason
// says so; code() is EBUSY.
class book_mounted : public file_error {
  public:
    explicit book_mounted(const std::string& path);
};

// The book cannot be written: all its memos begin with the template marker,
// and the first of them would read back as the template. what() is the
// refusal; headword() names that memo (CP932).
class book_unwritable : public std::runtime_error {
  public:
    explicit book_unwritable(std::string headword, TextEncoding encoding = TextEncoding::Cp932);
    const std::string& headword() const noexcept { return headword_; }

  private:
    std::string headword_;
};

// The file a save of `path` writes: a symbolic link's final target, else the
// path itself.
std::string SaveTarget(const std::string& path);

// The backup name of a memo file: memo.txt -> memo.bak, notes -> notes.bak,
// and memo.bak -> memo.bak.bak, so that a book is never its own backup.
std::string BackupName(const std::string& path);

// A regular file the user may not write, or one without any write
// permission (protected on purpose, also from root).
bool IsReadOnlyBook(const std::string& path);
