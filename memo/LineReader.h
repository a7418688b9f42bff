#pragma once

// The lines of a memo file, as the reader takes them: CR bytes dropped
// wherever they stand, 0x1A ending the input, LF ending a line; in a file
// whose line ends are CR alone (no LF before its 0x1A), CR ends a line. A
// stretch of the file is read with pread, so that several readers share one
// descriptor.

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "support/ByteLanes.h"

namespace memo_reading {

constexpr std::size_t kChunk = 256 << 10;  // read at a time
constexpr off_t kToEnd = -1;               // a stretch that ends with the file
// The reader looks at this many bytes at a time.
constexpr std::size_t kStep = 2 * byte_lanes::kWidth;

// A record's text as it is read: `size` bytes of `bytes`, which always has
// room for a step more behind them.
struct RecordText {
    std::string bytes;
    std::size_t size = 0;
    std::size_t nulBytes = 0;  // among the bytes

    std::string_view View() const { return {bytes.data(), size}; }
    char* End() {
        if (bytes.size() < size + kStep) {
            bytes.resize(std::max(2 * bytes.size(), size + kStep));
        }
        return bytes.data() + size;
    }
};

// Splits a stretch of the input into lines: CR bytes dropped wherever they
// stand, 0x1A ending the input, LF ending a line; with `crLineEnds`, CR ends
// a line instead (such a file holds no LF). A last line without a line end
// still counts.
class LineReader {
  public:
    LineReader(int fd, off_t begin, off_t end, bool crLineEnds)
        : fd_(fd),
          limit_(end),
          next_(begin),
          crLineEnds_(crLineEnds),
          start_(begin),
          // Room for a step behind the bytes read.
          buffer_(std::make_unique<char[]>(kChunk + kStep)) {}

    // Appends the next line to `out`. False when the input has ended and no
    // line is left. 32 bytes at a time up to the next CR or LF: most lines
    // take one step.
    bool AppendLine(RecordText& out) {
        using byte_lanes::Bits;
        const std::size_t before = out.size;
        for (;;) {
            if (pos_ == end_ && (ended_ || !Fill())) {
                return out.size != before;  // the last line, ended by the input
            }
            const char* at = buffer_.get() + pos_;
            const byte_lanes::Bytes v[2] = {byte_lanes::Load(at),
                                            byte_lanes::Load(at + byte_lanes::kWidth)};
            auto bits = [&v](auto test) {
                return Bits(test(v[0])) | std::uint64_t{Bits(test(v[1]))} << byte_lanes::kWidth;
            };
            const std::size_t available = std::min(kStep, end_ - pos_);
            const std::uint64_t stops =
                bits([](byte_lanes::Bytes b) { return (b == '\n') | (b == '\r'); }) &
                Below(available);
            const std::size_t take =
                stops != 0 ? static_cast<std::size_t>(std::countr_zero(stops)) : available;
            std::memcpy(out.End(), at, kStep);  // only `take` count
            if (const std::uint64_t nuls =
                    bits([](byte_lanes::Bytes b) { return b == 0; }) & Below(take);
                nuls != 0) {
                out.nulBytes += static_cast<std::size_t>(std::popcount(nuls));
            }
            out.size += take;
            pos_ += take;
            if (stops != 0) {
                const char stop = buffer_[pos_++];
                if (stop == '\n' || crLineEnds_) {
                    return true;
                }
                if (pos_ < end_ && buffer_[pos_] == '\n') {  // the usual CR LF
                    ++pos_;
                    return true;
                }
            }
        }
    }

    // The file offset of the next byte to be read.
    off_t Offset() const { return start_ + static_cast<off_t>(pos_); }
    bool Failed() const { return failed_; }
    int Error() const { return error_; }
    // Where a 0x1A ended the input, as an offset in the file; -1 for none.
    off_t EndMark() const { return endMark_; }

  private:
    static std::uint64_t Below(std::size_t n) { return (std::uint64_t{1} << n) - 1; }

    // Reads the next piece of the stretch; false at its end or on an error.
    bool Fill();

    int fd_;
    off_t limit_;  // where the stretch ends, or kToEnd
    off_t next_;   // the file offset to read from next
    bool crLineEnds_;
    off_t start_ = 0;  // the file offset of the buffer's first byte
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    int error_ = 0;
    off_t endMark_ = -1;
};

}  // namespace memo_reading
