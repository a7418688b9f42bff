/*
 * Names, creates and cleans up the hidden files kept beside a user's file. SiblingStem cuts the
 * name so that a tag still fits the directory's name limit, and CreateSibling appends random
 * digits under O_EXCL until a name is free. RemoveStaleTemporaries deletes abandoned ".new." files
 * of that same stem. FinalTarget follows links so that callers can place these files beside the
 * real file.
 */
#include "support/SiblingFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The longest tag after the stem: ".new." or ".old." and nine digits.
constexpr std::size_t kLongestTag = 5 + 9;
// A temporary file untouched this long belongs to no running save.
constexpr time_t kStaleSeconds = 10 * 60;

std::size_t NameMax(const std::string& directory) {
    errno = 0;
    // errno is cleared because pathconf returns -1 both for "no limit" and for an error; in either
    // case, and for 0, 255 is assumed.
    const long max = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : 255;
}

bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of a UTF-8 character that starts with `lead`; 0 for no lead byte.
std::size_t Utf8Length(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    return b >= 0xF8 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
}

// How many bytes of `s` to keep for at most `max`: `max`, or less where that
// would split a UTF-8 character.
std::size_t CutBetweenCharacters(std::string_view s, std::size_t max) {
    if (s.size() <= max || !Continuation(s[max])) {
        return std::min(s.size(), max);
    }
    // Looks back at most three bytes for the lead of the character that byte max falls inside, and
    // cuts before that lead only when the character is complete and runs past max. For example,
    // with max 10 and a three-byte character at bytes 9 to 11, 9 bytes are kept.
    for (std::size_t lead = max; lead > 0 && max - lead < 3;) {
        --lead;
        if (Continuation(s[lead])) {
            continue;
        }
        const std::size_t length = Utf8Length(s[lead]);
        bool whole = length > max - lead && lead + length <= s.size();
        for (std::size_t i = lead + 1; whole && i < lead + length; ++i) {
            whole = Continuation(s[i]);
        }
        return whole ? lead : max;  // not UTF-8: cut where the limit falls
    }
    return max;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string FinalTarget(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    // At most 40 hops, so a loop of links ends; a relative target is taken from the link's own
    // directory.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        fs::path next = fs::read_symlink(p, ec);
        if (ec) {
            break;
        }
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p.string();
}

std::string DirectoryOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string SiblingStem(const std::string& path) {
    const std::string leaf = fs::path(path).filename().string();
    const std::size_t max = NameMax(DirectoryOf(path));
    // Leaves room for the leading dot and the longest tag. With max 255 this keeps 240 bytes of
    // the name (1 + 240 + 14 = 255), and a smaller limit still keeps one byte.
    const std::size_t room = max > kLongestTag + 2 ? max - kLongestTag - 1 : 1;
    // Appended, not "." + substr(): GCC 12 warns (-Wrestrict) about the
    // inlined insert into the temporary.
    std::string stem = ".";
    stem.append(leaf, 0, CutBetweenCharacters(leaf, room));
    return stem;
}

int CreateSibling(const std::string& path, const char* tag, mode_t mode, std::string& name) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path directory = fs::path(path).parent_path();
    const std::string stem = SiblingStem(path) + tag;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The remainder is 0 to 999999999, at most the nine digits kLongestTag allows for.
        name = (directory / (stem + std::to_string(random() % 1000000000))).string();
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

void CopyOwnership(int fd, const struct stat& old) {
    // When the owner cannot be changed, only the group is set; -1 leaves the owner as it is, and a
    // failure of that call is ignored too.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
}

void RemoveStaleTemporaries(const std::string& path) {
    const std::string prefix = SiblingStem(path) + ".new.";
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(DirectoryOf(path).c_str()), ::closedir);
    if (!directory) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || !AllDigits(name.substr(prefix.size()))) {
            continue;
        }
        struct stat info;
        // Removes only regular files, not following links, whose last change is more than ten
        // minutes old.
        if (::fstatat(::dirfd(directory.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && now.tv_sec - info.st_mtim.tv_sec > kStaleSeconds) {
            ::unlinkat(::dirfd(directory.get()), entry->d_name, 0);
        }
    }
}
