#pragma once

// Searches a snapshot of the book on a thread of its own, so that typing in
// the search field never waits for a search of a large book. One search at
// a time: starting another stops the one running (it looks at its stop
// request every thousand memos or so), and a result that a later start or
// a cancel has made stale is dropped, never delivered. Snapshots and hits
// are let go of on the worker thread.

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/SearchHits.h"
#include "memo/MemoSnapshot.h"

class BackgroundSearch : public QObject {
  public:
    // `done` runs on this object's thread with each search that went
    // through and is still the latest.
    BackgroundSearch(std::function<void(SearchHits::Found&&)> done, QObject* parent);
    ~BackgroundSearch() override;

    void Start(MemoSnapshot book, std::string text, MatchRule rule = {});
    // Drops the search running or waiting, if any.
    void Cancel();
    // Frees hits on the worker thread: a million headwords take a while.
    void Dispose(SearchHits::Found&& garbage);
    // The text and rule of the search started and not yet delivered or
    // dropped.
    const std::optional<std::string>& Pending() const { return pending; }
    const MatchRule& PendingRule() const { return pendingRule; }

  private:
    struct Job {
        std::uint64_t id = 0;
        MemoSnapshot book;
        std::string text;
        MatchRule rule;
    };
    void Work(std::stop_token quit);
    void Deliver(std::uint64_t id, SearchHits::Found&& found);

    std::function<void(SearchHits::Found&&)> done;
    std::optional<std::string> pending;  // this thread's
    MatchRule pendingRule;               // this thread's
    std::uint64_t latest = 0;            // this thread's: the id of the latest start or cancel

    std::mutex mutex;  // guards the four below
    std::condition_variable_any wake;
    std::optional<Job> next;
    std::vector<SearchHits::Found> trash;
    std::stop_source running;  // of the search the worker is on

    std::jthread worker;  // last: it stops and joins before the rest goes
};
