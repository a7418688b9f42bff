#pragma once

// The memo file format read the plainest way, in one pass over the whole
// file held in memory, for tests and fuzzers to hold the real reader (which
// reads large books in stretches on several threads) against.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memo/BroltMemoData.h"
#include "support/Collation.h"
#include "support/Cp932.h"
#include "support/TextEncoding.h"

struct ReferenceBook {
    std::vector<std::pair<std::string, std::string>> memos;  // in key order
    std::string templateHeadword;
    std::string templateContent;
    std::string unreadTail;
    MemoLoadReport report;
};

// Whether the reader takes `text` (the file before any 0x1A) for UTF-8 at a
// look: up to 64 KiB from its first byte beyond ASCII, with the CRs that end
// no line dropped, are valid UTF-8 and hold a character beyond ASCII. A
// sequence the 64 KiB cut short counts as valid where the text goes on.
inline bool LooksUtf8(std::string_view text) {
    constexpr std::size_t kLook = 64 << 10;
    const auto first = std::find_if(text.begin(), text.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (first == text.end()) {
        return false;
    }
    const std::string_view window =
        text.substr(static_cast<std::size_t>(first - text.begin()), kLook);
    const bool cut = static_cast<std::size_t>(text.end() - first) > kLook;
    std::string read;
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (window[i] != '\r' || (i + 1 < window.size() && window[i + 1] == '\n')) {
            read += window[i];
        }
    }
    if (text_encoding::CountInvalidUtf8(read) == 0) {
        return true;
    }
    // Cut short: some continuation bytes would complete the last sequence
    // (the second byte of E0, ED, F0 and F4 has a narrower range).
    for (const char c : {'\x80', '\x90', '\xA0'}) {
        for (std::size_t k = 1; cut && k <= 3; ++k) {
            if (text_encoding::CountInvalidUtf8(read + std::string(k, c)) == 0) {
                return true;
            }
        }
    }
    return false;
}

// The file read in `encoding`, as ReadReference says.
inline ReferenceBook ReadReferenceAs(std::string_view file, TextEncoding encoding, bool bom);

// The reader's rule: a file that begins with UTF-8's byte-order mark is
// UTF-8; one that looks UTF-8 (LooksUtf8) is read as UTF-8, and read again
// as Shift-JIS when its texts then hold bytes not valid UTF-8; any other is
// Shift-JIS.
inline ReferenceBook ReadReference(std::string_view file) {
    const std::string_view text = file.substr(0, file.find('\x1A'));
    if (text.starts_with(text_encoding::kUtf8Bom)) {
        return ReadReferenceAs(file, TextEncoding::Utf8, true);
    }
    if (LooksUtf8(text)) {
        ReferenceBook book = ReadReferenceAs(file, TextEncoding::Utf8, false);
        if (book.report.invalidBytes == 0) {
            return book;
        }
    }
    return ReadReferenceAs(file, TextEncoding::Cp932, false);
}

inline ReferenceBook ReadReferenceAs(std::string_view file, TextEncoding encoding, bool bom) {
    ReferenceBook book;
    MemoLoadReport& report = book.report;
    // 0x1A ends the input; what follows is kept as it is.
    if (const std::size_t end = file.find('\x1A'); end != std::string_view::npos) {
        book.unreadTail = file.substr(end + 1);
        report.unreadBytes = book.unreadTail.size();
        report.endMark = static_cast<std::int64_t>(end);
        file = file.substr(0, end);
    }
    // The byte-order mark is no text.
    report.encoding = encoding;
    report.byteOrderMark = bom;
    if (bom) {
        file.remove_prefix(text_encoding::kUtf8Bom.size());
    }
    // CR dropped wherever it stands; LF ends a line; a last line without LF
    // counts unless empty. A file without LF but with CR: CR ends a line.
    report.crLineEnds =
        file.find('\n') == std::string_view::npos && file.find('\r') != std::string_view::npos;
    const char lineEnd = report.crLineEnds ? '\r' : '\n';
    std::vector<std::string> lines(1);
    for (char c : file) {
        if (c == lineEnd) {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    // Records: a headword line, then content lines up to an empty one.
    // Records beginning with "T>" are the template until the first memo; the
    // last of them is it, and the earlier ones are memos under their whole
    // first line.
    std::map<std::string, std::size_t> byKey;
    std::vector<std::pair<std::string, std::string>> memos;
    auto addMemo = [&](const std::string& headword, const std::string& content) {
        const auto [it, added] = byKey.try_emplace(CollationKey(headword, encoding), memos.size());
        if (added) {
            memos.emplace_back(headword, content);
        } else {
            memos[it->second].second += content;
            ++report.duplicates;
        }
    };
    bool memoSeen = false;
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].empty()) {
            ++i;
            continue;
        }
        const std::string headword = lines[i++];
        std::string content;
        while (i < lines.size() && !lines[i].empty()) {
            content += lines[i++] + "\n";
        }
        ++report.records;
        report.nulBytes +=
            static_cast<std::size_t>(std::count(headword.begin(), headword.end(), '\0') +
                                     std::count(content.begin(), content.end(), '\0'));
        report.invalidBytes += text_encoding::CountInvalid(encoding, headword) +
                               text_encoding::CountInvalid(encoding, content);
        if (!memoSeen && headword.starts_with("T>")) {
            if (report.templateFound) {
                addMemo("T>" + book.templateHeadword, book.templateContent);
                ++report.templatesKept;
            }
            book.templateHeadword = headword.substr(2);
            book.templateContent = content;
            report.templateFound = true;
            continue;
        }
        memoSeen = true;
        addMemo(headword, content);
    }
    for (const auto& [key, index] : byKey) {
        book.memos.push_back(std::move(memos[index]));
    }
    return book;
}
