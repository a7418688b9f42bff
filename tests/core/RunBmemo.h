#pragma once

// Runs the real bmemo executable with files for its standard streams.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "TestSupport.h"

extern char** environ;

struct BmemoResult {
    int status = -1;  // exit status; -1 when killed by a signal
    std::string out;
    std::string err;
};

// Runs bmemo with `args` and `input` on standard input; the streams go
// through files in `io`, named after `tag` (so that processes running at
// once keep theirs apart). A `wrapper` command, when given, runs bmemo
// (setpriv to run it as another user, say).
inline BmemoResult RunBmemo(const std::vector<std::string>& args, const std::string& input,
                            const TempDir& io, const std::string& tag = "",
                            const std::vector<std::string>& wrapper = {}) {
    const std::string in = io / (tag + "in"), out = io / (tag + "out"), err = io / (tag + "err");
    WriteBytes(in, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& w : wrapper) {
        argv.push_back(const_cast<char*>(w.c_str()));
    }
    argv.push_back(const_cast<char*>(BMEMO_PATH));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid;
    BmemoResult r;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return r;
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = ReadBytes(out);
    r.err = ReadBytes(err);
    return r;
}
