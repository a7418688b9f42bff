#include "app/BookLoader.h"

#include <mutex>
#include <thread>
#include <utility>

#include "app/WorkerPriority.h"

// One load, shared by the window's thread and the thread that reads. Once
// dropped, its result belongs to the reading thread, which frees it.
struct BookLoader::Job {
    std::mutex mutex;  // guards what follows
    bool dropped = false;
    std::optional<Loaded> finished;
};

namespace {

// Frees a book on a thread of its own; the program may end meanwhile.
void FreeElsewhere(std::unique_ptr<BroltMemoDoc::LoadedBook> book) {
    if (book) {
        std::thread([dropped = std::move(book)]() mutable {
            YieldToTheWindow();
            dropped.reset();
        }).detach();
    }
}

}  // namespace

BookLoader::BookLoader(std::function<void()> onReady, QObject* parent, ReadBook readBook)
    : QObject(parent), ready(std::move(onReady)), read(std::move(readBook)) {}

BookLoader::~BookLoader() {
    Cancel();
}

void BookLoader::Start(const std::string& path) {
    Cancel();
    auto job = std::make_shared<Job>();
    current = job;
    std::thread([this, job, path, readBook = read] {
        YieldToTheWindow();  // its helpers too
        Loaded loaded{path, nullptr, nullptr};
        try {
            loaded.book = std::make_unique<Book>();
            readBook(path, *loaded.book);
        } catch (...) {
            loaded.book.reset();
            loaded.error = std::current_exception();
        }
        std::unique_lock lock(job->mutex);
        if (job->dropped) {
            lock.unlock();
            return;  // `loaded` is freed here, on this thread
        }
        job->finished = std::move(loaded);
        // The loader lives while the job is not dropped: its end drops it
        // under this lock first. A posted call dies with its receiver.
        QMetaObject::invokeMethod(
            this,
            [this, weak = std::weak_ptr<Job>(job)] {
                if (current && current == weak.lock()) {
                    ready();  // still the load wanted
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void BookLoader::Cancel() {
    if (!current) {
        return;
    }
    std::unique_ptr<Book> book;
    {
        std::lock_guard lock(current->mutex);
        current->dropped = true;
        if (current->finished) {
            book = std::move(current->finished->book);
        }
    }
    current.reset();
    FreeElsewhere(std::move(book));
}

bool BookLoader::Ready() const {
    if (!current) {
        return false;
    }
    std::lock_guard lock(current->mutex);
    return current->finished.has_value();
}

std::optional<BookLoader::Loaded> BookLoader::Take() {
    if (!current) {
        return std::nullopt;
    }
    std::optional<Loaded> taken;
    {
        std::lock_guard lock(current->mutex);
        taken = std::exchange(current->finished, std::nullopt);
    }
    if (taken) {
        current.reset();
    }
    return taken;
}

void BookLoader::Discard(std::unique_ptr<Book> book) {
    FreeElsewhere(std::move(book));
}
