#include "app/BookLoader.h"

#include <utility>

BookLoader::BookLoader(std::function<void()> onReady, QObject* parent)
    : QObject(parent),
      ready(std::move(onReady)),
      worker([this](std::stop_token stop) { Run(stop); }) {}

BookLoader::~BookLoader() {
    worker.request_stop();
    worker.join();
}

void BookLoader::Start(const std::string& path) {
    {
        std::lock_guard lock(mutex);
        ++generation;
        job = path;
        if (finished && finished->book) {
            trash.push_back(std::move(finished->book));
        }
        finished.reset();
    }
    busy = true;
    wake.notify_one();
}

void BookLoader::Cancel() {
    {
        std::lock_guard lock(mutex);
        ++generation;
        job.reset();
        if (finished && finished->book) {
            trash.push_back(std::move(finished->book));
        }
        finished.reset();
    }
    busy = false;
    wake.notify_one();
}

bool BookLoader::Ready() const {
    std::lock_guard lock(mutex);
    return finished.has_value();
}

std::optional<BookLoader::Loaded> BookLoader::Take() {
    std::lock_guard lock(mutex);
    std::optional<Loaded> taken = std::exchange(finished, std::nullopt);
    if (taken) {
        busy = false;
    }
    return taken;
}

void BookLoader::Discard(std::unique_ptr<Book> book) {
    if (!book) {
        return;
    }
    {
        std::lock_guard lock(mutex);
        trash.push_back(std::move(book));
    }
    wake.notify_one();
}

void BookLoader::Run(std::stop_token stop) {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, stop, [this] { return job || !trash.empty(); });
        if (stop.stop_requested()) {
            return;  // what is left goes with the loader
        }
        std::vector<std::unique_ptr<Book>> dropped = std::exchange(trash, {});
        const std::optional<std::string> path = std::exchange(job, std::nullopt);
        const std::uint64_t mine = generation;
        lock.unlock();
        dropped.clear();
        if (path) {
            Loaded loaded{*path, nullptr, nullptr};
            try {
                loaded.book = std::make_unique<Book>();
                BroltMemoDoc::Load(*path, *loaded.book);
            } catch (...) {
                loaded.book.reset();
                loaded.error = std::current_exception();
            }
            lock.lock();
            if (mine == generation) {
                finished = std::move(loaded);
                // Runs on the loader's own thread, after this load is handed over.
                QMetaObject::invokeMethod(
                    this, [this] { ready(); }, Qt::QueuedConnection);
            } else {
                lock.unlock();
                loaded.book.reset();  // dropped meanwhile: freed here, outside the lock
                lock.lock();
            }
            continue;
        }
        lock.lock();
    }
}
