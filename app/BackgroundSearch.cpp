#include "app/BackgroundSearch.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/WorkerPriority.h"

// What the object and its worker share. The worker holds it to its end, so
// the object may go first.
struct BackgroundSearch::Shared {
    struct Job {
        std::uint64_t id = 0;
        MemoSnapshot book;
        std::string text;
        MatchRule rule;
    };

    explicit Shared(Searcher s) : searcher(std::move(s)) {}

    // Hands the job waiting, if any, to the worker to free; under the mutex.
    void DropNext() {
        if (next) {
            dropped.push_back(std::move(*next));
            next.reset();
        }
    }

    const Searcher searcher;
    std::mutex mutex;  // guards the rest
    std::condition_variable wake;
    // Where results go; null once the object let go (Abandon, its end):
    // a result is posted only under the mutex, so never to an object that
    // is going.
    BackgroundSearch* owner = nullptr;
    std::optional<Job> next;
    // Freed by the worker: hits let go of, and jobs replaced or cancelled
    // (their snapshots may hold the last references to memos let go of).
    std::vector<SearchHits::Found> trash;
    std::vector<Job> dropped;
    std::stop_source running;  // of the search the worker is on
};

BackgroundSearch::BackgroundSearch(std::function<void(SearchHits::Found&&)> onDone, QObject* parent,
                                   Searcher searcher)
    : QObject(parent),
      done(std::move(onDone)),
      shared(std::make_shared<Shared>(std::move(searcher))) {
    shared->owner = this;
    std::thread([worker = shared] { Work(worker); }).detach();
}

BackgroundSearch::~BackgroundSearch() {
    Abandon();
}

void BackgroundSearch::Start(MemoSnapshot book, std::string text, MatchRule rule) {
    Shared::Job job{latest + 1, std::move(book), text, rule};
    {
        std::lock_guard lock(shared->mutex);
        if (!shared->owner) {
            return;  // abandoned: nothing starts any more
        }
        shared->DropNext();
        shared->next = std::move(job);
        shared->running.request_stop();
    }
    ++latest;
    pending = std::move(text);
    pendingRule = std::move(rule);
    shared->wake.notify_one();
}

void BackgroundSearch::Cancel() {
    ++latest;
    pending.reset();
    {
        std::lock_guard lock(shared->mutex);
        shared->DropNext();
        shared->running.request_stop();
    }
    shared->wake.notify_one();
}

void BackgroundSearch::Dispose(SearchHits::Found&& garbage) {
    {
        std::lock_guard lock(shared->mutex);
        shared->trash.push_back(std::move(garbage));
    }
    shared->wake.notify_one();
}

void BackgroundSearch::Abandon() {
    ++latest;
    pending.reset();
    {
        std::lock_guard lock(shared->mutex);
        shared->owner = nullptr;
        shared->running.request_stop();
    }
    shared->wake.notify_one();
}

void BackgroundSearch::Work(const std::shared_ptr<Shared>& shared) {
    YieldToTheWindow();
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] {
            return shared->next || !shared->trash.empty() || !shared->dropped.empty() ||
                   !shared->owner;
        });
        std::vector<SearchHits::Found> garbage = std::exchange(shared->trash, {});
        std::vector<Shared::Job> droppedJobs = std::exchange(shared->dropped, {});
        std::optional<Shared::Job> job = std::exchange(shared->next, std::nullopt);
        const bool abandoned = !shared->owner;
        shared->running = std::stop_source();
        const std::stop_source stop = shared->running;
        lock.unlock();
        garbage.clear();
        droppedJobs.clear();
        if (abandoned) {
            return;  // the job, if any, is freed here
        }
        if (job) {
            auto found = std::make_shared<SearchHits::Found>();
            if (shared->searcher(job->book, std::move(job->text), std::move(job->rule),
                                 stop.get_token(), *found)) {
                std::lock_guard posting(shared->mutex);
                if (shared->owner) {
                    // A posted call dies with its receiver.
                    BackgroundSearch* owner = shared->owner;
                    QMetaObject::invokeMethod(
                        owner,
                        [owner, id = job->id, found] { owner->Deliver(id, std::move(*found)); },
                        Qt::QueuedConnection);
                }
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
