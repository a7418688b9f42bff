/*
 * Builds ICU sort keys for memo text by decoding it to UTF-16, so that comparing keys byte by byte
 * orders the texts. Each thread keeps its own collator for the locale named by the environment.
 * SetNumericOrdering bumps a shared change count, and each thread rebuilds its collator on its
 * next key once its count is stale. CollationKeyMaker instead clones the calling thread's collator
 * once and keeps that ordering for its whole life.
 */
#include "support/Collation.h"

#include <unicode/ucol.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "support/Cp932.h"

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

std::atomic<bool> numericOrdering{false};
// Counts the changes of the ordering: a thread's collator older than the
// count is made afresh.
std::atomic<unsigned> orderingChanges{0};

// Throws if ICU cannot open the collator. The numeric attribute is set only when the flag is on at
// build time, so a change made later is seen only through the change count.
UCollator* Collator() {
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator;
    thread_local unsigned made = 0;
    const unsigned changes = orderingChanges.load();
    if (!collator || made != changes) {
        UErrorCode err = U_ZERO_ERROR;
        std::unique_ptr<UCollator, CollatorCloser> c(
            ucol_open(CollationLocaleName().c_str(), &err));
        if (U_FAILURE(err)) {
            throw std::runtime_error("ICU collator cannot be opened");
        }
        // At identical strength, ICU falls back to code point order when its usual levels find no
        // difference.
        ucol_setStrength(c.get(), UCOL_IDENTICAL);
        if (numericOrdering.load()) {
            ucol_setAttribute(c.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &err);
        }
        collator = std::move(c);
        made = changes;
    }
    return collator.get();
}

}  // namespace

// exchange returns the previous value, so setting the value it already has leaves the count alone
// and forces no rebuilds.
void SetNumericOrdering(bool on) {
    if (numericOrdering.exchange(on) != on) {
        ++orderingChanges;
    }
}

bool NumericOrdering() {
    return numericOrdering.load();
}

unsigned CollationChanges() noexcept {
    return orderingChanges.load();
}

// For example, "ja_JP.UTF-8@x" gives "ja_JP". When no variable is set, or the value is "C" or
// "POSIX" (with or without a suffix), the result is the empty name, which ICU takes as its root
// locale.
std::string CollationLocaleName() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value) {
        return {};
    }
    std::string locale(value);
    // Drop ".encoding" and "@modifier": ICU wants the language and region only.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") {
        return {};
    }
    return locale;
}

namespace {

// Starts with room for six bytes per UTF-16 unit plus 16: 10 units give 86. If ICU reports a
// larger need, the buffer grows to exactly that size and the second pass fits.
std::size_t AppendKey(UCollator* collator, std::u16string& buffer, std::string_view text,
                      std::string& out, TextEncoding encoding) {
    const std::size_t invalid = text_encoding::DecodeInto(encoding, text, buffer);
    const auto* chars = reinterpret_cast<const UChar*>(buffer.data());
    const auto length = static_cast<int32_t>(buffer.size());
    std::size_t base = out.size();
    // Identical-strength keys of Japanese text run to about 4 bytes a character.
    std::size_t room = buffer.size() * 6 + 16;
    for (;;) {
        out.resize(base + room);
        int32_t need =
            ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t*>(out.data() + base),
                            static_cast<int32_t>(room));
        if (static_cast<std::size_t>(need) <= room) {
            // The key ends in a 0 byte and holds no other, so appended raw bytes
            // only ever decide between texts whose collator keys are equal.
            out.resize(base + static_cast<std::size_t>(need));
            break;
        }
        room = static_cast<std::size_t>(need);
    }
    // Texts with invalid bytes may decode alike, so their raw bytes follow the key to keep them
    // apart.
    if (invalid > 0) {
        out.append(text);
    }
    return invalid;
}

}  // namespace

std::size_t AppendCollationKey(std::string_view text, std::string& out, TextEncoding encoding) {
    thread_local std::u16string buffer;
    const std::size_t invalid = AppendKey(Collator(), buffer, text, out, encoding);
    if (buffer.capacity() > 4096) {
        buffer = std::u16string();  // a huge headword once must not hold memory for good
    }
    return invalid;
}

// Throws if ICU cannot clone the thread's collator.
CollationKeyMaker::CollationKeyMaker() {
    UErrorCode err = U_ZERO_ERROR;
    collator = ucol_clone(Collator(), &err);
    if (U_FAILURE(err)) {
        throw std::runtime_error("ICU collator cannot be copied");
    }
}

CollationKeyMaker::~CollationKeyMaker() {
    ucol_close(collator);
}

// Uses the maker's own collator and buffer, so it never sees later ordering changes, and its
// buffer is never shrunk.
std::size_t CollationKeyMaker::Append(std::string_view text, std::string& out,
                                      TextEncoding encoding) {
    return AppendKey(collator, buffer, text, out, encoding);
}

std::string CollationKey(std::string_view text, TextEncoding encoding) {
    std::string key;
    AppendCollationKey(text, key, encoding);
    return key;
}

// Makes two fresh keys on every comparison.
bool less_strcoll::operator()(std::string_view a, std::string_view b) const {
    return CollationKey(a) < CollationKey(b);
}
