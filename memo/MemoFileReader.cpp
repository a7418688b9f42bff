// Reading memo files. The format's CR dropping and its 0x1A end of input are
// done here, byte for byte, not by a text-mode stream.
//
// A large book is read by as many threads as there are cores, each taking one
// stretch of the file through every step: reading, collation keys, the count
// of signs of a file that is no memo book, and the records. A stretch begins
// at a line that follows an empty one: a record ends at an empty line, and
// after one a reader is in the same state wherever it stands, so the
// stretches read exactly as one pass would. The template records, which come
// before the first memo, are read first; the stretches are joined in file
// order.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "memo/BroltMemoData.h"
#include "memo/FileDescriptor.h"
#include "memo/MemoFormat.h"
#include "memo/MemoRecord.h"
#include "support/ByteLanes.h"
#include "support/Collation.h"
#include "support/Cp932.h"
#include "support/FileError.h"
#include "support/GrowVector.h"
#include "support/Message.h"
#include "support/Parallel.h"

namespace {

constexpr std::size_t kChunk = 256 << 10;  // read at a time
constexpr off_t kToEnd = -1;
// A stretch of the file shorter than this is not worth a thread of its own.
// The fuzzers' build reads even their small inputs in several stretches.
#ifdef MEMO_SMALL_STRETCHES
constexpr off_t kMinStretch = 16;
constexpr bool kStretchesPerCore = false;
#else
constexpr off_t kMinStretch = 1 << 20;
constexpr bool kStretchesPerCore = true;
#endif
constexpr std::size_t kMaxStretches = 8;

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
// stand, 0x1A ending the input, LF ending a line. A last line without LF
// still counts.
class LineReader {
  public:
    LineReader(int fd, off_t begin, off_t end)
        : fd_(fd),
          limit_(end),
          next_(begin),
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
                if (stop == '\n') {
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

    bool Fill() {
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
        if (const void* eof = std::memchr(buffer_.get(), memo_format::kEndOfInput, end_)) {
            end_ = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_.get());
            endMark_ = start_ + static_cast<off_t>(end_);
            ended_ = true;
        }
        return true;
    }

    int fd_;
    off_t limit_;      // where the stretch ends, or kToEnd
    off_t next_;       // the file offset to read from next
    off_t start_ = 0;  // the file offset of the buffer's first byte
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    int error_ = 0;
    off_t endMark_ = -1;
};

// Owns the records of a store that is being built.
struct RecordList {
    std::vector<BroltMemoData::Record*> items;
    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    ~RecordList() {
        for (auto* r : items) {
            BroltMemoData::Record::Destroy(r);
        }
    }
};

// Big-endian key bytes from `at` on, `count` of them (up to eight), zero-padded.
std::uint64_t KeyWord(std::string_view key, std::size_t at, std::size_t count) {
    unsigned char bytes[8] = {};
    if (at < key.size()) {
        std::memcpy(bytes, key.data() + at, std::min(count, key.size() - at));
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        v = v << 8 | bytes[i];
    }
    return v;
}

// Fewer records than this sort faster than a second thread starts.
constexpr std::size_t kParallelSortFrom = 1 << 16;

// Sorting records by key, file order among equal keys: the first eight key
// bytes of each record beside its place in file order, sorted a byte at a
// time from the last (a radix sort: no comparisons, and stable). Where eight
// bytes are equal, and they often are, the next four decide; the records,
// which lie all over memory, are looked at only where those are equal too,
// rarely.
class RecordSort {
  public:
    explicit RecordSort(const std::vector<BroltMemoData::Record*>& recs)
        : recs_(recs),
          n_(recs.size()),
          prefix_(std::make_unique_for_overwrite<std::uint64_t[]>(n_)),
          more_(std::make_unique_for_overwrite<std::uint32_t[]>(n_)),
          order_(std::make_unique_for_overwrite<std::uint32_t[]>(n_)),
          prefixTo_(std::make_unique_for_overwrite<std::uint64_t[]>(n_)),
          orderTo_(std::make_unique_for_overwrite<std::uint32_t[]>(n_)) {}

    // Sorts: two halves on threads of their own, then merged.
    void Sort() {
        if (n_ < kParallelSortFrom) {
            SortRange(0, n_);
        } else {
            const std::size_t half = n_ / 2;
            RunInParallel(2,
                          [&](std::size_t i) { SortRange(i == 0 ? 0 : half, i == 0 ? half : n_); });
            std::size_t a = 0;
            std::size_t b = half;
            for (std::size_t to = 0; to < n_; ++to) {
                const std::size_t from = b == n_ || (a < half && !Less(b, a)) ? a++ : b++;
                prefixTo_[to] = prefix_[from];
                orderTo_[to] = order_[from];
            }
            prefix_.swap(prefixTo_);
            order_.swap(orderTo_);
        }
        prefixTo_.reset();  // room for what follows
        orderTo_.reset();
    }

    // The file-order place of the record at sorted position i.
    std::uint32_t Place(std::size_t i) const { return order_[i]; }
    // Whether the records at sorted positions i and j have equal keys.
    bool SameKey(std::size_t i, std::size_t j) const {
        return prefix_[i] == prefix_[j] && more_[order_[i]] == more_[order_[j]] &&
               recs_[order_[i]]->Key() == recs_[order_[j]]->Key();
    }

  private:
    // Whether sorted position i comes before j: by key, then by file order.
    bool Less(std::size_t i, std::size_t j) const {
        return prefix_[i] != prefix_[j] ? prefix_[i] < prefix_[j] : LessPlace(order_[i], order_[j]);
    }
    // The same for the records at file-order places a and b, prefixes equal.
    bool LessPlace(std::uint32_t a, std::uint32_t b) const {
        if (more_[a] != more_[b]) {
            return more_[a] < more_[b];
        }
        const int byKey = recs_[a]->Key().compare(recs_[b]->Key());
        return byKey != 0 ? byKey < 0 : a < b;
    }

    // Sorts the records at file-order places from..to-1 into sorted
    // positions from..to-1.
    void SortRange(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const std::string_view key = recs_[i]->Key();
            prefix_[i] = KeyWord(key, 0, 8);
            more_[i] = static_cast<std::uint32_t>(KeyWord(key, 8, 4));
            order_[i] = static_cast<std::uint32_t>(i);
        }
        for (unsigned shift = 0; shift < 64; shift += 8) {
            std::array<std::size_t, 257> start{};
            for (std::size_t i = from; i < to; ++i) {
                ++start[(prefix_[i] >> shift & 0xFF) + 1];
            }
            if (std::find(start.begin(), start.end(), to - from) != start.end()) {
                continue;  // this byte is the same in every prefix
            }
            start[0] = from;
            for (std::size_t d = 1; d < start.size(); ++d) {
                start[d] += start[d - 1];
            }
            for (std::size_t i = from; i < to; ++i) {
                const std::size_t at = start[prefix_[i] >> shift & 0xFF]++;
                prefixTo_[at] = prefix_[i];
                orderTo_[at] = order_[i];
            }
            std::copy(prefixTo_.get() + from, prefixTo_.get() + to, prefix_.get() + from);
            std::copy(orderTo_.get() + from, orderTo_.get() + to, order_.get() + from);
        }
        // Runs of equal prefixes by the rest: one order, with no two alike.
        for (std::size_t i = from; i < to;) {
            std::size_t j = i + 1;
            while (j < to && prefix_[j] == prefix_[i]) {
                ++j;
            }
            if (j - i > 1) {
                std::sort(order_.get() + i, order_.get() + j,
                          [this](std::uint32_t a, std::uint32_t b) { return LessPlace(a, b); });
            }
            i = j;
        }
    }

    const std::vector<BroltMemoData::Record*>& recs_;
    std::size_t n_;
    std::unique_ptr<std::uint64_t[]> prefix_;  // by sorted position
    std::unique_ptr<std::uint32_t[]> more_;    // key bytes 8 to 11, by file-order place
    std::unique_ptr<std::uint32_t[]> order_;   // file-order place, by sorted position
    std::unique_ptr<std::uint64_t[]> prefixTo_;
    std::unique_ptr<std::uint32_t[]> orderTo_;
};

// Brings records into key order, file order among equal keys, and merges
// equal keys into the first one. Returns the number of records merged.
std::size_t SortAndMerge(std::vector<BroltMemoData::Record*>& recs) {
    using Record = BroltMemoData::Record;
    if (recs.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many memos");
    }
    const std::size_t n = recs.size();
    RecordSort sort(recs);
    sort.Sort();

    // Equal keys are neighbours in sorted order; each run of them becomes
    // its first record. Every record stays in `recs` exactly once throughout,
    // so that a failed allocation leaves nothing for the owner to free twice
    // or to leak.
    std::vector<Record*> sorted;
    sorted.reserve(n);
    std::size_t merged = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && sort.SameKey(i, j)) {
            ++j;
        }
        if (j - i > 1) {
            const Record* first = recs[sort.Place(i)];
            std::string content;
            for (std::size_t k = i; k < j; ++k) {
                content.append(recs[sort.Place(k)]->Content());
            }
            Record* kept = Record::Make(first->Key(), first->Headword(), content);
            for (std::size_t k = i; k < j; ++k) {
                Record::Destroy(recs[sort.Place(k)]);
                recs[sort.Place(k)] = nullptr;
            }
            recs[sort.Place(i)] = kept;
            merged += j - i - 1;
        }
        i = j;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (Record* r = recs[sort.Place(i)]) {
            sorted.push_back(r);
        }
    }
    recs.swap(sorted);  // each record still held once
    return merged;
}

// Reads the records of one stretch of a memo file, or the template records
// at its start: reads, computes the collation keys, counts the signs of a
// file that is no memo book and makes the records, in file order.
class StretchReader {
  public:
    // `keys` makes the collation keys on a thread other than the loading
    // one; null on that one.
    StretchReader(int fd, off_t begin, off_t end, CollationKeyMaker* keys)
        : lines(fd, begin, end), keys_(keys) {}

    // Reads the template records at the start of the file and stops before
    // the first memo: returns that memo's offset in the file, or -1 when the
    // input ends first.
    off_t ReadTemplate() {
        off_t start = 0;
        while (NextRecord(start)) {
            const std::string_view headword = text_.View().substr(0, headwordLength_);
            if (!memo_format::BeginsWithMarker(headword)) {
                return start;  // read again by the stretch that begins there
            }
            ++stats.records;
            templateHeadword.assign(headword.substr(memo_format::kTemplateMarker.size()));
            templateContent.assign(text_.View().substr(headwordLength_));
            stats.templateFound = true;
            stats.nulBytes += text_.nulBytes;
            stats.invalidBytes +=
                cp932::CountInvalid(headword) + cp932::CountInvalid(templateContent);
        }
        return -1;
    }

    // Reads the stretch's records, all of them memos.
    void ReadMemos() {
        off_t start = 0;
        while (NextRecord(start)) {
            ++stats.records;
            Store();
        }
        EndRun();
    }

    LineReader lines;
    RecordList records;
    std::string templateHeadword;
    std::string templateContent;
    MemoLoadReport stats;
    bool sorted = true;  // keys ascending in file order

  private:
    // Reads the next record into text_: its headword, the first line that is
    // not empty (separators, however many), then its content, the lines up
    // to an empty one or the end, each with its LF. `start` receives the
    // headword's offset in the file. False when the input has ended.
    bool NextRecord(off_t& start) {
        text_.size = 0;
        text_.nulBytes = 0;
        bool more = true;
        while (more && text_.size == 0) {
            start = lines.Offset();
            more = lines.AppendLine(text_);
        }
        if (!more) {
            return false;
        }
        headwordLength_ = text_.size;
        for (;;) {
            const std::size_t lineStart = text_.size;
            if (!lines.AppendLine(text_) || text_.size == lineStart) {
                return true;
            }
            *text_.End() = '\n';
            ++text_.size;
        }
    }

    // Makes the record of text_, or joins a duplicate right behind its first
    // record to it at once.
    void Store() {
        using Record = BroltMemoData::Record;
        const std::string_view headword = text_.View().substr(0, headwordLength_);
        const std::string_view content = text_.View().substr(headwordLength_);
        key_.clear();
        const std::size_t invalid =
            keys_ ? keys_->Append(headword, key_) : AppendCollationKey(headword, key_);
        stats.nulBytes += text_.nulBytes;
        stats.invalidBytes += invalid + cp932::CountInvalid(content);
        if (!records.items.empty()) {
            const Record* last = records.items.back();
            if (key_ == last->Key()) {
                // A duplicate right behind its first record: its content
                // joins the run's, which makes one record when the run ends.
                if (!inRun_) {
                    run_.assign(last->Content());
                    inRun_ = true;
                }
                run_.append(content);
                ++stats.duplicates;
                return;
            }
            EndRun();  // which replaces the last record
            if (key_ < records.items.back()->Key()) {
                sorted = false;
            }
        }
        reserve_one_more(records.items);
        records.items.push_back(Record::Make(key_, headword, content));
    }

    // The last record takes the content of the duplicates behind it.
    void EndRun() {
        using Record = BroltMemoData::Record;
        if (inRun_) {
            Record* last = records.items.back();
            records.items.back() = Record::Make(last->Key(), last->Headword(), run_);
            Record::Destroy(last);
            inRun_ = false;
            if (run_.capacity() > (1 << 20)) {
                run_ = std::string();  // one long run must not hold memory for good
            }
        }
    }

    CollationKeyMaker* keys_;
    RecordText text_;  // the record: its headword, then its content
    std::size_t headwordLength_ = 0;
    std::string key_;
    bool inRun_ = false;  // duplicates behind the last record, their content in run_
    std::string run_;
};

// The offset of the first line at or after `from` that follows an empty line
// (LF, any CRs, LF): a record begins there or later, and a reader starting
// there reads on as one that came from the start would. -1 for none before
// `limit`.
off_t StretchStart(int fd, off_t from, off_t limit) {
    std::string buffer(64 << 10, '\0');
    bool afterLf = false;
    for (off_t at = from; at < limit;) {
        ssize_t got;
        do {
            got = ::pread(fd, buffer.data(),
                          std::min(buffer.size(), static_cast<std::size_t>(limit - at)), at);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            return -1;  // the readers meet the error, if it lasts
        }
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            if (afterLf && c == '\n') {
                return at + i + 1;
            }
            if (c == '\n') {
                afterLf = true;
            } else if (c != '\r') {
                afterLf = false;
            }
        }
        at += got;
    }
    return -1;
}

// Where the stretches of the memos from `first` on begin, for as many
// threads as the machine has cores and the file is worth.
std::vector<off_t> StretchStarts(int fd, off_t first, off_t size) {
    std::vector<off_t> starts = {first};
    const std::size_t cores =
        kStretchesPerCore ? std::max(1u, std::thread::hardware_concurrency()) : kMaxStretches;
    const auto worth = static_cast<std::size_t>(std::max<off_t>(1, (size - first) / kMinStretch));
    const std::size_t count = std::min({cores, worth, kMaxStretches});
    for (std::size_t k = 1; k < count; ++k) {
        const off_t target =
            first + (size - first) / static_cast<off_t>(count) * static_cast<off_t>(k);
        const off_t start = StretchStart(fd, std::max(target, starts.back() + 1), size);
        if (start < 0 || start >= size) {
            break;
        }
        starts.push_back(start);
    }
    return starts;
}

}  // namespace

namespace {

// What a path names when it is not a regular file, for the refusal.
std::string NotARegularFile(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "名前付きパイプ (FIFO) です。メモファイルではありません。";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "デバイスです。メモファイルではありません。";
    }
    return "通常のファイルではありません。";
}

// Opens a memo file for reading. A pipe or a device is refused at once:
// opening a pipe would wait for a writer, reading a device might never end.
int OpenBook(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw file_error(Message(MessageId::FileAccessError), path,
                         EISDIR);  // it opens, but cannot be read
    }
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw file_error(Message(MessageId::CannotOpen), path, NotARegularFile(info.st_mode));
    }
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw file_error(Message(MessageId::CannotOpen), path, errno);
    }
    // Checked again on what was opened: the name may have changed meanwhile.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw file_error(Message(MessageId::CannotOpen), path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw file_error(Message(MessageId::CannotOpen), path, NotARegularFile(info.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::size_t BroltMemoData::LoadFromFile(const std::string& path, MemoLoadReport* report) {
    FileDescriptor fd(OpenBook(path));
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
        throw file_error(Message(MessageId::FileAccessError), path, errno);
    }

    StretchReader head(fd.get(), 0, kToEnd, nullptr);
    const off_t firstMemo = head.ReadTemplate();
    MemoLoadReport stats = head.stats;
    off_t endMark = head.lines.EndMark();
    if (head.lines.Failed()) {
        throw file_error(Message(MessageId::FileAccessError), path, head.lines.Error());
    }

    // The memos, stretch by stretch on threads of their own; the first on
    // this thread, the others with copies of its collator.
    std::vector<std::unique_ptr<CollationKeyMaker>> keys;
    std::vector<std::unique_ptr<StretchReader>> stretches;
    if (firstMemo >= 0) {
        endMark = -1;  // the stretches find it again if it lies ahead
        const std::vector<off_t> starts = StretchStarts(fd.get(), firstMemo, info.st_size);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            keys.push_back(i == 0 ? nullptr : std::make_unique<CollationKeyMaker>());
            stretches.push_back(std::make_unique<StretchReader>(
                fd.get(), starts[i], i + 1 < starts.size() ? starts[i + 1] : kToEnd,
                keys[i].get()));
        }
        RunInParallel(stretches.size(), [&stretches](std::size_t i) { stretches[i]->ReadMemos(); });
    }

    // Joined in file order, up to the stretch where a 0x1A ended the input.
    std::size_t used = 0;
    std::size_t total = 0;
    bool sorted = true;
    while (used < stretches.size()) {
        const StretchReader& s = *stretches[used++];
        if (s.lines.Failed()) {
            throw file_error(Message(MessageId::FileAccessError), path, s.lines.Error());
        }
        stats.records += s.stats.records;
        stats.duplicates += s.stats.duplicates;
        stats.nulBytes += s.stats.nulBytes;
        stats.invalidBytes += s.stats.invalidBytes;
        total += s.records.items.size();
        sorted = sorted && s.sorted;
        if (s.lines.EndMark() >= 0) {
            endMark = s.lines.EndMark();
            break;
        }
    }
    RecordList all;
    all.items.reserve(total);
    for (std::size_t i = 0; i < used; ++i) {
        std::vector<Record*>& items = stretches[i]->records.items;
        std::size_t from = 0;
        if (!all.items.empty() && !items.empty()) {
            // The records on either side of where two stretches meet.
            Record* last = all.items.back();
            Record* first = items.front();
            if (first->Key() == last->Key()) {
                std::string joined(last->Content());
                joined.append(first->Content());
                all.items.back() = Record::Make(last->Key(), last->Headword(), joined);
                Record::Destroy(last);
                Record::Destroy(first);
                items.front() = nullptr;
                ++stats.duplicates;
                from = 1;
            } else if (first->Key() < last->Key()) {
                sorted = false;
            }
        }
        all.items.insert(all.items.end(), items.begin() + static_cast<std::ptrdiff_t>(from),
                         items.end());  // within the room reserved: cannot fail
        items.clear();
    }
    stretches.clear();  // frees the records of stretches behind a 0x1A

    if (endMark >= 0) {
        struct stat now;
        if (::fstat(fd.get(), &now) == 0 && now.st_size > endMark + 1) {
            stats.unreadBytes = static_cast<std::uint64_t>(now.st_size - endMark - 1);
        }
    }
    if (!sorted) {
        stats.duplicates += SortAndMerge(all.items);
    }
    ReplaceAll(std::move(all.items), std::move(head.templateHeadword),
               std::move(head.templateContent));
    all.items.clear();
    if (report) {
        *report = stats;
    }
    return stats.duplicates;
}
