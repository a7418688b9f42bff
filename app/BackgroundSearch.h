#pragma once

// Searches a snapshot of the book on a thread of its own, so that typing in
// the search field never waits for a search of a large book. One search at
// a time: starting another stops the one running (it looks at its stop
// request every thousand memos or so), and a result that a later start or
// a cancel has made stale is dropped, never delivered. Snapshots and hits
// are let go of on the worker thread.
//
// Nothing here waits for the worker: a search of a million hits spends a
// while sorting them, and the window that quits or goes meanwhile must not
// wait for that. The worker outlives this object if it must, frees what it
// holds and ends on its own.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "app/SearchHits.h"
#include "memo/MemoSnapshot.h"

class BackgroundSearch : public QObject {
  public:
    // Searches a snapshot as SearchHits::Find does (which it is, unless a
    // test stands in).
    using Searcher = std::function<bool(const MemoSnapshot& book, std::string text, MatchRule rule,
                                        std::stop_token stop, SearchHits::Found& out)>;

    // `done` runs on this object's thread with each search that went
    // through and is still the latest.
    BackgroundSearch(std::function<void(SearchHits::Found&&)> done, QObject* parent,
                     Searcher searcher = &SearchHits::Find);
    // Returns at once, whatever the worker is doing.
    ~BackgroundSearch() override;
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    void Start(MemoSnapshot book, std::string text, MatchRule rule = {});
    // Drops the search running or waiting, if any.
    void Cancel();
    // Frees hits on the worker thread: a million headwords take a while.
    void Dispose(SearchHits::Found&& garbage);
    // Lets go of all work for good (the program ends): nothing is delivered
    // any more, also from a search under way, and the worker ends.
    void Abandon();
    // The text and rule of the search started and not yet delivered or
    // dropped.
    const std::optional<std::string>& Pending() const { return pending; }
    const MatchRule& PendingRule() const { return pendingRule; }

  private:
    struct Shared;
    static void Work(const std::shared_ptr<Shared>& shared);
    void Deliver(std::uint64_t id, SearchHits::Found&& found);

    std::function<void(SearchHits::Found&&)> done;
    std::optional<std::string> pending;  // this thread's
    MatchRule pendingRule;               // this thread's
    std::uint64_t latest = 0;            // this thread's: the id of the latest start or cancel
    std::shared_ptr<Shared> shared;      // with the worker
};
