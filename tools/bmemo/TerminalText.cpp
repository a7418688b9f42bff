/*
 * Converts text between the terminal and the book's encoding, and refuses memo content and
 * headwords that the memo file cannot hold. Encode does the conversion for both FromTerminal and
 * ContentFromInput. Each caller passes a callable that names where a refused character sits.
 * ContentFromInput then checks the content, normalizes it and checks it again. Every refusal is
 * thrown as a Failure whose text comes from Say and FlawRefusal.
 */
#include "TerminalText.h"

#include <algorithm>

#include "memo/MemoFormat.h"

#include "Texts.h"

namespace bmemo {
namespace {

// Lines count from 1. An offset before the first LF gives 1, and an offset past two LFs gives 3.
// The offset must not exceed the text's size.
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

template <typename Where>
std::string TerminalText::Encode(std::string_view text, const Where& where) const {
    // With --raw the bytes are already the book's, so no conversion and no encoding check take
    // place.
    if (raw_) {
        return std::string(text);
    }
    std::string out;
    cp932::Unencodable bad;
    if (!text_encoding::FromUtf8(encoding_, text, out, &bad)) {
        // UTF-8 holds every character: what it refuses is no UTF-8.
        throw Failure(encoding_ == TextEncoding::Utf8
                          ? Say(Text::NotUtf8, {where(bad.offset)})
                          : Say(Text::NotInCp932,
                                {where(bad.offset), cp932::DescribeCharacter(bad.character)}));
    }
    return out;
}

std::string TerminalText::FromTerminal(std::string_view text, std::string_view what) const {
    // A command-line text has no lines, so the offset is ignored and the refusal names the whole
    // text.
    return Encode(text, [what](std::size_t) { return std::string(what); });
}

std::string TerminalText::ToTerminal(std::string_view bytes) const {
    return raw_ ? std::string(bytes) : text_encoding::ToUtf8(encoding_, bytes);
}

std::string TerminalText::ContentFromInput(std::string_view input) const {
    const std::string text =
        Encode(input, [input](std::size_t offset) { return Line(LineAt(input, offset)); });
    // Empty lines at the end are dropped below, so only the other flaws count yet.
    if (const memo_format::Check check = memo_format::CheckContent(text);
        check && check.flaw != memo_format::Flaw::EmptyLine) {
        // This line number counts lines in the converted but not yet normalized text.
        RefuseContent(text, check);
    }
    // Every CR stands before an LF by now.
    std::string content = memo_format::NormalizedContent(text);
    // The second check catches an empty line that is not at the end, since normalization drops
    // only trailing ones, and any flaw that normalization leaves behind.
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
