// The writers' lock: held by another live process it makes a writer wait,
// held by a dead one it blocks nobody, and with it two processes that edit
// one book at the same instant both arrive, also in a folder they may not
// read, where the lock file alone keeps them apart.

#include "memo/BookLock.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "DocState.h"
#include "RunBmemo.h"
#include "TestSupport.h"
#include "document/BroltMemoDoc.h"
#include "support/FileError.h"
#include "support/Message.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Root passes every permission check; a test of permissions runs its
// writers as nobody then. Drops root in this (child) process; another user
// stays who they are.
bool DropRoot() {
    if (geteuid() != 0) {
        return true;
    }
    const struct passwd* nobody = getpwnam("nobody");
    return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 &&
           setuid(nobody->pw_uid) == 0;
}

// A folder in `dir` that its writers may write but not read (mode 0333): as
// root, nobody's folder, which nobody writes.
std::string UnreadableFolder(const TempDir& dir) {
    const std::string folder = dir / "shared";
    fs::create_directory(folder);
    fs::permissions(dir.path(), fs::perms::others_exec | fs::perms::group_exec,
                    fs::perm_options::add);  // nobody may pass through
    if (geteuid() == 0) {
        const struct passwd* nobody = getpwnam("nobody");
        EXPECT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    EXPECT_EQ(chmod(folder.c_str(), 0333), 0);
    return folder;
}

// Runs `body` in a forked child and returns its exit status (99 for an
// exception, 128 plus the signal that ended it).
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

// A child process that takes the lock of `book`, says so through a pipe, and
// then holds it until it is told to go (or is killed); with `dropRoot`, as
// nobody where the test runs as root.
class Holder {
  public:
    explicit Holder(const std::string& book, bool dropRoot = false) {
        int toParent[2], toChild[2];
        if (pipe(toParent) != 0 || pipe(toChild) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(toParent[0]);
            close(toChild[1]);
            int status = 1;
            try {
                if (dropRoot && !DropRoot()) {
                    _exit(1);
                }
                BookLock lock(book);
                char c = 'L';
                if (write(toParent[1], &c, 1) == 1 && read(toChild[0], &c, 1) >= 0) {
                    status = 0;
                }
            } catch (...) {
            }
            _exit(status);
        }
        close(toParent[1]);
        close(toChild[0]);
        from_ = toParent[0];
        to_ = toChild[1];
        char c = 0;
        if (read(from_, &c, 1) != 1 || c != 'L') {
            throw std::runtime_error("the holder did not get the lock");
        }
    }
    ~Holder() {
        Release();
        close(from_);
    }
    void Release() {
        if (to_ >= 0) {
            close(to_);  // the child's read ends, and so does the child
            to_ = -1;
            waitpid(pid_, nullptr, 0);
        }
    }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(to_);
        to_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int from_ = -1;
    int to_ = -1;
};

bool LockTimesOut(const std::string& book) {
    try {
        BookLock lock(book, milliseconds(50));
    } catch (const file_error& e) {
        EXPECT_EQ(e.what(), Message(11));
        EXPECT_EQ(e.path(), book);
        return true;
    }
    return false;
}

TEST(BookLock, LiveHolderMakesOthersWaitDeadOneNever) {
    TempDir dir;
    const std::string book = dir / "memo.txt";
    {
        Holder holder(book);
        EXPECT_TRUE(LockTimesOut(book));
        // The lock is the folder's: a book that does not exist yet, and any
        // other book beside it, wait as well.
        EXPECT_TRUE(LockTimesOut(dir / "other.txt"));
        holder.Release();
        EXPECT_NO_THROW(BookLock(book, milliseconds(50)));
    }
    {
        Holder holder(book);
        holder.Kill();  // leaves its lock file behind, which the next writer takes over
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{".memo.txt.lock"});
        EXPECT_NO_THROW(BookLock(book, milliseconds(50)));
    }
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{});  // nothing left behind
}

// The save writes beside a symbolic link's target, so the lock is there.
TEST(BookLock, LinkedBookLocksItsTargetsFolder) {
    TempDir dir, elsewhere;
    const std::string target = elsewhere / "memo.txt";
    WriteBytes(target, "a\r\n\r\n");
    fs::create_symlink(target, dir / "link.txt");
    Holder holder(target);
    EXPECT_TRUE(LockTimesOut(dir / "link.txt"));
    EXPECT_NO_THROW(BookLock(dir / "memo.txt", milliseconds(50)));
}

TEST(BookLock, OneProcessMayTakeItAgain) {
    TempDir dir;
    const std::string book = dir / "memo.txt";
    {
        BookLock outer(book, milliseconds(50));
        EXPECT_NO_THROW(BookLock(book, milliseconds(50)));
    }
    Holder holder(book);  // released by both
    EXPECT_TRUE(LockTimesOut(book));
}

// In a folder they may not read, writers cannot lock the folder: the lock
// file beside the book keeps them apart, and exists only while it is held.
TEST(BookLock, LockFileAloneKeepsWritersApart) {
    if (geteuid() == 0 && !getpwnam("nobody")) {
        GTEST_SKIP() << "no user to drop root to, and root reads every folder";
    }
    TempDir dir;
    const std::string folder = UnreadableFolder(dir);
    const std::string book = folder + "/memo.txt";
    auto lockAs = [&](bool mustWait) {
        return RunInChild([&] {
            if (!DropRoot()) {
                return 10;
            }
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd >= 0) {
                return 11;  // the folder's lock would be there
            }
            return LockTimesOut(book) == mustWait ? 0 : 12;
        });
    };
    {
        Holder holder(book, true);
        EXPECT_TRUE(fs::exists(folder + "/.memo.txt.lock"));
        EXPECT_EQ(lockAs(true), 0);
        EXPECT_TRUE(LockTimesOut(book));  // root, who also takes the folder's lock
    }
    EXPECT_FALSE(fs::exists(folder + "/.memo.txt.lock"));
    EXPECT_EQ(lockAs(false), 0);
    fs::permissions(folder, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(Listing(folder), std::vector<std::string>{});
}

// Where the lock cannot be taken at all, nothing is written: the refusal
// names the book and the reason.
TEST(BookLock, NoLockNoSave) {
    TempDir dir;
    const std::string book = dir / "memo.txt";
    WriteBytes(book, "a\r\nb\r\n\r\n");
    fs::create_directory(dir / ".memo.txt.lock");  // a lock file that cannot be one
    BroltMemoDoc doc;
    doc.Open(book);
    doc.SubmitSetMemo("c", "d\n");
    try {
        doc.SaveOwnFile();
        ADD_FAILURE() << "saved without a lock";
    } catch (const file_error& e) {
        EXPECT_EQ(e.what(), Message(11));
        EXPECT_EQ(e.path(), book);
        EXPECT_EQ(e.code(), EISDIR);
        EXPECT_NE(e.reason().find(".memo.txt.lock"), std::string::npos) << e.reason();
        EXPECT_EQ(e.problem(), FileProblem::LockFileUnopenable);
        EXPECT_EQ(e.subject(), ".memo.txt.lock");
    }
    EXPECT_EQ(ReadBytes(book), "a\r\nb\r\n\r\n");
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{".memo.txt.lock", "memo.txt"}));
}

// Two processes each add 200 memos to one book with bmemo set, at the same
// time: every memo arrives, and the book reads back cleanly.
TEST(BookLock, TwoProcessesAddingAtOnceLoseNothing) {
    constexpr int kEach = 200;
    TempDir dir, io;
    const std::string book = dir / "memo.txt";
    WriteBytes(book, "T>T\r\nt\r\n\r\n");
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        if (children[p] == 0) {
            int failures = 0;
            for (int i = 0; i < kEach; ++i) {
                const std::string n = std::to_string(p) + "-" + std::to_string(i);
                const BmemoResult r = RunBmemo({"set", book, "memo " + n}, "content " + n + "\n",
                                               io, "p" + std::to_string(p));
                failures += r.status != 0 || !r.err.empty();
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    MemoLoadReport report;
    BroltMemoData data;
    data.LoadFromFile(book, &report);
    EXPECT_EQ(data.Count(), 2u * kEach);
    EXPECT_EQ(report.records, 2u * kEach + 1);
    EXPECT_EQ(report.duplicates, 0u);
    EXPECT_FALSE(report.Suspicious());
    EXPECT_EQ(data.TemplateContent(), "t\n");
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kEach; ++i) {
            const std::string n = std::to_string(p) + "-" + std::to_string(i);
            EXPECT_EQ(data.Content("memo " + n), "content " + n + "\n");
        }
    }
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"memo.bak", "memo.txt"}));
}

// Four writers that may not read the book's folder (mode 0333) add memos
// with the real bmemo at the same time, each its own: every one arrives.
TEST(BookLock, WritersInAnUnreadableFolderLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kEach = 20;
    std::vector<std::string> asNobody;
    if (geteuid() == 0) {
        const struct passwd* nobody = getpwnam("nobody");
        if (!nobody || access("/usr/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "root reads every folder, and there is no nobody or setpriv to run "
                            "the writers as";
        }
        asNobody = {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                    "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
    }
    TempDir dir, io;
    const std::string folder = UnreadableFolder(dir);
    const std::string book = folder + "/memo.txt";
    WriteBytes(book, "T>T\r\nt\r\n\r\n");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(book.c_str(), getpwnam("nobody")->pw_uid, getpwnam("nobody")->pw_gid), 0);
    }
    std::vector<pid_t> children;
    for (int p = 0; p < kWriters; ++p) {
        children.push_back(fork());
        if (children.back() == 0) {
            int failures = 0;
            for (int i = 0; i < kEach; ++i) {
                const std::string n = std::to_string(p) + "-" + std::to_string(i);
                const BmemoResult r = RunBmemo({"set", book, "memo " + n}, "content " + n + "\n",
                                               io, "p" + std::to_string(p), asNobody);
                failures += r.status != 0 || !r.err.empty();
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    BroltMemoData data;
    data.LoadFromFile(book);
    EXPECT_EQ(data.Count(), std::size_t{kWriters * kEach});
    for (int p = 0; p < kWriters; ++p) {
        for (int i = 0; i < kEach; ++i) {
            const std::string n = std::to_string(p) + "-" + std::to_string(i);
            EXPECT_EQ(data.Content("memo " + n), "content " + n + "\n");
        }
    }
    fs::permissions(folder, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"memo.bak", "memo.txt"}));
}

}  // namespace
