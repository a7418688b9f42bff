#pragma once

// Reads memo books on a thread of its own, so that the window stays
// responsive while a large book loads (a million memos take about half a
// second): the window starts a load, keeps showing what it has, and takes
// the book on its own thread once `ready` says it is there.
//
// One load at a time. Starting another drops the one before, whose result
// is never given: a read cannot stop midway, so it runs to its end and the
// next one waits for it. Books let go of are freed on the same thread, as
// freeing a million memos takes a while too.

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "memo/BroltMemoDoc.h"

class BookLoader : public QObject {
  public:
    using Book = BroltMemoDoc::LoadedBook;

    // A finished load.
    struct Loaded {
        std::string path;
        std::unique_ptr<Book> book;  // null when the read failed
        std::exception_ptr error;    // why it failed
    };

    // `ready` runs on this object's thread when a load has finished; Take
    // then gives it.
    explicit BookLoader(std::function<void()> ready, QObject* parent = nullptr);
    // Waits for a read under way to end.
    ~BookLoader() override;
    BookLoader(const BookLoader&) = delete;
    BookLoader& operator=(const BookLoader&) = delete;

    // Reads the book at `path` (BroltMemoDoc::Load), in place of any load
    // before it.
    void Start(const std::string& path);
    // Drops the load under way or finished; its result is never given.
    void Cancel();
    // A load was started and its result is not taken yet.
    bool Busy() const { return busy; }
    // The load has ended, and Take would give it.
    bool Ready() const;
    // The finished load, once; nothing while it still runs.
    std::optional<Loaded> Take();
    // Frees `book` on the loader's thread.
    void Discard(std::unique_ptr<Book> book);

  private:
    void Run(std::stop_token stop);

    std::function<void()> ready;
    bool busy = false;  // this object's thread only

    mutable std::mutex mutex;  // guards what follows
    std::condition_variable_any wake;
    std::optional<std::string> job;  // the path to read next
    // Counts the loads started and dropped: a result of an older one is dropped.
    std::uint64_t generation = 0;
    std::optional<Loaded> finished;
    std::vector<std::unique_ptr<Book>> trash;

    std::jthread worker;  // last: stopped and joined before the rest goes
};
