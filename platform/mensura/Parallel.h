/*
 * Parallel.h - independent pieces of one search (the cluster fits, the areas beside edges) on
 * the processor's cores.
 */
#pragma once

#include <cstddef>
#include <functional>

namespace mensura {

// Calls work(i) once for every i in 0..count - 1, on the calling thread and on the library's
// worker threads, and returns when every call has returned. The calls must not depend on each
// other's order: each writes only its own results. An exception thrown by a call is rethrown
// here (the first one) once the others have finished. Safe to call from several threads at
// once; the caller always works too, so a busy pool only makes it slower.
void ParallelFor(size_t count, const std::function<void(size_t)>& work);

// Threads that share the work of one call, the caller included (1: everything runs on the
// caller). MENSURA_THREADS in the environment, read once, overrides the processor count.
int ParallelThreads();

} // namespace mensura
