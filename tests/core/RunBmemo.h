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

// This process's environment with `changes` made: "NAME=value" sets NAME,
// "NAME" alone removes it.
inline std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    const auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool changed = false;
        for (const std::string& change : changes) {
            changed = changed || named(change) == named(entry);
        }
        if (!changed) {
            env.push_back(entry);
        }
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) {
            env.push_back(change);
        }
    }
    return env;
}

// English messages, headwords in Japanese order.
inline const std::vector<std::string> kEnglishMessages = {
    "LC_ALL", "LANG", "LANGUAGE", "LC_COLLATE=ja_JP.UTF-8", "LC_MESSAGES=C.UTF-8"};

// Runs bmemo with `args` and `input` on standard input; the streams go
// through files in `io`, named after `tag` (so that processes running at
// once keep theirs apart). A `wrapper` command, when given, runs bmemo
// (setpriv to run it as another user, say). `environment` lists changes to
// this process's environment (see ChangedEnvironment).
inline BmemoResult RunBmemo(const std::vector<std::string>& args, const std::string& input,
                            const TempDir& io, const std::string& tag = "",
                            const std::vector<std::string>& wrapper = {},
                            const std::vector<std::string>& environment = {}) {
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
    const std::vector<std::string> env = ChangedEnvironment(environment);
    std::vector<char*> envp;
    for (const std::string& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    pid_t pid;
    BmemoResult r;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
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
