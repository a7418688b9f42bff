#include "TerminalText.h"

#include <algorithm>

#include "memo/MemoFormat.h"
#include "support/Cp932.h"

#include "Texts.h"

namespace bmemo {
namespace {

std::size_t LineAt(std::string_view text, std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

std::string Line(std::size_t n) {
    return Say(Text::ContentLine, {std::to_string(n)});
}

// A content refusal: the line, then what the memo file cannot hold.
[[noreturn]] void RefuseContent(std::string_view text, const memo_format::Check& check) {
    throw Failure(FlawRefusal(Line(LineAt(text, check.offset)), check.flaw));
}

void CheckHeadword(const memo_format::Check& check, Text what) {
    if (check) {
        throw Failure(FlawRefusal(Say(what), check.flaw));
    }
}

}  // namespace

std::string TerminalText::FromTerminal(std::string_view text, std::string_view what) const {
    if (raw_) {
        return std::string(text);
    }
    std::string out;
    cp932::Unencodable bad;
    if (!cp932::FromUtf8(text, out, &bad)) {
        throw Failure(Say(Text::NotInCp932, {what, cp932::DescribeCharacter(bad.character)}));
    }
    return out;
}

std::string TerminalText::ToTerminal(std::string_view cp932) const {
    return raw_ ? std::string(cp932) : cp932::ToUtf8(cp932);
}

std::string TerminalText::ContentFromInput(std::string_view input) const {
    std::string text;
    if (raw_) {
        text = input;
    } else {
        cp932::Unencodable bad;
        if (!cp932::FromUtf8(input, text, &bad)) {
            throw Failure(Say(Text::NotInCp932, {Line(LineAt(input, bad.offset)),
                                                 cp932::DescribeCharacter(bad.character)}));
        }
    }
    // Empty lines at the end are dropped below, so only the other flaws count yet.
    if (const memo_format::Check check = memo_format::CheckContent(text);
        check && check.flaw != memo_format::Flaw::EmptyLine) {
        RefuseContent(text, check);
    }
    // Every CR stands before an LF by now.
    std::string content = memo_format::NormalizedContent(text);
    if (const memo_format::Check check = memo_format::CheckContent(content)) {
        RefuseContent(content, check);
    }
    return content;
}

void CheckMemoHeadword(std::string_view headword) {
    CheckHeadword(memo_format::CheckHeadword(headword), Text::Headword);
}

void CheckTemplateHeadword(std::string_view headword) {
    CheckHeadword(memo_format::CheckTemplateHeadword(headword), Text::TemplateHeadword);
}

}  // namespace bmemo
