#pragma once

// The writers' lock of memo books: every writer of ours (the window's save,
// bmemo's editing commands) holds it from reading the version on disk to
// putting the new file in place, so that two saves at the same instant take
// turns and the second one sees the first one's file. No writer of ours
// writes without it: where it cannot be taken, the save is refused.
//
// It is two exclusive flocks, taken in this order (so that writers never
// wait on each other in a circle), both in the directory of the file the
// save writes (a symbolic link's target):
// - On the directory itself, where it can be opened. Older versions of the
//   program take only this one, so writers of both versions take turns. It
//   cannot be the only one: a folder its writers may write but not read
//   (mode 0333) cannot be opened. Saves of different books in one folder
//   take turns through it, which costs nothing noticeable at their length.
// - Always, on a lock file beside the book, ".NAME.lock" (NAME shortened
//   where the file system's limit for a name needs it). The writer creates it
//   when it takes the lock and removes it when it lets go, so that it exists
//   only while a save runs and the sync tools and repositories that share the
//   book rarely see it. A writer killed meanwhile leaves it behind; the next
//   one takes it over and removes it.
// Not on the book itself: a save puts a new file in place by a rename, so a
// writer waiting on the old file's lock would get it on a file that no
// longer has the name; and `bmemo set` on a book that does not exist yet has
// no file to lock.
//
// A lock held by a process that ended (killed, crashed) is gone with it.
// Where the lock file cannot be created, or the file system has no flock
// (some network file systems), the lock is refused with file_error (message
// 11) naming the book and the reason: without it, two writers could each
// write over the other's change.
//
// Within one process the lock may be taken again (the document's save within
// a bmemo command that holds it already); one thread at a time saves.

#include <sys/types.h>

#include <chrono>
#include <string>

class BookLock {
  public:
    // Waits while another process holds the lock, for `patience` at most;
    // then raises file_error (message 11) naming the book, as it does where
    // the lock cannot be taken at all.
    explicit BookLock(const std::string& bookPath,
                      std::chrono::milliseconds patience = std::chrono::seconds(30));
    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

  private:
    // The directory the locks are in, and the lock file's name there.
    dev_t device = 0;
    ino_t inode = 0;
    std::string lockLeaf;
    bool directoryLocked = false;
};
