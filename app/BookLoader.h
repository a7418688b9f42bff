#pragma once

// Reads memo books on threads of their own, so that the window stays
// responsive while a large book loads (a million memos take about half a
// second): the window starts a load, keeps showing what it has, and takes
// the book on its own thread once `ready` says it is there.
//
// A read cannot be stopped midway, and one may never end (a hung network or
// FUSE mount). So nothing here ever waits for a read: a load that is dropped
// (by another Start, by Cancel, or by the loader's end) is left to run out
// on its own thread, which then frees what it read. Books let go of are
// freed on a thread of their own too, as freeing a million memos takes a
// while.

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/BroltMemoDoc.h"

class BookLoader : public QObject {
  public:
    using Book = BroltMemoDoc::LoadedBook;
    // Reads the book at a path into a fresh book; raises on failure.
    using ReadBook = std::function<void(const std::string& path, Book& book)>;

    // A finished load.
    struct Loaded {
        std::string path;
        std::unique_ptr<Book> book;  // null when the read failed
        std::exception_ptr error;    // why it failed
    };

    // `ready` runs on this object's thread when a load has finished; Take
    // then gives it. `read` is BroltMemoDoc::Load unless a test stands in.
    explicit BookLoader(std::function<void()> ready, QObject* parent = nullptr,
                        ReadBook read = &BroltMemoDoc::Load);
    // Returns at once, whatever a read is doing.
    ~BookLoader() override;
    BookLoader(const BookLoader&) = delete;
    BookLoader& operator=(const BookLoader&) = delete;

    // Reads the book at `path`, in place of any load before it.
    void Start(const std::string& path);
    // Drops the load under way or finished; its result is never given.
    void Cancel();
    // A load was started and its result is not taken yet.
    bool Busy() const { return current != nullptr; }
    // The load has ended, and Take would give it.
    bool Ready() const;
    // The finished load, once; nothing while it still runs.
    std::optional<Loaded> Take();
    // Frees `book` on another thread.
    void Discard(std::unique_ptr<Book> book);
    // Reads with `read` from the next Start on.
    void SetReader(ReadBook readBook) { read = std::move(readBook); }

  private:
    struct Job;

    std::function<void()> ready;
    ReadBook read;
    std::shared_ptr<Job> current;  // the load whose result is wanted
};
