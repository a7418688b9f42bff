#include "app/BackgroundSearch.h"

#include <memory>
#include <utility>

BackgroundSearch::BackgroundSearch(std::function<void(SearchHits::Found&&)> onDone, QObject* parent)
    : QObject(parent),
      done(std::move(onDone)),
      worker([this](std::stop_token quit) { Work(std::move(quit)); }) {}

BackgroundSearch::~BackgroundSearch() {
    worker.request_stop();  // stops the search running, too
    worker.join();
}

void BackgroundSearch::Start(MemoSnapshot book, std::string text, MatchRule rule) {
    pending = text;
    pendingRule = rule;
    Job job{++latest, std::move(book), std::move(text), std::move(rule)};
    std::optional<Job> replaced;
    {
        std::lock_guard lock(mutex);
        replaced = std::exchange(next, std::move(job));
        running.request_stop();
    }
    wake.notify_one();
}

void BackgroundSearch::Cancel() {
    ++latest;
    pending.reset();
    std::optional<Job> dropped;
    std::lock_guard lock(mutex);
    dropped = std::exchange(next, std::nullopt);
    running.request_stop();
}

void BackgroundSearch::Dispose(SearchHits::Found&& garbage) {
    {
        std::lock_guard lock(mutex);
        trash.push_back(std::move(garbage));
    }
    wake.notify_one();
}

void BackgroundSearch::Work(std::stop_token quit) {
    std::unique_lock lock(mutex);
    while (wake.wait(lock, quit, [this] { return next || !trash.empty(); })) {
        std::vector<SearchHits::Found> garbage = std::exchange(trash, {});
        std::optional<Job> job = std::exchange(next, std::nullopt);
        running = std::stop_source();
        std::stop_source stop = running;
        lock.unlock();
        garbage.clear();
        if (job && !quit.stop_requested()) {
            std::stop_callback quitting(quit, [&stop] { stop.request_stop(); });
            auto found = std::make_shared<SearchHits::Found>();
            if (SearchHits::Find(job->book, std::move(job->text), std::move(job->rule),
                                 stop.get_token(), *found)) {
                // Back on the receiver's thread, unless this object is gone by then.
                QMetaObject::invokeMethod(
                    this, [this, id = job->id, found] { Deliver(id, std::move(*found)); },
                    Qt::QueuedConnection);
            }
        }
        job.reset();  // the snapshot goes here, not on the receiver's thread
        lock.lock();
    }
}

void BackgroundSearch::Deliver(std::uint64_t id, SearchHits::Found&& found) {
    if (id != latest) {
        Dispose(std::move(found));  // a later start or a cancel came meanwhile
        return;
    }
    pending.reset();
    done(std::move(found));
}
