#include "support/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "support/SiblingFiles.h"

namespace {

// Opens the lock file that has the name now, or creates it; -1 with errno.
// Read and write where we may: flock on a network file system may need it.
int OpenOrCreate(const std::string& name, const struct stat* like, mode_t mode) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    for (;;) {
        int fd = ::open(name.c_str(), O_RDWR | kFlags);
        if (fd < 0 && errno == EACCES) {
            fd = ::open(name.c_str(), O_RDONLY | kFlags);
        }
        if (fd >= 0 || (errno != ENOENT && errno != EINTR)) {
            return fd;
        }
        if (errno == EINTR) {
            continue;
        }
        // Not O_CREAT on an existing file: in a sticky folder such as /tmp
        // the system may refuse that for another user's file.
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, like ? 0600 : mode);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR) {
                continue;  // another made it first
            }
            return -1;
        }
        if (like) {
            CopyOwnership(fd, *like);
            ::fchmod(fd, like->st_mode & 0666);
        }
        return fd;
    }
}

bool StillNamed(int fd, const std::string& name) {
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

int LockUntil(int fd, LockDeadline deadline) {
    // Short waits at first: another writer's save of a small book is over
    // within milliseconds.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            return errno;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

int TakeLockFile(const std::string& name, const struct stat* like, mode_t mode,
                 LockDeadline deadline, LockFileFailure& failure) {
    for (;;) {
        const int fd = OpenOrCreate(name, like, mode);
        if (fd < 0) {
            failure = {LockFileFailure::Unopenable, errno};
            return -1;
        }
        const int error = LockUntil(fd, deadline);
        if (error != 0) {
            ::close(fd);
            failure = error == EWOULDBLOCK ? LockFileFailure{LockFileFailure::Busy, 0}
                                           : LockFileFailure{LockFileFailure::NoLocks, error};
            return -1;
        }
        if (StillNamed(fd, name)) {
            return fd;
        }
        ::close(fd);  // its holder removed it on release: the name holds another now
        if (std::chrono::steady_clock::now() >= deadline) {
            failure = {LockFileFailure::Busy, 0};
            return -1;
        }
    }
}

void ReleaseLockFile(int fd, const std::string& name) {
    ::unlink(name.c_str());
    ::close(fd);
}
