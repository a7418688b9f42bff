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

struct ReferenceBook {
    std::vector<std::pair<std::string, std::string>> memos;  // in key order
    std::string templateHeadword;
    std::string templateContent;
    std::string unreadTail;
    MemoLoadReport report;
};

inline ReferenceBook ReadReference(std::string_view file) {
    ReferenceBook book;
    MemoLoadReport& report = book.report;
    // 0x1A ends the input; what follows is kept as it is.
    if (const std::size_t end = file.find('\x1A'); end != std::string_view::npos) {
        book.unreadTail = file.substr(end + 1);
        report.unreadBytes = book.unreadTail.size();
        report.endMark = static_cast<std::int64_t>(end);
        file = file.substr(0, end);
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
        const auto [it, added] = byKey.try_emplace(CollationKey(headword), memos.size());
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
        report.invalidBytes += cp932::CountInvalid(headword) + cp932::CountInvalid(content);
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
