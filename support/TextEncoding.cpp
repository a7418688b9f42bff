#include "support/TextEncoding.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace text_encoding {

namespace {

// The length of the well-formed UTF-8 sequence at `s[i]`, or 0 when the
// bytes there are not one (an overlong form, a surrogate, past U+10FFFF, cut
// short by the end).
std::size_t SequenceAt(const unsigned char* s, std::size_t i, std::size_t n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
        return 1;
    }
    auto trail = [&](std::size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i + k < n && s[i + k] >= low && s[i + k] <= high;
    };
    if (b >= 0xC2 && b <= 0xDF) {
        return trail(1) ? 2 : 0;
    }
    if (b >= 0xE0 && b <= 0xEF) {
        const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = b == 0xED ? 0x9F : 0xBF;
        return trail(1, low, high) && trail(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
        return trail(1, low, high) && trail(2) && trail(3) ? 4 : 0;
    }
    return 0;
}

// Whether the eight bytes at `s` are all ASCII.
bool AsciiWord(const unsigned char* s) {
    std::uint64_t word;
    std::memcpy(&word, s, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// Whether the `n` bytes at `s` are the start of a well-formed sequence that
// needs more bytes than there are.
bool IsCutSequence(const unsigned char* s, std::size_t n) {
    unsigned char padded[4] = {s[0], 0, 0, 0};
    std::memcpy(padded + 1, s + 1, std::min<std::size_t>(n, 4) - 1);
    const std::size_t need = s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : 2;
    if (n >= need) {
        return false;
    }
    // The lowest trail bytes the lead byte allows make the rest.
    for (std::size_t k = n; k < need; ++k) {
        padded[k] = k == 1 && s[0] == 0xE0 ? 0xA0 : k == 1 && s[0] == 0xF0 ? 0x90 : 0x80;
    }
    return SequenceAt(padded, 0, need) == need;
}

}  // namespace

const char* Name(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? "UTF-8" : "Shift_JIS";
}

bool Parse(std::string_view name, TextEncoding& encoding) {
    std::string lower;
    for (const char c : name) {
        if (c != '-' && c != '_') {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (lower == "utf8") {
        encoding = TextEncoding::Utf8;
        return true;
    }
    if (lower == "cp932" || lower == "shiftjis" || lower == "sjis" || lower == "windows31j") {
        encoding = TextEncoding::Cp932;
        return true;
    }
    return false;
}

std::size_t CountInvalidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t invalid = 0;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            i += i + 8 <= n && AsciiWord(s + i) ? 8 : 1;
            continue;
        }
        // Most Japanese text: three bytes whose lead byte needs no range check
        // of the byte after it (not E0, whose next is A0-BF, nor ED).
        if (b >= 0xE1 && b <= 0xEF && b != 0xED && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 &&
            (s[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        const std::size_t length = SequenceAt(s, i, n);
        if (length == 0) {
            ++invalid;
            ++i;
        } else {
            i += length;
        }
    }
    return invalid;
}

std::size_t DecodeInto(TextEncoding encoding, std::string_view bytes, std::u16string& out) {
    if (encoding == TextEncoding::Cp932) {
        return cp932::DecodeInto(bytes, out);
    }
    out.resize(bytes.size() + 1);  // UTF-16 never takes more units than UTF-8 bytes
    int32_t length = 0;
    int32_t substitutions = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                         &length, bytes.data(), static_cast<int32_t>(bytes.size()), 0xFFFD,
                         &substitutions, &err);
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(length) : 0);
    return substitutions == 0 ? 0 : CountInvalidUtf8(bytes);
}

std::u16string ToUtf16(TextEncoding encoding, std::string_view bytes) {
    std::u16string out;
    DecodeInto(encoding, bytes, out);
    return out;
}

std::string ToUtf8(TextEncoding encoding, std::string_view bytes) {
    if (encoding == TextEncoding::Cp932) {
        return cp932::ToUtf8(bytes);
    }
    if (CountInvalidUtf8(bytes) == 0) {
        return std::string(bytes);
    }
    // Through UTF-16, where each byte that is not UTF-8 became U+FFFD.
    const std::u16string u = ToUtf16(encoding, bytes);
    std::string out(u.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length,
                reinterpret_cast<const UChar*>(u.data()), static_cast<int32_t>(u.size()), &err);
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(length) : 0);
    return out;
}

std::size_t CountInvalid(TextEncoding encoding, std::string_view bytes) {
    return encoding == TextEncoding::Cp932 ? cp932::CountInvalid(bytes) : CountInvalidUtf8(bytes);
}

bool FromUtf16(TextEncoding encoding, std::u16string_view text, std::string& out,
               cp932::Unencodable* bad) {
    if (encoding == TextEncoding::Cp932) {
        return cp932::FromUtf16(text, out, bad);
    }
    out.clear();
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (U_IS_SURROGATE(c)) {
            if (bad) {
                *bad = {static_cast<char32_t>(c), start};
            }
            return false;
        }
        char buf[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buf), n, c);
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

bool FromUtf8(TextEncoding encoding, std::string_view text, std::string& out,
              cp932::Unencodable* bad) {
    if (encoding == TextEncoding::Cp932) {
        return cp932::FromUtf8(text, out, bad);
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceAt(s, i, text.size());
        if (length == 0) {
            if (bad) {
                *bad = {0xFFFD, i};
            }
            return false;
        }
        i += length;
    }
    out.assign(text);
    return true;
}

bool Convert(std::string_view text, TextEncoding from, TextEncoding to, std::string& out,
             cp932::Unencodable* bad) {
    if (from == TextEncoding::Cp932 && to == TextEncoding::Utf8) {
        // Every valid character can be held; a byte that is not valid would
        // become U+FFFD, and is refused instead.
        const auto* s = reinterpret_cast<const unsigned char*>(text.data());
        for (std::size_t i = 0; i < text.size();) {
            const bool pair = cp932::IsLeadByte(s[i]) && i + 1 < text.size();
            const unsigned code = pair ? (unsigned{s[i]} << 8 | s[i + 1]) : s[i];
            if (cp932::CharacterOf(code) < 0) {
                if (bad) {
                    *bad = {0xFFFD, i};
                }
                return false;
            }
            i += pair ? 2 : 1;
        }
        out = cp932::ToUtf8(text);
        return true;
    }
    if (from == TextEncoding::Utf8 && to == TextEncoding::Cp932) {
        return cp932::FromUtf8(text, out, bad);
    }
    if (const std::size_t invalid = CountInvalid(from, text); invalid > 0) {
        return FromUtf8(TextEncoding::Utf8, text, out, bad);  // names the first bad byte
    }
    out.assign(text);
    return true;
}

bool IsCharBoundary(TextEncoding encoding, std::string_view text, std::size_t pos) {
    if (encoding == TextEncoding::Cp932) {
        return cp932::IsCharBoundary(text, pos);
    }
    return pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

std::size_t CharBoundaryAtOrBefore(TextEncoding encoding, std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return text.size();
    }
    if (encoding == TextEncoding::Cp932) {
        // A trail byte follows its lead byte, which begins the character.
        return cp932::IsCharBoundary(text, pos) ? pos : pos - 1;
    }
    // Bytes not valid in UTF-8 are characters of their own (U+FFFD each):
    // at most three continuation bytes belong to the character before.
    const std::size_t floor = pos >= 3 ? pos - 3 : 0;
    for (std::size_t at = pos; at > floor; --at) {
        if (IsCharBoundary(encoding, text, at)) {
            return at;
        }
    }
    return floor;
}

Detected Detect(std::string_view head, bool wholeFile) {
    if (head.starts_with(kUtf8Bom)) {
        return {TextEncoding::Utf8, true};
    }
    // A CR that does not end a line is dropped on reading: the text is
    // judged as read.
    std::string read;
    if (head.find('\r') != std::string_view::npos) {
        for (std::size_t i = 0; i < head.size(); ++i) {
            if (head[i] != '\r' || (i + 1 < head.size() && head[i + 1] == '\n')) {
                read += head[i];
            }
        }
        head = read;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(head.data());
    const std::size_t n = head.size();
    bool multiByte = false;
    for (std::size_t i = 0; i < n;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = SequenceAt(s, i, n);
        if (length == 0) {
            // A sequence the end of the piece cut short is judged whole.
            if (!wholeFile && IsCutSequence(s + i, n - i)) {
                break;
            }
            return {};
        }
        multiByte = true;
        i += length;
    }
    return multiByte ? Detected{TextEncoding::Utf8, false} : Detected{};
}

}  // namespace text_encoding
