#include "memo/RomajiDictionary.h"

#include <fcntl.h>
#include <migemo.h>
#include <sys/stat.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/FileDescriptor.h"

namespace {

// How much of migemo-dict is looked at before loading it.
constexpr std::size_t kSniff = 64 * 1024;

// Appends character `c` to a pattern so that it matches itself alone: every
// ASCII character but a letter or digit behind a backslash (PCRE2 takes that
// as the character itself, in a class or out of one), control characters by
// their code. Returns the length; writes nothing without `out`.
std::size_t LiteralInto(std::uint32_t c, unsigned char* out) {
    unsigned char buf[16];
    std::size_t n = 0;
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c < 0x20 || c == 0x7F) {
        n = static_cast<std::size_t>(
            std::snprintf(reinterpret_cast<char*>(buf), sizeof buf, "\\x{%X}", c));
    } else if (c < 0x80 && !alnum) {
        buf[n++] = '\\';
        buf[n++] = static_cast<unsigned char>(c);
    } else {
        if (c > 0x10FFFF || U_IS_SURROGATE(c)) {
            c = 0xFFFD;
        }
        U8_APPEND_UNSAFE(buf, n, c);
    }
    if (out) {
        std::copy(buf, buf + n, out);
    }
    return n;
}

// How migemo writes each character of its patterns: as PCRE2 needs it. Its
// own writer leaves characters such as + | ( [ bare.
int WriteCharacter(unsigned int c, unsigned char* out) {
    return static_cast<int>(LiteralInto(c, out));
}

std::string Literal(std::uint32_t c) {
    unsigned char buf[16];
    return std::string(reinterpret_cast<char*>(buf), LiteralInto(c, buf));
}

// How many patterns are kept: far more than one search's typing makes.
constexpr std::size_t kKept = 512;

// Opens a dictionary file to look at; migemo reads it again by its name.
// -1 when it cannot be opened or is no regular file: a folder, which migemo
// would read for ever, or a pipe, which it would wait on.
int OpenFile(const std::string& path, RomajiLoadFailure& failure) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        failure = {path, errno};
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno;
        failure = {path, S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? code : EINVAL};
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the start of migemo-dict is UTF-8 with entries in it (a word, a
// tab, its spellings): the EUC-JP form and an empty file are not.
bool LooksLikeUtf8Dictionary(int fd) {
    std::string head(kSniff, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    head.resize(got);
    if (got == kSniff) {
        head.resize(head.rfind('\n') + 1);  // whole lines (npos + 1 is 0)
    }
    const auto* s = reinterpret_cast<const std::uint8_t*>(head.data());
    const auto length = static_cast<std::int32_t>(head.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return head.find('\t') != std::string::npos;
}

}  // namespace

struct RomajiDictionary::Engine {
    migemo* m = migemo_open(nullptr);
    Engine() = default;
    ~Engine() { migemo_close(m); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

RomajiDictionary::RomajiDictionary(std::unique_ptr<Engine> e) : engine(std::move(e)) {}

RomajiDictionary::~RomajiDictionary() = default;

std::string RomajiDictionary::Directory() {
    const char* chosen = std::getenv("MEMO_ROMAJI_DICTIONARY");
    return chosen && *chosen ? chosen : kDefaultDirectory;
}

std::shared_ptr<RomajiDictionary> RomajiDictionary::Load(const std::string& directory,
                                                         RomajiLoadFailure* failure) {
    struct Part {
        int id;
        const char* name;
    };
    static constexpr Part kParts[] = {
        {MIGEMO_DICTID_MIGEMO, "migemo-dict"},
        {MIGEMO_DICTID_ROMA2HIRA, "roma2hira.dat"},
        {MIGEMO_DICTID_HIRA2KATA, "hira2kata.dat"},
        {MIGEMO_DICTID_HAN2ZEN, "han2zen.dat"},
    };
    RomajiLoadFailure why;
    auto engine = std::make_unique<Engine>();
    bool loaded = engine->m != nullptr;
    if (!loaded) {
        why = {directory, ENOMEM};
    }
    for (const Part& part : kParts) {
        if (!loaded) {
            break;
        }
        const std::string path = directory + "/" + part.name;
        const FileDescriptor fd(OpenFile(path, why));
        loaded = fd.get() >= 0;
        if (loaded && part.id == MIGEMO_DICTID_MIGEMO && !LooksLikeUtf8Dictionary(fd.get())) {
            why = {path, 0};
            loaded = false;
        }
        errno = 0;
        if (loaded && migemo_load(engine->m, part.id, path.c_str()) == MIGEMO_DICTID_INVALID) {
            why = {path, errno != 0 ? errno : EIO};
            loaded = false;
        }
    }
    if (!loaded) {
        if (failure) {
            *failure = why;
        }
        return nullptr;
    }
    // Patterns in PCRE2 syntax: groups that capture nothing, and no white
    // space between characters (migemo can let a match run over line ends).
    migemo_setproc_int2char(engine->m, WriteCharacter);
    migemo_set_operator(engine->m, MIGEMO_OPINDEX_OR, reinterpret_cast<const unsigned char*>("|"));
    migemo_set_operator(engine->m, MIGEMO_OPINDEX_NEST_IN,
                        reinterpret_cast<const unsigned char*>("(?:"));
    migemo_set_operator(engine->m, MIGEMO_OPINDEX_NEST_OUT,
                        reinterpret_cast<const unsigned char*>(")"));
    migemo_set_operator(engine->m, MIGEMO_OPINDEX_SELECT_IN,
                        reinterpret_cast<const unsigned char*>("["));
    migemo_set_operator(engine->m, MIGEMO_OPINDEX_SELECT_OUT,
                        reinterpret_cast<const unsigned char*>("]"));
    migemo_set_operator(engine->m, MIGEMO_OPINDEX_NEWLINE,
                        reinterpret_cast<const unsigned char*>(""));
    return std::shared_ptr<RomajiDictionary>(new RomajiDictionary(std::move(engine)));
}

std::string RomajiDictionary::Pattern(std::string_view text) const {
    // What migemo reads (valid UTF-8, no NUL, which would end its text) and
    // the text itself, matched literally.
    std::string query;
    std::string literal;
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            c = 0xFFFD;
        }
        literal += Literal(static_cast<std::uint32_t>(c));
        if (c != 0) {
            unsigned char buf[4];
            std::size_t n = 0;
            U8_APPEND_UNSAFE(buf, n, c);
            query.append(reinterpret_cast<char*>(buf), n);
        }
    }
    const std::string pattern = Query(query);
    // Migemo's pattern holds the text as typed for romaji; kana, kanji and
    // symbols may come back changed or not at all.
    if (pattern.empty() || pattern == literal) {
        return literal;
    }
    return pattern + "|" + literal;
}

void RomajiDictionary::PrepareLetters() const {
    for (const char first : {'A', 'a'}) {
        for (char c = first; c < first + 26; ++c) {
            Query(std::string(1, c));
        }
    }
}

std::string RomajiDictionary::Query(const std::string& query) const {
    // Never an empty query: migemo then reads past its end.
    if (query.empty()) {
        return {};
    }
    std::lock_guard lock(mutex);
    if (const auto kept = made.find(query); kept != made.end()) {
        return kept->second;
    }
    std::string pattern;
    unsigned char* found =
        migemo_query(engine->m, reinterpret_cast<const unsigned char*>(query.c_str()));
    if (found) {
        pattern = reinterpret_cast<const char*>(found);
        migemo_release(engine->m, found);
    }
    if (made.size() >= kKept) {
        made.clear();
    }
    made.emplace(query, pattern);
    return pattern;
}
