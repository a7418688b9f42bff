#include "memo/BookLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <vector>

#include "support/FileError.h"
#include "support/LockFile.h"
#include "support/Message.h"
#include "support/SiblingFiles.h"

namespace {

// The locks this process holds, so that it may take one again: a
// directory's (no leaf) and lock files (by their directory and leaf).
struct HeldLock {
    dev_t device;
    ino_t inode;
    std::string leaf;
    std::string name;  // the lock file's path, to remove it on release
    int fd;
    int count;
};

std::mutex heldMutex;
std::vector<HeldLock> heldLocks;

void Release(const std::string& leaf, const std::string& name, int fd) {
    if (leaf.empty()) {
        ::close(fd);  // a directory's lock goes with its descriptor
    } else {
        ReleaseLockFile(fd, name);
    }
}

std::vector<HeldLock>::iterator FindHeld(dev_t device, ino_t inode, const std::string& leaf) {
    return std::find_if(heldLocks.begin(), heldLocks.end(), [&](const HeldLock& h) {
        return h.device == device && h.inode == inode && h.leaf == leaf;
    });
}

// Takes one more hold on a lock this process holds already.
bool HoldAgain(dev_t device, ino_t inode, const std::string& leaf) {
    std::lock_guard<std::mutex> guard(heldMutex);
    auto it = FindHeld(device, inode, leaf);
    if (it == heldLocks.end()) {
        return false;
    }
    ++it->count;
    return true;
}

// Lets go of one hold; the last one releases the lock.
void LetGo(dev_t device, ino_t inode, const std::string& leaf) {
    std::lock_guard<std::mutex> guard(heldMutex);
    auto it = FindHeld(device, inode, leaf);
    if (it != heldLocks.end() && --it->count == 0) {
        Release(it->leaf, it->name, it->fd);
        heldLocks.erase(it);
    }
}

// Notes a lock just taken; on failure lets go of it again.
void Keep(dev_t device, ino_t inode, const std::string& leaf, const std::string& name, int fd) {
    try {
        std::lock_guard<std::mutex> guard(heldMutex);
        heldLocks.push_back({device, inode, leaf, name, fd, 1});
    } catch (...) {
        Release(leaf, name, fd);
        throw;
    }
}

// Why the lock file's lock could not be taken, as the refusal to save.
file_error Refusal(const std::string& bookPath, const std::string& leaf,
                   const LockFileFailure& failure) {
    switch (failure.kind) {
        case LockFileFailure::Busy:
            break;
        case LockFileFailure::Unopenable:
            return file_error(MessageId::NotSaved, bookPath, FileProblem::LockFileUnopenable,
                              failure.code, leaf);
        case LockFileFailure::NoLocks:
            return file_error(MessageId::NotSaved, bookPath, FileProblem::NoLocks, failure.code);
    }
    return file_error(MessageId::NotSaved, bookPath, FileProblem::SaveRunning);
}

}  // namespace

BookLock::BookLock(const std::string& bookPath, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const std::string target = FinalTarget(bookPath);
    const std::string directory = DirectoryOf(target);
    lockLeaf = SiblingStem(target) + ".lock";
    const std::string lockName = (std::filesystem::path(directory) / lockLeaf).string();

    // A folder its writers may not read cannot be opened: then the lock file
    // alone keeps them apart.
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    const bool found = (fd >= 0 ? ::fstat(fd, &info) : ::stat(directory.c_str(), &info)) == 0;
    if (!found || !S_ISDIR(info.st_mode)) {
        const int error = found ? ENOTDIR : errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw file_error(MessageId::NotSaved, bookPath, error);  // no folder to save in
    }
    device = info.st_dev;
    inode = info.st_ino;
    if (fd >= 0) {
        if (HoldAgain(device, inode, {})) {
            ::close(fd);
            directoryLocked = true;
        } else if (const int error = LockUntil(fd, deadline); error == 0) {
            Keep(device, inode, {}, {}, fd);
            directoryLocked = true;
        } else {
            ::close(fd);
            if (error == EWOULDBLOCK) {
                throw file_error(MessageId::NotSaved, bookPath, FileProblem::FolderSaveRunning);
            }
            // No flock on this file system: the lock file tells.
        }
    }

    try {
        if (!HoldAgain(device, inode, lockLeaf)) {
            struct stat book;
            const bool exists = ::stat(target.c_str(), &book) == 0 && S_ISREG(book.st_mode);
            LockFileFailure failure;
            const int lockFd =
                TakeLockFile(lockName, exists ? &book : nullptr, 0666, deadline, failure);
            if (lockFd < 0) {
                throw Refusal(bookPath, lockLeaf, failure);
            }
            Keep(device, inode, lockLeaf, lockName, lockFd);
        }
    } catch (...) {
        if (directoryLocked) {
            LetGo(device, inode, {});
        }
        throw;
    }
}

BookLock::~BookLock() {
    LetGo(device, inode, lockLeaf);
    if (directoryLocked) {
        LetGo(device, inode, {});
    }
}
