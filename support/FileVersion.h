#pragma once

// Which version of a file a program has read or written, so that it can tell
// later whether the file on disk is still that version: another program (a
// sync tool, a script, a second window) may have replaced or rewritten it.
//
// The system's description of the file (device, inode, size, modification
// and change times to the nanosecond) tells almost every change apart for
// the price of one stat. The change time is the system's own: a program may
// put the modification time back after a rewrite (cp -p, rsync, some sync
// tools), never the change time. The description cannot tell a rewrite of
// the same size apart on a file system with whole-second times (its times
// carry no nanoseconds), or within one tick of the clock that stamps the
// times (a file read just after it was written). There a hash of the bytes,
// computed by a read of the whole file, decides.

#include <sys/types.h>

#include <cstdint>
#include <string>

struct FileVersion {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeSeconds = 0;
    long mtimeNanoseconds = 0;
    std::int64_t ctimeSeconds = 0;
    long ctimeNanoseconds = 0;
    // A hash of the bytes, taken where the times alone could miss a rewrite.
    bool hashed = false;
    std::uint64_t hash = 0;

    // The system's description is the same: the same file, size and times.
    bool SameStat(const FileVersion& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && mtimeSeconds == other.mtimeSeconds &&
               mtimeNanoseconds == other.mtimeNanoseconds && ctimeSeconds == other.ctimeSeconds &&
               ctimeNanoseconds == other.ctimeNanoseconds;
    }
};

// The version of the file that `path` names (a symbolic link followed), with
// the hash where the times could miss a rewrite. A path that names nothing
// gives a version that does not exist; other failures raise os_error.
FileVersion ReadFileVersion(const std::string& path);
// The same for an open file, read from its start with pread.
FileVersion ReadFileVersion(int fd);
// The version of a file this process has just written and no other can have
// written yet (it has no name of its own yet). Where only the clock tick
// stands between its times and a rewrite's, a large file waits out the tick
// (at most 20 ms) instead of being read back, so that later looks at it cost
// one stat; a small one is read back.
FileVersion ReadWrittenFileVersion(int fd);
// The version of that file once it took the name `path` by a rename, which
// gave it a new change time: `written` with the change time found under the
// name. When the name holds another file by then, or the file was written
// meanwhile, `written` as it was, which no longer matches the disk.
FileVersion VersionAfterRename(const FileVersion& written, const std::string& path);

// A hash of the file's bytes from its start; raises os_error on a read
// failure. Only ever compared within one run of the program.
std::uint64_t HashFileBytes(int fd);

enum class DiskState {
    Unchanged,  // still the version known
    Changed,    // another version, or a file that cannot be looked at now
    Gone,       // nothing has the name any more (deleted, or renamed away)
};

// Compares the file `path` names with the version known of it. Costs one
// stat where the times tell; a read of the whole file where they cannot.
// When the bytes prove to be those known although the description changed
// (a rewrite with the same bytes, a touch), `known` takes the description on
// disk, so that the next comparison is cheap. `current`, when given,
// receives the version on disk (without a hash unless one was computed).
DiskState CompareWithDisk(FileVersion& known, const std::string& path,
                          FileVersion* current = nullptr);
