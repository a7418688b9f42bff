/*
 * Checks memo headwords and content against the memo file's byte rules, turns each flaw into a
 * message, converts line ends, normalizes content, splits a headword off a text, makes unused
 * headwords and guards against a file whose memos would all be read as template. Each check
 * returns the first flaw with its byte offset, or an empty Check when none is found. The "T>"
 * checks follow the reader's rule that records beginning with the marker are template records
 * until the first memo.
 */
#include "memo/MemoFormat.h"

#include "memo/BroltMemoData.h"
#include "support/Collation.h"
#include "support/Cp932.h"
#include "support/Message.h"
#include "support/TextUtil.h"

namespace memo_format {
namespace {

// CR, LF and 0x1A are never trail bytes, so byte searches are exact.
Check CheckLineBytes(std::string_view line) {
    // A line break is reported before any 0x1A, even one that comes earlier: "\x1A\n" gives
    // LineBreak at 1.
    if (const std::size_t at = line.find_first_of("\r\n"); at != std::string_view::npos) {
        return {Flaw::LineBreak, at};
    }
    if (const std::size_t at = line.find(kEndOfInput); at != std::string_view::npos) {
        return {Flaw::EndOfInput, at};
    }
    return {};
}

}  // namespace

Check CheckHeadword(std::string_view headword) {
    if (headword.empty()) {
        return {Flaw::EmptyHeadword, 0};
    }
    return CheckLineBytes(headword);
}

Check CheckTemplateHeadword(std::string_view headword) {
    // Unlike a memo's headword, the template's may be empty; only its bytes are checked.
    return CheckLineBytes(headword);
}

Check CheckContent(std::string_view content) {
    // A 0x1A anywhere is reported before any CR problem.
    if (const std::size_t at = content.find(kEndOfInput); at != std::string_view::npos) {
        return {Flaw::EndOfInput, at};
    }
    for (std::size_t at = content.find('\r'); at != std::string_view::npos;
         at = content.find('\r', at + 1)) {
        // Each CR must be followed by an LF: "a\rb" gives LoneCarriageReturn at 1, and so does a
        // CR as the last byte.
        if (at + 1 == content.size() || content[at + 1] != '\n') {
            return {Flaw::LoneCarriageReturn, at};
        }
    }
    // A final line break begins no further line, so only the last line may be empty.
    std::size_t lineStart = 0;
    for (std::size_t at = content.find('\n'); at != std::string_view::npos;
         at = content.find('\n', lineStart)) {
        // A line of nothing or only a CR counts as empty. For "a\n\nb\n", the second LF at 2
        // starts a line at 2, and 3 is not the size 5, so EmptyLine at 2; for "a\n\n" the same LF
        // is the last byte and passes.
        const bool empty = at == lineStart || (at == lineStart + 1 && content[lineStart] == '\r');
        if (empty && at + 1 != content.size()) {
            return {Flaw::EmptyLine, lineStart};
        }
        lineStart = at + 1;
    }
    return {};
}

std::string Reason(Flaw flaw) {
    switch (flaw) {
        case Flaw::None:
            return {};
        case Flaw::EmptyHeadword:
            return Message(MessageId::NoHeadword);
        case Flaw::LineBreak:
            return "見出し語に改行を含めることはできません。";
        case Flaw::EndOfInput:
            return "文字 U+001A はメモファイルの終わりの印になるため、保存できません。";
        case Flaw::EmptyLine:
            return Message(MessageId::EmptyLine);
        case Flaw::LoneCarriageReturn:
            return "行末以外の CR (U+000D) はメモファイルに保存できません。";
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

std::string ContentWithLf(std::string_view content) {
    std::string text(content);
    // Only CR LF pairs shrink; a lone CR stays.
    replace_all("\r\n", "\n", text);
    return text;
}

std::string ContentWithCrLf(std::string_view content) {
    std::string text(content);
    replace_all("\n", "\r\n", text);
    return text;
}

std::string NormalizedContent(std::string_view text) {
    std::string content = ContentWithLf(text);
    // Trailing empty lines carry nothing; a text of empty lines only is no content.
    while (content.ends_with('\n')) {
        content.pop_back();
    }
    if (!content.empty()) {
        content.push_back('\n');
    }
    return content;
}

bool SplitHeadwordFromContent(std::string& headword, std::string& content) {
    // A headword already set leaves both strings as they are.
    if (!headword.empty()) {
        return false;
    }
    const std::size_t end = content.find('\n');
    headword = content.substr(0, end);
    // Without an LF, the whole text becomes the headword and the content becomes empty; "x\ny\n"
    // gives "x" and "y\n".
    content.erase(0, end == std::string::npos ? end : end + 1);
    return true;
}

std::string UniqueHeadword(const BroltMemoData& data, std::string_view headword) {
    std::string unique(headword);
    for (int n = 2; data.Exists(unique); ++n) {
        // Step by step: GCC 12 warns falsely (-Wrestrict) on a joined temporary.
        unique.assign(headword);
        unique += '(';
        unique += std::to_string(n);
        unique += ')';
    }
    return unique;
}

std::size_t MemoReadAsTemplate(const BroltMemoData& data) {
    // In a normal book the loop ends at the first memo.
    for (std::size_t i = 0; i < data.Count(); ++i) {
        if (!BeginsWithMarker(data.HeadwordAt(i))) {
            return BroltMemoData::npos;
        }
    }
    // 0 means the first memo would be read as template because every headword has the marker.
    return data.Count() == 0 ? BroltMemoData::npos : 0;
}

bool WritableWith(const BroltMemoData& data, std::string_view headword, std::string_view replaced) {
    if (!BeginsWithMarker(headword)) {
        return true;
    }
    const TextEncoding encoding = data.Encoding();
    const std::string replacedKey =
        replaced.empty() ? std::string() : CollationKey(replaced, encoding);
    // Passes when some memo without the marker remains; the memo being replaced, matched by
    // collation key, does not count.
    for (std::size_t i = 0; i < data.Count(); ++i) {
        const std::string_view other = data.HeadwordAt(i);
        if (!BeginsWithMarker(other) &&
            (replaced.empty() || CollationKey(other, encoding) != replacedKey)) {
            return true;
        }
    }
    return false;
}

std::string UnwritableReason(std::string_view headword, TextEncoding encoding) {
    return "すべてのメモの見出し語が「T>」で始まっているため、保存できません。"
           "メモ「" +
           text_encoding::ToUtf8(encoding, headword) +
           "」がファイルの先頭でテンプレートとして読み込まれてしまいます。\n"
           "「T>」で始まらない見出し語のメモを追加するか、見出し語を変更してください。";
}

}  // namespace memo_format
