/*
 * Parallel.cpp - a small pool of worker threads, started on first use and kept for the
 * library's lifetime (a search calls it several times; starting threads each time would cost
 * more than the smaller pieces take).
 */
#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mensura {

namespace {

// More threads than this gain little: a search has a few dozen clusters, and a few of them
// (the long multiplets) take most of the time.
constexpr int MaxThreads = 4;

// One ParallelFor call: its indices are claimed one at a time by whoever is free.
struct Job {
    const std::function<void(size_t)>* Work = nullptr;
    size_t Count = 0;
    std::atomic<size_t> Next{0};
    size_t Done = 0; // under Lock
    std::exception_ptr Error;
    std::mutex Lock;
    std::condition_variable Finished;

    // Runs indices until none is left; true when this thread ran the last one to finish.
    void RunSome()
    {
        for (;;) {
            const size_t i = Next.fetch_add(1);
            if (i >= Count)
                return;
            std::exception_ptr failed;
            try {
                (*Work)(i);
            } catch (...) {
                failed = std::current_exception();
            }
            const std::lock_guard<std::mutex> hold(Lock);
            if (failed && !Error)
                Error = failed;
            if (++Done == Count)
                Finished.notify_all();
        }
    }
};

class Pool {
public:
    explicit Pool(int workers)
    {
        for (int t = 0; t < workers; ++t)
            Threads.emplace_back([this] { Serve(); });
    }
    ~Pool()
    {
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Stopping = true;
        }
        Wake.notify_all();
        for (std::thread& t : Threads)
            t.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void Run(const std::shared_ptr<Job>& job)
    {
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Queue.push_back(job);
        }
        Wake.notify_all();
        job->RunSome();
        {
            std::unique_lock<std::mutex> hold(job->Lock);
            job->Finished.wait(hold, [&] { return job->Done == job->Count; });
        }
        const std::lock_guard<std::mutex> hold(Lock);
        Queue.erase(std::remove(Queue.begin(), Queue.end(), job), Queue.end());
    }

private:
    void Serve()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> hold(Lock);
                Wake.wait(hold, [&] { return Stopping || !Queue.empty(); });
                if (Stopping)
                    return;
                job = Queue.front();
                // Every index of it is claimed once it is seen empty here: the next job is served.
                if (job->Next.load() >= job->Count) {
                    Queue.pop_front();
                    continue;
                }
            }
            job->RunSome();
        }
    }

    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::shared_ptr<Job>> Queue;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};

int ThreadsWanted()
{
    if (const char* v = std::getenv("MENSURA_THREADS")) {
        const int n = std::atoi(v);
        if (n >= 1)
            return std::min(n, 64);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, MaxThreads);
}

} // namespace

int ParallelThreads()
{
    static const int threads = ThreadsWanted();
    return threads;
}

void ParallelFor(size_t count, const std::function<void(size_t)>& work)
{
    if (count == 0)
        return;
    if (count == 1 || ParallelThreads() == 1) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    static Pool pool(ParallelThreads() - 1);
    const auto job = std::make_shared<Job>();
    job->Work = &work;
    job->Count = count;
    pool.Run(job);
    if (job->Error)
        std::rethrow_exception(job->Error);
}

} // namespace mensura
