/*
 * Reads and rewrites a profile-format settings file as a list of lines. Load splits the whole file
 * into lines and records a leading byte order mark, whether any CRLF appears and whether the last
 * line ended with a break, so that Store can write the text back in the same shape. Reads call
 * Load and FindKey afresh each time. Writes go through Change, which takes the lock file, loads,
 * passes the lines to a callback and calls Store only when the callback returns true. FindKey
 * finds the first matching section and its first matching key, and also gives the place where a
 * new key goes.
 */
#include "support/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

#include "support/FileDescriptor.h"
#include "support/LockFile.h"
#include "support/OsError.h"
#include "support/SiblingFiles.h"

namespace {

// Strips only spaces and tabs from both ends, so "  a b\t" gives "a b"; a string of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view s) {
    const char* blanks = " \t";
    std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// Folds only ASCII A to Z by adding 32, so bytes of UTF-8 names must match exactly; a difference
// in size returns false at once.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// "[Name]" -> true with `name`; comments and other lines -> false.
bool SectionHeader(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') {
        return false;
    }
    // The name ends at the first ']' and the rest of the line is ignored, so "[Main] ; note" gives
    // "Main".
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) {
        return false;
    }
    name = Trim(line.substr(1, close - 1));
    return true;
}

// "key=value" -> true with both parts trimmed; comments are no key lines.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = Trim(line);
    // A line whose first non-blank character is ';' or '#' is a comment even when it holds '='.
    if (t.empty() || t.front() == ';' || t.front() == '#') {
        return false;
    }
    // The split is at the first '=', so a value may hold '=' itself: "a = b=c" gives key "a" and
    // value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return false;
    }
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    // One pair of matching quotes around the value is dropped, so 'x' reads as x while 'x stays as
    // written; a value written with its own outer quotes loses them on the next read.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // A line such as "=v" has an empty key and counts as no key line.
    return !key.empty();
}

}  // namespace

IniFile::Lines IniFile::Load() const {
    Lines file;
    std::ifstream in(path_, std::ios::binary);
    // A file that cannot be opened, whether missing or unreadable, reads as no lines, so every
    // read falls back to the caller's default.
    if (!in) {
        return file;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Editors on other systems often lead with a byte order mark; it is no
    // part of the first line.
    const char kBom[] = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) {
        file.bom = kBom;
        text.erase(0, file.bom.size());
    }
    // One CRLF anywhere in the file makes every line written back end in CRLF.
    if (text.find("\r\n") != std::string::npos) {
        file.eol = "\r\n";
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string::npos ? text.size() : lf;
        std::string line = text.substr(start, end - start);
        // Drops the carriage return of each CRLF line, also in a file that mixes line endings.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        file.lines.push_back(std::move(line));
        // Text without a trailing break sets finalEol false, so Store writes none after the last
        // line. An empty file gives no lines and keeps finalEol true.
        if (lf == std::string::npos) {
            file.finalEol = false;
            break;
        }
        start = lf + 1;
    }
    return file;
}

void IniFile::Fail(int error) const {
    throw Error("設定ファイル " + path_ + " に書き込めません: " + os_error(error).text);
}

void IniFile::Store(const Lines& file, const std::string& target) const {
    std::string text = file.bom;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        text += file.lines[i];
        // A break follows every line but the last, and follows the last only when the loaded file
        // had one, so a loaded "a\nb" is written back as "a\nb".
        if (i + 1 < file.lines.size() || file.finalEol) {
            text += file.eol;
        }
    }
    // Write a sibling of its own and rename it over the file: a failed write
    // leaves the old settings whole.
    struct stat old;
    // Only a regular file that is already there passes on its owner and permission bits; otherwise
    // the sibling keeps the 0600 it was created with.
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string temp;
    FileDescriptor fd(CreateSibling(target, ".new.", 0600, temp));
    if (fd.get() < 0) {
        Fail(errno);
    }
    // Once the sibling exists, every failure unlinks it before throwing, so no half-written file
    // is left beside the settings.
    auto fail = [&](int error) {
        ::unlink(temp.c_str());
        Fail(error);
    };
    if (replacing) {
        CopyOwnership(fd.get(), old);
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
            fail(errno);
        }
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        // A write that returns zero is treated as EIO, so the loop cannot repeat forever without
        // progress.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            fail(n < 0 ? errno : EIO);
        }
        done += static_cast<std::size_t>(n);
    }
    // Close is checked because some file systems report a write error only there; release hands
    // over the descriptor so it is not closed a second time.
    if (::close(fd.release()) != 0) {
        fail(errno);
    }
    // The rename replaces the target in one step, and the old file stays whole until it succeeds.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        fail(errno);
    }
}

void IniFile::Change(const std::function<bool(Lines&)>& change) {
    // The stat, the lock name and the final rename all use this target, so a symbolic link named
    // by path_ stays a link.
    const std::string target = FinalTarget(path_);
    // The lock file stays; it takes the settings file's owner and permission
    // bits, so that root writing a user's settings leaves none the user
    // cannot open.
    struct stat settings;
    const bool exists = ::stat(target.c_str(), &settings) == 0 && S_ISREG(settings.st_mode);
    LockFileFailure failure;
    const FileDescriptor lock(
        TakeLockFile(target + ".lock", exists ? &settings : nullptr, 0600,
                     std::chrono::steady_clock::now() + std::chrono::seconds(10), failure));
    // An unopenable lock file is reported with the system's error text through Fail, while Busy
    // raises a message of its own.
    if (lock.get() < 0 && failure.kind == LockFileFailure::Unopenable) {
        Fail(failure.code);
    }
    if (lock.get() < 0 && failure.kind == LockFileFailure::Busy) {
        throw Error("設定ファイル " + path_ +
                    " に書き込めません: 他のプログラムが書き込み中です。");
    }
    // Where the file system has no flock, writes go on without the lock:
    // the settings are no reason to refuse to work.
    RemoveStaleTemporaries(target);
    // Loading only after the lock is taken means the change starts from the latest file that
    // another instance wrote.
    Lines file = Load();
    if (change(file)) {
        Store(file, target);
    }
}

long IniFile::FindKey(const Lines& file, std::string_view section, std::string_view key,
                      long* sectionEnd) {
    // end starts at -1 and moves to just after the header and then to just after each key line.
    // For "[A]", "x=1", "", "[B]" it ends at 2, so a new key goes before the blank line.
    long end = -1;
    bool inSection = false;
    bool seen = false;  // only the first section of a name counts
    long found = -1;
    for (long i = 0; i < static_cast<long>(file.lines.size()); ++i) {
        std::string_view line = file.lines[static_cast<std::size_t>(i)];
        std::string_view name;
        if (SectionHeader(line, name)) {
            // Any header after the wanted section ends the search there.
            if (inSection) {
                break;
            }
            // Case is ignored, so a header "[main]" matches the section "Main".
            inSection = !seen && EqualNoCase(name, section);
            if (inSection) {
                seen = true;
                end = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        std::string_view k;
        std::string_view v;
        if (KeyLine(line, k, v)) {
            end = i + 1;
            // Only the first line of a repeated key counts, both for reading and for replacing.
            if (found < 0 && EqualNoCase(k, key)) {
                found = i;
            }
        }
    }
    if (sectionEnd) {
        *sectionEnd = end;
    }
    return found;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string& defaultValue) const {
    Lines file = Load();
    long i = FindKey(file, section, key, nullptr);
    if (i < 0) {
        return defaultValue;
    }
    std::string_view k;
    std::string_view v;
    // The line is parsed again to get its value, because FindKey gives only the index.
    KeyLine(file.lines[static_cast<std::size_t>(i)], k, v);
    return std::string(v);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(Load(), section, key, nullptr) >= 0;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    std::string text = ReadString(section, key, {});
    std::string_view s = text;
    // from_chars accepts no leading '+', so one is dropped here and "+5" reads as 5. "5x", an
    // empty value or a number too large for int gives the default, because the whole text must be
    // consumed without error.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        return defaultValue;
    }
    return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // A stored "2" or "-1" reads as true; a value that is not a number gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A line break in any part would become extra lines on the next load, so all three parts are
    // checked before the lock is taken.
    for (std::string_view part : {section, key, value}) {
        if (part.find_first_of("\r\n") != std::string_view::npos) {
            throw Error("設定ファイル " + path_ +
                        " に改行を含む値は書き込めません: " + std::string(key));
        }
    }
    Change([&](Lines& file) {
        long sectionEnd = -1;
        long i = FindKey(file, section, key, &sectionEnd);
        std::string line = std::string(key) + "=" + std::string(value);
        // An existing key is replaced in place. A key missing from an existing section is inserted
        // after that section's last key line. With no such section, a new one is appended,
        // preceded by a blank line unless the file already ends with one.
        if (i >= 0) {
            file.lines[static_cast<std::size_t>(i)] = std::move(line);
        } else if (sectionEnd >= 0) {
            file.lines.insert(file.lines.begin() + sectionEnd, std::move(line));
        } else {
            if (!file.lines.empty() && !file.lines.back().empty()) {
                file.lines.emplace_back();
            }
            // Appended, not "[" + section: GCC 12 warns (-Wrestrict) about
            // the inlined insert into the temporary.
            std::string header = "[";
            header.append(section).append("]");
            file.lines.push_back(std::move(header));
            file.lines.push_back(std::move(line));
            // finalEol is set so that the appended key line ends with a break.
            file.finalEol = true;
        }
        return true;
    });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Change([&](Lines& file) {
        const long i = FindKey(file, section, key, nullptr);
        // Returning false skips the rewrite, so deleting a missing key leaves the file untouched
        // even though the lock was taken.
        if (i < 0) {
            return false;
        }
        file.lines.erase(file.lines.begin() + i);
        return true;
    });
}
