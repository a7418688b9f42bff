#pragma once

// Exclusive locks between processes: flock, taken with a deadline, on a
// directory or on a lock file of its own beside the file it guards.
//
// A lock file may be removed by its holder on release, so that it exists only
// while the lock is held: a waiter that gets the lock on a file that lost its
// name meanwhile lets go and tries again with the file the name holds now.

#include <sys/stat.h>

#include <chrono>
#include <string>

using LockDeadline = std::chrono::steady_clock::time_point;

// Waits for an exclusive flock on `fd` until `deadline`. Returns 0 once it is
// held; EWOULDBLOCK when another holds it still at the deadline; otherwise the
// system's reason the file system gives no flock (ENOLCK, EOPNOTSUPP...).
int LockUntil(int fd, LockDeadline deadline);

struct LockFileFailure {
    enum Kind {
        Busy,        // another holds it still at the deadline
        Unopenable,  // the lock file cannot be created or opened
        NoLocks,     // the file system gives no flock
    };
    Kind kind = Busy;
    int code = 0;  // the system's error; 0 for Busy
};

// Takes the lock of the lock file `name`, created where missing: with the
// permission bits and owner of `like` where given (so that those who may write
// the guarded file may open it; as far as we may set them), else with `mode`
// less the umask. Returns its descriptor, or -1 with `failure` filled in.
int TakeLockFile(const std::string& name, const struct stat* like, mode_t mode,
                 LockDeadline deadline, LockFileFailure& failure);

// Lets go of a lock file TakeLockFile took and removes it: its name goes
// first, so that a waiter sees it gone. (A lock file that stays is let go
// of by closing its descriptor.)
void ReleaseLockFile(int fd, const std::string& name);
