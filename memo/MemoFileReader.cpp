// Reading memo files. The format's CR dropping and its 0x1A end of input are
// done here, byte for byte, not by a text-mode stream. What follows the 0x1A
// is kept as it is (the store's unread tail), and a file whose line ends are
// CR alone is read with CR as its line end, so that no text is lost to
// either.
//
// A large book is read by as many threads as there are cores, each taking one
// stretch of the file through every step: reading, collation keys, the count
// of signs of a file that is no memo book, and the records (in an arena of
// the stretch's own: RecordArena.h). A stretch begins at a line that follows
// an empty one: a record ends at an empty line, and after one a reader is in
// the same state wherever it stands, so the stretches read exactly as one
// pass would. The template records, which come before the first memo, are
// read first; the stretches are joined in file order.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "memo/BroltMemoData.h"
#include "memo/LineReader.h"
#include "memo/MemoFormat.h"
#include "memo/MemoRecord.h"
#include "memo/RecordSort.h"
#include "support/Collation.h"
#include "support/Cp932.h"
#include "support/FileDescriptor.h"
#include "support/FileError.h"
#include "support/GrowVector.h"
#include "support/Message.h"
#include "support/Parallel.h"
#include "support/TextEncoding.h"

namespace {

using memo_reading::kToEnd;
using memo_reading::LineReader;
using memo_reading::RecordText;
using memo_reading::SortAndMerge;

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

// Owns the records of a store that is being built, most of them in its arena.
struct RecordList {
    BroltMemoData::RecordVector items;
    RecordArena arena;
    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    ~RecordList() {
        for (auto* r : items) {
            BroltMemoData::Record::Destroy(r);
        }
    }
};

// Reads the records of one stretch of a memo file, or the template records
// at its start: reads, computes the collation keys, counts the signs of a
// file that is no memo book and makes the records, in file order.
class StretchReader {
  public:
    // `keys` makes the collation keys on a thread other than the loading
    // one; null on that one. `size` is the stretch's size in bytes, as far
    // as it is known: its records take about half as much again (their
    // collation keys), which their arena makes room for at once.
    StretchReader(int fd, off_t begin, off_t end, bool crLineEnds, TextEncoding encoding,
                  CollationKeyMaker* keys, off_t size = 0)
        : lines(fd, begin, end, crLineEnds), encoding_(encoding), keys_(keys) {
        records.arena = RecordArena(static_cast<std::size_t>(size) / 2 * 3);
    }

    // Reads the template records at the start of the file and stops before
    // the first memo: returns that memo's offset in the file, or -1 when the
    // input ends first. The last template record is the template; each
    // earlier one stays as a memo named by its whole first line, which the
    // writer can hold behind the template, so that a save loses none.
    off_t ReadTemplate() {
        off_t start = 0;
        off_t first = -1;
        while (NextRecord(start)) {
            const std::string_view headword = text_.View().substr(0, headwordLength_);
            if (!memo_format::BeginsWithMarker(headword)) {
                first = start;  // read again by the stretch that begins there
                break;
            }
            ++stats.records;
            if (stats.templateFound) {
                key_.clear();
                templateHeadword.insert(0, memo_format::kTemplateMarker);
                AppendCollationKey(templateHeadword, key_, encoding_);
                Add(templateHeadword, templateContent);
                ++stats.templatesKept;
            }
            templateHeadword.assign(headword.substr(memo_format::kTemplateMarker.size()));
            templateContent.assign(text_.View().substr(headwordLength_));
            stats.templateFound = true;
            stats.nulBytes += text_.nulBytes;
            stats.invalidBytes += text_encoding::CountInvalid(encoding_, headword) +
                                  text_encoding::CountInvalid(encoding_, templateContent);
        }
        EndRun();
        return first;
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
        const std::string_view headword = text_.View().substr(0, headwordLength_);
        const std::string_view content = text_.View().substr(headwordLength_);
        key_.clear();
        const std::size_t invalid = keys_ ? keys_->Append(headword, key_, encoding_)
                                          : AppendCollationKey(headword, key_, encoding_);
        stats.nulBytes += text_.nulBytes;
        // Whether the memo holds half-width kana, found as its bytes are
        // checked; a UTF-8 book's may hold anything (no search asks).
        bool oneByteKana = true;
        std::size_t contentInvalid = 0;
        if (encoding_ == TextEncoding::Cp932) {
            contentInvalid = cp932::CountInvalid(content, oneByteKana);
            oneByteKana = oneByteKana || cp932::HasOneByteKana(headword);
        } else {
            contentInvalid = text_encoding::CountInvalid(encoding_, content);
        }
        stats.invalidBytes += invalid + contentInvalid;
        Add(headword, content, oneByteKana);
    }

    // Makes the record of a memo whose collation key is in key_, or joins a
    // duplicate right behind its first record to it at once.
    void Add(std::string_view headword, std::string_view content, int oneByteKana = -1) {
        using Record = BroltMemoData::Record;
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
        records.items.push_back(
            oneByteKana < 0
                ? Record::Make(records.arena, key_, headword, content)
                : Record::Make(records.arena, key_, headword, content, oneByteKana != 0));
    }

    // The last record takes the content of the duplicates behind it.
    void EndRun() {
        using Record = BroltMemoData::Record;
        if (inRun_) {
            Record* last = records.items.back();
            records.items.back() = Record::Make(records.arena, last->Key(), last->Headword(), run_);
            Record::Destroy(last);
            inRun_ = false;
            if (run_.capacity() > (1 << 20)) {
                run_ = std::string();  // one long run must not hold memory for good
            }
        }
    }

    TextEncoding encoding_;
    CollationKeyMaker* keys_;
    RecordText text_;  // the record: its headword, then its content
    std::size_t headwordLength_ = 0;
    std::string key_;
    bool inRun_ = false;  // duplicates behind the last record, their content in run_
    std::string run_;
};

// The offset of the first line at or after `from` that follows an empty line
// (LF, any CRs, LF; with CR line ends, CR CR): a record begins there or
// later, and a reader starting there reads on as one that came from the
// start would. -1 for none before `limit`.
off_t StretchStart(int fd, off_t from, off_t limit, bool crLineEnds) {
    const char lineEnd = crLineEnds ? '\r' : '\n';
    std::string buffer(64 << 10, '\0');
    bool afterEnd = false;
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
            if (afterEnd && c == lineEnd) {
                return at + i + 1;
            }
            if (c == lineEnd) {
                afterEnd = true;
            } else if (c != '\r') {
                afterEnd = false;
            }
        }
        at += got;
    }
    return -1;
}

// Where the stretches of the memos from `first` on begin, for as many
// threads as the machine has cores and the file is worth.
std::vector<off_t> StretchStarts(int fd, off_t first, off_t size, bool crLineEnds) {
    std::vector<off_t> starts = {first};
    const std::size_t cores =
        kStretchesPerCore ? std::max(1u, std::thread::hardware_concurrency()) : kMaxStretches;
    const auto worth = static_cast<std::size_t>(std::max<off_t>(1, (size - first) / kMinStretch));
    const std::size_t count = std::min({cores, worth, kMaxStretches});
    for (std::size_t k = 1; k < count; ++k) {
        const off_t target =
            first + (size - first) / static_cast<off_t>(count) * static_cast<off_t>(k);
        const off_t start = StretchStart(fd, std::max(target, starts.back() + 1), size, crLineEnds);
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
FileProblem NotARegularFile(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return FileProblem::NamedPipe;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileProblem::Device;
    }
    return FileProblem::NotRegularFile;
}

// Opens a memo file for reading. A pipe or a device is refused at once:
// opening a pipe would wait for a writer, reading a device might never end.
int OpenBook(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw file_error(MessageId::FileAccessError, path,
                         EISDIR);  // it opens, but cannot be read
    }
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw file_error(MessageId::CannotOpen, path, NotARegularFile(info.st_mode));
    }
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw file_error(MessageId::CannotOpen, path, errno);
    }
    // Checked again on what was opened: the name may have changed meanwhile.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw file_error(MessageId::CannotOpen, path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw file_error(MessageId::CannotOpen, path, NotARegularFile(info.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads up to `size` bytes at `at`; the count, 0 at the end of the file.
std::size_t ReadAt(int fd, char* buffer, std::size_t size, off_t at, const std::string& path) {
    ssize_t got;
    do {
        got = ::pread(fd, buffer, size, at);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        throw file_error(MessageId::FileAccessError, path, errno);
    }
    return static_cast<std::size_t>(got);
}

// Whether the file's line ends are CR alone: it holds a CR but no LF before
// its first 0x1A (old Mac files). A memo book has an LF in its first line,
// so the look ends in the first piece read; only a file without any LF is
// read through.
bool HasCrLineEnds(int fd, const std::string& path) {
    std::string buffer(64 << 10, '\0');
    bool cr = false;
    for (off_t at = 0;;) {
        const std::size_t got = ReadAt(fd, buffer.data(), buffer.size(), at, path);
        if (got == 0) {
            return cr;
        }
        const char* bytes = buffer.data();
        const void* lf = std::memchr(bytes, '\n', got);
        const std::size_t before =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) : got;
        if (const void* mark = std::memchr(bytes, memo_format::kEndOfInput, before)) {
            const auto upTo = static_cast<std::size_t>(static_cast<const char*>(mark) - bytes);
            return cr || std::memchr(bytes, '\r', upTo) != nullptr;
        }
        if (lf) {
            return false;
        }
        cr = cr || std::memchr(bytes, '\r', got) != nullptr;
        at += static_cast<off_t>(got);
    }
}

// The bytes after the 0x1A at `mark`, as they are.
std::string ReadTail(int fd, off_t mark, off_t sizeSeen, const std::string& path) {
    // One byte of room more than expected, so that the end shows at once.
    std::string tail(static_cast<std::size_t>(std::max<off_t>(0, sizeSeen - mark - 1)) + 1, '\0');
    std::size_t size = 0;
    for (off_t at = mark + 1;;) {
        if (size == tail.size()) {
            tail.resize(2 * tail.size());  // the file grew meanwhile
        }
        const std::size_t got = ReadAt(fd, tail.data() + size, tail.size() - size, at, path);
        if (got == 0) {
            break;
        }
        size += got;
        at += static_cast<off_t>(got);
    }
    tail.resize(size);
    return tail;
}

// What the file's first bytes say of its encoding (text_encoding::Detect):
// its byte-order mark, or up to 64 KiB from its first byte that is not
// ASCII, before any 0x1A (what follows one is no text).
text_encoding::Detected DetectEncoding(int fd, const std::string& path) {
    constexpr std::size_t kLook = 64 << 10;
    std::string buffer(kLook, '\0');
    std::string window;
    for (off_t at = 0;;) {
        const std::size_t got = ReadAt(fd, buffer.data(), buffer.size(), at, path);
        std::string_view piece(buffer.data(), got);
        if (at == 0 && piece.starts_with(text_encoding::kUtf8Bom)) {
            return {TextEncoding::Utf8, true};
        }
        const std::size_t mark = piece.find(memo_format::kEndOfInput);
        const bool ends = got == 0 || mark != std::string_view::npos;
        piece = piece.substr(0, mark);
        if (window.empty()) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
            const auto* first = std::find_if(bytes, bytes + piece.size(),
                                             [](unsigned char b) { return b >= 0x80; });
            piece.remove_prefix(static_cast<std::size_t>(first - bytes));
        }
        window.append(piece.substr(0, kLook - window.size()));
        if (ends || window.size() >= kLook) {
            const bool wholeFile = ends && window.size() < kLook;
            // The window begins inside the file, where a U+FEFF is a
            // character of the text and no byte-order mark (that one stands
            // at offset 0, looked for above): an ASCII byte before it stands
            // for those it follows.
            window.insert(window.begin(), '\n');
            return text_encoding::Detect(window, wholeFile);
        }
        at += static_cast<off_t>(got);
    }
}

}  // namespace

std::size_t BroltMemoData::LoadFromFile(const std::string& path, MemoLoadReport* report) {
    FileDescriptor fd(OpenBook(path));
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
        throw file_error(MessageId::FileAccessError, path, errno);
    }
    const bool crLineEnds = HasCrLineEnds(fd.get(), path);
    const text_encoding::Detected detected = DetectEncoding(fd.get(), path);

    // What one read of the file makes.
    struct Loaded {
        RecordList all;
        std::string templateHeadword;
        std::string templateContent;
        std::string tail;
        MemoLoadReport stats;
    };
    auto read = [&](TextEncoding inEncoding, bool bom) {
        auto loaded = std::make_unique<Loaded>();
        MemoLoadReport& stats = loaded->stats;
        RecordList& all = loaded->all;
        const off_t begin = bom ? static_cast<off_t>(text_encoding::kUtf8Bom.size()) : 0;
        StretchReader head(fd.get(), begin, kToEnd, crLineEnds, inEncoding, nullptr);
        const off_t firstMemo = head.ReadTemplate();
        stats = head.stats;
        stats.crLineEnds = crLineEnds;
        stats.encoding = inEncoding;
        stats.byteOrderMark = bom;
        off_t endMark = head.lines.EndMark();
        if (head.lines.Failed()) {
            throw file_error(MessageId::FileAccessError, path, head.lines.Error());
        }
        // The memos, stretch by stretch on threads of their own; the first on
        // this thread, the others with copies of its collator.
        std::vector<std::unique_ptr<CollationKeyMaker>> keys;
        std::vector<std::unique_ptr<StretchReader>> stretches;
        if (firstMemo >= 0) {
            endMark = -1;  // the stretches find it again if it lies ahead
            const std::vector<off_t> starts =
                StretchStarts(fd.get(), firstMemo, info.st_size, crLineEnds);
            for (std::size_t i = 0; i < starts.size(); ++i) {
                keys.push_back(i == 0 ? nullptr : std::make_unique<CollationKeyMaker>());
                const off_t end = i + 1 < starts.size() ? starts[i + 1] : kToEnd;
                stretches.push_back(std::make_unique<StretchReader>(
                    fd.get(), starts[i], end, crLineEnds, inEncoding, keys[i].get(),
                    std::max<off_t>(0, (end == kToEnd ? info.st_size : end) - starts[i])));
            }
            RunInParallel(stretches.size(),
                          [&stretches](std::size_t i) { stretches[i]->ReadMemos(); });
        }

        // Joined in file order, up to the stretch where a 0x1A ended the input;
        // the template records kept as memos come first.
        std::size_t used = 0;
        std::size_t total = head.records.items.size();
        bool sorted = head.sorted;
        while (used < stretches.size()) {
            const StretchReader& s = *stretches[used++];
            if (s.lines.Failed()) {
                throw file_error(MessageId::FileAccessError, path, s.lines.Error());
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
        all.items.reserve(total);
        for (std::size_t i = 0; i <= used; ++i) {
            RecordList& list = (i == 0 ? head : *stretches[i - 1]).records;
            // The arena first: whatever fails, each record can still be looked at.
            all.arena.Adopt(std::move(list.arena));
            BroltMemoData::RecordVector& items = list.items;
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
            loaded->tail = ReadTail(fd.get(), endMark, info.st_size, path);
            stats.endMark = endMark;
            stats.unreadBytes = loaded->tail.size();
        }
        if (!sorted) {
            stats.duplicates += SortAndMerge(all.items);
        }
        loaded->templateHeadword = std::move(head.templateHeadword);
        loaded->templateContent = std::move(head.templateContent);
        return loaded;
    };

    std::unique_ptr<Loaded> loaded = read(detected.encoding, detected.bom);
    if (detected.encoding == TextEncoding::Utf8 && !detected.bom &&
        loaded->stats.invalidBytes > 0) {
        // Its beginning looked like UTF-8, but the file is not: read as
        // Shift-JIS, as any file that is not UTF-8.
        loaded.reset();
        loaded = read(TextEncoding::Cp932, false);
    }
    ReplaceAll(std::move(loaded->all.items), std::move(loaded->all.arena),
               std::move(loaded->templateHeadword), std::move(loaded->templateContent),
               std::move(loaded->tail));
    loaded->all.items.clear();
    encoding = loaded->stats.encoding;
    byteOrderMark = loaded->stats.byteOrderMark;
    if (report) {
        *report = loaded->stats;
    }
    return loaded->stats.duplicates;
}
