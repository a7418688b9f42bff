// The memo file reader on any bytes: it must neither crash nor leak, it must
// read what the format read in one plain pass gives (the fuzzers' build reads
// even small inputs in stretches on several threads), in the encoding that
// pass finds, its store must hold what the format allows, and what the writer
// makes of it must read back to the same book in the same encoding (a UTF-8
// book's byte-order mark and the unread tail included), and be written again
// byte for byte. Its search, exact and (in Shift-JIS) loose, must find what
// plain walks over the texts find.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../core/LooseReference.h"
#include "../core/ReferenceReader.h"
#include "FuzzCheck.h"
#include "memo/BroltMemoData.h"
#include "memo/MemoFormat.h"
#include "memo/MemoSearch.h"
#include "support/Cp932.h"
#include "support/TextEncoding.h"

namespace {

// An in-memory file with a path the reader can open.
class MemoryFile {
  public:
    MemoryFile() : fd(memfd_create("memo", 0)), path("/proc/self/fd/" + std::to_string(fd)) {
        FUZZ_CHECK(fd >= 0);
    }
    void Set(const std::uint8_t* data, std::size_t size) {
        FUZZ_CHECK(ftruncate(fd, 0) == 0);
        FUZZ_CHECK(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    }
    std::string Bytes() const {
        std::string bytes(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
        FUZZ_CHECK(pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
        return bytes;
    }
    void Write(const BroltMemoData& data) {
        FUZZ_CHECK(ftruncate(fd, 0) == 0);
        FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
        data.WriteTo(fd);
    }

    int fd;
    std::string path;
};

bool SameBook(const BroltMemoData& a, const BroltMemoData& b) {
    if (a.Count() != b.Count() || a.TemplateHeadword() != b.TemplateHeadword() ||
        a.TemplateContent() != b.TemplateContent() || a.UnreadTail() != b.UnreadTail()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Count(); ++i) {
        if (a.HeadwordAt(i) != b.HeadwordAt(i) || a.ContentAt(i) != b.ContentAt(i)) {
            return false;
        }
    }
    return a.Encoding() == b.Encoding() && a.ByteOrderMark() == b.ByteOrderMark();
}

// Loaded content: lines that each end in LF, none empty, no CR.
bool LoadedContent(std::string_view text) {
    if (text.find('\r') != std::string_view::npos || text.find("\n\n") != std::string_view::npos) {
        return false;
    }
    return text.empty() || (text.front() != '\n' && text.back() == '\n');
}

// Does `needle` occur in `hay` at a character boundary? Walks the text
// character by character, independently of the store's search: in
// Shift-JIS a lead byte takes the next, in UTF-8 a character begins at any
// byte that does not continue one.
bool NaiveContains(std::string_view hay, std::string_view needle, TextEncoding encoding) {
    for (std::size_t i = 0; i + needle.size() <= hay.size();) {
        const auto b = static_cast<unsigned char>(hay[i]);
        const bool begins = encoding == TextEncoding::Cp932 || (b & 0xC0) != 0x80;
        if (begins && hay.compare(i, needle.size(), needle) == 0) {
            return true;
        }
        i += encoding == TextEncoding::Cp932 && cp932::IsLeadByte(b) && i + 1 < hay.size() ? 2 : 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile input;
    static MemoryFile output;
    input.Set(data, size);

    BroltMemoData book;
    MemoLoadReport report;
    std::size_t duplicates = book.LoadFromFile(input.path, &report);
    FUZZ_CHECK(duplicates == report.duplicates);
    FUZZ_CHECK(report.records >= book.Count() + duplicates);
    const ReferenceBook expected =
        ReadReference(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(book.Count() == expected.memos.size());
    for (std::size_t i = 0; i < book.Count(); ++i) {
        FUZZ_CHECK(book.HeadwordAt(i) == expected.memos[i].first);
        FUZZ_CHECK(book.ContentAt(i) == expected.memos[i].second);
    }
    FUZZ_CHECK(book.TemplateHeadword() == expected.templateHeadword);
    FUZZ_CHECK(book.TemplateContent() == expected.templateContent);
    FUZZ_CHECK(book.UnreadTail() == expected.unreadTail);
    FUZZ_CHECK(report.records == expected.report.records);
    FUZZ_CHECK(report.duplicates == expected.report.duplicates);
    FUZZ_CHECK(report.templateFound == expected.report.templateFound);
    FUZZ_CHECK(report.nulBytes == expected.report.nulBytes);
    FUZZ_CHECK(report.invalidBytes == expected.report.invalidBytes);
    FUZZ_CHECK(report.unreadBytes == expected.report.unreadBytes);
    FUZZ_CHECK(report.endMark == expected.report.endMark);
    FUZZ_CHECK(report.templatesKept == expected.report.templatesKept);
    FUZZ_CHECK(report.crLineEnds == expected.report.crLineEnds);
    FUZZ_CHECK(report.encoding == expected.report.encoding);
    FUZZ_CHECK(report.byteOrderMark == expected.report.byteOrderMark);
    FUZZ_CHECK(book.Encoding() == report.encoding && book.ByteOrderMark() == report.byteOrderMark);
    FUZZ_CHECK(LoadedContent(book.TemplateContent()));
    FUZZ_CHECK(book.TemplateHeadword().find_first_of("\r\n") == std::string::npos);
    for (std::size_t i = 0; i < book.Count(); ++i) {
        std::string_view headword = book.HeadwordAt(i);
        FUZZ_CHECK(!headword.empty());
        FUZZ_CHECK(headword.find_first_of(std::string_view("\r\n\x1a", 3)) == std::string::npos);
        FUZZ_CHECK(LoadedContent(book.ContentAt(i)));
        FUZZ_CHECK(book.IndexOf(headword) == i);  // sorted, unique, found again
    }

    // Written and read again: the same book, unless every memo begins with
    // the template marker, so that the first would be taken for the template
    // (a limit of the format, which the save refuses).
    output.Write(book);
    const std::string written = output.Bytes();
    if (memo_format::MemoReadAsTemplate(book) == BroltMemoData::npos) {
        BroltMemoData again;
        MemoLoadReport againReport;
        FUZZ_CHECK(again.LoadFromFile(output.path, &againReport) == 0);
        FUZZ_CHECK(againReport.templatesKept == 0 && !againReport.crLineEnds);
        FUZZ_CHECK(SameBook(book, again));
        output.Write(again);
        FUZZ_CHECK(output.Bytes() == written);
    }

    // The search matches at character boundaries only. (A text searched
    // for in UTF-8 begins with a character: one that begins inside one is
    // no text anyone types.)
    const TextEncoding encoding = book.Encoding();
    std::string_view needle(reinterpret_cast<const char*>(data),
                            size > 0 ? std::min<std::size_t>(1 + data[0] % 3, size) : 0);
    if (size > 0 && text_encoding::IsCharBoundary(encoding, needle, 0)) {
        std::vector<std::size_t> hits;
        book.FindMemoIndexes(needle, hits);
        std::size_t next = 0;
        for (std::size_t i = 0; i < book.Count(); ++i) {
            bool holds = NaiveContains(book.HeadwordAt(i), needle, encoding) ||
                         NaiveContains(book.ContentAt(i), needle, encoding);
            bool found = next < hits.size() && hits[next] == i;
            FUZZ_CHECK(holds == found);
            next += found;
        }
        FUZZ_CHECK(next == hits.size());
    }

    // Loosely: as folding both texts whole and comparing plainly, with the
    // spans in the bytes of the text searched (the plain fold is Shift-JIS's).
    if (size > 0 && encoding == TextEncoding::Cp932) {
        std::vector<std::size_t> hits;
        book.FindMemoIndexes(needle, hits, MatchMode::Loose);
        std::size_t next = 0;
        for (std::size_t i = 0; i < book.Count(); ++i) {
            const std::vector<MatchSpan> spans = PlainLooseSpans(book.ContentAt(i), needle);
            FUZZ_CHECK(FindMatches(book.ContentAt(i), needle, MatchMode::Loose) == spans);
            bool holds = !spans.empty() || !PlainLooseSpans(book.HeadwordAt(i), needle).empty();
            bool found = next < hits.size() && hits[next] == i;
            FUZZ_CHECK(holds == found);
            next += found;
        }
        FUZZ_CHECK(next == hits.size());
    }
    return 0;
}
