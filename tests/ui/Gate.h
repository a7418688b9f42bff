#pragma once

// Work that blocks until released, as a read on a hung network mount does:
// a stand-in for the reader or the searcher shows whether anything waits for
// it. Released at the latest by the gate's end, so that something that waited
// for it shows as a failure, not a hung test run.

#include <chrono>
#include <condition_variable>
#include <mutex>

class Gate {
  public:
    ~Gate() { Open(); }
    // Blocks until the gate opens.
    void Wait() {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --waiting;
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Some work reached the gate (within ten seconds).
    bool Reached() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return waiting > 0; });
    }
    // Work waits at the gate now.
    bool Holding() {
        std::lock_guard lock(mutex);
        return waiting > 0;
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
};
