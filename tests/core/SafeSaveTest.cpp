// Saving under real failures: a file-size limit, directories that refuse new
// files, a backup that cannot be replaced, allocation failures, and a save
// killed at random moments. Whatever happens, the memo file holds one
// complete version and a failed save changes nothing.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "AllocFailure.h"
#include "DocState.h"
#include "TestSupport.h"
#include "document/BroltMemoDoc.h"
#include "memo/SafeSave.h"
#include "support/FileError.h"
#include "support/Message.h"
#include "support/OsError.h"
#include "support/SiblingFiles.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Runs `body` in a forked child and returns its exit status, or 128 plus the
// signal that ended it.
int RunInChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        int status = 99;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The system's error code of the file_error a call raised, 0 when it raised
// none, -1 for another kind.
int OsErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const file_error& e) {
        return e.code() ? e.code() : -1;
    } catch (...) {
        return -1;
    }
    return 0;
}

// A whole file in one read (the test's files run to tens of megabytes).
std::string ReadLarge(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return in ? bytes : std::string("unreadable");
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A directory holding memo.txt (saved twice by the document, so memo.bak
// holds the first version) and a document that has changed since.
class SafeSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        doc.SubmitSetMemo("apple", "red\n");
        doc.Save(path, true);
        doc.SubmitSetMemo("kiwi", "green\n");
        doc.Save(path, false);
        memoBytes = ReadBytes(path);
        backupBytes = ReadBytes(backup);
        doc.SubmitSetMemo("banana", "yellow\n");
        docBefore = StateOf(doc);
    }

    // Nothing on disk or in the document changed.
    void ExpectNothingChanged(const Names& names = {"memo.bak", "memo.txt"}) {
        EXPECT_EQ(ReadBytes(path), memoBytes);
        EXPECT_EQ(ReadBytes(backup), backupBytes);
        EXPECT_EQ(Listing(dir.path()), names);
        EXPECT_EQ(StateOf(doc), docBefore);
    }

    TempDir dir;
    std::string path = dir / "memo.txt";
    std::string backup = dir / "memo.bak";
    BroltMemoDoc doc;
    std::string memoBytes;
    std::string backupBytes;
    DocState docBefore;
};

TEST_F(SafeSaveTest, FileSizeLimitStopsTheWritePartWay) {
    // Several write chunks, far over the limit set below.
    doc.SubmitSetMemo("large", std::string(3 << 20, 'x') + "\n");
    docBefore = StateOf(doc);
    const std::string other = dir / "other.txt";

    int status = RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {256 << 10, 256 << 10};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 10;
        }
        if (OsErrorOf([&] { doc.Save(path, false); }) != EFBIG) {
            return 11;
        }
        if (OsErrorOf([&] { doc.Save(other, true); }) != EFBIG) {
            return 12;
        }
        return StateOf(doc) == docBefore ? 0 : 13;
    });
    EXPECT_EQ(status, 0);
    ExpectNothingChanged();
    EXPECT_EQ(os_error(EFBIG).what(), std::system_category().message(EFBIG));
}

TEST_F(SafeSaveTest, DirectoryThatRefusesNewFiles) {
    // Root passes permission bits, so the save runs as nobody when we are root.
    const bool root = geteuid() == 0;
    struct passwd* nobody = getpwnam("nobody");
    if (root && !nobody) {
        GTEST_SKIP() << "no user to drop privileges to";
    }
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    if (!root) {
        fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
    }
    ::chmod(path.c_str(), 0666);  // only the directory refuses
    int status = RunInChild([&] {
        if (root && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                     setuid(nobody->pw_uid) != 0)) {
            return 10;
        }
        if (OsErrorOf([&] { doc.Save(path, false); }) != EACCES) {
            return 11;
        }
        if (OsErrorOf([&] { doc.Save(dir / "new.txt", true); }) != EACCES) {
            return 12;
        }
        return StateOf(doc) == docBefore ? 0 : 13;
    });
    fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
    if (status == 10) {
        GTEST_SKIP() << "this environment does not let root become nobody";
    }
    EXPECT_EQ(status, 0);
    ExpectNothingChanged();
}

TEST_F(SafeSaveTest, TargetsThatCannotBeCreated) {
    WriteBytes(dir / "plain", "a file, not a directory");
    fs::create_directory(dir / "folder");
    const struct {
        std::string target;
        int error;
    } cases[] = {
        {dir / "missing/memo.txt", ENOENT},
        {dir / "plain/memo.txt", ENOTDIR},
        {dir / "folder", EISDIR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OsErrorOf([&] { doc.Save(c.target, true); }), c.error) << c.target;
    }
    ExpectNothingChanged({"folder", "memo.bak", "memo.txt", "plain"});
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(SafeSaveTest, BackupThatCannotBeReplacedStopsWithMessage9) {
    fs::remove(backup);
    for (bool empty : {true, false}) {
        fs::create_directory(backup);
        if (!empty) {
            WriteBytes(dir / "memo.bak/inside", "kept");
        }
        try {
            doc.Save(path, false);
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), Message(9));
        }
        EXPECT_EQ(ReadBytes(path), memoBytes);
        EXPECT_EQ(Listing(dir.path()), (Names{"memo.bak", "memo.txt"}));
        EXPECT_EQ(Listing(backup), empty ? Names{} : Names{"inside"});
        EXPECT_EQ(StateOf(doc), docBefore);
    }
}

TEST_F(SafeSaveTest, SavedFileKeepsPermissionBits) {
    for (mode_t mode : {0600, 0640, 0644, 0755}) {
        ::chmod(path.c_str(), mode);
        doc.SubmitSetMemo("mode", std::to_string(mode) + "\n");
        doc.Save(path, false);
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(ModeOf(backup), mode);  // the previous file itself
    }
    const std::string other = dir / "other.txt";  // Save As over another file
    WriteBytes(other, "");
    ::chmod(other.c_str(), 0600);
    doc.Save(other, false);
    EXPECT_EQ(ModeOf(other), 0600u);

    // A new file gets what the umask allows.
    for (mode_t mask : {022, 077}) {
        mode_t previous = ::umask(mask);
        const std::string fresh = dir / ("fresh" + std::to_string(mask));
        doc.Save(fresh, false);
        ::umask(previous);
        EXPECT_EQ(ModeOf(fresh), static_cast<mode_t>(0666 & ~mask));
    }
}

TEST_F(SafeSaveTest, SymbolicLinkStaysALinkAndItsTargetIsSaved) {
    fs::create_directory(dir / "real");
    fs::rename(path, dir / "real/book.txt");
    fs::remove(backup);
    fs::create_symlink("real/book.txt", dir / "link.txt");
    fs::create_symlink("link.txt", dir / "chain.txt");  // a link to a link

    BroltMemoDoc linked;
    linked.Open(dir / "link.txt");
    linked.SubmitSetMemo("banana", "yellow\n");
    linked.Save(dir / "link.txt", false);
    EXPECT_EQ(fs::read_symlink(dir / "link.txt"), "real/book.txt");
    EXPECT_EQ(ReadBytes(dir / "real/book.bak"), memoBytes);  // beside the target
    const std::string saved = ReadBytes(dir / "real/book.txt");
    EXPECT_NE(saved.find("banana"), std::string::npos);

    linked.SubmitSetMemo("cherry", "red\n");
    linked.Save(dir / "chain.txt", true);  // Save As through two links: no backup
    EXPECT_EQ(ReadBytes(dir / "real/book.bak"), memoBytes);
    EXPECT_NE(ReadBytes(dir / "real/book.txt").find("cherry"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(dir / "chain.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(Listing(dir.path()), (Names{"chain.txt", "link.txt", "real"}));
    EXPECT_EQ(Listing(dir / "real"), (Names{"book.bak", "book.txt"}));
}

// A book named like a backup keeps its own backup under another name: the
// backup step never takes the book's own name.
TEST_F(SafeSaveTest, BookNamedLikeABackupIsSaved) {
    const std::string book = dir / "notes.bak";
    BroltMemoDoc notes;
    notes.SubmitSetMemo("apple", "old\n");
    notes.Save(book, true);
    notes.SubmitSetMemo("apple", "new\n");
    notes.Save(book, false);
    EXPECT_EQ(ReadBytes(book), "apple\r\nnew\r\n\r\n");
    EXPECT_EQ(ReadBytes(dir / "notes.bak.bak"), "apple\r\nold\r\n\r\n");
}

// A book the user may not write is refused, for Save and for Save As onto
// it, before anything is written; one without any write permission even
// for root.
TEST_F(SafeSaveTest, ReadOnlyBookIsNeverReplaced) {
    ::chmod(path.c_str(), 0444);
    ASSERT_TRUE(IsReadOnlyBook(path));
    BroltMemoDoc other;
    other.SubmitSetMemo("other", "x\n");
    const DocState otherBefore = StateOf(other);
    for (auto* save : {+[](BroltMemoDoc&d, const std::string&p) { d.Save(p, false); },
                       +[](BroltMemoDoc&d, const std::string&p) { d.Save(p, true); }}) {
        for (BroltMemoDoc* d : {&doc, &other}) {
            try {
                save(*d, path);
                ADD_FAILURE() << "a read-only book was replaced";
            } catch (const file_error& e) {
                EXPECT_EQ(e.what(), Message(11));
                EXPECT_EQ(e.path(), path);
                EXPECT_NE(e.reason().find("読み取り専用"), std::string::npos) << e.reason();
                EXPECT_EQ(e.message(), MessageId::NotSaved);
                EXPECT_EQ(e.problem(), FileProblem::ReadOnly);
            }
        }
    }
    EXPECT_EQ(StateOf(other), otherBefore);
    ExpectNothingChanged();
    EXPECT_EQ(ModeOf(path), 0444u);

    // Writable for its owner alone, saved by another user.
    ::chmod(path.c_str(), 0644);
    fs::permissions(dir.path(),
                    fs::perms::group_write | fs::perms::others_write | fs::perms::others_read |
                        fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::add);  // the directory lets anyone in
    struct passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) {
        GTEST_SKIP() << "another user's book needs root to become nobody";
    }
    int status = RunInChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
            setuid(nobody->pw_uid) != 0) {
            return 10;
        }
        if (!IsReadOnlyBook(path) || OsErrorOf([&] { doc.Save(path, false); }) != -1) {
            return 11;
        }
        return StateOf(doc) == docBefore ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
    ExpectNothingChanged();
}

// Root saving a user's private book leaves it that user's, with its access
// control list and other extended attributes.
TEST_F(SafeSaveTest, SaveKeepsOwnerGroupAndExtendedAttributes) {
    // An access control list granting nobody read and write: version 2, then
    // (tag, permissions, id) for owner, user nobody, group, mask and others.
    const std::vector<std::uint32_t> acl = {2,          0x00060001, 0xFFFFFFFF, 0x00060002,
                                            65534,      0x00040004, 0xFFFFFFFF, 0x00060010,
                                            0xFFFFFFFF, 0x00000020, 0xFFFFFFFF};
    const std::string aclBytes(reinterpret_cast<const char*>(acl.data()), acl.size() * 4);
    auto attribute = [](const std::string& file, const char* name) {
        char value[256];
        ssize_t n = ::getxattr(file.c_str(), name, value, sizeof value);
        return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
    };
    const bool attributes = ::setxattr(path.c_str(), "user.memo.tag", "kept", 4, 0) == 0 &&
                            ::setxattr(path.c_str(), "system.posix_acl_access", aclBytes.data(),
                                       aclBytes.size(), 0) == 0;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    ::chmod(path.c_str(), 0660);  // the mask of the list: group bits rw
    const std::string aclBefore = attribute(path, "system.posix_acl_access");

    doc.Save(path, false);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    if (attributes) {
        EXPECT_EQ(attribute(path, "user.memo.tag"), "kept");
        EXPECT_EQ(attribute(path, "system.posix_acl_access"), aclBefore);
    }
    if (!root || !attributes) {
        GTEST_SKIP() << (root ? "this file system has no extended attributes"
                              : "giving a file to another owner needs root");
    }
}

// Renaming over a pipe or a device would replace the pipe or device itself.
TEST_F(SafeSaveTest, PipesAndDevicesAreNeverReplaced) {
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::create_symlink("pipe", dir / "to-pipe");
    for (const std::string& target : {pipe, dir / "to-pipe"}) {
        for (bool adopt : {false, true}) {
            try {
                doc.Save(target, adopt);
                ADD_FAILURE() << "saved over " << target;
            } catch (const file_error& e) {
                EXPECT_EQ(e.what(), Message(11));
            }
        }
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    ExpectNothingChanged({"memo.bak", "memo.txt", "pipe", "to-pipe"});
}

// A book whose memos all begin with "T>" would read back with the first of
// them as the template: the save is refused, naming it, and nothing changes.
TEST_F(SafeSaveTest, BookTheFormatCannotHoldIsNotWritten) {
    const std::string book = dir / "tmpl.txt";
    WriteBytes(book, "T>Contact\nPhone:\n\nA\nfirst\n\nT>x\ny\n\n");
    BroltMemoDoc d;
    d.Open(book);
    d.SubmitDeleteMemo("A");
    const DocState before = StateOf(d);
    for (bool adopt : {false, true}) {
        try {
            d.Save(adopt ? dir / "elsewhere.txt" : book, adopt);
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("「T>x」"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(StateOf(d), before);
    EXPECT_EQ(ReadBytes(book), "T>Contact\nPhone:\n\nA\nfirst\n\nT>x\ny\n\n");
    EXPECT_FALSE(fs::exists(dir / "elsewhere.txt"));
    EXPECT_FALSE(fs::exists(dir / "tmpl.bak"));
    d.Undo();
    d.Save(book, false);
    d.Open(book);
    EXPECT_EQ(d.TemplateHeadword(), "Contact");
    EXPECT_EQ(AllMemos(d.Data()), (Memos{{"A", "first\n"}, {"T>x", "y\n"}}));
}

// Running out of memory anywhere in a save changes nothing; after the last
// failure point the save goes through.
TEST_F(SafeSaveTest, AllocationFailureAnywhereChangesNothing) {
    int points =
        alloc_failure::Sweep([&] { doc.Save(path, false); }, [&] { ExpectNothingChanged(); });
    EXPECT_GT(points, 5);
    EXPECT_EQ(ReadBytes(backup), memoBytes);
    EXPECT_FALSE(doc.GetModified());

    doc.SubmitSetMemo("cherry", "red\n");
    docBefore = StateOf(doc);
    memoBytes = ReadBytes(path);
    backupBytes = ReadBytes(backup);
    const std::string other = dir / "other.txt";
    points = alloc_failure::Sweep([&] { doc.Save(other, true); }, [&] { ExpectNothingChanged(); });
    EXPECT_GT(points, 3);
    EXPECT_EQ(doc.FileName(), other);
}

// Sets a file's times an hour back: a file nobody has written for long.
void MakeOld(const std::string& file) {
    timespec old{};
    clock_gettime(CLOCK_REALTIME, &old);
    old.tv_sec -= 3600;
    const timespec times[2] = {old, old};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

std::string Repeat(std::string_view text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) {
        s += text;
    }
    return s;
}

// A legal name of 250 bytes (82 Japanese characters and ".txt") leaves no
// room for the tags of the hidden files a save makes beside it: their names
// are cut, between two characters, and the book saves like any other.
TEST_F(SafeSaveTest, LongNameSaves) {
    const std::string leaf = Repeat("帳", 82) + ".txt";
    ASSERT_EQ(leaf.size(), 250u);
    const std::string book = dir / leaf;
    const std::string stem = "." + Repeat("帳", 80);  // 241 bytes: with ".new." and 9 digits, 255
    EXPECT_EQ(SiblingStem(book), stem);
    doc.Save(book, true);  // a new file
    doc.SubmitSetMemo("cherry", "red\n");
    const std::string stale = dir / (stem + ".new.123456789");  // of a save killed long ago
    WriteBytes(stale, "half a book");
    MakeOld(stale);
    EXPECT_EQ(doc.SaveOwnFile().status, BroltMemoDoc::SaveStatus::Saved);  // with a backup
    EXPECT_NE(ReadBytes(book).find("cherry"), std::string::npos);
    EXPECT_EQ(Listing(dir.path()),
              (Names{"memo.bak", "memo.txt", Repeat("帳", 82) + ".bak", leaf}));

    // A cut that would split a character falls before it; a name that is not
    // UTF-8 (Shift-JIS bytes) is cut where the limit falls.
    const struct {
        std::string leaf;
        std::string stem;
    } cases[] = {
        {"a" + Repeat("帳", 82) + ".txt", ".a" + Repeat("帳", 79)},
        {Repeat("\x82\xa0", 125), "." + Repeat("\x82\xa0", 120)},
        {"memo.txt", ".memo.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SiblingStem(dir / c.leaf), c.stem) << c.leaf;
    }
}

// A save killed while it wrote leaves its hidden temporary file behind (tens
// of megabytes with a large book): the next save of the book removes it, and
// nothing else, not even a temporary file written a moment ago.
TEST_F(SafeSaveTest, StaleTemporariesAreRemoved) {
    const Names stale = {".memo.txt.new.7", ".memo.txt.new.123456789"};
    const Names others = {
        ".memo.txt.new.",    ".memo.txt.new.12a",  ".memo.txt.new.1234567890",
        ".memo.txt.old.123", ".memo.txt2.new.123", ".other.txt.new.123",
        "memo.txt.new.123",  "x.memo.txt.new.123",
    };
    for (const Names* names : {&stale, &others}) {
        for (const std::string& name : *names) {
            WriteBytes(dir / name, "half a book");
            MakeOld(dir / name);
        }
    }
    WriteBytes(dir / ".memo.txt.new.42", "being written");
    doc.Save(path, false);
    Names expected = others;
    expected.insert(expected.end(), {".memo.txt.new.42", "memo.bak", "memo.txt"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(dir.path()), expected);
}

// A book that is a mount point of its own (a single file bind-mounted there)
// cannot be replaced by a rename: the save says so, rather than blaming the
// backup, so that the window can offer another name; nothing changes.
TEST_F(SafeSaveTest, BindMountedBookAsksForAnotherName) {
    const std::string source = dir / "source.txt";
    WriteBytes(source, "apple\r\nred\r\n\r\n");
    const int status = RunInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 10;
        }
        BroltMemoDoc other;
        other.SubmitSetMemo("other", "x\n");
        const std::function<void()> saves[] = {
            [&] { doc.Save(path, false); },    // the book to the backup
            [&] { doc.SaveOwnFile(); },        // the same, after a merge
            [&] { other.Save(path, false); },  // Save As onto it: no backup
        };
        int failed = 0;
        for (const auto& save : saves) {
            ++failed;
            try {
                save();
                return 20 + failed;
            } catch (const book_mounted& e) {
                if (e.what() != Message(11) || e.path() != path || e.code() != EBUSY ||
                    e.reason().find("マウント") == std::string::npos) {
                    return 30 + failed;
                }
            } catch (...) {
                return 40 + failed;
            }
        }
        const bool unchanged = ReadBytes(path) == "apple\r\nred\r\n\r\n" &&
                               Listing(dir.path()) == Names{"memo.bak", "memo.txt", "source.txt"};
        return unchanged ? 0 : 50;
    });
    if (status == 10) {
        GTEST_SKIP() << "this environment does not let the test bind-mount a file";
    }
    EXPECT_EQ(status, 0);
    ExpectNothingChanged({"memo.bak", "memo.txt", "source.txt"});
}

// A save killed at any moment leaves the memo file, and the backup, holding
// one complete version: the one before or the one being saved.
TEST_F(SafeSaveTest, KilledSaveLeavesOneCompleteVersion) {
    // About 24 MB: a write takes long enough to be hit in its middle.
    BroltMemoDoc big;
    const std::string line(150, 'm');
    std::string content;
    for (int i = 0; i < 8; ++i) {
        content += line + "\n";
    }
    for (int i = 0; i < 20000; ++i) {
        big.Data().SetMemo("memo" + std::to_string(100000 + i), content);
    }
    big.SubmitSetTemplate("A", "version A\n");
    auto start = std::chrono::steady_clock::now();
    big.Save(path, true);
    const auto saveTime = std::chrono::steady_clock::now() - start;
    const std::string versionA = ReadLarge(path);
    big.SubmitSetTemplate("B", "version B\n");
    big.Save(dir / "b.txt", false);
    const std::string versionB = ReadLarge(dir / "b.txt");
    fs::remove(dir / "b.txt");
    fs::remove(backup);
    ASSERT_GT(versionA.size(), 20u << 20);

    std::mt19937 random(20240611);
    // Kill within about two saves, but keep the test short on a slow disk.
    const auto longest = std::clamp<std::chrono::steady_clock::duration>(
        2 * saveTime, std::chrono::milliseconds(50), std::chrono::milliseconds(400));
    for (int round = 0; round < 8; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < 100; ++i) {  // saves A and B in turn until killed
                const char* name = i % 2 ? "A" : "B";
                big.SubmitSetTemplate(name, std::string("version ") + name + "\n");
                big.Save(path, false);
            }
            _exit(0);
        }
        std::uniform_int_distribution<long> delay(0, longest.count());
        std::this_thread::sleep_for(std::chrono::steady_clock::duration(delay(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        const std::string now = ReadLarge(path);
        EXPECT_TRUE(now == versionA || now == versionB) << "round " << round;
        if (fs::exists(backup)) {
            const std::string kept = ReadLarge(backup);
            EXPECT_TRUE(kept == versionA || kept == versionB) << "round " << round;
        }
        // A killed save leaves its hidden temporary file behind; clear up.
        for (const std::string& name : Listing(dir.path())) {
            if (name != "memo.txt" && name != "memo.bak") {
                fs::remove(dir / name);
            }
        }
    }
}

}  // namespace
