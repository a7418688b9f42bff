/*
 * Writes a file through a hidden temporary beside the link's final target. The constructor creates
 * it with the replaced file's owner and permission bits, Write gathers bytes into a buffer of up
 * to 1 MiB, and Commit flushes, syncs, closes and renames it over the target. Every failure
 * removes the temporary and throws file_error with NotSaved, and the destructor removes it when
 * Commit was never reached.
 */
#include "support/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "support/FileError.h"
#include "support/SiblingFiles.h"

namespace {

// Large pieces keep the number of system calls low for big files.
constexpr std::size_t kBufferSize = 1 << 20;

mode_t NewFileMode() {
    // The umask can be read only by setting it, so it is set to 0 and put straight back; a mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::string path)
    : path_(std::move(path)), target_(FinalTarget(path_)) {
    struct stat old;
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        throw file_error(MessageId::NotSaved, path_, FileProblem::SpecialFile);
    }
    // Created 0600 so that no one else can open it before fchmod gives it its final bits.
    fd_ = CreateSibling(target_, ".new.", 0600, temp_);
    if (fd_ < 0) {
        throw file_error(MessageId::NotSaved, path_, errno);
    }
    if (replacing) {
        CopyOwnership(fd_, old);
    }
    if (::fchmod(fd_, replacing ? (old.st_mode & 07777) : NewFileMode()) != 0) {
        Fail(errno);
    }
    buffer_.reserve(kBufferSize);
}

SafeFileWriter::~SafeFileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

void SafeFileWriter::Fail(int error) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    throw file_error(MessageId::NotSaved, path_, error);
}

void SafeFileWriter::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
    }
    buffer_.append(bytes);
}

void SafeFileWriter::Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            Fail(n < 0 ? errno : EIO);
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void SafeFileWriter::Commit() {
    Flush();
    if (::fsync(fd_) != 0) {
        Fail(errno);
    }
    const int fd = fd_;
    // Cleared before close so that neither the destructor nor Fail closes it again; from here on
    // each failure unlinks the temporary itself.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        throw file_error(MessageId::NotSaved, path_, error);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        throw file_error(MessageId::NotSaved, path_, error);
    }
}
