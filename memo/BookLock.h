#pragma once

// The writers' lock of memo books: every writer of ours (the window's save,
// bmemo's editing commands) holds it from reading the version on disk to
// putting the new file in place, so that two saves at the same instant take
// turns and the second one sees the first one's file.
//
// The lock is an exclusive flock on the directory that holds the book (the
// directory of a symbolic link's target: where the save writes).
// - Not on the book itself: a save puts a new file in place by a rename, so
//   a writer waiting on the old file's lock would get it on a file that no
//   longer has the name; and `bmemo set` on a book that does not exist yet
//   has no file to lock.
// - Not on a lock file beside the book: it would stay in the folder, and
//   the sync tools and repositories that share the book would share it too.
// The directory is there before, during and after every save, and is left
// exactly as it was. The price: saves of different books in one directory
// take turns as well, which costs nothing noticeable at their length.
//
// A lock held by a process that ended (killed, crashed) is gone with it.
// Where the file system has no flock (some network file systems) or the
// directory cannot be opened, writers go on without the lock: the check of
// the version on disk before every save still keeps them from writing over
// another program's change unseen.
//
// Within one process the lock may be taken again (the document's save within
// a bmemo command that holds it already); one thread at a time saves.

#include <sys/types.h>
#include <chrono>
#include <string>

class BookLock {
  public:
    // Waits while another process holds the lock, for `patience` at most;
    // then raises file_error (message 11) naming the book.
    explicit BookLock(const std::string& bookPath,
                      std::chrono::milliseconds patience = std::chrono::seconds(30));
    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

    // False where the lock could not be taken at all (see above).
    bool Held() const { return held; }

  private:
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
};
