/*
 * Runs each job number once, on a helper thread where one can be started and on the calling thread
 * otherwise. Each job's exception goes into that job's own slot, and the lowest-numbered one is
 * rethrown once every helper has joined at the end of the inner scope.
 */
#include "support/Parallel.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    std::vector<std::exception_ptr> failures(count);
    auto run = [&job, &failures](std::size_t i) {
        try {
            job(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::size_t> here;  // jobs that found no thread
    here.reserve(count);
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(count);  // no growing once threads run
        for (std::size_t i = 1; i < count; ++i) {
            try {
                helpers.emplace_back(run, i);
            } catch (const std::system_error&) {
                here.push_back(i);
            }
        }
        // job(0) and the jobs that got no thread run only after every helper start has been tried.
        run(0);
        for (std::size_t i : here) {
            run(i);
        }
    }  // joins the helpers
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}
