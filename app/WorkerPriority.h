#pragma once

// Work the window hands to threads of its own (reading a book, searching it,
// freeing one) gives way to the window's thread and the display server when
// they want a core: on a machine with few cores a read of millions of memos
// keeps every core busy for seconds, and a keystroke must not wait behind
// it. On an idle machine it changes nothing.

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

// Lowers the priority of the calling thread (on Linux a thread's nice value
// is its own, and threads it starts inherit it). Called first thing on such
// a thread; a failure leaves it as it was.
inline void YieldToTheWindow() {
    constexpr int kLower = 5;
    const id_t thread = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0) {
        setpriority(PRIO_PROCESS, thread, now + kLower);
    }
}
