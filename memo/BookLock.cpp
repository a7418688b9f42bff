#include "memo/BookLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "memo/SafeSave.h"
#include "support/FileError.h"
#include "support/Message.h"

namespace {

// The directories this process holds locked, so that it may lock one again.
struct HeldDirectory {
    dev_t device;
    ino_t inode;
    int fd;
    int count;
};

std::mutex heldMutex;
std::vector<HeldDirectory> heldDirectories;

std::vector<HeldDirectory>::iterator FindHeld(dev_t device, ino_t inode) {
    return std::find_if(
        heldDirectories.begin(), heldDirectories.end(),
        [&](const HeldDirectory& h) { return h.device == device && h.inode == inode; });
}

std::string LockedDirectory(const std::string& bookPath) {
    const std::filesystem::path parent = std::filesystem::path(SaveTarget(bookPath)).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

BookLock::BookLock(const std::string& bookPath, std::chrono::milliseconds patience) {
    const int fd = ::open(LockedDirectory(bookPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;  // the save reports a directory it cannot use
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(heldMutex);
        if (auto it = FindHeld(info.st_dev, info.st_ino); it != heldDirectories.end()) {
            ++it->count;
            ::close(fd);
            held = true;
            device = info.st_dev;
            inode = info.st_ino;
            return;
        }
    }
    // Short waits at first: another writer's save of a small book is over
    // within milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            ::close(fd);  // no locks here: go on without
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            throw file_error(Message(MessageId::NotSaved), bookPath,
                             "他のプログラムがこのフォルダーのメモファイルを保存しています。"
                             "しばらくしてから、もう一度保存してください。");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    std::lock_guard<std::mutex> guard(heldMutex);
    try {
        heldDirectories.push_back({info.st_dev, info.st_ino, fd, 1});
    } catch (...) {
        ::close(fd);
        throw;
    }
    held = true;
    device = info.st_dev;
    inode = info.st_ino;
}

BookLock::~BookLock() {
    if (!held) {
        return;
    }
    std::lock_guard<std::mutex> guard(heldMutex);
    auto it = FindHeld(device, inode);
    if (it != heldDirectories.end() && --it->count == 0) {
        ::close(it->fd);  // releases the lock
        heldDirectories.erase(it);
    }
}
