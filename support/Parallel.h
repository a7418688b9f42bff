#pragma once

#include <cstddef>
#include <functional>

// Runs job(0) on this thread and job(1) ... job(count - 1) on threads of
// their own, and returns when all have ended. A job for which no thread can
// be had runs here, after job(0). An exception from any job passes on (that
// of the lowest number, when several throw), once all have ended. The jobs
// must not touch the same data unless only to read it.
void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& job);
