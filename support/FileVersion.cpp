#include "support/FileVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "support/FileDescriptor.h"
#include "support/OsError.h"

namespace {

// Longer than one tick of the clock that stamps file times (at most 10 ms
// on Linux): a file whose time is older than this when its description is
// taken gets a later time from any later write.
constexpr std::int64_t kTickNanoseconds = 20'000'000;
// Up to this size a file is read back faster than the tick passes.
constexpr off_t kReadBackAtMost = 4 << 20;

FileVersion FromStat(const struct stat& info) {
    FileVersion v;
    v.exists = true;
    v.device = info.st_dev;
    v.inode = info.st_ino;
    v.size = info.st_size;
    v.mtimeSeconds = info.st_mtim.tv_sec;
    v.mtimeNanoseconds = info.st_mtim.tv_nsec;
    v.ctimeSeconds = info.st_ctim.tv_sec;
    v.ctimeNanoseconds = info.st_ctim.tv_nsec;
    return v;
}

// Nanoseconds since a time (negative for a time ahead of the clock).
std::int64_t Age(std::int64_t seconds, long nanoseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<std::int64_t>(now.tv_sec) - seconds) * 1'000'000'000 +
           (now.tv_nsec - nanoseconds);
}

// Nanoseconds since the later of the file's times.
std::int64_t Age(const FileVersion& v) {
    return std::min(Age(v.mtimeSeconds, v.mtimeNanoseconds),
                    Age(v.ctimeSeconds, v.ctimeNanoseconds));
}

// Whether the description alone could miss a later rewrite of the same size:
// times in whole seconds, or a time within a tick of now.
bool TimesMayMissARewrite(const FileVersion& v) {
    return v.mtimeNanoseconds == 0 || v.ctimeNanoseconds == 0 || Age(v) < kTickNanoseconds;
}

// Opens a file for reading without waiting on a pipe or a device.
int OpenForReading(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::uint64_t HashFileBytes(int fd) {
    constexpr std::size_t kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    std::uint64_t hash = 0xcbf29ce484222325u;
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.get(), kChunk, offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw os_error(errno);
        }
        if (got == 0) {
            break;
        }
        const std::size_t chunkHash = std::hash<std::string_view>{}(
            std::string_view(buffer.get(), static_cast<std::size_t>(got)));
        hash = (hash ^ chunkHash) * 0x100000001b3u;
        offset += got;
    }
    return hash ^ static_cast<std::uint64_t>(offset);
}

FileVersion ReadFileVersion(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        throw os_error(errno);
    }
    FileVersion v = FromStat(info);
    if (S_ISREG(info.st_mode) && TimesMayMissARewrite(v)) {
        v.hash = HashFileBytes(fd);
        v.hashed = true;
    }
    return v;
}

FileVersion ReadWrittenFileVersion(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        throw os_error(errno);
    }
    FileVersion v = FromStat(info);
    if (v.mtimeNanoseconds != 0 && v.ctimeNanoseconds != 0 && v.size > kReadBackAtMost) {
        const std::int64_t age = Age(v);
        if (age >= 0 && age < kTickNanoseconds) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(kTickNanoseconds - age));
        }
    }
    if (TimesMayMissARewrite(v)) {
        v.hash = HashFileBytes(fd);
        v.hashed = true;
    }
    return v;
}

// A large file written without a hash (see above) may now have a change time
// within a tick of a rewrite's. Only a rewrite in that tick that also keeps
// the size and puts the modification time back goes unseen: reading the file
// back after every save would cost more than that is worth.
FileVersion VersionAfterRename(const FileVersion& written, const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return written;
    }
    const FileVersion named = FromStat(info);
    if (named.device != written.device || named.inode != written.inode ||
        named.size != written.size || named.mtimeSeconds != written.mtimeSeconds ||
        named.mtimeNanoseconds != written.mtimeNanoseconds) {
        return written;
    }
    FileVersion v = written;
    v.ctimeSeconds = named.ctimeSeconds;
    v.ctimeNanoseconds = named.ctimeNanoseconds;
    return v;
}

FileVersion ReadFileVersion(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        throw os_error(errno);
    }
    FileVersion v = FromStat(info);
    if (!S_ISREG(info.st_mode) || !TimesMayMissARewrite(v)) {
        return v;
    }
    FileDescriptor fd(OpenForReading(path));
    if (fd.get() < 0) {
        throw os_error(errno);
    }
    return ReadFileVersion(fd.get());
}

DiskState CompareWithDisk(FileVersion& known, const std::string& path, FileVersion* current) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (current) {
            *current = {};
        }
        if (errno == ENOENT || errno == ENOTDIR) {
            return known.exists ? DiskState::Gone : DiskState::Unchanged;
        }
        return DiskState::Changed;
    }
    FileVersion now = FromStat(info);
    if (current) {
        *current = now;
    }
    if (!known.exists || now.size != known.size) {
        return DiskState::Changed;
    }
    if (!known.hashed) {
        // Times that tell: any rewrite changed the description.
        return now.SameStat(known) ? DiskState::Unchanged : DiskState::Changed;
    }
    // The bytes decide: the same description may hide a rewrite, and another
    // one may hold the same bytes.
    try {
        FileDescriptor fd(OpenForReading(path));
        if (fd.get() < 0) {
            return DiskState::Changed;
        }
        struct stat opened;
        if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
            return DiskState::Changed;
        }
        now = FromStat(opened);
        now.hash = HashFileBytes(fd.get());
        now.hashed = true;
        if (current) {
            *current = now;
        }
        if (now.size != known.size || now.hash != known.hash) {
            return DiskState::Changed;
        }
    } catch (const os_error&) {
        return DiskState::Changed;
    }
    // Proven the same bytes: keep the hash only while the times still could
    // miss a rewrite.
    now.hashed = TimesMayMissARewrite(now);
    known = now;
    return DiskState::Unchanged;
}
