/*
 * Refills the reader's buffer with pread from the offset it tracks, never moving the descriptor's
 * own position, and cuts the buffer short at the end-of-input byte.
 */
#include "memo/LineReader.h"

#include <unistd.h>

#include <cerrno>

#include "memo/MemoFormat.h"

namespace memo_reading {

bool LineReader::Fill() {
    std::size_t want = kChunk;
    if (limit_ != kToEnd) {
        want = std::min(want, static_cast<std::size_t>(limit_ - next_));
    }
    ssize_t got = 0;
    if (want > 0) {
        do {
            got = ::pread(fd_, buffer_.get(), want, next_);
        } while (got < 0 && errno == EINTR);
    }
    // Zero comes from a used-up stretch, where want is 0 and no read is made, or from the end of
    // the file. Only a negative result is a failure, and its errno is kept.
    if (got <= 0) {
        failed_ = got < 0;
        error_ = got < 0 ? errno : 0;
        ended_ = true;
        return false;
    }
    start_ = next_;
    next_ += got;
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    // The end-mark byte and everything after it are cut from end_, and ended_ stops any further
    // read.
    if (const void* eof = std::memchr(buffer_.get(), memo_format::kEndOfInput, end_)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_.get());
        endMark_ = start_ + static_cast<off_t>(end_);
        ended_ = true;
    }
    return true;
}

}  // namespace memo_reading
