// The writers' lock: held by another live process it makes a writer wait,
// held by a dead one it blocks nobody, and with it two processes that edit
// one book at the same instant both arrive.

#include "memo/BookLock.h"

#include <signal.h>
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
#include "support/FileError.h"
#include "support/Message.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A child process that takes the lock of `book`, says so through a pipe, and
// then holds it until it is told to go (or is killed).
class Holder {
  public:
    explicit Holder(const std::string& book) {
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
                BookLock lock(book);
                char c = lock.Held() ? 'L' : 'N';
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
        BookLock lock(book, milliseconds(50));
        EXPECT_TRUE(lock.Held());
    }
    {
        Holder holder(book);
        holder.Kill();
        BookLock lock(book, milliseconds(50));
        EXPECT_TRUE(lock.Held());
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
    BookLock unrelated(dir / "memo.txt", milliseconds(50));
    EXPECT_TRUE(unrelated.Held());
}

TEST(BookLock, OneProcessMayTakeItAgain) {
    TempDir dir;
    const std::string book = dir / "memo.txt";
    {
        BookLock outer(book, milliseconds(50));
        BookLock inner(book, milliseconds(50));
        EXPECT_TRUE(inner.Held());
    }
    Holder holder(book);  // released by both
    EXPECT_TRUE(LockTimesOut(book));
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

}  // namespace
