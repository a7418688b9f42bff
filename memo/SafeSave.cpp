#include "memo/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "memo/BookLock.h"
#include "memo/BroltMemoData.h"
#include "memo/MemoFormat.h"
#include "support/FileError.h"
#include "support/Message.h"
#include "support/OsError.h"
#include "support/PathString.h"
#include "support/SiblingFiles.h"

namespace fs = std::filesystem;

std::string SaveTarget(const std::string& path) {
    return FinalTarget(path);
}

book_changed::book_changed(const std::string& path)
    : file_error(MessageId::NotSaved, path, FileProblem::ChangedMeanwhile) {}

book_mounted::book_mounted(const std::string& path)
    : file_error(MessageId::NotSaved, path, FileProblem::Mounted, EBUSY) {}

book_unwritable::book_unwritable(std::string headword, TextEncoding encoding)
    : std::runtime_error(memo_format::UnwritableReason(headword, encoding)),
      headword_(std::move(headword)) {}

namespace {

mode_t CurrentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Makes renames and new names in the directory durable; best effort.
void SyncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Extended attributes, access control lists among them, go over to the new
// file where the file system has them and we may set them; best effort.
void CopyExtendedAttributes(const std::string& from, int fd) {
    ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size <= 0) {
        return;
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::listxattr(from.c_str(), names.data(), names.size());
    if (size <= 0) {
        return;
    }
    names.resize(static_cast<std::size_t>(size));
    std::string value;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
        if (length < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(length));
        length = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (length >= 0) {
            ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0);
        }
    }
}

// Writes the store to a new temporary file beside `target`, on disk when
// this returns. `old` describes the file it will replace, if any. Returns
// its name; `written` receives its version.
std::string WriteTemporary(const BroltMemoData& data, const std::string& target,
                           const struct stat* old, FileVersion& written) {
    std::string temp;
    int fd = CreateSibling(target, ".new.", 0600, temp);
    if (fd < 0) {
        throw os_error(errno);
    }
    try {
        // The new file takes the old one's owner, permission bits and
        // attributes before anyone can see it under the name.
        if (old) {
            CopyOwnership(fd, *old);
        }
        mode_t mode = old ? (old->st_mode & 07777) : (0666 & ~CurrentUmask());
        if (::fchmod(fd, mode) != 0) {
            throw os_error(errno);
        }
        if (old) {
            CopyExtendedAttributes(target, fd);
        }
        data.WriteTo(fd, true);
        if (::fsync(fd) != 0) {
            throw os_error(errno);
        }
        written = ReadWrittenFileVersion(fd);  // a rename keeps all but the change time
        int rc = ::close(fd);
        fd = -1;
        if (rc != 0) {
            throw os_error(errno);
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        throw;
    }
    return temp;
}

// The backup step failed: message 9 or 10 and the system's error code.
struct backup_error : std::runtime_error {
    backup_error(MessageId which, int error)
        : std::runtime_error(Message(which)), id(which), code(error) {}
    MessageId id;
    int code;
};

bool NoHardLinks(int error) {
    return error == EPERM || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EMLINK || error == ENOSYS;
}

// Whether a rename over `target` failed because it is a mount point of its
// own (a single file bind-mounted there): the system refuses to replace one.
// Where the system cannot tell whether it is one, EBUSY says so.
bool MountedOver(const std::string& target, int error) {
    if (error != EBUSY) {
        return false;
    }
    struct statx info;
    if (::statx(AT_FDCWD, target.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0 ||
        !(info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
        return true;
    }
    return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// A failed rename of the temporary file over `target`: the system's error,
// unless the book is mounted there.
[[noreturn]] void RenameFailed(const std::string& target, int error) {
    if (MountedOver(target, error)) {
        throw book_mounted(target);
    }
    throw os_error(error);
}

// Gives the written temporary file the name `target`; with a backup name,
// the previous version takes that name.
void PutInPlace(const std::string& temp, const std::string& target, const std::string& backup,
                const std::string& directory) {
    if (backup.empty()) {
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            RenameFailed(target, errno);
        }
        SyncDirectory(directory);
        return;
    }

    struct stat info;
    if (::lstat(target.c_str(), &info) != 0) {
        throw backup_error(MessageId::BackupNotMade, errno);  // nothing to give the backup name
    }
    if (::lstat(backup.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw backup_error(MessageId::BackupNotReplaced, EISDIR);
    }

    // A second name for the previous version keeps it under its own name
    // while the new file takes that name.
    std::string keep;
    int keepFd = CreateSibling(target, ".old.", 0600, keep);
    if (keepFd < 0) {
        throw backup_error(MessageId::BackupNotMade, errno);
    }
    ::close(keepFd);
    ::unlink(keep.c_str());
    if (::link(target.c_str(), keep.c_str()) != 0) {
        if (!NoHardLinks(errno)) {
            throw backup_error(MessageId::BackupNotMade, errno);
        }
        // No hard links here: two renames, with both complete files on disk
        // throughout, though for a moment the name is absent.
        if (::rename(target.c_str(), backup.c_str()) != 0) {
            const int error = errno;
            if (MountedOver(target, error)) {
                throw book_mounted(target);  // the book, not its backup, is what cannot move
            }
            throw backup_error(
                error == ENOENT ? MessageId::BackupNotMade : MessageId::BackupNotReplaced, error);
        }
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            int error = errno;
            ::rename(backup.c_str(), target.c_str());
            RenameFailed(target, error);
        }
        SyncDirectory(directory);
        return;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(keep.c_str());
        RenameFailed(target, error);
    }
    if (::rename(keep.c_str(), backup.c_str()) != 0) {
        // The old backup cannot be replaced: put the previous version back.
        const int error = errno;
        ::rename(keep.c_str(), target.c_str());
        SyncDirectory(directory);
        throw backup_error(MessageId::BackupNotReplaced, error);
    }
    SyncDirectory(directory);
}

// Whether `path` still names the version `expected` by its description.
bool StillThere(const FileVersion& expected, const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return !expected.exists && (errno == ENOENT || errno == ENOTDIR);
    }
    return expected.exists && info.st_dev == expected.device && info.st_ino == expected.inode &&
           info.st_size == expected.size && info.st_mtim.tv_sec == expected.mtimeSeconds &&
           info.st_mtim.tv_nsec == expected.mtimeNanoseconds &&
           info.st_ctim.tv_sec == expected.ctimeSeconds &&
           info.st_ctim.tv_nsec == expected.ctimeNanoseconds;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

std::string BackupName(const std::string& path) {
    path_string backup(path);
    backup.set_extension("bak");
    if (backup == path_string(path)) {
        backup = path + ".bak";  // memo.bak keeps its backup as memo.bak.bak
    }
    return backup;
}

bool IsReadOnlyBook(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // A file without any write permission was protected on purpose, also
    // from root, who passes every permission check.
    return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

FileVersion SaveMemoFile(const BroltMemoData& data, const std::string& path, bool makeBackup,
                         const FileVersion* expected) {
    if (const std::size_t first = memo_format::MemoReadAsTemplate(data);
        first != BroltMemoData::npos) {
        throw book_unwritable(std::string(data.HeadwordAt(first)), data.Encoding());
    }
    // The names are formed before anything is written: once the new file is
    // in place, nothing may fail (running out of memory included).
    const std::string target = SaveTarget(path);
    const std::string directory = DirectoryOf(target);
    BookLock lock(path);  // held already by a writer that read the book first
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        throw file_error(MessageId::NotSaved, target, EISDIR);
    }
    if (replacing && !S_ISREG(old.st_mode)) {
        // Renaming over a pipe or a device would replace the pipe or device itself.
        throw file_error(MessageId::NotSaved, target, FileProblem::SpecialFile);
    }
    if (replacing && IsReadOnlyBook(target)) {
        throw file_error(MessageId::NotSaved, target, FileProblem::ReadOnly);
    }
    std::string backup = makeBackup ? BackupName(target) : std::string();
    if (!backup.empty() && SameFile(backup, target)) {
        backup.clear();  // another name of the file itself (a case-blind file system)
    }
    RemoveStaleTemporaries(target);
    FileVersion written;
    try {
        const std::string temp = WriteTemporary(data, target, replacing ? &old : nullptr, written);
        try {
            if (expected && !StillThere(*expected, target)) {
                throw book_changed(target);
            }
            PutInPlace(temp, target, backup, directory);
            written = VersionAfterRename(written, target);
        } catch (...) {
            ::unlink(temp.c_str());  // gone already if it took the name
            throw;
        }
    } catch (const os_error& e) {
        throw file_error(MessageId::NotSaved, target, e.code);
    } catch (const backup_error& e) {
        throw file_error(e.id, backup, e.code);
    }
    return written;
}
